// User-data and control-constant loaders of one model block. Names of user
// constants stand per block in three runs (real, integer, character); the
// user-array stores and the information list fill block after block at the
// running positions, the submodel's ACD arrays right after its own values.
#include "run/user_data_loaders.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "run/acd_arrays.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {
namespace {

std::int32_t as_word(std::int64_t v) { return static_cast<std::int32_t>(v); }

// A value list of user constants (46, 48 or 50) at the block's offset of
// model-directory word `word`; its count must be `names`.
template <class T>
void load_constant_values(const MdbDirectory& directory, std::int32_t list, Array1<T>& target, std::int32_t word,
                          std::int64_t names, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
                          std::int32_t& status) {
  std::int64_t count = 0;
  if (list_present(directory, list)) read_list(target, moddir(word, b), list, unit, count, status);
  moddir(word, b + 1) = as_word(moddir(word, b) + count);
  if (status == 0 && count != names) status = 1;
}

// A name list of user constants at `next` (capacity: the names array less
// `reserved` elements at its end).
void load_constant_names(const MdbDirectory& directory, std::int32_t list, std::int64_t next, std::int64_t reserved,
                         std::int32_t unit, std::int64_t& count, std::int32_t& status) {
  count = 0;
  if (!list_present(directory, list)) return;
  SCOMZZ(next, gar_userconstnames.size() - reserved, list, unit, gar_userconstnames.all(), count, status);
}

void move_names(std::int64_t n, std::int64_t from, std::int64_t to, std::int32_t& status) {
  if (n < 1 || from == to) return;
  std::int32_t move_status = 0;
  DBCOPZ(as_word(gar_userconstnames.size()), as_word(n), as_word(from), as_word(to), gar_userconstnames.all(),
         move_status);
  if (move_status != 0) status = 2;
}

}  // namespace

void LOADL(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& status) {
  status = 0;
  std::int64_t next = moddir(11, b);
  const std::int64_t size = gar_userconstnames.size();
  // The integer names come first in the file but stand after the real ones:
  // they wait at the end of the names array meanwhile, out of reach of the
  // real names read after them.
  std::int64_t n45 = 0;
  load_constant_names(directory, 45, next, 0, unit, n45, status);
  if (status == 0) move_names(n45, next + 1, size - n45 + 1, status);
  if (status == 0) load_constant_values(directory, 46, gar_userconstvaluesint, 9, n45, b, unit, moddir, status);
  if (status == 0) {
    std::int64_t n47 = 0;
    load_constant_names(directory, 47, next, n45, unit, n47, status);
    if (status == 0) {
      next += n47;
      moddir(12, b) = as_word(next);
      move_names(n45, size - n45 + 1, next + 1, status);
      next += n45;
      moddir(13, b) = as_word(next);
    }
    if (status == 0) load_constant_values(directory, 48, gar_userconstvaluesreal, 8, n47, b, unit, moddir, status);
  }
  std::int64_t n49 = 0;
  if (status == 0) {
    load_constant_names(directory, 49, next, 0, unit, n49, status);
    if (status == 0) {
      next += n49;
      moddir(11, b + 1) = moddir(12, b + 1) = moddir(13, b + 1) = as_word(next);
    }
  }
  if (status == 0) load_constant_values(directory, 50, gar_userconstpointerschar, 10, n49, b, unit, moddir, status);
  if (status == 0) {
    std::int64_t count = 0;
    if (list_present(directory, 51)) read_list(gar_userconstvalueschar, moddir(15, b), 51, unit, count, status);
    moddir(15, b + 1) = as_word(moddir(15, b) + count);
    if (status == 0 && (count == 0) != (n49 == 0)) status = 1;
  }
  // Each kind's names are searched by bisection: real, integer and character
  // names must each rise strictly.
  for (std::int32_t word : {11, 12, 13}) {
    const std::int64_t from = moddir(word, b);
    const std::int64_t to = word == 13 ? moddir(11, b + 1) : moddir(word + 1, b);
    if (status == 0 && !rises_strictly(gar_userconstnames, from, to - from)) status = 3;
  }
}

namespace {

// Reads an optional list into the names or information pointers at `next`;
// count 0 when absent.
template <class T>
std::int64_t read_optional(const MdbDirectory& directory, Array1<T>& target, std::int64_t next, std::int32_t list,
                           std::int32_t unit, std::int32_t& status) {
  std::int64_t count = 0;
  if (status == 0 && list_present(directory, list)) read_list(target, next, list, unit, count, status);
  return count;
}

// Reads an optional value list at `start` and appends the submodel's ACD
// values after it; returns the block's own count, end := the store's
// filled length after both.
template <class T>
std::int64_t load_values(const MdbDirectory& directory, Array1<T>& store, std::int32_t list, std::int64_t start,
                         const std::vector<T>& acd, std::int32_t unit, std::int32_t& end, std::int32_t& status) {
  const std::int64_t own = read_optional(directory, store, start, list, unit, status);
  std::int64_t filled = start + own;
  if (status == 0 && !acd.empty()) {
    const auto n = static_cast<std::int64_t>(acd.size());
    if (filled + n > store.size()) {
      status = 2;  // the ACD values would pass the end of the store
    } else {
      for (std::int64_t i = 1; i <= n; ++i) store(filled + i) = acd[static_cast<std::size_t>(i - 1)];
      filled += n;
    }
  }
  end = as_word(filled);
  return own;
}

}  // namespace

