// Saturation temperature of the condensable fluids: segmented quadratic
// tables of degrees Celsius over absolute pressure, the inverse of the
// saturation-pressure equations. A pressure outside a table gives its end
// value after a WARNING; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The saturation temperature in model units (degrees Celsius + 273.15 - TABS)
// at the pressure P (model units; P + PABS in Pa). NODE only names the node
// in the out-of-range WARNING (0 for none).
double PTS02(std::int32_t NODE, double PABS, double P, double TABS);  // water
double PTS04(std::int32_t NODE, double PABS, double P, double TABS);  // R11
double PTS06(std::int32_t NODE, double PABS, double P, double TABS);  // R12
double PTS08(std::int32_t NODE, double PABS, double P, double TABS);  // R21
double PTS10(std::int32_t NODE, double PABS, double P, double TABS);  // R22
double PTS12(std::int32_t NODE, double PABS, double P, double TABS);  // R114
double PTS14(std::int32_t NODE, double PABS, double P, double TABS);  // R502
double PTS16(std::int32_t NODE, double PABS, double P, double TABS);  // ammonia

}  // namespace tna
