// Building the conductor lists of a new TMD file from the walk of the
// selected nodes' connection lists. Sequence numbers count the rows of one
// kind from one walking node to one partner; only the counters a walk
// touched are reset, so the cost stays linear in the rows.
#include "output/tmd_conductor_lists.h"

#include <vector>

#include "output/tmd_layout.h"
#include "output/tmd_slots.h"
#include "store/messages.h"
#include "store/submodel_paths.h"

namespace tna {

Array1<std::int32_t>& TmdConductorLists_t::info(std::int32_t list) {
  Array1<std::int32_t>* lists[] = {&infogl, &infogr, &infogf, &infogv, &infom_gp};
  return *lists[list - 1];
}

void setnodeids(Slice1<std::int32_t> ids) {
  const TmvThermalModelVariables_t& r = tmv;
  const std::int64_t NT = r.numberofthermalnodes;
  const std::int64_t NF = r.numberoffluidnodes;
  const std::int64_t T = tmd_slot(r.fileindex).numselectedthermalnodes;
  for (std::int64_t k = 1; k <= ids.size(); ++k) ids(k) = 0;
  for (std::int32_t i = 1; i <= r.numselectednodes; ++i) {
    const std::int32_t node = r.selectednodes(i);
    if (node < 1) consistency_stop("Tmd<SetupNodeIds> 1");
    if (node <= NT) {
      ids(node) = i;
    } else if (node > NT + NF) {
      consistency_stop("Tmd<SetupNodeIds> 2");
    } else {
      ids(node) = static_cast<std::int32_t>(T - i);
    }
  }
}

void getconductorinfo(std::int32_t& status) {
  const TmvThermalModelVariables_t& r = tmv;
  TmdSlot& slot = tmd_slot(r.fileindex);
  for (std::int32_t k = 1; k <= kTmdConductorListCount; ++k) {
    slot.conductor_count(k) = 0;
    slot.listed_conductors[k - 1].clear();
  }

  const std::int64_t nodes = static_cast<std::int64_t>(r.numberofthermalnodes) + r.numberoffluidnodes;
  Array1<std::int32_t> ids(nodes), sequence(nodes);
  setnodeids(ids.all());

  const std::int32_t capacity[kTmdConductorListCount] = {r.numberofgls, r.numberofgrs, r.numberofgfs,
                                                         r.numberofgvs, r.numberofm_gps};
  std::vector<std::int32_t> work[kTmdConductorListCount];
  for (std::int32_t k = 0; k < kTmdConductorListCount; ++k) {
    work[k].reserve(static_cast<std::size_t>(capacity[k] > 0 ? capacity[k] : 0) * kTmdConductorRowWords);
  }

  // The counters of the partners met since the walk entered its current
  // node and section.
  std::vector<std::int32_t> touched;
  std::int32_t last_node = 0, last_list = 0;
  tmd_conductor_walk("getconductorinfo", [&](std::int32_t list, std::int32_t node, std::int32_t partner,
                                             std::int32_t conductor) {
    if (node != last_node || list != last_list) {
      for (const std::int32_t p : touched) sequence(p) = 0;
      touched.clear();
      last_node = node;
      last_list = list;
    }
    if (sequence(partner)++ == 0) touched.push_back(partner);
    const std::int32_t magnitude = conductor < 0 ? -conductor : conductor;
    std::vector<std::int32_t>& rows = work[list - 1];
    rows.push_back(ids(node));
    rows.push_back(ids(partner));
    rows.push_back(sequence(partner));
    rows.push_back(CDSSMD(magnitude, list));
    ++slot.conductor_count(list);
    slot.listed_conductors[list - 1].insert(slot.listed_conductors[list - 1].end(), {node, partner, conductor});
  });

  for (std::int32_t k = 1; k <= kTmdConductorListCount; ++k) {
    Array1<std::int32_t>& info = tmdlists.info(k);
    info.deallocate();
    const std::int32_t count = slot.conductor_count(k);
    if (count <= 0) continue;
    info.allocate(static_cast<std::int64_t>(count) * kTmdConductorRowWords);
    std::copy(work[k - 1].begin(), work[k - 1].end(), info.data());
  }
  status = 0;
}

}  // namespace tna
