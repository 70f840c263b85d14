// The real input field: its characters checked against decimal notation,
// then converted to the nearest double by the C++ library, which rounds
// correctly, so a field gives the same value on every machine.
#include "platform/input_edit.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/text.h"

namespace tna {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int read_F(std::string_view field, int d, double& value) {
  std::string s;
  for (char c : field) {
    if (c != ' ') s.push_back(c);
  }
  if (s.empty()) {
    value = 0.0;
    return 0;
  }
  std::size_t p = 0;
  std::string number;
  if (s[p] == '+' || s[p] == '-') number.push_back(s[p++]);
  std::string digits;
  std::size_t point = std::string::npos;
  for (; p < s.size() && (is_digit(s[p]) || s[p] == '.'); ++p) {
    if (s[p] == '.') {
      if (point != std::string::npos) return kIoBadReal;
      point = digits.size();
    } else {
      digits.push_back(s[p]);
    }
  }
  if (digits.empty()) return kIoBadReal;
  long long exponent = 0;
  if (p < s.size()) {
    const char letter = s[p++];
    if (letter != 'E' && letter != 'D' && letter != 'e' && letter != 'd') return kIoBadReal;
    bool negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) negative = s[p++] == '-';
    if (p == s.size()) return kIoBadReal;
    for (; p < s.size(); ++p) {
      if (!is_digit(s[p])) return kIoBadReal;
      // Any exponent this large already decides overflow or zero.
      if (exponent < 100000) exponent = exponent * 10 + (s[p] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // Without a decimal point the last d digits are the decimals.
  if (point == std::string::npos) exponent -= d;
  else exponent -= static_cast<long long>(digits.size() - point);
  number += digits;
  number.append("e").append(std::to_string(exponent));
  const double x = std::strtod(number.c_str(), nullptr);
  if (!std::isfinite(x)) return kIoBadReal;
  value = x;
  return 0;
}

}  // namespace tna
