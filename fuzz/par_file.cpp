// Fuzz target: a whole parameter-case file read by the case driver, from the
// $PARAMETERS options to the last case, on a small model whose operation
// blocks write the case outputs (CSV, GFF, TMD) and solve nothing.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "params/case_outputs.h"
#include "platform/clock.h"
#include "run/startup.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

using namespace tna;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("par_file");
  if (!testing::prepare_bundled_run("hotplate")) {
    std::fprintf(stderr, "par_file: the model's files could not be written\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::write_file("HEATPIPE.PAR", {reinterpret_cast<const char*>(data), size})) return 0;
  fuzz::guarded([] {
    testing::apply_model_sizes(*testing::bundled_model("hotplate"));
    clock_fix(DateTime{2026, 9, 1, 14, 5, 33});
    testing::test_blocks().outputs = [] { PARWRT("OUTPUTS"); };
    testing::test_blocks().variables2 = [] { PARWRT("VARIABLES2"); };
    MAINA("HEATPIPE");
    SUCCES();
  });
  return 0;
}
