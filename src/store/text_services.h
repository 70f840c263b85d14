// Text services: integers as left-justified decimal text, the significant
// length of a text, fitting a text into a field, blank removal that respects
// single-quoted parts, search outside quotes and brackets, token splitting,
// digit tests and upper-casing. None of them reports a message; the only stop
// is the loop guard.
//
// How texts are passed:
// - A text read by a routine is a std::string_view; its size is the declared
//   length the routine works on (a Text<N> passes all N characters).
// - A text a routine fills in place is a TextRef: the characters and the
//   declared length of a Text<N>, of a std::string (its current size is the
//   declared length and never changes) or of a pointer and a length. It is
//   written Fortran-fashion: blank padded or cut, never beyond its length.
// - A text function returns a std::string of exactly the caller's result
//   length (blank padded or cut); the default is the length its callers use.
// Positions and lengths are counted from 1, as 32-bit integers. The quote
// character is the apostrophe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// A fixed-length text filled in place: a view of its characters and its
// declared length.
class TextRef {
 public:
  TextRef(char* data, std::size_t size) : p_(data), n_(size) {}
  template <std::size_t N>
  TextRef(Text<N>& t) : p_(t.c), n_(N) {}  // NOLINT: any Text<N> field may be filled
  TextRef(std::string& s) : p_(s.data()), n_(s.size()) {}  // NOLINT

  char* data() const { return p_; }
  std::size_t size() const { return n_; }
  std::string_view view() const { return std::string_view(p_, n_); }
  operator std::string_view() const { return view(); }  // NOLINT
  // Character at position i (1-based); bounds-checked in the checked build.
  char& operator()(std::size_t i) const {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > n_) array_bounds_failure(static_cast<long long>(i), static_cast<long long>(n_));
#endif
    return p_[i - 1];
  }
  void blank() const { std::memset(p_, ' ', n_); }
  // The text := s, blank padded or cut; s may overlap the text.
  void assign(std::string_view s) const {
    const std::size_t k = s.size() < n_ ? s.size() : n_;
    if (k > 0) std::memmove(p_, s.data(), k);  // an empty view may hold no pointer
    std::memset(p_ + k, ' ', n_ - k);
  }

 private:
  char* p_;
  std::size_t n_;
};

// A one-based run of fixed-length texts whose element length is known at run
// time: an Array1<Text<L>>, a Slice1<Text<L>>, or a pointer, an extent and an
// element length. Element i is a TextRef.
class TextSlice {
 public:
  TextSlice(char* first, std::int64_t extent, std::size_t length) : p_(first), n_(extent), len_(length) {}
  template <std::size_t L>
  TextSlice(Slice1<Text<L>> s)  // NOLINT
      : p_(s.size() > 0 ? s.data()->c : nullptr), n_(s.size()), len_(L) {
    static_assert(sizeof(Text<L>) == L, "texts are stored without padding");
  }
  template <std::size_t L>
  TextSlice(Array1<Text<L>>& a) : TextSlice(a.all()) {}  // NOLINT

  TextRef operator()(std::int64_t i) const {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > n_) array_bounds_failure(i, n_);
#endif
    return TextRef(p_ + static_cast<std::size_t>(i - 1) * len_, len_);
  }
  std::int64_t size() const { return n_; }
  std::size_t length() const { return len_; }

 private:
  char* p_;
  std::int64_t n_;
  std::size_t len_;
};

// Integers to text, through a decimal field of width 11 (every 32-bit integer
// with its sign).

// The decimal text of n without leading blanks, in `length` characters
// (blank padded, or cut at the right: -2147483648 in 10 characters loses its
// last digit).
std::string IToC(std::int32_t n, std::size_t length = 10);
// The same in `length` characters; len := its significant length.
std::string ILCHAR(std::int32_t n, std::int32_t& len, std::size_t length = 11);
// n > 0: its digits, len := their number; n = 0: "0", len 1; n < 0: err := 1,
// "0", len 1. err := 0 otherwise. The digits are cut to `length`, and len
// never counts more characters than the result holds.
std::string SCHNUM(std::int32_t n, std::int32_t& len, std::int32_t& err, std::size_t length = 8);
// The number of decimal digits of |n|, 1 to 10.
std::int32_t LENDGT(std::int32_t n);

// Lengths and fitting.

// len := the position of the last character that is not a blank, 0 for an
// all-blank or empty text (tabs count as significant).
void SLNLEN(std::string_view text, std::int32_t& len);
std::int32_t STRLNA(std::string_view text);
// target := source, blank padded or cut at the right.
void SFLDEP(std::string_view source, TextRef target);
// text without its leading blanks and tabs, in `length` characters.
std::string LTrim(std::string_view text, std::size_t length);
inline std::string LTrim(std::string_view text) { return LTrim(text, text.size()); }
// The first 30 characters of text with a..z turned into A..Z (a shorter text
// blank padded to 30), in `length` characters: blanks beyond the 30th.
std::string SLTOU(std::string_view text, std::size_t length = 30);

// Blank removal. target is blanked and filled from its first position with
// the characters of source except the blanks and tabs met outside quotes;
// each quote is copied and toggles inquote (0 or 1), which the caller keeps
// from one line to the next (0 to start a statement). Characters beyond the
// length of target are dropped. source and target may be the same text.

void SDBLNK(std::string_view source, std::int32_t& inquote, TextRef target);
// As SDBLNK; len := the number of characters copied, or the declared length
// of source when a quote is still open at the end.
void SDBLKX(std::string_view source, std::int32_t& inquote, TextRef target, std::int32_t& len);
// As SDBLKX, and a "#" outside quotes ends the text (it and the rest are a
// comment).
void SDBLKH(std::string_view source, std::int32_t& inquote, TextRef target, std::int32_t& len);
// The first n characters of text that are not blanks or tabs, left-justified
// in `length` characters (cut at `length`); then, when a "#" stands at
// position 2 or later, the result is blank from it on.
std::string CCHAR(std::string_view text, std::int32_t n, std::size_t length);
inline std::string CCHAR(std::string_view text, std::int32_t n) {
  return CCHAR(text, n, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// Searching. sub is taken with all its characters (trailing blanks included).

// pos := position of the first sub in text outside single-quoted parts, 0 when none.
void SQNDEX(std::string_view text, std::string_view sub, std::int32_t& pos);
// As SQNDEX, and outside bracketed groups "(" ... ")" (nesting counted);
// only the significant part of text is searched.
void SBQNDX(std::string_view text, std::string_view sub, std::int32_t& pos);
// The token after position pos up to the first of the characters of delims
// (or to the end of text): token := it, blank padded or cut; tlen := its full
// length; pos := the position of the delimiter, or the declared length + 1.
// Start with pos = 0 and call again until pos passes the declared length. A
// pos outside 0 .. declared length gives a blank token, tlen 0 and pos :=
// declared length + 1.
void GetToken(std::string_view text, std::string_view delims, std::int32_t& pos, TextRef token,
              std::int32_t& tlen);

// Digits: the ten characters 0 to 9, no sign, no blanks.

// flag := 1 when the first n characters of text are all digits, else 0 (also
// for n <= 0 and when text holds fewer than n characters).
void IINTCH(std::string_view text, std::int32_t n, std::int32_t& flag);
// As IINTCH; with flag 1, value := their decimal value. Digits whose value
// does not fit a 32-bit integer are not an integer (flag 0). With flag 0,
// value holds no number of use.
void IINTC2(std::string_view text, std::int32_t n, std::int32_t& flag, std::int32_t& value);

}  // namespace tna
