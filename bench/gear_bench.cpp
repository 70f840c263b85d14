// The Gear transients. SLGEAR on small benchmark plates: its corrector
// factorises a dense matrix of the status-D nodes at every Newton iteration
// (nD^2 words, about nD^3 / 3 multiply-adds), so plates of 250, 500 and 1,000
// nodes stand for the others' 1,000 to 100,000. A run is kGearSteps steps of
// an inner node's time constant (DTMIN = DTMAX, so the step is fixed);
// reports the steps and iterations (loops) of one run and the matrix words.
// SLGRDJ, whose corrector uses the diagonal alone (13N words, a sweep a pass),
// on the same small plates and the usual ones up to 100,000 nodes, with the
// same fixed step over kTransientSteps steps, as many as the SLCRNC case's.
// The step is one inner node's time constant, half the SLCRNC case's: both
// solutions judge every step's error against 10 RELXCA, and at twice the
// time constant the first step's error on the 250-node plate is 0.96 of
// that (0.28 K), where its estimate stops a fixed-step run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_cases.h"
#include "peak_memory.h"
#include "store/control_constants.h"
#include "thermal/gear.h"

namespace tna::bench {
namespace {

constexpr int kGearSteps = 5;

void gear_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_Slgear(benchmark::State& state) {
  PlateSpec spec = plate_of(state.range(0), true);
  const std::int64_t nodes = std::int64_t{spec.nx} * spec.ny + 1;
  spec.extra_core = static_cast<std::int32_t>(13 * nodes + nodes * nodes);  // 12N + nD (nD - 1) + N at most
  const PlateInfo info = build_plate(spec);
  set_size_counters(state, info);
  GLOR.DTIMEI = GLOR.DTMIN = GLOR.DTMAX = info.node_time_constant;
  GLOR.TIMEND = kGearSteps * GLOR.DTIMEI;
  GLOR.OUTINT = GLOR.TIMEND;
  time_transient(state, info, SLGEAR);
  const double diffusion = info.nodes - info.edge;
  state.counters["matrix_words"] = diffusion * diffusion;
}

// SLGEAR's plates, then the larger usual ones.
void diagonal_gear_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(250)->Arg(500)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_Slgrdj(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  GLOR.DTIMEI = GLOR.DTMIN = GLOR.DTMAX = info.node_time_constant;
  GLOR.TIMEND = kTransientSteps * GLOR.DTIMEI;
  GLOR.OUTINT = GLOR.TIMEND;
  const PeakMemory peak;
  time_transient(state, info, SLGRDJ);
  state.counters["peak_MB"] = peak.mb();
}

}  // namespace

BENCHMARK(BM_Slgear)->Name("SLGEAR/radiative")->Apply(gear_sizes);
BENCHMARK(BM_Slgrdj)->Name("SLGRDJ/radiative")->Apply(diagonal_gear_sizes);

}  // namespace tna::bench
