// FMTIME, FSTIME and SETTMP: acceptance of a step against DTPMAX, commit or
// restore of the step's temperatures, VARIABLES2 and OUTPUTS, and the timing
// of the next thermal step and fluid sub-step.
#include "fluidloop/fluid_step_control.h"

#include <algorithm>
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
#include "store/real_tests.h"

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
void retake_shorter(const TransientFrame& frame, const NodeKinds& kinds, const StepTemperatures& temps, bool sub_step,
                    double candidate) {
  const double rejected = GLOR.DTIMEU;
  GLOR.DTIMEU = sub_step ? later_step_length(candidate) : first_step_length(candidate);
  GLOR.TIMEN = GLOR.TIMEO + GLOR.DTIMEU;
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  frame.stop_when_step_vanishes();
  frame.stop_unless_shorter(rejected);
  const Slice1<double> thermal_end = sub_step ? temps.thermal_substep : temps.thermal_end;
  if (kinds.thermal) copy(temps.thermal_start, FLAGS.NumThermalNodes, thermal_end);
  if (kinds.fluid) copy(temps.fluid_start, FLAGS.NumFluidNodes, temps.fluid_end);
}

// The model's temperatures := the step's new ones, then VARIABLES2.
void commit(const NodeKinds& kinds, Slice1<double> thermal, Slice1<double> fluid) {
  if (kinds.thermal) copy(thermal, FLAGS.NumThermalNodes, gar_thermalnodetemps.all());
  if (kinds.fluid) copy(fluid, FLAGS.NumFluidNodes, gar_fluidnodetemps.all());
  V20001();
}

// A criterion is counted only where the model has nodes it tests: without
// them no pass writes its largest change, which keeps whatever it held.
void count_exceedances(const NodeKinds& kinds, std::int32_t hydraulic_converged, FluidExceedances& counts) {
  if (kinds.thermal && exceeds(GLOR.RELXCC, GLOR.RELXCA)) ++counts.relxca;
  if (kinds.fluid && exceeds(GLOR.FRLXCC, GLOR.FRLXCA)) ++counts.frlxca;
  if (hydraulic_converged != 1) {
    ++counts.relxma;
    if (hydraulic_flows_unsettled()) ++counts.unsettled_flows;
  }
}

}  // namespace

void FMTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& complete, std::int32_t& accepted) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  if (!step_accepted(frame, "FMTIME", largest_change, counts)) {
    accepted = 0;
    retake_shorter(frame, kinds, temps, true, shortened_step(largest_change));
    return;
  }
  accepted = 1;
  commit(kinds, temps.thermal_substep, temps.fluid_end);
  // What VARIABLES2 changed is carried into the next sub-step.
  if (kinds.thermal) {
    copy(gar_thermalnodetemps.all(), NT, temps.thermal_substep);
    copy(gar_thermalnodetemps.all(), NT, temps.thermal_start);
  }
  if (kinds.fluid) {
    copy(gar_fluidnodetemps.all(), NF, temps.fluid_end);
    copy(gar_fluidnodetemps.all(), NF, temps.fluid_start);
  }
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
  count_exceedances(kinds, hydraulic_converged, counts);
}

void FSTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& accepted) {
  if (!step_accepted(frame, "FSTIME", largest_change, counts)) {
    accepted = 0;
    retake_shorter(frame, kinds, temps, false, shortened_step(largest_change));
    return;
  }
  accepted = 1;
  commit(kinds, temps.thermal_end, temps.fluid_end);
  frame.outputs_when_due();
  GLOR.TIMEO = GLOR.TIMEN;
  // Every accepted step is followed by one planned from DTIMEI.
  GLOR.DTIMEU = first_step_length(GLOR.DTIMEI);
  GLOR.TIMEN = frame.step_end(GLOR.TIMEO, GLOR.DTIMEU);
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  frame.stop_when_step_vanishes();
  count_exceedances(kinds, hydraulic_converged, counts);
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
  }
  return t;
}

// The FATAL's number: 1 not settled, 2 a state the step cannot give, 3
// heats beyond the vapour.
std::int32_t fatal_number(HumidBalanceEnd end) {
  if (end == HumidBalanceEnd::kBeyondVapour) return 3;
  if (end == HumidBalanceEnd::kImpossibleState || end == HumidBalanceEnd::kRescuedFraction) return 2;
  return 1;
}

}  // namespace

void retry_unsettled_humid_step(const TransientFrame& frame, const NodeKinds& kinds, const StepTemperatures& temps,
                                bool sub_step, const HumidBalanceResult& result, HumidRetakes& retakes) {
  if (retakes.in_a_row >= kHumidHalvings || !TransientFrame::step_may_be_rejected()) {
    // The step is not kept: the messages its passes gave are counted in the
    // FATAL, which comes right after the last kept step's output.
    const DroppedMessages dropped = drop_held_messages();
    const UnsettledText t = unsettled_balance_text(result);
    const std::string why = retakes.in_a_row >= kHumidHalvings
                                ? std::to_string(kHumidHalvings) + " halvings in a row"
                                : std::string("DTMIN");
    const std::string unprinted =
        dropped.boxes > 0 ? "<NL>The " + std::to_string(dropped.boxes) + " messages of its passes were not printed"
                          : std::string();
    SETERX(frame.driver() + t.finding + ", and the step cannot be shortened further (" + why + ")<NL>" +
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
  retake_shorter(frame, kinds, temps, sub_step, GLOR.DTIMEU / 2.0);
}

void grow_back_after_retakes(const TransientFrame& frame, HumidRetakes& retakes, double length, double planned) {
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
    GLOR.DTIMEU = retakes.ceiling;
    GLOR.TIMEN = GLOR.TIMEO + GLOR.DTIMEU;
    GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
    frame.stop_when_step_vanishes();
  }
}

void report_humid_retakes(const TransientFrame& frame, std::string_view routine, const HumidRetakes& retakes) {
  if (retakes.steps == 0) return;
  std::string text = frame.driver() + ": Steps taken again shorter: " + std::to_string(retakes.steps) +
                     "@The humid-air balance of a step did not settle, or settled on a state the step cannot give, " +
                     std::to_string(retakes.steps) + " times; each such step was taken again at half its length";
  if (retakes.shortest > 0.0) {
    text += "; the shortest step that settled after being taken again was " +
            fluid_message_number(retakes.shortest) + " long";
  }
  text += ". The " + std::to_string(retakes.dropped) + " messages of the passes thrown away were not printed";
  if (retakes.dropped_failures > 0) {
    text += "; " + std::to_string(retakes.dropped_failures) +
            " FAILUREs among their messages do not count towards the exit code";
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
