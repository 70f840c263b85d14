// The date and time of day, injectable so that tests see a fixed clock.
#pragma once

#include <optional>

namespace tna {

struct DateTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};

DateTime clock_now();
// Tests: a fixed clock, or the real one again with std::nullopt.
void clock_fix(std::optional<DateTime> fixed);

}  // namespace tna
