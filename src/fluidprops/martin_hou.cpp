// Martin-Hou pressure, density and specific heat. The density sets are in
// English units, single-precision values widened to double (R21 in double
// precision), and so are the unit conversions; the specific-heat sets are in
// SI units, held in double. The density is the secant iteration's; one that
// crawls past its step limit takes the root of the isotherm's gas branch.
#include "fluidprops/martin_hou.h"

#include <cmath>
#include <string>

#include "fluidprops/property_callbacks.h"
#include "platform/edit.h"
#include "platform/format.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/node_references.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr double kRankine = 1.8f;
constexpr double kPsiPerPa = 0.000145f;
constexpr double kLbmPerFt3InKgPerM3 = 0.06243f;
constexpr double kTolerance = 1e-5f;

struct DensitySet {
  const char* fluid;
  double R, b, K, Tc;
  double A[4], B[4], C[4];
};

constexpr DensitySet kR11{"R11", 0.078117f, 0.0019f, 4.5f, 848.07f,
                          {-3.126759f, -0.025341f, 0.001687277f, -2.35893e-05f},
                          {0.001318523f, 4.875121e-05f, -1.805062e-06f, 2.448303e-08f},
                          {-35.76999f, 1.220367f, 0.0f, -0.0001478379f}};
constexpr DensitySet kR12{"R12", 0.088734f, 0.006509389f, 5.475f, 693.3f,
                          {-3.409727f, 0.060239445f, -0.000548737f, 0.0f},
                          {0.0015943485f, -1.8796185e-05f, 0.0f, 3.468834e-09f},
                          {-56.762768f, 1.3113991f, 0.0f, -2.5439067e-05f}};
constexpr DensitySet kR21{"R21", 0.10427, 0.0, 0.0, 812.9,
                          {-7.316, -0.20382376, 0.0, 0.0},
                          {0.0046421, 0.0003593, 0.0, 0.0},
                          {0.0, 0.0, 0.0, 0.0}};
constexpr DensitySet kR22{"R22", 0.124098f, 0.002f, 4.2f, 664.5f,
                          {-4.353547f, -0.017464f, 0.002310142f, -3.724044e-05f},
                          {0.002407252f, 7.62789e-05f, -3.605723e-06f, 5.355465e-08f},
                          {-44.066868f, 1.483763f, 0.0f, -0.0001845051f}};
constexpr DensitySet kR114{"R114", 0.062780805f, 0.005914907f, 3.0f, 753.95f,
                           {-2.3856704f, 0.034055687f, -0.0003857481f, 1.6017659e-06f},
                           {0.0010801207f, -5.3336494e-06f, 0.0f, 6.263241e-10f},
                           {-6.564365f, 0.16366057f, 0.0f, -1.0165314e-05f}};
constexpr DensitySet kR502{"R502", 0.096125f, 0.00167f, 4.2f, 639.56f,
                           {-3.2613344f, 0.034866747f, -0.00085765676f, 8.836897e-06f},
                           {0.0020576287f, -8.6791315e-06f, 7.024055e-07f, -7.916809e-09f},
                           {-24.24879f, 0.3327478f, 0.022412367f, -0.0003716723f}};

double vapour_density(const DensitySet& s, double PABS, double P, double TABS, double T) {
  const MartinHouDensity d = martin_hou_density(s.A, s.B, s.C, s.K, P + PABS, s.R, T + TABS, s.Tc, s.b);
  if (!d.found) {
    ERROR("PFRHOV",
          "Vapour density of " + std::string(s.fluid) + " asked at P = " + asked_value(P) + ", T = " + asked_value(T));
  }
  return d.density;
}

