// Fuzz target: the state snapshot read back between parameter cases. Each
// input is a snapshot file restored over a loaded model; when the restore
// succeeds, a few statements run on the restored state, as the next case
// would. The model's own snapshot puts it back afterwards.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "params/case_reading.h"
#include "platform/units.h"
#include "run/state_snapshot.h"
#include "store/messages.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

using namespace tna;

namespace {
constexpr int kGoodUnit = 71;
constexpr int kParUnit = 72;
constexpr int kInputUnit = 73;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("com_restore");
  if (!fuzz::load_with_snapshot("hotplate", kGoodUnit, "GOOD.COM") ||
      !fuzz::write_file("NEXT.PAR", "CHANGE T1 = 5\nSCALE GL(*) * 2\nCHANGE NI = 3\nOFF GL(1,2)\nGET 0\n")) {
    std::fprintf(stderr, "com_restore: the model could not be loaded\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::write_file("INPUT.COM", {reinterpret_cast<const char*>(data), size})) return 0;
  unit_capture(kStdoutUnit);
  testing::exit_code_of([] {
    if (unit_open(kInputUnit, "INPUT.COM", "UNFORMATTED", "OLD") != 0) return;
    std::int32_t status = 0;
    RSTCOM(kInputUnit, status);
    if (status != 0 || unit_open(kParUnit, "NEXT.PAR", "FORMATTED", "OLD") != 0) return;
    std::int32_t end_flag = 0, held_length = 0;
    std::string held(256, ' ');
    PARAMC(kParUnit, kStdoutUnit, status, end_flag, held, held_length);
  });
  unit_close(kInputUnit);
  unit_close(kParUnit);
  std::int32_t status = 0;
  testing::exit_code_of([&] { RSTCOM(kGoodUnit, status); });
  if (status != 0) std::abort();  // the model's own snapshot must restore
  unit_captured(kStdoutUnit);
  message_counters_reset();
  return 0;
}
