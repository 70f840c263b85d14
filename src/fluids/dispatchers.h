// The property dispatchers: for a fluid type number and a property-state code,
// one correlation call in the correlation's argument order or one fixed rule.
// Reads TABS and PABS afresh at every call; keeps nothing.
#pragma once

#include <cstdint>

namespace tna {

// Whether fluid type FF (1 to 10) has a dispatcher for code PP (1 to 50).
bool has_dispatcher(std::int32_t FF, std::int32_t PP);

// The dispatcher QPffpp with its six arguments (model units); it must exist.
double QP(std::int32_t FF, std::int32_t PP, double P, double T, double H, double X, std::int32_t FT,
          std::int32_t NODE);

}  // namespace tna