void LOADM(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, ArrayPositions& P,
           Array2<std::int32_t>& moddir, std::int32_t& status) {
  std::int32_t na = 0, nr = 0, ni = 0, acd_status = 0;
  std::vector<double> acd_reals;
  std::vector<std::int32_t> acd_ints;
  acda_getarraydata(na, nr, ni, acd_reals, acd_ints, acd_status);
  status = 0;
  const std::int64_t first = moddir(14, b);
  std::int64_t next = first;
  bool inconsistent = acd_status != 0;
  std::int64_t names[3] = {0, 0, 0};
  for (int g = 0; g < 3; ++g) {
    names[g] = read_optional(directory, gar_arraynames, next, 52 + g, unit, status);
    next += names[g];
  }
  if (status == 0) {
    if (list_present(directory, 55)) {
      std::int64_t count = 0;
      read_list(gar_arrayinfolist, P(1), 55, unit, count, status);
      P(5) = as_word(P(1) + count);
    } else {
      P(5) = P(1);
      inconsistent = inconsistent || names[0] + names[1] + names[2] > 0;
    }
  }
  std::int64_t pointer = first;
  for (int g = 0; g < 3; ++g) {
    const std::int64_t count = read_optional(directory, gar_arrayinfopointers, pointer, 56 + g, unit, status);
    inconsistent = inconsistent || count != names[g];
    pointer += count;
  }
  std::int64_t m59 = 0, m60 = 0;
  if (status == 0) m59 = load_values(directory, gar_arrayvaluesint, 59, P(2), acd_ints, unit, P(6), status);
  if (status == 0) m60 = load_values(directory, gar_arrayvaluesreal, 60, P(3), acd_reals, unit, P(7), status);
  if (status == 0) {
    const bool present = list_present(directory, 61);
    P(8) = as_word(P(4) + read_optional(directory, gar_arrayvalueschar, P(4), 61, unit, status));
    inconsistent = inconsistent || (!present && names[2] > 0);
  }
  if (status == 0) {
    SCOMSK(directory, 62, 63, unit, status);
    if (status != 0) status = 1;
  }
  if (status == 0) {
    const std::int64_t n64 = read_optional(directory, gar_arraynames, next, 64, unit, status);
    next += n64;
    moddir(14, b + 1) = as_word(next);
    const std::int64_t count = read_optional(directory, gar_arrayinfopointers, pointer, 65, unit, status);
    inconsistent = inconsistent || count != n64;
  }
  if (status == 0 && inconsistent) status = 2;
  const std::int32_t last = as_word(next);
  if (status == 0 && na > 0) {
    acda_updatearraypointers(na, as_word(m59), as_word(m60), gar_arrayinfopointers.all(),
                             gar_arrayinfolist.slice(1, P(5)), gar_arraynames.all(), P(1), as_word(first), last,
                             status);
    if (status != 0) status = 3;
  }
  // Block 1's information is in store positions already (its shifts are 0),
  // but its records are checked in the same way as every later block's.
  if (status == 0 && last > first) SAPTUP(P, as_word(first), last, status);
  for (int i = 1; i <= 4; ++i) P(i) = P(i + 4);
}

namespace {

// Whether a run of `count` values from `start` lies within base+1..end of its
// store (an empty run needs no room).
bool within(std::int64_t start, std::int64_t count, std::int64_t base, std::int64_t end) {
  if (count < 0) return false;
  if (count == 0) return true;
  return start >= base + 1 && start + count - 1 <= end;
}

}  // namespace

