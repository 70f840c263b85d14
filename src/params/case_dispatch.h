// Dispatch of parameter-case statements: ENTFND finds the entity name at the
// start of a reference, ENTNTP the kinds of node an entity applies to, and
// the CHANGE/SCALE/ON/OFF statements are split and handed to the node,
// conductor, array or constant routines.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "store/text_services.h"

namespace tna {

// The longest entity name at the start of reference (trailing blanks not
// regarded): code 1 to 58 (the lower code between names of one length), or
// minus the running position of a user-defined name (real, integer, then
// character names) that is longer than every matching code name. name := the
// mnemonic or the 18-character user name; code and length 0 when none.
void ENTFND(std::string_view reference, TextRef name, std::int32_t& code, std::int32_t& length);

// thermal / fluid := 1 when the named entity applies to that kind of node
// (user-defined entities to both). status 1 "Unrecognised node entity@" and
// the name (FAILURE from "ENTNTP") when no entity name starts it.
void ENTNTP(std::string_view name, std::int32_t& thermal, std::int32_t& fluid, std::int32_t& status);

// A CHANGE or SCALE statement: text is the compacted statement, split at its
// last "=" (CHANGE) or "*" (SCALE); the left-hand side goes by its form to
// PARNOD, the conductor statements, PARARR or PARCST. error := 3 ("Invalid
// statement@", reported) when there is no operator; status: the routine's.
void apply_change_or_scale(std::string_view command, std::string_view text, std::int32_t current,
                           std::int32_t& status, std::int32_t& error);

// An ON or OFF statement: a CHANGE of the conductors referred to with the
// value "ON" or "OFF". error := 2 ("Invalid conductor reference@", reported)
// without "("; status: the conductor routine's.
void apply_on_off(const Text<7>& command, std::string_view text, std::int32_t current, std::int32_t& status,
                  std::int32_t& error);

}  // namespace tna
