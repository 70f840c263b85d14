// Modal transient SLMODE on small benchmark plates (its decomposition costs
// N^3 and its work space 6 N^2 words): a whole run over the plate's transient
// of 40 inner time constants, steps of 0.95 CSGMIN; and the decomposition
// alone (modal rows and the eigen-solution), which a run makes once. Reports
// the steps of a run and, for the decomposition, its rotation sweeps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench_cases.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"
#include "thermal/modal.h"
#include "thermal/modal_decomposition.h"

namespace tna::bench {
namespace {

// Plates of 100 to 1,600 nodes: beyond them a run takes minutes.
void modal_sizes(benchmark::internal::Benchmark* b) {
  b->Arg(100)->Arg(200)->Arg(400)->Arg(800)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();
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

void BM_ModalDecomposition(benchmark::State& state) {
  const PlateInfo info = build_modal_plate(state.range(0));
  set_size_counters(state, info);
  const ThermalNetwork net = thermal_network();
  Array1<std::int32_t> map(net.N);
  std::int32_t m = 0, status = 0;
  S8PTST(net, m, map.all(), status);
  const std::int64_t mm = static_cast<std::int64_t>(m) * m;
  Array1<double> K(mm), A(mm), V(mm), cap(m), F(m);
  for (auto _ : state) {
    for (std::int32_t i = 1; i <= net.N; ++i) {
      const std::int32_t k = map(i);
      if (k == 0) continue;
      S8RCLC(net, map.all(), i, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS, cap(k),
             K.slice(static_cast<std::int64_t>(k - 1) * m + 1, m), F(k));
    }
    for (std::int64_t w = 1; w <= mm; ++w) A(w) = K(w);
    LEIGEN(cap.all(), m, A.all(), V.all(), status);
    if (failed(state, status == 0 ? -1 : status)) return;
  }
  state.counters["modes"] = m;
}

}  // namespace

BENCHMARK(BM_Slmode)->Name("SLMODE/radiative")->Apply(modal_sizes);
BENCHMARK(BM_ModalDecomposition)->Name("ModalDecomposition/radiative")->Apply(modal_sizes);

}  // namespace tna::bench
