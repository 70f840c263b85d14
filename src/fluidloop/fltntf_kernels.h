// The FLTNTF node kernels: one explicit step of the nodes with storage, CSGMIN
// over thermal and fluid nodes, then balance passes of the nodes without
// storage (FSTARH also serves FLTMTS). They write the time loop's step-end
// temperatures, CSGMIN, NCSGMN, the change records and DTIMEI.
#pragma once

#include <cstdint>

#include "fluidloop/fltmts_kernels.h"
#include "platform/array1.h"

namespace tna {

// FLTNEX: one explicit step of DTIMEU from the global temperatures, the
// condensation heats in QR meanwhile; passes := the passes of the arithmetic
// and H-node iterations, largest := the largest change. Then DTIMEI :=
// stability_and_courant_step().
void FLTNEX(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes, double& largest);

// FLTNEX taken again within the same step with other condensation heats in
// QR (the walls' heats of humid air, see ArithmeticWallHeats). The heats
// load thermal nodes only, and the explicit step of the fluid nodes reads
// those at the step's start: that step (FSFDIF, its time-lag records and
// its share of CSGMIN) stands as the first take left it, the thermal nodes
// with capacitance are stepped again from the step's start with their new
// loads, and the nodes without storage are balanced anew from the global
// temperatures. Gives what FLTNEX gives from the same state with the new
// heats; passes and largest as FLTNEX's.
void explicit_step_taken_again(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes,
                               double& largest);

// The next explicit step before DTMIN and DTMAX: 0.95 CSGMIN, or RLCOUR
// DTCOUR when that is smaller or 0.95 CSGMIN is not a number; a DTCOUR of
// 1e38 (no flow limits the step) puts no limit.
double stability_and_courant_step();

// FSTNEW: the step from the step-end arrays: they become the step-start
// arrays, FSTDIF and FSFDIF step them explicitly (CSGMIN formed afresh from
// this step's state, also without thermal nodes), then passes of VARIABLES1
// with FSTARH, each followed by the joint balance of the nodes without
// capacitance joined to each other (TiedThermalNodes), until RELXCC <=
// RELXCA or NLOOPT, and with FSTARF (FRLXCC <= FRLXCA or NLOOPT); SOLTYP
// "THERMAL" meanwhile.
void FSTNEW(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes, double& largest);

// FSTDIF: CSGMIN := 1e38, then the explicit step of every status-D node with
// |C| not below 1e-37 and CSGMIN, NCSGMN := the least C / sumG (the first
// node wins a tie). A temperature that is not a number ends the run.
void FSTDIF(const FluidLoopNetwork& net, NodeTemperatureWork& w);

// FSFDIF: the time-lag record keeping, then the explicit step of every fluid
// node that is not R, H or K and has conductances or stores heat, with its
// density and specific heat at the step start; CSGMIN (going on from
// FSTDIF's value) and NCSGMN := NT + i are lowered by cp M / sumG at the new
// temperature. With the time lag on, a node
// with through-flow is driven by its driving temperature of one residence
// time ago (one record per call), its step going at most to that drive's
// balance. A temperature that is not a number ends
// the run.
void FSFDIF(const FluidLoopNetwork& net, NodeTemperatureWork& w);

// FSTARH: one pass over the status-D nodes without capacitance of T, each
// moved undamped to its balance (linear, fourth root, or one Newton step)
// with partners from T and TF. RELXCC, NRLXCC := the largest change. A
// temperature above 1e10 or not a number ends the run ("FSTARH").
void FSTARH(const FluidLoopNetwork& net, Slice1<double> T, Slice1<double> TF);

// FSTARF: one Newton step of every H fluid node on the step-end arrays;
// FRLXCC, NFRLXC := the largest change and its fluid node.
void FSTARF(const FluidLoopNetwork& net, NodeTemperatureWork& w);

// The largest change of a step: |Tend - Tstart| over the status-D nodes with
// |C| above 1e-37, then over the fluid nodes of status F, J, Q and S.
double largest_node_change(const FluidLoopNetwork& net, const NodeTemperatureWork& w);

// The undamped change that moves a node without storage to its balance with
// its SFGSUM sums and load Q from absolute temperature t: linear, fourth root
// (two square roots) of a radiation-only node, one Newton step with both, and
// 1e20 for a loaded node without conductors.
double arithmetic_change(const NodeSums& s, double Q, double t);

}  // namespace tna
