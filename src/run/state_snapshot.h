// The state snapshot written before the first parameter case and restored
// before every case that starts from the initial state.
#pragma once

#include <cstdint>

namespace tna {

void DMPCOM(std::int32_t unit, std::int32_t& status);
void RSTCOM(std::int32_t unit, std::int32_t& status);

}  // namespace tna
