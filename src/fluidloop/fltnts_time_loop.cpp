// FLTSIT, the time loop of FLTNTS: from the first step the frame planned,
// implicit steps of the thermal and fluid nodes after the hydraulic layer and
// the property refresh, closed by FSTIME; the exceedance report at the end.
// It leaves the model's state at TIMEND and the dynamic core as it found it.
#include <cstdint>

#include "fluidloop/fltnts_kernels.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_node_properties.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "platform/array1.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {

void FLTSIT(TransientFrame& frame, FluidLoopWork& work) {
  CoreLoan loan;
  StepLoopArrays a = take_step_loop_arrays(loan, work, StepArrays::kWithExplicitFlows);
  const FluidLoopNetwork net = fluid_loop_network();
  TiedThermalNodes tied;
  tied.reserve(net.NT(), net.NF);
  a.nodes.tied = &tied;
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  // SNFE's qualities give way to the specific heats once SCPRHO has run.
  Slice1<double> cp = a.qualities;
  a.nodes.fluid.cp = cp;
  Array1<double> flows;
  if (NF > 0) {
    flows.allocate(NF);
    a.nodes.fluid.Tflows = flows.all();
  }
  HumidAirBalance balance;
  const HumidAirBalance* humid = nullptr;
  Array1<double> carried, given, starts, saturation, taken, condensing;
  ArithmeticWallHeats walls;
  if (work.humid_air != 0) {
    balance = humid_air_balance(work.condensation_rates, work.condensation_heats, a.hydraulic.density,
                                a.hydraulic.volume_rates, a.humid_start, a.humid_new);
    carried.allocate(NF);
    given.allocate(NF);
    balance.carried = carried.all();
    balance.given = given.all();
    starts.allocate(NF);
    saturation.allocate(NT);
    taken.allocate(NF);
    condensing.allocate(NF);
    balance.xs = starts.all();
    balance.xc = condensing.all();
    balance.wall_ps = saturation.all();
    balance.taken = taken.all();
    humid = &balance;
    humid_air_at_loop_start(balance);
    // From here on the balance follows the thermal layer's step ends.
    balance.wall_end = a.nodes.Tend;
    walls.reserve(balance);
  }

  auto refresh_cp_and_density = [&] {
    SCPRHO(NF, NT, a.hydraulic.density, cp, gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(),
           gar_fluidnodevapourqualities.all(), gar_fluidnodetemps.all());
  };
  SweepFlags flags{work.thermal_flags, work.fluid_flags, work.arrays.ordering.order};
  HydraulicStepStart step_start;
  step_start.reserve(a.hydraulics, humid, &a.nodes.lag);
  StepLoopCounts counts;
  counts.exceeded.hydraulics = work.arrays.hydraulics;
  counts.exceeded.supersonic.density = a.nodes.fluid.rho;
  double largest = 0.0;
  std::int32_t hydraulic_converged = 1;
  HumidBalanceResult balance_end;
  LoopGuard guard("FLTSIT");
  do {
    guard.tick();
    // A step whose humid-air balance does not settle is thrown away with
    // the messages it gave: they are held until the step is closed.
    if (humid != nullptr) hold_messages();
    GLOI.SUMTHL = 0;
    GLOI.SUMFLL = 0;
    GLOR.DTCOUR = SRLMAX();
    refresh_enthalpies_and_call_variables1(a);
    // A step without a hydraulic solution is not counted against RELXMA.
    hydraulic_converged = 1;
    step_start.keep();
    if (humid != nullptr) balance.take_given_condensation = counts.humid.condensation_takes > 0;
    if (a.hydraulics) {
      hydraulic_converged = solve_step_hydraulics(a, work, humid);
      SNFE(gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), NF, NT, gar_fluidnodetemps.all(),
           gar_fluidnodespecenthalpies.all(), a.qualities);
      stop_at_saturation(a.qualities);
      refresh_cp_and_density();
      STSOLT("");
      V10001();
      SGMCIM(cp);
      SGCOIM(a.hydraulic.density, GLOR.MINFLO, GLOR.DTCOUR);
    } else if (NF > 0) {
      // Fluid nodes without links: the implicit step still needs their
      // specific heats and densities.
      refresh_cp_and_density();
    }
    std::int32_t sweeps = 0;
    if (humid != nullptr) {
      humid_air_heats_given(*humid, true);
      // Every wall is stepped with the step and given other heats until its
      // heat and the balance's agree, so the walls keep only the heat of
      // vapour the balance condensed: the heats a step starts from are a
      // first guess. As the last resort no balance is judged on them.
      balance.last_resort = counts.humid.last_resort;
      balance.given = balance.last_resort ? Slice1<double>() : given.all();
    }
    walls.begin(balance);
    const double lag_elapsed = a.nodes.lag.elapsed;
    const std::int32_t lag_record = a.nodes.lag.record;
    // The thermal layer and the balance are taken again, the walls without
    // capacitance given other heats, until those agree with the balance's.
    for (std::int32_t take = 1;; ++take) {
      if (take > 1) {
        // The time-lag ring records the step once.
        a.nodes.lag.elapsed = lag_elapsed;
        a.nodes.lag.record = lag_record;
      }
      FLTNIM(net, a.nodes, flags, sweeps, largest);
      GLOI.SUMTHL += sweeps;
      if (humid == nullptr) break;
      balance_end = humid_air_after_node_kernel(*humid, true, a.nodes.fluid.Tend);
      if (!balance_end.settled()) break;
      if (walls.take_again(*humid, balance_end)) continue;
      break;
    }
    if (humid != nullptr) judge_last_resort_state(*humid, a.temperatures(), false, a.hydraulics, counts.humid, balance_end);
  } while (!close_step(frame, a, work.kinds, largest, hydraulic_converged, step_start, counts, balance_end));
  report_step_loop_exceedances(frame, "FLTSIT", counts);
}

}  // namespace tna
