// Dynamic viscosity of the condensable fluids, correlation sets 01 to 16:
// two-segment linear tables over absolute temperature, four of them held in
// double precision. A temperature outside a table gives its end value after a
// WARNING naming the phase; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The viscosity in Pa s at T (model units; T + TABS in K). NODE only names
// the node in the out-of-range WARNING (0 for none).
double PVSC01(std::int32_t NODE, double T, double TABS);  // water liquid
double PVSC02(std::int32_t NODE, double T, double TABS);  // water vapour
double PVSC03(std::int32_t NODE, double T, double TABS);  // R11 liquid
double PVSC04(std::int32_t NODE, double T, double TABS);  // R11 vapour
double PVSC05(std::int32_t NODE, double T, double TABS);  // R12 liquid
double PVSC06(std::int32_t NODE, double T, double TABS);  // R12 vapour
double PVSC07(std::int32_t NODE, double T, double TABS);  // R21 liquid
double PVSC08(std::int32_t NODE, double T, double TABS);  // R21 vapour
double PVSC09(std::int32_t NODE, double T, double TABS);  // R22 liquid
double PVSC10(std::int32_t NODE, double T, double TABS);  // R22 vapour
double PVSC11(std::int32_t NODE, double T, double TABS);  // R114 liquid
double PVSC12(std::int32_t NODE, double T, double TABS);  // R114 vapour
double PVSC13(std::int32_t NODE, double T, double TABS);  // R502 liquid
double PVSC14(std::int32_t NODE, double T, double TABS);  // R502 vapour
double PVSC15(std::int32_t NODE, double T, double TABS);  // ammonia liquid
double PVSC16(std::int32_t NODE, double T, double TABS);  // ammonia vapour

}  // namespace tna
