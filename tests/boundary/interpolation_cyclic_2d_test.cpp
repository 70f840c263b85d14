// Cyclic interpolation (the argument folded into one period) and
// two-variable interpolation in Table arrays: periodicity, the phase fold,
// exactness on bilinear and biquadratic functions, the order limits, the
// order words and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <string>
#include <vector>

#include "boundary/interpolation.h"
#include "boundary/interpolation_cyclic_2d.h"
#include "boundary/user_array_store.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Checks values and diagnostics of cyclic and two-variable interpolation against small arrays with
// hand-computable results. A test adds arrays to the store, which hands back their numbers, then
// calls build() to write them to the global arrays, and only then interpolates by number.
// Diagnostics are read from the captured standard output unit: messages() returns the boxes
// printed so far and starts a new capture, so the order of calls and message checks matters. The
// global state outlives a fixture object and is reset after each test.
class CyclicAnd2d : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  static std::vector<std::string> messages() {
    std::vector<std::string> m;
    for (const testing::MessageBox& b : testing::boxes_in(unit_captured(kStdoutUnit))) {
      m.push_back(b.banner + " " + b.reference + " " + b.text());
    }
    // Restarting the capture drops the boxes just returned; without it the next expectation would
    // see them again.
    unit_capture(kStdoutUnit);
    return m;
  }
  testing::UserArrayStore store;
};

const std::string kOutOfRange = "Value out of range of data";
const std::string kBadOrder = "Bad order for interpolation";

TEST_F(CyclicAnd2d, CyclicValuesRepeatEveryPeriod) {
  // The last pair repeats y = 5 of the first one period later, and the x values span 0 to 100, so
  // every folded argument lies inside the data and no warning is due.
  const int pairs = store.pairs({0, 5, 25, 9, 50, 4, 75, 1, 100, 5});
  const int table = store.table1({0, 25, 50, 75, 100}, {5, 9, 4, 1, 5});
  store.build();
  for (int n : {pairs, table}) {
    for (int order : {0, 1, 2, 3}) {
      // These values and their shifts by 100 and 1000 are exact in binary, so the folded argument
      // is the same number and the results can be compared with EXPECT_EQ.
      for (double t : {0.5, 12.5, 37.0, 62.5, 99.0}) {
        const double v = INTCY1(t, n, order, 100.0, 0.0);
        EXPECT_EQ(INTCY1(t + 100.0, n, order, 100.0, 0.0), v) << n << " order " << order << " at " << t;
        EXPECT_EQ(INTCY1(t - 100.0, n, order, 100.0, 0.0), v) << n << " order " << order << " at " << t;
        EXPECT_EQ(INTCY1(t + 1000.0, n, order, 100.0, 0.0), v) << n << " order " << order << " at " << t;
      }
    }
  }
  EXPECT_TRUE(messages().empty());
}

// Period 10: 23 -> 3, -3 -> 7, 30 -> 0; offset 2.5: 8 -> 0.5.
TEST_F(CyclicAnd2d, PhaseIsTheArgumentFoldedIntoOnePeriod) {
  std::vector<double> xy;
  // Eleven points cover the whole period, both ends included. A square root is not reproduced by
  // order 2, so the test compares with INTRP1 at the phase instead of with the function.
  for (int i = 0; i <= 10; ++i) xy.insert(xy.end(), {double(i), std::sqrt(double(i))});
  const int t = store.pairs(xy);
  store.build();
  for (const auto& [x, offset, phase] : {std::tuple{23.0, 0.0, 3.0}, std::tuple{-3.0, 0.0, 7.0},
                                         std::tuple{30.0, 0.0, 0.0}, std::tuple{8.0, 2.5, 0.5}, std::tuple{-7.5, 0.0, 2.5}}) {
    EXPECT_EQ(INTCY1(x, t, 2, 10.0, offset), INTRP1(phase, t, 2)) << x << " + " << offset;
  }
}

