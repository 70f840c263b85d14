// The FLTNTS node kernels: an implicit first estimate of every node, then
// series of sweeps of VARIABLES1 and node corrections that may skip converged
// nodes by their flags. They write the time loop's step-end temperatures,
// explicit heat flows, flags, CSGMIN, NCSGMN and the change records.
#pragma once

#include <cstdint>

#include "fluidloop/fltmts_kernels.h"
#include "platform/array1.h"

namespace tna {

// The convergence state of one FLTNTS step: a flag per thermal and per
// fluid node (1: skipped by the sweeps of the series) and the fluid order in
// which the fluid nodes are swept (position -> fluid node).
struct SweepFlags {
  Slice1<std::int32_t> thermal, fluid;
  Slice1<std::int32_t> order;
  std::int32_t pass = 1;    // cleared by a node that has not converged
  std::int32_t series = 1;  // the same, over a series of sweeps
};

// FLTNIM: one implicit step of DTIMEU from the global temperatures. sweeps
// := the sweeps made, largest := the largest change over the capacitive
// status-D and the F, J, Q, S nodes. METHOD 0 makes one series; METHOD 1
// flags converged nodes and repeats series until one converges in its first
// sweep; any other METHOD repeats series without flags. At most NLOOPT
// sweeps.
void FLTNIM(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags, std::int32_t& sweeps,
            double& largest);

// STSTAB: CSGMIN := 1e38; the backward step of every capacitive status-D node
// with partners at the step start (its explicit heat flow, Tend; CSGMIN,
// NCSGMN := the least C / sumG, the first node wins a tie); then one
// undamped balance correction of every node without capacitance on the
// step-end arrays. A temperature above 1e10 or not a number ends the run
// ("STSTAB").
void STSTAB(const FluidLoopNetwork& net, NodeTemperatureWork& w);

// SFBKTS: one sweep of S4TCLC over the status-D thermal nodes in index order
// that are not flagged; every other node is flagged. Then the groups of
// tied nodes to their joint balance (settle_tied_thermal_nodes), the fluid
// held at its step-end temperatures. RELXCC, NRLXCC := the largest
// correction of the sweep or change of the groups.
void SFBKTS(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags);

// SFBKFS: one sweep of SFCALC over the fluid nodes in the fluid order that
// are not flagged, R, K and lagged nodes flagged; a node with neither
// conductance sum nor storage stays as it is. FRLXCC, NFRLXC := the largest
// correction.
void SFBKFS(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags);

}  // namespace tna
