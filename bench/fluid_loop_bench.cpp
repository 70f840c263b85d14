// FLTMTS on a heated AIR channel of n fluid nodes: R (100400 Pa) - n F nodes
// - J (1e5 Pa), links of GP 1, each F node joined by GL 1 W/K to a wall (C
// 0.1 J/K, QI 1 W); 5 thermal steps of 0.0625 s in 4 sub-steps each, every
// sub-step a hydraulic solution, the fluid properties, the wall step and the
// fluid kernel. Reports sub-steps a second and the hydraulic passes (loops)
// of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench_cases.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_transient_frame.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"

namespace tna::bench {
namespace {

constexpr double kPi = 3.14159265358979323846;

void channel_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// The channel in the global model arrays, every node at 300 K.
void build_channel(std::int32_t n) {
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  testing::FluidLoopModel net;
  const double FD = std::sqrt(4.0e-4 / kPi);
  auto node = [&](char status, double P) {
    testing::FluidNodeSpec& f = net.node(status);
    f.P = P;
    f.FLA = 1.0e-4;
    f.FL = 0.1;
    f.FD = FD;
  };
  node('R', 100400.0);
  for (std::int32_t k = 1; k <= n; ++k) {
    // Start pressures on the line between the ends.
    node('F', 100400.0 - 400.0 * k / (n + 1));
    net.thermal_node('D', 300.0, 0.1);
    net.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::fluid(k + 1), 1.0);
  }
  node('J', 1.0e5);
  // Flows start at the fitting-loss answer of the isothermal channel.
  const double M = 1.0e-4 * std::sqrt(2.0 * 1.16 * 400.0 / (n + 1));
  for (std::int32_t k = 1; k <= n + 1; ++k) net.link(k, k + 1, M);
  net.dynamic_core(30 * (2 * n + 2) + 100);
  net.build();
  for (std::int32_t k = 1; k <= n; ++k) gar_thermalnodeheatsourcesinternal(k) = 1.0;

  GLOR.TIMEO = 0.0;
  GLOR.DTIMEI = 0.0625;
  GLOI.FSTEPS = 4;
  GLOR.TIMEND = 5 * GLOR.DTIMEI;
  GLOR.OUTINT = GLOR.TIMEND;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e10;
  GLOI.NLOOP = 200;
  GLOI.NLOOPH = 0;
  GLOI.NLOOPT = 0;
  GLOR.RELXCA = 1.0e-6;
  GLOR.FRLXCA = 1.0e-6;
  GLOR.RELXMA = 1.0e-6;
  GLOR.DAMPM = 0.5;
  GLOR.DAMPT = 1.0;
  GLOR.MINFLO = 1.0e-9;
  GLOR.MINDP = 1.0e-3;
  GLOR.STEFAN = 5.670374419e-8;
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
}

void BM_Fltmts(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  state.counters["fluid_nodes"] = n;
  double sub_steps = 0.0, passes = 0.0, runs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    build_channel(n);
    testing::test_blocks().variables2 = [&] {
      sub_steps += 1.0;
      passes += GLOI.SUMFLL;
    };
    state.ResumeTiming();
    if (failed(state, testing::exit_code_of(FLTMTS))) break;
    runs += 1.0;
  }
  testing::test_blocks().variables2 = nullptr;
  if (runs == 0.0) return;
  state.counters["steps"] = sub_steps / runs;
  state.counters["loops"] = passes / runs;
  state.counters["steps_per_s"] = benchmark::Counter(sub_steps, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Fltmts)->Name("FLTMTS/channel")->Apply(channel_sizes);

}  // namespace tna::bench
