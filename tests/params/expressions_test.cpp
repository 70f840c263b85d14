// Parameter expressions: the language the stack machine accepts (left to
// right at every level, unary minus a factor, brackets closed at the end),
// its failures and their messages, integer arithmetic, and literals read as
// F40.0 reads them.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "params/expressions.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

class Expressions : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  static std::string printed() { return unit_captured(kStdoutUnit); }
};

// An expression read as a real and as an integer, with both values.
struct BothCase {
  std::string text;
  double real;
  std::int32_t integer;
};

void expect_both(const BothCase& c) {
  double v = -999.0;
  std::int32_t status = -1, iv = -999;
  PARRGT(c.text, v, status);
  EXPECT_EQ(status, 0) << c.text;
  EXPECT_EQ(v, c.real) << c.text;
  PARIGT(c.text, iv, status);
  EXPECT_EQ(status, 0) << c.text;
  EXPECT_EQ(iv, c.integer) << c.text;
}

TEST_F(Expressions, RealValuesFollowTheStatedLanguage) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"2**3**2", 64.0},   {"-2**2", -4.0},     {"8/2/2", 2.0},      {"1-(2)-3", -4.0},  {"1+2)*3", 9.0},
      {"2*-3", -6.0},      {"2-+3", -1.0},      {"2--3", 5.0},       {"-(2+3)", -5.0},   {"2**(-3)", 0.125},
      {"(1+2", 3.0},       {"()", 0.0},         {"((1+2", 3.0},      {"2+3*4", 14.0},    {"2*3+4*5", 26.0},
      {"1.5E+3", 1500.0},  {"2d-1", 0.2},       {"10", 10.0},        {" 1 + 2 ", 3.0},   {"1e2/4", 25.0},
      {"(2+3)*(4-1)", 15.0}, {"-3", -3.0},      {"+3", 3.0},         {"2*(3+(4-1)*2)", 18.0},
      {"1-2-3", -4.0},     {"(2)**3", 8.0},     {"1.0D0", 1.0},      {".5", 0.5},
  };
  for (const Case& c : cases) {
    double v = -999.0;
    std::int32_t status = -1;
    PARRGT(c.text, v, status);
    EXPECT_EQ(status, 0) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(printed(), "");
}

// A minus right after "*" or "/" belongs to the operand that follows: a
// number, a bracketed group or a power. Elsewhere it stays a factor of -1.
TEST_F(Expressions, RealMinusAfterAProductOrQuotientNegatesTheNextOperand) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"1/-4", -0.25},       {"3/-2", -1.5},    {"12/-3/2", -2.0},   {"1/-(2+2)*8", -2.0}, {"8/-2**2", -2.0},
      {"2*3/-4", -1.5},      {"1+6/-4", -0.5},  {"1/-4-1", -1.25},   {"-6/-4", 1.5},       {"(1+1)/-4", -0.5},
      {"12/-(3)/2", -2.0},   {"1/--4", 0.25},   {"1/-+4", -0.25},    {"2*--3", 6.0},
      {"2*-3", -6.0},        {"2--3", 5.0},     {"-(2+3)*2", -10.0}, {"-2**2", -4.0},      {"2*-3**2", -18.0},
  };
  for (const Case& c : cases) {
    double v = -999.0;
    std::int32_t status = -1;
    PARRGT(c.text, v, status);
    EXPECT_EQ(status, 0) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(printed(), "");
}

// A power whose exponent is in brackets is applied before the operator that
// follows the closing bracket, as "**" binds above everything else; the
// powers still run left to right, and an unbracketed negative exponent still
// fails.
TEST_F(Expressions, BracketedExponentsBindBeforeTheNextOperator) {
  const BothCase cases[] = {
      {"2**(1+1)-1", 3.0, 3},     {"2**(3)*4", 32.0, 32},    {"4/2**(1)/2", 1.0, 1},     {"2**(-3)*-4", -0.5, 0},
      {"2**(2)*-4", -16.0, -16},  {"2**(1+1)**2", 16.0, 16}, {"2**(3)+2**(2)", 12.0, 12}, {"2**(2)/8", 0.5, 0},
      {"2**(3)-(1)", 7.0, 7},     {"2**((1+1))-1", 3.0, 3},  {"2**(3**(2))-1", 511.0, 511}, {"-2**(2)+1", -3.0, -3},
      {"1+2**(2))*3", 15.0, 15},  {"(2**(2)+1", 5.0, 5},     {"3*2**(2)-(1-2)", 13.0, 13},
  };
  for (const BothCase& c : cases) expect_both(c);
  EXPECT_EQ(printed(), "");
  for (const char* text : {"2**-3", "2**(3)(4)", "2**(1)2"}) {
    double v = 0.0;
    std::int32_t status = 0, iv = 0;
    PARRGT(text, v, status);
    EXPECT_EQ(status, 2) << text;
    PARIGT(text, iv, status);
    EXPECT_NE(status, 0) << text;
  }
}

