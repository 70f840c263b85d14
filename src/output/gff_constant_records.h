// The user-constant lines of a GFF time record: GIUCTS the integer, GRUCTS
// the real and GCUCTS the character user constants, model by model in
// depth-first order and in the order of the name table within a model.
// Read-only on the model arrays.
#pragma once

#include <cstdint>

#include "platform/format.h"

namespace tna {

// Lines go to unit under record type number record_type; a failed write is a
// fatal message of the routine (GRUCTS, whose writes carry no message of
// their own, ends the run as an unrecoverable error).
void GIUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type);
void GRUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type);
void GCUCTS(const Format& real_format, std::int32_t unit, std::int32_t record_type);

}  // namespace tna
