// The node-copy list read backwards, from a tied node to its master. Word
// L - K + 2 of the chained list holds the number of groups; each group is
// the master's index, a count n and the n tied nodes' indices.
#include "run/node_ties.h"

#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/node_references.h"

namespace tna {
namespace {

// The master of the group that lists i among its tied nodes; 0 for none.
std::int32_t group_master(std::int32_t len_pcs, std::int32_t len_copy, const Array1<std::int32_t>& pcs,
                          std::int32_t i, std::int32_t& groups) {
  groups = 0;
  if (len_copy < 2 || len_pcs < len_copy || len_pcs > pcs.size()) return 0;
  const std::int64_t end = len_pcs;
  std::int64_t p = std::int64_t{len_pcs} - len_copy + 2;
  groups = pcs(p);
  ++p;
  for (std::int32_t g = 1; g <= groups; ++g) {
    if (p + 1 > end) return 0;
    const std::int32_t master = pcs(p);
    const std::int32_t n = pcs(p + 1);
    if (n < 0 || p + 1 + n > end) return 0;
    for (std::int64_t k = p + 2; k <= p + 1 + n; ++k) {
      if (pcs(k) == i) return master;
    }
    p += 2 + n;
  }
  return 0;
}

}  // namespace

std::int32_t tied_master(std::int32_t len_pcs, std::int32_t len_copy, const Array1<std::int32_t>& pcs,
                         std::int32_t i) {
  std::int32_t groups = 0;
  std::int32_t master = group_master(len_pcs, len_copy, pcs, i, groups);
  if (master == 0) return 0;
  for (std::int32_t step = 1; step < groups; ++step) {
    std::int32_t unused = 0;
    const std::int32_t next = group_master(len_pcs, len_copy, pcs, master, unused);
    if (next == 0) break;
    master = next;
  }
  return master;
}

std::int32_t master_of(std::int32_t i) {
  const std::int32_t nt = FLAGS.NumThermalNodes;
  if (i < 1 || i > nt || i > gar_thermalnodestatuses.size() || gar_thermalnodestatuses(i) != "C") return 0;
  const std::int32_t master = tied_master(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, gar_pcsthermalold, i);
  return master >= 1 && master <= nt ? master : 0;
}

std::string tie_text(std::int32_t i) {
  const std::int32_t master = master_of(i);
  if (master == 0) return {};
  return node_reference(i) + " is tied to " + node_reference(master) + ", its master";
}

}  // namespace tna
