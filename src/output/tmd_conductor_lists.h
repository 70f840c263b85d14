// The conductor lists of a TMD file: which conductors and mass-flow links
// join two selected nodes, in which order, under which TMD node ids and
// sequence numbers. One walk of the connection lists of the selected nodes
// fixes the order for the lists written at creation and for every record
// appended later. Reads the TMD request and the connection lists.
#pragma once

#include <cstdint>
#include <string_view>

#include "output/tmd_request.h"
#include "platform/array1.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/search_sort.h"

namespace tna {

// The conductor lists (1 GL, 2 GR, 3 GF, 4 GV, 5 mass-flow links), and the
// kind of list and the CDSSMD kind of each.
inline constexpr std::int32_t kTmdConductorListCount = 5;
inline constexpr std::int32_t kTmdLinkList = 5;

// The finished lists of the last getconductorinfo, four integers per row
// (id of the listing end, id of the other end, sequence number, model row);
// kept until creation has written them.
struct TmdConductorLists_t {
  Array1<std::int32_t> infogl, infogr, infogf, infogv, infom_gp;
  Array1<std::int32_t>& info(std::int32_t list);
};
inline TmdConductorLists_t tmdlists;

// Fills ids (one per internal node index, NT + NF) with the TMD node id of
// every selected node (thermal: its position in the selection; fluid: T -
// position, T the thermal rows of the slot's file), 0 for the others. An
// index outside the model stops the run ("Tmd<SetupNodeIds> 1" or 2).
void setnodeids(Slice1<std::int32_t> ids);

// Builds the conductor lists of the request's file slot and sets the slot's
// five row counts; status stays 0 (no HDF5 work).
void getconductorinfo(std::int32_t& status);

// Walks one node's part of a chained connection list from position pos
// through `sections` sections: visit(section, partner word, reference word)
// for every pair; a negative word continues at the position it names, a 0
// closes a section. The walk passes each word of the list at most once.
template <class Visit>
void tmd_walk_sections(const Array1<std::int32_t>& list, std::int64_t pos, std::int32_t sections, LoopGuard& guard,
                       Visit&& visit) {
  LoopGuard walk(guard.routine(), list.size());
  std::int32_t section = 1;
  while (section <= sections) {
    guard.tick();
    walk.tick();
    const std::int32_t w = list(pos);
    if (w < 0) {
      pos = -static_cast<std::int64_t>(w);
    } else if (w == 0) {
      ++section;
      ++pos;
    } else {
      visit(section, w, list(pos + 1));
      pos += 2;
    }
  }
}

// The walk: calls row(list, node, partner, conductor) for every row of the
// request's conductor lists in list order. list 1 GL, 2 GR, 3 GF, 5 mass-flow
// link; node the walking node, partner the other end (internal indices);
// conductor the number as stored (a GF number may be negative). Thermal
// nodes of status "C" are not walked; a thermal pair is listed from its lower
// index, a fluid-thermal pair from the fluid node, a link from its first end.
// `routine` names the loop guard.
template <class Row>
void tmd_conductor_walk(std::string_view routine, Row&& row) {
  TmvThermalModelVariables_t& r = tmv;
  const std::int32_t NT = r.numberofthermalnodes;
  const Slice1<std::int32_t> selection = r.selectednodes.all();
  const auto selected = [&](std::int32_t node) {
    std::int32_t status = 0, found = 0, pos = 0;
    SOFNDI(selection, r.numselectednodes, node, status, found, pos);
    return found == 1;
  };
  const auto wanted = [&](std::int32_t kind) { return r.conductortypeflags(kind) != 0; };
  const bool links_wanted = wanted(5) || wanted(6);
  LoopGuard guard(routine);
  for (std::int32_t i = 1; i <= r.numselectednodes; ++i) {
    const std::int32_t node = r.selectednodes(i);
    if (node <= NT) {
      if (gar_thermalnodestatuses(node) == "C") continue;
      tmd_walk_sections(gar_pcsthermalold, gar_pcsptrsthermalold(node), 3, guard,
                        [&](std::int32_t section, std::int32_t partner, std::int32_t conductor) {
                          if (wanted(section) && node < partner && partner <= NT && selected(partner)) {
                            row(section, node, partner, conductor);
                          }
                        });
    } else {
      tmd_walk_sections(gar_pcsfluid, gar_pcsptrsfluid(node - NT), 4, guard,
                        [&](std::int32_t section, std::int32_t partner, std::int32_t n) {
                          if (section == 1) {
                            // A link is listed from its first end: the partner is its second end.
                            const std::int32_t second = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(n));
                            if (links_wanted && second == partner && selected(partner + NT)) {
                              row(kTmdLinkList, node, partner + NT, n);
                            }
                          } else if (wanted(section - 1) && selected(partner)) {
                            row(section - 1, node, partner, n);
                          }
                        });
    }
  }
}

}  // namespace tna