// The root of PEOS(v) = target on the isotherm's gas branch: the stretch on
// which the pressure rises without a turn from the dilute gas as the volume
// falls. The walk starts where the gas is ideal within 1% (ten ideal-gas
// volumes, or further out) and steps inward by kWalkFactor in v - b; where
// the pressure turns below the target, the branch's highest pressure, found
// by golden section between the points around the turn, decides: at or above
// the target it brackets the root, below it the branch has none (compressed
// liquid). The bracket is closed by regula falsi (Illinois) to the same
// tolerance as the secant. Pressure evaluations are counted in `evaluations`.
bool gas_branch_volume(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double R,
                       double t, double TC, double b, double target, double& v, std::int32_t& evaluations) {
  constexpr double kWalkFactor = 0.9;
  constexpr int kWalkSteps = 2000;  // 0.9^2000: some 1e-92 of the start
  constexpr int kFarther = 30;
  constexpr int kSectionSteps = 100;
  constexpr int kFalsiSteps = 200;  // more halvings than a double has bits
  constexpr double kGolden = 0.6180339887498949;
  const auto pressure = [&](double d) {
    ++evaluations;
    return PEOS(A, B, C, K, R, t, TC, b + d, b);
  };
  if (!(target > 0.0) || !(t > 0.0)) return false;  // no gas at all (not a number either)
  const double ideal = R * t;
  double d = 10.0 * ideal / target;
  double p = pressure(d);
  for (int k = 0; std::isfinite(p) && std::fabs(p * d / ideal - 1.0) > 0.01; ++k) {
    if (k == kFarther) return false;
    d = 10.0 * d;
    p = pressure(d);
  }
  if (!std::isfinite(p) || p >= target) return false;
  // The bracket: pressure at or above the target at `in`, below at `out`.
  double in = 0.0, out = 0.0, p_in = 0.0, p_out = 0.0;
  for (int k = 1;; ++k) {
    if (k > kWalkSteps) return false;
    const double dn = d * kWalkFactor;
    const double pn = pressure(dn);
    if (!std::isfinite(pn)) return false;
    if (pn >= target) {
      in = dn, p_in = pn, out = d, p_out = p;
      break;
    }
    if (!(pn > p)) {
      // The branch turns between dn and the point before d.
      double lo = dn, hi = d / kWalkFactor;
      double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
      double f1 = pressure(x1), f2 = pressure(x2);
      for (int g = 0; g < kSectionSteps && f1 < target && f2 < target; ++g) {
        if (!std::isfinite(f1) || !std::isfinite(f2)) return false;
        if (f1 > f2) {
          hi = x2, x2 = x1, f2 = f1;
          x1 = hi - kGolden * (hi - lo);
          f1 = pressure(x1);
        } else {
          lo = x1, x1 = x2, f1 = f2;
          x2 = lo + kGolden * (hi - lo);
          f2 = pressure(x2);
        }
      }
      if (!(f1 >= target || f2 >= target)) return false;
      in = f2 >= target ? x2 : x1;
      p_in = f2 >= target ? f2 : f1;
      out = d / kWalkFactor;
      p_out = pressure(out);
      if (!(p_out < target)) return false;
      break;
    }
    d = dn;
    p = pn;
  }
  // Regula falsi on f = p - target between `in` (f >= 0) and `out` (f < 0),
  // the retained end's value halved when the same end is kept twice.
  double f_in = p_in - target, f_out = p_out - target;
  int kept = 0;
  for (int k = 0; k < kFalsiSteps; ++k) {
    double x = (in * f_out - out * f_in) / (f_out - f_in);
    if (!(x > std::fmin(in, out) && x < std::fmax(in, out))) x = 0.5 * (in + out);
    const double px = pressure(x);
    if (!std::isfinite(px)) return false;
    if (std::fabs(px / target - 1.0) < kTolerance) {
      v = b + x;
      return true;
    }
    const double fx = px - target;
    if (fx >= 0.0) {
      in = x, f_in = fx;
      if (kept == 1) f_out *= 0.5;
      kept = 1;
    } else {
      out = x, f_out = fx;
      if (kept == -1) f_in *= 0.5;
      kept = -1;
    }
  }
  return false;
}

constexpr MartinHouCp kCpR11{-84.016821,    -0.042508422,   0.00017669205, -1.5421446e-07, 99.708642,
                             0.063772295,   0.00014720045,  -3.4024774e-07, 2.8810295e-10, 2.1092601,
                             0.0001186132,  -961.14885,     2.0471124,     0.0,            -9.6648659e-07,
                             -0.0028808944, 1.4648052e-06,  -4.3522952e-05, 4.5,           60.522467,
                             471.15};
