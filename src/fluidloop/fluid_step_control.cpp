// FMTIME, FSTIME and SETTMP: acceptance of a step against DTPMAX, commit or
// restore of the step's temperatures, VARIABLES2 and OUTPUTS, and the timing
// of the next thermal step and fluid sub-step.
#include "fluidloop/fluid_step_control.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluidloop/pass_limits.h"
#include "run/model_program.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"
#include "thermal/thermal_network.h"

namespace tna {
namespace {

void copy(Slice1<double> source, std::int32_t n, Slice1<double> target) {
  std::int32_t status = 0;
  SCOPYD(source, n, status, target);
}

// The acceptance rule: a largest change within DTPMAX is accepted; one beyond
// it only at DTMIN, and counted. A change that is not finite is never
// accepted: at DTMIN the same step would fail again, so the run stops.
bool step_accepted(const TransientFrame& frame, std::string_view routine, double change, FluidExceedances& counts) {
  if (converged(change, defined_or(GLOR.DTPMAX, 1.0e38))) return true;
  if (TransientFrame::step_may_be_rejected()) return false;
  if (!std::isfinite(change)) {
    SETERX(frame.driver() +
               ": Temperature change of the step is not finite@The step cannot be accepted and cannot be shortened "
               "below DTMIN",
           4, 1, routine);
  }
  ++counts.dtpmax;
  return true;
}

// The step that would bring the largest change to 0.95 DTPMAX; 0 (the
// shortest) when that is not a number.
double shortened_step(double change) {
  const double dt = defined_or(GLOR.DTPMAX, 1.0e38) * 0.95 * GLOR.DTIMEU / change;
  return std::isfinite(dt) ? dt : 0.0;
}

// The rejected step (sub_step: FLTMTS's fluid sub-step) again with the
// shorter candidate: DTIMEU := the candidate within DTMIN and DTMAX (DTMAX
// prevails for a sub-step, DTMIN for a step), TIMEN and TIMEM follow, and
// the step's end temperatures are set back to its start ones. A candidate
// that rounding keeps at DTIMEU ends the run as a step of zero does.
// The step's end temperatures set back to its start ones.
void set_back(const NodeKinds& kinds, const StepTemperatures& temps, bool sub_step) {
  const Slice1<double> thermal_end = sub_step ? temps.thermal_substep : temps.thermal_end;
  if (kinds.thermal) copy(temps.thermal_start, FLAGS.NumThermalNodes, thermal_end);
  if (kinds.fluid) copy(temps.fluid_start, FLAGS.NumFluidNodes, temps.fluid_end);
}

void retake_shorter(const TransientFrame& frame, const NodeKinds& kinds, const StepTemperatures& temps, bool sub_step,
                    double candidate) {
  const double rejected = GLOR.DTIMEU;
  GLOR.DTIMEU = sub_step ? later_step_length(candidate) : first_step_length(candidate);
  span_shorter_step(rejected);
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  frame.stop_when_step_vanishes();
  frame.stop_unless_shorter(rejected);
  set_back(kinds, temps, sub_step);
}

// The model's temperatures := the step's new ones, then VARIABLES2.
void commit(const NodeKinds& kinds, Slice1<double> thermal, Slice1<double> fluid) {
  if (kinds.thermal) copy(thermal, FLAGS.NumThermalNodes, gar_thermalnodetemps.all());
  if (kinds.fluid) copy(fluid, FLAGS.NumFluidNodes, gar_fluidnodetemps.all());
  V20001();
}

// A criterion is counted only where the model has nodes it tests: without
// them no pass writes its largest change, which keeps whatever it held.
// `printed`: the step's state went to the outputs.
void count_exceedances(const NodeKinds& kinds, std::int32_t hydraulic_converged, bool printed,
                       FluidExceedances& counts) {
  if (kinds.thermal && exceeds(GLOR.RELXCC, GLOR.RELXCA)) ++counts.relxca;
  if (kinds.fluid && exceeds(GLOR.FRLXCC, GLOR.FRLXCA)) ++counts.frlxca;
  if (hydraulic_converged != 1) {
    ++counts.relxma;
    if (counts.hydraulics != nullptr && counts.hydraulics->unsettled) {
      ++counts.unsettled_flows;
      if (printed) ++counts.printed_unsettled;
    }
  }
}

// Whether T lies outside lo to hi beyond `allowance` (the criterion the
// passes close the step to, when finite and positive) and 1e-5 of the
// absolute temperature (3 mK at 300 K): the accuracy of the step's
// linearised balance and property values near a steady state, where the
// range shrinks to a few mK, and the six figures the messages give the
// temperatures to. A step too long for the node leaves it kelvins out.
bool outside_range(double T, double lo, double hi, double allowance) {
  const double tabs = defined_or(GLOR.TABS, 0.0);
  const double TABS = std::isfinite(tabs) ? tabs : 0.0;
  const double kept = std::isfinite(allowance) && allowance > 0.0 ? allowance : 0.0;
  const double absolute = std::fmax(std::fabs(hi + TABS), std::fabs(lo + TABS));
  const double margin = kept + 1.0e-6 * (hi - lo) + 1.0e-5 * absolute;
  return T < lo - margin || T > hi + margin;
}

// Once per solution, the first accepted step that leaves an air node
// outside the range of what it exchanges heat and mass with: a WARNING
// (number 2 of `routine`) naming the node, its temperature, the range and
// the remedies.
void warn_out_of_range(const TransientFrame& frame, std::string_view routine, const StepTemperatures& temps,
                       Slice1<double> thermal_end, FluidExceedances& counts) {
  if (counts.out_of_range) return;
  double lo = 0.0, hi = 0.0;
  const std::int32_t node = fluid_node_out_of_range(temps, thermal_end, lo, hi);
  if (node == 0) return;
  counts.out_of_range = true;
  SETERX(frame.driver() + ": Fluid node left outside the temperatures it exchanges heat with@The step from TIME = " +
             fluid_message_number(GLOR.TIMEO) + " with DTIMEU = " + fluid_message_number(GLOR.DTIMEU) +
             " ends with the node at T = " + fluid_message_number(temps.fluid_end(node)) + ", outside " +
             fluid_message_number(lo) + " to " + fluid_message_number(hi) +
             ", the temperatures of the step at the node and at every node it exchanges heat or mass with; it has "
             "no source of its own, so the step was too long for the node. The step was kept, and later ones are "
             "not tested<NL>Limit the temperature change of a step with DTPMAX, or take shorter steps (DTIMEI, "
             "DTMAX)" +
             fluid_node_reference(node),
         2, 2, routine);
}

}  // namespace

std::int32_t fluid_node_out_of_range(const StepTemperatures& temps, Slice1<double> thermal_end, double& lo, double& hi,
                                     bool air_only) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  if (NF <= 0) return 0;
  const Slice1<Text<1>> status = gar_fluidnodestatuses.all(), thermal_status = gar_thermalnodestatuses.all();
  const Slice1<Text<24>> fluid = gar_fluidnodefluidtypes.all();
  const Slice1<double> FQ = gar_fluidnodeheatsources.all(), FM = gar_fluidnodemassflowsources.all();
  const Slice1<double> source_T = gar_fluidnodemasssourcetemps.all();
  const Slice1<Text<1>> link_status = gar_massflowlinkstatuses.all();
  const Slice1<double> M = gar_massflowlinkflowrates.all();
  const Slice1<std::int32_t> ends = gar_massflowlinkcondnodepairs.all();
  const Slice1<std::int32_t> fpcs = gar_pcsfluid.all(), fheads = gar_pcsptrsfluid.all();
  // A model whose fluid nodes are not all laid out (no lists) is not tested.
  if (status.size() < NF || fluid.size() < NF || FQ.size() < NF || FM.size() < NF || fheads.size() < NF ||
      temps.fluid_start.size() < NF || temps.fluid_end.size() < NF) {
    return 0;
  }
  const double frlxca = defined_or(GLOR.FRLXCA, 0.0);
  LoopGuard guard("FSTIME");
  for (std::int32_t i = 1; i <= NF; ++i) {
    guard.tick();
    const char s = status(i)[0];
    if ((s != 'F' && s != 'J') || (air_only && !(fluid(i) == "AIRW" || fluid(i) == "AIR"))) continue;
    if (FQ(i) != 0.0 || (FM(i) != 0.0 && air_only)) continue;
    lo = temps.fluid_start(i);
    hi = lo;
    bool partners = false;
    auto take = [&](double t) {
      lo = std::fmin(lo, t);
      hi = std::fmax(hi, t);
    };
    // A mass source brings its fluid at its own temperature; one that takes
    // fluid out takes it at the node's.
    if (FM(i) > 0.0 && source_T.size() >= i) {
      take(source_T(i));
      partners = true;
    }
    std::int32_t section = 0, conductor = 0, partner = 0;
    std::int64_t cursor = 0;
    for (;;) {
      guard.tick();
      SFUNPK(0, i, thermal_status, fpcs, fheads, section, cursor, conductor, partner);
      if (section < 1 || section > 4) break;
      if (section == 1) {
        // A link brings the fluid of its upstream end only.
        if (!(link_status(conductor) == "A")) continue;
        const bool into = (ends(2 * conductor) == i && M(conductor) > 0.0) ||
                          (ends(2 * conductor - 1) == i && M(conductor) < 0.0);
        if (!into) continue;
        take(temps.fluid_start(partner));
        take(temps.fluid_end(partner));
      } else if (partner > NT) {
        take(temps.fluid_start(partner - NT));
        take(temps.fluid_end(partner - NT));
      } else if (partner <= thermal_end.size() && partner <= temps.thermal_start.size()) {
        take(temps.thermal_start(partner));
        take(thermal_end(partner));
      }
      partners = true;
    }
    const double T = temps.fluid_end(i);
    if (!partners || !std::isfinite(T)) continue;
    // Beyond FRLXCA, to which the sweeps close the step.
    if (outside_range(T, lo, hi, frlxca)) return i;
  }
  return 0;
}

