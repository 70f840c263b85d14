// XGXPT, XGXPH and XDRHO: single-phase derivatives from the Joule-Thomson
// coefficient and the compressibility, two-phase ones from the homogeneous
// mixture and a one-sided pressure step of 0.1 % of the absolute pressure.
#include "fluidprops/density_derivatives.h"

#include <cmath>

#include "fluidprops/property_callbacks.h"

namespace tna {

double XGXPT(double P, double T, std::int32_t FT, std::int32_t NODE) {
  const double ts = installed_property_callbacks("XGXPT").XTEMPS(P, FT, NODE);
  return ts >= T ? 0.0 : 1.0;
}

double XGXPH(double P, double H, std::int32_t FT, std::int32_t NODE) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("XGXPH");
  const double ts = f.XTEMPS(P, FT, NODE);
  const double hf = f.XENTHS(P, ts, 0.0, FT, NODE);
  if (H <= hf) return 0.0;
  // Humid air has no two-phase band: its enthalpy starts from the saturated
  // liquid's at the saturation temperature, so above it the gas side alone
  // applies, as XGXPT finds from the temperature.
  if (FT == f.FTYPEI("AIRW")) return 1.0;
  const double hg = f.XENTHS(P, ts, 1.0, FT, NODE);
  if (H < hg) return (H - hf) / (hg - hf);
  return 1.0;
}

void XDRHO(double H, std::int32_t FT, std::int32_t NODE, double PABS, double P, double X, double TABS, double T,
           double& DRDH, double& DRDP, double& RHO) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("XDRHO");
  RHO = f.XRHO(P, T, X, FT, NODE);
  if (std::fabs(X) < 1e-37 || std::fabs(X - 1.0) < 1e-37) {
    const double cp = f.XCP(P, T, X, FT, NODE);
    const double mu = f.XJT(P, T, X, FT, NODE);
    DRDH = -(1.0 + RHO * mu * cp) * RHO / ((T + TABS) * cp);
    const double kt = f.XKT(P, T, X, FT, NODE);
    DRDP = RHO * kt + mu * cp * DRDH;
    return;
  }
  const double rho_f = f.XRHOS(P, T, 0.0, FT, NODE);
  const double rho_g = f.XRHOS(P, T, 1.0, FT, NODE);
  const double hf = f.XENTHS(P, T, 0.0, FT, NODE);
  const double hg = f.XENTHS(P, T, 1.0, FT, NODE);
  DRDH = (rho_g - rho_f) * RHO * RHO / ((hg - hf) * rho_f * rho_g);
  const double step = 0.001 * (P + PABS);
  const double dP = X < 0.5 ? -step : step;
  const double P2 = P + dP;
  const double T2 = f.XTEMPS(P2, FT, NODE);
  const double hf2 = f.XENTHS(P2, T2, 0.0, FT, NODE);
  const double hg2 = f.XENTHS(P2, T2, 1.0, FT, NODE);
  const double X2 = (H - hf2) / (hg2 - hf2);
  DRDP = (f.XRHO(P2, T2, X2, FT, NODE) - RHO) / dP;
}

}  // namespace tna
