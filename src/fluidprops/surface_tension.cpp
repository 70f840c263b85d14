// Surface tension of the saturated liquids, sigma0 tau^n with
// tau = 1 - T/Tc (water with the factor 1 - 0.625 tau), and the polynomial
// of the dry-air correlations. Each family of the same fluid carries its own
// critical constants: these Tc are the surface-tension ones.
#include "fluidprops/surface_tension.h"

#include <cmath>

#include "store/messages.h"

namespace tna {
namespace {

// Above Tc the reduced distance tau is negative and tau^n has no real value;
// the surface tension there is its value at Tc, 0.
double reduced_distance(double T, double TABS, double tc) { return 1.0 - (T + TABS) / tc; }

double power_form(double T, double TABS, double sigma0, double tc, double n) {
  const double tau = reduced_distance(T, TABS, tc);
  if (tau <= 0.0) return 0.0;
  return std::pow(tau, n) * sigma0;
}

}  // namespace

double PSIG01(double T, double TABS) {
  const double tau = reduced_distance(T, TABS, 647.15);
  if (tau <= 0.0) return 0.0;
  return (1.0 - 0.625 * tau) * (std::pow(tau, 1.256) * 0.2358);
}

double PSIG03(double T, double TABS) { return power_form(T, TABS, 0.070873, 471.15, 1.22); }
double PSIG05(double T, double TABS) { return power_form(T, TABS, 0.086215, 385.17, 1.22); }
double PSIG07(double T, double TABS) { return power_form(T, TABS, 0.07802, 451.61, 1.22); }
double PSIG09(double T, double TABS) { return power_form(T, TABS, 0.090731, 369.17, 1.22); }
double PSIG11(double T, double TABS) { return power_form(T, TABS, 0.068758, 418.86, 1.22); }
double PSIG13(double T, double TABS) { return power_form(T, TABS, 0.072616, 355.31, 1.22); }
double PSIG15(double T, double TABS) { return power_form(T, TABS, 0.09593, 405.4, 1.1624); }

double PPOLY(double X, Slice1<const double> A, std::int32_t N) {
  LoopGuard guard("PPOLY ");
  double s = 0.0, p = 1.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    guard.tick();
    s = s + A(i) * p;
    p = p * X;
  }
  return s;
}

}  // namespace tna
