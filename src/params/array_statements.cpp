// User-array elements changed by parameter cases. The descriptor is read
// afresh by APARS for every statement; a run of values is checked against
// the array's last element before anything is written. A character element
// is found by walking the texts before it, each ended by its NUL.
#include "params/array_statements.h"

#include <algorithm>
#include <string>

#include "boundary/user_arrays.h"
#include "params/expressions.h"
#include "params/param_options.h"
#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/packed_store.h"
#include "store/real_tests.h"
#include "store/search_sort.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Turns one parameter-case statement into writes to the stored values of a user array. PARARR
// drives it: locate_array resolves the reference, PARAIN turns its indices into ranges, the
// right-hand side is split and read, and then the store of the array's type is written. A
// reference with "*" puts a single value into its ranges through PARIAR, PARRAR or PARZA2;
// otherwise the values run on from the element named, texts through PARZA1. The stores are global
// and changed in place with no way back, so parsing and range checks have to come before the first
// write.
constexpr std::size_t kReference = 256;
constexpr std::size_t kCharElement = 133;
constexpr std::int32_t kScaleNotFinite = 8;  // status of PARRAR and PARARR
constexpr std::int32_t kScaleUndefined = 9;  // status of PARRAR and PARARR

bool is_change(std::string_view command) { return text_equal(command, "CHANGE"); }

// Status is overwritten without a test, so after several failures the number of the last one
// stands.
void fail(std::string_view text, std::int32_t number, std::string_view routine, std::int32_t& status) {
  status = number;
  SETERX(text, 3, number, routine);
}

// The values of a right-hand side: split at each comma (for texts only at
// commas outside quotes); the last ends at the last non-blank character.
std::vector<std::string_view> split_values(std::string_view rhs, bool quoted) {
  // Blanks before a value or around a comma stay in it for the value reader. A blank right-hand
  // side still gives one empty text, so PARARR can use values[0] without a test; "1,2," gives
  // three values, the last one empty.
  const std::string_view t = trim_right(rhs);
  std::vector<std::string_view> values;
  bool inquote = false;
  std::size_t start = 0;
  for (std::size_t p = 0; p < t.size(); ++p) {
    // A quote doubled inside a text flips the state twice and so leaves it unchanged: 'it''s,b',c
    // is split only at its last comma.
    if (quoted && t[p] == '\'') inquote = !inquote;
    if (t[p] == ',' && !inquote) {
      values.push_back(t.substr(start, p - start));
      start = p + 1;
    }
  }
  values.push_back(t.substr(start));
  return values;
}

// Writes value, cut or padded to the element's length L, at position q.
void overwrite(TextSlice store, std::int32_t nstore, std::int64_t q, std::int32_t length, std::string_view value) {
  // An empty text has no room to write in: q is then the position of its NUL, which must stay to
  // separate it from the next text.
  if (length == 0) return;
  // Both results count from 1: q = 133 is column 133 of element 1, q = 134 is column 1 of element
  // 2. Taking 1 off before the division keeps the last column in its own element.
  std::int32_t col = static_cast<std::int32_t>((q - 1) % static_cast<std::int64_t>(kCharElement) + 1);
  std::int32_t elem = static_cast<std::int32_t>((q - 1) / static_cast<std::int64_t>(kCharElement) + 1);
  SMOVVA(value, length, col, elem, store, nstore);
}

void unpack_failure(std::int32_t number, std::string_view routine, std::int32_t& status) {
  fail("Unable to unpack character array from data base@Contact Central Support", number, routine, status);
}

