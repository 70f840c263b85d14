// Groups of strongly tied nodes in the SLGRDJ corrector: the status-D nodes
// whose flows towards other status-D nodes outweigh alpha C (and the nodes
// without capacitance), taken in the connected groups they form among
// themselves and each group solved for its Newton correction with every other
// node held. Node by node such a group only swaps its corrections from pass to
// pass (a light node tied by GL 1e6 to a heavy one closes in on their common
// temperature by alpha C / G a pass); together it is solved in a pass. Reads
// the pass's balances from the model and the history term from the work area;
// changes the corrections of the grouped nodes and the pass's coupling.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/array1.h"
#include "thermal/gear_history.h"
#include "thermal/thermal_network.h"

namespace tna {

class TieGroups {
 public:
  // Groups of more nodes than this are left to the node-by-node passes: the
  // group's solve costs its cube.
  static constexpr std::int32_t kLargestGroup = 500;

  explicit TieGroups(std::int32_t nodes);

  // The groups at the pass's couplings (GearState::node_coupling, left by
  // S6JCLC): nodes of coupling above 1 joined by active conductors, groups of
  // two to kLargestGroup nodes.
  void form(const ThermalNetwork& net, const GearState& g, Slice1<double> T);

  // Each group's correction replaces its nodes' own: the group's balances
  // linearised as SLGEAR's rows (a radiating node without capacitance that
  // goes to the root of its own balance node by node takes on its diagonal
  // the chord of its inflow to that root, which alone brings it there and
  // not, as its tangent from a cold start would, far beyond), linear flows
  // summed as differences, solved with partial pivoting; a radiating node
  // without capacitance at absolute zero that its own balance keeps there
  // stays there, and a node the correction would take below absolute zero
  // is held there and the group solved again for the others. A group whose matrix is singular, or whose correction is
  // not finite, keeps its nodes' own corrections. g.coupling becomes the
  // largest coupling of a node with capacitance outside the solved groups
  // and not loose alone
  // (the nodes of a solved group, and a loose node alone, follow the errors
  // of the held status-D nodes at most one for one). Returns whether a group
  // was solved or a loose node stands alone.
  bool solve(const ThermalNetwork& net, GearState& g, Slice1<double> T);

 private:
  // Solves a_ (m x m, row major, overwritten) for the right side b_ in
  // place, with partial pivoting; false on a pivot that counts as zero.
  bool factor_and_solve(std::int32_t m);

  Array1<std::int32_t> parent_;     // union-find forest over the nodes
  Array1<std::int32_t> row_;        // a grouped node's row within its group, 0 for others
  std::vector<std::int32_t> member_, start_;  // the groups' nodes, group by group
  std::vector<double> a_, b_;  // a group's matrix and right side, then its correction
  // A group's nodes held at absolute zero in its solve, and their
  // corrections.
  std::vector<char> pinned_;
  std::vector<double> held_;
  std::vector<std::int32_t> root_group_, next_;  // work of form()
};

}  // namespace tna
