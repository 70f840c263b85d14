// Virial densities of ammonia and water vapour. The constants are double
// values as written. The water iteration ends the run at its step limit or
// at a root that is not positive, naming the state; the ammonia density asks the saturation state through
// the installed property functions.
#include "fluidprops/vapour_density.h"

#include <cmath>
#include <string>

#include "fluidprops/property_callbacks.h"
#include "platform/array1.h"
#include "platform/format.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/node_references.h"

namespace tna {
namespace {

// Second virial coefficient of ammonia in cm3/mol, 195 to 700 K by 5 K.
constexpr double kVirial[102] = {
    -1020.038, -945.484, -875.384, -809.938, -749.346, -693.589, -642.511, -595.870, -553.375, -514.714,
    -479.572, -447.638, -418.616, -392.228, -368.216, -346.344, -326.395, -308.172, -291.499, -276.216,
    -262.181, -249.264, -237.352, -226.342, -216.143, -206.674, -197.863, -189.646, -181.964, -174.768,
    -168.011, -161.655, -155.662, -150.001, -144.644, -139.566, -134.742, -130.155, -125.785, -121.616,
    -117.635, -113.828, -110.184, -106.692, -103.343, -100.129, -97.042, -94.075, -91.222, -88.478,
    -85.837, -83.295, -80.848, -78.491, -76.220, -74.034, -71.928, -69.901, -67.948, -66.068,
    -64.259, -62.518, -60.844, -59.234, -57.687, -56.201, -54.775, -53.407, -52.095, -50.838,
    -49.635, -48.485, -47.386, -46.337, -45.337, -44.385, -43.480, -42.620, -41.805, -41.034,
    -40.306, -39.619, -38.974, -38.368, -37.802, -37.273, -36.783, -36.329, -35.911, -35.527,
    -35.179, -34.863, -34.581, -34.330, -34.111, -33.923, -33.765, -33.636, -33.535, -33.463,
    -33.418, -33.400,
};

void water_warning(std::string_view sentence, const std::string& value, std::int32_t number) {
  SETERX(padded(std::string(sentence) + padded(value, 20), 255), 2, number, "PROS02");
}

// The end of the run when Newton finds no vapour density: the state as
// passed, after the property call of the model.
[[noreturn]] void water_stop(double P, double T) {
  ERROR("PROS02", property_stop_detail("water vapour density", "P = " + asked_value(P) + ", T = " + asked_value(T)));
}

void virial_warning(std::string_view sentence, double T, std::int32_t NODE, std::int32_t number) {
  std::string text = padded(std::string(sentence) + edit_F(T, 10, 2), 255);
  MESBLD(NODE, text);
  SETERX(text, 2, number, "PB16  ");
}

}  // namespace

double PROS02(double PABS, double P, double TABS, double T) {
  double ta = T + TABS;
  double pa = P + PABS;
  if (pa > 1e7) {
    water_warning("Pressure out of range for fluid property function@Superheated water density: pressure = ",
                  edit_G(P, 12, 6), 1);
    pa = 1e7;
  }
  if (ta < 273.15) {
    water_warning("Temperature out of range for fluid property function@Superheated water density: temperature = ",
                  edit_F(T, 12, 2), 2);
    ta = 273.15;
  } else if (ta > 1073.15) {
    water_warning("Temperature out of range for fluid property function@Superheated water density: temperature = ",
                  edit_F(T, 12, 2), 3);
    ta = 1073.15;
  }
  const double tau = 1500.0 / ta;
  const double theta = ta / 647.286;
  const double B = 0.0015 / (1.0 + ta / 10000.0) -
                   0.000942 * std::exp(tau) * std::pow(1.0 - std::exp(-tau), 2.5) / std::sqrt(tau) - 0.0004882 * tau;
  const double C = 1.5e-6 + 1.772 * (theta - 0.8978) * std::exp(-11.16 * theta);
  const double m = 1.0 + 4.0 * B * pa / (461.5 * ta);
  double rho = m > 0.0 ? (std::sqrt(m) - 1.0) / (2.0 * B) : -1.0 / (2.0 * B);
  // Where the isotherm has a vapour root Newton reaches it within a few
  // dozen steps (at most 14 over the whole range, some 140 within 1e-8 of
  // the isotherm's peak). Above the peak pressure there is none (liquid water,
  // 1e6 Pa at 273.15 K): the steps cycle or wander for ever, so after
  // kNewtonSteps the run ends as for a step that is not a number.
  constexpr int kNewtonSteps = 1000;
  for (int pass = 1; pass <= kNewtonSteps; ++pass) {
    const double F = 461.5 * ta * rho * (1.0 + B * rho + C * rho * rho) - pa;
    const double dF = 461.5 * ta + 923.0 * ta * B * rho + 1384.5 * ta * C * rho * rho;
    const double step = F / dF;
    // A step that is not a number (a temperature that is not one, or a
    // vanishing slope) would never converge: the run ends here.
    if (!std::isfinite(step)) water_stop(P, T);
    rho = rho - step;
    if (std::fabs(step) <= 0.001) {
      // Below the isotherm's peak pressure the first steps reach the vapour
      // root; above it (1e6 Pa at 283.15 K) they can meet a negative root of
      // the cubic at once (-22.7 kg/m3), which no vapour has. Only zero
      // pressure has the density 0 (dry humid air asks it).
      if (!(rho > 0.0) && !(pa == 0.0 && rho == 0.0)) water_stop(P, T);
      return rho;
    }
  }
  water_stop(P, T);
}

double PB16(std::int32_t NODE, double T, double TABS) {
  const Slice1<const double> v(kVirial, 102);
  const double x = T + TABS;
  double value = 0.0;
  if (x < 195.0) {
    virial_warning("Temperature too low for 2nd Virial Coefficient of ammonia@Temperature = ", T, NODE, 1);
    value = v(1);
  } else if (!(x < 700.0)) {
    // At or above the table, or a temperature that is not a number, which
    // must not index it.
    virial_warning("Temperature too high for 2nd Virial Coefficient of ammonia@Temperature = ", T, NODE, 2);
    value = v(102);
  } else {
    const std::int64_t i = static_cast<std::int64_t>(std::floor((x - 195.0) / 5.0)) + 1;
    value = v(i) + (v(i + 1) - v(i)) * (x - (195.0 + 5.0 * static_cast<double>(i - 1))) / 5.0;
  }
  return value * 0.001;
}

double PROS16(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("PROS16");
  const std::int32_t ft = f.FTYPEI(padded("AMMONIA", 24));
  const double pa = P + PABS;
  const double w = 5.0 + 0.6 * pa / 100000.0;
  const double tsat = f.XTEMPS(P, ft, NODE);
  double factor = 1.0;
  if (std::fabs(T - tsat) < w) {
    const double rho_g = f.XRHOS(P, tsat, 1.0, ft, NODE);
    const double bs = 17.03 / rho_g - 8314.4 * (tsat + TABS) / pa;
    const double x = (tsat + w - T) / w;
    factor = 1.0 + x * x * (bs / PB16(NODE, tsat, TABS) - 1.0);
  }
  const double V = 8314.4 * (T + TABS) / pa + factor * PB16(NODE, T, TABS);
  return 17.03 / V;
}

}  // namespace tna
