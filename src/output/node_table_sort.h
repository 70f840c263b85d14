// Sorting the node list of a node table by one entity: the key of every
// listed node (LSSEQN for real, LSSEQI for integer entities) and the stable
// insertion sorts SORTRI and SORTII that reorder the list with its keys.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// values(i) := the value of entity K for node list(i), i = 1..n, through
// LSNTVR (LSNTVI); IERR := 0, or the status of the last failing fetch (each
// failure has reported its message).
void LSSEQN(std::int32_t K, Slice1<std::int32_t> list, std::int32_t NFLUID, std::int32_t NTHERMAL, std::int32_t n,
            Slice1<double> values, std::int32_t& IERR, std::string_view CALLER);
void LSSEQI(std::int32_t K, Slice1<std::int32_t> list, std::int32_t NFLUID, std::int32_t NTHERMAL, std::int32_t n,
            Slice1<std::int32_t> values, std::int32_t& IERR, std::string_view CALLER);

// Sorts list(1..n) with keys(1..n) by the keys, ORDER "INC" increasing or
// "DEC" decreasing; nodes with equal keys keep their order. A NaN key comes
// after every number in either order. Any other ORDER: IERR 1, nothing moved.
void SORTRI(std::string_view ORDER, std::int32_t n, Slice1<std::int32_t> list, Slice1<double> keys, std::int32_t& IERR);
void SORTII(std::string_view ORDER, std::int32_t n, Slice1<std::int32_t> list, Slice1<std::int32_t> keys,
            std::int32_t& IERR);

}  // namespace tna
