// Message texts from captured box output.
#include "support/captured_messages.h"

#include <algorithm>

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
  std::size_t start = 0;
  while (start < captured.size()) {
    std::size_t end = captured.find('\n', start);
    if (end == std::string_view::npos) end = captured.size();
    std::string_view line = captured.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty() && line.front() == '@') line = line.size() >= 27 ? line.substr(27) : std::string_view();
    joined += line;
    start = end + 1;
  }
  return without_at(joined);
}

bool message_shown(std::string_view captured, std::string_view text) {
  return message_stream(captured).find(without_at(text)) != std::string::npos;
}

}  // namespace tna::testing
