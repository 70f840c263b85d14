// The walkers of the connection lists: one connection per call from a
// section and cursor the caller keeps between calls, over a fluid node's list
// (mass-flow links, GL, GR, GF) or a thermal node's chained list (GL, GR,
// GF). They read the lists only; allocate and change nothing.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The next connection of fluid node `node`. Start a walk with section and
// cursor 0; each return with section 1 (mass-flow link), 2 (GL), 3 (GR) or 4
// (GF) delivers a (conductor, partner) pair; the return with section 5 and
// cursor 0 ends the walk (partner 0, conductor unchanged). Mass-flow links are
// never passed over; a thermal partner of status X is passed over unless
// include_x is non-zero.
void SFUNPK(std::int32_t include_x, std::int32_t node, Slice1<Text<1>> thermal_statuses, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t& section, std::int64_t& cursor, std::int32_t& conductor,
            std::int32_t& partner);

// The same over thermal node `node`'s chained list: sections 1 (GL), 2 (GR)
// and 3 (GF), the end with section 4 and cursor 0. Partners above NT are
// fluid nodes and always returned; a thermal partner of status X or C is
// passed over unless include_xc is non-zero.
void STUNPK(std::int32_t include_xc, std::int32_t NT, std::int32_t node, Slice1<Text<1>> thermal_statuses,
            Slice1<std::int32_t> pcs, Slice1<std::int32_t> heads, std::int32_t& section, std::int64_t& cursor,
            std::int32_t& conductor, std::int32_t& partner);

}  // namespace tna
