// The modal transient SLMODE: integrates the thermal network in its
// eigenmodes. The diffusion nodes' conductance matrix, with radiation
// linearised at the start, and their capacitances are decomposed once per
// call; each mode is then advanced exactly over a step, with the heat loads,
// the other nodes and what has changed since the start entering as a right
// side renewed after every accepted step. The step aims at 0.95 CSGMIN of the
// start and is shortened and repeated when the largest change passes DTPMAX,
// or when the conductances' change since the decomposition would be
// amplified over it (the modes are then formed again).
// Leaves the temperatures, the time constants at TIMEND, DTIMEI = 0.95 CSGMIN
// of the start, DTIMEU of the last step and CSGMIN after it; its work space
// comes from the dynamic core and is given back on return.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/modal_stepping.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The solution, as the EXECUTION block and the cyclic solution call it.
void SLMODE();

// The loop: forms the modal problem at the current state (VARIABLES1, S8PTST,
// S8RCLC, the copy into the eigen-solver block, LEIGEN, S8PMLT, S8CSVL) and
// steps it to TIMEND (S8TMST), forming it again wherever S8TMST returns
// because the conductances have drifted from it, then the end report under
// "S8SLVE". No modal node at all fails the copy: FATAL "SLMODE: Error
// copying conductance array to work space@No node of status D has a
// capacitance: ..." (number 2). After each decomposition the modes' accuracy
// over TIMEND - TIMEO is measured (modal_accuracy.h): a FAILURE (number 8)
// when they are too far off, a WARNING (number 9) when the measure cannot be
// made, at most one of them per call; under SOLCYC each is given once per
// SOLCYC call.
void S8SLVE(TransientFrame& frame, const ThermalNetwork& net, Slice1<double> W, Slice1<std::int32_t> map);

}  // namespace tna
