// The explicit transient SLFRWD and the forward-backward transient SLFWBK on
// the benchmark plate, over the same time as the SLCRNC case (kTransientSteps
// times twice an inner node's time constant). SLFRWD steps at 0.95 CSGMIN,
// about 40 steps whatever the size; SLFWBK keeps DTIMEI (DTPMAX 1e10), 20
// steps of a few iterations each. Reports steps per second and the steps and
// iterations (loops) of one run.
#include <benchmark/benchmark.h>

#include "bench_cases.h"
#include "store/control_constants.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"

namespace tna::bench {
namespace {

void run_transient(benchmark::State& state, void (*solution)()) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  // SLFRWD takes its step from CSGMIN; DTMAX must not cut it.
  GLOR.DTMAX = 1.0e38;
  time_transient(state, info, solution);
}

void BM_Slfrwd(benchmark::State& state) { run_transient(state, SLFRWD); }
void BM_Slfwbk(benchmark::State& state) { run_transient(state, SLFWBK); }

}  // namespace

BENCHMARK(BM_Slfrwd)->Name("SLFRWD/radiative")->Apply(plate_sizes);
BENCHMARK(BM_Slfwbk)->Name("SLFWBK/radiative")->Apply(plate_sizes);

}  // namespace tna::bench
