// The names of the ten built-in working fluids and their fluid type numbers:
// name to number (blank-padded comparison) and back. Constant table, no state.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

// The fluid type number 1 to 10 of NAME (trailing blanks ignored; case,
// leading blanks and further characters count), 0 for none of the ten.
std::int32_t FTYPEI(std::string_view NAME);

// The name of fluid type FT blank-padded to 24 characters; 24 blanks for a
// number outside 1 to 10.
std::string FTYPEC(std::int32_t FT);

// References every fluid property function so that a build takes the whole
// layer; never called. Stops the run without a stop text.
void SYMREF();

}  // namespace tna
