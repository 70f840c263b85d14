// TMD result files on the benchmark plate: creating one (model table, node
// and column lists, the conductor lists built by walking the connection lists,
// about two GL per node, and the empty record datasets), and appending one
// record to it. Both costs should grow linearly with nodes and conductors.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench_cases.h"
#include "output/tmd_create.h"
#include "output/tmd_dump.h"
#include "output/tmd_fixture.h"
#include "output/tmd_slots.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"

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

// One DMPTMD record: node planes, the conductor walk, the extended datasets
// and the flush. The first record, which creates the file, is made before
// the timing (TMD/create times that); the case runs records in multiples of
// ten, the depth of a record chunk, so that each run allocates its share of
// new chunks.
void BM_TmdRecord(benchmark::State& state) {
  const PlateInfo info = build_plate(plate_of(state.range(0), false));
  set_size_counters(state, info);
  testing::ScratchDir dir("tmd_bench");
  gar_linearcondacts.fill("A");
  GLOI.MODEL = 1;
  dmptmd_reset();
  double t = 0.0;
  GLOR.TIMEN = t;
  t += 1.0;
  DMPTMD(" ", "NODES(T, C, QI), CONDUCTORS(GL)", 1, "PLATE");
  for (auto _ : state) {
    GLOR.TIMEN = t;
    t += 1.0;
    DMPTMD(" ", "NODES(T, C, QI), CONDUCTORS(GL)", 1, "PLATE");
  }
  std::int32_t status = 0;
  tmdclosefile(1, status);
  dmptmd_reset();
  failed(state, -1);
}

}  // namespace

BENCHMARK(BM_TmdRecord)->Name("TMD/record")->Apply(plate_sizes)->Iterations(20);
BENCHMARK(BM_TmdCreate)->Name("TMD/create")->Apply(plate_sizes);

}  // namespace tna::bench
