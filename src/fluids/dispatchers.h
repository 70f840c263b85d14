// The property dispatchers: for a fluid type number and a property-state
// code, one correlation call with its arguments in the correlation's order,
// or one of the fixed rules (two-phase mixtures, humid air, constants,
// Joule-Thomson and compressibility differences). One constant table,
// built once; TABS and PABS are read afresh at every call, nothing is kept.
#pragma once

#include <cstdint>

namespace tna {

// Whether fluid type FF (1 to 10) has a dispatcher for code PP (1 to 50).
bool has_dispatcher(std::int32_t FF, std::int32_t PP);

// The dispatcher QPffpp with its six arguments (model units); it must exist.
double QP(std::int32_t FF, std::int32_t PP, double P, double T, double H, double X, std::int32_t FT,
          std::int32_t NODE);

}  // namespace tna
