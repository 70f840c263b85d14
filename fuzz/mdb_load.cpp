// Fuzz target: the model data base loader. The first byte of an input picks
// the bundled model whose sizes the model program states; the rest is the
// .MDB file the loader reads with them.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

using namespace tna;

namespace {
const std::vector<testing::MdbModel>& models() {
  static const std::vector<testing::MdbModel> all = [] {
    std::vector<testing::MdbModel> m;
    for (std::string_view name : testing::bundled_model_names()) {
      m.push_back(*testing::bundled_model(name));
      // The dynamic core the model program states is sized for solving (the
      // example's is 100,000 words); loading needs far less, and allocating
      // and clearing the rest was most of an input's time.
      m.back().dystor = 0;
    }
    return m;
  }();
  return all;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("mdb_load");
  models();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const testing::MdbModel& model = models()[data[0] % models().size()];
  const std::string stem = model.name.substr(0, 8);
  if (!fuzz::write_file(stem + ".MDB", {reinterpret_cast<const char*>(data + 1), size - 1})) return 0;
  fuzz::guarded([&] { testing::load_written_model(model); });
  return 0;
}
