// Array columns of the parameter-case CSV file. An item is resolved as the
// CHANGE statement resolves it (path, own array of the submodel, indices), so
// headings and cells visit the same elements in the same order; character
// elements are found by walking the packed texts before them.
#include "params/array_columns.h"

#include <algorithm>
#include <string>

#include "params/case_outputs.h"
#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/packed_store.h"
#include "store/run_files.h"

namespace tna {
namespace {

// Writes the heading and value columns that an array item contributes to the parameter-case CSV
// file. PRHARR and PRCARR both start with resolve, which turns the item text into an array, its
// place in the value store and its index ranges. PRHARR then writes one heading for each element,
// while PRCARR picks a writer by element type and by whether the item is a single element or a
// range. Integers and reals are reached by computed index, characters by walking packed texts.
// Failures are reported through fail, which also sets the caller's status.
constexpr std::size_t kHeading = 256;

// An item resolved to its array, element ranges and storage.
struct ArrayItem {
  // Filled by locate_array; resolve passes its number, and its text from the bracket on, to
  // PARAIN.
  ArrayReference ref;
  // offset is where the array begins in its value store. type is 1 for integer and 2 for real, and
  // other values are handled as character. A whole of 0 means a single element, found at the lower
  // bounds of the ranges.
  std::int32_t offset = 0, type = 0, dimensions = 0, whole = 0;
  // Stays 1 for a dimension that is not set, so the product of the three is still the element
  // count.
  std::array<std::int32_t, 3> extents{1, 1, 1};
  // For each dimension, the first and last index, both included.
  IndexRanges ranges{};
};

// The same number goes into the status and the message, so the caller can tell which failure was
// reported.
void fail(const std::string& text, std::int32_t number, std::string_view routine, std::int32_t& status) {
  status = number;
  SETERX(text, 3, number, routine);
}

// Resolves the item; status 0, or the number of the message reported (its
// own, under routine, or PARAIN's).
void resolve(std::string_view item, std::int32_t current, std::string_view routine, ArrayItem& a,
             std::int32_t& status) {
  status = 0;
  const std::string text(trim_right(item));
  // The codes 1 to 3 become the message numbers; any other result goes on to the subscripts.
  switch (locate_array(text, current, a.ref)) {
    case 1:
      return fail("Unrecognised submodel name@" + text, 1, routine, status);
    case 2:
      return fail("Invalid array reference syntax@" + std::string(a.ref.rest), 2, routine, status);
    case 3:
      return fail("Unrecognised array name@" + text, 3, routine, status);
    default:
      break;
  }
  PARAIN(a.ref.number, a.ref.rest.substr(a.ref.bracket), a.offset, a.type, a.dimensions, a.extents, a.ranges,
         a.whole, status);
}

// Calls f(i, j, k) for every element inside the ranges, first index fastest.
template <class F>
void for_each_element(const IndexRanges& r, F f) {
  // For a 2 by 2 range the visits are (1,1), (2,1), (1,2), (2,2). A last index below the first
  // gives no visit. The loop cannot be stopped early, so a callback that fails has to ignore the
  // remaining calls itself.
  for (std::int32_t k = r[2][0]; k <= r[2][1]; ++k) {
    for (std::int32_t j = r[1][0]; j <= r[1][1]; ++j) {
      for (std::int32_t i = r[0][0]; i <= r[0][1]; ++i) f(i, j, k);
    }
  }
}

// The text of length `length` at position q of the store.
std::string packed_text(TextSlice store, std::int32_t nstore, std::int64_t q, std::int32_t length) {
  std::string text(static_cast<std::size_t>(length), ' ');
  // An empty text returns at once, because its last position, q + length - 1, would lie before q.
  // With q = 101 and length 5 the positions read are 101 to 105.
  if (length > 0) {
    std::int32_t st = 0;
    SCVUCA(store, nstore, static_cast<std::int32_t>(q + length - 1), static_cast<std::int32_t>(q),
           static_cast<std::int32_t>(q + length - 1), text, st);
  }
  return text;
}

// The text is the same for every unpacking failure; the number and routine tell which step failed.
void unpack_failure(std::int32_t number, std::string_view routine, std::int32_t& status) {
  fail("Unable to unpack character array from data base@Contact Central Support", number, routine, status);
}

// The number of 133-character elements of the array value store.
std::int32_t char_store_size() {
  // The smaller of the model's count and the real array size, so that a walk bounded by it stays
  // inside both.
  return static_cast<std::int32_t>(std::min<std::int64_t>(FLAGS.NumCharArrayElements, gar_arrayvalueschar.size()));
}

}  // namespace

// The column order comes from for_each_element over the resolved ranges, and PRCARR must visit the
// same elements in the same order for values to stand under their headings.
void PRHARR(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status) {
  ArrayItem a;
  resolve(item, current, "PRHARR", a, status);
  if (status != 0) return;
  const std::string_view text = trim_right(item);
  // Without a bracket find returns npos and the whole item is the prefix; TAB(2) gives TAB.
  const std::string prefix(text.substr(0, text.find('(')));
  std::string heading(kHeading, ' ');
  bool failed = false;
  for_each_element(a.ranges, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    // After the first failed write the remaining elements are passed over, so the error is
    // reported once.
    if (failed) return;
    // The comma separates this column from the one before it, and the quotes keep commas between
    // subscripts from splitting the heading into several columns.
    const std::string raw = concat(",\"", array_element_text(prefix, a.dimensions, {i, j, k}), "\"");
    std::int32_t inquote = 0, length = 0, io = 0;
    // The input is cut to 256 characters, the size of the heading buffer.
    SDBLKX(raw.substr(0, std::min(kHeading, raw.size())), inquote, heading, length);
    WRITEH(unit, std::string_view(heading).substr(0, static_cast<std::size_t>(length)), io);
    if (io != 0) {
      failed = true;
      fail(csv_write_error_text(io, false), 1, "PRHARR", status);
    }
  });
}

