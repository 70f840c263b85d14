#include "fluidprops/dry_air.h"

#include <gtest/gtest.h>

#include "fluidprops/reported_messages.h"

namespace tna {
namespace {

using DryAir = testing::ReportedMessages;

TEST_F(DryAir, PropertiesAtRoomTemperature) {
  EXPECT_NEAR(PCND00(300.0, 0.0), 0.0266573, 5e-8);
  EXPECT_NEAR(PVSC00(300.0, 0.0), 1.85120e-5, 1e-10);
  EXPECT_NEAR(PCP00(300.0, 0.0), 1010.747, 5e-4);
  EXPECT_NEAR(PCP00(26.85, 273.15), PCP00(300.0, 0.0), 1e-9);
  // Dry air at 101.325 kPa, computed once with python3-iapws 1.5.2
  // (iapws.humidAir.Air(T=300, P=0.101325): k, mu, cp).
  EXPECT_NEAR(PCND00(300.0, 0.0) / 2.638447e-02, 1.0, 0.011);
  EXPECT_NEAR(PVSC00(300.0, 0.0) / 1.853734e-05, 1.0, 0.002);
  EXPECT_NEAR(PCP00(300.0, 0.0) / 1006.374, 1.0, 0.005);
  expect_none();
}

TEST_F(DryAir, PolynomialsHoldTheirCoefficientsInSinglePrecision) {
  // At 0 K each polynomial is its constant term, the float nearest to the
  // written decimal.
  EXPECT_EQ(PCND00(0.0, 0.0), static_cast<double>(4.8053724e-4f));
  EXPECT_EQ(PVSC00(0.0, 0.0), static_cast<double>(4.090903e-2f) / 10000.0);
  EXPECT_EQ(PCP00(-273.15, 273.15), static_cast<double>(1112.3445f));
  // No range check: a negative absolute temperature still gives the sum.
  EXPECT_GT(PCP00(-100.0, 0.0), 1112.0);
  expect_none();
}

TEST_F(DryAir, IdealGasDensityWithAOneKelvinFloor) {
  EXPECT_NEAR(PRHO00(101325.0, 0.0, 288.15, 0.0), 1.225055, 5e-7);
  EXPECT_EQ(PRHO00(0.0, 101325.0, 15.0, 273.15), PRHO00(101325.0, 0.0, 288.15, 0.0));
  EXPECT_EQ(PRHO00(1000.0, 0.0, 1.0, 0.0), 1000.0 / 287.04);
  expect_none();
  EXPECT_EQ(PRHO00(1000.0, 0.0, 0.5, 0.0), 1000.0 / 287.04);
  expect_one("WARNING", "(PRHO00,   1)",
             "Temperature less than minimum temperature Temperature =       0.50: Minimum temperature assumed.");
  // The temperature shown is the one passed, in model units.
  EXPECT_EQ(PRHO00(1000.0, 0.0, -273.0, 273.15), 1000.0 / 287.04);
  expect_one("WARNING", "(PRHO00,   1)",
             "Temperature less than minimum temperature Temperature =    -273.00: Minimum temperature assumed.");
}

}  // namespace
}  // namespace tna
