// Crank-Nicolson transient SLCRNC on the benchmark plate: a run of
// kTransientSteps fixed steps of twice an inner node's time constant, so that
// every plate size needs a few iterations a step. Reports steps per second
// and the steps and iterations (loops) of one run.
#include <benchmark/benchmark.h>

#include "bench_cases.h"
#include "thermal/crank_nicolson.h"

namespace tna::bench {
namespace {

void BM_Slcrnc(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), true));
  set_size_counters(state, info);
  time_transient(state, info, SLCRNC);
}

}  // namespace

BENCHMARK(BM_Slcrnc)->Name("SLCRNC/radiative")->Apply(plate_sizes);

}  // namespace tna::bench
