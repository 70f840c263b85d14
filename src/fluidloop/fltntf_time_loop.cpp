// FLTFIT, the time loop of FLTNTF: the first step and the output at the start
// time, then explicit steps of the thermal and fluid nodes after the
// hydraulic layer, each as long as the stability and Courant limits allow
// (the Courant limit of each step's flows, risen at most twofold from the
// step before), closed by FSTIME; the exceedance report at the end. It
// leaves the model's state at TIMEND and the dynamic core as it found it.
#include <cmath>
#include <cstdint>
#include <string>

#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_ordering.h"
#include "fluidloop/fluid_node_properties.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// A step that DTMIN keeps longer than the stability limit of the explicit
// step (CSGMIN, the least capacitance over conductance sum of the state it
// starts from) carries a node past its balance with what it exchanges heat
// with, and each such step further: fixed steps of 5 s on a channel of air
// nodes whose limit is some 0.1 s printed nodes hundreds of kelvins below
// absolute zero before a property routine stopped the run; a thermal node
// between two others swung to 1e11 K with exit 0. The run ends at the first
// node without a source of its own that such a step leaves outside the
// temperatures it exchanges heat with (fluid nodes of any fluid, then
// thermal nodes with capacitance, a wall given condensation heat not
// tested), before the step is kept, naming the
// limit: `limit`, the CSGMIN of the state the step starts from (the one the
// step itself forms is taken at its end temperatures, which such a step may
// leave where the properties give nothing).
void stop_beyond_explicit_limit(const TransientFrame& frame, const FluidLoopNetwork& net,
                                const NodeTemperatureWork& w, const StepTemperatures& temps, double limit) {
  if (TransientFrame::step_may_be_rejected() || !(GLOR.DTIMEU > limit)) return;
  double lo = 0.0, hi = 0.0;
  std::int32_t node = fluid_node_out_of_range(temps, temps.thermal_end, lo, hi, false);
  double T = 0.0;
  std::string reference;
  if (node != 0) {
    T = temps.fluid_end(node);
    reference = fluid_node_reference(node);
  } else {
    node = thermal_node_out_of_range(net.thermal, temps, w.condensation, lo, hi);
    if (node == 0) return;
    T = temps.thermal_end(node);
    reference = " : " + node_reference(node);
  }
  SETERX(frame.driver() + ": DTMIN keeps the time step beyond the explicit limit@The step from TIME = " +
             fluid_message_number(GLOR.TIMEO) + " with DTIMEU = " + fluid_message_number(GLOR.DTIMEU) +
             ", which cannot be shortened (DTMIN = " + fluid_message_number(GLOR.DTMIN) +
             "), is longer than the stability limit of the explicit step, CSGMIN = " +
             fluid_message_number(limit) +
             " (the least capacitance over conductance sum of the state it starts from), and ends with the node at "
             "T = " +
             fluid_message_number(T) + ", outside " + fluid_message_number(lo) + " to " + fluid_message_number(hi) +
             ", the temperatures of the step at the node and at every node it exchanges heat with<NL>Set DTMIN "
             "below 0.95 CSGMIN, so that the steps follow the limit, or take the implicit steps of FLTNTS" +
             reference,
         4, 12, "FLTFIT");
}

}  // namespace

void FLTFIT(TransientFrame& frame, FluidLoopWork& work) {
  CoreLoan loan;
  StepLoopArrays a = take_step_loop_arrays(loan, work, StepArrays::kTemperatures);
  const FluidLoopNetwork net = fluid_loop_network();
  TiedThermalNodes tied;
  tied.reserve(net.NT(), net.NF);
  a.nodes.tied = &tied;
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
    const double limit = GLOR.CSGMIN;  // of the state the step starts from
    for (std::int32_t take = 1;; ++take) {
      if (take == 1) {
        FLTNEX(net, a.nodes, passes, largest);
      } else {
        explicit_step_taken_again(net, a.nodes, passes, largest);
      }
      stop_beyond_explicit_limit(frame, net, a.nodes, a.temperatures(), limit);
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
