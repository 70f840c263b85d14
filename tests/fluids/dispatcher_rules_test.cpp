#include <gtest/gtest.h>

#include "fluidprops/conductivity.h"
#include "fluidprops/dry_air.h"
#include "fluidprops/reported_messages.h"
#include "fluidprops/viscosity.h"
#include "fluids/dispatchers.h"
#include "fluids/property_functions.h"

namespace tna {
namespace {

using DispatcherRules = testing::ReportedMessages;

constexpr std::int32_t kAmmonia = 1, kWater = 2, kAirw = 4, kR12 = 7, kR502 = 10;

TEST_F(DispatcherRules, EveryFluidHasItsCountOfDispatchers) {
  int total = 0;
  for (std::int32_t ff = 1; ff <= 10; ++ff) {
    int count = 0;
    for (std::int32_t pp = 1; pp <= 50; ++pp) count += has_dispatcher(ff, pp);
    EXPECT_EQ(count, ff == 3 || ff == 4 ? 12 : 35) << ff;
    total += count;
  }
  EXPECT_EQ(total, 304);
  EXPECT_FALSE(has_dispatcher(0, 1));
  EXPECT_FALSE(has_dispatcher(11, 1));
  EXPECT_FALSE(has_dispatcher(1, 51));
}

TEST_F(DispatcherRules, TwoPhaseValuesFromTheSaturatedOnes) {
  GLOR.TABS = 273.15;
  const double P = 5.0e5, T = 10.0;
  for (std::int32_t ft : {kAmmonia, kWater, kR12}) {
    const double rf = QP(ft, 2, P, T, 0.0, 0.5, ft, 0), rg = QP(ft, 4, P, T, 0.0, 0.5, ft, 0);
    // The homogeneous density is the harmonic mean at X = 0.5.
    EXPECT_DOUBLE_EQ(QP(ft, 3, P, T, 0.0, 0.5, ft, 0), 2.0 / (1.0 / rf + 1.0 / rg));
    EXPECT_DOUBLE_EQ(QP(ft, 3, P, T, 0.0, 0.0, ft, 0), rf);
    // Linear in X for specific heat, conductivity, viscosity and enthalpy.
    for (std::int32_t code : {8, 13, 18, 28}) {
      const double a = QP(ft, code - 1, P, T, 0.0, 0.25, ft, 0), b = QP(ft, code + 1, P, T, 0.0, 0.25, ft, 0);
      EXPECT_EQ(QP(ft, code, P, T, 0.0, 0.0, ft, 0), a) << code;
      EXPECT_DOUBLE_EQ(QP(ft, code, P, T, 0.0, 0.25, ft, 0), a + 0.25 * (b - a)) << code;
    }
  }
}

TEST_F(DispatcherRules, HumidAirMixesDryAirAndWaterVapour) {
  GLOR.TABS = 273.15;
  const double P = 101325.0, T = 30.0;
  // No water: the dry-air density at the full pressure.
  EXPECT_EQ(XRHO(P, T, 0.0, kAirw, 0), PRHO00(P, 0.0, T, 273.15));
  EXPECT_GT(XRHO(P, T, 0.01, kAirw, 0), 0.0);
  EXPECT_LT(XRHO(P, T, 0.01, kAirw, 0), XRHO(P, T, 0.0, kAirw, 0));  // water vapour is the lighter gas
  // At X = 0.6221 the mean of dry air and water vapour.
  EXPECT_DOUBLE_EQ(XCOND(P, T, 0.6221, kAirw, 0), (PCND00(T, 273.15) + PCND02(0, T, 273.15)) / 2.0);
  EXPECT_DOUBLE_EQ(XVISC(P, T, 0.6221, kAirw, 0), (PVSC00(T, 273.15) + PVSC02(0, T, 273.15)) / 2.0);
  EXPECT_EQ(XCP(P, T, 0.0, kAirw, 0), PCP00(T, 273.15));
  EXPECT_EQ(XCPS(P, T, 1.0, kAirw, 0), (1868.07 + 1011.57) / 2.0);
  expect_none();
}

TEST_F(DispatcherRules, SaturatedStatesFollowTheirNeighbours) {
  GLOR.TABS = 273.15;
  // R502 liquid density takes no pressure correction.
  EXPECT_EQ(XRHO(1.0e5, -20.0, 0.0, kR502, 0), XRHO(2.0e6, -20.0, 0.0, kR502, 0));
  EXPECT_EQ(XRHO(1.0e5, -20.0, 0.0, kR502, 0), XRHOS(1.0e5, -20.0, 0.0, kR502, 0));
  // Saturated water vapour depends on pressure, saturated ammonia vapour on temperature.
  EXPECT_EQ(XRHOS(1.0e5, 20.0, 1.0, kWater, 0), XRHOS(1.0e5, 90.0, 1.0, kWater, 0));
  EXPECT_NE(XRHOS(1.0e5, 20.0, 1.0, kWater, 0), XRHOS(2.0e5, 20.0, 1.0, kWater, 0));
  EXPECT_EQ(XRHOS(1.0e5, 20.0, 1.0, kAmmonia, 0), XRHOS(9.0e5, 20.0, 1.0, kAmmonia, 0));
  EXPECT_EQ(XCOND(0.0, 20.0, 0.0, kAmmonia, 0), XCONDS(7.0e5, 20.0, 0.0, kAmmonia, 0));
  EXPECT_EQ(XCP(1.0e5, 60.0, 1.0, kR12, 0), XCPS(1.0e5, 60.0, 1.0, kR12, 0));
  // The saturation pressure goes through absolute units and back.
  GLOR.PABS = 1.0e5;
  EXPECT_NEAR(XPRESS(100.0, kWater, 0), 101325.0 - 1.0e5, 600.0);
  expect_none();
}

}  // namespace
}  // namespace tna
