// The Martin-Hou equation of state of the refrigerant vapours (R11, R12, R21,
// R22, R114, R502): the pressure of a volume, the density of a pressure by
// secant iteration, and the vapour specific heat from the equation at that
// density. Constants are fixed at build time; nothing is kept between calls.
#pragma once

#include <cstdint>

namespace tna {

// Pressure in psia at T (deg R) and the specific volume V (ft3/lbm) of a
// Martin-Hou set: A, B, C the coefficients of terms 2 to 5.
double PEOS(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double R, double T,
            double TC, double V, double b);

// The density search of PFRHOV, which never ends the run. The answer is the
// root on the isotherm's gas branch: the stretch from the dilute gas, on
// which the pressure rises as the volume falls, up to its first turn. The
// secant from the ideal-gas volume meets the tolerance within a few dozen
// steps wherever it converges regularly, and its volume is kept when it lies
// on that branch. Near and above the critical temperature at liquid-like
// densities it can crawl in a three-point cycle (hundreds of thousands of
// steps) or lose its slope; and it can meet the pressure off the branch: at
// a volume below the co-volume through the equation's pole, or past the
// turn (on its falling stretch, or on the dense branch beyond). After
// kMartinHouSecantSteps steps, or at any of these, the branch's root is
// found by its own bracketed search. Where the branch's highest pressure, at
// the turn, lies below the pressure asked (compressed liquid), there is no
// vapour root, whatever root the equation has beyond the turn; nor is there
// for a pressure or temperature that is not positive or not a number.
inline constexpr std::int32_t kMartinHouSecantSteps = 100;
struct MartinHouDensity {
  bool found = false;
  double density = 0.0;                   // kg/m3, when found
  std::int32_t secant_steps = 0;          // secant steps taken
  std::int32_t branch_evaluations = 0;    // PEOS calls of the gas-branch search; 0 when the secant converged
  bool off_branch = false;                // the secant met the pressure off the gas branch
};
MartinHouDensity martin_hou_density(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K,
                                    double P, double R, double T, double TC, double b);

// Density in kg/m3 at the absolute pressure P (Pa) and temperature T (K): the
// volume whose PEOS pressure meets P within 1e-5 (martin_hou_density). No
// density ends the run through ERROR ("PFRHOV"), its detail line giving the
// state asked.
double PFRHOV(const double (&A)[4], const double (&B)[4], const double (&C)[4], double K, double P, double R,
              double T, double TC, double b);

// Superheated-vapour density in kg/m3 at (P, T), model units. No density ends
// the run through ERROR ("PFRHOV"), naming the fluid and P and T as passed.
double PROS04(double PABS, double P, double TABS, double T);  // R11
double PROS06(double PABS, double P, double TABS, double T);  // R12
double PROS08(double PABS, double P, double TABS, double T);  // R21
double PROS10(double PABS, double P, double TABS, double T);  // R22
double PROS12(double PABS, double P, double TABS, double T);  // R114
double PROS14(double PABS, double P, double TABS, double T);  // R502

// The 21 constants of a Martin-Hou specific heat, in SI units.
struct MartinHouCp {
  double A2, A3, A4, A5, D0, B2, B3, B4, B5, D1, b, C2, C3, C4, C5, D2, D3, Dm2, K, R, Tc;
};

// Isobaric specific heat in J/(kg K) of fluid FT at (P, T), model units (TABS
// from the control constants), at the vapour density XRHO gives. A volume at
// the covolume is a FATAL ERROR under "PCP04 ".
double CPMAHO(double P, double T, std::int32_t FT, std::int32_t NODE, const MartinHouCp& c);

// Vapour specific heat in J/(kg K) at (P, T), model units.
double PCP04(double P, double T, std::int32_t NODE);  // R11
double PCP06(double P, double T, std::int32_t NODE);  // R12
double PCP10(double P, double T, std::int32_t NODE);  // R22
double PCP12(double P, double T, std::int32_t NODE);  // R114
double PCP14(double P, double T, std::int32_t NODE);  // R502

}  // namespace tna
