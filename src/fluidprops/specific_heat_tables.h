// Specific heat of the tabulated correlation sets (the liquids, and the
// vapours of water, R21 and ammonia): two-segment linear tables over absolute
// temperature. A temperature outside a table gives its end value after a
// WARNING; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// The isobaric specific heat in J/(kg K) at T (model units; T + TABS in K).
// NODE only names the node in the out-of-range WARNING (0 for none).
double PCP01(std::int32_t NODE, double T, double TABS);  // water liquid
double PCP02(std::int32_t NODE, double T, double TABS);  // water vapour
double PCP03(std::int32_t NODE, double T, double TABS);  // R11 liquid
double PCP05(std::int32_t NODE, double T, double TABS);  // R12 liquid
double PCP07(std::int32_t NODE, double T, double TABS);  // R21 liquid
double PCP08(std::int32_t NODE, double T, double TABS);  // R21 vapour
double PCP09(std::int32_t NODE, double T, double TABS);  // R22 liquid
double PCP11(std::int32_t NODE, double T, double TABS);  // R114 liquid
double PCP13(std::int32_t NODE, double T, double TABS);  // R502 liquid
double PCP15(std::int32_t NODE, double T, double TABS);  // ammonia liquid
double PCP16(std::int32_t NODE, double T, double TABS);  // ammonia vapour

}  // namespace tna