// A "+" or "-" after a closing bracket is a binary operator: the products
// waiting before the bracket are applied first, and the stack shrinks as it
// does for sums without brackets. An empty bracket is the value 0 wherever it
// stands. The stated values of the language are kept beside them.
TEST_F(Expressions, SumsAfterABracketAndEmptyBracketsInRealsAndIntegers) {
  const BothCase cases[] = {
      {"100-2*(3+4)+1", 87.0, 87}, {"2-3*(4)+5", -5.0, -5},   {"1-2*(3)-4", -9.0, -9},   {"10-6/(2)-1", 6.0, 6},
      {"2*(3)+(4)-1", 9.0, 9},     {"-(5)+(3)-1", -3.0, -3},  {"2*-(3)+1", -5.0, -5},    {"7/(2)-1", 2.5, 2},
      {"2**(2)*(3)+1", 13.0, 13},  {"(2)*(3)-(4)*(5)", -14.0, -14},                      {"((2)*(3)+1)*2", 14.0, 14},
      {"2*()+1", 1.0, 1},          {"2+()*3", 2.0, 2},        {"-()+2", 2.0, 2},         {"2*()", 0.0, 0},
      {"(())", 0.0, 0},            {"()", 0.0, 0},            {"(", 0.0, 0},             {"(1+2", 3.0, 3},
      {"1+2)*3", 9.0, 9},          {"1-(2)-3", -4.0, -4},     {"2**3**2", 64.0, 64},     {"-2**2", -4.0, -4},
      {"-(2+3)", -5.0, -5},        {"2--3", 5.0, 5},          {"2-+3", -1.0, -1},        {"2**(1+1)-1", 3.0, 3},
      {"12/-3/2", -2.0, -2},
  };
  for (const BothCase& c : cases) expect_both(c);
  // Thirty bracketed terms need no more stack than thirty plain ones.
  BothCase sum{"2*(1)", 60.0, 60}, difference{"2*(1)", -56.0, -56};
  for (int k = 1; k < 30; ++k) {
    sum.text += "+2*(1)";
    difference.text += "-2*(1)";
  }
  expect_both(sum);
  expect_both(difference);
  EXPECT_EQ(printed(), "");
}

// An operator with no operand after it (another operator or a ")" follows)
// is refused as "2*/3" is; when only brackets follow, the text ends with an
// operator. Integer step failures carry their own code. Both evaluators say
// why in one FAILURE box.
TEST_F(Expressions, OperatorsWithoutAnOperandAreRefused) {
  struct Case {
    const char* text;
    std::int32_t real;
    std::int32_t integer;
  };
  const Case cases[] = {
      {"-*3", 2, 3},  {"2*-*3", 2, 3}, {"5--*2", 2, 3}, {"2*+*3", 2, 3}, {"2+/3", 2, 3}, {"(2+)*3", 2, 3},
      {"(2*)+1", 2, 3}, {"(-)", 1, 1},  {"(2+)", 1, 1},  {"(2+))(", 1, 1}, {"-*", 1, 1},  {"()()", 2, 1},
      {"2*/3", 2, 3}, {"*3", 2, 3},    {"(2)(3)", 2, 1}, {"(2)(", 2, 1}, {"2+", 1, 1},   {"2*(", 1, 1},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    double v = 0.0;
    std::int32_t status = 0, iv = 0;
    PARRGT(c.text, v, status);
    EXPECT_EQ(status, c.real) << c.text;
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u) << c.text;
    unit_capture(kStdoutUnit);
    PARIGT(c.text, iv, status);
    EXPECT_EQ(status, c.integer) << c.text;
    // Where the real evaluator finds the text ending with an operator, so
    // does the integer one; every other refusal names the text.
    const std::string message =
        c.real == 1 ? "Illegal expression - ends with an operator" : std::string("Unable to interpret expression@") + c.text;
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u) << c.text;
    testing::expect_one_box(printed(), message, "FAILURE", "(PARIGT,   " + std::to_string(c.integer) + ")");
  }
}

