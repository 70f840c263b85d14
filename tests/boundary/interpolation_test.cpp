// One-variable interpolation in pair tables and one-variable Table arrays:
// Lagrange interpolation reproduces polynomials of its order, the window
// placement, the end values and their warnings, reserved pairs and the
// refusals with their message numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boundary/interpolation.h"
#include "boundary/user_array_store.h"
#include "boundary/user_arrays.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

class Interpolation : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  // The boxes printed since the last call, as "banner reference" lines.
  static std::vector<std::string> messages() {
    std::vector<std::string> m;
    for (const testing::MessageBox& b : testing::boxes_in(printed())) {
      m.push_back(b.banner + " " + b.reference + " " + b.text());
    }
    unit_capture(kStdoutUnit);
    return m;
  }
  testing::UserArrayStore store;
};

std::vector<double> interleaved(const std::vector<double>& x, const std::vector<double>& y) {
  std::vector<double> xy;
  for (std::size_t i = 0; i < x.size(); ++i) xy.insert(xy.end(), {x[i], y[i]});
  return xy;
}

const std::string kOutOfRange = "Value out of range of data";
const std::string kBadOrder = "Bad order for interpolation";

// Samples of a polynomial of degree p at uneven points are reproduced by
// order p inside the table, through pairs and through a Table array alike.
TEST_F(Interpolation, LagrangeOfOrderPReproducesPolynomialsOfDegreeP) {
  const std::vector<double> x = {0.0, 0.5, 1.5, 2.0, 3.5, 4.0, 5.5, 7.0};
  const std::vector<std::function<double(double)>> polynomials = {
      [](double) { return 3.5; }, [](double t) { return 2.0 - 0.75 * t; },
      [](double t) { return 1.0 + t - 0.5 * t * t; }, [](double t) { return -2.0 + t * (0.5 + t * (0.25 - 0.125 * t)); }};
  std::vector<int> pair_tables, tables;
  for (const auto& f : polynomials) {
    std::vector<double> y;
    for (double t : x) y.push_back(f(t));
    pair_tables.push_back(store.pairs(interleaved(x, y)));
    tables.push_back(store.table1(x, y));
  }
  store.build();
  for (int p = 0; p <= 3; ++p) {
    for (double t : {0.2, 0.75, 1.9, 2.6, 3.5, 4.4, 6.8}) {
      const double expected = polynomials[static_cast<std::size_t>(p)](t);
      EXPECT_NEAR(INTRP1(t, pair_tables[static_cast<std::size_t>(p)], p), expected, 1e-13) << "pairs, order " << p << " at " << t;
      EXPECT_NEAR(INTRP1(t, tables[static_cast<std::size_t>(p)], p), expected, 1e-13) << "Table, order " << p << " at " << t;
    }
  }
  EXPECT_TRUE(messages().empty());
}

// Order 2 on five even points: windows of three points; between x2 and x3 the
// window is 1..3 when x - x1 <= x4 - x, else 2..4.
TEST_F(Interpolation, OrderTwoWindowsOnFivePoints) {
  Array1<double> axis(5), pairs(10);
  for (int i = 1; i <= 5; ++i) {
    axis(i) = 2.0 * (i - 1);
    pairs(2 * i - 1) = axis(i);
  }
  struct Case {
    double x;
    std::int64_t first;
    std::int32_t k, code;
  };
  for (const Case& c : {Case{-1, 1, 1, 2}, Case{0, 1, 3, 0}, Case{1, 1, 3, 0}, Case{2, 1, 3, 0}, Case{2.5, 1, 3, 0},
                        Case{3, 1, 3, 0}, Case{3.5, 2, 3, 0}, Case{4, 2, 3, 0}, Case{5, 2, 3, 0}, Case{5.5, 3, 3, 0},
                        Case{6, 3, 3, 0}, Case{8, 3, 3, 0}, Case{9, 5, 1, 2}}) {
    std::int64_t first = 0, first2 = 0;
    std::int32_t k = 0, code = -1, k2 = 0, code2 = -1;
    LSPNT1(axis.all(), 5, 2, c.x, first, k, code);
    LSPNT2(pairs.all(), 5, 2, c.x, first2, k2, code2);
    EXPECT_EQ(first, c.first) << c.x;
    EXPECT_EQ(k, c.k) << c.x;
    EXPECT_EQ(code, c.code) << c.x;
    EXPECT_EQ(first2, first) << c.x;
    EXPECT_EQ(k2, k) << c.x;
  }
}

