// The pass limits of the fluid-loop solutions' iterations: NLOOPH for the
// hydraulic passes, NLOOPT for the thermal and fluid node passes, NLOOP for
// the humid-air balance. Where one
// is undefined its limit is NLOOP, as the entry makes it for 0; the constant
// itself stays undefined (an undefined limit read as it stands would allow
// 2,147,483,647 passes of a loop that never settles).
#pragma once

#include <cstdint>

#include "store/control_constants.h"
#include "store/real_tests.h"

namespace tna {

inline std::int32_t hydraulic_pass_limit() { return SUNDCK(GLOI.NLOOPH) ? GLOI.NLOOP : GLOI.NLOOPH; }
inline std::int32_t thermal_pass_limit() { return SUNDCK(GLOI.NLOOPT) ? GLOI.NLOOP : GLOI.NLOOPT; }
// The passes of the iterated humid-air balance of one step: NLOOP, at least 1.
inline std::int32_t humid_air_pass_limit() { return GLOI.NLOOP > 1 ? GLOI.NLOOP : 1; }

}  // namespace tna
