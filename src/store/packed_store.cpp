// The packed character store: cursor writes and reads, substring search
// across element boundaries, and the reading of one NUL-ended value. Every
// position is checked against the end of the store before it is touched.
#include "store/packed_store.h"

#include <algorithm>
#include <cstdint>

#include "store/messages.h"

namespace tna {
namespace {

// The last absolute position that lies both within nstore elements and
// within the store given; 0 when there is none.
std::int64_t usable_end(TextSlice store, std::int32_t nstore) {
  if (nstore <= 0) return 0;
  // The smaller count wins, so an nstore larger than the real store cannot lead past it. Three
  // elements of 133 characters end at 399.
  return std::min<std::int64_t>(nstore, store.size()) * static_cast<std::int64_t>(store.length());
}

// The character at absolute position p.
char& at(TextSlice store, std::int64_t p) {
  // Needs p of 1 or more and a non-zero element length. With L = 133, position 133 is the last
  // column of element 1 and 134 is column 1 of element 2.
  const std::int64_t L = static_cast<std::int64_t>(store.length());
  return store((p - 1) / L + 1)(static_cast<std::size_t>((p - 1) % L + 1));
}

// The absolute position of the cursor (elem, col), 0 when the column lies
// outside 1..L or the element before 1.
std::int64_t cursor_position(TextSlice store, std::int32_t elem, std::int32_t col) {
  // Element 2, column 5 with L = 133 gives 138. Real positions start at 1, which leaves 0 free to
  // signal a bad cursor.
  const std::int64_t L = static_cast<std::int64_t>(store.length());
  if (elem < 1 || col < 1 || col > L) return 0;
  return (static_cast<std::int64_t>(elem) - 1) * L + col;
}

// The inverse of cursor_position. After the last character of the store it yields column 1 of the
// element beyond, which the next read or write then refuses.
void set_cursor(TextSlice store, std::int64_t p, std::int32_t& elem, std::int32_t& col) {
  const std::int64_t L = static_cast<std::int64_t>(store.length());
  elem = static_cast<std::int32_t>((p - 1) / L + 1);
  col = static_cast<std::int32_t>((p - 1) % L + 1);
}

// Column (1-based) of the first sub lying wholly within columns from..to of
// element e, 0 when none.
std::int64_t find_in_element(TextSlice store, std::int64_t e, std::string_view sub, std::int64_t from,
                             std::int64_t to) {
  // Also catches an empty or reversed column range, so substr below never gets a negative length.
  // This relies on sub not being empty, which both callers ensure.
  if (to - from + 1 < static_cast<std::int64_t>(sub.size())) return 0;
  const std::string_view seg =
      store(e).view().substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from + 1));
  const std::size_t k = seg.find(sub);
  return k == std::string_view::npos ? 0 : from + static_cast<std::int64_t>(k);
}

}  // namespace

std::int32_t SMOVVA(std::string_view text, std::int32_t n, std::int32_t& col, std::int32_t& elem, TextSlice store,
                    std::int32_t nstore) {
  if (n <= 0) return 0;
  const std::int64_t first = cursor_position(store, elem, col);
  // The whole span is tested before the first character is written, so a failure changes neither
  // store nor cursor. Filling the store exactly to its end is allowed.
  if (first == 0 || first + n - 1 > usable_end(store, nstore)) return -1;
  LoopGuard guard("SMOVVA");
  for (std::int64_t i = 0; i < n; ++i) {
    guard.tick();
    at(store, first + i) = static_cast<std::size_t>(i) < text.size() ? text[static_cast<std::size_t>(i)] : ' ';
  }
  set_cursor(store, first + n, elem, col);
  return 0;
}

// Unlike SMOVVA, a copy that meets the end of the store still delivers what is there and then
// returns -1. A return of 0 with n still positive means that text was full, and SCVUCA uses this
// to detect a cut value.
std::int32_t SMOVAV(TextSlice store, std::int32_t nstore, std::int32_t& col, std::int32_t& elem, std::int32_t& n,
                    TextRef text) {
  text.blank();
  if (n <= 0 || text.size() == 0) return 0;
  const std::int64_t first = cursor_position(store, elem, col);
  const std::int64_t end = usable_end(store, nstore);
  if (first == 0 || first > end) return -1;
  const std::int64_t want = std::min<std::int64_t>(n, static_cast<std::int64_t>(text.size()));
  // With n = 10, a text of 8 characters and 5 left in the store, want is 8 and count is 5; n drops
  // to 5 and the return is -1.
  const std::int64_t count = std::min(want, end - first + 1);
  LoopGuard guard("SMOVAV");
  for (std::int64_t i = 0; i < count; ++i) {
    guard.tick();
    text(static_cast<std::size_t>(i + 1)) = at(store, first + i);
  }
  n -= static_cast<std::int32_t>(count);
  set_cursor(store, first + count, elem, col);
  return count < want ? -1 : 0;
}