std::int32_t thermal_node_out_of_range(const ThermalNetwork& net, const StepTemperatures& temps,
                                       Slice1<double> received, double& lo, double& hi) {
  const std::int32_t NT = net.N, NF = FLAGS.NumFluidNodes;
  if (NT <= 0 || temps.thermal_start.size() < NT || temps.thermal_end.size() < NT) return 0;
  const bool fluids = NF > 0 && temps.fluid_start.size() >= NF && temps.fluid_end.size() >= NF;
  const double relxca = defined_or(GLOR.RELXCA, 0.0);
  LoopGuard guard("FLTFIT");
  for (std::int32_t i = 1; i <= NT; ++i) {
    guard.tick();
    if (!net.has_status(i, 'D') || !(net.C(i) > 0.0) || net.heat_load(i) != 0.0) continue;
    if (received.size() >= i && received(i) != 0.0) continue;
    lo = hi = temps.thermal_start(i);
    bool partners = false;
    std::int32_t section = 0, conductor = 0, partner = 0;
    std::int64_t cursor = 0;
    for (;;) {
      guard.tick();
      STUNPK(0, NT, i, net.status, net.pcs_old, net.heads_old, section, cursor, conductor, partner);
      if (section < 1 || section > 3) break;
      const bool fluid = partner > NT;
      if (fluid && !fluids) continue;
      for (const double t : fluid ? std::array<double, 2>{temps.fluid_start(partner - NT), temps.fluid_end(partner - NT)}
                                  : std::array<double, 2>{temps.thermal_start(partner), temps.thermal_end(partner)}) {
        lo = std::fmin(lo, t);
        hi = std::fmax(hi, t);
      }
      partners = true;
    }
    const double T = temps.thermal_end(i);
    // Beyond RELXCA, to which the passes close the nodes without storage.
    if (partners && std::isfinite(T) && outside_range(T, lo, hi, relxca)) return i;
  }
  return 0;
}

void FMTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& complete, std::int32_t& accepted) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  if (!step_accepted(frame, "FMTIME", largest_change, counts)) {
    accepted = 0;
    retake_shorter(frame, kinds, temps, true, shortened_step(largest_change));
    return;
  }
  accepted = 1;
  if (kinds.fluid) warn_out_of_range(frame, "FMTIME", temps, temps.thermal_substep, counts);
  commit(kinds, temps.thermal_substep, temps.fluid_end);
  if (kinds.fluid) note_supersonic_links(counts.supersonic);
  // What VARIABLES2 changed is carried into the next sub-step.
  if (kinds.thermal) {
    copy(gar_thermalnodetemps.all(), NT, temps.thermal_substep);
    copy(gar_thermalnodetemps.all(), NT, temps.thermal_start);
  }
  if (kinds.fluid) {
    copy(gar_fluidnodetemps.all(), NF, temps.fluid_end);
    copy(gar_fluidnodetemps.all(), NF, temps.fluid_start);
  }
  const bool printed = GLOR.TIMEN >= frame.next_output_time;
  frame.outputs_when_due();
  GLOR.TIMEO = GLOR.TIMEN;

  // The allowance of 1e-4 of TIMEN's magnitude absorbs rounding; at late
  // times it would close a thermal step a whole sub-step or more before its
  // end (the thermal nodes then advance by part of each thermal step only),
  // so it never exceeds 1e-4 of the sub-step.
  const double allowance = 1.0e-4 * std::fmin(std::fabs(GLOR.TIMEN), GLOR.DTIMIF);
  complete = GLOR.TIMENT - GLOR.TIMEN <= allowance ? 1 : 0;
  if (complete == 1) {
    GLOR.TIMEOT = GLOR.TIMEO;
    GLOR.TIMENT = frame.step_end(GLOR.TIMEOT, first_step_length(GLOR.DTIMEI));
    GLOR.DTIMUT = GLOR.TIMENT - GLOR.TIMEOT;
  }
  // More than two sub-steps left: one of DTIMIF; at most one (within the
  // allowance): the rest; between: half of the rest.
  const double rest = GLOR.TIMENT - GLOR.TIMEO;
  if (rest * 1.0001 > 2.0 * GLOR.DTIMIF) {
    GLOR.TIMEN = GLOR.TIMEO + GLOR.DTIMIF;
  } else if (rest <= GLOR.DTIMIF * 1.0001) {
    GLOR.TIMEN = GLOR.TIMENT;
  } else {
    GLOR.TIMEN = GLOR.TIMEO + rest / 2.0;
  }
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  frame.stop_when_step_vanishes();
  count_exceedances(kinds, hydraulic_converged, printed, counts);
}

void FSTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& accepted) {
  if (!step_accepted(frame, "FSTIME", largest_change, counts)) {
    accepted = 0;
    retake_shorter(frame, kinds, temps, false, shortened_step(largest_change));
    return;
  }
  accepted = 1;
  if (kinds.fluid) warn_out_of_range(frame, "FSTIME", temps, temps.thermal_end, counts);
  commit(kinds, temps.thermal_end, temps.fluid_end);
  if (kinds.fluid) note_supersonic_links(counts.supersonic);
  const bool printed = GLOR.TIMEN >= frame.next_output_time;
  frame.outputs_when_due();
  GLOR.TIMEO = GLOR.TIMEN;
  // Every accepted step is followed by one planned from DTIMEI.
  GLOR.DTIMEU = first_step_length(GLOR.DTIMEI);
  GLOR.TIMEN = frame.step_end(GLOR.TIMEO, GLOR.DTIMEU);
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  frame.stop_when_step_vanishes();
  count_exceedances(kinds, hydraulic_converged, printed, counts);
}

namespace {

// What a balance that did not settle found, as the FATAL message says it:
// the step and the finding, the remedies, and the node where one is named.
struct UnsettledText {
  std::string finding, remedies, node;
};

UnsettledText unsettled_balance_text(const HumidBalanceResult& r) {
  UnsettledText t;
  const std::string step = "The water vapour balance of the step from TIME = " + fluid_message_number(GLOR.TIMEO) +
                           " with DTIMEU = " + fluid_message_number(GLOR.DTIMEU);
  t.remedies = "Take a smaller time step (DTIMEI, DTMAX) or blend the condensation rates with DAMPM below 1";
  if (r.end == HumidBalanceEnd::kRescuedFraction) {
    t.finding = ": Humid-air balance settled on a state the step cannot give@" + step +
                " settled on a vapour mass fraction of " + fluid_message_number(r.x) +
                ", below 0 (more vapour taken out than the node holds and is given)";
    t.remedies = "Take a smaller time step (DTIMEI, DTMAX)";
    t.node = fluid_node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kBeyondVapour) {
    t.finding = ": Humid-air balance: walls given more latent heat than the air's vapour holds@" + step +
                ": the condensation heats the walls were given over it stand for " + fluid_message_number(r.x) +
                " kg of vapour condensed, more than the " + fluid_message_number(r.most) +
                " kg the node held and received";
    t.remedies = "Take a smaller time step (DTIMEI, DTMAX)";
    t.node = fluid_node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kImpossibleState) {
    // Above the bound as humidity ratios (what FW and the outputs give),
    // below 0 as the fraction the rule would have made 0.
    t.finding = ": Humid-air balance settled on a state the step cannot give@" + step +
                (r.x < 0.0 ? " settled on a vapour mass fraction of " + fluid_message_number(r.x) +
                                 ", below 0 (more vapour taken out than the node holds and is given)"
                           : " settled on a humidity ratio of " + fluid_message_number(r.x / (1.0 - r.x)) +
                                 ", above " + fluid_message_number(r.most / (1.0 - r.most)) +
                                 ", the most its start value, inflows and mass source allow");
    t.remedies = "This test of the settled state stopped the run: take a smaller time step (DTIMEI, DTMAX), one in "
                 "which no node's air is replaced more than twice";
    t.node = fluid_node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kOutOfReach) {
    const std::int32_t limit = humid_air_pass_limit();
    t.finding = ": Humid-air balance cannot settle within its passes@" + step + " with DAMPM = " +
                fluid_message_number(GLOR.DAMPM) + " moves the condensation rates by DAMPM^2 of their distance "
                "from the state per pass: at the pace it closed in over its first " + std::to_string(r.passes) +
                " passes it needs about " + fluid_message_number(r.needed) + ", more than the " +
                std::to_string(limit) + " it may take, and a shorter step closes in no faster";
    t.remedies = "Raise DAMPM (the passes grow like 1/DAMPM^2), or allow more passes with NLOOP";
  } else if (r.end == HumidBalanceEnd::kWallsApart) {
    t.finding = ": Humid-air balance: a wall did not settle with its condensation heat@" + step + " was taken " +
                std::to_string(r.passes) +
                " times with the walls given other condensation heats, and the heat of the wall named did not "
                "come to agree with that of the balance it was solved with";
    t.remedies = "Take a smaller time step (DTIMEI, DTMAX)";
    t.node = " : " + node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kCondensationApart) {
    t.finding = ": Humid-air balance: the condensation taken out of the air did not settle@" + step +
                ", kept as the balance's last resort, was taken " + std::to_string(kCondensationTakes) +
                " times with the hydraulic layer given the condensation of the take before, and the rate it took "
                "out of the node named, " + fluid_message_number(r.x) + " kg/s, still differs from the " +
                fluid_message_number(r.most) + " kg/s the node condensed";
    t.remedies = "Take a smaller time step (DTIMEI, DTMAX), or let the steps shorten (DTMIN)";
    t.node = fluid_node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kOutOfRange) {
    t.finding = ": Humid-air balance: a node left outside the temperatures it exchanges heat with@" + step +
                ", kept as the balance's last resort, ends with the node at T = " + fluid_message_number(r.x) +
                ", outside " + fluid_message_number(r.lo) + " to " + fluid_message_number(r.hi) +
                ", the temperatures of the step at the node and at every node it exchanges heat or mass with";
    t.remedies = "Take a smaller time step (DTIMEI, DTMAX), or let the steps shorten (DTMIN)";
    t.node = fluid_node_reference(r.node);
  } else if (r.end == HumidBalanceEnd::kNotFinite) {
    t.finding = ": Humid-air balance did not settle@" + step + " gave a vapour fraction that is not finite after " +
                std::to_string(r.passes) + " passes";
  } else {
    const std::int32_t limit = humid_air_pass_limit();
    t.finding = ": Humid-air balance did not settle@" + step + " changed by more than " +
                (GLOR.DAMPM > 0.0 && GLOR.DAMPM < 1.0 ? std::string("1E-5 DAMPM^2") : std::string("1E-5")) +
                " relative after " +
                (limit == GLOI.NLOOP ? "NLOOP = " + std::to_string(limit) + " passes"
                                     : std::to_string(limit) + " passes (the least the balance is given; NLOOP = " +
                                           std::to_string(GLOI.NLOOP) + ")");
    t.remedies += ", or allow more passes with NLOOP above " + std::to_string(limit);
    if (GLOR.DAMPM > 0.0 && GLOR.DAMPM < 1.0) {
      t.remedies += " (the passes a damped balance needs grow like 1/DAMPM^2)";
    }
  }
  return t;
}

// The FATAL's number: 1 not settled, 2 a state the step cannot give, 3
// heats beyond the vapour, 4 the passes out of reach, 5 a wall without
// capacitance apart from its balance's heat, 6 the condensation taken out
// of the air apart from the balance's, 7 a node outside its range.
std::int32_t fatal_number(HumidBalanceEnd end) {
  if (end == HumidBalanceEnd::kOutOfRange) return 7;
  if (end == HumidBalanceEnd::kCondensationApart) return 6;
  if (end == HumidBalanceEnd::kWallsApart) return 5;
  if (end == HumidBalanceEnd::kOutOfReach) return 4;
  if (end == HumidBalanceEnd::kBeyondVapour) return 3;
  if (end == HumidBalanceEnd::kImpossibleState || end == HumidBalanceEnd::kRescuedFraction) return 2;
  return 1;
}

}  // namespace

