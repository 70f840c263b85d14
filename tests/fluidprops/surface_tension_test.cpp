/*
 * Checks the PSIG surface-tension functions against fixed values, against reference figures for
 * water and at their critical temperatures, and checks PPOLY's polynomial sum. One table of
 * functions with their critical temperatures drives the critical-point test. The PSIG tests run on
 * a fixture through which two of them also assert that no message was reported; the PPOLY test
 * needs no fixture.
 */
#include "fluidprops/surface_tension.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fluidprops/reported_messages.h"

namespace tna {
namespace {

using SurfaceTension = testing::ReportedMessages;

struct Member {
  const char* name;
  double (*f)(double, double);
  double tc;
};
constexpr Member kMembers[] = {{"PSIG01", PSIG01, 647.15}, {"PSIG03", PSIG03, 471.15}, {"PSIG05", PSIG05, 385.17},
                               {"PSIG07", PSIG07, 451.61}, {"PSIG09", PSIG09, 369.17}, {"PSIG11", PSIG11, 418.86},
                               {"PSIG13", PSIG13, 355.31}, {"PSIG15", PSIG15, 405.4}};

TEST_F(SurfaceTension, ClosedFormsAtRoomTemperatureAndNearFreezing) {
  EXPECT_NEAR(PSIG01(300.0, 0.0), 0.0716898, 5e-8);
  EXPECT_NEAR(PSIG15(300.0, 0.0), 0.0200401, 5e-8);
  EXPECT_NEAR(PSIG13(300.0, 0.0), 7.50778e-3, 5e-9);
  EXPECT_NEAR(PSIG01(0.0, 273.15), 0.0756509, 5e-8);
  // The temperature is T + TABS.
  EXPECT_NEAR(PSIG15(26.85, 273.15), PSIG15(300.0, 0.0), 1e-15);
  expect_none();
}

TEST_F(SurfaceTension, WaterFollowsTheIapwsReleaseBelowItsBoilingPoint) {
  // IAPWS surface tension of ordinary water, computed once with python3-iapws
  // 1.5.2 (iapws._iapws._Tension), N/m. The member's critical temperature is
  // 647.15 K against the release's 647.096 K.
  struct Point {
    double T, iapws;
  };
  for (const Point& p : {Point{273.16, 7.564627e-02}, Point{300.0, 7.168596e-02}, Point{373.15, 5.891187e-02}}) {
    // Dividing by the reference makes 2e-4 a relative tolerance, the same at all three
    // temperatures.
    EXPECT_NEAR(PSIG01(p.T, 0.0) / p.iapws, 1.0, 2e-4) << p.T;
  }
}

TEST_F(SurfaceTension, EveryMemberIsExactlyZeroAtItsCriticalTemperatureAndAbove) {
  for (const Member& m : kMembers) {
    EXPECT_EQ(m.f(m.tc, 0.0), 0.0) << m.name;
    // The next double above tc shows that the zero branch leaves no gap just past the critical
    // point.
    EXPECT_EQ(m.f(std::nextafter(m.tc, 1e9), 0.0), 0.0) << m.name;
    EXPECT_EQ(m.f(m.tc + 50.0, 0.0), 0.0) << m.name;
    EXPECT_GT(m.f(m.tc - 1.0, 0.0), 0.0) << m.name;
  }
  expect_none();
}

TEST(Polynomial, SumsItsTermsForAnyCountAndArgument) {
  const double a[6] = {1.5, -2.0, 0.25, 3.0, -0.5, 0.125};
  const Slice1<const double> A(a, 6);
  // The terms are 1.5 - 4 + 1 + 24 - 8 + 4 = 18.5, all exact in binary, so equality is fair.
  EXPECT_EQ(PPOLY(2.0, A, 6), 1.5 + 2 * -2.0 + 4 * 0.25 + 8 * 3.0 + 16 * -0.5 + 32 * 0.125);
  EXPECT_EQ(PPOLY(123.0, A, 1), 1.5);
  EXPECT_EQ(PPOLY(0.0, A, 6), 1.5);
  EXPECT_EQ(PPOLY(5.0, A, 0), 0.0);
  // Huge arguments overflow to infinity as the powers do.
  const double ones[6] = {1, 1, 1, 1, 1, 1};
  // The fourth power would be 1e400, beyond the range of double.
  EXPECT_EQ(PPOLY(1e100, Slice1<const double>(ones, 6), 6), std::numeric_limits<double>::infinity());
}

}  // namespace
}  // namespace tna
