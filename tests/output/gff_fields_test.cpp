/*
 * Checks the helpers that turn single values into GFF fields and join fields into a line. SETVU
 * and gff_quoted_field each fill one 26-character field, and STRSPC trims a row of fields and sets
 * them side by side with blanks between. Outputs are filled with question marks beforehand, so a
 * comparison over the full width also shows that the rest was blanked.
 */
#include "output/gff_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "output/gff_fixture.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

class GffFields : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_run_state(); }
  void TearDown() override { testing::reset_run_state(); }
};

// Joins 4-character elements into an output of `capacity` characters.
std::pair<std::string, std::int32_t> join(std::vector<std::string> elements, std::size_t capacity = 20) {
  std::string packed;
  for (const std::string& e : elements) packed += padded(e, 4);
  std::string out(capacity, '?');
  std::int32_t outlen = -1;
  // The elements lie end to end in packed, 4 characters apart, which is why short ones are padded
  // first.
  STRSPC(TextSlice(packed.data(), static_cast<std::int64_t>(elements.size()), 4),
         static_cast<std::int32_t>(elements.size()), out, outlen);
  return {out, outlen};
}

TEST_F(GffFields, JoinTrimsEachTextAndSeparatesWithSingleBlanks) {
  struct Case {
    std::vector<std::string> elements;
    std::string text;
    std::int32_t outlen;
  };
  // A blank element after the first adds nothing, not even a separator. A blank first element
  // counts as one blank, so " ab " after it gives that blank, a separator and "ab": length 4. In
  // the padded output an empty and a one-blank result look alike, so outlen has to tell them
  // apart.
  const Case cases[] = {
      {{" 12 ", "    ", "x   "}, "12 x", 4},
      {{"    "}, " ", 1},
      {{"    ", "    "}, " ", 1},
      {{"    ", " ab "}, "  ab", 4},  // a blank first field makes the next follow two blanks
      {{"a b ", "  c "}, "a b c", 5},
      {{}, "", 0},
  };
  for (const Case& c : cases) {
    const auto [out, outlen] = join(c.elements);
    EXPECT_EQ(outlen, c.outlen) << c.text;
    EXPECT_EQ(out, padded(c.text, 20)) << c.text;
  }
}

TEST_F(GffFields, AnElementAsLongAsTheOutputIsRefusedEvenFirst) {
  unit_capture(kStdoutUnit);
  const int code = testing::exit_code_of([] { join({"abcd"}, 4); });
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  EXPECT_EQ(code, 1);
  testing::expect_one_box(printed, " Size of output buffer too small.   Current length =      4", "FATAL ERROR",
                          "(STRSPC,   1)");
  // One character more and it fits.
  EXPECT_EQ(join({"abcd"}, 5).second, 4);
}

std::string setvu(const std::string& format, double value) {
  std::string field(26, '?');
  SETVU(Format(format), value, field);
  return field;
}

TEST_F(GffFields, RealsFollowTheZeroAndUndefinedRulesThenTheRealFormat) {
  double marked_high = 123.456;  // the marker in the first word, anything in the second
  make_undefined(marked_high);
  double nan_unmarked = std::numeric_limits<double>::quiet_NaN();
  // Makes sure the NaN case below tests the real format and not the undefined marker.
  ASSERT_FALSE(SLUNDF(nan_unmarked));
  struct Case {
    std::string format;
    double value;
    std::string field;
  };
  // G12.6 keeps six significant digits: 293.15 is printed with three decimals and followed by four
  // blanks, and 1.0e-5 falls below 0.1 and takes the exponent form. Both zeros skip the format,
  // whichever sign they have. Blanks inside the field stay, as trimming is left to the join.
  const Case cases[] = {
      {"(G12.6)", 0.0, "0.0"},
      {"(G12.6)", -0.0, "0.0"},
      {"(1PE13.6)", -0.0, "0.0"},
      {"(G12.6)", undefined_real(), "NULL"},
      {"(G12.6)", marked_high, "NULL"},
      {"(G12.6)", 1.0e-5, "0.100000E-04"},
      {"(G12.6)", 0.5, "0.500000    "},
      {"(G12.6)", 293.15, " 293.150    "},
      {"(1PE13.6 )", 293.15, " 2.931500E+02"},
      {"(G12.6)", nan_unmarked, "         NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(setvu(c.format, c.value), padded(c.field, 26)) << c.format << c.value;
}

TEST_F(GffFields, ARealWiderThanItsFieldEndsTheRun) {
  unit_capture(kStdoutUnit);
  // E30.20 asks for 30 characters, four more than the field has.
  const int code = testing::exit_code_of([] { setvu("(E30.20)", 1.5); });
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  EXPECT_EQ(code, 1);
  const auto boxes = testing::boxes_with(printed, "Error writing data for VARNOK neutral file : Fortran IO status = ");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].reference, "(SETVU,   3)");
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
}

// An empty or all-blank text becomes a quoted single blank, so the line keeps its number of
// fields. The two quotes bring a 24-character label to exactly 26.
TEST_F(GffFields, QuotedTextsLoseOuterBlanksAndKeepInnerOnes) {
  const std::pair<std::string, std::string> cases[] = {
      {"  A  B  ", "\"A  B\""},
      {"", "\" \""},
      {std::string(24, ' '), "\" \""},
      {std::string(24, 'L'), "\"" + std::string(24, 'L') + "\""},  // a full label fits the field
  };
  for (const auto& [text, quoted] : cases) {
    std::string field(26, '?');
    EXPECT_EQ(gff_quoted_field(field, text), 0);
    EXPECT_EQ(field, padded(quoted, 26)) << text;
  }
}

}  // namespace
}  // namespace tna
