// Loaders of a model block's lists that are not the thermal network: user
// constants of the three kinds (lists 45-51), user arrays with the ACD arrays
// of the same submodel (52-65), the ID card information (66) and the
// control-constant values (68). STATUS: 0, 1 a missing or inconsistent list,
// 2 an overflow or inconsistent array counts, 3 an array description that
// cannot be placed, or a list reader's status.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "run/list_loading.h"

namespace tna {

// The eight user-array positions of the load: words 1 to 4 the elements of
// gar_arrayinfolist, gar_arrayvaluesint, gar_arrayvaluesreal and
// gar_arrayvalueschar filled by the earlier blocks, words 5 to 8 the same
// after the current block.
using ArrayPositions = Array1<std::int32_t>;

// Lists 45-51. The names of each kind must rise strictly (status 3 otherwise).
void LOADL(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& status);
// Lists 52-65 with the submodel's ACD arrays (the ACD walk stands at block
// b's submodel); positions advance past the block.
void LOADM(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, ArrayPositions& positions,
           Array2<std::int32_t>& moddir, std::int32_t& status);
// Shifts the information of the arrays first+1..last from block-relative to
// store positions and checks that every record, its extents or character
// positions included, lies in the block's part of the information list and
// points into the block's part of the value stores (status 3 otherwise), and
// that the block's list ends where its furthest record ends (status 2).
void SAPTUP(ArrayPositions& positions, std::int32_t first, std::int32_t last, std::int32_t& status);
// List 66 (exactly 205 integers) into the integer dynamic core at core word
// 7's value; its words 70-72 into fluid_connected (GL, GR, GF) and words
// 77-205 into table (3 by 43).
void LOADP(const MdbDirectory& directory, Slice1<std::int32_t> core, std::int32_t unit, Array2<std::int32_t>& table,
           std::int32_t (&fluid_connected)[3], std::int32_t& status);
// List 68: the local control constants of submodel b and, in block 1, the
// global ones. Block 1 must give all of them, a later block at least its
// local ones; every integer must fit 32 bits.
void LOADQ(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, std::int32_t& status);

// The integer a control constant stored as the real x holds: the undefined
// marker in its low word stays the marker, any other value is truncated
// toward zero. False when that integer does not fit 32 bits.
bool stored_integer(double x, std::int32_t& value);

}  // namespace tna