// Scales one real element by factor: an undefined element is named and left
// as it is (status 9), one whose product is not finite is left and reported
// once per statement (status 8, `refused` remembers the report).
void scale_element(double& x, double factor, std::string_view name, std::int32_t dimensions,
                   const std::array<std::int32_t, 3>& index, std::string_view routine, bool& refused,
                   std::int32_t& status) {
  if (SLUNDF(x)) {
    fail(array_element_text(name, dimensions, index) + " is undefined - cannot scale.", kScaleUndefined, routine,
         status);
  } else if (!scale_finite(x, factor)) {
    if (!refused) report_scale_not_finite(factor, routine, kScaleNotFinite);
    // The flag belongs to the caller, who starts it at false; status is still set for later
    // elements whose message is withheld.
    refused = true;
    status = kScaleNotFinite;
  }
}

}  // namespace

std::string array_element_text(std::string_view name, std::int32_t dimensions,
                               const std::array<std::int32_t, 3>& index) {
  std::string text = std::string(name) + "(";
  // The second bound protects index, which holds three entries; with dimensions 0 the result is
  // the name followed by "()".
  for (std::int32_t d = 0; d < dimensions && d < 3; ++d) {
    text.append(d > 0 ? "," : "").append(std::to_string(index[static_cast<std::size_t>(d)]));
  }
  return text + ")";
}

bool packed_text_length(TextSlice store, std::int32_t nstore, std::int64_t q, std::int32_t& length) {
  const std::int64_t last = std::int64_t{nstore} * static_cast<std::int64_t>(kCharElement);
  if (q < 1 || q > last) return false;
  std::int32_t nul = 0, st = 0;
  // The view is built with an explicit length of 1, because the literal "\0" alone would convert
  // to an empty view and there would be no character to search for.
  SCANDX(store, nstore, static_cast<std::int32_t>(last), static_cast<std::int32_t>(q), std::string_view("\0", 1), nul,
         st);
  if (st != 0 || nul == 0) return false;
  // nul is a position in the whole store, not relative to q: a text at q = 10 with its NUL at 15
  // has length 5, and the next text starts at 16. On the false returns above, length keeps its old
  // value.
  length = static_cast<std::int32_t>(nul - q);
  return true;
}

bool skip_packed_texts(TextSlice store, std::int32_t nstore, std::int32_t count, std::int64_t& q) {
  std::int32_t length = 0;
  // A count of 0 leaves q where it is and succeeds, which PARZA1 relies on when it starts at
  // element 1.
  for (std::int32_t e = 1; e <= count; ++e) {
    if (!packed_text_length(store, nstore, q, length)) return false;
    q += length + 1;
  }
  return true;
}

std::int32_t locate_array(std::string_view reference, std::int32_t current, ArrayReference& found) {
  const std::string_view ref = trim_right(reference);
  // Without a colon these defaults stand: the name begins at position 1 and the array is sought in
  // the current submodel.
  std::int32_t colon = 0, position = 1, m = current, st = 0;
  SQNDEX(ref, ":", colon);
  if (colon > 0) {
    LSMINT(gar_modeldirectory, kDirWords, FLAGS.NumSubmodels, 0, current, gar_modelnames, ref,
           static_cast<std::int32_t>(ref.size()), position, m, st);
    if (st != 0) return 1;
  }
  // rest is a view into the caller's text, which must outlive found. It is set before the search
  // for "(" because PARARR prints it when 2 is returned.
  found.rest = ref.substr(static_cast<std::size_t>(position - 1));
  found.bracket = found.rest.find('(');
  if (found.bracket == std::string_view::npos) return 2;
  const Text<18> name(found.rest.substr(0, found.bracket));
  // The directory entries are running totals: submodel m owns the arrays after its own entry up to
  // the entry of m + 1. With entries 4 and 7 these are numbers 5 to 7, and a hit at place 2 of the
  // slice gives number 6.
  const std::int32_t before = gar_modeldirectory(kDirUserArrays, m);
  const std::int32_t own = gar_modeldirectory(kDirUserArrays, m + 1) - before;
  std::int32_t hit = 0, pos = 0;
  // A submodel without arrays skips the search, so hit stays 0 and the result is 3.
  if (own > 0) SRFNDZ(gar_arraynames.slice(before + 1, own), own, name, st, hit, pos);
  if (hit == 0) return 3;
  found.number = before + pos;
  return 0;
}