// Division by zero and overflow are not caught inside the arithmetic: the
// value that would be stored is refused when it is not finite, as a literal
// that is no real is.
TEST_F(Expressions, RealValuesThatAreNotFiniteAreRefused) {
  for (const char* text : {"0/0", "1e308*10", "10**400", "1/0", "-1/0", "(1e200)**2", "1e308+1e308", "(-1)**(0.5)"}) {
    unit_capture(kStdoutUnit);
    double v = 0.0;
    std::int32_t status = 0;
    PARRGT(text, v, status);
    EXPECT_EQ(status, kNotFinite) << text;
    testing::expect_one_box(printed(), std::string("Assigned value is not recognised as a real@") + text, "FAILURE",
                            "(PARRGT,   3)");
  }
  // Only the value is tested: an infinite part of a finite result is kept.
  double v = -1.0;
  std::int32_t status = -1;
  PARRGT("1/(1/0)", v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 0.0);
}

TEST_F(Expressions, RealFailuresAndTheirMessages) {
  struct Case {
    const char* text;
    std::int32_t status;
    const char* message;
    const char* reference;
  };
  const Case cases[] = {
      {"2**-3", 2, "Unable to interpret expression@2**-3", "(PARRGT,   2)"},
      {"2(3)", 2, "Unable to interpret expression@2(3)", "(PARRGT,   2)"},
      {"(2)(3)", 2, "Unable to interpret expression@(2)(3)", "(PARRGT,   2)"},
      {"(2)3", 2, "Unable to interpret expression@(2)3", "(PARRGT,   2)"},
      {"2 * / 3", 2, "Unable to interpret expression@2*/3", "(PARRGT,   2)"},
      {"*3", 2, "Unable to interpret expression@*3", "(PARRGT,   2)"},
      {"(2 + ) * 3", 2, "Unable to interpret expression@(2+)*3", "(PARRGT,   2)"},
      {"(2+)", 1, "Illegal expression - ends with an operator", "(PARRGT,   1)"},
      {"   ", 2, "Unable to interpret expression@", "(PARRGT,   2)"},
      {"2+", 1, "Illegal expression - ends with an operator", "(PARRGT,   1)"},
      {"2*(", 1, "Illegal expression - ends with an operator", "(PARRGT,   1)"},
      {"1,5", 2, "Assigned value is not recognised as a real@1,5", "(PARRVL,   2)"},
      {"1.2.3", 3, "Assigned value is not recognised as a real@1.2.3", "(PARRVL,   3)"},
      {"INF", 3, "Assigned value is not recognised as a real@INF", "(PARRVL,   3)"},
      {"NAN*2", 3, "Assigned value is not recognised as a real@NAN", "(PARRVL,   3)"},
      {"0x1p3", 3, "Assigned value is not recognised as a real@0x1p3", "(PARRVL,   3)"},
      {"1E", 3, "Assigned value is not recognised as a real@1E", "(PARRVL,   3)"},
      {"1e999", 3, "Assigned value is not recognised as a real@1e999", "(PARRVL,   3)"},
      {"12345678901234567890123456789012345678901", 1, "Assigned value can be no longer than 40 characters",
       "(PARRVL,   1)"},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    double v = 0.0;
    std::int32_t status = 0;
    PARRGT(c.text, v, status);
    EXPECT_EQ(status, c.status) << c.text;
    const std::string out = printed();
    EXPECT_EQ(testing::boxes_in(out).size(), 1u) << c.text << "\n" << out;
    testing::expect_one_box(out, c.message, "FAILURE", c.reference);
  }
}

