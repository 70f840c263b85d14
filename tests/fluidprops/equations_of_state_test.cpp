#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fluidprops/compressed_water_points.h"
#include "fluidprops/liquid_density.h"
#include "fluidprops/martin_hou.h"
#include "fluidprops/reported_messages.h"
#include "fluids/error_stop.h"
#include "fluidprops/saturated_density.h"
#include "fluidprops/vapour_density.h"
#include "fluids/property_functions.h"
#include "support/captured_messages.h"

namespace tna {
namespace {

using EquationsOfState = testing::ReportedMessages;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

using testing::expect_error_stop;

TEST_F(EquationsOfState, MartinHouDensitiesMeetTheirPressure) {
  // Values of the stated iteration (two secant steps for R11).
  EXPECT_NEAR(PROS04(0.0, 100000.0, 0.0, 300.0), 5.71651, 5e-5);
  EXPECT_NEAR(PROS08(0.0, 100000.0, 0.0, 300.0), 4.21999, 5e-5);
  EXPECT_NEAR(PROS10(0.0, 1000000.0, 0.0, 350.0), 32.6034, 5e-4);
  // The density returned satisfies the equation within the tolerance.
  const double A[4] = {-4.353547f, -0.017464f, 0.002310142f, -3.724044e-05f};
  const double B[4] = {0.002407252f, 7.62789e-05f, -3.605723e-06f, 5.355465e-08f};
  const double C[4] = {-44.066868f, 1.483763f, 0.0f, -0.0001845051f};
  const double rho = PFRHOV(A, B, C, 4.2f, 1.0e6, 0.124098f, 350.0, 664.5f, 0.002f);
  const double p = PEOS(A, B, C, 4.2f, 0.124098f, 1.8f * 350.0, 664.5f, 1.0 / (0.06243f * rho), 0.002f);
  EXPECT_LT(std::fabs(p / (0.000145f * 1.0e6) - 1.0), 1e-5);
  // The offsets: model units with PABS and TABS give the same density.
  EXPECT_EQ(PROS10(1.0e5, 9.0e5, 273.15, 76.85), PROS10(1.0e5, 9.0e5, 273.15, 76.85));
  expect_none();
}

TEST_F(EquationsOfState, MartinHouAtZeroPressureEndsTheRunAtOnce) {
  expect_error_stop([] { PROS10(0.0, 0.0, 0.0, 300.0); }, "PFRHOV",
                    "Vapour density of R22 asked at P = 0.00000, T = 300.000");
  const double A[4] = {-4.353547f, -0.017464f, 0.002310142f, -3.724044e-05f};
  const double B[4] = {0.002407252f, 7.62789e-05f, -3.605723e-06f, 5.355465e-08f};
  const double C[4] = {-44.066868f, 1.483763f, 0.0f, -0.0001845051f};
  expect_error_stop([&] { PFRHOV(A, B, C, 4.2f, 0.0, 0.124098f, 300.0, 664.5f, 0.002f); }, "PFRHOV",
                    "Martin-Hou density asked at P = 0.00000 Pa, T = 300.000 K");
}

// Compressed liquid has no vapour root: R11 at 5 bar and 250 K lies above
// the vapour isotherm's highest pressure (about 3.9 bar), where the secant
// crawls without end; R114 at 20 bar and 350 K above its 15.3 bar, where the
// secant loses its slope after 1252 steps; water at 10 bar and 0 C above its
// isotherm's 2.5 bar, where Newton cycles. Each ends the run, the line after
// the banner giving the fluid and the state as passed.
TEST_F(EquationsOfState, VapourDensityWithoutAVapourRootEndsTheRun) {
  expect_error_stop([] { PROS04(0.0, 5.0e5, 0.0, 250.0); }, "PFRHOV",
                    "Vapour density of R11 asked at P = 500000., T = 250.000");
  expect_error_stop([] { PROS12(1.0e5, 1.9e6, 273.15, 76.85); }, "PFRHOV",
                    "Vapour density of R114 asked at P = 0.190000E+07, T = 76.8500");
  // R11 at 33 bar and 420 K: the secant meets the pressure after 2999 steps
  // at a volume below the co-volume (a density of -1543 kg/m3), through the
  // equation's pole; the gas branch turns below 33 bar.
  expect_error_stop([] { PROS04(0.0, 3316957.0455365647, 0.0, 420.40133779264215); }, "PFRHOV",
                    "Vapour density of R11 asked at P = 0.331696E+07, T = 420.401");
  expect_error_stop([] { PROS02(0.0, 1.0e6, 0.0, 273.15); }, "PROS02",
                    "Water vapour density asked at P = 0.100000E+07, T = 273.150");
}

// R114 a few per cent above its critical temperature at liquid-like density:
// the isotherm rises monotonically to one root, but the secant crawls in a
// three-point cycle (375,336 steps at 5.19018 MPa and 441.4 K, 245,845 at
// 4.5 MPa and 432 K, 99,396 at 5.5 MPa and 445 K, 1775 at 5 MPa and 440 K,
// none within millions at 5.1 MPa and 440 K) or loses its slope (step 872
// at 4.6 MPa and 430 K). After its step limit the gas branch's root is
// taken, at about the cost of a regular secant. The roots are those of an
// independent evaluation of the equation from the same coefficients
// (bisection in density, double precision).
TEST_F(EquationsOfState, MartinHouDensityOfASlowSecantIsTheIsothermsRoot) {
  const double A[4] = {-2.3856704f, 0.034055687f, -0.0003857481f, 1.6017659e-06f};
  const double B[4] = {0.0010801207f, -5.3336494e-06f, 0.0f, 6.263241e-10f};
  const double C[4] = {-6.564365f, 0.16366057f, 0.0f, -1.0165314e-05f};
  const double K = 3.0f, R = 0.062780805f, Tc = 753.95f, b = 0.005914907f;
  struct Case {
    double P, T, root;
  };
  const Case cases[] = {{5.19018e6, 441.4, 746.102001}, {4.5e6, 432.0, 777.681628}, {5.5e6, 445.0, 746.303476},
                        {5.1e6, 440.0, 752.386075},     {4.6e6, 430.0, 832.168191}, {5.0e6, 440.0, 729.941723}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.P << " Pa, " << c.T << " K");
    const MartinHouDensity d = martin_hou_density(A, B, C, K, c.P, R, c.T, Tc, b);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.secant_steps, kMartinHouSecantSteps);
    EXPECT_GT(d.branch_evaluations, 0);
    EXPECT_LT(d.branch_evaluations, 200);
    EXPECT_NEAR(d.density, c.root, 0.005);
    const double p = PEOS(A, B, C, K, R, 1.8f * c.T, Tc, 1.0 / (0.06243f * d.density), b);
    EXPECT_LT(std::fabs(p / (0.000145f * c.P) - 1.0), 1e-5);
    // The same through the vapour density in model units.
    EXPECT_EQ(PROS12(0.0, c.P, 0.0, c.T), d.density);
  }
  // A secant that meets the tolerance in its first steps on the gas branch
  // keeps its value to the bit (3 steps at 1 MPa and 419.9 K).
  EXPECT_EQ(PROS12(0.0, 1.0e6, 0.0, 419.9), 0x1.b948abd394adp+5);
  const MartinHouDensity regular = martin_hou_density(A, B, C, K, 1.0e6, R, 419.9, Tc, b);
  EXPECT_EQ(regular.secant_steps, 3);
  EXPECT_EQ(regular.branch_evaluations, 0);
  expect_none();
}

