// The conductor lines of a GFF time record: GTCNDB writes the GL, GR and GF
// conductors between thermal nodes from the connection lists, GVFB the GV
// conductors, GFCNDB the GP lines of mass-flow links and the conductors of
// fluid nodes from the fluid connection lists, GMFB the M lines of the links.
// Read-only on the model arrays.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/format.h"

namespace tna {

// counts: the integer work space lent by GRECDB, one count per internal node
// index (NumThermalNodes + NumFluidNodes words at least), used for the
// sequence numbers. Lines go to unit under record type number record_type;
// any failure is a fatal message of the routine.
void GTCNDB(const Format& real_format, std::int32_t unit, std::int32_t record_type, Slice1<std::int32_t> counts);
void GVFB(const Format& real_format, std::int32_t unit, std::int32_t record_type);
void GFCNDB(const Format& real_format, std::int32_t unit, std::int32_t record_type, Slice1<std::int32_t> counts);
void GMFB(const Format& real_format, std::int32_t unit, std::int32_t record_type);

}  // namespace tna
