// What every benchmark case shares: the plate sizes, the error stop and the
// size counters.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/units.h"
#include "store/control_constants.h"
#include "support/plate_network.h"
#include "support/run_state.h"

namespace tna::bench {

// The plate is the tests' own, so that a test can pin what the cases time.
using testing::build_plate;
using testing::kSinkTemperature;
using testing::kStartTemperature;
using testing::kTransientSteps;
using testing::plate_of;
using testing::PlateInfo;
using testing::PlateSpec;
using testing::restart_plate;

// Plates of 1,000, 10,000 and 100,000 nodes, timed in milliseconds of real
// time; on a shared machine the fastest of repeated runs is the steadiest
// figure, so repetitions also report their minimum.
inline void plate_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Stops the case when a solution printed anything or ended the process
// (exit_code -1: it returned).
inline bool failed(benchmark::State& state, int exit_code) {
  const std::string printed = unit_captured(kStdoutUnit);
  if (exit_code == -1 && printed.empty()) return false;
  state.SkipWithError(("the solution ended with code " + std::to_string(exit_code) + ": " + printed).c_str());
  return true;
}

inline void set_size_counters(benchmark::State& state, const PlateInfo& info) {
  state.counters["nodes"] = info.nodes;
  state.counters["radiating"] = info.radiating;
}

// Runs a transient solution once per iteration of the case, each run after
// restart() (untimed; false stops the case), and reports its accepted steps
// and iterations ("loops", LOOPCT at each VARIABLES2) per run and its steps a
// second.
inline void time_runs(benchmark::State& state, void (*solution)(), const std::function<bool()>& restart) {
  double steps = 0.0, loops = 0.0;
  double runs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool restarted = restart();
    // After the restart, which may clear the run state and its blocks.
    testing::test_blocks().variables2 = [&] {
      steps += 1.0;
      loops += GLOI.LOOPCT;
    };
    state.ResumeTiming();
    if (!restarted) {
      state.SkipWithError(("the run could not start: " + unit_captured(kStdoutUnit)).c_str());
      break;
    }
    if (failed(state, testing::exit_code_of(solution))) break;
    runs += 1.0;
  }
  testing::test_blocks().variables2 = nullptr;
  if (runs == 0.0) return;
  state.counters["steps"] = steps / runs;
  state.counters["loops"] = loops / runs;
  state.counters["steps_per_s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
}

// time_runs on the plate, from the start temperatures and DTIMEI (SLFRWD
// leaves its last step there).
inline void time_transient(benchmark::State& state, const PlateInfo& info, void (*solution)()) {
  const double dtimei = GLOR.DTIMEI;
  time_runs(state, solution, [&] {
    restart_plate(info);
    GLOR.DTIMEI = dtimei;
    return true;
  });
}

}  // namespace tna::bench
