// Text services: decimal texts of integers, significant lengths, fitting,
// quote-aware blank removal and search, token splitting, digit tests and
// upper-casing. Positions are 1-based throughout; the routines keep no state.
#include "store/text_services.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>

#include "store/messages.h"

namespace tna {
namespace {

constexpr char kQuote = '\'';

bool is_blank_or_tab(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Position (1-based) of the first sub lying wholly within text(from..to), 0
// when none; to is at most the length of text.
std::int64_t index_in(std::string_view text, std::string_view sub, std::int64_t from, std::int64_t to) {
  // An empty range (to = from - 1) passes, so callers may start one past the end of the text and
  // get 0 for any non-empty sub. Ranges emptier than that stop here, before substr could throw on
  // a start beyond the text.
  if (from < 1 || to < from - 1) return 0;
  const std::string_view seg = text.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  const std::size_t k = seg.find(sub);
  return k == std::string_view::npos ? 0 : from + static_cast<std::int64_t>(k);
}

// Position (1-based) of the first c in text(from..to), 0 when none.
std::int64_t find_char(std::string_view text, char c, std::int64_t from, std::int64_t to) {
  return index_in(text, std::string_view(&c, 1), from, to);
}

// The narrowing by halves over a mostly blank text: returns hi such that
// every character after position hi is blank, within a few characters of the
// last non-blank one. The tail is never scanned character by character.
std::int64_t narrowed_end(std::string_view text, LoopGuard& guard) {
  std::int64_t lo = 1;
  std::int64_t hi = static_cast<std::int64_t>(text.size());
  // hi moves only after mid..hi has proved blank, so it never drops below the last non-blank
  // character, even when lo has passed it. With "ABC" padded to 80 characters hi goes 80, 39, 19,
  // 9, 4 and the loop stops. An empty text gives 0.
  while (hi - lo >= 6) {
    guard.tick();
    const std::int64_t mid = (hi + lo) / 2;
    const std::string_view part = text.substr(static_cast<std::size_t>(mid - 1), static_cast<std::size_t>(hi - mid + 1));
    if (part.find_first_not_of(' ') == std::string_view::npos) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return hi;
}

// std::less orders pointers into unrelated arrays, where a plain < has no specified result. The
// ranges are half-open, so texts that only touch do not overlap.
bool overlaps(std::string_view s, TextRef t) {
  const std::less<const char*> before;
  return before(s.data(), t.data() + t.size()) && before(t.data(), s.data() + s.size());
}

// The common scan of SDBLNK, SDBLKX and SDBLKH over source(1..end): returns
// the number of characters copied into target. Those that would fall beyond
// its length are dropped; the quotes among them still toggle inquote.
std::int64_t copy_without_blanks(std::string_view source, std::int64_t end, bool hash_ends, std::int32_t& inquote,
                                 TextRef target, LoopGuard& guard) {
  std::string held;
  // Blanking target would wipe a source that shares its characters, so the scan then reads from a
  // copy. held has to live as long as the loop, because source becomes a view of it.
  if (overlaps(source, target)) {
    held.assign(source);
    source = held;
  }
  target.blank();
  std::int64_t copied = 0;
  for (std::int64_t i = 1; i <= end; ++i) {
    guard.tick();
    const char c = source[static_cast<std::size_t>(i - 1)];
    // A quote falls through to the copy below, and a doubled quote inside a quoted part toggles
    // twice, leaving the state as it was. With hash_ends, "A 'B C' D # x" becomes "A'B C'D".
    if (c == kQuote) {
      inquote = inquote == 0 ? 1 : 0;
    } else if (hash_ends && c == '#' && inquote != 1) {
      break;
    } else if (is_blank_or_tab(c) && inquote != 1) {
      continue;
    }
    // When target is full the scan still goes on, so inquote is right for the caller's next line.
    // copied never exceeds the length of target.
    if (static_cast<std::size_t>(copied) < target.size()) target(static_cast<std::size_t>(++copied)) = c;
  }
  return copied;
}

void blank_removal_with_count(std::string_view source, std::int32_t& inquote, TextRef target, std::int32_t& len,
                              bool hash_ends, std::string_view routine) {
  LoopGuard guard(routine);
  const std::int64_t end = narrowed_end(source, guard);
  const std::int64_t copied = copy_without_blanks(source, end, hash_ends, inquote, target, guard);
  // Blanks after an open quote belong to the quoted text, although the scan stopped at the
  // narrowed end; target already holds blanks there. So "A 'B" in a 10-character source copies 3
  // characters but gives len 10.
  len = static_cast<std::int32_t>(inquote != 0 ? static_cast<std::int64_t>(source.size()) : copied);
}

}  // namespace

std::string IToC(std::int32_t n, std::size_t length) { return padded(std::to_string(n), length); }

std::string ILCHAR(std::int32_t n, std::int32_t& len, std::size_t length) {
  std::string r = padded(std::to_string(n), length);
  // Measured after fitting, so a number cut to a short field reports only the characters that were
  // kept.
  len = static_cast<std::int32_t>(trim_right(r).size());
  return r;
}

std::string SCHNUM(std::int32_t n, std::int32_t& len, std::int32_t& err, std::size_t length) {
  err = n < 0 ? 1 : 0;
  const std::string digits = n > 0 ? std::to_string(n) : std::string("0");
  len = static_cast<std::int32_t>(std::min(digits.size(), length));
  return padded(digits, length);
}

std::int32_t LENDGT(std::int32_t n) {
  // Widened before the sign change, because the negative of -2147483648 does not fit in 32 bits.
  std::int64_t m = n < 0 ? -static_cast<std::int64_t>(n) : n;
  std::int32_t digits = 1;
  while (m >= 10) {
    m /= 10;
    ++digits;
  }
  return digits;
}

void SLNLEN(std::string_view text, std::int32_t& len) {
  LoopGuard guard("SLNLEN");
  // The halving leaves only a short tail for the loop below: "ABC" padded to 80 characters comes
  // back as 4, and one step back gives 3.
  std::int64_t n = narrowed_end(text, guard);
  while (n > 0 && text[static_cast<std::size_t>(n - 1)] == ' ') --n;
  len = static_cast<std::int32_t>(n);
}

std::int32_t STRLNA(std::string_view text) {
  std::int32_t len = 0;
  SLNLEN(text, len);
  return len;
}

void SFLDEP(std::string_view source, TextRef target) { target.assign(source); }

std::string LTrim(std::string_view text, std::size_t length) {
  std::size_t k = 0;
  while (k < text.size() && is_blank_or_tab(text[k])) ++k;
  return padded(text.substr(k), length);
}

std::string SLTOU(std::string_view text, std::size_t length) {
  static constexpr std::string_view lower = "abcdefghijklmnopqrstuvwxyz";
  static constexpr std::string_view upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string work = padded(text.substr(0, std::min<std::size_t>(30, text.size())), 30);
  LoopGuard guard("SLTOU");
  for (char& c : work) {
    guard.tick();
    // The two tables are matched by position, so only the 26 plain letters change, whatever the
    // locale.
    const std::size_t k = lower.find(c);
    if (k != std::string_view::npos) c = upper[k];
  }
  return padded(work, length);
}

void SDBLNK(std::string_view source, std::int32_t& inquote, TextRef target) {
  LoopGuard guard("SDBLNK");
  copy_without_blanks(source, static_cast<std::int64_t>(source.size()), false, inquote, target, guard);
}

void SDBLKX(std::string_view source, std::int32_t& inquote, TextRef target, std::int32_t& len) {
  blank_removal_with_count(source, inquote, target, len, false, "SDBLKX");
}

void SDBLKH(std::string_view source, std::int32_t& inquote, TextRef target, std::int32_t& len) {
  blank_removal_with_count(source, inquote, target, len, true, "SDBLKH");
}

std::string CCHAR(std::string_view text, std::int32_t n, std::size_t length) {
  std::string r(length, ' ');
  // A negative n must become 0 before the cast, which would otherwise turn it into a huge count.
  const std::size_t want = n > 0 ? std::min<std::size_t>(static_cast<std::size_t>(n), length) : 0;
  std::size_t stored = 0;
  LoopGuard guard("CCHAR");
  for (std::size_t i = 0; i < text.size() && stored < want; ++i) {
    guard.tick();
    if (!is_blank_or_tab(text[i])) r[stored++] = text[i];
  }
  // The "#" is looked for after the blanks are gone and counts towards n: "A B#C" with n = 4
  // gathers "AB#C" and ends as "AB". Index 0 is excluded, so a text starting with "#" is kept.
  // Quotes have no effect here, unlike in SDBLKH.
  const std::size_t hash = r.find('#');
  if (hash != std::string::npos && hash >= 1) std::fill(r.begin() + static_cast<std::ptrdiff_t>(hash), r.end(), ' ');
  return r;
}

void SQNDEX(std::string_view text, std::string_view sub, std::int32_t& pos) {
  pos = 0;
  const std::int64_t L = static_cast<std::int64_t>(text.size());
  std::int64_t start = 1;
  LoopGuard guard("SQNDEX");
  for (;;) {
    guard.tick();
    std::int64_t q = find_char(text, kQuote, start, L);
    // Each search runs from start up to and including the next opening quote, or to the end when
    // there is none. For "X" in "A'X'X", the part "A'" has no match, the quoted part is skipped,
    // and the search resumes at 5, giving pos 5.
    if (q == 0) q = L;
    const std::int64_t p = index_in(text, sub, start, q);
    if (p > 0) {
      pos = static_cast<std::int32_t>(p);
      return;
    }
    // With the opening quote at L - 1 or later, nothing can follow its closing quote, so there is
    // no more text to search.
    if (q >= L - 1) return;
    const std::int64_t closing = find_char(text, kQuote, q + 1, L);
    if (closing == 0 || closing == L) return;
    start = closing + 1;
  }
}

void SBQNDX(std::string_view text, std::string_view sub, std::int32_t& pos) {
  pos = 0;
  const std::int64_t L = static_cast<std::int64_t>(trim_right(text).size());
  std::int64_t start = 1;
  LoopGuard guard("SBQNDX");
  do {
    guard.tick();
    const std::int64_t bracket = find_char(text, '(', start, L);
    const std::int64_t quote = find_char(text, kQuote, start, L);
    std::int64_t e = L;
    bool group = false;
    // Whichever opens first, bracket or quote, ends the plain stretch and decides how the next
    // part is skipped. The opening character itself is still searched.
    if (bracket > 0 && (quote == 0 || bracket < quote)) {
      e = bracket;
      group = true;
    } else if (quote > 0) {
      e = quote;
    }
    const std::int64_t p = index_in(text, sub, start, e);
    if (p > 0) {
      pos = static_cast<std::int32_t>(p);
      return;
    }
    if (e >= L) return;
    if (!group) {
      const std::int64_t closing = find_char(text, kQuote, e + 1, L);
      if (closing == 0) return;
      start = closing + 1;
      // In a do-while, continue goes to the test at the bottom, so a closing quote at L ends the
      // search with pos 0.
      continue;
    }
    // e steps from bracket to bracket until depth returns to 0. For "B" in "F(A(B)),B", e goes 2,
    // 4, 6, 7 with depth 1, 2, 1, 0, and the search resumes at 8 and finds position 9. A group
    // that never closes sets e to L, which ends the outer loop.
    std::int64_t depth = 1;
    while (depth > 0) {
      guard.tick();
      const std::int64_t open = find_char(text, '(', e + 1, L);
      const std::int64_t close = find_char(text, ')', e + 1, L);
      if (close == 0) {
        e = L;
        break;
      }
      if (open > 0 && open < close) {
        ++depth;
        e = open;
      } else {
        --depth;
        e = close;
      }
    }
    start = e + 1;
  } while (start <= L);
}

void GetToken(std::string_view text, std::string_view delims, std::int32_t& pos, TextRef token, std::int32_t& tlen) {
  const std::int64_t L = static_cast<std::int64_t>(text.size());
  // pos = L is still valid: a text ending in a delimiter yields one last empty token before pos
  // becomes L + 1.
  if (pos < 0 || pos > L) {
    token.blank();
    tlen = 0;
    pos = static_cast<std::int32_t>(L + 1);
    return;
  }
  std::int64_t e = L + 1;
  // The nearest delimiter wins, whatever its order in delims. With "," the text "A,BC" gives "A"
  // with pos 2, then "BC" with pos 5; two delimiters in a row give an empty token.
  for (const char d : delims) {
    const std::int64_t k = find_char(text, d, pos + 1, L);
    if (k > 0 && k < e) e = k;
  }
  token.assign(text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(e - pos - 1)));
  tlen = static_cast<std::int32_t>(e - pos - 1);
  pos = static_cast<std::int32_t>(e);
}

void IINTCH(std::string_view text, std::int32_t n, std::int32_t& flag) {
  flag = 0;
  if (n <= 0) return;
  LoopGuard guard("IINTCH");
  // The 64-bit counter can pass the largest 32-bit n without overflowing.
  for (std::int64_t i = 1; i <= n; ++i) {
    guard.tick();
    if (i > static_cast<std::int64_t>(text.size()) || !is_digit(text[static_cast<std::size_t>(i - 1)])) return;
  }
  flag = 1;
}

void IINTC2(std::string_view text, std::int32_t n, std::int32_t& flag, std::int32_t& value) {
  flag = 0;
  value = 0;
  if (n <= 0) return;
  LoopGuard guard("IINTC2");
  std::int64_t v = 0;
  for (std::int64_t i = 1; i <= n; ++i) {
    guard.tick();
    if (i > static_cast<std::int64_t>(text.size())) return;
    const char c = text[static_cast<std::size_t>(i - 1)];
    if (!is_digit(c)) return;
    v = 10 * v + (c - '0');
    // Tested after each digit, so v stays far inside 64 bits however many digits follow.
    // "2147483647" is accepted; "2147483648" returns with flag 0 and value left at 214748364.
    if (v > std::numeric_limits<std::int32_t>::max()) return;  // too long for an integer: not one
    value = static_cast<std::int32_t>(v);
  }
  flag = 1;
}

}  // namespace tna
