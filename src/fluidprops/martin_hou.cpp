// Martin-Hou pressure, density and specific heat. The density sets are in
// English units, single-precision values widened to double (R21 in double
// precision), and so are the unit conversions; the specific-heat sets are in
// SI units, held in double. The density is the secant iteration's where it
// lies on the isotherm's gas branch; otherwise, or after a crawl, the
// branch's root from a bracketed search.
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
    ERROR("PFRHOV", property_stop_detail("vapour density of " + std::string(s.fluid),
                                         "P = " + asked_value(P) + ", T = " + asked_value(T)));
  }
  return d.density;
}

// An isotherm of the equation as a polynomial in w = 1/(v - b), the inverse
// of the volume beyond the co-volume: p(w) = c[1] w + c[2] w^2 + ... +
// c[5] w^5 (psia), c[0] = 0, with the coefficients PEOS sums.
struct Isotherm {
  double c[6];
};

Isotherm isotherm_of(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double R, double t,
                     double TC) {
  Isotherm s{};
  const double E = std::exp(-K * t / TC);
  s.c[1] = R * t;
  for (int i = 0; i < 4; ++i) s.c[i + 2] = A[i] + B[i] * t + C[i] * E;
  return s;
}

double polynomial(const double* a, int n, double x) {
  double y = a[n];
  for (int k = n - 1; k >= 0; --k) y = y * x + a[k];
  return y;
}

// A bound on the magnitude of every root of a[0] + ... + a[n] x^n (a[n] not
// 0): 1 + max |a[k] / a[n]|.
double root_bound(const double* a, int n) {
  double m = 0.0;
  for (int k = 0; k < n; ++k) m = std::fmax(m, std::fabs(a[k] / a[n]));
  return 1.0 + m;
}

// The root of a[0] + ... + a[n] x^n between x0 and x1, where it is monotone
// and f0 and f1, its values there, differ in sign: regula falsi with the
// Illinois halving and a plain halving every third step, until the two ends
// are neighbouring doubles (typically a few dozen steps).
double root_on_stretch(const double* a, int n, double x0, double f0, double x1, double f1) {
  int kept = 0;
  for (int k = 0; k < 3300; ++k) {
    double x = (x0 * f1 - x1 * f0) / (f1 - f0);
    if (k % 3 == 2 || !(x > x0 && x < x1)) x = 0.5 * (x0 + x1);
    if (!(x > x0 && x < x1)) break;
    const double f = polynomial(a, n, x);
    if (f == 0.0) return x;
    if ((f < 0.0) == (f0 < 0.0)) {
      x0 = x, f0 = f;
      if (kept == -1) f1 *= 0.5;
      kept = -1;
    } else {
      x1 = x, f1 = f;
      if (kept == 1) f0 *= 0.5;
      kept = 1;
    }
  }
  return x1;
}

// The real roots of a[0] + a[1] x + ... + a[n] x^n (n at most 4) in (lo, hi],
// in increasing order, into `roots`; their number is returned. Between two
// neighbouring roots of the derivative the polynomial is monotone, so each
// stretch holds at most one root: a turn however small is found, never
// stepped over.
int roots_between(const double* a, int n, double lo, double hi, double* roots) {
  while (n > 0 && a[n] == 0.0) --n;
  if (n == 0) return 0;
  double da[4];
  for (int k = 0; k < n; ++k) da[k] = static_cast<double>(k + 1) * a[k + 1];
  double ends[6];
  int m = 0;
  ends[m++] = lo;
  m += roots_between(da, n - 1, lo, hi, ends + m);
  ends[m++] = hi;
  int found = 0;
  for (int j = 0; j + 1 < m; ++j) {
    const double x0 = ends[j], x1 = ends[j + 1];
    if (!(x1 > x0)) continue;
    const double f0 = polynomial(a, n, x0), f1 = polynomial(a, n, x1);
    if (f1 == 0.0) {
      roots[found++] = x1;
    } else if (f0 * f1 < 0.0) {
      roots[found++] = root_on_stretch(a, n, x0, f0, x1, f1);
    }
  }
  return found;
}

// The isotherm's first turn: the smallest w > 0 at which dp/dw = 0, where the
// gas branch (the pressure rising from the dilute gas as the volume falls)
// ends. False when the pressure rises for every w > 0.
bool first_turn(const Isotherm& s, double& turn) {
  double q[5];
  for (int k = 0; k < 5; ++k) q[k] = static_cast<double>(k + 1) * s.c[k + 1];
  int n = 4;
  while (n > 0 && q[n] == 0.0) --n;
  if (n == 0) return false;
  double roots[4];
  if (roots_between(q, n, 0.0, root_bound(q, n), roots) == 0) return false;
  turn = roots[0];
  return true;
}

