// The kernels of one explicit step of SLFRWD. S7NEWT saves the start
// temperatures, advances every diffusion node by one forward difference from
// them (S7DIFF, which also finds the stability limit CSGMIN) and sweeps the
// arithmetic nodes to their heat balance (S7ARTH); S7TIME closes the step.
// They change the temperatures and the result constants (CSGMIN, NCSGMN,
// LOOPCT, RELXCC, NRLXCC) and, through the transient frame, the time constants.
//
// Node classes: a status-D node is a diffusion node when its capacitance has
// magnitude at least 1e-37 and an arithmetic node otherwise; B nodes are
// boundaries; nodes of any other status take no part.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/joint_balance.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

inline bool is_diffusion_node(const ThermalNetwork& net, std::int64_t i) {
  return net.has_status(i, 'D') && std::fabs(net.C(i)) >= 1.0e-37;
}
inline bool is_arithmetic_node(const ThermalNetwork& net, std::int64_t i) {
  return net.has_status(i, 'D') && !(std::fabs(net.C(i)) >= 1.0e-37);
}

// Calls f(partner, g, r) for each conductor of node i that counts under the
// status masks (its flag and its partner's set; a GF by a positive number):
// GR first (r its value, g 0), then GL and GF (g their value, r 0).
template <class F>
void for_each_masked_link(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, F&& f) {
  net.for_each_pair(i, ConductorKind::kGR, [&](std::int32_t p, std::int32_t c) {
    if (masks.gr(c) == 0 || !masks.counts(p)) return;
    f(p, 0.0, net.GR(c));
  });
  for (const ConductorKind kind : {ConductorKind::kGL, ConductorKind::kGF}) {
    const Slice1<double> values = kind == ConductorKind::kGL ? net.GL : net.GF;
    const Slice1<Logical> flags = kind == ConductorKind::kGL ? masks.gl : masks.gf;
    net.for_each_pair(i, kind, [&](std::int32_t p, std::int32_t c) {
      if (c <= 0 || flags(c) == 0 || !masks.counts(p)) return;
      f(p, values(c), 0.0);
    });
  }
}

// The sizes of the status masks in the work space: N node flags and a flag
// per conductor of each kind, at least one each.
struct MaskSizes {
  std::int64_t N = 0, nGF = 1, nGL = 1, nGR = 1;
  std::int64_t words() const { return N + nGF + nGL + nGR; }
};
MaskSizes mask_sizes(const ThermalNetwork& net);
// Every node with a GR pair in the compact list, at either end, in index
// order.
Array1<std::int32_t> nodes_with_gr(const ThermalNetwork& net);
// The four masks at the first free integer words, with a spare word before
// and one after them. The spare words are never touched, so the last mask
// word may be the last word of the core.
StatusMasks take_status_masks(TransientFrame& frame, const MaskSizes& sizes);

// What the kernels work on: the status masks and the start temperatures, both
// in the dynamic core, and what S7NEWT found out about the step.
struct ForwardDifferenceWork {
  StatusMasks masks;
  // The pairs of the compact list that count under the masks, laid out again
  // whenever refresh_masks finds a flag changed; the sums of the kernels walk
  // them.
  ActivePairLists pairs;
  bool pairs_taken = false;
  Slice1<double> Tstart;
  // Set by S7DIFF and S7SPAN. A step is beyond the stability limit of the
  // temperatures it spans when a diffusion node's DTIMEU x its conductance
  // sum (radiation by its derivative 4 sigma GR T^3 at the highest absolute
  // temperature of the node and its partner over the step) passes its
  // capacitance: its forward difference may then overshoot its balance.
  // retake is then the length to take it again with and retake_node the node
  // that needs the shortest; retake is +infinity when the step stands.
  double retake = 0.0;
  std::int32_t retake_node = 0;
  // Set by S7SPAN: a radiating diffusion node whose step ended below absolute
  // zero, which happens within the limit only where the node loses more than
  // its conductors bring at absolute zero; 0 when none did.
  std::int32_t below_zero_node = 0;
  // Set by S7ARTH: the first node without capacitance of the step that was
  // held at absolute zero because no temperature at or above it balances its
  // heat load; 0 when none was.
  std::int32_t held_node = 0;
  // The block of the nodes without capacitance (none when absent), and
  // whether S7NEWT left them out of balance by more than RELXCA after NLOOP
  // passes (RELXCC and NRLXCC then say by how much and where).
  ArithmeticBlock* block = nullptr;
  bool unbalanced = false;
  // Of each radiating diffusion node, the sums S7DIFF takes at the start
  // temperatures, which S7SPAN reads again: GL and GF, and GR (-1 where a
  // GR is negative or not a number). N of them, from the heap.
  struct StartSums {
    double A = 0.0, GR = 0.0;
  };
  Array1<StartSums> start_sums;
  // Every node with a GR pair in the compact list (either end), for S7SPAN.
  Array1<std::int32_t> gr_nodes;
  // The radiating diffusion nodes S7DIFF met, in index order, for S7SPAN.
  Array1<std::int32_t> radiating;
  std::int64_t radiating_count = 0;
};


