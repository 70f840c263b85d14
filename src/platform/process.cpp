// The single exit path of the run-time.
#include "platform/process.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/units.h"

namespace tna {
namespace {
std::function<void(int)>& interceptor() {
  static std::function<void(int)> f;
  return f;
}
}  // namespace

void set_process_end_interceptor(std::function<void(int)> f) { interceptor() = std::move(f); }

void end_process(int code) {
  if (interceptor()) {
    interceptor()(code);
  }
  // Text that could not be written at the very end makes a finished run a
  // stopped one: its output is incomplete.
  const std::string lost = units_close_all_at_exit();
  if (!lost.empty() && code != 1) {
    std::fprintf(stderr, " *** OUTPUT LOST: %s could not be written ***\n", lost.c_str());
    code = 1;
  }
  std::exit(code);
}

}  // namespace tna
