// The time loops of the fluid-loop transient solutions and the work space the
// solution frame hands them: FLSITM (FLTMTS, thermal steps in fluid
// sub-steps), FLTFIT (FLTNTF, explicit) and FLTSIT (FLTNTS, implicit). Each
// runs the steps from TIMEO to TIMEND and reports its exceeded criteria.
#pragma once

#include <cstdint>
#include <string_view>

#include "fluidloop/fluid_step_control.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluidloop/step_start_limits.h"
#include "platform/array1.h"
#include "thermal/transient_frame.h"

namespace tna {

// What the frame has set up for the time loop: the node kinds, the humid-air
// flag, the time-lag history length (100 with TIMELA "YES", else 1), the
// fluid ordering with its envelope length and the link flow modes, FLTNTS's
// convergence flags (NT and NF words), the condensation rates (NF) and heats
// (NT), the failure indicator passed on to the hydraulic solution, and the
// state its hydraulic loops carry (the solution's own: `arrays` points to
// it). The time-event list and the output times are the frame's.
struct FluidLoopWork {
  NodeKinds kinds;
  std::int32_t humid_air = 0;
  std::int32_t history_length = 1;
  StepStartArrays arrays;
  Slice1<std::int32_t> thermal_flags, fluid_flags;
  Slice1<double> condensation_rates, condensation_heats;
  std::int32_t failure = 0;
  HydraulicLoopState hydraulics;
};

void FLSITM(TransientFrame& frame, FluidLoopWork& work);
void FLTFIT(TransientFrame& frame, FluidLoopWork& work);
void FLTSIT(TransientFrame& frame, FluidLoopWork& work);

}  // namespace tna
