// Steady-state cases on the benchmark plate: SOLVFM to convergence with and
// without radiation, through the sparse factorisation (as runs do) and
// through the profile store alone; one solve from scratch by each path
// (ordering, layout, assembly, factorisation, substitution); and the same
// linear system solved by Eigen's SimplicialLDLT. Each case reports the peak
// resident memory it added.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "bench_cases.h"
#include "eigen_reference.h"
#include "peak_memory.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/run_state.h"
#include "thermal/steady_state.h"
#include "thermal/steady_state_matrix.h"

namespace tna::bench {
namespace {

// The plate sizes of the profile store, and one more for the paths whose
// cost grows slowly enough (the profile store of 1,000,000 nodes would take
// about 8 GB and minutes a loop).
void profile_sizes(benchmark::internal::Benchmark* b) { plate_sizes(b); }
void sparse_sizes(benchmark::internal::Benchmark* b) {
  plate_sizes(b);
  b->Arg(1000000);
}

// Sets the steady-state options for the life of a case.
class Path {
 public:
  explicit Path(bool sparse) : saved_(steady_state_options()) { steady_state_options().sparse = sparse; }
  ~Path() { steady_state_options() = saved_; }

 private:
  SteadyStateOptions saved_;
};

std::vector<double> temperatures() {
  std::vector<double> T(static_cast<std::size_t>(gar_thermalnodetemps.size()));
  for (std::size_t k = 0; k < T.size(); ++k) T[k] = gar_thermalnodetemps(static_cast<std::int64_t>(k) + 1);
  return T;
}

// The largest difference of two temperature fields, relative to the
// absolute temperature (T + TABS) of the node.
double largest_relative_difference(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return 1e38;
  double largest = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    largest = std::max(largest, std::fabs(a[k] - b[k]) / std::fabs(b[k] + GLOR.TABS));
  }
  return largest;
}

void SolvfmToConvergence(benchmark::State& state, bool radiation, bool sparse) {
  const PlateInfo info = build_plate(plate_of(state.range(0), radiation));
  set_size_counters(state, info);
  const PeakMemory peak;
  {
    const Path path(sparse);
    for (auto _ : state) {
      state.PauseTiming();
      restart_plate(info);
      state.ResumeTiming();
      if (failed(state, testing::exit_code_of(SOLVFM))) return;
    }
  }
  state.counters["peak_MB"] = peak.mb();
  state.counters["loops"] = GLOI.LOOPCT;
  state.counters["factorised"] = static_cast<double>(steady_state_counts().sparse + steady_state_counts().profile);
  state.counters["RELXCC"] = GLOR.RELXCC;
  state.counters["ENBALR"] = GLOR.ENBALR;
  if (sparse && info.nodes <= 100000) {
    // The same SOLVFM through the profile store: the largest difference.
    const std::vector<double> result = temperatures();
    const Path profile(false);
    restart_plate(info);
    if (failed(state, testing::exit_code_of(SOLVFM))) return;
    state.counters["rel_dT_vs_profile"] = largest_relative_difference(result, temperatures());
    for (std::size_t k = 0; k < result.size(); ++k) gar_thermalnodetemps(static_cast<std::int64_t>(k) + 1) = result[k];
  }
  if (radiation) return;
  // The same network solved by the reference: the largest difference.
  const std::vector<double> reference = eigen_linear_steady_state();
  double largest = reference.empty() ? 1e38 : 0.0;
  for (std::size_t k = 0; k < reference.size(); ++k) {
    largest = std::max(largest, std::fabs(reference[k] - gar_thermalnodetemps(static_cast<std::int64_t>(k) + 1)));
  }
  state.counters["max_dT_vs_eigen"] = largest;
}

void BM_SolvfmRadiative(benchmark::State& state) { SolvfmToConvergence(state, true, true); }
void BM_SolvfmLinear(benchmark::State& state) { SolvfmToConvergence(state, false, true); }
void BM_ProfileSolvfmRadiative(benchmark::State& state) { SolvfmToConvergence(state, true, false); }
void BM_ProfileSolvfmLinear(benchmark::State& state) { SolvfmToConvergence(state, false, false); }

// One solve from scratch, as one SOLVFM loop of a fresh call: row ordering
// and layouts (and, on the sparse path, its ordering and symbolic analysis),
// assembly, factorisation, substitution.
void FromScratch(benchmark::State& state, bool sparse) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  const ThermalNetwork net = thermal_network();
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int64_t words = 0;
  const PeakMemory peak;
  for (auto _ : state) {
    SteadyStateWork work(net, {.sparse = sparse});
    const StatusMasks masks = work.masks.view();
    SLOGST(net, masks);
    bool solved = false;
    if (sparse && work.sparse) {
      assemble_sparse(net, masks, work.layout, *work.sparse_layout, GLOR.STEFAN, T, GLOR.TABS, work.sparse->values(),
                      work.x.all());
      solved = work.sparse->factorise() && work.sparse->solve(work.x.all());
      words = static_cast<std::int64_t>(work.sparse->peak_bytes() / sizeof(double));
    } else if (!sparse) {
      solved = S3COND(net, masks, work.layout, GLOR.STEFAN, T, GLOR.TABS, work.profile(), work.x.all()) == 0 &&
               S3SFCT(work.layout, net.N, work.profile()) == 0;
      if (solved) S3SSUB(work.layout, net.N, work.profile(), work.x.all());
      words = work.layout.P;
    }
    if (!solved) {
      state.SkipWithError("the system is singular");
      return;
    }
    benchmark::DoNotOptimize(work.x(1));
  }
  state.counters["peak_MB"] = peak.mb();
  state.counters[sparse ? "cholmod_peak_words" : "profile_words"] = static_cast<double>(words);
  failed(state, -1);
}

void BM_ProfileSolveLinear(benchmark::State& state) { FromScratch(state, false); }
void BM_SparseSolveLinear(benchmark::State& state) { FromScratch(state, true); }

void BM_EigenLinear(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  const PeakMemory peak;
  for (auto _ : state) {
    const std::vector<double> T = eigen_linear_steady_state();
    if (T.empty()) {
      state.SkipWithError("the LDLT factorisation failed");
      return;
    }
    benchmark::DoNotOptimize(T.data());
  }
  state.counters["peak_MB"] = peak.mb();
}

}  // namespace

BENCHMARK(BM_SolvfmRadiative)->Name("SOLVFM/radiative")->Apply(sparse_sizes);
BENCHMARK(BM_SolvfmLinear)->Name("SOLVFM/linear")->Apply(sparse_sizes);
BENCHMARK(BM_ProfileSolvfmRadiative)->Name("ProfileSOLVFM/radiative")->Apply(profile_sizes);
BENCHMARK(BM_ProfileSolvfmLinear)->Name("ProfileSOLVFM/linear")->Apply(profile_sizes);
BENCHMARK(BM_SparseSolveLinear)->Name("SparseSolve/linear")->Apply(sparse_sizes);
BENCHMARK(BM_ProfileSolveLinear)->Name("ProfileSolve/linear")->Apply(profile_sizes);
BENCHMARK(BM_EigenLinear)->Name("EigenLDLT/linear")->Apply(sparse_sizes);

}  // namespace tna::bench
