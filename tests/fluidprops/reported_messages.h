// Test support for the property correlations: a fresh run state with the
// printed output captured, and the message boxes printed since the last look.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "store/control_constants.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna::testing {

class ReportedMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { reset_run_state(); }

  // The boxes printed since the last call.
  std::vector<MessageBox> boxes() {
    std::vector<MessageBox> b = boxes_in(unit_captured(kStdoutUnit));
    unit_capture(kStdoutUnit);
    return b;
  }
  // Expects exactly one box since the last look, with this banner, routine
  // reference and text (its "@" separators ignored).
  void expect_one(const std::string& banner, const std::string& reference, const std::string& text) {
    const std::vector<MessageBox> b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].banner, banner);
    EXPECT_EQ(b[0].reference, reference);
    EXPECT_EQ(b[0].text(), text);
  }
  void expect_none() { EXPECT_TRUE(boxes().empty()); }
};

}  // namespace tna::testing
