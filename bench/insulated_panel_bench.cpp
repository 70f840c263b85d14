// The explicit transient SLFRWD on a radiating panel of 30 x 30 diffusion
// nodes (C 100 J/K, GL 1 W/K between neighbours, every fifth node heated by
// 5 W, one edge GL 0.5 W/K to 293 K) of which every fifth carries an
// insulation node without capacitance (GL 0.02 W/K to it, GR 0.05 m^2 to a
// 4 K sink, GL 10 W/K to the next one): 180 nodes without capacitance whose
// joint balance is measured every step. From 300 K to 20,000 s, RELXCA
// 1e-3, TABS 0. Reports steps per second and the steps and loops of a run.
// The case's argument is 1 for the panel with its insulation nodes, 0 for
// the bare panel: every fifth node radiates to the sink itself (GR 0.05
// m^2), no node is without capacitance.
#include <benchmark/benchmark.h>

#include "bench_cases.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"

namespace tna::bench {
namespace {

constexpr int kSide = 30;
constexpr double kStart = 300.0;

void build_panel(bool insulated) {
  testing::reset_run_state();
  testing::NetworkBuilder b;
  const auto at = [](int x, int y) { return y * kSide + x + 1; };
  const int insulation = kSide * kSide;
  int previous = 0;
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int i = at(x, y);
      b.node(i, 'D', kStart, 100.0).QI = i % 5 == 0 ? 5.0 : 0.0;
      if (x + 1 < kSide) b.gl(i, at(x + 1, y), 1.0);
      if (y + 1 < kSide) b.gl(i, at(x, y + 1), 1.0);
    }
  }
  const int edge = insulation + insulation / 5 + 1, sink = edge + 1;
  b.node(edge, 'B', 293.0);
  b.node(sink, 'B', 4.0);
  for (int y = 0; y < kSide; ++y) b.gl(at(0, y), edge, 0.5);
  for (int i = 5; !insulated && i <= insulation; i += 5) b.gr(i, sink, 0.05);
  for (int i = 5; insulated && i <= insulation; i += 5) {
    const int n = insulation + i / 5;
    b.node(n, 'D', kStart);
    b.gl(n, i, 0.02);
    b.gr(n, sink, 0.05);
    if (previous != 0) b.gl(n, previous, 10.0);
    previous = n;
  }
  b.dynamic_core(100000);
  b.build();
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 20000.0;
  GLOR.OUTINT = 20000.0;
  GLOR.RELXCA = 1.0e-3;
  GLOI.NLOOP = 5000;
  GLOR.STEFAN = 5.670374419e-8;
  GLOR.TABS = 0.0;
  GLOR.DTIMEI = 1.0;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e38;
}

void BM_InsulatedPanel(benchmark::State& state) {
  const bool insulated = state.range(0) != 0;
  build_panel(insulated);
  time_runs(state, SLFRWD, [] {
    for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
      gar_thermalnodetemps(i) = i == FLAGS.NumThermalNodes ? 4.0 : i == FLAGS.NumThermalNodes - 1 ? 293.0 : kStart;
    }
    GLOR.TIMEO = 0.0;
    GLOR.DTIMEI = 1.0;
    return true;
  });
}

// The implicit transients SLFWBK and SLCRNC on a panel of m diffusion
// nodes (C 100 J/K, a GL 1 W/K grid 40 nodes wide at m = 1,000 and 100 at
// m = 10,000, every fifth node heated by 5 W, the first column GL 0.5 W/K to
// 293 K), each under an insulation node without capacitance (GL 0.02 W/K to
// it, GR 0.05 m^2 to a 3 K sink) joined to nothing else: every node without
// capacitance balances on its own. From 300 K, RELXCA 1e-3, 200 steps of
// 10 s.
void build_lone_insulation(int m) {
  testing::reset_run_state();
  testing::NetworkBuilder b;
  const int width = m >= 10000 ? 100 : 40;
  for (int i = 1; i <= m; ++i) {
    b.node(i, 'D', kStart, 100.0).QI = i % 5 == 0 ? 5.0 : 0.0;
    if ((i - 1) % width + 1 < width && i + 1 <= m) b.gl(i, i + 1, 1.0);
    if (i + width <= m) b.gl(i, i + width, 1.0);
  }
  const int edge = 2 * m + 1, sink = edge + 1;
  b.node(edge, 'B', 293.0);
  b.node(sink, 'B', 3.0);
  for (int i = 1; i <= m; i += width) b.gl(i, edge, 0.5);
  for (int i = 1; i <= m; ++i) {
    b.node(m + i, 'D', kStart);
    b.gl(m + i, i, 0.02);
    b.gr(m + i, sink, 0.05);
  }
  b.dynamic_core(40 * m + 1000);
  b.build();
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 2000.0;
  GLOR.OUTINT = 2000.0;
  GLOR.RELXCA = 1.0e-3;
  GLOI.NLOOP = 500;
  GLOR.STEFAN = 5.670374419e-8;
  GLOR.TABS = 0.0;
  GLOR.DTIMEI = 10.0;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e38;
  GLOR.DTROCA = 1.0e38;
  GLOR.DAMPT = 1.0;
  GLOR.ARITH = 0.0;
}

void lone_insulation(benchmark::State& state, void (*solution)()) {
  const int m = static_cast<int>(state.range(0));
  build_lone_insulation(m);
  time_runs(state, solution, [m] {
    for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
      gar_thermalnodetemps(i) = i == 2 * m + 2 ? 3.0 : i == 2 * m + 1 ? 293.0 : kStart;
    }
    GLOR.TIMEO = 0.0;
    GLOR.DTIMEI = 10.0;
    return true;
  });
}
void BM_LoneInsulationSlfwbk(benchmark::State& state) { lone_insulation(state, SLFWBK); }
void BM_LoneInsulationSlcrnc(benchmark::State& state) { lone_insulation(state, SLCRNC); }

}  // namespace

BENCHMARK(BM_LoneInsulationSlfwbk)
    ->Name("SLFWBK/lone-insulation")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
BENCHMARK(BM_LoneInsulationSlcrnc)
    ->Name("SLCRNC/lone-insulation")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

BENCHMARK(BM_InsulatedPanel)
    ->Name("SLFRWD/insulated-panel")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });

}  // namespace tna::bench
