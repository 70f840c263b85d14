// The fluid-loop solution FGENFI: on the benchmark plate alone (no fluid
// nodes: its thermal passes over the same 20 steps as the SLFWBK case), and on
// air pipes of 100 and 1,000 fluid nodes between two R nodes, each node warmed
// through GL 0.01 W/K from one wall node, 20 steps of 0.05 s from a laminar
// flow; and a WATER ladder under QTRSOL "YES" (no inertia, no storage), two
// rails of 50 and 200 nodes with a rung at each node, 1,000 Pa across from
// rest, 20 steps of 0.05 s. The data bases are written and loaded as a run
// would; reports steps and coupled passes (loops) of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bench_cases.h"
#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

namespace tna::bench {
namespace {

void BM_FgenfiPlate(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  GLOR.FRLXCA = 1.0e-4;
  GLOR.RELXMA = 1.0e-4;
  time_transient(state, info, FGENFI);
}

// The control constants of the fluid runs: 20 steps of 0.05 s to 1 s.
std::map<std::string, double> run_constants(double NLOOP, double MINDP, double MINFLO, double DTMIN) {
  return {{"LENGTH", 60}, {"WIDTH", 132}, {"MLEVEL", 0}, {"TABS", 0}, {"PABS", 0}, {"STEFAN", 5.67e-8},
          {"TIMEO", 0}, {"TIMEND", 1.0}, {"OUTINT", 1.0}, {"DTIMEI", 0.05}, {"NLOOP", NLOOP}, {"RELXCA", 1e-6},
          {"FRLXCA", 1e-6}, {"RELXMA", 1e-6}, {"MINDP", MINDP}, {"MINFLO", MINFLO}, {"DAMPT", 1},
          {"DTMIN", DTMIN}, {"DTMAX", 1e38}, {"STEPCT", 0}, {"LOOPCT", 0}};
}

// Times FGENFI under QTRSOL "YES" on m, each run from m as loaded, its
// fluid states completed.
void time_loaded_runs(benchmark::State& state, const testing::MdbModel& m) {
  time_runs(state, FGENFI, [&] {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    if (!testing::load_model(m)) return false;
    FINITS(" ", 1);
    GLOC.QTRSOL = "YES";
    return true;
  });
}

// A pipe of n air nodes, 4 mm wide and 0.25 m long each, 200 Pa per metre,
// starting at the laminar flow of that gradient (7.9e-5 kg/s).
testing::MdbModel pipe(std::int32_t n) {
  testing::MdbModel m;
  m.name = "FGBENCH";
  m.main.name = "FGBENCH";
  m.dystor = 100 * (n + 10);
  m.main.nodes = {{.number = 1, .status = 'B', .T = 350, .label = "WALL"}};
  const double drop = 50.0;
  for (std::int32_t k = 1; k <= n + 2; ++k) {
    const bool end = k == 1 || k == n + 2;
    testing::MdbFluidNode f{.number = 100 + k, .status = end ? 'R' : 'F', .FD = 0.004, .FL = 0.25,
                            .P = 1.0e5 + drop * (n + 2 - k), .T = 300.0, .FF = end ? 0.0 : 1.0e-6, .fluid = "AIR",
                            .regime = "VAP", .FLA = undefined_real(), .state = "P&T"};
    m.main.fluid_nodes.push_back(f);
    if (!end) m.main.gl.push_back({1, 100 + k, 0.01});
    if (k > 1) m.main.links.push_back({.node1 = 99 + k, .node2 = 100 + k, .flow = 7.9e-5, .fitting_loss = 1.0e12});
  }
  m.main.control_constants = run_constants(100, 1.0e-3, 1.0e-7, 0.0);
  return m;
}


// Two rails of n WATER nodes (FD 10 mm on rail A, 8 mm on rail B, FL 0.1 m,
// FF 1e-6 m) with a rung between the i-th nodes, both rails fed from an
// inlet reservoir at 1e5 + 1,000 Pa at their first nodes and drained into
// an outlet reservoir at 1e5 Pa from their last (3n + 2 links at rest,
// GP 1e8); the narrower rail makes the rungs carry flow.
testing::MdbModel ladder(std::int32_t n) {
  testing::MdbModel m;
  m.name = "FGLADDR";
  m.main.name = "FGLADDR";
  m.dystor = 100 * (2 * n + 10) + 20000;
  auto node = [](std::int32_t number, char status, double P, double FD, double FL, double FF) {
    return testing::MdbFluidNode{.number = number, .status = status, .FD = FD, .FL = FL, .P = P, .T = 300.0,
                                 .FF = FF, .fluid = "WATER", .VQ = 0.0, .regime = "LIQ", .FLA = undefined_real(),
                                 .state = "P&T"};
  };
  const std::int32_t a = 2, b = 2 + n, outlet = 2 + 2 * n;
  m.main.fluid_nodes.push_back(node(1, 'R', 1.0e5 + 1000.0, 0.01, 0.0, 0.0));
  for (std::int32_t k = a; k < outlet; ++k) {
    m.main.fluid_nodes.push_back(node(k, 'F', 1.0e5, k < b ? 0.01 : 0.008, 0.1, 1.0e-6));
  }
  m.main.fluid_nodes.push_back(node(outlet, 'R', 1.0e5, 0.01, 0.0, 0.0));
  std::vector<std::pair<std::int32_t, std::int32_t>> ends = {{1, a}, {1, b}, {b - 1, outlet}, {outlet - 1, outlet}};
  for (std::int32_t i = 0; i < n; ++i) {
    ends.push_back({a + i, b + i});
    if (i + 1 < n) {
      ends.push_back({a + i, a + i + 1});
      ends.push_back({b + i, b + i + 1});
    }
  }
  std::stable_sort(ends.begin(), ends.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [e1, e2] : ends) m.main.links.push_back({.node1 = e1, .node2 = e2, .fitting_loss = 1.0e8});
  m.main.control_constants = run_constants(200, 1.0e-4, 1.0e-8, 1.0e-9);
  return m;
}

// FGENFI under QTRSOL "YES" on the model `build` gives for the case's size
// (counted as `size`), its data base written in a scratch folder.
void BM_FgenfiLoaded(benchmark::State& state, testing::MdbModel (*build)(std::int32_t), const char* size) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  testing::ScratchDir dir("fgenfi_bench");
  const testing::MdbModel m = build(n);
  state.counters[size] = n;
  time_loaded_runs(state, m);
}

// Two sizes, milliseconds, the fastest run kept.
void fluid_sizes(benchmark::internal::Benchmark* b, std::int64_t small, std::int64_t large) {
  b->Arg(small)->Arg(large)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

}  // namespace

BENCHMARK(BM_FgenfiPlate)->Name("FGENFI/radiative")->Apply(plate_sizes);
BENCHMARK_CAPTURE(BM_FgenfiLoaded, pipe, pipe, "nodes")->Name("FGENFI/pipe")->Apply([](auto* b) {
  fluid_sizes(b, 100, 1000);
});
BENCHMARK_CAPTURE(BM_FgenfiLoaded, ladder, ladder, "rungs")->Name("FGENFI/water_ladder")->Apply([](auto* b) {
  fluid_sizes(b, 50, 200);
});

}  // namespace tna::bench
