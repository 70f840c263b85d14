// Conductor statements of parameter cases: PARSTZ writes the status letter
// of the selected conductors or links, PARSTR changes or scales their
// values.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Applies one conductor statement: command "CHANGE" or "SCALE", code the
// kind (42 GL, 43 GR, 44 GF, 45 GV, 46 M, 47 GP), reference from its "(" or
// path on, value the text after the operator, or "ON" / "OFF" (under any
// command) for the status letters. status 0, or the FAILURE reported from
// "PARCND": 1 a code of no conductor kind, 8 no dynamic core for the
// selection, 9 / 10 status letters of GV / GP, 11 nothing selected (naming
// a tied node and its master when the reference would select through the
// master); or the
// status of the reference, the value reader or PARSTR.
// NextFreeIntegerCore is the same after as before.
void PARCND(std::string_view command, std::int32_t code, std::string_view reference, std::string_view value,
            std::int32_t current, std::int32_t& status);

// letters(g) := the first character of letter for each g of list(1 ..
// count); status 0.
void PARSTZ(Slice1<std::int32_t> list, std::int32_t count, std::string_view letter, Slice1<Text<1>> letters,
            std::int32_t& status);

// command "CHANGE": values(g) := value (an undefined one reported, FAILURE
// 1 from "PARSTR", and set; status 0); any other word scales values(g) by
// value, an undefined one reported (FAILURE 2) and left, status 2 at the end;
// a product that is not finite is left too, reported once
// (report_scale_not_finite, number 3), status 3.
void PARSTR(Slice1<std::int32_t> list, std::int32_t count, std::string_view command, double value,
            Slice1<double> values, std::int32_t& status);

}  // namespace tna
