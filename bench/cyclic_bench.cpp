// The cyclic solution SOLCYC on the benchmark plate: SLCRNC cycled over a
// period of the SLCRNC case's kTransientSteps fixed steps, the plate's loads
// swinging sinusoidally about their mean over that period. A run is kCycles
// cycles, each an SLCRNC run over the period, then the temperature and rate
// of every node against those of the cycle before, and the cycle report.
// Reports the steps and iterations (loops) of one run and its peak memory.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "bench_cases.h"
#include "peak_memory.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"
#include "thermal/cyclic.h"

namespace tna::bench {
namespace {

// The plate needs far more cycles than these to settle (its slowest time
// constant is about 6,000 s, the period 143 s at 1,000 nodes and 1.4 s at
// 100,000), so every run ends at MAXCYC.
constexpr std::int32_t kCycles = 2;

// SOLCYC over the time set for the plate's transient. Its cycle reports are
// the only printed output of a good run and are dropped, so that the case
// stops on anything else.
void cycle_slcrnc() {
  SOLCYC("SLCRNC", 1.0e-6, 1.0e-8, GLOR.TIMEND - GLOR.TIMEO, kCycles, " ", "NONE");
  unit_capture(kStdoutUnit);
}

void BM_Solcyc(benchmark::State& state) {
  PlateSpec spec = plate_of(state.range(0), true);
  const std::int64_t nodes = std::int64_t{spec.nx} * spec.ny + 1;
  spec.extra_core = static_cast<std::int32_t>(2 * nodes + 2);  // the temperatures and rates of the cycle before
  const PlateInfo info = build_plate(spec);
  set_size_counters(state, info);
  // Messages of severity 3 and below are not printed: MAXCYC is reached by
  // design. A severity-4 message still ends the run and stops the case.
  GLOI.MLEVEL = 3;

  // Each loaded node's load swings between none and twice its mean.
  std::vector<std::pair<std::int32_t, double>> loads;
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    const double q = gar_thermalnodeheatsourcesinternal(i);
    if (q != 0.0) loads.emplace_back(i, q);
  }
  const double period = GLOR.TIMEND - GLOR.TIMEO;
  testing::test_blocks().variables1 = [&] {
    const double swing = 1.0 + std::sin(2.0 * std::numbers::pi * GLOR.TIMEM / period);
    for (const auto& [i, mean] : loads) gar_thermalnodeheatsourcesinternal(i) = mean * swing;
  };

  const PeakMemory peak;
  time_transient(state, info, cycle_slcrnc);
  state.counters["peak_MB"] = peak.mb();
  testing::test_blocks().variables1 = nullptr;
}

}  // namespace

BENCHMARK(BM_Solcyc)->Name("SOLCYC/radiative")->Apply(plate_sizes);

}  // namespace tna::bench