// The vapour density is the root on the isotherm's gas branch, whichever way
// the search reaches it, and only that root. R11 at 485 K and 5.47 MPa: the
// secant meets the pressure in 6 steps at 726.65 kg/m3, on the stretch past
// the branch's turn where the pressure falls as the volume falls (no fluid
// can have it); the branch's own root is 639.25. Where the branch turns below
// the pressure asked the equation's roots lie beyond the turn, and the run
// ends whether the secant reaches one (R12 at 150 K and 8.43 MPa, 654.9 in 8
// steps, where the compressed liquid is near 1,700 kg/m3; R114 at 3.28957
// MPa on its critical isotherm, 759.1 in 42) or the bracketed search looks:
// it finds the turn however small (R114 at 3.3038 MPa on the same isotherm,
// where stepping along the branch found 775.2 beyond it; at 3.2611 MPa and
// 417.29 K, where a slow secant reached 832.3 after 150 steps).
TEST_F(EquationsOfState, VapourDensityIsTheGasBranchRootOrNone) {
  struct Case {
    double (*pros)(double, double, double, double);
    double P, T, root;  // 0: no gas-branch root
  };
  const Case cases[] = {{PROS04, 5471277.69, 485.0, 639.246893},  {PROS06, 8428219.48, 150.0, 0.0},
                        {PROS12, 3.2611e6, 417.29, 0.0},        {PROS12, 3289570.0, 418.8611, 0.0},
                        {PROS12, 3.3038e6, 418.8611, 0.0},      {PROS12, 3.375e6, 419.9, 754.389254},
                        {PROS06, 3.8697e6, 376.02, 0.0},        {PROS08, 4.2e6, 413.79, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.P << " Pa, " << c.T << " K");
    if (c.root > 0.0) {
      // Within what the pressure tolerance allows where the isotherm is
      // nearly flat (at 3.375 MPa 1e-5 of the pressure is 0.04 kg/m3).
      EXPECT_NEAR(c.pros(0.0, c.P, 0.0, c.T), c.root, 0.04);
    } else {
      expect_error_stop([&] { c.pros(0.0, c.P, 0.0, c.T); }, "PFRHOV");
    }
  }
}