void retry_unsettled_humid_step(const TransientFrame& frame, const NodeKinds& kinds, const StepTemperatures& temps,
                                bool sub_step, const HumidBalanceResult& result, HumidRetakes& retakes) {
  if (result.end == HumidBalanceEnd::kCondensationApart && retakes.last_resort &&
      retakes.condensation_takes < kCondensationTakes) {
    // Taken again at its length with the condensation its balance found.
    const DroppedMessages dropped = drop_held_messages();
    retakes.dropped += dropped.boxes;
    retakes.dropped_failures += dropped.failures;
    ++retakes.condensation_takes;
    ++retakes.condensation_retakes;
    set_back(kinds, temps, sub_step);
    return;
  }
  // Passes that a shorter step would not make settle end the run at once.
  const bool out_of_reach = result.end == HumidBalanceEnd::kOutOfReach;
  const bool shortest = retakes.in_a_row >= kHumidHalvings || !TransientFrame::step_may_be_rejected();
  if (shortest && !out_of_reach && !retakes.last_resort) {
    // The step is taken again at its length, its balance solved as the
    // last resort.
    const DroppedMessages dropped = drop_held_messages();
    retakes.dropped += dropped.boxes;
    retakes.dropped_failures += dropped.failures;
    retakes.last_resort = true;
    set_back(kinds, temps, sub_step);
    return;
  }
  if (out_of_reach || shortest) {
    // The step is not kept: the messages its passes gave are counted in the
    // FATAL, which comes right after the last kept step's output.
    const DroppedMessages dropped = drop_held_messages();
    const UnsettledText t = unsettled_balance_text(result);
    const std::string why = retakes.in_a_row >= kHumidHalvings ? std::to_string(kHumidHalvings) + " halvings in a row"
                                                                : std::string("DTMIN");
    const std::string ended =
        out_of_reach ? std::string() : ", and the step cannot be shortened further (" + why + ")";
    const std::string unprinted =
        dropped.boxes > 0 ? "<NL>The " + std::to_string(dropped.boxes) + " messages of its passes were not printed"
                          : std::string();
    SETERX(frame.driver() + t.finding + ended + "<NL>" +
               t.remedies + t.node + unprinted,
           4, fatal_number(result.end), "HMDIPT");
    return;  // not reached: severity 4 ends the run
  }
  const DroppedMessages dropped = drop_held_messages();
  retakes.dropped += dropped.boxes;
  retakes.dropped_failures += dropped.failures;
  // A step that did not settle after steps that did: wait longer before
  // the steps grow again.
  if (retakes.in_a_row == 0) retakes.patience = std::min<std::int64_t>(2 * retakes.patience, kLongestPatience);
  ++retakes.in_a_row;
  ++retakes.steps;
  if (result.end == HumidBalanceEnd::kPassLimit && !(GLOR.DAMPM > 0.0 && GLOR.DAMPM < 1.0)) ++retakes.undamped;
  retake_shorter(frame, kinds, temps, sub_step, GLOR.DTIMEU / 2.0);
}

