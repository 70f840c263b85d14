// Test support for the thermal tests: the message boxes in printed output,
// each with its banner, its text rows joined back into one text and its
// reference. Part separators ("@") are not visible in a box, so a message
// text compares with plain(text).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/run_state.h"

namespace tna::testing {

struct MessageBox {
  std::string banner;     // "FATAL ERROR", "WARNING", ...
  std::string text;       // the rows of all parts, joined
  std::string reference;  // "(ROUTINE, number)"
};

inline std::vector<MessageBox> boxes_in(const std::string& printed) {
  static const std::string kCells[] = {"@     Problem............: ", "@     Current action.....: ",
                                       "@     Info...............: ", "@     Context............: ",
                                       "@                          "};
  static const std::string kReference = "@     Reference..........: ";
  std::vector<MessageBox> boxes;
  bool in_text = false;
  for (const std::string& line : lines_of(printed)) {
    if (line.find("| MESSAGE") != std::string::npos) {
      boxes.emplace_back();
      in_text = false;
      continue;
    }
    if (boxes.empty()) continue;
    MessageBox& box = boxes.back();
    if (line.rfind("@@@@  ", 0) == 0) {
      std::string b = line.substr(6);
      b.erase(b.find_last_not_of(' ') + 1);
      box.banner = b;
      in_text = true;
    } else if (line.rfind(kReference, 0) == 0) {
      box.reference = line.substr(kReference.size());
      in_text = false;
    } else if (in_text) {
      for (const std::string& cell : kCells) {
        if (line.rfind(cell, 0) == 0) {
          box.text += line.substr(cell.size());
          break;
        }
      }
    }
  }
  return boxes;
}

// A message text as its box shows it: without part separators and line breaks.
inline std::string plain(std::string_view text) {
  std::string s(text);
  for (std::size_t p; (p = s.find("<NL>")) != std::string::npos;) s.erase(p, 4);
  for (std::size_t p; (p = s.find('@')) != std::string::npos;) s.erase(p, 1);
  return s;
}

// The boxes whose text holds `part` (given with its "@" separators or not).
inline std::vector<MessageBox> boxes_with(const std::string& printed, std::string_view part) {
  std::vector<MessageBox> found;
  for (const MessageBox& b : boxes_in(printed)) {
    if (b.text.find(plain(part)) != std::string::npos) found.push_back(b);
  }
  return found;
}

}  // namespace tna::testing
