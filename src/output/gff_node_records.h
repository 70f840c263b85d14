// The node lines of a GFF time record: GTNODA writes one Thermal_Node line
// for every thermal node, GFNODA one Fluid_Node line for every fluid node,
// model by model in depth-first order, each followed by the node's
// user-defined nodal entities. Read-only on the model arrays.
#pragma once

#include <cstdint>

#include "platform/format.h"
#include "store/text_services.h"

namespace tna {

// buffer: the field buffer lent by GRECDB (its extent is its capacity, each
// field kGffFieldLength characters); real_format: the real format of the
// time record; the lines go to unit under record type number record_type.
// Any failure is a fatal message of the routine.
void GTNODA(const Format& real_format, TextSlice buffer, std::int32_t unit, std::int32_t record_type);
void GFNODA(const Format& real_format, TextSlice buffer, std::int32_t unit, std::int32_t record_type);

}  // namespace tna