void judge_last_resort_state(const HumidAirBalance& h, const StepTemperatures& temps, bool sub_step,
                             bool hydraulics, const HumidRetakes& retakes, HumidBalanceResult& end) {
  if (!retakes.last_resort || !end.settled()) return;
  end.node = hydraulics ? condensation_taken_apart(h, end.x, end.most) : 0;
  if (end.node != 0) {
    end.end = HumidBalanceEnd::kCondensationApart;
    return;
  }
  end.node = fluid_node_out_of_range(temps, sub_step ? temps.thermal_substep : temps.thermal_end, end.lo, end.hi);
  if (end.node != 0) {
    end.end = HumidBalanceEnd::kOutOfRange;
    end.x = temps.fluid_end(end.node);
  }
}

void grow_back_after_retakes(const TransientFrame& frame, HumidRetakes& retakes, double length, double planned) {
  retakes.condensation_takes = 0;
  if (retakes.last_resort) {
    retakes.last_resort = false;
    ++retakes.last_resorts;
  }
  bool grown = false;
  if (retakes.in_a_row > 0) {
    // The step that settled after its retakes: the next ones are no longer.
    retakes.shortest = retakes.shortest > 0.0 ? std::fmin(retakes.shortest, length) : length;
    retakes.ceiling = length;
    retakes.wait = retakes.patience;
    retakes.in_a_row = 0;
  } else if (retakes.ceiling > 0.0 && length >= retakes.ceiling * (1.0 - 1.0e-9)) {
    // A step as long as allowed settled (one shortened by an output time or
    // DTPMAX leaves the ceiling as it was); one just doubled to that length
    // makes the next growth come sooner.
    if (retakes.doubled) retakes.patience = std::max<std::int64_t>(1, retakes.patience / 2);
    if (retakes.wait > 0) {
      --retakes.wait;
    } else {
      retakes.ceiling *= 2.0;
      grown = true;
    }
  }
  retakes.doubled = grown;
  if (!(retakes.ceiling > 0.0)) return;
  if (retakes.ceiling >= planned) {
    retakes.ceiling = 0.0;
    return;
  }
  if (GLOR.DTIMEU > retakes.ceiling) {
    const double planned_step = GLOR.DTIMEU;
    GLOR.DTIMEU = retakes.ceiling;
    span_shorter_step(planned_step);
    GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
    frame.stop_when_step_vanishes();
  }
}

