// Local date and time of day.
#include "platform/clock.h"

#include <ctime>

namespace tna {
namespace {
// Empty means the real clock. As a function-local static it is built on first use, whatever the
// start-up order of other files.
std::optional<DateTime>& fixed_clock() {
  static std::optional<DateTime> f;
  return f;
}
}  // namespace

void clock_fix(std::optional<DateTime> fixed) { fixed_clock() = fixed; }

DateTime clock_now() {
  if (fixed_clock()) return *fixed_clock();
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0.
  return DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

}  // namespace tna