void PRCARR(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status) {
  ArrayItem a;
  resolve(item, current, "PRCARR", a, status);
  if (status != 0) return;
  const auto [d1, d2, d3] = a.extents;
  // Widened before multiplying, so the product of three 32-bit extents is not formed in 32 bits.
  const std::int64_t elements = std::int64_t{d1} * d2 * d3;
  // The lower bounds name the single element; this index is used only in the branches where whole
  // is 0.
  const std::int64_t element = storage_index(d1, d2, a.ranges[0][0], a.ranges[1][0], a.ranges[2][0]);
  if (a.type == 1) {
    const Slice1<std::int32_t> values = gar_arrayvaluesint.slice(a.offset, elements);
    if (a.whole != 0) {
      PRCIAR(d1, d2, d3, a.ranges, values, unit, status);
    } else {
      PRCCCI(values(element), unit, status);
    }
  } else if (a.type == 2) {
    const Slice1<double> values = gar_arrayvaluesreal.slice(a.offset, elements);
    if (a.whole != 0) {
      PRCRAR(d1, d2, d3, a.ranges, values, unit, status);
    } else {
      PRCCCR(values(element), unit, status);
    }
  } else if (a.whole != 0) {
    // Character arrays are not sliced like the numeric ones, because their texts vary in length;
    // the writers get the start position and the whole store.
    PRCZA2(d1, d2, d3, a.ranges, a.offset, char_store_size(), TextSlice(gar_arrayvalueschar), unit, status);
  } else {
    PRCZA1(static_cast<std::int32_t>(element), a.offset, char_store_size(), TextSlice(gar_arrayvalueschar), unit,
           status);
  }
}

// d1 and d2 are the full extents of the array, not the lengths of the range, so a partial range
// still finds its elements. The third extent is not needed to compute an index.
void PRCIAR(std::int32_t d1, std::int32_t d2, std::int32_t /*d3*/, const IndexRanges& ranges,
            Slice1<std::int32_t> values, std::int32_t unit, std::int32_t& status) {
  for_each_element(ranges, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    std::int32_t cell = 0;
    PRCCCI(values(storage_index(d1, d2, i, j, k)), unit, cell);
    status = cell;
  });
}

void PRCRAR(std::int32_t d1, std::int32_t d2, std::int32_t /*d3*/, const IndexRanges& ranges, Slice1<double> values,
            std::int32_t unit, std::int32_t& status) {
  for_each_element(ranges, [&](std::int32_t i, std::int32_t j, std::int32_t k) {
    std::int32_t cell = 0;
    PRCCCR(values(storage_index(d1, d2, i, j, k)), unit, cell);
    status = cell;
  });
}

// Texts are packed one after another, so an element is reached by stepping over those before it:
// element 5 skips 4 texts from first. Message 1 means that this walk failed, message 2 that the
// length of the element itself could not be read.
void PRCZA1(std::int32_t element, std::int64_t first, std::int32_t nstore, TextSlice store, std::int32_t unit,
            std::int32_t& status) {
  status = 0;
  std::int64_t q = first;
  std::int32_t length = 0;
  if (!skip_packed_texts(store, nstore, element - 1, q)) return unpack_failure(1, "PRCZA1", status);
  if (!packed_text_length(store, nstore, q, length)) return unpack_failure(2, "PRCZA1", status);
  PRCCCZ(packed_text(store, nstore, q, length), unit, status);
}

// Serves the whole range in one walk, where calling PRCZA1 for each element would start again from
// the first text every time.
void PRCZA2(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::int64_t first,
            std::int32_t nstore, TextSlice store, std::int32_t unit, std::int32_t& status) {
  status = 0;
  const bool readable =
      walk_packed_elements(d1, d2, d3, ranges, first, nstore, store, [&](std::int64_t q, std::int32_t length) {
        PRCCCZ(packed_text(store, nstore, q, length), unit, status);
        // Answers false once a cell could not be written.
        return status == 0;
      });
  if (!readable) unpack_failure(1, "PRCZA2", status);
}

}  // namespace tna