TEST_F(Expressions, TwentyStackEntriesAreEnoughAndTwentyOneAreRefused) {
  std::string twenty = "2";
  for (int k = 1; k < 20; ++k) twenty += "*1";
  double v = 0.0;
  std::int32_t status = -1, iv = 0;
  PARRGT(twenty, v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 2.0);
  PARIGT(twenty, iv, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(iv, 2);
  const std::string twenty_one = twenty + "*1";
  PARRGT(twenty_one, v, status);
  EXPECT_EQ(status, 2);
  PARIGT(twenty_one, iv, status);
  EXPECT_EQ(status, 2);
  // Nested brackets take an entry each.
  PARRGT(std::string(21, '(') + "1", v, status);
  EXPECT_EQ(status, 2);
}

TEST_F(Expressions, IntegerValuesTruncateAndTheirFailures) {
  struct Case {
    const char* text;
    std::int32_t status;
    std::int32_t value;
  };
  const Case cases[] = {
      {"7/2", 0, 3},      {"-7/2", 0, -3},       {"2**10", 0, 1024},  {"3**(-1)", 0, 0},  {"1**(-5)", 0, 1},
      {"(-1)**(-3)", 0, -1}, {"(-1)**(-2)", 0, 1}, {"2**3**2", 0, 64}, {"1+2)*3", 0, 9},  {"2147483647", 0, 2147483647},
      {"-2147483647-1", 0, -2147483647 - 1}, {"0**0", 0, 1},
  };
  for (const Case& c : cases) {
    std::int32_t v = -999, status = -1;
    PARIGT(c.text, v, status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(printed(), "");
}

// A failed stack step keeps its own code as the status and is reported with
// the text as it stands, numbered by that code: a statement that meets one
// is refused with its reason, never silently.
TEST_F(Expressions, IntegerStackFailuresAreReportedWithTheirText) {
  std::string twenty_one = "2";
  for (int k = 1; k <= 20; ++k) twenty_one += "*1";
  struct Case {
    std::string text;
    std::int32_t status;
  };
  const Case cases[] = {
      {"3**-1", 1}, {"2**-3", 1}, {"()()", 1}, {"2(3)", 2}, {twenty_one, 2}, {std::string(21, '(') + "1", 2},
      {"*3", 3},    {"-*3", 3},   {"(2+)*3", 3},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    std::int32_t v = -999, status = -1;
    PARIGT(c.text, v, status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(v, -999) << c.text;
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u) << c.text;
    testing::expect_one_box(printed(), "Unable to interpret expression@" + c.text, "FAILURE",
                            "(PARIGT,   " + std::to_string(c.status) + ")");
  }
}

// The same in integers, each quotient truncated towards zero.
TEST_F(Expressions, IntegerMinusAfterAProductOrQuotientNegatesTheNextOperand) {
  struct Case {
    const char* text;
    std::int32_t value;
  };
  const Case cases[] = {
      {"7/-2", -3},        {"12/-3/2", -2},   {"100/-7/2", -7},   {"8/-(2+2)*3", -6}, {"9/-2**2", -2},
      {"-7/-2", 3},        {"7/-2*2", -6},    {"1+7/-2", -2},     {"2*--3", 6},
      {"2*-3", -6},        {"2--3", 5},       {"-(2+3)*2", -10},  {"-2**2", -4},
  };
  for (const Case& c : cases) {
    std::int32_t v = -999, status = -1;
    PARIGT(c.text, v, status);
    EXPECT_EQ(status, 0) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  EXPECT_EQ(printed(), "");
}

TEST_F(Expressions, IntegerArithmeticWithoutA32BitResultIsRefused) {
  for (const char* text : {"2147483647+1", "65536*65536", "1/0", "0**(-1)", "2**31", "-(-2147483647-1)", "7/(2-2)"}) {
    unit_capture(kStdoutUnit);
    std::int32_t v = 0, status = 0;
    PARIGT(text, v, status);
    EXPECT_EQ(status, 2) << text;
    testing::expect_one_box(printed(), std::string("Unable to interpret expression@") + text, "FAILURE",
                            "(PARIGT,   2)");
  }
}

TEST_F(Expressions, IntegerLiteralsAreDigitsThatFit32Bits) {
  struct Case {
    const char* text;
    std::int32_t status;
  };
  for (const Case& c : {Case{"1.0", 1}, Case{"4294967297", 1}, Case{"2 + 3", 1}, Case{"12A", 1}}) {
    unit_capture(kStdoutUnit);
    std::int32_t v = 0, status = 0;
    PARIGT(c.text, v, status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(testing::boxes_with(printed(), "Assigned value is not recognised as an integer@").size(), 1u) << c.text;
  }
  unit_capture(kStdoutUnit);
  std::int32_t v = 0, status = 0;
  PARIGT("2+", v, status);
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Illegal expression - ends with an operator", "FAILURE", "(PARIGT,   1)");
  PARIGT("  ", v, status);
  EXPECT_EQ(status, 2);
}

TEST_F(Expressions, ScaleProductsThatAreNotFiniteAreLeftUnstored) {
  double x = 10.0;
  EXPECT_TRUE(scale_finite(x, 1e300));
  EXPECT_EQ(x, 1e301);
  EXPECT_FALSE(scale_finite(x, 1e10));
  EXPECT_EQ(x, 1e301);
  EXPECT_FALSE(scale_finite(x, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_EQ(x, 1e301);
  report_scale_not_finite(1e308, "PARSNR", 2);
  testing::expect_one_box(printed(), "Scaled value is not a finite real@Factor 1e+308", "FAILURE", "(PARSNR,   2)");
}

TEST_F(Expressions, ScaleFactorsAreSingleRealLiterals) {
  double v = 0.0;
  std::int32_t status = -1;
  PARRVL("-2.5", v, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, -2.5);
  PARRVL("2*3", v, status);
  EXPECT_EQ(status, 3);
  PARRVL("", v, status);  // no factor at all
  EXPECT_EQ(status, 3);
  testing::expect_one_box(printed(), "Assigned value is not recognised as a real@2*3", "FAILURE", "(PARRVL,   3)");
}

}  // namespace
}  // namespace tna
