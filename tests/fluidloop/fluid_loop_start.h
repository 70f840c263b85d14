// Test support for whole fluid-loop runs: builds a FluidLoopModel and starts
// it from its given state, as loading and INITIAL leave a model for its
// solution, with the control constants such runs share. The caller sets the
// solution's own constants (passes, criteria, damping) before running it.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_initial_state.h"
#include "fluidloop/fluid_loop_model.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "support/run_state.h"

namespace tna::testing {

// Steps of `step` (DTIMEI and DTMAX) from 0 to `end`, outputs every
// `output`, printing captured; NLOOP 50, DAMPT 1, no DTPMAX or Courant
// limit of the user's.
inline void start_fluid_loop_model(FluidLoopModel& m, double step, double end, double output) {
  reset_run_state();
  unit_capture(kStdoutUnit);
  set_hydraulic_constants();
  m.dynamic_core(20000);
  m.build();
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodestatedescriptors(k) = "P&T";
  FINITS(" ", 1);
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = end;
  GLOR.OUTINT = output;
  GLOR.DTIMEI = step;
  GLOR.DTMAX = step;
  GLOR.DTMIN = 0.0;
  make_undefined(GLOR.DTPMAX);
  make_undefined(GLOR.DTCOUR);
  GLOI.NLOOP = 50;
  GLOR.DAMPT = 1.0;
  GLOR.STEFAN = 5.67e-8;
  GLOR.MINDP = 1.0e-3;
  GLOR.MINFLO = 1.0e-9;
}

}  // namespace tna::testing
