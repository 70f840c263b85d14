// The connection-list walkers.
#include "thermal/connection_walkers.h"

#include "store/messages.h"
#include "thermal/conductance_sums.h"

namespace tna {

void SFUNPK(std::int32_t include_x, std::int32_t node, Slice1<Text<1>> thermal_statuses, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t& section, std::int64_t& cursor, std::int32_t& conductor,
            std::int32_t& partner) {
  if (cursor == 0) {
    cursor = fheads(node);
    section = 1;
  } else {
    cursor += 2;  // past the pair returned last
  }
  // Each call passes a word of the list at most once.
  LoopGuard guard("SFUNPK", fpcs.size());
  for (;;) {
    guard.tick();
    const std::int32_t v = fpcs(cursor);
    partner = v;
    if (v > 0) {
      if (section == 1 || include_x != 0 || thermal_statuses(v) != "X") {
        conductor = fpcs(cursor + 1);
        return;
      }
      cursor += 2;
    } else if (v < 0) {
      cursor = -static_cast<std::int64_t>(v);
    } else {
      ++section;
      if (section > 4) {
        cursor = 0;
        return;
      }
      ++cursor;
    }
  }
}

void STUNPK(std::int32_t include_xc, std::int32_t NT, std::int32_t node, Slice1<Text<1>> thermal_statuses,
            Slice1<std::int32_t> pcs, Slice1<std::int32_t> heads, std::int32_t& section, std::int64_t& cursor,
            std::int32_t& conductor, std::int32_t& partner) {
  // The thermal statuses up to NT: a partner beyond them is a fluid node,
  // always returned. The walk's end leaves the conductor as it was.
  const std::int32_t last = conductor;
  next_chained_entry("STUNPK", include_xc != 0, node, thermal_statuses.slice(1, NT), pcs, heads, section, cursor,
                     conductor, partner);
  if (section > 3) conductor = last;
}

}  // namespace tna
