// Saturated densities of the condensable fluids, correlation sets 01 to 16:
// the liquids over absolute temperature, the vapours over absolute pressure
// and ammonia vapour over absolute temperature, in segmented quadratic tables
// (R114 liquid in a two-segment linear table). Out of range a member gives
// its end value after a WARNING; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The saturated-liquid density in kg/m3 at T (model units; T + TABS in K).
// NODE only names the node in the out-of-range WARNING (0 for none).
double PRHO01(std::int32_t NODE, double T, double TABS);  // water
double PRHO03(std::int32_t NODE, double T, double TABS);  // R11
double PRHO05(std::int32_t NODE, double T, double TABS);  // R12
double PRHO07(std::int32_t NODE, double T, double TABS);  // R21
double PRHO09(std::int32_t NODE, double T, double TABS);  // R22
double PRHO11(std::int32_t NODE, double T, double TABS);  // R114
double PRHO13(std::int32_t NODE, double T, double TABS);  // R502
double PRHO15(std::int32_t NODE, double T, double TABS);  // ammonia

// The saturated-vapour density in kg/m3 at P (model units; P + PABS in Pa).
double PRHO02(std::int32_t NODE, double PABS, double P);  // water
double PRHO04(std::int32_t NODE, double PABS, double P);  // R11
double PRHO06(std::int32_t NODE, double PABS, double P);  // R12
double PRHO08(std::int32_t NODE, double PABS, double P);  // R21
double PRHO10(std::int32_t NODE, double PABS, double P);  // R22
double PRHO12(std::int32_t NODE, double PABS, double P);  // R114
double PRHO14(std::int32_t NODE, double PABS, double P);  // R502

// The saturated-vapour density of ammonia in kg/m3 at T (model units;
// T + TABS in K); its WARNINGs show T as passed.
double PRHO16(std::int32_t NODE, double T, double TABS);

}  // namespace tna
