// Dry-air correlations. The polynomial coefficients are single-precision
// numbers widened to double (written below as float literals); they are
// evaluated by PPOLY at any temperature, without a range check.
#include "fluidprops/dry_air.h"

#include <string>

#include "fluidprops/surface_tension.h"
#include "platform/format.h"
#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {

constexpr double kConductivity[6] = {4.8053724e-4f, 1.0084074e-4f, -5.0224692e-8f,
                                     1.5519417e-11f, 3.777351e-15f, -2.0017721e-18f};
// In units of 1e-4 Pa s.
constexpr double kViscosity[6] = {4.090903e-2f, 5.097655e-4f, -3.2953963e-8f,
                                  -2.734116e-10f, 2.1595806e-13f, -4.9172827e-17f};
constexpr double kSpecificHeat[6] = {1112.3445f, -0.7902267f, 0.0019743026f,
                                     -1.7738141e-06f, 7.353156e-10f, -1.1509e-13f};
constexpr double kGasConstant = 287.04;  // J/(kg K)

double polynomial(const double (&a)[6], double x) { return PPOLY(x, Slice1<const double>(a, 6), 6); }

}  // namespace

double PCND00(double T, double TABS) { return polynomial(kConductivity, T + TABS); }

double PVSC00(double T, double TABS) { return polynomial(kViscosity, T + TABS) / 10000.0; }

double PCP00(double T, double TABS) { return polynomial(kSpecificHeat, T + TABS); }

double PRHO00(double P, double PABS, double T, double TABS) {
  double t = T + TABS;
  if (t < 1.0) {
    const std::string text = padded("Temperature less than minimum temperature@ Temperature = " + edit_F(T, 10, 2) +
                                        ": Minimum temperature assumed.",
                                    255);
    SETERX(text, 2, 1, "PRHO00");
    t = 1.0;
  }
  return (P + PABS) / (kGasConstant * t);
}

}  // namespace tna
