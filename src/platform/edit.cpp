// Integer and character edit descriptors.
#include "platform/edit.h"

namespace tna {

std::string edit_I(std::int64_t value, int w) {
  if (w <= 0) return std::string();
  std::string digits = std::to_string(value);
  if (static_cast<int>(digits.size()) > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

std::string edit_A(std::string_view text, int w) {
  if (w <= 0) return std::string();
  if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

}  // namespace tna
