// Fixed edit descriptors for writing fields: Iw, A/Aw, nX. The run-time
// format interpreter builds on these.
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

}  // namespace tna
