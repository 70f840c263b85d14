// Input editing of one real field: how a formatted read under Fw.d, Ew.d or
// Dw.d takes a real from its field of w characters (blanks ignored, an all-
// blank field zero). Only decimal notation is taken; the forms a field may
// not hold come back as an I/O status and leave the value unchanged.
#pragma once

#include <string_view>

namespace tna {

// I/O status of a field that is not a real in decimal notation.
inline constexpr int kIoBadReal = 5020;

// Reads the field as Fw.d does (w its size): an optional sign, digits with
// at most one decimal point and at least one digit, then optionally an
// exponent letter E, D, e or d with an optional sign and at least one digit.
// Without a decimal point the last d digits are decimals. Blanks anywhere in
// the field are ignored; an all-blank field is 0. Returns 0 with the nearest
// double, or kIoBadReal for any other characters (commas, "INF", "NAN",
// hexadecimal digits, an exponent without a letter) and for a value beyond
// the range of a double.
int read_F(std::string_view field, int d, double& value);

}  // namespace tna