void report_humid_retakes(const TransientFrame& frame, std::string_view routine, const HumidRetakes& retakes) {
  if (retakes.steps == 0 && retakes.last_resorts == 0) return;
  const std::string kept =
      " that could not be shortened further were kept with each node's condensation taken at its new vapour fraction";
  std::string text;
  if (retakes.steps > 0) {
    text = frame.driver() + ": Steps taken again shorter: " + std::to_string(retakes.steps) +
           "@The humid-air balance of a step did not settle, or settled on a state the step cannot give, " +
           std::to_string(retakes.steps) + " times; each such step was taken again at half its length";
    if (retakes.shortest > 0.0) {
      text += "; the shortest step that settled after being taken again was " +
              fluid_message_number(retakes.shortest) + " long";
    }
    if (retakes.last_resorts > 0) text += "; " + std::to_string(retakes.last_resorts) + " steps" + kept;
  } else {
    text = frame.driver() + ": Steps kept at their length as the humid-air balance's last resort: " +
           std::to_string(retakes.last_resorts) +
           "@The humid-air balance of a step did not settle, or settled on a state the step cannot give; " +
           std::to_string(retakes.last_resorts) + " such steps" + kept;
  }
  if (retakes.condensation_retakes > 0) {
    text += "; their hydraulic layer was solved again " + std::to_string(retakes.condensation_retakes) +
            " times with the condensation their balance found";
  }
  text += ". The " + std::to_string(retakes.dropped) + " messages of the passes thrown away were not printed";
  if (retakes.dropped_failures > 0) {
    text += "; " + std::to_string(retakes.dropped_failures) +
            " FAILUREs among their messages do not count towards the exit code";
  }
  if (retakes.undamped > 0) {
    text += "<NL>" + std::to_string(retakes.undamped) +
            " of the steps taken again did not settle with undamped condensation rates (DAMPM 1): where a node's "
            "condensation outweighs what flows through it, undamped passes swing and settle only on steps shorter "
            "than the time the condensation takes to change its vapour. Blend the condensation rates with DAMPM "
            "below 1 (0.5, say) to keep the planned steps";
  }
  SETERX(text, 2, 9, routine);
}

void SETTMP(std::int32_t NT, Slice1<double> C, Slice1<Text<1>> status, Slice1<double> T,
            const StepTemperatures& temps) {
  // A thermal step that has no length left is at its end.
  const double span = GLOR.TIMENT - GLOR.TIMEO;
  const double f = span > 0.0 ? (GLOR.TIMEN - GLOR.TIMEO) / span : 1.0;
  for (std::int32_t i = 1; i <= NT; ++i) {
    const double start = T(i);
    temps.thermal_start(i) = start;
    if (SMINRL(C(i)) || !(status(i) == "D")) {
      temps.thermal_substep(i) = start;
    } else {
      temps.thermal_substep(i) = start + f * (temps.thermal_end(i) - start);
    }
  }
}

}  // namespace tna
