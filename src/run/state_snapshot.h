// The state snapshot written before the first parameter case and restored
// before every case that starts from the initial state.
#pragma once

#include <cstdint>

namespace tna {

// Writes the snapshot on unit and hands it to the file; status 0, or the
// first failing write's or the flush's I/O status (a system error for a
// disk that refused it).
void DMPCOM(std::int32_t unit, std::int32_t& status);
void RSTCOM(std::int32_t unit, std::int32_t& status);

}  // namespace tna
