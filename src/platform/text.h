// Fixed-length, blank-padded texts: the element type of the text arrays and
// of the text fields of the records. Comparisons are blank padded, so
// trailing blanks never decide.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tna {

// The parts one after another, appended to one string. Chains of `+` that
// start from a literal insert in front of a temporary, which GCC 12 at -O2
// wrongly reports as an overlapping copy (-Wrestrict); this builds the same
// text by appending only.
template <class... Parts>
std::string concat(const Parts&... parts) {
  std::string s;
  s.reserve((std::string_view(parts).size() + ...));
  (s.append(std::string_view(parts)), ...);
  return s;
}

// Copies s into the field [dst, dst+n): cut to n characters or blank padded.
inline void set_text(char* dst, std::size_t n, std::string_view s) {
  const std::size_t k = std::min(n, s.size());
  if (k > 0) std::memcpy(dst, s.data(), k);  // an empty view may hold no pointer
  std::memset(dst + k, ' ', n - k);
}

// s without its trailing blanks.
inline std::string_view trim_right(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

// Blank-padded comparison of two texts of any lengths.
inline bool text_equal(std::string_view a, std::string_view b) {
  return trim_right(a) == trim_right(b);
}

// s cut or blank padded to exactly n characters.
inline std::string padded(std::string_view s, std::size_t n) {
  std::string r(n, ' ');
  const std::size_t k = std::min(n, s.size());
  if (k > 0) std::memcpy(r.data(), s.data(), k);  // an empty view may hold no pointer
  return r;
}

template <std::size_t N>
struct Text {
  char c[N];

  Text() { std::memset(c, ' ', N); }
  Text(std::string_view s) { set_text(c, N, s); }  // NOLINT: texts assign like Fortran
  Text(const char* s) { set_text(c, N, s); }       // NOLINT
  Text& operator=(std::string_view s) {
    set_text(c, N, s);
    return *this;
  }
  Text& operator=(const char* s) { return *this = std::string_view(s); }

  static constexpr std::size_t length = N;
  std::string_view view() const { return std::string_view(c, N); }
  std::string_view trimmed() const { return trim_right(view()); }
  std::string str() const { return std::string(c, N); }
  operator std::string_view() const { return view(); }  // NOLINT
  bool blank() const { return trimmed().empty(); }
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }

  friend bool operator==(const Text& a, std::string_view b) { return text_equal(a.view(), b); }
  friend bool operator==(const Text& a, const char* b) { return text_equal(a.view(), b); }
  template <std::size_t M>
  friend bool operator==(const Text& a, const Text<M>& b) { return text_equal(a.view(), b.view()); }
};

}  // namespace tna