constexpr MartinHouCp kCpR12{-91.620247,    0.10104904,     -5.746387e-05, 0.0,           33.890053,
                             0.077112999,   -5.6753601e-05, 0.0,           4.08193e-11,   2.5070206,
                             0.0004063681,  -1525.2302,     2.1998148,     0.0,           -1.66307e-07,
                             -0.0032745059, 1.6417367e-06,  0.0,           5.475,         68.748167,
                             385.16667};
constexpr MartinHouCp kCpR22{-116.98093,     -0.029295098,  0.0002419186, -2.43458e-07,   117.76799,
                             0.11643027,     0.00023031815, -6.796659e-07, 6.30201e-10,   1.6997295,
                             0.000124856,    -1184.0881,    2.4889477,    0.0,            -1.20619e-06,
                             -0.00088304328, 0.0,           3.3254175e-05, 4.2,           96.147024,
                             369.16667};
constexpr MartinHouCp kCpR114{-64.103579,    0.05712693,     -4.0395633e-05, 1.0471504e-08, 73.269,
                              0.052241618,   -1.6104535e-05, 0.0,            7.3703325e-12, 2.6301477,
                              0.00036925538, -176.38617,     0.27453347,     0.0,           -6.6455487e-08,
                              -0.0022653937, 0.0,            0.0,            3.0,           48.640487,
                              418.68111};
constexpr MartinHouCp kCpR502{-87.632897,    0.058487449,    -8.981402e-05, 5.77709e-08,  85.490269,
                              0.099520224,   -2.6205955e-05, 1.3240093e-07, 9.31606e-11,  2.2584618,
                              0.00010425476, -651.57124,     0.5581699,     0.002347028,  -2.42979e-06,
                              -0.0019113995, 5.3983513e-07,  0.0,           4.2,          74.47447,
                              355.3111};

double martin_hou_cp(std::string_view fluid, double P, double T, std::int32_t NODE, const MartinHouCp& c) {
  const std::int32_t ft = installed_property_callbacks("CPMAHO").FTYPEI(padded(fluid, 24));
  return CPMAHO(P, T, ft, NODE, c);
}

}  // namespace

double PEOS(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double R, double T,
            double TC, double V, double b) {
  const double d = V - b;
  const double E = std::exp(-K * T / TC);
  double p = R * T / d;
  double dn = d;
  for (int i = 0; i < 4; ++i) {
    dn = dn * d;
    p = p + (A[i] + B[i] * T + C[i] * E) / dn;
  }
  return p;
}

MartinHouDensity martin_hou_density(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K,
                                    double P, double R, double T, double TC, double b) {
  MartinHouDensity r;
  const double t = kRankine * T;
  const double target = kPsiPerPa * P;
  double va = b + R * t / target;
  double pa = PEOS(A, B, C, K, R, t, TC, va, b);
  double vb = va * pa / target;
  double pb = PEOS(A, B, C, K, R, t, TC, vb, b);
  for (r.secant_steps = 1;; ++r.secant_steps) {
    // A secant without slope or a value that is not a number would never
    // meet the tolerance (the crawl's two near points can meet), nor would
    // the crawl within its steps: the gas branch answers instead.
    if (r.secant_steps > kMartinHouSecantSteps) {
      r.secant_steps = kMartinHouSecantSteps;
      break;
    }
    const double slope = pb - pa;
    if (slope == 0.0 || !std::isfinite(slope)) break;
    const double vc = va + (target - pa) * (vb - va) / slope;
    const double pc = PEOS(A, B, C, K, R, t, TC, vc, b);
    va = vb;
    pa = pb;
    vb = vc;
    pb = pc;
    const double residual = std::fabs(pb / target - 1.0);
    if (!std::isfinite(residual)) break;
    if (residual < kTolerance) {
      // A volume at or below the co-volume meets the pressure only through
      // the equation's pole (a density that is negative or beyond the
      // liquid's): no vapour has it, and the gas branch decides.
      if (!(vb > b)) break;
      r.found = true;
      r.density = (1.0 / vb) / kLbmPerFt3InKgPerM3;
      return r;
    }
  }
  double v = 0.0;
  if (gas_branch_volume(A, B, C, K, R, t, TC, b, target, v, r.branch_evaluations)) {
    r.found = true;
    r.density = (1.0 / v) / kLbmPerFt3InKgPerM3;
  }
  return r;
}

