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

}  // namespace tna
