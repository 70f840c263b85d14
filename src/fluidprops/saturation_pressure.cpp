// Saturation pressure equations. Ammonia and water hold the pressure at Pc
// above their critical temperature; the refrigerants evaluate their equation
// at Tc there (temperature in degrees Rankine, 1.8 T, and pressure in psia,
// 1 psi taken as 100000/14.5 Pa). Both out-of-range branches report a
// DIAGNOSTIC showing the temperature as passed, in F10.2.
#include "fluidprops/saturation_pressure.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/format.h"
#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {

void report(std::string_view first, double T, std::string_view closing, std::int32_t number,
            std::string_view routine) {
  const std::string text = padded(std::string(first) + edit_F(T, 10, 2) + std::string(closing), 255);
  SETERX(text, 1, number, routine);
}

// The reduced-temperature forms: ln(P/Pc) from tau = 1 - T/Tc and T/Tc. Above
// Tc the pressure is Pc (DIAGNOSTIC 1), at or below 0 K it is 0
// (DIAGNOSTIC 2), as it is for a temperature that is not a number.
struct ReducedForm {
  double tc, pc;
  double (*log_ratio)(double tau, double tr);
  std::string_view routine, too_high, too_low, low_closing;
};

double reduced_form(const ReducedForm& f, double PABS, double TABS, double T) {
  const double tr = (T + TABS) / f.tc;
  const double tau = 1.0 - tr;
  double p = 0.0;
  if (tr > 0.0 && tr <= 1.0) {
    p = f.pc * std::exp(f.log_ratio(tau, tr));
  } else if (tr > 1.0) {
    report(f.too_high, T, "; critical pressure assumed.", 1, f.routine);
    p = f.pc;
  } else {
    report(f.too_low, T, f.low_closing, 2, f.routine);
  }
  return p - PABS;
}

double ammonia_log_ratio(double tau, double tr) {
  constexpr double a1 = -7.22986, a2 = 1.28909, a3 = -2.45958, a4 = -1.37809;
  const double tau3 = tau * tau * tau;
  return (a1 * tau + a2 * std::pow(tau, 1.5) + a3 * tau3 + a4 * (tau3 * tau3)) / tr;
}

double water_log_ratio(double tau, double tr) {
  constexpr double b1 = -7.863889, b2 = 1.898527, b3 = -2.364891, b4 = -9.911414, b5 = 9.982952;
  const double tau2 = tau * tau;
  const double tau5 = tau2 * tau2 * tau;
  return tau / tr * (std::sqrt(tau) * (b2 + b3 * tau + (b5 * tau + b4) * tau5) + b1);
}

// The refrigerant form: log10 P(psia) = A + B/TR + C log10 TR + D TR
// + E ((F - TR)/TR) log10|F - TR|, TR = 1.8 T(K). At or below 0 K the
// pressure is 0 (DIAGNOSTIC 1); above Tc the equation is taken at Tc
// (DIAGNOSTIC 2).
struct RefrigerantForm {
  double tc, a, b, c, d, e, f;
  std::string_view routine, fluid;
};

double refrigerant_form(const RefrigerantForm& r, double PABS, double TABS, double T) {
  double t = T + TABS;
  double psia = 0.0;
  if (t <= 0.0) {
    report("Temperature is less than absolute zero@Temperature too low for calculation of saturation pressure of " +
               std::string(r.fluid) + ". Temperature = ",
           T, "; zero pressure assumed.", 1, r.routine);
  } else {
    if (t > r.tc) {
      report("Temperature greater than critical temperature@Temperature too high for calculation of saturation "
             "pressure of " + std::string(r.fluid) + ". Temperature = ",
             T, "; critical pressure assumed.", 2, r.routine);
      t = r.tc;
    }
    const double tr = 1.8 * t;
    const double log_p = r.a + r.b / tr + r.c * std::log10(tr) + r.d * tr +
                         r.e * ((r.f - tr) / tr) * std::log10(std::fabs(r.f - tr));
    psia = std::pow(10.0, log_p);
  }
  return psia * 100000.0 / 14.5 - PABS;
}

// The refrigerants' constants: Tc (K), then A to F for degrees Rankine and
// psia.
constexpr RefrigerantForm kR11{471.15, 42.14703, -4344.344, -12.84595, 0.004008372, 0.03136, 862.07, "PSAT04", "R11"};
constexpr RefrigerantForm kR12{385.15, 39.88382, -3436.632, -12.47152, 0.004730442, 0.0, 0.0, "PSAT06", "R12"};
constexpr RefrigerantForm kR21{451.6, 42.7908, -4261.34, -13.0295, 0.0039851, 0.0, 0.0, "PSAT08", "R21"};
constexpr RefrigerantForm kR22{369.17, 29.35754, -3845.193, -7.861031, 0.002190939, 0.445747, 686.1, "PSAT10", "R22"};
constexpr RefrigerantForm kR114{418.86, 27.07131, -5113.702, -6.308676, 0.0006913003, 0.781421, 768.35, "PSAT12",
                                "R114"};
constexpr RefrigerantForm kR502{355.31, 10.64495, -3671.154, -0.369835, -0.001746352, 0.816114, 654.0, "PSAT14",
                                "R502"};

constexpr ReducedForm kAmmonia{
    405.4, 11333000.0, ammonia_log_ratio, "PSAT16",
    "Temperature greater than critical temperature@Temperature too high for calculation of saturated pressure of "
    "ammonia. Temperature = ",
    "Temperature is less than absolute zero@Temperature too low for calculation of saturated pressure of ammonia. "
    "Temperature =  ",
    "; Zero pressure assumed."};
constexpr ReducedForm kWater{
    647.25, 22093000.0, water_log_ratio, "PSAT02",
    "Temperature greater than critical temperature@Temperature too high for calculation of saturation pressure of "
    "water. Temperature = ",
    "Temperature less than absolute zero@Temperature too low for calculation of saturation pressure of water. "
    "Temperature = ",
    "; zero pressure assumed."};

}  // namespace

double PSAT02(double PABS, double TABS, double T) { return reduced_form(kWater, PABS, TABS, T); }
double PSAT04(double PABS, double TABS, double T) { return refrigerant_form(kR11, PABS, TABS, T); }
double PSAT06(double PABS, double TABS, double T) { return refrigerant_form(kR12, PABS, TABS, T); }
double PSAT08(double PABS, double TABS, double T) { return refrigerant_form(kR21, PABS, TABS, T); }
double PSAT10(double PABS, double TABS, double T) { return refrigerant_form(kR22, PABS, TABS, T); }
double PSAT12(double PABS, double TABS, double T) { return refrigerant_form(kR114, PABS, TABS, T); }
double PSAT14(double PABS, double TABS, double T) { return refrigerant_form(kR502, PABS, TABS, T); }
double PSAT16(double PABS, double TABS, double T) { return reduced_form(kAmmonia, PABS, TABS, T); }

}  // namespace tna