double PFRHOV(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double P, double R,
              double T, double TC, double b) {
  const MartinHouDensity d = martin_hou_density(A, B, C, K, P, R, T, TC, b);
  if (!d.found) {
    ERROR("PFRHOV", "Martin-Hou density asked at P = " + asked_value(P) + " Pa, T = " + asked_value(T) + " K");
  }
  return d.density;
}

double PROS04(double PABS, double P, double TABS, double T) { return vapour_density(kR11, PABS, P, TABS, T); }
double PROS06(double PABS, double P, double TABS, double T) { return vapour_density(kR12, PABS, P, TABS, T); }
double PROS08(double PABS, double P, double TABS, double T) { return vapour_density(kR21, PABS, P, TABS, T); }
double PROS10(double PABS, double P, double TABS, double T) { return vapour_density(kR22, PABS, P, TABS, T); }
double PROS12(double PABS, double P, double TABS, double T) { return vapour_density(kR114, PABS, P, TABS, T); }
double PROS14(double PABS, double P, double TABS, double T) { return vapour_density(kR502, PABS, P, TABS, T); }

double CPMAHO(double P, double T, std::int32_t FT, std::int32_t NODE, const MartinHouCp& c) {
  const FluidPropertyCallbacks& f = installed_property_callbacks("CPMAHO");
  const double rho = f.XRHO(P, T, 1.0, FT, NODE);
  const double v = 1.0 / rho;
  if (std::fabs(v - c.b) < 1.0e-37) {
    std::string text = padded("Problem in Cp calculation@Pressure( = " + edit_1PE(P, 12, 4) +
                                  ") and/or temperature( = " + edit_1PE(T, 12, 4) +
                                  ") out of range in Cp calculation for " + f.FTYPEC(FT),
                              500);
    MESBLD(NODE, text);
    SETERX(text, 4, 1, "PCP04 ");
  }
  const double w = 1.0 / (v - c.b);
  const double Ta = T + GLOR.TABS;
  const double tau = Ta / c.Tc;
  const double G = std::exp(-c.K * tau);
  const double kc = c.K / c.Tc;
  const double w2 = w * w, w3 = w2 * w, w4 = w3 * w, w5 = w4 * w;
  const double cv = c.D0 + c.D1 * Ta + c.D2 * Ta * Ta + c.D3 * Ta * Ta * Ta + c.Dm2 / (Ta * Ta) -
                    Ta * kc * kc * G * (c.C2 * w + c.C3 * w2 / 2.0 + c.C4 * w3 / 3.0 + c.C5 * w4 / 4.0);
  const double dpdT = c.R * w + c.B2 * w2 + c.B3 * w3 + c.B4 * w4 + c.B5 * w5 -
                      kc * G * (c.C2 * w2 + c.C3 * w3 + c.C4 * w4 + c.C5 * w5);
  const double dpdv = -c.R * Ta * w2 - (2.0 * (c.A2 + c.B2 * Ta + c.C2 * G) * w3 +
                                        3.0 * (c.A3 + c.B3 * Ta + c.C3 * G) * w4 +
                                        4.0 * (c.A4 + c.B4 * Ta + c.C4 * G) * w5 +
                                        5.0 * (c.A5 + c.B5 * Ta + c.C5 * G) * w5 * w);
  return cv - Ta * dpdT * dpdT / dpdv;
}

double PCP04(double P, double T, std::int32_t NODE) { return martin_hou_cp("R11", P, T, NODE, kCpR11); }
double PCP06(double P, double T, std::int32_t NODE) { return martin_hou_cp("R12", P, T, NODE, kCpR12); }
double PCP10(double P, double T, std::int32_t NODE) { return martin_hou_cp("R22", P, T, NODE, kCpR22); }
double PCP12(double P, double T, std::int32_t NODE) { return martin_hou_cp("R114", P, T, NODE, kCpR114); }
double PCP14(double P, double T, std::int32_t NODE) { return martin_hou_cp("R502", P, T, NODE, kCpR502); }

}  // namespace tna
