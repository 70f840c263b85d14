// Integer and character edit descriptors, and 1PEw.d through the format
// engine's exponent form.
#include "platform/edit.h"

#include "platform/format.h"

namespace tna {

std::string edit_I(std::int64_t value, int w, int m, bool plus) {
  if (w < 0) return std::string();
  const bool negative = value < 0;
  // The magnitude as unsigned, so that the most negative value has one too.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  std::string digits = (m == 0 && magnitude == 0) ? std::string() : std::to_string(magnitude);
  if (m > 0 && static_cast<int>(digits.size()) < m) digits.insert(0, m - digits.size(), '0');
  if (negative) {
    digits.insert(0, 1, '-');
  } else if (plus && !digits.empty()) {
    digits.insert(0, 1, '+');
  }
  if (w == 0) return digits.empty() ? std::string(1, ' ') : digits;
  if (static_cast<int>(digits.size()) > w) return std::string(w, '*');
  return std::string(w - digits.size(), ' ') + digits;
}

std::string edit_A(std::string_view text, int w) {
  if (w < 0) return std::string(text);
  if (static_cast<int>(text.size()) >= w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), ' ') + std::string(text);
}

std::string edit_1PE(double value, int w, int d) {
  if (w <= 0) return std::string();
  return edit_E(value, w, d, 1);
}

}  // namespace tna
