// The bridges of a fluid network's open links.
#include "fluidloop/link_bridges.h"

namespace tna {

// Finds the links on no closed path by building, for each vertex, a list of its open links and
// then running a depth-first search without recursion. find() sizes the arrays through reserve(),
// fills `first_` and `adjacent_`, and searches from each unvisited vertex that has links, so
// separate parts of the network are all covered. Its marks stay in `bridge_` until the next
// find(), and bridge() only reads them, so find() has to run first.
void LinkBridges::reserve(std::int32_t NF, std::int32_t NL) {
  if (first_.size() < static_cast<std::int64_t>(NF) + 2) {
    first_.allocate(static_cast<std::int64_t>(NF) + 2);
    found_.allocate(static_cast<std::int64_t>(NF) + 1);
    low_.allocate(static_cast<std::int64_t>(NF) + 1);
    path_vertex_.allocate(static_cast<std::int64_t>(NF) + 1);
    path_link_.allocate(static_cast<std::int64_t>(NF) + 1);
    path_word_.allocate(static_cast<std::int64_t>(NF) + 1);
  }
  if (adjacent_.size() < 2 * static_cast<std::int64_t>(NL) || bridge_.size() < NL) {
    adjacent_.allocate(2 * static_cast<std::int64_t>(NL));
    bridge_.allocate(NL);
  }
}

// A depth-first search for the graph's bridges, its path held in the words:
// a link into the subtree of vertex v is a bridge when no link from that
// subtree reaches back above v.
void LinkBridges::find(const FluidNetwork& net, Slice1<std::int32_t> modes) {
  const std::int32_t NF = net.NF, NL = net.NM;
  reserve(NF, NL);
  // Every held-pressure node becomes vertex 0, so a chain of links between two such nodes closes a
  // path and its links are not bridges.
  auto vertex = [&](std::int32_t n) { return net.fixed_pressure(n) ? 0 : n; };
  auto open = [&](std::int32_t j) { return net.link_status(j) == "A" && (modes.size() == 0 || modes(j) != 0); };
  // first_(v + 1) .. first_(v + 2) - 1: vertex v's words of `adjacent_`, from 0.
  for (std::int32_t v = 0; v <= NF + 1; ++v) first_(v + 1) = 0;
  for (std::int32_t j = 1; j <= NL; ++j) {
    bridge_(j) = 0;
    if (!open(j)) continue;
    ++first_(vertex(net.end1(j)) + 2);
    ++first_(vertex(net.end2(j)) + 2);
  }
  // Counts were stored two places up, so the running sum leaves starts: 2, 1 and 3 links at
  // vertices 0, 1 and 2 give `first_` = 0, 2, 3, 6.
  for (std::int32_t v = 1; v <= NF + 1; ++v) first_(v + 1) += first_(v);
  for (std::int32_t v = 0; v <= NF; ++v) found_(v + 1) = first_(v + 1);  // the next word to fill
  for (std::int32_t j = 1; j <= NL; ++j) {
    if (!open(j)) continue;
    adjacent_(++found_(vertex(net.end1(j)) + 1)) = j;
    adjacent_(++found_(vertex(net.end2(j)) + 1)) = j;
  }
  // `found_` served as the fill cursor above; the search needs it zero, meaning not reached.
  for (std::int32_t v = 0; v <= NF; ++v) found_(v + 1) = 0;
  std::int32_t clock = 0;
  for (std::int32_t root = 0; root <= NF; ++root) {
    if (found_(root + 1) != 0 || first_(root + 1) == first_(root + 2)) continue;
    std::int32_t depth = 1;
    path_vertex_(1) = root;
    path_link_(1) = 0;
    path_word_(1) = first_(root + 1);
    found_(root + 1) = low_(root + 1) = ++clock;
    while (depth > 0) {
      const std::int32_t v = path_vertex_(depth);
      if (path_word_(depth) < first_(v + 2)) {
        const std::int32_t j = adjacent_(++path_word_(depth));
        // Compares link numbers, not vertices, so a second link parallel to the one arrived by is
        // still examined and closes a path.
        if (j == path_link_(depth)) continue;
        const std::int32_t e1 = vertex(net.end1(j)), e2 = vertex(net.end2(j));
        const std::int32_t w = e1 == v ? e2 : e1;
        if (found_(w + 1) == 0) {
          found_(w + 1) = low_(w + 1) = ++clock;
          ++depth;
          path_vertex_(depth) = w;
          path_link_(depth) = j;
          path_word_(depth) = first_(w + 1);
        } else if (found_(w + 1) < low_(v + 1)) {
          low_(v + 1) = found_(w + 1);
        }
      } else {
        --depth;
        if (depth == 0) break;
        const std::int32_t u = path_vertex_(depth);
        if (low_(v + 1) < low_(u + 1)) low_(u + 1) = low_(v + 1);
        // Strictly greater: equality means v's subtree gets back to u by another link. The popped
        // entry at depth + 1 still holds the link from u to v.
        if (low_(v + 1) > found_(u + 1)) bridge_(path_link_(depth + 1)) = 1;
      }
    }
  }
}

}  // namespace tna