// SLOGST's masks from the letters of the step, and the active pairs laid out
// again where a flag changed (or before the first step).
void refresh_masks(const ThermalNetwork& net, ForwardDifferenceWork& w);

// One step of length DTIMEU (masks already built): Tstart := T, S7DIFF, then,
// unless the step is to be taken again, S7ARTH sweeps (LOOPCT counting them,
// the block's corrections judging and helping them: balance_arithmetic_nodes)
// until the nodes are within RELXCA of their balance or LOOPCT reaches NLOOP
// (w.unbalanced when they are not), and S7SPAN.
void S7NEWT(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T);

// Every diffusion node from its balance at the start temperatures, the
// neighbours too taken at the start whatever the order:
// T = T0 + DTIMEU / C (Q + sumGT - sumG T0), radiation in its secant form so
// that the flow is exact. CSGMIN and NCSGMN := the least C / G of the step
// over nodes with G at least 1e-37 in magnitude (1e38 when none has one),
// where G is the conductance sum (GL and GF) plus, for radiation, its
// derivative 4 STEFAN GR T^3 (S7SPAN adds the radiating nodes): the
// stability limit of the state the next step starts from. A step beyond the
// limit of the node's own temperatures (radiation by its derivative at the
// higher of its start and end) sets w.retake, the longest step within 0.95
// of it, and w.retake_node. The radiating nodes and their sums at the start
// go to w.radiating and w.start_sums for S7SPAN. A new temperature above
// 1e10, or not a number, of a step within that limit is FATAL "SLFRWD:
// Temperature > 1.0E10 detected@" (number 1, "S7DIFF").
void S7DIFF(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T);

// After the arithmetic sweeps, for every radiating diffusion node: the step
// is beyond the limit when DTIMEU x (GL + GF + 4 STEFAN sum GR m^3) passes C,
// m the highest absolute temperature the node or the partner of each GR had
// at the start or the end of the step (the derivatives of the flow by either
// end); w.retake is then that limit x 0.95 over this sum, but at least a
// tenth of the step. Otherwise CSGMIN takes C / the same sum at the end
// temperatures, and a node below absolute zero is w.below_zero_node when it
// loses more than its conductors bring there, else (rounding) put at it.
void S7SPAN(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T);

// One undamped Gauss-Seidel sweep of the arithmetic nodes to their balance on
// the current temperatures: linear, fourth root of the radiative balance, or
// one Newton step when they have both (bounded_newton_change); a node with
// neither is moved by 1e20
// when it carries a load. A radiating node whose heat load is more negative
// than its conductors bring at absolute zero has no balance there or above:
// it is held at absolute zero (w.held_node). RELXCC, NRLXCC := the largest
// correction. A new temperature above 1e10, or not a number, is FATAL
// "SLFRWD: Temperature > 1.0D10 detected@" (number 1, "S7ARTH").
void S7ARTH(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T);

// Closes a step: counts it when RELXCC > RELXCA, then the frame's after-step
// rule with DTIMEI as the candidate and TIMEM at the new step's midpoint.
void S7TIME(TransientFrame& frame, std::int32_t& relxca_count);

}  // namespace tna
