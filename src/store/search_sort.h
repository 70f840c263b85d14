// Ordered lookups and the in-place row sort used wherever the run-time keeps
// sorted lists: bisection and linear searches over integers, blank-padded
// texts and rows of integers, the row comparisons, and the quicksort of rows
// in magnitude order. Nothing here reports a message: bad sizes come back in
// the status; the only stop is the loop guard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/text_services.h"

namespace tna {

// Blank-padded comparison by unsigned character codes: -1, 0 or 1.
std::int32_t compare_padded(std::string_view a, std::string_view b);

// The searches: STATUS 1 (POS 0, nothing searched) when N <= 0, else 0;
// FOUND 1 or 0. The bisections want A ascending and give the first of equal
// elements, or the position 1 to N + 1 at which KEY would be inserted; the
// linear searches give the first equal element or 0.
void SOFNDI(Slice1<std::int32_t> A, std::int32_t N, std::int32_t KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS);
void SOFNDZ(TextSlice A, std::int32_t N, std::string_view KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS);
// Rows of NW integers, row i at elements (i - 1) NW + 1 to i NW, ascending in
// signed order; STATUS 1 also when NW <= 0.
void SOFNDM(Slice1<std::int32_t> A, std::int32_t NW, std::int32_t N, Slice1<std::int32_t> KEY, std::int32_t& STATUS,
            std::int32_t& FOUND, std::int32_t& POS);
void SRFNDI(Slice1<std::int32_t> A, std::int32_t N, std::int32_t KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS);
void SRFNDZ(TextSlice A, std::int32_t N, std::string_view KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS);

// Row comparisons, first element most significant: RESULT 1, -1 or 0.
// SCOMPI by signed values (STATUS 1 when N <= 0), SCOMPX by magnitudes
// (STATUS -1 when N <= 0).
void SCOMPI(Slice1<std::int32_t> V1, Slice1<std::int32_t> V2, std::int32_t N, std::int32_t& RESULT,
            std::int32_t& STATUS);
void SCOMPX(Slice1<std::int32_t> V1, Slice1<std::int32_t> V2, std::int32_t N, std::int32_t& RESULT,
            std::int32_t& STATUS);

// The widest row the sort's row buffer holds; a wider row is refused with
// STATUS -1 and the rows are left as they are.
inline constexpr std::int32_t kSortRowWords = 100;

// Sorts the N rows of A in place into ascending magnitude order (a quicksort
// on an explicit stack of 100 bounds; short or deep ranges by SSBSRT). When
// DUP is non-zero on entry, DUP := 1 if two adjacent rows of the result are
// equal in magnitude, else 0. Nothing is done (STATUS and DUP untouched) when
// N < 2. STATUS is that of the last comparison; a non-zero one ends the sort.
void SSMSRT(std::int32_t NW, std::int32_t N, Slice1<std::int32_t> A, std::int32_t& STATUS, std::int32_t& DUP);
// One partition step on rows LO to HI: DONE 1 when the range came out sorted,
// else 0 with K the final place of the pivot row.
void SPIVOT(std::int32_t& LO, std::int32_t NW, std::int32_t N, std::int32_t& HI, Slice1<std::int32_t> A,
            std::int32_t& DONE, std::int32_t& K, std::int32_t& STATUS);
// Moves HI down past the rows greater than PIVOT, never below K.
void SERCHD(std::int32_t NW, std::int32_t N, std::int32_t K, Slice1<std::int32_t> PIVOT, Slice1<std::int32_t> A,
            std::int32_t& HI, std::int32_t& STATUS);
// Moves LO up past the rows smaller than PIVOT, never above K.
void SERCHU(std::int32_t NW, std::int32_t N, std::int32_t K, Slice1<std::int32_t> PIVOT, std::int32_t& LO,
            Slice1<std::int32_t> A, std::int32_t& STATUS);
// Sorts the M rows that start at the first element of A (a bidirectional
// exchange sort carrying one row in the row buffer).
void SSBSRT(std::int32_t NW, std::int32_t M, Slice1<std::int32_t> A, std::int32_t& STATUS);

}  // namespace tna
