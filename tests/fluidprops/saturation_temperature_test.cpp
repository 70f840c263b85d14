#include "fluidprops/saturation_temperature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "fluidprops/reported_messages.h"
#include "fluidprops/saturation_pressure.h"
#include "fluidprops/saturation_temperature_data.h"

namespace tna {
namespace {

using SaturationTemperature = testing::ReportedMessages;

constexpr double kTabs = 273.15;  // results in degrees Celsius

struct Member {
  const char* routine;
  double (*pts)(std::int32_t, double, double, double);
  double (*psat)(double, double, double);
  std::vector<double> joints;  // absolute Pa: first point, each joint, upper bound
  std::vector<double> values;  // degrees Celsius at those pressures
};

const std::vector<double> kRefrigerantJoints = {610, 59416, 199416, 999416};
std::vector<double> refrigerant_joints(double top) {
  std::vector<double> j = kRefrigerantJoints;
  j.push_back(top);
  return j;
}

// The tables' values at their first point, every segment joint and their
// upper bound.
const std::vector<Member>& members() {
  static const std::vector<Member> m = {
      {"PTS16", PTS16, PSAT16, {10000, 60000, 200000, 1000000, 3300000, 8400000, 11100000},
       {-71.2144, -43.2795, -18.8506, 24.9043, 69.8546, 115.5540, 131.0773}},
      {"PTS02", PTS02, PSAT02, {610, 20810, 110810, 2090810, 20090810}, {0.188, 60.932, 102.527, 214.671, 366.168}},
      {"PTS04", PTS04, PSAT04, refrigerant_joints(4499416), {-69.3256, 9.5097, 44.5157, 109.5821, 199.4085}},
      {"PTS06", PTS06, PSAT06, refrigerant_joints(4199416), {-106.6473, -41.6156, -12.6014, 41.6210, 113.2004}},
      {"PTS08", PTS08, PSAT08, refrigerant_joints(5199416), {-76.6071, -4.1393, 27.6371, 86.5959, 179.3439}},
      {"PTS10", PTS10, PSAT10, refrigerant_joints(4999416), {-112.2852, -51.5465, -25.1882, 23.3973, 96.2427}},
      {"PTS12", PTS12, PSAT12, refrigerant_joints(3299416), {-82.7465, -9.4259, 22.9077, 83.5047, 146.3150}},
      {"PTS14", PTS14, PSAT14, refrigerant_joints(4199416), {-117.5434, -56.2588, -29.8122, 19.2399, 83.6214}},
  };
  return m;
}

TEST_F(SaturationTemperature, EveryJointValueComesOutAtItsPressure) {
  for (const Member& m : members()) {
    const std::size_t last = m.joints.size() - 1;
    for (std::size_t k = 0; k < last; ++k) {
      EXPECT_NEAR(m.pts(0, 0.0, m.joints[k], kTabs), m.values[k], 1e-5) << m.routine << " " << m.joints[k];
    }
    // Just below the upper bound: the last value, without a message.
    EXPECT_NEAR(m.pts(0, 0.0, std::nextafter(m.joints[last], 0.0), kTabs), m.values[last], 1e-5) << m.routine;
    expect_none();
    // At the upper bound: the last value (held in single precision), with
    // the WARNING naming the routine.
    EXPECT_EQ(m.pts(0, 0.0, m.joints[last], kTabs), static_cast<float>(m.values[last]) + 273.15 - kTabs);
    expect_one("WARNING", std::string("(") + m.routine + " ,   1)",
               "Pressure out of range for saturation temperature function");
    EXPECT_EQ(m.pts(0, 0.0, std::nextafter(m.joints[0], 0.0), kTabs), static_cast<float>(m.values[0]) + 273.15 - kTabs);
    expect_one("WARNING", std::string("(") + m.routine + " ,   1)",
               "Pressure out of range for saturation temperature function");
  }
}

TEST_F(SaturationTemperature, EveryTablePressureGivesItsEntry) {
  // Segment joints included (from the upper segment), last steps included;
  // in kelvin (TABS 0) to within a few ulp of the result.
  namespace data = saturation_temperature_data;
  struct Table {
    double (*pts)(std::int32_t, double, double, double);
    std::span<const QuadraticSegment<float>> segments;
  };
  for (const Table& t : {Table{PTS02, data::kPts02}, Table{PTS04, data::kPts04}, Table{PTS06, data::kPts06},
                         Table{PTS08, data::kPts08}, Table{PTS10, data::kPts10}, Table{PTS12, data::kPts12},
                         Table{PTS14, data::kPts14}, Table{PTS16, data::kPts16}}) {
    for (const QuadraticSegment<float>& s : t.segments) {
      const double h = (s.e - s.s) / (s.n - 1);
      for (std::int32_t j = 0; j < s.n - 1; ++j) {
        const double expected = static_cast<double>(s.v[j]) + 273.15;
        EXPECT_NEAR(t.pts(0, 0.0, s.s + j * h, 0.0), expected, 4e-13) << s.s + j * h;
      }
    }
  }
  expect_none();
}

TEST_F(SaturationTemperature, InvertsTheSaturationPressureEquations) {
  // Every entry is the equation's root, rounded. Ammonia inverts it over its
  // whole table; the refrigerant tables from their second segment on: in
  // their first steps (610 Pa on, 594 Pa apart) the pressure nearly doubles
  // from point to point and the quadratic is off by up to 0.24 K. The water
  // table (roots to 3 decimals) has its coarsest steps (20 kPa from
  // 110.8 kPa) where the curve bends most, which costs up to 0.011 K just
  // above 100 C; its first segment starts from 0.188 C at 610 Pa where the
  // equation's root is -0.035 C.
  for (const Member& m : members()) {
    const std::string name = m.routine;
    const double low = name == "PTS16" ? m.values.front() + 0.01 : m.values[1];
    // The refrigerant tables end less than 1.5 K above Tc, where their
    // saturation-pressure routines stop following the equation.
    const double high = m.values.back() - 1.5;
    double worst = 0.0;
    for (double t = low; t < high; t += 0.037) {
      worst = std::max(worst, std::fabs(m.pts(0, 0.0, m.psat(0.0, kTabs, t), kTabs) - t));
    }
    EXPECT_LT(worst, name == "PTS02" ? 0.012 : name == "PTS16" ? 2e-4 : 3e-4) << m.routine;
  }
  expect_none();
}

TEST_F(SaturationTemperature, BoilingPointsAtOneAtmosphereInAnyUnits) {
  EXPECT_NEAR(PTS02(0, 0.0, 101325.0, kTabs), 100.000, 0.001);
  EXPECT_NEAR(PTS16(0, 0.0, 101325.0, kTabs), -33.332, 0.001);
  // Absolute units, and a pressure relative to one atmosphere.
  EXPECT_NEAR(PTS02(0, 0.0, 101325.0, 0.0), 373.150, 0.001);
  EXPECT_EQ(PTS02(0, 101325.0, 0.0, kTabs), PTS02(0, 0.0, 101325.0, kTabs));
  expect_none();
}

TEST_F(SaturationTemperature, OutOfRangePressuresTakeTheEndValueWithTheWarning) {
  const double last = PTS16(0, 0.0, 11100000.0, kTabs);
  EXPECT_NEAR(last, 131.0773, 1e-5);
  boxes();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  for (double p : {11100000.0, 2e7, kInf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(PTS16(0, 0.0, p, kTabs), last) << p;
    expect_one("WARNING", "(PTS16 ,   1)", "Pressure out of range for saturation temperature function");
  }
  EXPECT_NEAR(PTS16(0, 0.0, 9999.0, kTabs), -71.2144, 1e-5);
  expect_one("WARNING", "(PTS16 ,   1)", "Pressure out of range for saturation temperature function");
  // Inside the lower bound: no message.
  EXPECT_NEAR(PTS16(0, 0.0, 10000.0, kTabs), -71.2144, 1e-5);
  expect_none();
}

}  // namespace
}  // namespace tna
