#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "fluidprops/density_derivatives.h"
#include "fluidprops/dry_air.h"
#include "fluidprops/enthalpy_integral.h"
#include "fluidprops/property_callbacks.h"
#include "fluidprops/reported_messages.h"
#include "fluids/error_stop.h"
#include "fluids/dispatchers.h"
#include "fluids/property_functions.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

constexpr std::int32_t kAmmonia = 1, kWater = 2, kAir = 3, kAirw = 4, kR22 = 9, kR502 = 10;

class DerivedProperties : public testing::ReportedMessages {
 protected:
  void TearDown() override {
    install_fluid_property_functions();
    testing::ReportedMessages::TearDown();
  }
};

TEST_F(DerivedProperties, ConstantsOfTheGases) {
  GLOR.TABS = 273.15;
  EXPECT_EQ(QP(kAirw, 29, 5.0, 7.0, 0.0, 0.0, kAirw, 0), 1011.57 * 273.16);
  EXPECT_DOUBLE_EQ(QP(kAirw, 9, 5.0, 7.0, 0.0, 1.0, kAirw, 0), 1439.82);
  EXPECT_EQ(QP(kAir, 32, 0.0, 0.0, 0.0, 0.0, kAir, 0), 1.0 - 273.15);
  EXPECT_DOUBLE_EQ(XTEMPS(0.0, kAir, 0), -272.15);
  EXPECT_EQ(XTEMPS(0.0, kAirw, 0), 273.16 - 273.15);
  EXPECT_EQ(XCPS(1.0, 2.0, 1.0, kAir, 0), 1111.5554);
  EXPECT_EQ(XENTHS(1.0, 2.0, 0.0, kAirw, 0), 0.0);
  expect_none();
}

TEST_F(DerivedProperties, IdealGasJouleThomsonAndCompressibility) {
  GLOR.TABS = 273.15;
  GLOR.PABS = 1.0e5;
  for (std::int32_t ft : {kAir, kAirw}) {
    EXPECT_EQ(XJT(0.0, 20.0, 1.0, ft, 0), 0.0);
    EXPECT_EQ(XKT(0.0, 20.0, 1.0, ft, 0), 1e-5);
  }
  EXPECT_EQ(XKT(0.0, 20.0, 0.0, kAirw, 0), 1e-5);
  // R502 liquid density takes no pressure correction.
  EXPECT_EQ(XKT(2.0e5, -40.0, 0.0, kR502, 0), 0.0);
  // The saturated-vapour Joule-Thomson coefficient is that of the vapour.
  GLOR.PABS = 0.0;
  EXPECT_EQ(XJTS(1.0e5, 40.0, 1.0, kR22, 0), XJT(1.0e5, 40.0, 1.0, kR22, 0));
  EXPECT_EQ(XJTS(1.0e5, 40.0, 1.7, kR22, 0), XJT(1.0e5, 40.0, 1.0, kR22, 0));
  EXPECT_GT(XJT(1.0e5, 40.0, 1.0, kR22, 0), 0.0);  // a real gas cools as it expands
  expect_none();
}

TEST_F(DerivedProperties, LiquidWaterAgreesWithIapws95) {
  // python3-iapws 1.5.2, IAPWS95(T=293.15, P=0.101325): kappa 4.589129e-4
  // 1/MPa, Joule-Thomson -0.2249165 K/MPa.
  GLOR.TABS = 273.15;
  EXPECT_NEAR(XKT(101325.0, 20.0, 0.0, kWater, 0) / 4.589129e-10, 1.0, 0.01);
  EXPECT_NEAR(XJT(101325.0, 20.0, 0.0, kWater, 0) / -2.249165e-7, 1.0, 0.02);
  expect_none();
}

TEST_F(DerivedProperties, LiquidAmmoniaCompressibilityIsItsTable) {
  GLOR.TABS = 273.15;
  EXPECT_DOUBLE_EQ(XKT(1.0e6, -77.0, 0.0, kAmmonia, 0), 4.5e-10);
  EXPECT_EQ(XKT(5.0e6, -77.0, -3.0, kAmmonia, 0), XKT(1.0e6, -77.0, 0.0, kAmmonia, 0));
}

