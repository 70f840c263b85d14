// Thermal conductivity of the condensable fluids, correlation sets 01 to 16:
// two-segment linear tables over absolute temperature. A temperature outside
// a table gives its end value after a WARNING; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The conductivity in W/(m K) at T (model units; T + TABS in K). NODE only
// names the node in the out-of-range WARNING (0 for none).
double PCND01(std::int32_t NODE, double T, double TABS);  // water liquid
double PCND02(std::int32_t NODE, double T, double TABS);  // water vapour
double PCND03(std::int32_t NODE, double T, double TABS);  // R11 liquid
double PCND04(std::int32_t NODE, double T, double TABS);  // R11 vapour
double PCND05(std::int32_t NODE, double T, double TABS);  // R12 liquid
double PCND06(std::int32_t NODE, double T, double TABS);  // R12 vapour
double PCND07(std::int32_t NODE, double T, double TABS);  // R21 liquid
double PCND08(std::int32_t NODE, double T, double TABS);  // R21 vapour
double PCND09(std::int32_t NODE, double T, double TABS);  // R22 liquid
double PCND10(std::int32_t NODE, double T, double TABS);  // R22 vapour
double PCND11(std::int32_t NODE, double T, double TABS);  // R114 liquid
double PCND12(std::int32_t NODE, double T, double TABS);  // R114 vapour
double PCND13(std::int32_t NODE, double T, double TABS);  // R502 liquid
double PCND14(std::int32_t NODE, double T, double TABS);  // R502 vapour
double PCND15(std::int32_t NODE, double T, double TABS);  // ammonia liquid
double PCND16(std::int32_t NODE, double T, double TABS);  // ammonia vapour

}  // namespace tna
