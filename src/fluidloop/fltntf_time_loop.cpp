// FLTFIT, the time loop of FLTNTF: the first step and the output at the start
// time, then explicit steps of the thermal and fluid nodes after the
// hydraulic layer, each as long as the stability and Courant limits allow
// (the Courant limit of each step's flows, risen at most twofold from the
// step before), closed by FSTIME; the exceedance report at the end. It
// leaves the model's state at TIMEND and the dynamic core as it found it.
#include <cmath>
#include <cstdint>

#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/fluid_ordering.h"
#include "fluidloop/fluid_node_properties.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {

void FLTFIT(TransientFrame& frame, FluidLoopWork& work) {
  CoreLoan loan;
  StepLoopArrays a = take_step_loop_arrays(loan, work, StepArrays::kTemperatures);
  const FluidLoopNetwork net = fluid_loop_network();
  HumidAirBalance balance;
  const HumidAirBalance* humid = nullptr;
  ArithmeticWallHeats walls;
  if (work.humid_air != 0) {
    balance = humid_air_balance(work.condensation_rates, work.condensation_heats, a.hydraulic.density,
                                a.hydraulic.volume_rates, a.humid_start, a.humid_new);
    humid = &balance;
    humid_air_at_loop_start(balance);
    // From here on the walls condense at the temperatures each step gives them.
    balance.wall_end = a.nodes.Tend;
    walls.reserve(balance);
  }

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

  // One pass per step, a pass from near rest under a large drive proposes
  // flows far beyond their answer, and the steps would follow them.
  if (work.arrays.hydraulics != nullptr) work.arrays.hydraulics->limit_leaps = true;
  HydraulicStepStart step_start;
  step_start.reserve(a.hydraulics, humid, &a.nodes.lag);
  StepLoopCounts counts;
  counts.exceeded.hydraulics = work.arrays.hydraulics;
  counts.exceeded.supersonic.density = a.nodes.fluid.rho;
  double largest = 0.0;
  std::int32_t hydraulic_converged = 1;
  // The Courant limit the last accepted step ended with (at first the one
  // of the step-start flows): a step's limit rises at most twofold above it.
  double courant_before = GLOR.DTCOUR;
  std::int64_t accepted_steps = counts.steps;
  HumidBalanceResult balance_end;
  LoopGuard guard("FLTFIT");
  do {
    guard.tick();
    // A step whose walls do not settle with their heats is thrown away with
    // the messages it gave: they are held until the step is closed.
    if (humid != nullptr) hold_messages();
    if (counts.steps != accepted_steps) {
      accepted_steps = counts.steps;
      courant_before = GLOR.DTCOUR;
    }
    GLOI.SUMTHL = 0;
    GLOI.SUMFLL = 0;
    refresh_enthalpies_and_call_variables1(a);
    // A step without a hydraulic solution is not counted against RELXMA.
    hydraulic_converged = 1;
    step_start.keep();
    if (a.hydraulics) {
      hydraulic_converged = solve_step_hydraulics(a, work, humid);
      refresh_enthalpies_and_call_variables1(a);
      SGMCAL();
      // The transit time of the step's flows, risen at most twofold from
      // the limit of the step before. A limit that could only fall would
      // hold every later step at the shortest transit ever met: after one
      // wild pass of a loop started from rest (1e5 times the settled flow
      // and more, at one pass a step) the run would crawl to its end at a
      // millionth of its steps. The bounded rise keeps flows that swing from
      // stretching a step at once.
      GLOR.DTCOUR = std::fmin(SRLMAX(), 2.0 * courant_before);
      SGCOUR(GLOR.DTCOUR);
    }
    std::int32_t passes = 0;
    // Without links no hydraulic solution leaves densities for the vapour
    // balance: they come from the node states (the quality scratch, free
    // until the next SNFE, takes the specific heats).
    if (humid != nullptr && !a.hydraulics) {
      SCPRHO(FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, a.hydraulic.density, a.qualities,
             gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), gar_fluidnodevapourqualities.all(),
             gar_fluidnodetemps.all());
    }
    balance_end = HumidBalanceResult();
    walls.begin(balance);
    // The explicit step and its balance are taken again, the walls given
    // other heats, until those agree with the balance's (as FLTNTS does).
    // The heats move only the thermal nodes: a take again keeps the fluid
    // nodes' explicit step (and the time-lag ring's record of it).
    for (std::int32_t take = 1;; ++take) {
      if (take == 1) {
        FLTNEX(net, a.nodes, passes, largest);
      } else {
        explicit_step_taken_again(net, a.nodes, passes, largest);
      }
      GLOI.SUMTHL += passes;
      if (humid == nullptr) break;
      humid_air_after_node_kernel(*humid, false, a.nodes.fluid.Tend);
      if (walls.take_again(*humid, balance_end)) continue;
      break;
    }
  } while (!close_step(frame, a, work.kinds, largest, hydraulic_converged, step_start, counts, balance_end));
  report_step_loop_exceedances(frame, "FLTFIT", counts);
}

}  // namespace tna
