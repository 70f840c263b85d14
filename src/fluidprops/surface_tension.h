// Surface tension of the saturated liquids (one routine per liquid set, a
// closed form in the reduced temperature) and PPOLY, the polynomial of the
// dry-air correlations. Pure functions: they report nothing and keep nothing.
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// Surface tension in N/m of the saturated liquid at the temperature T (model
// units; T + TABS in K). At and above the member's critical temperature the
// result is 0.
double PSIG01(double T, double TABS);  // water
double PSIG03(double T, double TABS);  // R11
double PSIG05(double T, double TABS);  // R12
double PSIG07(double T, double TABS);  // R21
double PSIG09(double T, double TABS);  // R22
double PSIG11(double T, double TABS);  // R114
double PSIG13(double T, double TABS);  // R502
double PSIG15(double T, double TABS);  // ammonia

// A(1) + A(2) X + ... + A(N) X^(N-1), summed from the constant term upwards
// with accumulated powers of X (not nested); 0 for N below 1.
double PPOLY(double X, Slice1<const double> A, std::int32_t N);

}  // namespace tna
