// Conductor statements: status letters of the selection, CHANGE and SCALE of
// its values and the undefined values met on the way.
#include <gtest/gtest.h>

#include "params/conductor_statements.h"
#include "platform/units.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"

namespace tna {
namespace {

TEST(ConductorStatements, LettersGoToTheSelectionOnly) {
  Text<1> letters_words[4] = {"A", "A", "A", "A"};
  std::int32_t selection[] = {3, 1};
  std::int32_t status = -1;
  PARSTZ(Slice1<std::int32_t>(selection, 2), 2, "OFF    ", Slice1<Text<1>>(letters_words, 4), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(letters_words[0], "O");
  PARSTZ(Slice1<std::int32_t>(selection, 2), 1, "I", Slice1<Text<1>>(letters_words, 4), status);
  EXPECT_EQ(letters_words[2], "I");
  EXPECT_EQ(letters_words[1], "A");
  EXPECT_EQ(letters_words[3], "A");
}

TEST(ConductorStatements, UndefinedValuesAreSetByChangeButNotScaled) {
  unit_capture(kStdoutUnit);
  double values[3] = {1.0, 2.0, 3.0};
  make_undefined(values[1]);
  std::int32_t selection[] = {1, 2, 3};
  std::int32_t status = -1;
  PARSTR(Slice1<std::int32_t>(selection, 3), 3, "SCALE  ", 2.0, Slice1<double>(values, 3), status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_TRUE(SLUNDF(values[1]));
  EXPECT_EQ(values[2], 6.0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Entity undefined - possibly defined with model code", "FAILURE",
                          "(PARSTR,   2)");
  unit_capture(kStdoutUnit);
  PARSTR(Slice1<std::int32_t>(selection, 3), 2, "CHANGE", 0.5, Slice1<double>(values, 3), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values[0], 0.5);
  EXPECT_EQ(values[1], 0.5);
  EXPECT_EQ(values[2], 6.0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Entity undefined - possibly defined with model code", "FAILURE",
                          "(PARSTR,   1)");
}

}  // namespace
}  // namespace tna