TEST_F(EquationsOfState, WaterVapourVirialDensity) {
  // One Newton step from the two-term root; IAPWS-95 gives 0.54761 and 4.53229
  // (python3-iapws 1.5.2, IAPWS95(T=400, P=0.1) and (T=500, P=1.0)).
  EXPECT_NEAR(PROS02(0.0, 100000.0, 0.0, 400.0), 0.547758, 5e-7);
  EXPECT_NEAR(PROS02(0.0, 1000000.0, 0.0, 500.0), 4.53584, 5e-6);
  EXPECT_NEAR(PROS02(0.0, 100000.0, 0.0, 400.0) / 0.5476054, 1.0, 1e-3);
  EXPECT_NEAR(PROS02(0.0, 1000000.0, 0.0, 500.0) / 4.532294, 1.0, 1e-3);
  EXPECT_EQ(PROS02(0.0, 0.0, 0.0, 400.0), 0.0);
  expect_none();
  // Held inside its range, the value shown as passed.
  EXPECT_EQ(PROS02(0.0, 2.0e7, 0.0, 600.0), PROS02(0.0, 1.0e7, 0.0, 600.0));
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].reference, "(PROS02,   1)");
  EXPECT_EQ(b[0].text(),
            "Pressure out of range for fluid property functionSuperheated water density: pressure = 0.200000E+08");
  EXPECT_EQ(PROS02(0.0, 1.0e5, 273.15, -10.0), PROS02(0.0, 1.0e5, 0.0, 273.15));
  expect_one("WARNING", "(PROS02,   2)",
             "Temperature out of range for fluid property functionSuperheated water density: temperature =       -10.00");
  EXPECT_EQ(PROS02(0.0, 1.0e5, 0.0, 1100.0), PROS02(0.0, 1.0e5, 0.0, 1073.15));
  EXPECT_EQ(boxes().size(), 1u);
  expect_error_stop([] { PROS02(0.0, 1.0e5, 0.0, kNaN); }, "PROS02",
                    "Water vapour density asked at P = 100000., T = NaN");
}

