// The Gear transients SLGEAR and SLGRDJ: advance the status-D temperatures
// from TIMEO to TIMEND by a variable-order (1 to 6), variable-step
// backward-differentiation method, all status-D nodes solved together in one
// implicit system per step, with outputs interpolated from the ring of past
// solutions. SLGEAR corrects with the full Jacobian, SLGRDJ with its diagonal.
// They leave the temperatures of the last step, the time constants at TIMEND
// and the result constants; their work space comes from the dynamic core.
#pragma once

#include "thermal/gear_history.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The solutions, as the EXECUTION block and the cyclic solution call them.
void SLGEAR();
void SLGRDJ();

// The time loops, from the first step set up by the driver until TIMEND, a
// FATAL stop, or 2,000,000,000 steps (FATAL "... Maximum number of timesteps
// exceeded", number 1, under "S5SLVE" or "S6SLVE").
void S5SLVE(TransientFrame& frame, const ThermalNetwork& net, GearState& g);
void S6SLVE(TransientFrame& frame, const ThermalNetwork& net, GearState& g);

}  // namespace tna
