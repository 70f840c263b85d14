// User-array descriptors and the Table locator. A descriptor is read afresh
// at every call: nothing is cached, so values changed by the operation blocks
// or by a parameter case are always seen. Every position taken from a
// descriptor or a Table header is checked before it is used.
#include "boundary/user_arrays.h"

#include <algorithm>
#include <string_view>

#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// Whether the run of `count` values from position `first` lies in a store of
// `size` elements (an empty run only needs a valid start).
bool run_within(std::int64_t first, std::int64_t count, std::int64_t size) {
  return first >= 1 && count >= 0 && first - 1 + count <= size;
}

// Whether the values a plain descriptor points at lie in their store.
bool values_within(std::int32_t type, std::int64_t offset, std::int64_t allocated) {
  switch (type) {
    case 1:
      return run_within(offset, allocated, gar_arrayvaluesint.size());
    case 2:
    case 5:
    case 6:
      return run_within(offset, allocated, gar_arrayvaluesreal.size());
    case 3:
      // A character position; the texts have lengths of their own.
      return run_within(offset, 1, gar_arrayvalueschar.size() * std::int64_t{FLAGS.LenCharValue});
    default:
      return true;  // no store: the callers refuse the type
  }
}

}  // namespace

void report_array_message(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine) {
  SETERX(padded(text, 256), severity, number, routine);
}

void APARS(std::int32_t n, UserArray& a, std::int32_t& status) {
  status = 0;
  const Array1<std::int32_t>& info = gar_arrayinfolist;
  std::int64_t p = 0;
  if (n >= 1 && n <= FLAGS.NumAllArrays && n <= gar_arrayinfopointers.size()) p = gar_arrayinfopointers(n);
  // Words 1 to 4 are read for every type, words 5 and 6 for a Table.
  if (p < 1 || p + 3 > info.size() || (info(p) == 4 && p + 5 > info.size())) {
    status = kInvalidArray;
    report_array_message("Invalid array", 4, 1, "APARS ");
    return;
  }
  a.type = info(p);
  if (a.type == 4) {
    a.allocated = info(p + 1);
    a.header_offset = info(p + 2);
    a.elements = info(p + 3);
    a.value_offset = info(p + 4);
    a.dimensions = info(p + 5);
    return;
  }
  a.allocated = info(p + 1);
  a.value_offset = info(p + 2);
  a.dimensions = info(p + 3);
  a.header_offset = 0;
  if (a.dimensions < 0 || p + 3 + std::int64_t{a.dimensions} > info.size()) {
    status = kInvalidArray;
    report_array_message("Invalid array", 4, 1, "APARS ");
    return;
  }
  // The product stops growing once it has left 1..allocated: it is refused
  // then, and cannot overflow.
  std::int64_t product = 1;
  bool fits = true;
  for (std::int32_t k = 1; k <= a.dimensions; ++k) {
    const std::int32_t extent = info(p + 3 + k);
    if (k <= UserArray::kMaxExtents) a.extents[static_cast<std::size_t>(k - 1)] = extent;
    if (fits) {
      product *= extent;
      fits = product >= 1 && product <= a.allocated;
    }
  }
  a.elements = product;
  if (!fits || product < 1 || !values_within(a.type, a.value_offset, a.allocated)) {
    status = kInvalidArraySize;
    report_array_message("Invalid array size", 4, 2, "APARS ");
  }
}

void ATYPR(std::int32_t n, UserArray& a, std::int32_t& status) {
  APARS(n, a, status);
  if (status == 0 && a.type != 2 && a.type != 4) {
    report_array_message("Wrong arithmetic type", 3, 1, "ATYPR ");
    status = kWrongArithmeticType;
  }
}

Slice1<std::int32_t> table_header(const UserArray& a) {
  const std::int64_t size = gar_arrayvaluesint.size();
  if (a.header_offset < 1 || a.header_offset > size || a.allocated < 0) return {};
  return gar_arrayvaluesint.slice(a.header_offset, std::min<std::int64_t>(a.allocated, size - a.header_offset + 1));
}

