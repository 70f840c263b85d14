// The explicit forward-difference transient SLFRWD: advances the thermal
// network from TIMEO to TIMEND by forward differences with a step of 0.95
// CSGMIN, the stability limit of the state the step starts from (radiation by
// its derivative 4 STEFAN GR T^3), recomputed every step; arithmetic nodes
// are swept to their heat balance after the diffusion nodes of each step. A
// step beyond the limit of the temperatures it spans, where a node could
// overshoot its balance (radiating nodes whose temperature rose within the
// step, as from absolute zero, or conductances raised in VARIABLES1), is
// taken again at the longest length within that limit, down to DTMIN, below
// which the run stops. Leaves the temperatures, the time constants at
// TIMEND, DTIMEI = 0.95 CSGMIN of the last step, NLOOP 1 and RELXCA 1e10 when
// NLOOP was not set, and gives its work space back.
#pragma once

#include "thermal/forward_difference_kernels.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The solution, as the EXECUTION block and the cyclic solution call it.
void SLFRWD();

// The time loop: from the step set up by the first-step rule to TIMEND, then
// the end report of the steps that missed RELXCA (under "S7SLVE"). More than
// 2,000,000,000 steps, or a step that DTMIN keeps beyond the limit of the
// temperatures it spans ("SLFRWD: DTMIN keeps the time step beyond the
// stability limit@" and the node, number 4), is FATAL, and so is a radiating
// node whose step goes below absolute zero because it loses more than its
// conductors bring there ("SLFRWD: Temperature below absolute zero@...",
// "S7DIFF", number 2); both leave the temperatures of the step's start. A
// node without capacitance held at absolute zero is a WARNING once a call
// ("SLFRWD: Node without capacitance held at absolute zero@...", "S7ARTH",
// number 2).
void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w);

}  // namespace tna
