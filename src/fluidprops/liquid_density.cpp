// Compressed-liquid densities, the Tait-type correction and the two liquid
// compressibility measures (ammonia table, water speed of sound: the
// polynomial, and above its range the table of water_sound_speed_data.h).
// The constants are double values as written, except the one
// single-precision coefficient of the speed of sound. Nothing is kept
// between calls.
#include "fluidprops/liquid_density.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/saturated_density.h"
#include "fluidprops/saturation_pressure.h"
#include "fluidprops/water_sound_speed_data.h"
#include "platform/array1.h"
#include "platform/format.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/messages.h"

namespace tna {
namespace {

// Compressibility of liquid ammonia in 1/bar, 1 C apart: -77 to 31 C, then
// 31 to 91 C.
constexpr double kKt1[109] = {
    45e-6, 47e-6, 48e-6, 50e-6, 51e-6, 53e-6, 55e-6, 56e-6, 58e-6, 59e-6,
    61e-6, 62e-6, 64e-6, 65e-6, 66e-6, 68e-6, 69e-6, 70e-6, 71e-6, 72e-6,
    73e-6, 74e-6, 75e-6, 76e-6, 77e-6, 78e-6, 79e-6, 80e-6, 81e-6, 81e-6,
    82e-6, 83e-6, 84e-6, 84e-6, 85e-6, 86e-6, 86e-6, 87e-6, 87e-6, 88e-6,
    89e-6, 89e-6, 90e-6, 90e-6, 91e-6, 92e-6, 92e-6, 93e-6, 94e-6, 94e-6,
    95e-6, 95e-6, 96e-6, 97e-6, 98e-6, 98e-6, 99e-6, 100e-6, 101e-6, 101e-6,
    102e-6, 103e-6, 104e-6, 105e-6, 106e-6, 107e-6, 108e-6, 109e-6, 110e-6, 111e-6,
    112e-6, 113e-6, 114e-6, 115e-6, 117e-6, 118e-6, 119e-6, 120e-6, 122e-6, 123e-6,
    124e-6, 126e-6, 127e-6, 129e-6, 131e-6, 132e-6, 134e-6, 135e-6, 137e-6, 139e-6,
    141e-6, 143e-6, 145e-6, 147e-6, 149e-6, 151e-6, 153e-6, 155e-6, 157e-6, 160e-6,
    162e-6, 164e-6, 167e-6, 169e-6, 172e-6, 175e-6, 178e-6, 180e-6, 183e-6,
};
constexpr double kKt2[61] = {
    183e-6, 186e-6, 189e-6, 193e-6, 196e-6, 199e-6, 203e-6, 206e-6, 210e-6, 213e-6,
    217e-6, 221e-6, 225e-6, 230e-6, 234e-6, 238e-6, 243e-6, 248e-6, 252e-6, 257e-6,
    263e-6, 268e-6, 273e-6, 279e-6, 285e-6, 291e-6, 297e-6, 304e-6, 311e-6, 318e-6,
    325e-6, 332e-6, 340e-6, 348e-6, 356e-6, 365e-6, 374e-6, 383e-6, 393e-6, 403e-6,
    414e-6, 424e-6, 436e-6, 448e-6, 460e-6, 473e-6, 487e-6, 501e-6, 516e-6, 531e-6,
    548e-6, 565e-6, 583e-6, 602e-6, 622e-6, 643e-6, 665e-6, 688e-6, 713e-6, 739e-6,
    767e-6,
};

// Speed-of-sound coefficients b(i, j): c = sum a_i t^(i-1), a_i = sum_j b(i, j) p^j.
constexpr double kSound[5][4] = {
    {1402.859, 0.01050469, 1.633786e-07, -3.889257e-12},
    {5.023859f, 6.138077e-05, -1.080177e-08, 2.477679e-13},
    {-0.05690577, -1.071154e-06, 2.215786e-10, -5.088886e-15},
    {0.0002884942, 1.582394e-08, -2.420956e-12, 5.086237e-17},
    {-8.238863e-07, -6.83954e-11, 9.711687e-15, -1.845198e-19},
};

struct TaitFluid {
  double omega, pc, tc;
  double (*saturated_density)(std::int32_t, double, double);
  double (*saturation_pressure)(double, double, double);
};

double tait(const TaitFluid& f, std::int32_t NODE, double PABS, double P, double TABS, double T) {
  const double psat = f.saturation_pressure(PABS, TABS, T) + PABS;
  const double vs = 1.0 / f.saturated_density(NODE, T, TABS);
  return PRHOL(f.omega, P + PABS, f.pc, psat, T + TABS, f.tc, vs);
}

}  // namespace

double PRHOL(double W, double P, double PC, double PSAT, double T, double TC, double VS) {
  if (!(T < TC)) {
    const std::string text = padded(
        "Temperature greater than critical temperature@Temperature too high for calculation of liquid density. "
        "Temperature =" +
            edit_F(T, 10, 2) + " . Critical temperature assumed.",
        255);
    SETERX(text, 2, 1, "PRHOL ");
    return 1.0 / VS;
  }
  const double tau = std::pow(1.0 - T / TC, 0.333333333333333);
  const double e = std::exp(4.79594 + 0.250047 * W + 1.14188 * W * W);
  const double beta = PC * ((((e * tau - 135.1102) * tau + 62.45326) * tau - 9.070217) * tau - 1.0);
  const double ct = 0.0861488 + 0.0344483 * W;
  const double ratio = (beta + P) / (beta + PSAT);
  // Close below the critical temperature beta falls below -PSAT: the
  // correction would then lower the density as the pressure rises from
  // saturation, and has no value once P passes -beta. It is held at its
  // largest value on that isotherm above saturation, which is none at all:
  // the saturated density stands, as it does wherever the logarithm has no
  // value.
  if (!(beta + PSAT > 0.0) || !(ratio > 0.0)) {
    const std::string text = padded(
        "Temperature too close to critical temperature@Compressed-liquid correction not available this close to "
        "the critical point. Temperature =" +
            edit_F(T, 10, 2) + " . Saturated liquid density assumed.",
        255);
    SETERX(text, 2, 2, "PRHOL ");
    return 1.0 / VS;
  }
  const double v = VS * (1.0 - ct * std::log(ratio));
  return 1.0 / v;
}

double PROL01(double P, double PABS, double T, double TABS) {
  const double psat = PSAT02(PABS, TABS, T);
  const double c = water_correction_sound_speed(psat, T);
  const double rs = PRHO01(0, T, TABS);
  return rs + 1.01 * (P - psat) / (c * c);
}

double PROL03(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  return tait({0.1871, 4415000.0, 471.19, PRHO03, PSAT04}, NODE, PABS, P, TABS, T);
}
double PROL05(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  return tait({0.1699, 4125000.0, 384.95, PRHO05, PSAT06}, NODE, PABS, P, TABS, T);
}
double PROL07(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  return tait({0.2102, 5178000.0, 451.55, PRHO07, PSAT08}, NODE, PABS, P, TABS, T);
}
double PROL09(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  return tait({0.2215, 4980000.0, 369.3, PRHO09, PSAT10}, NODE, PABS, P, TABS, T);
}
double PROL11(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  return tait({0.2582, 3257000.0, 418.9, PRHO11, PSAT12}, NODE, PABS, P, TABS, T);
}

double PROL13(std::int32_t NODE, double, double, double TABS, double T) { return PRHO13(NODE, T, TABS); }

double PROL15(std::int32_t NODE, double PABS, double P, double TABS, double T) {
  const double psat = PSAT16(PABS, TABS, T);
  const double rs = PRHO15(NODE, T, TABS);
  const double kt = PKT15(NODE, T, TABS);
  return rs * (1.0 + (P - psat) * kt);
}

double PKT15(std::int32_t NODE, double T, double TABS) {
  const Slice1<const double> v1(kKt1, 109), v2(kKt2, 61);
  const double t = T + TABS - 273.15;
  double value = 0.0;
  if (t < -77.0) {
    report_out_of_range(NODE, {"Temperature out of range for compressibility function@", "PKT15 "});
    value = v1(1);
  } else if (t < 31.0) {
    const std::int64_t i = static_cast<std::int64_t>(std::floor(t + 77.0)) + 1;
    value = v1(i) + (v1(i + 1) - v1(i)) * (t - static_cast<double>(i - 78));
  } else if (t <= 91.0) {
    const std::int64_t i = std::min<std::int64_t>(static_cast<std::int64_t>(std::floor(t - 31.0)) + 1, 60);
    value = v2(i) + (v2(i + 1) - v2(i)) * (t - static_cast<double>(i + 30));
  } else {
    // Above the table, or a temperature that is not a number.
    report_out_of_range(NODE, {"Temperature out of range for compressibility function@", "PKT15 "});
    value = v2(61);
  }
  return value * 1e-5;
}

double PSND01(double P, double T) {
  const double p = (P + GLOR.PABS) * 0.000145;
  const double t = T + GLOR.TABS - 273.15;
  double a[5];
  for (int i = 0; i < 5; ++i) a[i] = kSound[i][0] + (kSound[i][1] + (kSound[i][2] + kSound[i][3] * p) * p) * p;
  return a[0] + (a[1] + (a[2] + (a[3] + a[4] * t) * t) * t) * t;
}

double water_correction_sound_speed(double P, double T) {
  namespace data = water_sound_speed_data;
  const double x = T + GLOR.TABS;
  if (x < data::kStart) return PSND01(P, T);
  return quadratic_table_lookup(QuadraticTable<double>{data::kSegments}, x, 0,
                                RangeWarning{"Temperature out of range for speed of sound function@", "PSND01"});
}

}  // namespace tna