TEST_F(DerivedProperties, AirEnthalpyIsTheIntegralOfItsSpecificHeatFromOneKelvin) {
  // 1111.5554 J/kg at 1 K plus the integral of PCP00 from 1 to 300 K
  // (scipy.integrate.quad of the single-precision polynomial).
  const double h = XENTH(1.0e5, 300.0, 1.0, kAir, 0);
  EXPECT_NEAR(h / 312662.87823294103, 1.0, 1e-6);
  EXPECT_NEAR(XTEMP(1.0e5, h, 1.0, kAir, 0), 300.0, 0.002);
  // At the saturation temperature the saturated enthalpy itself.
  EXPECT_EQ(XENTH(1.0e5, 1.0, 1.0, kAir, 0), 1111.5554);
  expect_none();
}

TEST_F(DerivedProperties, HumidAirEnthalpyIsOneFunctionOfTemperatureWhateverTheHumidityRatio) {
  GLOR.TABS = 0.0;
  GLOR.PABS = 0.0;
  // 0 J/kg at 273.16 K plus the integral of the dry-air specific heat
  // (composite Simpson over 2,000 intervals).
  const int n = 2000;
  const double a = 273.16, b = 300.0, step = (b - a) / n;
  double sum = PCP00(a, 0.0) + PCP00(b, 0.0);
  for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * PCP00(a + i * step, 0.0);
  const double truth = sum * step / 3.0;
  const double t_of_3e5 = XTEMP(1.0e5, 3.0e5, 0.0, kAirw, 0);
  for (double X : {0.0, 0.01, 0.5, 1.0}) {
    SCOPED_TRACE(X);
    const double h = XENTH(1.0e5, 300.0, X, kAirw, 0);
    EXPECT_NEAR(h / truth, 1.0, 1e-6);
    EXPECT_EQ(h, XENTH(1.0e5, 300.0, 0.0, kAirw, 0));
    EXPECT_NEAR(XTEMP(1.0e5, h, X, kAirw, 0), 300.0, 0.002);
    EXPECT_EQ(XTEMP(1.0e5, 3.0e5, X, kAirw, 0), t_of_3e5);
    EXPECT_NEAR(XENTH(1.0e5, t_of_3e5, X, kAirw, 0), 3.0e5, 0.002 * 1100.0);
  }
  // No two-phase band: quality 1 above the enthalpy at 273.16 K, 0 at or below.
  EXPECT_EQ(XGXPH(1.0e5, truth, kAirw, 0), 1.0);
  EXPECT_EQ(XGXPH(1.0e5, 1.0e-3, kAirw, 0), 1.0);
  EXPECT_EQ(XGXPH(1.0e5, 0.0, kAirw, 0), 0.0);
  EXPECT_EQ(XGXPH(1.0e5, -1.0e4, kAirw, 0), 0.0);
  expect_none();
}

TEST_F(DerivedProperties, RefrigerantEnthalpyInvertsToItsTemperature) {
  GLOR.TABS = 273.15;
  for (double T : {-20.0, 10.0}) {
    const double h = XENTH(3.0e5, T, 0.0, kR22, 0);
    EXPECT_NEAR(XTEMP(3.0e5, h, 0.0, kR22, 0), T, 0.01);
  }
  const double hv = XENTH(3.0e5, 60.0, 1.0, kR22, 0);
  EXPECT_NEAR(XTEMP(3.0e5, hv, 1.0, kR22, 0), 60.0, 0.01);
  // Subcooled liquid lies below the saturated liquid.
  EXPECT_LT(XENTH(3.0e5, -40.0, 0.0, kR22, 0), XENTHS(3.0e5, 0.0, 0.0, kR22, 0));
}

int cp_calls = 0;
double constant_cp(double, double, double, std::int32_t, std::int32_t) {
  ++cp_calls;
  return 1234.5;
}

