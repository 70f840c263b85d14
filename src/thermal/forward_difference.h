// The explicit forward-difference transient SLFRWD: advances the thermal
// network from TIMEO to TIMEND by forward differences with a step of 0.95
// CSGMIN, the stability limit of the current conductances, recomputed every
// step; arithmetic nodes are swept to their heat balance after the diffusion
// nodes of each step. A step that reaches temperatures whose 0.95 CSGMIN is
// less than half of it (conductances that grew steeply within the step, as
// radiation from absolute zero) is taken again shorter, down to DTMIN, below
// which the run stops. Leaves the temperatures, the time
// constants at TIMEND, DTIMEI = 0.95 CSGMIN of the last step, NLOOP 1 and
// RELXCA 1e10 when NLOOP was not set, and gives its work space back.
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
// state it reaches ("SLFRWD: DTMIN keeps the time step beyond the stability
// limit@" and the node, number 4), is FATAL.
void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w);

}  // namespace tna