// Five pairs are stored, three declared: the cycle uses the declared ones.
TEST_F(CyclicAnd2d, CyclicInterpolationUsesTheDeclaredPairs) {
  const int t = store.plain(2, {0, 0, 1, 10, 2, 20, 3, 30, 4, 40}, {2, 3});
  store.build();
  // INTRP1 reads on into the stored pairs beyond the extent: 2.5 lies midway between (2, 20) and
  // (3, 30).
  EXPECT_EQ(INTRP1(2.5, t, 1), 25.0);
  // Period 4 leaves 2.5 unchanged, but the third and last declared pair is (2, 20), so its value
  // is held and the warning follows.
  EXPECT_EQ(INTCY1(2.5, t, 1, 4.0, 0.0), 20.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (LS1INT,   3) " + kOutOfRange});
}

TEST_F(CyclicAnd2d, CyclicRefusalsCarryTheirNumbers) {
  const int good = store.pairs({0, 1, 1, 2});
  const int flat = store.plain(2, {1, 2, 3, 4});
  const int wide = store.plain(2, {1, 2, 3, 4, 5, 6}, {3, 2});
  const int counts = store.plain(1, {1, 2, 3, 4}, {2, 2});
  const int two_variables = store.table2({1, 2}, {1, 2}, [](double a, double b) { return a + b; });
  store.build();
  struct Case {
    int n;
    double period;
    std::string message;
  };
  // Each case has a single defect: the refused arrays come with a valid period, the refused
  // periods with a valid pair table. NaN must fail too, although it compares false with
  // everything, including period <= 0.
  for (const Case& c : {Case{flat, 1, "FAILURE (INTCY1,   2) Wrong number of dimensions"},
                        Case{wide, 1, "FAILURE (INTCY1,   3) Wrong dimensions"},
                        Case{two_variables, 1, "FAILURE (INTCY1,   7) Wrong number of dimensions"},
                        Case{counts, 1, "FAILURE (INTCY1,   8) Wrong arithmetic type"},
                        Case{good, 0, "FAILURE (INTCY1,   9) Period for cyclic interpolation is not positive"},
                        Case{good, -2, "FAILURE (INTCY1,   9) Period for cyclic interpolation is not positive"},
                        Case{good, std::numeric_limits<double>::quiet_NaN(),
                             "FAILURE (INTCY1,   9) Period for cyclic interpolation is not positive"}}) {
    EXPECT_EQ(INTCY1(-0.5, c.n, 1, c.period, 0.0), 0.0) << c.message;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  }
}

// The warnings and the division by zero of the cyclic and two-variable paths
// carry their own routines and numbers.
TEST_F(CyclicAnd2d, CyclicAndTwoVariableWarningsCarryTheirNumbers) {
  const int pairs = store.pairs({0, 1, 4, 3});
  const int coincident = store.pairs({0, 0, 1, 1, 1, 3, 2, 4});
  const int rows = store.table2({1, 1, 2}, {0, 1}, [](double a, double b) { return a + b; });
  store.build();
  // Two points allow order 1 at most: 1 + (3 - 1) * 2 / 4 = 2.
  EXPECT_EQ(INTCY1(2, pairs, 5, 10, 0), 2.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTCY1,   4) " + kBadOrder});
  // The period is longer than the data: phase 6 is within 0 to 10 but past the last x = 4, so the
  // last value 3 is held.
  EXPECT_EQ(INTCY1(6, pairs, 0, 10, 0), 3.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTCY1,   5) " + kOutOfRange});
  EXPECT_EQ(INTCY1(10.5, coincident, 2, 10, 0), 2.0);  // the window (0, 0), (1, 1), (1, 3) at 0.5
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (INTCY1,   6) Division by zero"});
  // Order 2 takes all three rows. Each has only two columns, which gives one order warning per
  // row; combining the rows then meets x1 = 1 twice and reports the division by zero.
  INTRP2(1.5, 0.5, rows, 2);
  // The extra parentheses keep the commas of the braced list from splitting the macro's arguments.
  EXPECT_EQ(messages(), (std::vector<std::string>{"WARNING (LSINT1,   3) " + kBadOrder, "WARNING (LSINT1,   3) " + kBadOrder,
                                                  "WARNING (LSINT1,   3) " + kBadOrder,
                                                  "FAILURE (LSINT2,   4) Division by zero"}));
}

// f = 2 + 3 x1 - x2 + 0.5 x1 x2 on an uneven 3 x 4 grid; order 2 also on
// f + x1^2 x2^2 - x2^2 (quadratic in each variable).
TEST_F(CyclicAnd2d, TwoVariableInterpolationIsExactOnItsOrder) {
  const std::vector<double> x1 = {0, 1, 3}, x2 = {-1, 0, 2, 5};
  const auto bilinear = [](double a, double b) { return 2 + 3 * a - b + 0.5 * a * b; };
  const auto biquadratic = [&](double a, double b) { return bilinear(a, b) + a * a * b * b - b * b; };
  const int t1 = store.table2(x1, x2, bilinear);
  const int t2 = store.table2(x1, x2, biquadratic);
  store.build();
  // Both lists include the end values of their axis, which count as inside the data and must not
  // warn.
  for (double a : {0.0, 0.25, 1.0, 2.2, 3.0}) {
    for (double b : {-1.0, -0.5, 1.0, 3.3, 5.0}) {
      EXPECT_NEAR(INTRP2(a, b, t1, 1), bilinear(a, b), 1e-12) << a << ", " << b;
      // The tolerance is wider because the values are larger, up to 213.5 at (3, 5).
      EXPECT_NEAR(INTRP2(a, b, t2, 2), biquadratic(a, b), 1e-11) << a << ", " << b;
    }
  }
  EXPECT_TRUE(messages().empty());
}

// Corners f(1, 10) = 1, f(1, 20) = 2, f(2, 10) = 3, f(2, 20) = 5.
TEST_F(CyclicAnd2d, TwoVariableValuesOutsideTheDataHoldTheEndRowOrColumn) {
  const int t = store.table2({1, 2}, {10, 20}, [](double a, double b) {
    return a == 1 ? (b == 10 ? 1.0 : 2.0) : (b == 10 ? 3.0 : 5.0);
  });
  store.build();
  EXPECT_EQ(INTRP2(1.5, 15, t, 1), (1.0 + 2.0 + 3.0 + 5.0) / 4);
  EXPECT_TRUE(messages().empty());
  // Only x1 is out of range, hence a single LSINT2 warning; within the row, 15 gives (1 + 2) / 2.
  EXPECT_EQ(INTRP2(0.0, 15, t, 1), 1.5);  // along the first row
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (LSINT2,   3) " + kOutOfRange});
  // x1 = 2 is still in range, so both rows are evaluated at 25 and each warns, holding 2 and 5;
  // the weight at x1 = 2 falls wholly on the second.
  EXPECT_EQ(INTRP2(2.0, 25, t, 1), 5.0);  // the last values of both rows of the window
  EXPECT_EQ(messages(), (std::vector<std::string>{"WARNING (LSINT1,   4) " + kOutOfRange,
                                                  "WARNING (LSINT1,   4) " + kOutOfRange}));
  // Order 5 is taken as 2 (two points: limited once more by the data);
  // order -1 as 0: the grid point at or below.
  EXPECT_EQ(INTRP2(1.5, 15, t, 5), 2.75);
  // One warning from INTRP2 for 5 to 2, one from LSINT2 for the two rows, and one from LSINT1 for
  // each row's two columns. What remains is order 1, hence the centre value 2.75 again.
  EXPECT_EQ(messages(), (std::vector<std::string>{"WARNING (INTRP2,   2) " + kBadOrder, "WARNING (LSINT2,   2) " + kBadOrder,
                                                  "WARNING (LSINT1,   3) " + kBadOrder,
                                                  "WARNING (LSINT1,   3) " + kBadOrder}));
  // The step goes down to x1 = 1 and x2 = 10 however close the next grid point is.
  EXPECT_EQ(INTRP2(1.9, 19, t, -1), 1.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTRP2,   1) " + kBadOrder});
}

// Order words (2, 1): the first argument belongs to table variable 2.
TEST_F(CyclicAnd2d, OrderWordsSwapTheArguments) {
  // The factor 10 makes the variables distinguishable: 1.5 + 10 * 0.25 = 4, whereas unswapped
  // arguments (0.25, 1.5) would hold x2 at 1 and give 10.25.
  const auto f = [](double a, double b) { return a + 10 * b; };
  const int plain = store.table2({0, 1, 2}, {0, 1}, f);
  const int swapped = store.table2({0, 1, 2}, {0, 1}, f, {2, 1});
  store.build();
  EXPECT_NEAR(INTRP2(1.5, 0.25, plain, 1), 4.0, 1e-14);
  EXPECT_NEAR(INTRP2(0.25, 1.5, swapped, 1), 4.0, 1e-14);
}

TEST_F(CyclicAnd2d, TwoVariableInterpolationRefusesOtherArrays) {
  const int reals = store.plain(2, {1, 2, 3, 4}, {2, 2});
  const int one_variable = store.table1({1, 2}, {3, 4});
  const int counts = store.plain(1, {1, 2});
  const int repeated_order = store.table2({1, 2}, {1, 2}, [](double a, double b) { return a + b; }, {1, 1});
  store.build();
  // A real array without a Table header and a Table of one variable are refused with the value 0,
  // and the run continues.
  EXPECT_EQ(INTRP2(1, 1, reals, 1), 0.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (INTRP2,   4) Wrong arithmetic type"});
  EXPECT_EQ(INTRP2(1, 1, one_variable, 1), 0.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (INTRP2,   5) Wrong number of dimensions"});
  // Order words that are not 1 and 2 cannot place the arguments.
  EXPECT_EQ(testing::exit_code_of([&] { INTRP2(1, 1, repeated_order, 1); }), 1);
  EXPECT_EQ(messages(), std::vector<std::string>{"FATAL ERROR (INTRP2,   3) Failed in FETCH routine"});
  // An integer array ends the run instead: ATYPR reports the type first, then INTRP2 stops with
  // exit code 1.
  EXPECT_EQ(testing::exit_code_of([&] { INTRP2(1, 1, counts, 1); }), 1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"FAILURE (ATYPR ,   1) Wrong arithmetic type",
                                                  "FATAL ERROR (INTRP2,   3) Failed in FETCH routine"}));
}

}  // namespace
}  // namespace tna