TEST_F(DerivedProperties, ConstantSpecificHeatIntegratesAfterFiveEvaluations) {
  fluid_property_callbacks().XCP = constant_cp;
  cp_calls = 0;
  EXPECT_DOUBLE_EQ(INTCP(0.0, 10.0, 50.0, 1.0, kAir, 0), 40.0 * 1234.5);
  EXPECT_EQ(cp_calls, 5);
  cp_calls = 0;
  EXPECT_EQ(INTCP(0.0, 10.0, 10.0, 1.0, kAir, 0), 0.0);
  EXPECT_EQ(cp_calls, 0);
}

TEST_F(DerivedProperties, DryAirDensityDerivativesAreThoseOfTheIdealGas) {
  GLOR.TABS = 273.15;
  GLOR.PABS = 1.0e5;
  double drdh = 0.0, drdp = 0.0, rho = 0.0;
  XDRHO(0.0, kAir, 0, 1.0e5, 0.0, 1.0, 273.15, 20.0, drdh, drdp, rho);
  EXPECT_EQ(rho, PRHO00(0.0, 1.0e5, 20.0, 273.15));
  EXPECT_DOUBLE_EQ(drdh, -rho / (293.15 * PCP00(20.0, 273.15)));
  EXPECT_DOUBLE_EQ(drdp, rho / 1.0e5);
}

TEST_F(DerivedProperties, TwoPhaseDensityDerivativeStepsTheAbsolutePressure) {
  GLOR.TABS = 273.15;
  GLOR.PABS = 1.0e5;
  const double P = 0.0;
  const double Ts = XTEMPS(P, kWater, 0);
  const double hf = XENTHS(P, Ts, 0.0, kWater, 0), hg = XENTHS(P, Ts, 1.0, kWater, 0);
  for (double X : {0.5, 0.4999}) {
    const double H = hf + X * (hg - hf);
    double drdh = 0.0, drdp = 0.0, rho = 0.0;
    XDRHO(H, kWater, 0, 1.0e5, P, X, 273.15, Ts, drdh, drdp, rho);
    const double dP = X < 0.5 ? -100.0 : 100.0;
    const double T2 = XTEMPS(P + dP, kWater, 0);
    const double hf2 = XENTHS(P + dP, T2, 0.0, kWater, 0), hg2 = XENTHS(P + dP, T2, 1.0, kWater, 0);
    const double X2 = (H - hf2) / (hg2 - hf2);
    EXPECT_EQ(drdp, (XRHO(P + dP, T2, X2, kWater, 0) - rho) / dP);
    const double rf = XRHOS(P, Ts, 0.0, kWater, 0), rg = XRHOS(P, Ts, 1.0, kWater, 0);
    EXPECT_DOUBLE_EQ(drdh, (rg - rf) * rho * rho / ((hg - hf) * rf * rg));
    EXPECT_GT(drdp, 0.0);
  }
}

TEST_F(DerivedProperties, QualityFromTemperatureAndEnthalpy) {
  GLOR.TABS = 273.15;
  const double P = 2.0e5;
  const double Ts = XTEMPS(P, kWater, 0);
  EXPECT_EQ(XGXPT(P, Ts, kWater, 0), 0.0);
  EXPECT_EQ(XGXPT(P, Ts + 0.01, kWater, 0), 1.0);
  const double hf = XENTHS(P, Ts, 0.0, kWater, 0), hg = XENTHS(P, Ts, 1.0, kWater, 0);
  EXPECT_EQ(XGXPH(P, hf, kWater, 0), 0.0);
  EXPECT_EQ(XGXPH(P, hg, kWater, 0), 1.0);
  EXPECT_DOUBLE_EQ(XGXPH(P, (hf + hg) / 2.0, kWater, 0), 0.5);
}

using testing::expect_error_stop;