// Each element before the last is searched twice: inside it, then for an occurrence running over
// its end. An occurrence inside an element starts before any that crosses its end, so this order
// finds the first one.
void SCANDX(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::string_view sub,
            std::int32_t& pos, std::int32_t& status) {
  pos = 0;
  status = 0;
  // Also protects the divisions below: with a zero element length the usable end is 0 and the call
  // stops here.
  if (last < first || first < 1 || last > usable_end(store, nstore) || sub.empty()) {
    status = 1;
    return;
  }
  const std::int32_t L = static_cast<std::int32_t>(store.length());
  const std::int32_t nsub = static_cast<std::int32_t>(sub.size());
  const std::int32_t last_elem = (last - 1) / L + 1;
  std::int32_t k = (first - 1) % L + 1;
  LoopGuard guard("SCANDX");
  for (std::int32_t e = (first - 1) / L + 1; e < last_elem; ++e) {
    guard.tick();
    const std::int64_t c = find_in_element(store, e, sub, k, L);
    if (c > 0) {
      pos = static_cast<std::int32_t>((static_cast<std::int64_t>(e) - 1) * L + c);
      return;
    }
    // SCVNDX overwrites its column with a position or 1, so it gets a copy.
    std::int32_t col = k;
    std::int32_t found = 0;
    SCVNDX(nstore, store, last, nsub, e, L, sub, col, found);
    if (found == 1) {
      pos = col;
      return;
    }
    // The starting column applies to the first element only.
    k = 1;
  }
  // The last element is searched only up to the column of last, and no crossing is tried since
  // nothing beyond last counts.
  const std::int64_t c = find_in_element(store, last_elem, sub, k, (last - 1) % L + 1);
  if (c > 0) pos = static_cast<std::int32_t>((static_cast<std::int64_t>(last_elem) - 1) * L + c);
}

void SCVNDX(std::int32_t nstore, TextSlice store, std::int32_t last, std::int32_t nsub, std::int32_t elem,
            std::int32_t l, std::string_view sub, std::int32_t& col, std::int32_t& found) {
  found = 0;
  if (l != static_cast<std::int32_t>(store.length()) || l < 1 || nsub < 1 ||
      nsub > static_cast<std::int32_t>(sub.size()) || elem < 1 || last > usable_end(store, nstore)) {
    col = 1;
    return;
  }
  // The first column from which sub can cross the boundary: with l = 133 and nsub = 4 it is 131,
  // three characters here and one in the next element. For one character the formula gives l + 1,
  // so it is held to l; the next line raises it to 1 when sub is longer than an element.
  std::int64_t c = std::min<std::int64_t>(std::max<std::int64_t>(col, static_cast<std::int64_t>(l) - nsub + 2), l);
  c = std::max<std::int64_t>(c, 1);
  LoopGuard guard("SCVNDX");
  for (;;) {
    guard.tick();
    // Only the first character is sought within the element; the rest is compared by absolute
    // position, which carries on into the following elements.
    const std::int64_t p = find_in_element(store, elem, sub.substr(0, 1), c, l);
    if (p == 0) break;
    const std::int64_t start = (static_cast<std::int64_t>(elem) - 1) * l + p;
    // Any later start would end further still beyond last, so the search can stop. The test also
    // keeps the comparison below inside the store.
    if (start + nsub - 1 > last) break;
    std::int32_t j = 1;
    while (j < nsub && at(store, start + j) == sub[static_cast<std::size_t>(j)]) {
      guard.tick();
      ++j;
    }
    if (j == nsub) {
      found = 1;
      col = static_cast<std::int32_t>(start);
      return;
    }
    c = p + 1;
    if (c > l) break;
  }
  col = 1;
}

void SCVUCA(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::int32_t to,
            TextRef text, std::int32_t& status) {
  // Tested before the upper limits, so an empty span gives -2; DBFZPK depends on this for empty
  // values.
  if (nstore <= 0 || store.length() == 0 || text.size() == 0 || last <= 0 || first <= 0 || to < first) {
    status = -2;
    return;
  }
  if (to > last || last > usable_end(store, nstore)) {
    status = -1;
    return;
  }
  std::int32_t elem = 0;
  std::int32_t col = 0;
  set_cursor(store, first, elem, col);
  std::int32_t n = to - first + 1;
  // The return value is not needed because the span is known to lie in the store. What remains in
  // n tells of a cut: 10 characters into a text of 6 leave 4, hence status 1.
  SMOVAV(store, nstore, col, elem, n, text);
  status = n > 0 ? 1 : 0;
}

void DBFZPK(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::int32_t& len,
            TextRef text, std::int32_t& status) {
  text.blank();
  len = 0;
  status = 0;
  if (first < 1 || last < first || last > usable_end(store, nstore)) {
    status = -1;
    return;
  }
  std::int32_t nul = 0;
  std::int32_t scan = 0;
  // The explicit length is essential: built from the literal alone the view would be empty, and
  // SCANDX refuses an empty sub.
  SCANDX(store, nstore, last, first, std::string_view("\0", 1), nul, scan);
  if (scan != 0 || nul == 0) {
    status = -1;
    return;
  }
  // With first = 10 and the NUL at 15, len is 5 and positions 10..14 are copied.
  len = nul - first;
  std::int32_t copy = 0;
  // When the NUL stands at first, the end lies before the start; SCVUCA answers -2, which becomes
  // status -1.
  SCVUCA(store, nstore, last, first, nul - 1, text, copy);
  if (copy == 1) {
    status = 1;
  } else if (copy < 0) {
    status = -1;
    text.blank();
  }
}

}  // namespace tna
