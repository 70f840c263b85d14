// The fluid-loop transients FLTNTF and FLTNTS, first on the benchmark plate
// (thermal nodes only, over the SLCRNC case's time: FLTNTF steps at 0.95
// CSGMIN like SLFRWD, FLTNTS keeps DTIMEI), then on a heated AIR channel of
// n F nodes in series, each with its wall (the hydraulic layer, the link
// conductances and the fluid node kernels in every step), for 0.2 s of
// flow. Reports steps per second and, per step, the node passes or sweeps
// (SUMTHL) and hydraulic passes (SUMFLL).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench_cases.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_transient_frame.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna::bench {
namespace {

// Runs the solution once per iteration after `restart`, counting at each
// VARIABLES2 the accepted steps with their SUMTHL and SUMFLL.
template <class Restart>
void time_fluid_transient(benchmark::State& state, void (*solution)(), Restart restart) {
  double steps = 0.0, node_passes = 0.0, hydraulic_passes = 0.0, runs = 0.0;
  testing::test_blocks().variables2 = [&] {
    steps += 1.0;
    node_passes += GLOI.SUMTHL;
    hydraulic_passes += GLOI.SUMFLL;
  };
  for (auto _ : state) {
    state.PauseTiming();
    restart();
    state.ResumeTiming();
    if (failed(state, testing::exit_code_of(solution))) break;
    runs += 1.0;
  }
  testing::test_blocks().variables2 = nullptr;
  if (runs == 0.0 || steps == 0.0) return;
  state.counters["steps"] = steps / runs;
  state.counters["node_passes"] = node_passes / steps;
  state.counters["hydraulic_passes"] = hydraulic_passes / steps;
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

void run_on_plate(benchmark::State& state, void (*solution)()) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  // FLTNTF takes its step from CSGMIN; DTMAX must not cut it.
  if (solution == FLTNTF) GLOR.DTMAX = 1.0e38;
  GLOR.FRLXCA = GLOR.RELXCA;
  GLOR.RELXMA = 1.0e-6;
  const double dtimei = GLOR.DTIMEI;
  time_fluid_transient(state, solution, [&] {
    restart_plate(info);
    GLOR.DTIMEI = dtimei;
  });
}

// R (1 Pa per link above 1e5 Pa) -> F ... F -> J (1e5 Pa): FLA 1e-4 m2, FL
// 0.1 m, GP 1 per link, each F node with GL 1 W/K to a D wall of C 0.1 J/K
// and QI 1 W; all at 300 K, the flows at their answer.
void build_channel(std::int32_t n) {
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  testing::FluidLoopModel m;
  const double inlet = 1.0e5 + (n + 1);
  const double flow = 1.0e-4 * std::sqrt(2.0 * 1.16 * 1.0);
  for (std::int32_t k = 0; k <= n + 1; ++k) {
    testing::FluidNodeSpec& f = m.node(k == 0 ? 'R' : k == n + 1 ? 'J' : 'F');
    f.P = inlet - k;
    f.FLA = 1.0e-4;
    f.FL = 0.1;
    f.FD = std::sqrt(4.0e-4 / 3.14159265358979323846);
    if (k > 0) m.link(k, k + 1, flow);
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    m.thermal_node('D', 300.0, 0.1);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::fluid(k + 1), 1.0);
  }
  m.dynamic_core(static_cast<std::int32_t>(200 * (n + 2) + 1000));
  m.build();
  for (std::int32_t k = 1; k <= n; ++k) gar_thermalnodeheatsourcesinternal(k) = 1.0;
  GLOI.NLOOP = 100;
  GLOR.RELXCA = 1.0e-6;
  GLOR.FRLXCA = 1.0e-6;
  GLOR.RELXMA = 1.0e-6;
  GLOR.DAMPT = 1.0;
  GLOR.DAMPM = 0.5;
  GLOR.MINFLO = 1.0e-9;
  GLOR.MINDP = 1.0e-3;
  GLOR.RLCOUR = 1.0;
  GLOR.DTIMEI = 0.02;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e10;
  GLOR.TIMEND = 0.2;
  GLOR.OUTINT = 0.2;
  GLOI.WIDTH = 80;
}

void run_on_channel(benchmark::State& state, void (*solution)()) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  build_channel(n);
  state.counters["nodes"] = 2 * n + 2;
  time_fluid_transient(state, solution, [&] {
    GLOR.TIMEO = 0.0;
    GLOR.DTIMEI = 0.02;
    for (std::int32_t k = 1; k <= FLAGS.NumThermalNodes; ++k) gar_thermalnodetemps(k) = 300.0;
    for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodetemps(k) = 300.0;
  });
}

void channel_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_FltntfPlate(benchmark::State& state) { run_on_plate(state, FLTNTF); }
void BM_FltntsPlate(benchmark::State& state) { run_on_plate(state, FLTNTS); }
void BM_FltntfChannel(benchmark::State& state) { run_on_channel(state, FLTNTF); }
void BM_FltntsChannel(benchmark::State& state) { run_on_channel(state, FLTNTS); }

}  // namespace

BENCHMARK(BM_FltntfPlate)->Name("FLTNTF/radiative")->Apply(plate_sizes);
BENCHMARK(BM_FltntsPlate)->Name("FLTNTS/radiative")->Apply(plate_sizes);
BENCHMARK(BM_FltntfChannel)->Name("FLTNTF/channel")->Apply(channel_sizes);
BENCHMARK(BM_FltntsChannel)->Name("FLTNTS/channel")->Apply(channel_sizes);

}  // namespace tna::bench
