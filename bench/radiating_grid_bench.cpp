// The implicit transients SLCRNC and SLFWBK on a square grid of M diffusion
// nodes (C 10 J/K, GL 10 W/K between neighbours, each radiating GR 0.01 m^2
// to a 3 K sink, the first column GL 0.5 W/K to 293 K) from 1000 K: 100
// steps of 20 s, RELXCA 1e-3. A step's passes close in by a part in about
// 1 + dt G / 2C = 41 a pass, so at NLOOP 60 many steps end their passes
// unconverged and are finished by the joint solve of the step's balances,
// while at NLOOP 200 the passes alone converge: the two figures compare the
// joint solve's cost with the passes' it takes the place of. Reports steps
// per second and the steps and loops of a run.
//
// SOLVFM on the same grid where radiation also joins the nodes inside it
// (GL 1 W/K and GR 0.01 m^2 between neighbours, 10 W on every node) from
// 300 K, RELXCA 1e-4: its iterations couple radiation between two nodes by
// the smaller slope of the pair, so their system is not Newton's, and the
// state they converge to is judged against the network's own balances.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_cases.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/forward_backward.h"
#include "thermal/steady_state.h"

namespace tna::bench {
namespace {

// The conductors between grid neighbours (GL, and GR: 0 none), each node's
// load and the temperature every node starts from.
struct GridSpec {
  double gl, gr, load, start;
};
constexpr GridSpec kTransientGrid{10.0, 0.0, 0.0, 1000.0};
constexpr GridSpec kSteadyGrid{1.0, 0.01, 10.0, 300.0};

void build_radiating_grid(int m, int nloop, const GridSpec& spec) {
  testing::reset_run_state();
  testing::NetworkBuilder b;
  const int side = static_cast<int>(std::lround(std::sqrt(static_cast<double>(m))));
  const auto at = [side](int x, int y) { return y * side + x + 1; };
  const int edge = side * side + 1, sink = edge + 1;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const int i = at(x, y);
      b.node(i, 'D', spec.start, 10.0).QI = spec.load;
      for (const int j : {x + 1 < side ? at(x + 1, y) : 0, y + 1 < side ? at(x, y + 1) : 0}) {
        if (j == 0) continue;
        b.gl(i, j, spec.gl);
        if (spec.gr > 0.0) b.gr(i, j, spec.gr);
      }
      b.gr(i, sink, 0.01);
    }
  }
  b.node(edge, 'B', 293.0);
  b.node(sink, 'B', 3.0);
  for (int y = 0; y < side; ++y) b.gl(at(0, y), edge, 0.5);
  b.dynamic_core(40 * m + 1000);
  b.build();
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 2000.0;
  GLOR.OUTINT = 2000.0;
  GLOR.RELXCA = 1.0e-3;
  GLOI.NLOOP = nloop;
  GLOR.STEFAN = 5.670374419e-8;
  GLOR.TABS = 0.0;
  GLOR.DTIMEI = 20.0;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.DTPMAX = 1.0e38;
  GLOR.DTROCA = 1.0e38;
  GLOR.DAMPT = 1.0;
  GLOR.ARITH = 0.0;
}

void radiating_grid(benchmark::State& state, void (*solution)(), int nloop, const GridSpec& spec = kTransientGrid) {
  const int m = static_cast<int>(state.range(0));
  build_radiating_grid(m, nloop, spec);
  if (solution == SOLVFM) GLOR.RELXCA = 1.0e-4;
  const std::int32_t N = FLAGS.NumThermalNodes;
  time_runs(state, solution, [N, &spec] {
    for (std::int32_t i = 1; i <= N; ++i) gar_thermalnodetemps(i) = i == N ? 3.0 : i == N - 1 ? 293.0 : spec.start;
    GLOR.TIMEO = 0.0;
    GLOR.DTIMEI = 20.0;
    return true;
  });
}
void BM_GridSlcrnc60(benchmark::State& state) { radiating_grid(state, SLCRNC, 60); }
void BM_GridSlcrnc200(benchmark::State& state) { radiating_grid(state, SLCRNC, 200); }
void BM_GridSlfwbk60(benchmark::State& state) { radiating_grid(state, SLFWBK, 60); }
void BM_GridSlfwbk200(benchmark::State& state) { radiating_grid(state, SLFWBK, 200); }
void BM_GridSolvfm(benchmark::State& state) { radiating_grid(state, SOLVFM, 500, kSteadyGrid); }

void grid_sizes(benchmark::internal::Benchmark* b) {
  // 1,024 nodes (the least block factorised in supernodes) is the size the
  // tests' run of the smallest cases takes.
  b->Arg(1024)->Arg(2500)->Arg(10000)->Arg(22500)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}
void steady_grid_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(2500)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_GridSlcrnc60)->Name("SLCRNC/radiating-grid/NLOOP60")->Apply(grid_sizes);
BENCHMARK(BM_GridSlcrnc200)->Name("SLCRNC/radiating-grid/NLOOP200")->Apply(grid_sizes);
BENCHMARK(BM_GridSlfwbk60)->Name("SLFWBK/radiating-grid/NLOOP60")->Apply(grid_sizes);
BENCHMARK(BM_GridSlfwbk200)->Name("SLFWBK/radiating-grid/NLOOP200")->Apply(grid_sizes);
BENCHMARK(BM_GridSolvfm)->Name("SOLVFM/radiating-grid")->Apply(steady_grid_sizes);

}  // namespace tna::bench
