// The integer, text and blank edit descriptors: Iw, Iw.m, A, Aw and nX, one
// field each, and the 1PEw.d shorthand. The run-time format engine (format.h)
// writes every I, A and X field through these, and holds the real
// descriptors F, E, ES and G.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

// Iw: right-justified in w columns; w asterisks when the value does not fit.
// m >= 0 (Iw.m): at least m digits, zero-filled on the left; m = 0 writes a
// zero value as w blanks. w = 0: the least width that holds the value. plus:
// a "+" before a value that is not negative (SP).
std::string edit_I(std::int64_t value, int w, int m = -1, bool plus = false);
// Aw: the text cut to its first w characters or right-justified in w;
// w < 0 (A without width): the whole text.
std::string edit_A(std::string_view text, int w);
// nX: n blanks.
inline std::string edit_X(int n) { return std::string(n > 0 ? n : 0, ' '); }
// 1PEw.d: one digit before the point and d after it, correctly rounded, then
// the exponent as "E+dd", or as "+ddd" without the E from 100 on; right-
// justified in w columns, w asterisks when it does not fit. NaN and the
// infinities are written as "NaN", "Infinity" and "-Infinity" (shortened to
// "Inf" and "-Inf" in narrow fields). The same field as edit_E with scale 1.
std::string edit_1PE(double value, int w, int d);

}  // namespace tna
