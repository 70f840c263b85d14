// The Crank-Nicolson transient SLCRNC: advances the thermal network from TIMEO
// to TIMEND by the trapezoidal rule with a variable step. Within a step the
// diffusion nodes are iterated to the implicit balance and the arithmetic
// nodes to their heat balance until the remaining error (the distance to the
// step's solution that the last change leaves) is within RELXCA; a step
// whose largest temperature change passes DTPMAX, or whose change of rate
// passes DTROCA, is shortened and repeated. Leaves the temperatures, the time
// constants at TIMEND, DTIMEU of the last step and the result constants; its
// work space comes from the dynamic core and is given back on return.
#pragma once

#include <cstdint>

#include "thermal/crank_nicolson_kernels.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The solution, as the EXECUTION block and the cyclic solution call it.
void SLCRNC();

// The time loop: from the step set up by the frame's first-step rule to
// TIMEND, then the end report of the three exceedance counts (under
// "S9Slve"). The appearance copies live for the call.
void S9SLVE(TransientFrame& frame, const ThermalNetwork& net, CrankNicolsonWork& w);

}  // namespace tna
