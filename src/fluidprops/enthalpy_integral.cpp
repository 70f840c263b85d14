// XGHPT1, INTCP and XGTPH1. The running integral of XGTPH1 adds only the
// piece between the previous and the new point; its Newton loop has a step
// limit and its bisection the loop guard, and both end the run at once on a
// state that is not a number, naming the fluid and the state. For humid air
// the quality argument is a humidity ratio, which chooses no saturation side.
#include "fluidprops/enthalpy_integral.h"

#include <cmath>

#include "fluidprops/property_callbacks.h"
#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {

// What XGTPH1 was asked, for the detail line of its stop; the fluid's name
// is looked up only when the run ends.
struct EnthalpyAsked {
  const FluidPropertyCallbacks& f;
  double P, H;
  std::int32_t FT, NODE;
};

[[noreturn]] void enthalpy_stop(const EnthalpyAsked& a) {
  if (state_probe_held()) throw NoFluidState{a.NODE};
  ERROR("XGTPH1", property_stop_detail("temperature of " + std::string(trim_right(a.f.FTYPEC(a.FT))),
                                       "P = " + asked_value(a.P) + ", H = " + asked_value(a.H)));
}

// A Newton step dT = r / cp that can go on: finite, from a non-zero cp.
double newton_step(double r, double cp, const EnthalpyAsked& a) {
  const double dT = r / cp;
  if (cp == 0.0 || !std::isfinite(dT)) enthalpy_stop(a);
  return dT;
}

double checked_residual(double r, const EnthalpyAsked& a) {
  if (!std::isfinite(r)) enthalpy_stop(a);
  return r;
}

bool humid_air(const FluidPropertyCallbacks& f, std::int32_t FT) { return FT == f.FTYPEI("AIRW"); }

// The quality that the saturation and specific-heat calls receive. For humid
// air X is a humidity ratio, not a quality: every X takes the saturated-liquid
// origin (0 J/kg at 273.16 K) and the dry-air specific heat, as X = 0 does,
// so that no humidity ratio between 0 and 1 asks for a two-phase saturation
// value and the enthalpy is one function of temperature.
double side_of(const FluidPropertyCallbacks& f, double X, std::int32_t FT) { return humid_air(f, FT) ? 0.0 : X; }

}  // namespace

double XGHPT1(double P, double T, double X, std::int32_t FT, std::int32_t NODE) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("XGHPT1");
  X = side_of(f, X, FT);
  const double ts = f.XTEMPS(P, FT, NODE);
  const double hs = f.XENTHS(P, ts, X, FT, NODE);
  return hs + INTCP(P, ts, T, X, FT, NODE);
}

double INTCP(double P, double T1, double T2, double X, std::int32_t FT, std::int32_t NODE) {
  if (std::fabs(T1 - T2) < 1e-37) return 0.0;
  const FluidPropertyCallbacks& f = installed_property_callbacks("INTCP");
  const double L = T2 - T1;
  const double cp1 = f.XCP(P, T1, X, FT, NODE);
  const double cp2 = f.XCP(P, T2, X, FT, NODE);
  double S = L * (cp1 + cp2) / 2.0;
  double S0 = S, Q0 = 0.0, Q = 0.0, d = L;
  std::int64_t m = 1;
  for (int pass = 1; pass <= 10; ++pass) {
    double F = 0.0;
    for (std::int64_t j = 1; j <= m; ++j) F += f.XCP(P, T1 + static_cast<double>(2 * j - 1) * d / 2.0, X, FT, NODE);
    S = (S + d * F) / 2.0;
    Q = (4.0 * S - S0) / 3.0;
    if (std::fabs(Q - Q0) <= 1e-5 * std::fabs(Q0)) return Q;
    Q0 = Q;
    S0 = S;
    m = 2 * m;
    d = d / 2.0;
  }
  return Q;
}

double XGTPH1(double P, double H, double X, std::int32_t FT, std::int32_t NODE) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("XGTPH1");
  const EnthalpyAsked asked{f, P, H, FT, NODE};
  const bool humid = humid_air(f, FT);
  X = side_of(f, X, FT);
  const double ts = f.XTEMPS(P, FT, NODE);
  const double hs = f.XENTHS(P, ts, X, FT, NODE);
  const double D = H - hs;
  std::int32_t crossings = 0;
  double Ta = ts, ra = D;
  // Humid air has no saturated-liquid specific heat: its first step takes
  // the specific heat of the gas at the saturation temperature.
  const double cps = humid ? f.XCP(P, ts, X, FT, NODE) : f.XCPS(P, ts, X, FT, NODE);
  double dT = newton_step(ra, cps, asked);
  double Tb = Ta + dT;
  if (std::fabs(dT) < 0.001) return Tb;
  double I = INTCP(P, Ta, Tb, X, FT, NODE);
  double r = checked_residual(D - I, asked);
  if (ra * r < 0.0) ++crossings;

  // Newton ends by its tolerance or by crossing the root three times; one
  // that does neither within kNewtonSteps (a specific heat falling towards
  // 0) ends the run as for a residual that is not a number.
  constexpr int kNewtonSteps = 1000;
  for (int pass = 1; crossings < 3; ++pass) {
    if (pass > kNewtonSteps) enthalpy_stop(asked);
    Ta = Tb;
    ra = r;
    dT = newton_step(ra, f.XCP(P, Ta, X, FT, NODE), asked);
    Tb = Ta + dT;
    if (std::fabs(dT) < 0.001) return Tb;
    I = I + INTCP(P, Ta, Tb, X, FT, NODE);
    r = checked_residual(D - I, asked);
    if (ra * r < 0.0) ++crossings;
  }

  // The last step crossed the root: A keeps a positive residual, B a negative.
  double A = r < 0.0 ? Ta : Tb;
  double B = r < 0.0 ? Tb : Ta;
  LoopGuard bisection("XGTPH1");
  for (;;) {
    bisection.tick();
    Ta = Tb;
    Tb = (A + B) / 2.0;
    I = I + INTCP(P, Ta, Tb, X, FT, NODE);
    r = checked_residual(D - I, asked);
    if (r > 0.0) {
      A = Tb;
    } else {
      B = Tb;
    }
    if (std::fabs(A - B) < 0.002) break;
  }
  return (A + B) / 2.0;
}

}  // namespace tna
