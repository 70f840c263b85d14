// The node-copy list walk. Word L - K + 2 of the chained list holds the
// number of groups; each group is the master's index, a count n and the n
// tied nodes' indices (internal node indices).
#include "thermal/tied_nodes.h"

#include "store/messages.h"

namespace tna {

void SSNCNT(std::int32_t len_pcs, std::int32_t len_copy, std::int32_t /*num_nodes*/, const Array1<std::int32_t>& pcs,
            Array1<double>& temps) {
  // Nothing to copy without a list of at least its two leading words.
  if (len_copy < 2 || len_pcs < len_copy || len_pcs > pcs.size()) return;
  const std::int64_t end = len_pcs;
  std::int64_t p = std::int64_t{len_pcs} - len_copy + 2;
  const std::int32_t groups = pcs(p);
  ++p;
  const auto node = [&](std::int64_t word) {
    if (word > end) ERROR("SSNCNT");
    const std::int32_t i = pcs(word);
    if (i < 1 || i > temps.size()) ERROR("SSNCNT");
    return i;
  };
  LoopGuard group_guard("SSNCNT");
  for (std::int32_t g = 1; g <= groups; ++g) {
    group_guard.tick();
    const std::int32_t master = node(p);
    if (p + 1 > end) ERROR("SSNCNT");
    const std::int32_t n = pcs(p + 1);
    p += 2;
    LoopGuard tied_guard("SSNCNT");
    for (std::int32_t k = 1; k <= n; ++k) {
      tied_guard.tick();
      temps(node(p)) = temps(master);
      ++p;
    }
  }
}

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

}  // namespace tna
