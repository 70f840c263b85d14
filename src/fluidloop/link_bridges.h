// The links of a fluid network whose flows continuity alone fixes: the
// bridges of the graph of open links whose vertices are the free fluid nodes
// and one vertex for every node that holds its pressure.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_network.h"
#include "platform/array1.h"

namespace tna {

class LinkBridges {
 public:
  // Sizes the words for NF fluid nodes and NL links; only a larger network
  // allocates again.
  void reserve(std::int32_t NF, std::int32_t NL);

  // Marks the open links on no closed path of the graph. A link is open when
  // its status is A and, where `modes` has words, its mode is not 0 (closed).
  void find(const FluidNetwork& net, Slice1<std::int32_t> modes = {});

  // Link j lies on no closed path: the last find() marked it a bridge.
  bool bridge(std::int32_t j) const { return bridge_(j) != 0; }

 private:
  Array1<std::int32_t> first_;     // NF + 2: vertex v's first word in `adjacent_` (v = 0 the held nodes)
  Array1<std::int32_t> adjacent_;  // 2 NL: the links at each vertex
  Array1<std::int32_t> found_;     // NF + 1: the order the search reached vertex v in, 0 not yet
  Array1<std::int32_t> low_;       // NF + 1: the earliest vertex reached from v's subtree by one link more
  Array1<std::int32_t> path_vertex_, path_link_, path_word_;  // NF + 1: the search's path of vertices
  Array1<std::int32_t> bridge_;    // NL: 1 for a link on no closed path
};

}  // namespace tna