Slice1<double> table_reals(std::int32_t real_offset, std::int64_t reals) {
  const std::int64_t size = gar_arrayvaluesreal.size();
  if (real_offset < 1 || real_offset > size || reals < 0) return {};
  return gar_arrayvaluesreal.slice(real_offset, std::min<std::int64_t>(reals, size - real_offset + 1));
}

void LADTAB(Slice1<std::int32_t> header, std::int32_t V, const std::array<std::int32_t, 3>& indices,
            std::int32_t header_length, std::int32_t reals, std::int32_t& first, std::int32_t& count,
            std::int32_t& status) {
  status = 0;
  first = 1;
  count = 0;
  // The words that may be read: within the header length and within the store.
  const std::int64_t words = std::min<std::int64_t>(header_length, header.size());
  std::int32_t remaining = V * (V + 1) / 2;
  std::int64_t position = 0;
  const auto wrong_entry = [&](std::int32_t number) {
    status = kWrongTableEntry;
    report_array_message("Wrong entry in table", 4, number, "LADTAB");
  };
  // H(j), or false (message 6) for a word outside the header.
  const auto word = [&](std::int64_t j, std::int64_t& value) {
    if (j < 1 || j > words) {
      wrong_entry(6);
      return false;
    }
    value = header(j);
    return true;
  };
  std::int64_t h = 0;
  if (V < 1 || V > 3) {
    wrong_entry(6);
  } else if (word(V + 2, h)) {
    position = h + V + 1;
  }
  bool axis_found = false;
  LoopGuard guard("LADTAB");
  for (std::int32_t k = 1; k <= V && status == 0; ++k) {
    guard.tick();
    if (reals <= 0 || position <= 0 || position >= header_length) {
      wrong_entry(6);
      break;
    }
    if (!word(k + 1, h)) break;
    remaining -= static_cast<std::int32_t>(h);
    const std::int32_t i = indices[static_cast<std::size_t>(k - 1)];
    if (axis_found) {
      if (i != 0) {
        report_array_message("Table parameters out of order", 3, 1, "LADTAB");
        status = kTableOutOfOrder;
      }
      continue;
    }
    std::int64_t points = 0;
    if (!word(position, points)) break;
    if (i == 0) {
      std::int64_t located = 0;
      if (!word(position + 1, located)) break;
      count = static_cast<std::int32_t>(points < 0 ? -points : points);
      first = static_cast<std::int32_t>(located);
      axis_found = true;
      if (points == 0) wrong_entry(2);
      continue;
    }
    if ((points < 0 ? -points : points) < i) {
      report_array_message("Impossible value", 3, 3, "LADTAB");
      status = kImpossibleIndex;
      break;
    }
    std::int64_t next = 0;
    if (k == V) {
      if (!word(position + 2, next)) break;
      if (points > 0) {
        first = static_cast<std::int32_t>(next + i - 1);
        count = static_cast<std::int32_t>(points - i + 1);
      } else if (points < 0) {
        // Shared row triple: the row of index i(V-1) starts (i(V-1) - 1) m
        // values after the first row.
        const std::int64_t m = -points;
        const std::int64_t row = V >= 2 ? indices[static_cast<std::size_t>(V - 2)] : 1;
        first = static_cast<std::int32_t>(next + (i - 1) + (row - 1) * m);
        count = static_cast<std::int32_t>(m - i + 1);
      } else {
        wrong_entry(4);
      }
    } else if (k == V - 1) {
      if (!word(position + 2, next)) break;
      if (next > 0) {
        position += 3 * std::int64_t{i} - 1;
      } else if (next < 0) {
        position += 2;
      } else {
        wrong_entry(5);
      }
    } else {
      if (!word(position + 1 + i, next)) break;
      position = next + V + 1;
    }
  }
  if (remaining != 0 && status == 0) wrong_entry(7);
  // The located run must lie in the table's reals; a sub-table may not start
  // at its last real.
  if (first <= 0 || first >= reals || std::int64_t{first} + count - 1 > reals) wrong_entry(8);
}

}  // namespace tna
