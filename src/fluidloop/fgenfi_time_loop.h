// The time loop of FGENFI: FGFIIT steps from TIMEO to TIMEND; FFITST judges
// each attempt (accept, or undo and halve), calls VARIABLES2 and OUTPUTS and
// sets the next step; SFICOU gives the links' Courant limit. They write the
// time control constants and the start-of-step copies, or restore from them.
#pragma once

#include "fluidloop/fgenfi_work.h"
#include "thermal/thermal_network.h"

namespace tna {

// Runs the steps of one FGENFI call with the driver's work space; allocates
// the status masks, tcubed, tfourth and the start-of-step diameters for the
// run and frees them before it returns (SOLTYP blank then).
void FGFIIT(const ThermalNetwork& net, FgenfiWork& w);

// Judges the attempt of length DTIMEU just made (0: the initial state) and
// sets TIMEN, TIMEM and DTIMEU of the next attempt. A next attempt that does
// not pass TIMEO before TIMEND, or a halved one no shorter than the attempt
// it follows, ends the run ("FGENFI: Time step reduced to zero", naming the
// criterion the last attempt's passes did not meet when that was why); so
// does an attempt accepted after a rejection for FRLXCA only because its last
// pass changed no fluid enthalpy ("FGENFI: FRLXCA cannot be met").
void FFITST(FgenfiWork& w, StepControl& c);

// DTCOUR := the smallest mean length x mean density x mean flow area / |M| over
// the links with flow; 1e38 without one.
void SFICOU(std::int32_t NM, std::int32_t NT);

}  // namespace tna
