// The fluid-loop transients FLTNTF and FLTNTS, first on the benchmark plate
// (thermal nodes only, over the SLCRNC case's time: FLTNTF steps at 0.95
// CSGMIN like SLFRWD, FLTNTS keeps DTIMEI), then on a heated AIR channel of
// n F nodes in series, each with its wall (the hydraulic layer, the link
// conductances and the fluid node kernels in every step), for 0.2 s of
// flow, and on a humid channel of n AIRW F nodes in series whose walls
// condense (the walls' heats agreed with each step's vapour balance) for 40
// s. Reports steps per second and, per step, the node passes or sweeps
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
  const auto count = [&] {
    steps += 1.0;
    node_passes += GLOI.SUMTHL;
    hydraulic_passes += GLOI.SUMFLL;
  };
  for (auto _ : state) {
    state.PauseTiming();
    restart();
    // After the restart, which may build the model afresh.
    testing::test_blocks().variables2 = count;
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

// A humid channel: a mass source of 2e-4 kg/s of AIRW at 300 K and PHI 0.7
// (FW 0.0157862) into F 1 -> F 2 -> ... -> F n -> R n + 1 (1e5 Pa), FD 0.05
// m, FL 1 m, GP 0.01 per link, the nodes at PHI 0.7 and 300 K from their
// steady pressures; each F node GL 2 W/K to a wall of its own without
// capacitance (D, 290 K), each wall GL 20 W/K to the boundary at 283 K,
// below the air's dew point of 294 K, so every wall condenses. DTIMEI =
// DTMAX = 0.25 s to 40 s (161 steps under FLTNTF), DAMPM 1, NLOOP 200,
// RELXCA and FRLXCA 1e-8, RELXMA 1e-6.
void build_humid_channel(std::int32_t n) {
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  testing::FluidLoopModel m;
  const double FD = 0.05, FLA = 3.14159265358979323846 * FD * FD / 4.0, flow = 2.0e-4, GP = 0.01;
  // The drop of a link at the flow: M^2 / (2 GP rho A^2).
  const double drop = flow * flow / (2.0 * GP * 1.16 * FLA * FLA);
  for (std::int32_t k = 1; k <= n + 1; ++k) {
    testing::FluidNodeSpec& f = m.node(k == n + 1 ? 'R' : 'F');
    f.fluid = "AIRW";
    f.VQ = 0.0;
    f.P = 1.0e5 + (n + 1 - k) * drop;
    f.FD = FD;
    f.FLA = FLA;
    f.FL = 1.0;
    if (k == 1) {
      f.FM = flow;
      f.FR = 300.0;
    }
    if (k <= n) m.link(k, k + 1, flow, GP);
  }
  for (std::int32_t k = 1; k <= n; ++k) {
    m.thermal_node('D', 290.0, 0.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::fluid(k), 2.0);
  }
  m.thermal_node('B', 283.0, 0.0);
  for (std::int32_t k = 1; k <= n; ++k) {
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::thermal(n + 1), 20.0);
  }
  m.dynamic_core(static_cast<std::int32_t>(200 * (n + 2) + 1000));
  m.build();
  for (std::int32_t k = 1; k <= n + 1; ++k) gar_fluidnoderelhumidities(k) = 0.7;
  gar_fluidnodemasssourcespechumidities(1) = 0.0157862;
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  GLOR.STEFAN = 5.67e-8;
  GLOI.NLOOP = 200;
  GLOR.RELXCA = 1.0e-8;
  GLOR.FRLXCA = 1.0e-8;
  GLOR.RELXMA = 1.0e-6;
  GLOR.DAMPT = 1.0;
  GLOR.DAMPM = 1.0;
  GLOR.MINFLO = 1.0e-9;
  GLOR.MINDP = 1.0e-3;
  GLOR.RLCOUR = 1.0;
  GLOR.DTIMEI = 0.25;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 0.25;
  GLOR.DTPMAX = 2.0;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 40.0;
  GLOR.OUTINT = 40.0;
  GLOI.WIDTH = 80;
}

void run_on_humid_channel(benchmark::State& state, void (*solution)()) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  state.counters["nodes"] = 2 * n + 2;
  // The run changes the humid-air state, the pressures and the flows: each
  // run starts from a channel built afresh.
  time_fluid_transient(state, solution, [&] { build_humid_channel(n); });
}

void humid_channel_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void channel_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

void BM_FltntfPlate(benchmark::State& state) { run_on_plate(state, FLTNTF); }
void BM_FltntsPlate(benchmark::State& state) { run_on_plate(state, FLTNTS); }
void BM_FltntfChannel(benchmark::State& state) { run_on_channel(state, FLTNTF); }
void BM_FltntsChannel(benchmark::State& state) { run_on_channel(state, FLTNTS); }
void BM_FltntfHumidChannel(benchmark::State& state) { run_on_humid_channel(state, FLTNTF); }

}  // namespace

BENCHMARK(BM_FltntfPlate)->Name("FLTNTF/radiative")->Apply(plate_sizes);
BENCHMARK(BM_FltntsPlate)->Name("FLTNTS/radiative")->Apply(plate_sizes);
BENCHMARK(BM_FltntfChannel)->Name("FLTNTF/channel")->Apply(channel_sizes);
BENCHMARK(BM_FltntsChannel)->Name("FLTNTS/channel")->Apply(channel_sizes);
BENCHMARK(BM_FltntfHumidChannel)->Name("FLTNTF/humid_channel")->Apply(humid_channel_sizes);

}  // namespace tna::bench
