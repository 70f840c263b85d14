// Test support: the message boxes in printed output,
// one by one, each with its banner, its text rows and its reference, so a
// test can tell how often a message came, with which severity and from which
// routine. Texts are read back with message_stream / message_shown.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/captured_messages.h"
#include "support/run_state.h"

namespace tna::testing {

struct MessageBox {
  std::string banner;     // "FATAL ERROR", "WARNING", ...
  std::string rows;       // the text rows of all parts, one per line
  std::string reference;  // "(ROUTINE, number)"

  std::string text() const { return message_stream(rows); }
  bool shows(std::string_view text) const { return message_shown(rows, text); }
};

inline std::vector<MessageBox> boxes_in(const std::string& printed) {
  static const std::string kReference = "@     Reference..........: ";
  std::vector<MessageBox> boxes;
  bool in_text = false;
  for (const std::string& line : lines_of(printed)) {
    if (line.find("| MESSAGE") != std::string::npos) {
      boxes.emplace_back();
      in_text = false;
    } else if (boxes.empty()) {
      continue;
    } else if (line.rfind("@@@@  ", 0) == 0) {
      std::string banner = line.substr(6);
      banner.erase(banner.find_last_not_of(' ') + 1);
      boxes.back().banner = banner;
      in_text = true;
    } else if (line.rfind(kReference, 0) == 0) {
      boxes.back().reference = line.substr(kReference.size());
      in_text = false;
    } else if (in_text) {
      boxes.back().rows += line + "\n";
    }
  }
  return boxes;
}

// The boxes whose text holds `text` (its "@" separators ignored).
inline std::vector<MessageBox> boxes_with(const std::string& printed, std::string_view text) {
  std::vector<MessageBox> found;
  for (const MessageBox& b : boxes_in(printed)) {
    if (b.shows(text)) found.push_back(b);
  }
  return found;
}

// Expects exactly one box holding `text`, with the banner and reference given.
inline void expect_one_box(const std::string& printed, const std::string& text, const std::string& banner,
                           const std::string& reference) {
  const std::vector<MessageBox> found = boxes_with(printed, text);
  ASSERT_EQ(found.size(), 1u) << printed;
  EXPECT_EQ(found[0].banner, banner);
  EXPECT_EQ(found[0].reference, reference);
}

}  // namespace tna::testing