void SAPTUP(ArrayPositions& P, std::int32_t first, std::int32_t last, std::int32_t& status) {
  status = 0;
  // Character values are placed by character position.
  const std::int64_t len = FLAGS.LenCharValue;
  const std::int64_t c4 = P(4) * len, c8 = P(8) * len;
  Array1<std::int32_t>& info = gar_arrayinfolist;
  // Where the furthest record ends: the block's list must end there too.
  std::int64_t end_of_records = P(1);
  LoopGuard outer("SAPTUP");
  for (std::int64_t i = std::int64_t{first} + 1; i <= last && status == 0; ++i) {
    outer.tick();
    const std::int64_t p = std::int64_t{gar_arrayinfopointers(i)} + P(1);
    // The record must lie in this block's part of the information list.
    if (p < std::int64_t{P(1)} + 1 || p + 2 > P(5)) {
      status = 3;
      break;
    }
    gar_arrayinfopointers(i) = as_word(p);
    std::int32_t type = info(p);
    if (type == 5 || type == 6) type = 2;
    if (type == 1 || type == 2 || type == 3) {
      // Word 4 is the number of dimensions, the extents follow it.
      if (p + 3 > P(5) || info(p + 3) < 0 || p + 3 + std::int64_t{info(p + 3)} > P(5)) {
        status = 3;
        break;
      }
      end_of_records = std::max(end_of_records, p + 3 + std::int64_t{info(p + 3)});
      const std::int64_t base = type == 1 ? P(2) : type == 2 ? P(3) : c4;
      const std::int64_t end = type == 1 ? P(6) : type == 2 ? P(7) : c8;
      const std::int64_t start = std::int64_t{info(p + 2)} + base;
      // Character values are texts of their own lengths: only the start is known.
      const std::int64_t count = type == 3 ? std::min<std::int64_t>(info(p + 1), 1) : info(p + 1);
      if (start > end || !within(start, count, base, end)) {
        status = 3;
      } else {
        info(p + 2) = as_word(start);
      }
    } else if (type == 4) {
      if (p + 5 > P(5) || info(p + 5) < 0 || p + 5 + std::int64_t{info(p + 5)} > P(5)) {
        status = 3;
        break;
      }
      end_of_records = std::max(end_of_records, p + 5 + std::int64_t{info(p + 5)});
      const std::int64_t ints = std::int64_t{info(p + 2)} + P(2);
      const std::int64_t reals = std::int64_t{info(p + 4)} + P(3);
      if (ints > P(6) || reals > P(7) || !within(ints, info(p + 1), P(2), P(6)) ||
          !within(reals, info(p + 3), P(3), P(7))) {
        status = 3;
        break;
      }
      info(p + 2) = as_word(ints);
      info(p + 4) = as_word(reals);
      LoopGuard inner("SAPTUP");
      for (std::int64_t e = 1; e <= info(p + 5) && status == 0; ++e) {
        inner.tick();
        const std::int64_t position = std::int64_t{info(p + 5 + e)} + c4;
        if (position > c8 || position < c4 + 1) {
          status = 3;
        } else {
          info(p + 5 + e) = as_word(position);
        }
      }
    } else {
      status = 3;
    }
  }
  // Words after the last record: the list is longer than its records.
  if (status == 0 && end_of_records != P(5)) status = 2;
}

void LOADP(const MdbDirectory& directory, Slice1<std::int32_t> core, std::int32_t unit, Array2<std::int32_t>& table,
           std::int32_t (&fluid_connected)[3], std::int32_t& status) {
  status = 0;
  if (!list_present(directory, 66)) {
    status = 1;
    return;
  }
  const std::int64_t start = core(kLinkAreaLimit);
  std::int64_t count = 0;
  SCOMII(start - 1, core.size(), 66, unit, core, count, status);
  if (status == 0 && count != kIdCardWords) status = 1;
  if (status != 0) return;
  for (int k = 0; k < 3; ++k) fluid_connected[k] = core(start + 69 + k);
  for (int row = 1; row <= 43; ++row) {
    for (int i = 1; i <= 3; ++i) table(i, row) = core(start + 76 + 3 * (row - 1) + (i - 1));
  }
}

bool stored_integer(double x, std::int32_t& value) {
  if (SDUNDF(x)) {
    value = SKUNDF();
    return true;
  }
  const double t = std::trunc(x);
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return false;  // also refuses NaN
  value = static_cast<std::int32_t>(t);
  return true;
}

void LOADQ(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, std::int32_t& status) {
  status = 0;
  const std::int64_t nli = std::max(FLAGS.NumCCLocalInt, 0), nlr = std::max(FLAGS.NumCCLocalReal, 0);
  const std::int64_t ngi = std::max(FLAGS.NumCCGlobalInt, 0), ngr = std::max(FLAGS.NumCCGlobalReal, 0);
  const std::int64_t n = nli + nlr + ngi + ngr;
  if (!list_present(directory, 68)) {
    status = 1;
    return;
  }
  Array1<double> v(n);
  std::int64_t count = 0;
  SCOMDD(0, n, 68, unit, v.all(), count, status);
  if (status != 0) return;
  // A count that would leave constants unset fails the load rather than
  // leaving them as they were.
  const bool global = b == 1;
  if (global ? count != n : count < nli + nlr) {
    status = 1;
    return;
  }
  // Every integer is converted before any constant is set.
  Array1<std::int32_t> ints(nli + ngi);
  for (std::int64_t i = 1; i <= nli + (global ? ngi : 0); ++i) {
    const double x = i <= nli ? v(i) : v(nlr + i);
    if (!stored_integer(x, ints(i))) {
      status = 1;
      return;
    }
  }
  const std::int64_t m = b - 1;
  for (std::int64_t i = 1; i <= nli; ++i) LOCI(m * nli + i) = ints(i);
  for (std::int64_t i = 1; i <= nlr; ++i) LOCR(m * nlr + i) = v(nli + i);
  if (!global) return;
  for (std::int64_t i = 1; i <= ngi && i <= GLOI_t::kFields; ++i) GLOI.field(static_cast<int>(i)) = ints(nli + i);
  for (std::int64_t i = 1; i <= ngr && i <= GLOR_t::kFields; ++i) {
    GLOR.field(static_cast<int>(i)) = v(nli + nlr + ngi + i);
  }
}

}  // namespace tna