void PARAIN(std::int32_t n, std::string_view index_text, std::int32_t& offset, std::int32_t& type,
            std::int32_t& dimensions, std::array<std::int32_t, 3>& extents, IndexRanges& ranges, std::int32_t& whole,
            std::int32_t& status) {
  status = 0;
  whole = 0;
  UserArray a;
  std::int32_t st = 0;
  APARS(n, a, st);
  if (st != 0) {
    status = st;
    return;
  }
  type = a.type;
  offset = a.value_offset;
  dimensions = a.dimensions;
  // This test has to precede the loops below, since extents and ranges have room for three
  // dimensions.
  if (type > 3 || type < 1 || dimensions > 3) {
    fail("Only Real, Integer and Character arrays supported", 7, "PARAIN", status);
    return;
  }
  // An extent of 1 for each absent dimension lets the triple loops and storage_index serve arrays
  // of one, two or three dimensions alike.
  for (std::size_t d = 0; d < 3; ++d) extents[d] = static_cast<std::int32_t>(d) < dimensions ? a.extents[d] : 1;
  const std::string text = padded(index_text, kReference);
  const std::size_t close = text.find(')');
  if (close == std::string::npos) {
    fail("Invalid array reference syntax@" + text, 1, "PARAIN", status);
    return;
  }
  // Positions are 1-based as in the reference: k the ")", p the scan.
  const auto k = static_cast<std::int32_t>(close) + 1;
  // p starts just after the "(". For "(3,*)" k is 5 and p goes from 2 to 4 to 6. A p still below k
  // after the last dimension means that text is left over: "(1,2,3)" for a two-dimensional array
  // ends with p = 6 and k = 7.
  std::int32_t p = 2;
  // A faulty index leaves its range as it was and the scan goes on, so the ranges may be used only
  // when status is 0.
  for (std::int32_t i = 1; i <= dimensions; ++i) {
    auto& range = ranges[static_cast<std::size_t>(i - 1)];
    if (p >= k) {
      fail("Too few indices for this array", 5, "PARAIN", status);
      continue;
    }
    const std::size_t comma = text.find(',', static_cast<std::size_t>(p - 1));
    // The 0-based place of the comma equals the 1-based place of the character before it, hence no
    // correction. Two commas in a row give an empty index.
    const std::int32_t end = comma == std::string::npos ? k - 1 : static_cast<std::int32_t>(comma);
    const std::string_view index = std::string_view(text).substr(static_cast<std::size_t>(p - 1),
                                                                 static_cast<std::size_t>(std::max(end - p + 1, 0)));
    const std::int32_t extent = extents[static_cast<std::size_t>(i - 1)];
    // The comparison is exact: a "*" with a blank beside it goes to the integer test instead.
    if (index == "*") {
      range = {1, extent};
      whole = 1;
    } else {
      std::int32_t flag = 0, value = 0;
      IINTC2(index, static_cast<std::int32_t>(index.size()), flag, value);
      if (flag == 0) {
        fail("Array index not an integer", 3, "PARAIN", status);
      } else if (value < 1 || value > extent) {
        fail("Array reference out of bounds", 2, "PARAIN", status);
      } else {
        range = {value, value};
      }
    }
    p = end + 2;
  }
  if (p < k) fail("Too many indices for this array", 4, "PARAIN", status);
  for (std::int32_t d = std::max(dimensions, 0); d < 3; ++d) ranges[static_cast<std::size_t>(d)] = {1, 1};
}

void PARIAR(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::int32_t value,
            Slice1<std::int32_t> values) {
  // The whole array is visited and each element tested, because the elements of a "*" range need
  // not be adjacent. In a 3 x 4 array, (2,*) means elements 2, 5, 8 and 11.
  for (std::int32_t k = 1; k <= d3; ++k) {
    for (std::int32_t j = 1; j <= d2; ++j) {
      for (std::int32_t i = 1; i <= d1; ++i) {
        if (in_ranges(ranges, i, j, k)) values(storage_index(d1, d2, i, j, k)) = value;
      }
    }
  }
}

