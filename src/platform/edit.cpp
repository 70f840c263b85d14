// Integer, character and real edit descriptors.
#include "platform/edit.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

namespace {
std::string right_justified_or_stars(const std::string& field, int w) {
  if (static_cast<int>(field.size()) > w) return std::string(w, '*');
  return std::string(w - field.size(), ' ') + field;
}
}  // namespace

std::string edit_1PE(double value, int w, int d) {
  if (w <= 0) return std::string();
  if (d < 0) return std::string(w, '*');
  if (std::isnan(value)) return right_justified_or_stars("NaN", w);
  if (std::isinf(value)) {
    const bool negative = value < 0;
    const std::string full = negative ? "-Infinity" : "Infinity";
    return right_justified_or_stars(static_cast<int>(full.size()) <= w ? full : (negative ? "-Inf" : "Inf"), w);
  }
  // "%.*e" is correctly rounded: d + 1 significant digits, the first before
  // the point, and the decimal exponent after the rounding.
  std::vector<char> buf(static_cast<std::size_t>(d) + 32);
  std::snprintf(buf.data(), buf.size(), "%.*e", d, value);
  const std::string digits(buf.data());
  const std::size_t e = digits.find('e');
  std::string mantissa = digits.substr(0, e);
  if (d == 0) mantissa += '.';
  const int exponent = std::atoi(digits.c_str() + e + 1);
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) return std::string(w, '*');
  const char sign = exponent < 0 ? '-' : '+';
  std::string tail;
  if (magnitude <= 99) {
    tail = std::string("E") + sign + static_cast<char>('0' + magnitude / 10) + static_cast<char>('0' + magnitude % 10);
  } else {
    tail = std::string(1, sign) + std::to_string(magnitude);
  }
  return right_justified_or_stars(mantissa + tail, w);
}

}  // namespace tna