// x: 1, 2, 4; y: 10, 20, 40.
TEST_F(Interpolation, EndValuesStepsAndTheirWarnings) {
  const int t = store.pairs({1, 10, 2, 20, 4, 40});
  store.build();
  struct Case {
    int order;
    double x, value;
    std::string message;
  };
  const Case cases[] = {
      {0, 1.5, 10, ""},
      {0, 2, 20, ""},
      {0, 1, 10, ""},
      {0, 4, 20, ""},  // order 0 at the last x: the step before it
      {0, 0, 10, "WARNING (INTRP1,   5) " + kOutOfRange},
      {0, 5, 40, "WARNING (INTRP1,   5) " + kOutOfRange},
      {1, 1, 10, "WARNING (LS1INT,   1) " + kOutOfRange},
      {1, 3, 30, ""},
      {1, 4, 40, ""},
      {1, 5, 40, "WARNING (LS1INT,   3) " + kOutOfRange},
      {-1, 3, 20, "WARNING (INTRP1,   4) " + kBadOrder},
      {3, 3, 30, "WARNING (INTRP1,   4) " + kBadOrder},  // three points: order 2 at most
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(INTRP1(c.x, t, c.order), c.value, 1e-12) << "order " << c.order << " at " << c.x;
    const std::vector<std::string> m = messages();
    EXPECT_EQ(m, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << "order " << c.order << " at " << c.x;
  }
}

TEST_F(Interpolation, WindowHoldsAtMostTenPoints) {
  std::vector<double> xy;
  for (int i = 1; i <= 20; ++i) xy.insert(xy.end(), {double(i), double(i * i)});
  const int t = store.pairs(xy);
  store.build();
  EXPECT_NEAR(INTRP1(7.5, t, 9), 56.25, 1e-9);
  EXPECT_TRUE(messages().empty());
  EXPECT_NEAR(INTRP1(7.5, t, 10), 56.25, 1e-9);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTRP1,   4) " + kBadOrder});
}

TEST_F(Interpolation, OnePointTablesGiveTheirOnlyValue) {
  const int t = store.pairs({3, 7});
  store.build();
  struct Case {
    int order;
    double x;
    std::string message;
  };
  for (const Case& c : {Case{2, 3, "WARNING (INTRP1,   4) " + kBadOrder}, Case{2, 1, "WARNING (INTRP1,   5) " + kOutOfRange},
                        Case{2, 5, "WARNING (INTRP1,   5) " + kOutOfRange}, Case{1, 3, "WARNING (LS1INT,   1) " + kOutOfRange},
                        Case{1, 5, "WARNING (LS1INT,   3) " + kOutOfRange}}) {
    EXPECT_EQ(INTRP1(c.x, t, c.order), 7.0) << c.order << " at " << c.x;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message}) << c.order << " at " << c.x;
  }
}

