#include "fluidprops/lookup_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fluidprops/reported_messages.h"
#include "support/model_builder.h"

namespace tna {
namespace {

constexpr RangeWarning kWarning{"Temperature out of range for test function@", "PTEST1"};
const std::string kSentence = "Temperature out of range for test function";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The values of f at the n points of [s, e].
template <class F>
std::vector<double> sampled(F f, double s, double e, int n) {
  std::vector<double> v;
  for (int j = 0; j < n; ++j) v.push_back(f(s + j * ((e - s) / (n - 1))));
  return v;
}

double quadratic(double x) { return 3.0 + 0.5 * x - 0.02 * x * x; }
double line(double x) { return 2.0 - 0.25 * x; }

// Test-only members held in double. The quadratic table has three segments
// whose steps (1/3, 0.7, 0.25) are not written exactly in binary.
struct QuadraticMember {
  std::vector<double> v1 = sampled(quadratic, 0.0, 1.0, 4);
  std::vector<double> v2 = sampled(quadratic, 1.0, 8.0, 11);
  std::vector<double> v3 = sampled(quadratic, 8.0, 8.5, 3);
  QuadraticSegment<double> segments[3] = {{0.0, 1.0, 4, v1.data()}, {1.0, 8.0, 11, v2.data()},
                                          {8.0, 8.5, 3, v3.data()}};
  QuadraticTable<double> table(StepIndex index) const { return {segments, index}; }
};

struct LinearMember {
  std::vector<double> v1 = sampled(line, 1.0, 4.0, 4);
  std::vector<double> v2 = sampled(line, 4.0, 5.0, 4);
  LinearTable<double> table{1.0, 4, v1.data(), 4.0, 4, v2.data(), 5.0};
};

using TableLookup = testing::ReportedMessages;

TEST_F(TableLookup, QuadraticTableReturnsAQuadraticEverywhereInRangeLastStepsIncluded) {
  const QuadraticMember m;
  for (StepIndex index : {StepIndex::Quotient, StepIndex::Reciprocal}) {
    for (int k = 0; k < 8500; ++k) {
      const double x = k * 0.001;
      EXPECT_NEAR(quadratic_table_lookup(m.table(index), x, 0, kWarning), quadratic(x), 1e-12 * quadratic(x)) << x;
    }
    // Segment ends approached from below, and the first point of each step.
    for (double x : {std::nextafter(1.0, 0.0), std::nextafter(8.0, 0.0), std::nextafter(8.5, 0.0), 1.0 - 1.0 / 3.0,
                     8.0 - 0.7, 8.25}) {
      EXPECT_NEAR(quadratic_table_lookup(m.table(index), x, 0, kWarning), quadratic(x), 1e-12 * quadratic(x)) << x;
    }
  }
  expect_none();
}

TEST_F(TableLookup, QuadraticStencilEndsOnTheSegmentsLastPointWithinItsLastStep) {
  // Values on no quadratic: each stencil gives its own parabola, so the
  // result tells which three points were used.
  const double v1[5] = {1.0, 4.0, 2.0, 8.0, 5.0};
  const double v2[4] = {7.0, 3.0, 9.0, 6.0};
  const QuadraticSegment<double> segments[2] = {{10.0, 18.0, 5, v1}, {18.0, 21.0, 4, v2}};
  for (StepIndex index : {StepIndex::Quotient, StepIndex::Reciprocal}) {
    const QuadraticTable<double> table{segments, index};
    // x = E - h gives V(N - 1); x = S(k+1) gives the next segment's first value.
    EXPECT_NEAR(quadratic_table_lookup(table, 16.0, 0, kWarning), 8.0, 1e-14);
    EXPECT_NEAR(quadratic_table_lookup(table, 18.0, 0, kWarning), 7.0, 1e-14);
    EXPECT_NEAR(quadratic_table_lookup(table, 20.0, 0, kWarning), 9.0, 1e-14);
    // In the last step (16 to 18) the parabola through points 3, 4, 5
    // (x = 14, 16, 18): at 17 it is (-2 + 6*8 + 3*5)/8 = 7.625.
    EXPECT_NEAR(quadratic_table_lookup(table, 17.0, 0, kWarning), 7.625, 1e-14);
    // One step earlier (14 to 16) the stencil is points 3, 4, 5 as well, the
    // first step uses points 1, 2, 3: at 11, (3*1 + 6*4 - 2)/8 = 3.125.
    EXPECT_NEAR(quadratic_table_lookup(table, 15.0, 0, kWarning), (3 * 2.0 + 6 * 8.0 - 5.0) / 8, 1e-14);
    EXPECT_NEAR(quadratic_table_lookup(table, 11.0, 0, kWarning), 3.125, 1e-14);
  }
  expect_none();
}

TEST_F(TableLookup, LinearTableReturnsALinearFunctionFromItsFirstPointToJustBelowItsEnd) {
  const LinearMember m;
  for (int k = 0; k < 4000; ++k) {
    const double x = 1.0 + k * 0.001;
    EXPECT_NEAR(linear_table_lookup(m.table, x, 0, kWarning), line(x), 1e-12 * std::fabs(line(x))) << x;
  }
  const double below_end = std::nextafter(5.0, 0.0);
  EXPECT_NEAR(linear_table_lookup(m.table, below_end, 0, kWarning), line(below_end), 1e-12);
  // The boundary belongs to segment 2, whose first value is held apart.
  const double v1[2] = {1.0, 2.0}, v2[2] = {20.0, 30.0};
  const LinearTable<double> split{0.0, 2, v1, 1.0, 2, v2, 2.0};
  EXPECT_EQ(linear_table_lookup(split, 1.0, 0, kWarning), 20.0);
  EXPECT_EQ(linear_table_lookup(split, 0.5, 0, kWarning), 1.5);
  expect_none();
}

TEST_F(TableLookup, SinglePrecisionTablesHoldTheirDecimalsAsWidenedFloats) {
  static constexpr float v1[3] = {0.6312f, 0.6f, 0.5097f};
  static constexpr float v2[3] = {0.5097f, 0.4f, 0.3292f};
  const LinearTable<float> linear{195.45, 3, v1, 278.05, 3, v2, 363.45};
  EXPECT_EQ(linear_table_lookup(linear, 195.45, 0, kWarning), static_cast<double>(0.6312f));
  EXPECT_NE(linear_table_lookup(linear, 195.45, 0, kWarning), 0.6312);
  static constexpr QuadraticSegment<float> segment[1] = {{0.0, 2.0, 3, v1}};
  EXPECT_EQ(quadratic_table_lookup(QuadraticTable<float>{segment}, 0.0, 0, kWarning), static_cast<double>(0.6312f));
  expect_none();
}

TEST_F(TableLookup, OutsideTheRangeTheEndValueComesWithAWarningOnEveryCall) {
  const QuadraticMember q;
  const LinearMember l;
  struct Case {
    double x;
    double quadratic_end, linear_end;
  };
  const double q_first = q.v1.front(), q_last = q.v3.back(), l_first = l.v1.front(), l_last = l.v2.back();
  for (const Case& c : {Case{-1e-9, q_first, l_first}, Case{-kInf, q_first, l_first}, Case{8.5, q_last, l_last},
                        Case{5.0, quadratic(5.0), l_last}, Case{1e30, q_last, l_last}, Case{kInf, q_last, l_last},
                        Case{kNaN, q_last, l_last}}) {
    // Below 1 (the linear table's start) and at or above 5 (its end) only.
    const bool linear_out = !(c.x >= 1.0 && c.x < 5.0);
    const bool quadratic_out = !(c.x >= 0.0 && c.x < 8.5);
    for (int call = 0; call < 2; ++call) {
      if (quadratic_out) {
        EXPECT_EQ(quadratic_table_lookup(q.table(StepIndex::Quotient), c.x, 0, kWarning), c.quadratic_end) << c.x;
        expect_one("WARNING", "(PTEST1,   1)", kSentence);
      }
      if (linear_out) {
        EXPECT_EQ(linear_table_lookup(l.table, c.x, 0, kWarning), c.linear_end) << c.x;
        expect_one("WARNING", "(PTEST1,   1)", kSentence);
      }
    }
  }
  // The first point is inside.
  EXPECT_EQ(quadratic_table_lookup(q.table(StepIndex::Reciprocal), 0.0, 0, kWarning), q_first);
  EXPECT_EQ(linear_table_lookup(l.table, 1.0, 0, kWarning), l_first);
  expect_none();
}

TEST_F(TableLookup, TheWarningOfANodeEndsWithItsReference) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 4);
  b.submodel("LOOP", 1).thermal_nodes(1, 2).fluid_nodes(30, 31);
  b.build();
  const LinearMember l;
  linear_table_lookup(l.table, 0.0, b.fluid_index(2, 2), kWarning);
  const std::vector<testing::MessageBox> found = boxes();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text(), kSentence + " Node 31 in model LOOP (MAIN:LOOP)");
  // The reference is the message's second part, one blank after the "@":
  // with a single "@" the box continues the problem with it on a line of its own.
  EXPECT_NE(found[0].rows.find("\n@" + std::string(26, ' ') + " Node 31 in model LOOP (MAIN:LOOP)\n"),
            std::string::npos)
      << found[0].rows;
}

}  // namespace
}  // namespace tna
