// Fluid node states changed by a parameter case: the node statements note
// which state-defining entities of which fluid nodes they wrote, in
// statement order; a noted node is completed from the pair the changes
// define, as the initial fluid state completes a node from its descriptor,
// before a later statement reads it and after the case's statements, and
// that pair becomes its descriptor FST. Nodes the statements did not touch
// are left exactly as they are.
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// Forgets what earlier statements noted; a case starts with this. With
// complete false (a case that is checked, not solved, and statements applied
// outside a case) no statement completes what an earlier one noted.
void clear_fluid_state_changes(bool complete);

// Notes that a statement wrote entity code (entity code table) of the fluid
// nodes of list(1 .. count) (internal indices, thermal ones first, which are
// passed over). Under SCALE a node whose value stayed undefined was not
// written and is not noted. Codes that define no part of a fluid node's
// state are ignored.
void note_fluid_state_change(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count, bool scale);

// Before a statement reads entity code of the nodes of list(1 .. count):
// when a completion writes that entity (T, P, FE, VQ, FH, FR, FW), completes
// the nodes of the list whose completion is due, so that the statement reads
// the state the statements before it left.
void complete_fluid_states_read(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count);

// Completes every noted node whose completion is due and forgets the notes.
void complete_changed_fluid_states();

}  // namespace tna
