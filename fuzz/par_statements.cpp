// Fuzz target: the statements of one parameter case (GET, CHANGE, SCALE, ON,
// OFF) applied to a loaded model. The model is loaded once and its state
// snapshot written; each input is read as the statements of a case after the
// model is put back from the snapshot, as the case driver does.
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
constexpr int kComUnit = 71;
constexpr int kParUnit = 72;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enter_scratch_folder("par_statements");
  if (!fuzz::load_with_snapshot("hotplate", kComUnit, "SNAP.COM")) {
    std::fprintf(stderr, "par_statements: the model could not be loaded\n");
    std::abort();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!fuzz::write_file("CASE.PAR", {reinterpret_cast<const char*>(data), size})) return 0;
  unit_capture(kStdoutUnit);
  testing::exit_code_of([] {
    std::int32_t status = 0;
    RSTCOM(kComUnit, status);
    if (status != 0) std::abort();  // the snapshot of this very model must restore
    if (unit_open(kParUnit, "CASE.PAR", "FORMATTED", "OLD") != 0) return;
    std::int32_t end_flag = 0, held_length = 0;
    std::string held(256, ' ');
    // The statements of every case of the input, as the driver reads them.
    for (int c = 0; c < 100; ++c) {
      status = 0;
      PARAMC(kParUnit, kStdoutUnit, status, end_flag, held, held_length);
      if (end_flag != 0) break;
    }
  });
  unit_close(kParUnit);
  unit_captured(kStdoutUnit);
  message_counters_reset();
  return 0;
}