// A pair table of three pairs followed by two reserved pairs whose x is
// undefined: the table ends at its third pair for every order.
TEST_F(Interpolation, ReservedPairsEndTheTable) {
  const double u = undefined_real();
  const int t = store.plain(2, {0, 1, 1, 2, 2, 5, u, 0, u, 0}, {2, 5});
  store.build();
  EXPECT_EQ(INTRP1(1.5, t, 1), 3.5);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(INTRP1(3.0, t, 1), 5.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (LS1INT,   3) " + kOutOfRange});
  // y = 1 + x^2 through the three defined pairs.
  EXPECT_NEAR(INTRP1(1.5, t, 2), 3.25, 1e-15);
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(INTRP1(3.0, t, 2), 5.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTRP1,   5) " + kOutOfRange});
  EXPECT_NEAR(INTRP1(1.5, t, 4), 3.25, 1e-15);  // three defined points: order 2 at most
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTRP1,   4) " + kBadOrder});
}

// Reserved pairs after (100, 5) (250, 35) (380, 15): the step of order 0
// reaches the last defined point, as at every other point below the end of
// the table; orders 1 and 2 end there, beyond it with the end value and
// the warning. Order 2 is the parabola through the three pairs.
TEST_F(Interpolation, ReservedPairsKeepTheStepAtTheLastDefinedPoint) {
  const double u = undefined_real();
  const int t = store.plain(2, {100, 5, 250, 35, 380, 15, u, 0, u, 0}, {2, 5});
  store.build();
  struct Case {
    int order;
    double x, value;
    std::string message;
  };
  const Case cases[] = {
      {0, 379, 35, ""},
      {0, 380, 15, ""},
      {0, 381, 15, ""},
      {1, 379, 15.0 + 20.0 / 130.0, ""},
      {1, 380, 15, ""},
      {1, 381, 15, "WARNING (LS1INT,   3) " + kOutOfRange},
      {2, 379, 278767.0 / 18200.0, ""},
      {2, 380, 15, ""},
      {2, 381, 15, "WARNING (INTRP1,   5) " + kOutOfRange},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(INTRP1(c.x, t, c.order), c.value, 1e-12) << "order " << c.order << " at " << c.x;
    EXPECT_EQ(messages(), c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << "order " << c.order << " at " << c.x;
  }
}

// Two defined pairs and three reserved ones: the search meets an undefined x
// first, and the defined point below it still bounds the step.
TEST_F(Interpolation, StepReachesTheLastDefinedPointBelowReservedPairs) {
  const double u = undefined_real();
  const int t = store.plain(2, {1, 10, 2, 20, u, 0, u, 0, u, 0}, {2, 5});
  store.build();
  for (double x : {2.0, 2.5}) {
    EXPECT_EQ(INTRP1(x, t, 0), 20.0) << x;
    EXPECT_TRUE(messages().empty()) << x;
  }
  EXPECT_EQ(INTRP1(1.5, t, 0), 10.0);
  EXPECT_TRUE(messages().empty());
}

// An undefined first x leaves no window: the first value comes back with
// the out-of-range warning, as on the linear path.
TEST_F(Interpolation, UndefinedFirstXGivesTheFirstValue) {
  const double u = undefined_real();
  const int pairs = store.plain(2, {u, 4, u, 6}, {2, 2});
  const int table = store.table1({u, u}, {4, 6});
  store.build();
  EXPECT_EQ(INTRP1(1.0, pairs, 2), 4.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (INTRP1,   5) " + kOutOfRange});
  EXPECT_EQ(INTRP1(1.0, pairs, 1), 4.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (LS1INT,   1) " + kOutOfRange});
  EXPECT_EQ(INTRP1(1.0, table, 2), 4.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"WARNING (LSINT1,   4) " + kOutOfRange});
}

// Coincident x values in a window: their factors are skipped. Window
// (0, 0), (1, 1), (1, 3) at 0.5: 0.25 * 0 + 0.5 * 1 + 0.5 * 3.
TEST_F(Interpolation, CoincidentPointsReportDivisionByZero) {
  const int pairs = store.pairs({0, 0, 1, 1, 1, 3, 2, 4});
  const int table = store.table1({0, 1, 1, 2}, {0, 1, 3, 4});
  store.build();
  EXPECT_EQ(INTRP1(0.5, pairs, 2), 2.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (INTRP1,   6) Division by zero"});
  EXPECT_EQ(INTRP1(0.5, table, 2), 2.0);
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (LSINT1,   5) Division by zero"});
}

// With order 1 the two kinds of table differ at x1 only: the Table path
// finds x1 inside its window.
TEST_F(Interpolation, TableAndPairPathsDifferOnlyInTheWarningAtTheFirstX) {
  const int pairs = store.pairs({1, 10, 2, 20, 4, 40});
  const int table = store.table1({1, 2, 4}, {10, 20, 40});
  store.build();
  for (int order : {0, 1, 2}) {
    for (double x : {1.0, 1.5, 2.0, 3.0, 4.0, 0.0, 5.0}) {
      const double from_pairs = INTRP1(x, pairs, order);
      const std::vector<std::string> pair_messages = messages();
      EXPECT_EQ(INTRP1(x, table, order), from_pairs) << order << " at " << x;
      const std::vector<std::string> table_messages = messages();
      EXPECT_EQ(pair_messages.size(), table_messages.size() + (order == 1 && x == 1.0 ? 1 : 0)) << order << " at " << x;
    }
  }
}

TEST_F(Interpolation, ArraysThatAreNoOneVariableTableAreRefused) {
  const int wide = store.plain(2, {1, 2, 3, 4, 5, 6}, {3, 2});
  const int flat = store.plain(2, {1, 2, 3, 4});
  const int counts = store.plain(1, {1, 2, 3, 4}, {2, 2});
  const int steps = store.plain(5, {1, 2, 3, 4}, {2, 2});
  const int two_variables = store.table2({1, 2}, {1, 2}, [](double a, double b) { return a + b; });
  store.build();
  struct Case {
    int n;
    std::string message;
  };
  for (const Case& c : {Case{wide, "FAILURE (INTRP1,   3) Wrong dimensions"},
                        Case{flat, "FAILURE (INTRP1,   2) Wrong number of dimensions"},
                        Case{counts, "FAILURE (INTRP1,   8) Wrong arithmetic type"},
                        Case{steps, "FAILURE (INTRP1,   8) Wrong arithmetic type"},
                        Case{two_variables, "FAILURE (INTRP1,   7) Wrong number of dimensions"}}) {
    EXPECT_EQ(INTRP1(1.5, c.n, 1), 0.0) << c.message;
    EXPECT_EQ(messages(), std::vector<std::string>{c.message});
  }
  EXPECT_EQ(testing::exit_code_of([&] { INTRP1(1.5, two_variables + 1, 1); }), 1);
  EXPECT_EQ(messages(), std::vector<std::string>{"FATAL ERROR (APARS ,   1) Invalid array"});
}

TEST_F(Interpolation, TableInterpolationRefusesBadVariablesAndFailedLookups) {
  const int t = store.table2({1, 2}, {1, 2}, [](double a, double b) { return a + b; });
  store.build();
  UserArray a;
  std::int32_t status = 0;
  APARS(t, a, status);
  double value = -1;
  LSINT1(a.value_offset, table_header(a), 4, 1, 0, 0, a.allocated, a.elements, 1.5, value, status);
  EXPECT_EQ(value, 0.0);
  EXPECT_EQ(status, 304);
  EXPECT_EQ(messages(), std::vector<std::string>{"FAILURE (LSINT1,   1) Wrong  number of dimensions"});
  // Row 3 of a table of two rows.
  EXPECT_EQ(testing::exit_code_of([&] {
              LSINT1(a.value_offset, table_header(a), 2, 1, 0, 3, a.allocated, a.elements, 1.5, value, status);
            }),
            1);
  EXPECT_EQ(messages(), (std::vector<std::string>{"FAILURE (LADTAB,   3) Impossible value",
                                                  "FATAL ERROR (LSINT1,   2) Failed in FETCH routine"}));
}

}  // namespace
}  // namespace tna
