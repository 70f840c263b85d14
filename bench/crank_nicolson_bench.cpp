// Crank-Nicolson transient SLCRNC on the benchmark plate: a run of
// kTransientSteps fixed steps of twice an inner node's time constant, so that
// every plate size needs a few iterations a step. Reports steps per second
// and the steps and iterations (loops) of one run.
#include <benchmark/benchmark.h>

#include "bench_cases.h"
#include "plate_network.h"
#include "store/control_constants.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"

namespace tna::bench {
namespace {

void BM_Slcrnc(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  double steps = 0.0, loops = 0.0;
  // VARIABLES2 runs once after every accepted step, LOOPCT holding its
  // iterations.
  testing::test_blocks().variables2 = [&] {
    steps += 1.0;
    loops += GLOI.LOOPCT;
  };
  double runs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    restart_plate(info);
    state.ResumeTiming();
    if (failed(state, testing::exit_code_of(SLCRNC))) return;
    runs += 1.0;
  }
  testing::test_blocks().variables2 = nullptr;
  state.counters["steps"] = steps / runs;
  state.counters["loops"] = loops / runs;
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_Slcrnc)->Name("SLCRNC/radiative")->Apply(plate_sizes);

}  // namespace tna::bench
