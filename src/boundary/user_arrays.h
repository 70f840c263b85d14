// User-array descriptors and Table arrays: APARS reads and checks the
// descriptor of one user array, ATYPR also asks for reals, and LADTAB finds an
// axis or a row of data in a Table. They read the descriptor list and the
// value stores that loading filled and change nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// What APARS returns of user array n. For types 1, 2, 3, 5 and 6: the value
// offset, the number of dimensions and the extents (the first kMaxExtents of
// them), the allocated size and the element count (the product of every
// extent, 1 for none); header offset 0. For a Table array (type 4): the header
// offset, the real offset as value offset, the number of variables as the
// number of dimensions, the header length as allocated size and the number of
// reals as element count; no extents.
struct UserArray {
  static constexpr int kMaxExtents = 7;
  std::int32_t type = 0;
  std::int32_t header_offset = 0;
  std::int32_t value_offset = 0;
  std::int32_t dimensions = 0;
  std::array<std::int32_t, kMaxExtents> extents{};
  std::int32_t allocated = 0;
  std::int64_t elements = 0;
};

// Status codes of the descriptor readers, the locator and the interpolation.
inline constexpr std::int32_t kInvalidArraySize = 401;  // also: the Table locator failed
inline constexpr std::int32_t kInvalidArray = 402;
inline constexpr std::int32_t kWrongArithmeticType = 303;
inline constexpr std::int32_t kTableOutOfOrder = 308;
inline constexpr std::int32_t kImpossibleIndex = 309;
inline constexpr std::int32_t kWrongTableEntry = 403;

// A message of these routines and of the interpolation: SETERX with the
// text blank-padded to 256 characters.
void report_array_message(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine);

// status 0; 402 "Invalid array" (n outside 1..NumAllArrays, or a descriptor
// that does not lie in the descriptor list) or 401 "Invalid array size" (an
// element count not within 1..allocated size, or values that do not lie in
// their store): both FATAL ERRORs.
void APARS(std::int32_t n, UserArray& a, std::int32_t& status);
// APARS, then status 303 with the FAILURE "Wrong arithmetic type" when the
// array is neither a real array (2) nor a Table array (4).
void ATYPR(std::int32_t n, UserArray& a, std::int32_t& status);

// The header words of Table array a, and the `reals` reals of a table from
// real_offset in the real store, as far as they lie in their stores (a table
// that reaches past a store gets the part within it; LADTAB then refuses what
// lies beyond).
Slice1<std::int32_t> table_header(const UserArray& a);
Slice1<double> table_reals(std::int32_t real_offset, std::int64_t reals);

// Locates in a Table of V variables (header: its words from H(1), header_length
// words) the axis of the first variable whose index is 0 (an axis request), or
// with every index >= 1 the data value of point iV of the row the others select
// (a data request). first: position in the table's reals; count: the axis's
// points or the row's values from first on. status 0, 308, 309 (FAILUREs) or
// 403 (FATAL): every header word read and every run located must lie within
// the header and the reals.
void LADTAB(Slice1<std::int32_t> header, std::int32_t V, const std::array<std::int32_t, 3>& indices,
            std::int32_t header_length, std::int32_t reals, std::int32_t& first, std::int32_t& count,
            std::int32_t& status);

}  // namespace tna