// A stop inside a property function names the call the model made, its
// arguments as given, and then what the iteration inside it was asked when
// the call does not show it: the enthalpy inversion's inner temperature
// (-748.242 C, where R114 has no vapour at 1 MPa), the cp integral's (R11
// at 4.4 MPa, its critical pressure, below the critical temperature), or the
// water-vapour partial pressure of humid air.
TEST_F(DerivedProperties, PropertyStopsNameTheCallTheModelMade) {
  GLOR.TABS = 273.15;
  GLOR.PABS = 0.0;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr std::int32_t kR11 = 5, kR114 = 6;
  struct Case {
    std::function<void()> call;
    const char* routine;
    const char* detail;
  };
  const Case cases[] = {
      {[] { XTEMP(1.0e5, kNaN, 0.0, kWater, 0); }, "XGTPH1",
       "XTEMP(P = 100000., H = NaN, X = 0.00000, WATER): temperature of WATER"},
      {[] { XRHO(0.0, 20.0, 1.0, kR22, 0); }, "PFRHOV", "XRHO(P = 0.00000, T = 20.0000, X = 1.00000, R22): vapour density of R22"},
      {[] { XTEMP(1.0e6, -5.0e5, 1.0, kR114, 0); }, "PFRHOV",
       "XTEMP(P = 0.100000E+07, H = -500000., X = 1.00000, R114): vapour density of R114 asked at P = 0.100000E+07, "
       "T = -748.242"},
      {[] { XENTH(4.4e6, 199.35, 1.0, kR11, 0); }, "PFRHOV",
       "XENTH(P = 0.440000E+07, T = 199.350, X = 1.00000, R11): vapour density of R11 asked at P = 0.440000E+07, "
       "T = 197.826"},
      {[] { XRHO(2.0e6, 10.0, 1.0, kAirw, 0); }, "PROS02",
       "XRHO(P = 0.200000E+07, T = 10.0000, X = 1.00000, AIRW): water vapour density asked at P = 0.123297E+07, "
       "T = 10.0000"},
  };
  for (const Case& c : cases) expect_error_stop(c.call, c.routine, c.detail);
}

// Above the peak pressure of a water-vapour isotherm (about 3 bar at 10 C)
// Newton meets a negative root of the virial cubic at once (-22.744 kg/m3 at
// 1 MPa): no density at or below zero is returned for a pressure above zero,
// on every path through the iteration; zero pressure has the density 0.
TEST_F(DerivedProperties, WaterVapourWithoutAVapourRootEndsTheRun) {
  GLOR.TABS = 273.15;
  GLOR.PABS = 1.0e5;
  expect_error_stop([] { XRHO(9.0e5, 10.0, 1.0, kWater, 0); }, "PROS02",
                    "XRHO(P = 900000., T = 10.0000, X = 1.00000, WATER): water vapour density");
  expect_error_stop([] { XKT(9.0e5, 10.0, 1.0, kWater, 0); }, "PROS02");
  expect_error_stop([] { XJT(9.0e5, 10.0, 1.0, kWater, 0); }, "PROS02");
  EXPECT_GT(XRHO(0.0, 10.0, 1.0, kWater, 0), 0.0);
  EXPECT_EQ(XRHO(-1.0e5, 10.0, 1.0, kWater, 0), 0.0);
  // Dry humid air: the vapour's partial pressure is 0.
  EXPECT_EQ(XRHO(0.0, 10.0, 0.0, kAirw, 0), XRHO(0.0, 10.0, 1.0, kAir, 0));
}

TEST_F(DerivedProperties, CyclicSolutionGetsTheRealFunctions) {
  // The solutions the program installed beside the functions are put back
  // for the tests after this one.
  const CyclicFluidServices installed = cyclic_fluid_services();
  cyclic_fluid_services() = {};
  install_fluid_property_functions();
  const CyclicFluidServices s = cyclic_fluid_services();
  cyclic_fluid_services() = installed;
  ASSERT_TRUE(s.has_properties());
  EXPECT_EQ(s.FTYPEI("WATER"), kWater);
  GLOR.TABS = 273.15;
  EXPECT_EQ(s.XRHO(1.0e5, 20.0, 0.0, kWater, 0), XRHO(1.0e5, 20.0, 0.0, kWater, 0));
  EXPECT_EQ(s.XCP(1.0e5, 20.0, 0.0, kWater, 0), XCP(1.0e5, 20.0, 0.0, kWater, 0));
}

}  // namespace
}  // namespace tna
