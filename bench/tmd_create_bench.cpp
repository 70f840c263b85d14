// Creating a TMD result file for the benchmark plate: the file, its model
// table, node and column lists, the conductor lists built by walking the
// connection lists (about two GL per node) and the empty record datasets.
// The cost should grow linearly with the nodes and conductors.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_cases.h"
#include "output/tmd_create.h"
#include "output/tmd_fixture.h"
#include "output/tmd_slots.h"
#include "plate_network.h"
#include "store/model_sizes.h"

namespace tna::bench {
namespace {

void BM_TmdCreate(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  const std::string file = (std::filesystem::temp_directory_path() / "tna_bench_plate.TMD").string();
  for (auto _ : state) {
    if (testing::create_file(file, "NODES(T, C, QI), CONDUCTORS(GL)") != 0) {
      state.SkipWithError("the TMD file could not be created");
      break;
    }
  }
  state.counters["conductors"] = FLAGS.NumLinearConds;
  std::filesystem::remove(file);
  failed(state, -1);
}

}  // namespace

BENCHMARK(BM_TmdCreate)->Name("TMD/create")->Apply(plate_sizes);

}  // namespace tna::bench
