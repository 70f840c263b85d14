// Steady-state cases on the benchmark plate: SOLVFM to convergence with and
// without radiation, one profile solve from scratch (ordering, assembly,
// factorisation, substitution) and the same linear system solved by Eigen's
// SimplicialLDLT.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "eigen_reference.h"
#include "plate_network.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/run_state.h"
#include "thermal/steady_state.h"
#include "thermal/steady_state_matrix.h"

namespace tna::bench {
namespace {

void SolvfmToConvergence(benchmark::State& state, bool radiation) {
  const PlateInfo info = build_plate(plate_of(state.range(0), radiation));
  set_size_counters(state, info);
  for (auto _ : state) {
    state.PauseTiming();
    restart_plate(info);
    state.ResumeTiming();
    if (failed(state, testing::exit_code_of(SOLVFM))) return;
  }
  state.counters["loops"] = GLOI.LOOPCT;
  state.counters["RELXCC"] = GLOR.RELXCC;
  state.counters["ENBALR"] = GLOR.ENBALR;
  if (radiation) return;
  // The same network solved by the reference: the largest difference.
  const std::vector<double> reference = eigen_linear_steady_state();
  double largest = reference.empty() ? 1e38 : 0.0;
  for (std::size_t k = 0; k < reference.size(); ++k) {
    largest = std::max(largest, std::fabs(reference[k] - gar_thermalnodetemps(static_cast<std::int64_t>(k) + 1)));
  }
  state.counters["max_dT_vs_eigen"] = largest;
}

void BM_SolvfmRadiative(benchmark::State& state) { SolvfmToConvergence(state, true); }
void BM_SolvfmLinear(benchmark::State& state) { SolvfmToConvergence(state, false); }

// One solve from scratch, as one SOLVFM iteration of a fresh call: row
// ordering and profile layout, assembly, factorisation, substitution.
void BM_ProfileSolveLinear(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  const ThermalNetwork net = thermal_network();
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int64_t profile = 0;
  for (auto _ : state) {
    SteadyStateWork work(net);
    const StatusMasks masks = work.masks.view();
    SLOGST(net, masks);
    if (S3COND(net, masks, work.layout, GLOR.STEFAN, T, GLOR.TABS, work.profile.all(), work.x.all()) != 0 ||
        S3SFCT(work.layout, net.N, work.profile.all()) != 0) {
      state.SkipWithError("the profile system is singular");
      return;
    }
    S3SSUB(work.layout, net.N, work.profile.all(), work.x.all());
    benchmark::DoNotOptimize(work.x(1));
    profile = work.layout.P;
  }
  state.counters["profile_words"] = static_cast<double>(profile);
  failed(state, -1);
}

void BM_EigenLinear(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  for (auto _ : state) {
    const std::vector<double> T = eigen_linear_steady_state();
    if (T.empty()) {
      state.SkipWithError("the LDLT factorisation failed");
      return;
    }
    benchmark::DoNotOptimize(T.data());
  }
}

}  // namespace

BENCHMARK(BM_SolvfmRadiative)->Name("SOLVFM/radiative")->Apply(plate_sizes);
BENCHMARK(BM_SolvfmLinear)->Name("SOLVFM/linear")->Apply(plate_sizes);
BENCHMARK(BM_ProfileSolveLinear)->Name("ProfileSolve/linear")->Apply(plate_sizes);
BENCHMARK(BM_EigenLinear)->Name("EigenLDLT/linear")->Apply(plate_sizes);

}  // namespace tna::bench
