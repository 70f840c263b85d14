// The time loop of FLTMTS (FLSITM, declared with the other time loops): each
// thermal step advances the thermal nodes over DTIMUT, then the fluid nodes
// march through it in sub-steps of DTIMIF, the thermal temperatures
// interpolated in time, until TIMEND; then the exceedance report.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_step_control.h"
#include "fluidloop/fluid_time_loops.h"
#include "thermal/transient_frame.h"

namespace tna {

// The report at the end of FLSITM: for RELXCA, FRLXCA, RELXMA and DTPMAX in
// turn, a count above 0 is a WARNING under "FLSITM", "... in up to 10% of
// time steps" (numbers 1, 3, 5, 7) when count / steps < 0.1, else "... in
// more than 10% of time steps" (2, 4, 6, 8). failure := the number of the
// last one reported (unchanged when none is). FLSITM counts against RELXCA
// the accepted sub-steps of the thermal steps whose passes ended above it.
// Then the FAILURE of unsettled flows and the WARNING of flows past the
// speed of sound.
void fltmts_exceedance_report(const TransientFrame& frame, std::int64_t steps, const FluidExceedances& counts,
                              std::int32_t& failure);

}  // namespace tna
