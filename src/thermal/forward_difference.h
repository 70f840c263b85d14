// The explicit forward-difference transient SLFRWD: advances the thermal
// network from TIMEO to TIMEND by forward differences with a step of 0.95
// CSGMIN, the stability limit of the current conductances, recomputed every
// step; arithmetic nodes are swept to their heat balance after the diffusion
// nodes of each step. No step is rejected. Leaves the temperatures, the time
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
// 2,000,000,000 steps is FATAL.
void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w);

}  // namespace tna
