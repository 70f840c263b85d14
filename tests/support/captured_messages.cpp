// Message texts from captured box output.
#include "support/captured_messages.h"

#include <algorithm>

#include "support/run_state.h"

namespace tna::testing {
namespace {
std::string without_at(std::string_view s) {
  std::string r(s);
  r.erase(std::remove(r.begin(), r.end(), '@'), r.end());
  return r;
}
}  // namespace

std::string message_stream(std::string_view captured) {
  std::string joined;
  for (const std::string& line : lines_of(std::string(captured))) {
    if (!line.empty() && line.front() == '@') {
      // A marked line of 27 characters or fewer holds only the cell and adds nothing.
      if (line.size() > 27) joined += line.substr(27);
    } else {
      joined += line;
    }
  }
  return without_at(joined);
}

bool message_shown(std::string_view captured, std::string_view text) {
  // Both sides lose their "@", and lines are joined without a gap, so a text wrapped over several
  // lines is still found.
  return message_stream(captured).find(without_at(text)) != std::string::npos;
}

}  // namespace tna::testing
