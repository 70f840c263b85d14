// Fixed edit descriptors for writing fields: Iw, A/Aw, nX and 1PEw.d. The
// run-time format interpreter builds on these.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

// Iw: right-justified in w columns; w asterisks when the value does not fit.
std::string edit_I(std::int64_t value, int w);
// Aw: the text cut to its first w characters or right-justified in w.
std::string edit_A(std::string_view text, int w);
// nX: n blanks.
inline std::string edit_X(int n) { return std::string(n > 0 ? n : 0, ' '); }
// 1PEw.d: one digit before the point and d after it, correctly rounded, then
// the exponent as "E+dd", or as "+ddd" without the E from 100 on; right-
// justified in w columns, w asterisks when it does not fit. NaN and the
// infinities are written as "NaN", "Infinity" and "-Infinity" (shortened to
// "Inf" and "-Inf" in narrow fields).
std::string edit_1PE(double value, int w, int d);

}  // namespace tna
