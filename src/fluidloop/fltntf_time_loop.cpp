// FLTFIT, the time loop of FLTNTF: the first step and the output at the start
// time, then explicit steps of the thermal and fluid nodes after the
// hydraulic layer, each as long as the stability and Courant limits allow,
// closed by FSTIME; the exceedance report at the end. It leaves the model's
// state at TIMEND and the dynamic core as it found it.
#include <cstdint>

#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/fluid_ordering.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {

void FLTFIT(TransientFrame& frame, FluidLoopWork& work) {
  CoreLoan loan;
  StepLoopArrays a = take_step_loop_arrays(loan, work, StepArrays::kTemperatures);
  const FluidLoopNetwork net = fluid_loop_network();
  // Humid air (AIRW): HUMRSP (mode 1), SFMCON (mode 1) and CNDNSE start here.

  // Without links no Courant limit is ever formed: DTCOUR from before the
  // solution (undefined, or FGENFI's 0) would set the step, so it is 1e38.
  if (!a.hydraulics) GLOR.DTCOUR = SRLMAX();
  GLOR.DTIMEI = stability_and_courant_step();
  GLOR.DTIMEU = first_step_length(GLOR.DTIMEI);
  // The output at TIMEO (TIMEN = TIMEO), after which the output times move
  // on as after any step.
  frame.next_output_time = GLOR.TIMEO;
  frame.outputs_when_due();
  GLOR.TIMEN = frame.step_end(GLOR.TIMEO, GLOR.DTIMEU);
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  frame.stop_when_step_vanishes();

  StepLoopCounts counts;
  double largest = 0.0;
  std::int32_t hydraulic_converged = 1;
  LoopGuard guard("FLTFIT");
  do {
    guard.tick();
    GLOI.SUMTHL = 0;
    GLOI.SUMFLL = 0;
    refresh_enthalpies_and_call_variables1(a);
    // A step without a hydraulic solution is not counted against RELXMA.
    hydraulic_converged = 1;
    if (a.hydraulics) {
      // Humid air: HUMRSP (mode 1) and SFMCON (mode 2) before the solution,
      // SFMCON (mode 3) after it.
      hydraulic_converged = solve_step_hydraulics(a, work);
      refresh_enthalpies_and_call_variables1(a);
      SGMCAL();
      // Not reset: the limit only falls from the one FFCSGM found.
      SGCOUR(GLOR.DTCOUR);
    }
    std::int32_t passes = 0;
    FLTNEX(net, a.nodes, passes, largest);
    GLOI.SUMTHL += passes;
    // Humid air: one HMDNTF pass, then VQ := the specific humidity of each
    // AIRW node.
  } while (!close_step(frame, a, work.kinds, largest, hydraulic_converged, counts));
  report_step_loop_exceedances(frame, "FLTFIT", counts);
}

}  // namespace tna
