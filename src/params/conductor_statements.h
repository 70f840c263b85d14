// Conductor statements of parameter cases: PARSTZ writes the status letter
// of the selected conductors or links, PARSTR changes or scales their
// values.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// letters(g) := the first character of letter for each g of list(1 ..
// count); status 0.
void PARSTZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view letter, Slice1<Text<1>> letters,
            std::int32_t& status);

// command "CHANGE": values(g) := value (an undefined one reported, FAILURE
// 1 from "PARSTR", and set; status 0); any other word scales values(g) by
// value, an undefined one reported (FAILURE 2) and left, status 2 at the end.
void PARSTR(Slice1<std::int32_t> list, std::int32_t count, std::string_view command, double value,
            Slice1<double> values, std::int32_t& status);

}  // namespace tna
