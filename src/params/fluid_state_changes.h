// Fluid node states changed by a parameter case: the node statements note
// which state-defining entities of which fluid nodes they wrote, in
// statement order; after the case's statements the noted nodes are completed
// from the pairs the changes define, as the initial fluid state completes a
// node from its descriptor. Nodes the statements did not touch are left
// exactly as they are.
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// Forgets what earlier statements noted; a case starts with this.
void clear_fluid_state_changes();

// Notes that a statement wrote entity code (entity code table) of the fluid
// nodes of list(1 .. count) (internal indices, thermal ones first, which are
// passed over). Under SCALE a node whose value stayed undefined was not
// written and is not noted. Codes that define no part of a fluid node's
// state are ignored.
void note_fluid_state_change(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count, bool scale);

// Completes every noted node and forgets the notes.
void complete_changed_fluid_states();

}  // namespace tna
