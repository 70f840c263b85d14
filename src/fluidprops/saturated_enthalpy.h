// Saturated enthalpy of the condensable fluids, correlation sets 01 to 16
// (odd sets the saturated liquid, even sets the saturated vapour): segmented
// quadratic tables over absolute pressure. A pressure outside a table gives
// its end value after a WARNING; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The saturated enthalpy in J/kg at P (model units; P + PABS in Pa). NODE
// only names the node in the out-of-range WARNING (0 for none).
double PETH01(std::int32_t NODE, double PABS, double P);  // water liquid
double PETH02(std::int32_t NODE, double PABS, double P);  // water vapour
double PETH03(std::int32_t NODE, double PABS, double P);  // R11 liquid
double PETH04(std::int32_t NODE, double PABS, double P);  // R11 vapour
double PETH05(std::int32_t NODE, double PABS, double P);  // R12 liquid
double PETH06(std::int32_t NODE, double PABS, double P);  // R12 vapour
double PETH07(std::int32_t NODE, double PABS, double P);  // R21 liquid
double PETH08(std::int32_t NODE, double PABS, double P);  // R21 vapour
double PETH09(std::int32_t NODE, double PABS, double P);  // R22 liquid
double PETH10(std::int32_t NODE, double PABS, double P);  // R22 vapour
double PETH11(std::int32_t NODE, double PABS, double P);  // R114 liquid
double PETH12(std::int32_t NODE, double PABS, double P);  // R114 vapour
double PETH13(std::int32_t NODE, double PABS, double P);  // R502 liquid
double PETH14(std::int32_t NODE, double PABS, double P);  // R502 vapour
double PETH15(std::int32_t NODE, double PABS, double P);  // ammonia liquid
double PETH16(std::int32_t NODE, double PABS, double P);  // ammonia vapour

}  // namespace tna
