// Loading the model data base into the global arrays.
#pragma once

#include <cstdint>

namespace tna {

// Loads the model data base on unit. status 0: loaded; 1: the file is
// missing, its name cannot be built or it cannot be opened.
void SCOMLD(std::int32_t unit, std::int32_t& status);

}  // namespace tna