void PARRAR(std::string_view command, std::string_view name, std::int32_t dimensions, std::int32_t d1,
            std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, double value, Slice1<double> values,
            std::int32_t& status) {
  status = 0;
  const bool change = is_change(command);
  bool refused = false;
  for (std::int32_t k = 1; k <= d3; ++k) {
    for (std::int32_t j = 1; j <= d2; ++j) {
      for (std::int32_t i = 1; i <= d1; ++i) {
        if (!in_ranges(ranges, i, j, k)) continue;
        double& x = values(storage_index(d1, d2, i, j, k));
        if (change) {
          x = value;
        } else {
          scale_element(x, value, name, dimensions, {i, j, k}, "PARRAR", refused, status);
        }
      }
    }
  }
}

void PARZA1(std::int32_t element, std::int32_t count, const std::vector<std::string>& values, std::int64_t first,
            std::int32_t nstore, TextSlice store, std::int32_t& status) {
  status = 0;
  std::int64_t q = first;
  if (!skip_packed_texts(store, nstore, element - 1, q)) return unpack_failure(1, "PARZA1", status);
  std::int32_t length = 0;
  for (std::int32_t v = 0; v < count; ++v) {
    // The stored length is read before the write, and the write keeps to that length, so the NUL
    // stays in place and q still reaches the next text. Elements written before a failure keep
    // their new text. values must hold at least count entries.
    if (!packed_text_length(store, nstore, q, length)) return unpack_failure(2, "PARZA1", status);
    overwrite(store, nstore, q, length, values[static_cast<std::size_t>(v)]);
    q += length + 1;
  }
}

void PARZA2(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::string_view value,
            std::int64_t first, std::int32_t nstore, TextSlice store, std::int32_t& status) {
  status = 0;
  const bool readable =
      walk_packed_elements(d1, d2, d3, ranges, first, nstore, store, [&](std::int64_t q, std::int32_t length) {
        // Writing during the walk is possible because the text keeps its length, which the walk
        // uses to step on; returning true lets it continue.
        overwrite(store, nstore, q, length, value);
        return true;
      });
  if (!readable) unpack_failure(1, "PARZA2", status);
}

