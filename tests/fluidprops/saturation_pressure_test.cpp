/*
 * Checks the saturation pressure routines for water, ammonia and six refrigerants, both on their
 * curves and beyond their limits. Each call passes the pressure offset, the temperature offset and
 * a temperature; the result is the absolute pressure less the first offset. Above the critical
 * temperature the pressure is held, and at or below absolute zero it is zero, each with a
 * DIAGNOSTIC box. The fixture captures those boxes, and each look at them starts a new capture, so
 * a message has to be checked before the next call that prints one.
 */
#include "fluidprops/saturation_pressure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fluidprops/reported_messages.h"

namespace tna {
namespace {

using SaturationPressure = testing::ReportedMessages;

TEST_F(SaturationPressure, BoilingPointsAtOneAtmosphere) {
  // With both offsets zero, the temperature is in kelvin and the result in absolute pascals.
  EXPECT_NEAR(PSAT02(0.0, 0.0, 373.15), 101325.0, 1.0);
  EXPECT_NEAR(PSAT16(0.0, 0.0, 273.15), 429363.5, 1.0);
  // The refrigerants' normal boiling points (R12 -29.78 C, R22 -40.75 C).
  EXPECT_NEAR(PSAT06(0.0, 0.0, 243.37), 101325.0, 20.0);
  EXPECT_NEAR(PSAT10(0.0, 0.0, 232.40), 101325.0, 20.0);
  // Model units: Celsius and a pressure relative to one atmosphere.
  EXPECT_NEAR(PSAT02(101325.0, 273.15, 100.0), 0.0, 1.0);
  expect_none();
}

TEST_F(SaturationPressure, WaterAndAmmoniaFollowIapwsOverTheirRange) {
  // Computed once with python3-iapws 1.5.2: water iapws.iapws97._PSat_T,
  // ammonia iapws.ammonia.NH3(T=T, x=0.5).P; Pa.
  struct Point {
    double T, iapws;
  };
  // The points stay below the critical temperatures used further down (647.25 K for water, 405.4 K
  // for ammonia), so the equation itself is tested and not the held value.
  for (const Point& p : {Point{273.16, 611.7}, Point{300.0, 3536.6}, Point{325.0, 13530.8}, Point{373.15, 101418.0},
                         Point{400.0, 245753.2}, Point{450.0, 932041.1}, Point{500.0, 2638897.8},
                         Point{550.0, 6117055.6}, Point{600.0, 12344314.6}, Point{623.15, 16529164.3}}) {
    // Dividing by the reference makes the tolerance relative: 0.0011 is about 0.7 Pa at 273.16 K
    // but about 18 kPa at 623.15 K.
    EXPECT_NEAR(PSAT02(0.0, 0.0, p.T) / p.iapws, 1.0, 0.0011) << "water " << p.T;
  }
  for (const Point& p : {Point{200.0, 8650.9}, Point{225.0, 45513.0}, Point{250.0, 164943.6},
                         Point{273.15, 429384.6}, Point{300.0, 1061709.1}, Point{325.0, 2133474.2},
                         Point{350.0, 3865985.3}, Point{375.0, 6485438.5}, Point{400.0, 10304760.3}}) {
    EXPECT_NEAR(PSAT16(0.0, 0.0, p.T) / p.iapws, 1.0, 0.0008) << "ammonia " << p.T;
  }
  expect_none();
}

TEST_F(SaturationPressure, AmmoniaAndWaterHoldTheCriticalPressureAboveTc) {
  const double pabs = 1000.0;
  // At Tc the equation itself gives Pc, without a message.
  EXPECT_EQ(PSAT16(pabs, 0.0, 405.4), 11333000.0 - pabs);
  // Exact equality works here because the result is the critical pressure less the offset:
  // 22093000 - 1000 = 22092000 Pa.
  EXPECT_EQ(PSAT02(pabs, 0.0, 647.25), 22093000.0 - pabs);
  expect_none();
  // The next double above Tc already triggers the message, so the limit is a strict "greater
  // than". The box still shows 405.40, as it prints two decimals.
  EXPECT_EQ(PSAT16(pabs, 0.0, std::nextafter(405.4, 1e9)), 11333000.0 - pabs);
  expect_one("DIAGNOSTIC", "(PSAT16,   1)",
             "Temperature greater than critical temperatureTemperature too high for calculation of saturated pressure "
             "of ammonia. Temperature =     405.40; critical pressure assumed.");
  // 500 + 273.15 = 773.15 K is above Tc. The box shows the temperature as passed in, 500.00, not
  // the kelvin value.
  EXPECT_EQ(PSAT02(pabs, 273.15, 500.0), 22093000.0 - pabs);
  expect_one("DIAGNOSTIC", "(PSAT02,   1)",
             "Temperature greater than critical temperatureTemperature too high for calculation of saturation pressure "
             "of water. Temperature =     500.00; critical pressure assumed.");
}

TEST_F(SaturationPressure, RefrigerantsTakeTheirEquationAtTcAboveIt) {
  struct Member {
    double (*f)(double, double, double);
    const char* routine;
    const char* fluid;
    // For these fluids the held pressure is what the equation gives at Tc, not a separate critical
    // constant, so it is listed per fluid.
    double tc, at_tc;  // the equation's pressure at Tc, Pa
  };
  for (const Member& m : {Member{PSAT04, "PSAT04", "R11", 471.15, 4410866.03},
                          Member{PSAT06, "PSAT06", "R12", 385.15, 4115482.39},
                          Member{PSAT08, "PSAT08", "R21", 451.6, 5133058.63},
                          Member{PSAT10, "PSAT10", "R22", 369.17, 4978482.86},
                          Member{PSAT12, "PSAT12", "R114", 418.86, 3263303.85},
                          Member{PSAT14, "PSAT14", "R502", 355.31, 4075718.56}}) {
    // The routine's own result at Tc is kept for the exact comparison below; the listed value,
    // rounded to 0.01 Pa, only confirms it.
    const double at_tc = m.f(0.0, 0.0, m.tc);
    EXPECT_NEAR(at_tc, m.at_tc, 0.01) << m.routine;
    expect_none();
    // With TABS 273.15 and T 250 (523.15 K, above every Tc) the value at Tc.
    EXPECT_EQ(m.f(100000.0, 273.15, 250.0), at_tc - 100000.0) << m.routine;
    // The refrigerants number their messages the other way round from PSAT02 and PSAT16: 2 is too
    // hot and 1 is too cold.
    expect_one("DIAGNOSTIC", std::string("(") + m.routine + ",   2)",
               std::string("Temperature greater than critical temperatureTemperature too high for calculation of "
                           "saturation pressure of ") +
                   m.fluid + ". Temperature =     250.00; critical pressure assumed.");
    // -273.15 + 273.15 is exactly 0 K, which already counts as too cold.
    EXPECT_EQ(m.f(0.0, 273.15, -273.15), 0.0);
    expect_one("DIAGNOSTIC", std::string("(") + m.routine + ",   1)",
               std::string("Temperature is less than absolute zeroTemperature too low for calculation of saturation "
                           "pressure of ") +
                   m.fluid + ". Temperature =    -273.15; zero pressure assumed.");
  }
}

TEST_F(SaturationPressure, AtOrBelowAbsoluteZeroThePressureIsZero) {
  // Zero absolute pressure less the offset of 50 gives -50, so a negative result is expected here.
  EXPECT_EQ(PSAT16(50.0, 273.15, -273.15), -50.0);
  // Expected texts are compared character by character. This one has an extra blank before the
  // number and a capital "Zero", unlike the refrigerants' message.
  expect_one("DIAGNOSTIC", "(PSAT16,   2)",
             "Temperature is less than absolute zeroTemperature too low for calculation of saturated pressure of "
             "ammonia. Temperature =     -273.15; Zero pressure assumed.");
  EXPECT_EQ(PSAT02(50.0, 0.0, -1.0), -50.0);
  expect_one("DIAGNOSTIC", "(PSAT02,   2)",
             "Temperature less than absolute zeroTemperature too low for calculation of saturation pressure of water. "
             "Temperature =      -1.00; zero pressure assumed.");
  // A temperature too wide for F10.2 shows ten asterisks.
  EXPECT_EQ(PSAT10(0.0, 0.0, -1e9), 0.0);
  // -1e9 with two decimals needs 14 characters, more than the field of 10.
  expect_one("DIAGNOSTIC", "(PSAT10,   1)",
             "Temperature is less than absolute zeroTemperature too low for calculation of saturation pressure of "
             "R22. Temperature = **********; zero pressure assumed.");
  // Just above 0 K the pressure underflows to 0 without a message.
  EXPECT_EQ(PSAT16(0.0, 0.0, 1.0), 0.0);
  EXPECT_EQ(PSAT04(0.0, 0.0, 1.0), 0.0);
  expect_none();
}

TEST_F(SaturationPressure, DiagnosticsPrintOnlyAtMessageLevelZero) {
  // The level affects only the printing: 500 K is above ammonia's Tc, and the critical pressure
  // must still come back.
  GLOI.MLEVEL = 1;
  EXPECT_EQ(PSAT16(0.0, 0.0, 500.0), 11333000.0);
  expect_none();
}

}  // namespace
}  // namespace tna