// True when w lies on the gas branch: dp/dw stays positive from 0 to w. The
// bound c1 + sum of min(0, k c[k]) w^(k-1), below dp/dw all the way to w,
// settles the dilute states without looking for the turn.
bool on_gas_branch(const Isotherm& s, double w) {
  double lower = s.c[1];
  double wk = 1.0;
  for (int k = 2; k <= 5; ++k) {
    wk *= w;
    lower += std::fmin(0.0, static_cast<double>(k) * s.c[k]) * wk;
  }
  if (lower > 0.0) return true;
  double turn = 0.0;
  return !first_turn(s, turn) || w <= turn;
}

// The root of PEOS(v) = target on the isotherm's gas branch, the one vapour
// root the equation has. The branch ends at the first turn; where its
// pressure there stays below the target (a pressure asked above the branch's
// highest, compressed liquid) there is none, nor where the pressure never
// reaches the target. On the branch the pressure rises with w, so the root
// lies between w = 0 and the turn (or the bound of the roots of p(w) =
// target); it is bracketed from the ideal gas's w and closed by regula
// falsi (Illinois) to the secant's tolerance. Pressure evaluations are
// counted in `evaluations`.
bool gas_branch_volume(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double R,
                       double t, double TC, double b, double target, const Isotherm& s, double& v,
                       std::int32_t& evaluations) {
  constexpr int kFalsiSteps = 400;  // regula falsi with halving: far more than a double's bits
  const auto pressure = [&](double w) {
    ++evaluations;
    return PEOS(A, B, C, K, R, t, TC, b + 1.0 / w, b);
  };
  if (!(target > 0.0) || !(t > 0.0)) return false;  // no gas at all (not a number either)
  double top = 0.0;
  if (!first_turn(s, top)) {
    double a[6] = {-target, s.c[1], s.c[2], s.c[3], s.c[4], s.c[5]};
    int n = 5;
    while (n > 0 && a[n] == 0.0) --n;
    if (n == 0) return false;
    top = root_bound(a, n);
  }
  if (!std::isfinite(top) || !(top > 0.0)) return false;
  const double p_top = pressure(top);
  if (!std::isfinite(p_top)) return false;
  if (std::fabs(p_top / target - 1.0) < kTolerance) {
    v = b + 1.0 / top;
    return true;
  }
  if (p_top < target) return false;
  // The bracket: from the ideal gas's w, doubled or halved along the branch
  // until the pressure passes the target (a handful of steps; the end of
  // the branch is far beyond the root, the empty volume at w = 0 far below).
  double lo = 0.0, hi = top, f_lo = -target, f_hi = p_top - target;
  double w = target / s.c[1];
  for (int k = 0; k < 2100 && w > lo && w < hi; ++k) {
    const double pw = pressure(w);
    if (!std::isfinite(pw)) return false;
    if (std::fabs(pw / target - 1.0) < kTolerance) {
      v = b + 1.0 / w;
      return true;
    }
    if (pw < target) {
      lo = w, f_lo = pw - target;
      if (hi < top) break;
      w = 2.0 * w;
    } else {
      hi = w, f_hi = pw - target;
      if (lo > 0.0) break;
      w = 0.5 * w;
    }
  }
  // Regula falsi on f = p - target between lo (f < 0) and hi (f > 0), the
  // retained end's value halved when the same end is kept twice, and every
  // third step a plain halving.
  int kept = 0;
  for (int k = 0; k < kFalsiSteps; ++k) {
    double x = (lo * f_hi - hi * f_lo) / (f_hi - f_lo);
    if (k % 3 == 2 || !(x > lo && x < hi)) x = 0.5 * (lo + hi);
    if (!(x > lo && x < hi)) return false;
    const double px = pressure(x);
    if (!std::isfinite(px)) return false;
    if (std::fabs(px / target - 1.0) < kTolerance) {
      v = b + 1.0 / x;
      return true;
    }
    const double fx = px - target;
    if (fx > 0.0) {
      hi = x, f_hi = fx;
      if (kept == 1) f_lo *= 0.5;
      kept = 1;
    } else {
      lo = x, f_lo = fx;
      if (kept == -1) f_hi *= 0.5;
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
    // A secant that crawls (near and above the critical temperature at
    // liquid-like densities it can cycle through three points for hundreds
    // of thousands of steps), loses its slope or meets a value that is not a
    // number hands over to the gas branch's search.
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
      // Only a root on the gas branch is a vapour density: a volume at or
      // below the co-volume meets the pressure through the equation's pole,
      // and one past the isotherm's turn on its dense side.
      if (!(vb > b) || !on_gas_branch(isotherm_of(A, B, C, K, R, t, TC), 1.0 / (vb - b))) {
        r.off_branch = true;
        break;
      }
      r.found = true;
      r.density = (1.0 / vb) / kLbmPerFt3InKgPerM3;
      return r;
    }
  }
  double v = 0.0;
  const Isotherm s = isotherm_of(A, B, C, K, R, t, TC);
  if (gas_branch_volume(A, B, C, K, R, t, TC, b, target, s, v, r.branch_evaluations)) {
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