void PARARR(std::string_view command, std::string_view lhs, std::string_view rhs, std::int32_t current,
            std::int32_t& status) {
  status = 0;
  const std::string_view left = trim_right(lhs);
  ArrayReference ref;
  switch (locate_array(left, current, ref)) {
    case 1:
      return fail("Unrecognised submodel name@" + std::string(left), 1, "PARARR", status);
    case 2:
      return fail("Invalid entity reference syntax@" + padded(ref.rest, kReference), 2, "PARARR", status);
    case 3:
      return fail("Unrecognised entity name@" + std::string(left), 3, "PARARR", status);
    default:
      break;
  }
  std::int32_t offset = 0, type = 0, dimensions = 0, whole = 0;
  std::array<std::int32_t, 3> d{1, 1, 1};
  IndexRanges ranges{};
  PARAIN(ref.number, ref.rest.substr(ref.bracket), offset, type, dimensions, d, ranges, whole, status);
  if (status != 0) return;
  const bool change = is_change(command);
  // The array as the statement names it, path included, for the messages on
  // its elements.
  const std::string_view array_name = left.substr(0, left.size() - ref.rest.size() + ref.bracket);
  // Widened before multiplying, since the product of three extents can exceed 32 bits.
  const std::int64_t elements = std::int64_t{d[0]} * d[1] * d[2];
  // Without "*" this is the element named, and a list runs on from it across the end of a
  // dimension. In a 3 x 4 array (2,3) is element 8, so five values fill 8 to 12 and a sixth is
  // refused.
  const std::int64_t start = storage_index(d[0], d[1], ranges[0][0], ranges[1][0], ranges[2][0]);
  if (type == 1 || type == 3) {
    if (!change) {
      fail(type == 1 ? "Cannot scale integer values" : "Cannot scale character values", 4, "PARARR", status);
      return;
    }
  }
  const std::vector<std::string_view> texts = split_values(rhs, type == 3);
  const auto count = static_cast<std::int32_t>(texts.size());
  const char* const kRange = "Cannot specify array reference range (m, *) with more than one value";
  const char* const kRunOff = "Too many values specified - will run off end of array";
  if (type == 1) {
    std::vector<std::int32_t> values;
    for (std::string_view t : texts) {
      std::int32_t x = 0;
      // Each value is read before the first is stored, so one bad entry in a list leaves the array
      // unchanged. The real and character branches keep the same order.
      PARIGT(t, x, status);
      if (status != 0) return;
      values.push_back(x);
    }
    const Slice1<std::int32_t> store = gar_arrayvaluesint.slice(offset, elements);
    if (whole != 0) {
      if (count > 1) return fail(kRange, 4, "PARARR", status);
      PARIAR(d[0], d[1], d[2], ranges, values[0], store);
    } else if (start + count - 1 > elements) {
      fail(kRunOff, 5, "PARARR", status);
    } else {
      for (std::int32_t v = 0; v < count; ++v) store(start + v) = values[static_cast<std::size_t>(v)];
    }
  } else if (type == 2) {
    std::vector<double> values;
    for (std::string_view t : texts) {
      double x = 0.0;
      if (change) {
        PARRGT(t, x, status);
      } else {
        PARRVL(t, x, status);
      }
      if (status != 0) return;
      values.push_back(x);
    }
    // This stands after the reading loop, so an unreadable factor is reported before a list is
    // refused. From here on a SCALE has exactly one factor.
    if (!change && count > 1) return fail("Can only supply list of values with CHANGE", 4, "PARARR", status);
    const Slice1<double> store = gar_arrayvaluesreal.slice(offset, elements);
    if (whole != 0) {
      if (count > 1) return fail(kRange, 6, "PARARR", status);
      PARRAR(command, array_name, dimensions, d[0], d[1], d[2], ranges, values[0], store, status);
    } else if (start + count - 1 > elements) {
      fail(kRunOff, 7, "PARARR", status);
    } else if (change) {
      for (std::int32_t v = 0; v < count; ++v) store(start + v) = values[static_cast<std::size_t>(v)];
    } else {
      bool refused = false;
      scale_element(store(start), values[0], array_name, dimensions, {ranges[0][0], ranges[1][0], ranges[2][0]},
                    "PARARR", refused, status);
    }
  } else {
    std::vector<std::string> values;
    for (std::string_view t : texts) {
      std::string x(kCharElement, ' ');
      PARZVL(t, x, status);
      if (status != 0) return;
      values.push_back(x);
    }
    const TextSlice store(gar_arrayvalueschar);
    // The smaller size limits the search for a NUL, so a recorded count above the allocated size
    // cannot lead past the end of the store.
    const auto nstore =
        static_cast<std::int32_t>(std::min<std::int64_t>(FLAGS.NumCharArrayElements, gar_arrayvalueschar.size()));
    if (whole != 0) {
      if (count > 1) return fail(kRange, 6, "PARARR", status);
      PARZA2(d[0], d[1], d[2], ranges, values[0], offset, nstore, store, status);
    } else if (start + count - 1 > elements) {
      fail(kRunOff, 7, "PARARR", status);
    } else {
      // The run-off test above is what keeps the write inside this array: the packed texts show no
      // border between arrays, and PARZA1 would carry on into the texts that follow.
      PARZA1(static_cast<std::int32_t>(start), count, values, offset, nstore, store, status);
    }
  }
}

}  // namespace tna
