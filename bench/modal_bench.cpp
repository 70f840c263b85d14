// Modal transient SLMODE on small benchmark plates (its decomposition costs
// N^3 and its work space 6 N^2 words): a whole run over the plate's transient
// of 40 inner time constants, steps of 0.95 CSGMIN; the decomposition alone
// (modal rows and the eigen-solution), which a run makes once; and, as the
// reference, LAPACK's symmetric eigen-solver dsyevd (eigenvalues and
// eigenvectors, one thread) on the same scaled matrix. Reports the steps of a
// run, the modes, and the largest relative difference of the eigenvalues of
// the two solvers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "bench_cases.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"
#include "thermal/modal.h"
#include "thermal/modal_decomposition.h"

extern "C" void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                        double* work, const int* lwork, int* iwork, const int* liwork, int* info);

namespace tna::bench {
namespace {

// Plates of 100 to 3,200 nodes: at 3,200 a decomposition takes 10 to 20 s
// and the work space is 370 MB.
void modal_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Arg(3200)->Unit(benchmark::kMillisecond)->UseRealTime();
  b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// The plate with a dynamic core large enough for SLMODE's 3N(N + 1) + 2 words.
PlateInfo build_modal_plate(std::int64_t nodes) {
  const PlateInfo info = build_plate(plate_of(nodes, true));
  const std::int64_t N = FLAGS.NumThermalNodes;
  const std::int64_t words = 3 * N * (N + 1) + 1000;
  FLAGS.LenDynamicCore = static_cast<std::int32_t>(words);
  gar_dynamiccorereal.allocate(words);
  gar_dynamiccoreint.allocate(words);
  return info;
}

void BM_Slmode(benchmark::State& state) {
  const PlateInfo info = build_modal_plate(state.range(0));
  set_size_counters(state, info);
  double steps = 0.0;
  testing::test_blocks().variables2 = [&] { steps += 1.0; };
  double runs = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    restart_plate(info);
    state.ResumeTiming();
    if (failed(state, testing::exit_code_of(SLMODE))) return;
    runs += 1.0;
  }
  testing::test_blocks().variables2 = nullptr;
  state.counters["steps"] = steps / runs;
}

// The case's plate with its modal nodes and the blocks of their rows: K
// (row-major), the capacitances and the heat inputs.
struct ModalPlate {
  explicit ModalPlate(benchmark::State& state)
      : info(build_modal_plate(state.range(0))), net(thermal_network()), map(net.N) {
    set_size_counters(state, info);
    std::int32_t status = 0;
    S8PTST(net, m, map.all(), status);
    K.allocate(static_cast<std::int64_t>(m) * m);
    cap.allocate(m);
    F.allocate(m);
  }
  void form_rows() {
    for (std::int32_t i = 1; i <= net.N; ++i) {
      const std::int32_t k = map(i);
      if (k == 0) continue;
      S8RCLC(net, map.all(), i, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS, cap(k),
             K.slice(static_cast<std::int64_t>(k - 1) * m + 1, m), F(k));
    }
  }
  PlateInfo info;
  ThermalNetwork net;
  Array1<std::int32_t> map;
  std::int32_t m = 0;
  Array1<double> K, cap, F;
};

// The eigenvalues of the last decomposition of each size, ascending.
std::map<std::int64_t, std::vector<double>>& decomposition_eigenvalues() {
  static std::map<std::int64_t, std::vector<double>> by_size;
  return by_size;
}

void BM_ModalDecomposition(benchmark::State& state) {
  ModalPlate plate(state);
  const std::int32_t m = plate.m;
  const std::int64_t mm = static_cast<std::int64_t>(m) * m;
  Array1<double> A(mm), V(mm);
  std::int32_t status = 0;
  for (auto _ : state) {
    plate.form_rows();
    for (std::int64_t w = 1; w <= mm; ++w) A(w) = plate.K(w);
    LEIGEN(plate.cap.all(), m, A.all(), V.all(), status);
    if (failed(state, status == 0 ? -1 : status)) return;
  }
  std::vector<double> lambda(A.data(), A.data() + m);
  std::sort(lambda.begin(), lambda.end());
  decomposition_eigenvalues()[state.range(0)] = lambda;
  state.counters["modes"] = m;
}

// dsyevd on C^-1/2 K C^-1/2 of the same plate, its work space queried and
// allocated before the timing; the copy of the matrix is timed, as the
// decomposition's is.
void BM_Dsyevd(benchmark::State& state) {
  ModalPlate plate(state);
  const int m = plate.m;
  const std::int64_t mm = static_cast<std::int64_t>(m) * m;
  plate.form_rows();
  Array1<double> M(mm), A(mm), w(m);
  for (std::int64_t i = 1; i <= m; ++i) {
    for (std::int64_t k = 1; k <= m; ++k) {
      M((k - 1) * m + i) = plate.K((i - 1) * m + k) / std::sqrt(plate.cap(i) * plate.cap(k));
    }
  }
  int lwork = -1, liwork = -1, iwork_size = 0, info_code = 0;
  double work_size = 0.0;
  dsyevd_("V", "L", &m, A.data(), &m, w.data(), &work_size, &lwork, &iwork_size, &liwork, &info_code);
  lwork = static_cast<int>(work_size);
  liwork = iwork_size;
  std::vector<double> work(static_cast<std::size_t>(lwork));
  std::vector<int> iwork(static_cast<std::size_t>(liwork));
  for (auto _ : state) {
    for (std::int64_t k = 1; k <= mm; ++k) A(k) = M(k);
    dsyevd_("V", "L", &m, A.data(), &m, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info_code);
    if (info_code != 0) {
      state.SkipWithError(("dsyevd info " + std::to_string(info_code)).c_str());
      return;
    }
  }
  state.counters["modes"] = m;
  const auto found = decomposition_eigenvalues().find(state.range(0));
  if (found == decomposition_eigenvalues().end()) return;
  double worst = 0.0;
  for (int k = 0; k < m; ++k) worst = std::max(worst, std::fabs(found->second[k] - w(k + 1)) / std::fabs(w(k + 1)));
  state.counters["max_rel_eigenvalue_vs_decomposition"] = worst;
}

}  // namespace

BENCHMARK(BM_Slmode)->Name("SLMODE/radiative")->Apply(modal_sizes);
BENCHMARK(BM_ModalDecomposition)->Name("ModalDecomposition/radiative")->Apply(modal_sizes);
BENCHMARK(BM_Dsyevd)->Name("LapackDsyevd/radiative")->Apply(modal_sizes);

}  // namespace tna::bench
