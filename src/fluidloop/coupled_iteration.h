// The coupled iteration of one FGENFI step attempt: each pass solves the fluid
// energy and pressure systems, updates the link flows, relaxes, moves volumes
// and phase, then iterates the thermal nodes; it sets the step's converged
// flag and leaves LOOPCT, SUMFLL, SUMTHL, DAMPM and the criteria.
#pragma once

#include "fluidloop/fgenfi_work.h"
#include "thermal/thermal_network.h"

namespace tna {

// Iterates the attempt TIMEO to TIMEN of length DTIMEU until the fluid and
// the thermal nodes settle (one last thermal pass) or NLOOP passes are spent;
// c.converged says which. The relaxation factors c.fH and c.fP carry over
// from call to call.
void FGFITR(const ThermalNetwork& net, FgenfiWork& w, StepControl& c);

// Moves relaxation factor f half-way towards f times the ratio of the
// previous to the current largest change (a reversal of sign counting as 0.8
// of the ratio's size), never beyond 0.9. A current change of zero leaves
// f, and so does one within `rounding` (what rounding leaves of the solve)
// after another within it: once the solve has settled to its rounding, the
// ratios of its changes are noise, and a factor they halved pass after pass
// would hold back the flows that still have a way to go. A reversal that
// leaves 0.7 to all of the change before it, after another such
// (`swinging`, kept by the caller from pass to pass: it tells this call and
// is set for the next), sets f to the factor that lands on the swing's
// midpoint.
void adapt_relaxation(double& f, double change, double previous, double rounding = 0.0, bool* swinging = nullptr);

}  // namespace tna