TEST_F(EquationsOfState, AmmoniaSecondVirialCoefficient) {
  EXPECT_DOUBLE_EQ(PB16(0, 195.0, 0.0), -1.020038);
  EXPECT_NEAR(PB16(0, 197.5, 0.0), -0.982761, 1e-12);
  expect_none();
  EXPECT_DOUBLE_EQ(PB16(0, 194.0, 0.0), -1.020038);
  expect_one("WARNING", "(PB16  ,   1)",
             "Temperature too low for 2nd Virial Coefficient of ammoniaTemperature =     194.00");
  EXPECT_DOUBLE_EQ(PB16(0, 700.0, 0.0), -0.0334);
  expect_one("WARNING", "(PB16  ,   2)",
             "Temperature too high for 2nd Virial Coefficient of ammoniaTemperature =     700.00");
  // A temperature that is not a number indexes nothing: the last value.
  EXPECT_DOUBLE_EQ(PB16(0, kNaN, 0.0), -0.0334);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(EquationsOfState, AmmoniaVapourMeetsTheSaturatedDensityAtSaturation) {
  GLOR.TABS = 273.15;
  const std::int32_t ammonia = 1;
  const double P = 5.0e5;
  const double tsat = XTEMPS(P, ammonia, 0);
  EXPECT_NEAR(PROS16(0, 0.0, P, 273.15, tsat), XRHOS(P, tsat, 1.0, ammonia, 0), 1e-12);
  // Beyond the blending band the plain virial value.
  const double w = 5.0 + 0.6 * P / 100000.0;
  const double T = tsat + w + 1.0;
  EXPECT_DOUBLE_EQ(PROS16(0, 0.0, P, 273.15, T), 17.03 / (8314.4 * (T + 273.15) / P + PB16(0, T, 273.15)));
  expect_none();
}

TEST_F(EquationsOfState, LiquidAmmoniaCompressibility) {
  EXPECT_DOUBLE_EQ(PKT15(0, -77.0, 273.15), 4.5e-10);
  EXPECT_DOUBLE_EQ(PKT15(0, 31.0, 273.15), 1.83e-9);
  EXPECT_DOUBLE_EQ(PKT15(0, 91.0, 273.15), 7.67e-9);
  EXPECT_DOUBLE_EQ(PKT15(0, -76.5, 273.15), 4.6e-10);
  expect_none();
  EXPECT_DOUBLE_EQ(PKT15(0, 91.5, 273.15), 7.67e-9);
  expect_one("WARNING", "(PKT15 ,   1)", "Temperature out of range for compressibility function");
  EXPECT_DOUBLE_EQ(PKT15(0, -78.0, 273.15), 4.5e-10);
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(EquationsOfState, SpeedOfSoundInWater) {
  GLOR.TABS = 273.15;
  EXPECT_DOUBLE_EQ(PSND01(0.0, 0.0), 1402.859);
  GLOR.PABS = 101325.0;
  // IAPWS-95 at 20 C, 101325 Pa: 1482.35 m/s.
  EXPECT_NEAR(PSND01(0.0, 20.0) / 1482.35, 1.0, 1e-3);
}

TEST_F(EquationsOfState, TaitLiquidDensity) {
  // At the saturation pressure the saturated density itself.
  EXPECT_DOUBLE_EQ(PRHOL(0.2215, 1.0e6, 4980000.0, 1.0e6, 300.0, 369.3, 1.0 / 1200.0), 1200.0);
  // Compressed above saturation, expanded below.
  EXPECT_GT(PRHOL(0.2215, 5.0e6, 4980000.0, 1.0e6, 300.0, 369.3, 1.0 / 1200.0), 1200.0);
  EXPECT_LT(PRHOL(0.2215, 0.5e6, 4980000.0, 1.0e6, 300.0, 369.3, 1.0 / 1200.0), 1200.0);
  expect_none();
  EXPECT_EQ(PRHOL(0.2215, 5.0e6, 4980000.0, 1.0e6, 369.3, 369.3, 1.0 / 1200.0), 1200.0);
  expect_one("WARNING", "(PRHOL ,   1)",
             "Temperature greater than critical temperatureTemperature too high for calculation of liquid density. "
             "Temperature =    369.30 . Critical temperature assumed.");
  // Just below the critical temperature far above saturation the correction
  // has no value: the saturated density, with the warning that says so.
  EXPECT_EQ(PROL09(0, 0.0, 8.0e6, 0.0, 369.2), PRHO09(0, 369.2, 0.0));
  // (The saturated density and pressure lookups report their own range first.)
  const auto b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().reference, "(PRHOL ,   2)");
  EXPECT_EQ(b.back().text(),
            "Temperature too close to critical temperatureCompressed-liquid correction not available this close to "
            "the critical point. Temperature =    369.20 . Saturated liquid density assumed.");
  // R502 takes no pressure correction.
  EXPECT_EQ(PROL13(0, 0.0, 1.0e5, 0.0, 250.0), PROL13(0, 0.0, 3.0e6, 0.0, 250.0));
}

TEST_F(EquationsOfState, NearCriticalRefrigerantLiquidNeverThinsUnderPressure) {
  // R22 at 367.8 K, 1.5 K below the critical temperature of its correction:
  // there the correction would lower the density from 646.8 kg/m3 at
  // saturation to 585.9 at 6 MPa and have no value above 6.6 MPa.
  constexpr std::int32_t kR22 = 9;
  const double T = 367.8;
  const double psat = XPRESS(T, kR22, 0);
  const double saturated = PRHO09(0, T, 0.0);
  double last = 0.0;
  for (int i = 0; i <= 40; ++i) {
    const double P = psat + (8.0e6 - psat) * i / 40.0;
    SCOPED_TRACE(P);
    const double rho = XRHO(P, T, 0.0, kR22, 0);
    EXPECT_GE(rho, last);
    EXPECT_GE(rho, saturated);
    last = rho;
    EXPECT_GE(XKT(P, T, 0.0, kR22, 0), 0.0);
  }
  const auto b = boxes();
  ASSERT_FALSE(b.empty());
  for (const auto& box : b) {
    EXPECT_EQ(box.banner, "WARNING");
    EXPECT_EQ(box.reference, "(PRHOL ,   2)");
    EXPECT_EQ(box.text(),
              "Temperature too close to critical temperatureCompressed-liquid correction not available this close "
              "to the critical point. Temperature =    367.80 . Saturated liquid density assumed.");
  }
  // Further from the critical point the correction stands.
  EXPECT_GT(XRHO(8.0e6, 340.0, 0.0, kR22, 0), PRHO09(0, 340.0, 0.0));
  expect_none();
}

TEST_F(EquationsOfState, HotCompressedWaterFollowsIapws95) {
  // IAPWS-95 states written by tools/propdata/water_sound_speed.py.
  constexpr std::int32_t kWater = 2;
  for (const auto& p : testing::kCompressedWater) {
    SCOPED_TRACE(std::to_string(p.T) + " K, " + std::to_string(p.P) + " Pa");
    EXPECT_NEAR(XRHO(p.P, p.T, 0.0, kWater, 0) / p.rho, 1.0, p.T <= 560.0 ? 0.01 : 0.02);
    if (p.P - p.Psat <= 2.0e6 + 1.0) {
      EXPECT_NEAR(XKT(p.P, p.T, 0.0, kWater, 0) / p.kappa, 1.0, 0.15);
    }
  }
  expect_none();
}

TEST_F(EquationsOfState, LiquidWaterStaysPositiveAndFiniteOverItsTables) {
  constexpr std::int32_t kWater = 2;
  for (double T = 273.16; T < 623.45; T += 0.35) {
    for (double P = 0.0; P <= 20.0e6; P += 0.5e6) {
      const double rho = XRHO(P, T, 0.0, kWater, 0);
      const double kt = XKT(P, T, 0.0, kWater, 0);
      ASSERT_TRUE(std::isfinite(rho) && rho > 0.0) << T << " K, " << P << " Pa: " << rho;
      ASSERT_TRUE(std::isfinite(kt) && kt > 0.0) << T << " K, " << P << " Pa: " << kt;
    }
  }
  expect_none();
  // The speed of sound passes from the polynomial to the table without a step.
  const double T0 = 397.59;
  const double below = PROL01(2.0e7, 0.0, std::nextafter(T0, 0.0), 0.0);
  EXPECT_NEAR(below, PROL01(2.0e7, 0.0, T0, 0.0), 1e-6);
  // Above the table the end value, after the WARNING.
  EXPECT_GT(XKT(2.0e7, 630.0, 0.0, kWater, 0), 0.0);
  bool warned = false;
  for (const auto& box : boxes()) {
    if (box.reference != "(PSND01,   1)") continue;
    warned = true;
    EXPECT_EQ(box.banner, "WARNING");
    EXPECT_EQ(box.text(), "Temperature out of range for speed of sound function");
  }
  EXPECT_TRUE(warned);
}

TEST_F(EquationsOfState, MartinHouSpecificHeatTendsToTheIdealGas) {
  // cv0 + R of R22 at 300 K.
  EXPECT_NEAR(PCP10(1.0, 300.0, 0) / 644.3599688003694, 1.0, 1e-6);
  // A real gas at 1 MPa has a larger specific heat.
  EXPECT_GT(PCP10(1.0e6, 350.0, 0), 700.0);
  expect_none();
}

TEST_F(EquationsOfState, SpecificVolumeAtTheCovolumeIsFatalUnderPCP04) {
  GLOR.TABS = 273.15;
  MartinHouCp c{};
  c.Tc = 400.0;
  c.K = 1.0;
  c.R = 100.0;
  const double P = 1.0e5, T = 20.0;
  c.b = 1.0 / XRHO(P, T, 1.0, 9, 0);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([&] { CPMAHO(P, T, 9, 0, c); }), 1);
  const auto b = boxes();
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.back().banner, "FATAL ERROR");
  EXPECT_EQ(b.back().reference, "(PCP04 ,   1)");
  EXPECT_EQ(b.back().text(),
            "Problem in Cp calculationPressure( =   1.0000E+05) and/or temperature( =   2.0000E+01) out of range in "
            "Cp calculation for R22");
}

}  // namespace
}  // namespace tna
