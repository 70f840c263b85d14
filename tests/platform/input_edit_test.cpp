// The real input field: decimal notation as the F edit descriptor reads it,
// blanks ignored, and every other form refused with the value untouched.
#include <gtest/gtest.h>

#include "platform/input_edit.h"

namespace tna {
namespace {

TEST(RealInputField, DecimalNotationAsTheFEditDescriptorReadsIt) {
  double v = -1.0;
  EXPECT_EQ(read_F("   ", 0, v), 0);
  EXPECT_EQ(v, 0.0);
  EXPECT_EQ(read_F(" 1 5 ", 0, v), 0);  // blanks ignored
  EXPECT_EQ(v, 15.0);
  EXPECT_EQ(read_F("125", 2, v), 0);  // the last d digits are decimals
  EXPECT_EQ(v, 1.25);
  EXPECT_EQ(read_F("1.5", 2, v), 0);  // a point overrides d
  EXPECT_EQ(v, 1.5);
  EXPECT_EQ(read_F("0.1", 0, v), 0);
  EXPECT_EQ(v, 0.1);
  EXPECT_EQ(read_F("-1.25e-2", 0, v), 0);
  EXPECT_EQ(v, -0.0125);
  EXPECT_EQ(read_F("1e-400", 0, v), 0);
  EXPECT_EQ(v, 0.0);
  for (const char* bad : {"+", ".", "1+5", "1Q5", "Infinity", "1e+", "--1", "1..2"}) {
    v = 7.0;
    EXPECT_EQ(read_F(bad, 0, v), kIoBadReal) << bad;
    EXPECT_EQ(v, 7.0) << bad;
  }
}

}  // namespace
}  // namespace tna
