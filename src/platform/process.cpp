// The single exit path of the run-time.
#include "platform/process.h"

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
  units_close_all_at_exit();
  std::exit(code);
}

}  // namespace tna
