// The forward-backward transient SLFWBK: advances the thermal network from
// TIMEO to TIMEND, each diffusion node by the mean of its heat balance at the
// start of the step and at its end, iterated node by node; arithmetic nodes
// are iterated to their heat balance in the same passes. The step starts at
// DTIMEI; with DTPMAX below 1e9 a step whose largest change of a diffusion
// node passes DTPMAX is shortened and repeated, and the next step follows from
// the change. Leaves the temperatures, the time constants at TIMEND and DTIMEU
// of the last step; DTIMEI is not changed. Its work space comes from the
// dynamic core and is given back on return.
#pragma once

#include "thermal/forward_backward_kernels.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The solution, as the EXECUTION block and the cyclic solution call it.
void SLFWBK();

// The time loop: attempts from the step set up by the first-step rule until
// TIMEND, then the end report of the RELXCA and DTPMAX counts (under
// "S4SLVE"), each over all passes, the rejected ones included.
void S4SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardBackwardWork& w);

}  // namespace tna
