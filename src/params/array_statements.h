// Array statements of parameter cases: PARARR changes or scales elements of
// integer, real and character user arrays ([path:]NAME(i[,j[,k]]), runs in
// storage order, "*" for a whole dimension); PARAIN parses the indices and
// PARIAR, PARRAR, PARZA1, PARZA2 write the value stores in place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// For dimensions 1 to 3: (first, last) index of the elements referenced.
using IndexRanges = std::array<std::array<std::int32_t, 2>, 3>;

// Parses the index text (beginning with the "(") of user array n: its value
// offset, type, number of dimensions and extents (1 beyond them), the
// ranges and whole (1 when an index is "*"). Every faulty index is
// reported; status is the number of the last message (FAILUREs from
// "PARAIN"): 1 no ")", 2 out of bounds, 3 not an integer, 4 too many
// indices, 5 too few (once for each missing one), 7 an array that is not
// integer, real or character (or has more than 3 dimensions).
void PARAIN(std::int32_t n, std::string_view index_text, std::int32_t& offset, std::int32_t& type,
            std::int32_t& dimensions, std::array<std::int32_t, 3>& extents, IndexRanges& ranges, std::int32_t& whole,
            std::int32_t& status);

// Applies one statement (command "CHANGE" or "SCALE", rhs the text after
// "=" or "*"). status 0 or the number of the message reported (FAILUREs
// from "PARARR"): 1 unknown path, 2 no "(", 3 unknown array, 4 a refused
// SCALE or list of values (integer arrays also for a list on "*"), 5 too
// many values for an integer array, 6 a list on "*" and 7 too many values
// for a real or character array, 8 a SCALE product that is not finite, 9 a
// SCALE of an undefined element (either element left as it was); or the
// status of PARAIN, of a value reader or of the character writes (or
// PARRAR's 8 and 9). Apart from the character writes and the other elements
// of a SCALE, a failing statement writes nothing.
void PARARR(std::string_view command, std::string_view lhs, std::string_view rhs, std::int32_t current,
            std::int32_t& status);

// Every element inside the ranges := value; values(1) is the array's first
// element.
void PARIAR(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::int32_t value,
            Slice1<std::int32_t> values);
// The same for reals: "CHANGE" sets, any other command multiplies. An
// undefined element is not multiplied: a FAILURE from "PARRAR" names it
// ("NAME(i,j) is undefined - cannot scale.", name the array as the statement
// wrote it, dimensions its number of indices) and status is 9. An element
// whose product is not finite is left, reported once for the statement
// (report_scale_not_finite), status 8. The status is that of the last
// failure; else 0.
void PARRAR(std::string_view command, std::string_view name, std::int32_t dimensions, std::int32_t d1,
            std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, double value, Slice1<double> values,
            std::int32_t& status);
// Overwrites count character elements from element number on (texts cut or
// padded to their stored lengths) of the array whose texts start at first;
// store holds nstore 133-character elements. status 1 an element before
// them, 2 one of them cannot be read ("Unable to unpack character array
// from data base@Contact Central Support", FAILURE from "PARZA1").
void PARZA1(std::int32_t element, std::int32_t count, const std::vector<std::string>& values, std::int64_t first,
            std::int32_t nstore, TextSlice store, std::int32_t& status);
// Overwrites every element inside the ranges with value; status 1 as above
// (routine "PARZA2").
void PARZA2(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::string_view value,
            std::int64_t first, std::int32_t nstore, TextSlice store, std::int32_t& status);

// What the statements and the CSV columns of arrays share.

// Where a reference [path:]NAME(...) points: its text after the path, the
// position of the "(" in that text and the array's number in gar_arraynames.
struct ArrayReference {
  std::string_view rest;
  std::size_t bracket = 0;
  std::int32_t number = 0;
};
// Resolves the path of reference (trailing blanks ignored) relative to
// submodel current (LSMINT, its messages off) and finds NAME among that
// submodel's own arrays. Returns 0, or 1 an unknown path, 2 no "(" after the
// path, 3 no such array; reports nothing.
std::int32_t locate_array(std::string_view reference, std::int32_t current, ArrayReference& found);

// An element as a reference names it: name, "(", its first `dimensions`
// indices joined by ",", ")".
std::string array_element_text(std::string_view name, std::int32_t dimensions, const std::array<std::int32_t, 3>& index);

// Whether element (i, j, k) lies inside the ranges.
inline bool in_ranges(const IndexRanges& r, std::int32_t i, std::int32_t j, std::int32_t k) {
  return i >= r[0][0] && i <= r[0][1] && j >= r[1][0] && j <= r[1][1] && k >= r[2][0] && k <= r[2][1];
}
// The element number of (i, j, k) in storage order, first index fastest.
inline std::int64_t storage_index(std::int32_t d1, std::int32_t d2, std::int32_t i, std::int32_t j, std::int32_t k) {
  return std::int64_t{i} + std::int64_t{d1} * (j - 1) + std::int64_t{d1} * d2 * (k - 1);
}
// The length of the packed text at position q (characters before its NUL,
// the NUL searched no further than the end of the nstore elements); false
// when q lies outside the store or no NUL follows.
bool packed_text_length(TextSlice store, std::int32_t nstore, std::int64_t q, std::int32_t& length);
// Moves q past the next count packed texts; false when one cannot be read
// (q then stands at it).
bool skip_packed_texts(TextSlice store, std::int32_t nstore, std::int32_t count, std::int64_t& q);
// Walks all d1 x d2 x d3 packed texts of an array from position first in
// storage order and calls visit(q, length) for each element inside the
// ranges; a visit that returns false ends the walk. false when a text cannot
// be read (the walk ends there).
template <class Visit>
bool walk_packed_elements(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges,
                          std::int64_t first, std::int32_t nstore, TextSlice store, Visit visit) {
  std::int64_t q = first;
  std::int32_t length = 0;
  for (std::int32_t k = 1; k <= d3; ++k) {
    for (std::int32_t j = 1; j <= d2; ++j) {
      for (std::int32_t i = 1; i <= d1; ++i) {
        if (!packed_text_length(store, nstore, q, length)) return false;
        if (in_ranges(ranges, i, j, k) && !visit(q, length)) return true;
        q += length + 1;
      }
    }
  }
  return true;
}

}  // namespace tna
