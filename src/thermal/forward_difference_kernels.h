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
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

inline bool is_diffusion_node(const ThermalNetwork& net, std::int64_t i) {
  return net.has_status(i, 'D') && std::fabs(net.C(i)) >= 1.0e-37;
}
inline bool is_arithmetic_node(const ThermalNetwork& net, std::int64_t i) {
  return net.has_status(i, 'D') && !(std::fabs(net.C(i)) >= 1.0e-37);
}

// The sizes of the status masks in the work space: N node flags and a flag
// per conductor of each kind, at least one each.
struct MaskSizes {
  std::int64_t N = 0, nGF = 1, nGL = 1, nGR = 1;
  std::int64_t words() const { return N + nGF + nGL + nGR; }
};
MaskSizes mask_sizes(const ThermalNetwork& net);
// The four masks at the first free integer words, with a spare word before
// and one after them. The spare words are never touched, so the last mask
// word may be the last word of the core.
StatusMasks take_status_masks(TransientFrame& frame, const MaskSizes& sizes);

// What the kernels work on: the status masks and the start temperatures, both
// in the dynamic core.
struct ForwardDifferenceWork {
  StatusMasks masks;
  Slice1<double> Tstart;
  // Set by S7NEWT: the largest factor by which a node's absolute temperature
  // grew over the step (1 when none grew, infinity when one left or crossed
  // absolute zero). A radiative conductance grows at most by its cube.
  double growth = 1.0;
};

// One step of length DTIMEU (masks already built): Tstart := T, S7DIFF, then
// S7ARTH sweeps (LOOPCT counting them) until RELXCC <= RELXCA or LOOPCT
// reaches NLOOP, silently. Returns the largest |T - Tstart| over all nodes
// and sets w.growth.
double S7NEWT(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T);

// Every diffusion node from its balance at the start temperatures, the
// neighbours too taken at the start whatever the order:
// T = T0 + DTIMEU / C (Q + sumGT - sumG T0), radiation linearised. CSGMIN and
// NCSGMN := the least C / sumG of the step (1e38 when no node has a sum).
// A new temperature above 1e10, or not a number, is FATAL
// "SLFRWD: Temperature > 1.0E10 detected@" (number 1, "S7DIFF").
void S7DIFF(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> Tstart, Slice1<double> T);

// The stability limit of the state T: the least C / sumG over the diffusion
// nodes whose conductance sum (as in S7DIFF, radiation linearised at T) is
// positive and at least 1e-37, and `node`, its node; 1e38 and 0 when there
// is none. Changes nothing else.
double S7CSGM(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> T, std::int32_t& node);

// One undamped Gauss-Seidel sweep of the arithmetic nodes to their balance on
// the current temperatures: linear, fourth root of the radiative balance, or
// one Newton step when they have both; a node with neither is moved by 1e20
// when it carries a load. RELXCC, NRLXCC := the largest correction. A new
// temperature above 1e10, or not a number (a fourth root of a negative
// balance), is FATAL "SLFRWD: Temperature > 1.0D10 detected@" (number 1,
// "S7ARTH").
void S7ARTH(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> T);

// Closes a step: counts it when RELXCC > RELXCA, then the frame's after-step
// rule with DTIMEI as the candidate and TIMEM at the new step's midpoint.
void S7TIME(TransientFrame& frame, std::int32_t& relxca_count);

}  // namespace tna
