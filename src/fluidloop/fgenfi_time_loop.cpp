// FGENFI's time loop, its step control and the Courant limit of the links.
#include "fluidloop/fgenfi_time_loop.h"

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/coupled_iteration.h"
#include "fluidloop/fgenfi_state_checks.h"
#include "fluidloop/link_friction.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

// Steps accepted in a row at DTMIN without converging that end the run when
// TIMEND lies more than kCrawlSteps steps of DTMIN on.
constexpr std::int32_t kUnconvergedAtMinimumLimit = 10;
constexpr double kCrawlSteps = 1.0e4;
// Steps in a row at DTMIN that end the run when each failed to converge with
// the same link end's friction factor taken back and forth across its jump.
constexpr std::int32_t kJumpStepsLimit = 3;
// Accepted steps in a row, each with a link's flow held at a jump of its
// friction factor and no flow moved by more than RELXMA, that end the run:
// the network has settled with the link held.
constexpr std::int32_t kHeldSettledSteps = 3;

double lesser(double a, double b) { return a < b ? a : b; }
// The larger of a and b; b when a is not a number.
double greater(double a, double b) { return a > b ? a : b; }

void copy(Slice1<double> from, Slice1<double> to, std::int64_t n) {
  for (std::int64_t k = 1; k <= n; ++k) to(k) = from(k);
}

// On acceptance: the state the next attempt starts from.
void save_start_of_step(FgenfiWork& w) {
  const std::int64_t NF = w.NF;
  copy(gar_fluidnodepressures.all(), w.P0, NF);
  copy(gar_fluidnodespecenthalpies.all(), w.H0, NF);
  copy(gar_fluidnodetemps.all(), w.TF0, NF);
  copy(gar_fluidnodevapourqualities.all(), w.VQ0, NF);
  copy(gar_fluidnodevolumes.all(), w.VOL0, NF);
  copy(w.RHO, w.RHO0, NF);
  copy(w.DRDP, w.DRDP0, NF);
  copy(w.DRDH, w.DRDH0, NF);
  copy(gar_fluidnodeflowareas.all(), w.FLA0, NF);
  copy(gar_fluidnodemassflowsources.all(), w.FM0, NF);
  copy(gar_fluidnodehydraulicdiameters.all(), w.FD0, NF);
  copy(gar_massflowlinkflowrates.all(), w.M0, w.NM);
  copy(gar_massflowlinkenthalpies.all(), w.LINKH0, w.NM);
  copy(gar_thermalnodetemps.all(), w.thermal.T0, w.NT);
}

// On rejection: the state of the start of the step again, the geometry
// following the restored volumes. The hydraulic diameters come back from
// their copy too, so that a flow area and its diameter stay consistent
// however many attempts a step takes.
void restore_start_of_step(FgenfiWork& w) {
  const std::int64_t NF = w.NF;
  copy(w.P0, gar_fluidnodepressures.all(), NF);
  copy(w.H0, gar_fluidnodespecenthalpies.all(), NF);
  copy(w.TF0, gar_fluidnodetemps.all(), NF);
  copy(w.RHO0, w.RHO, NF);
  copy(w.VQ0, gar_fluidnodevapourqualities.all(), NF);
  copy(w.DRDP0, w.DRDP, NF);
  copy(w.DRDH0, w.DRDH, NF);
  copy(w.VOL0, gar_fluidnodevolumes.all(), NF);
  copy(w.FD0, gar_fluidnodehydraulicdiameters.all(), NF);
  for (std::int64_t k = 1; k <= NF; ++k) {
    const Text<1>& flag = gar_fluidnodevolumecontrolflags(k);
    if (flag == "A" && !SMINDL(gar_fluidnodelengths(k))) {
      gar_fluidnodeflowareas(k) = gar_fluidnodevolumes(k) / gar_fluidnodelengths(k);
    } else if (flag == "L" && !SMINDL(gar_fluidnodeflowareas(k))) {
      // Without a flow area the volume update left the length alone.
      gar_fluidnodelengths(k) = gar_fluidnodevolumes(k) / gar_fluidnodeflowareas(k);
    }
  }
  copy(w.M0, gar_massflowlinkflowrates.all(), w.NM);
  copy(w.LINKH0, gar_massflowlinkenthalpies.all(), w.NM);
  copy(w.thermal.T0, gar_thermalnodetemps.all(), w.NT);
}

// Ends the run for a fluid node that the attempt just made left below its
// isentrope (c.isentrope), saying why the step cannot be taken shorter.
// Under QTRSOL "YES" the nodes store no mass: a node that took in no fluid
// over the step ended it with no link feeding it because its pressure
// followed its links at once while the mass it held left with no flow to
// carry it (a tank emptying through a pipe empties within the step), and its
// gas expanded alone.
// An attempt that ended on a trial state the fluid has no state at names
// that trial enthalpy in place of an end temperature.
[[noreturn]] void isentrope_stops(const FgenfiWork& w, const StepControl& c, const std::string& why) {
  const IsentropeShortfall& s = c.isentrope;
  const std::int32_t k = s.node;
  const bool stores_no_mass = GLOC.QTRSOL == "YES";
  const std::string end_state =
      s.no_state ? " on a trial enthalpy of" + edit_1PE(s.h, 12, 4) + " J/kg, where the properties of " +
                       std::string(trim_right(gar_fluidnodefluidtypes(k).view())) + " give no state of the fluid"
                 : " at" + edit_1PE(gar_fluidnodetemps(k), 12, 4);
  SETERX("FGENFI: Fluid node below its isentrope@Fluid node" + edit_I(gar_fluidnodenums(k), 9) + " of model " +
             std::string(gar_modelnames(gar_fluidnodemodelnums(k)).view()) +
             (stores_no_mass ? std::string(", with no link carrying fluid into it, ended a step of")
                             : std::string(", taking in neither fluid nor heat, ended a step of")) +
             edit_1PE(GLOR.DTIMEU, 11, 4) + " s from TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) + end_state +
             ", below the isentropic temperature" + edit_1PE(s.T_isentrope, 12, 4) + " of its pressure change from" +
             edit_1PE(w.P0(k), 12, 4) + " to" + edit_1PE(s.no_state ? s.P : gar_fluidnodepressures(k), 12, 4) +
             ", and " + why +
             (stores_no_mass
                  ? "; under QTRSOL \"YES\" the fluid nodes store no mass, so its pressure followed its links "
                    "within the step while the mass it held left with no flow to carry it (as when a tank empties "
                    "through a pipe), and its gas expanded alone: QTRSOL \"NO\" stores the mass of such a network"
                  : "; its energy balance draws on more than its expansion (such as the kinetic energy of a fast "
                    "flow through its flow area)"),
         4, 5, "FFITST");
  ERROR("FFITST");  // not reached: severity 4 ends the run
}

// What the last attempt that ran its NLOOP passes out missed: RELXMA with
// RELXMC and the link's end nodes, FRLXCA with FRLXCC, and RELXCA with
// RELXCC and its node where its last thermal passes ran out at NLOOPT
// (empty when it missed none, as when its thermal nodes settled only in
// more than one pass).
std::string missed_criteria(const StepControl::RanOut& r) {
  std::string t;
  if (r.flows) {
    t += "the link flows did not meet RELXMA (RELXMC =" + edit_1PE(r.RELXMC, 11, 4) + " against RELXMA =" +
         edit_1PE(GLOR.RELXMA, 11, 4);
    if (r.link >= 1 && r.link <= FLAGS.NumMassFlowLinks) {
      const std::int32_t a = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(r.link) - 1);
      const std::int32_t b = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(r.link));
      t += ", the link from fluid node" + edit_I(gar_fluidnodenums(a), 9) + " to fluid node" +
           edit_I(gar_fluidnodenums(b), 9) + " of model " + std::string(gar_modelnames(gar_fluidnodemodelnums(a)).view());
    }
    t += ")";
  }
  if (r.enthalpies) {
    t += r.flows ? " and " : "";
    t += "the fluid enthalpies did not meet FRLXCA (FRLXCC =" + edit_1PE(r.FRLXCC, 11, 4) + " against FRLXCA =" +
         edit_1PE(GLOR.FRLXCA, 11, 4) + ")";
  }
  if (r.temperatures) {
    t += r.flows || r.enthalpies ? " and " : "";
    t += "the thermal nodes did not meet RELXCA within NLOOPT passes (RELXCC =" + edit_1PE(r.RELXCC, 11, 4) +
         " against RELXCA =" + edit_1PE(GLOR.RELXCA, 11, 4) +
         (r.node >= 1 && r.node <= FLAGS.NumThermalNodes ? ", " + node_reference(r.node) : std::string()) + ")";
  }
  return t;
}

// The end of the texts of steps that do not converge. Under QTRSOL "NO"
// each link holds the fluid's inertia, I / dt in its coefficient, which
// grows as the steps shorten and holds its flow near the last step's; under
// "YES" nothing does, and halving the step gives the passes nothing to hold
// on to: a network with a steady flow may still reach it under "NO" (an air
// pipe into a plenum just below its choke stopped so under "YES" where "NO"
// reached the flow).
std::string unconverged_advice(const std::string& check) {
  if (GLOC.QTRSOL != "YES") return "; " + check;
  return "; under QTRSOL \"YES\" the links hold no inertia, which under QTRSOL \"NO\" grows as the steps shorten "
         "and holds each link's flow near the last step's: where the network has a steady flow, \"NO\" may reach it; "
         "else " +
         check;
}

// Why steps halved to `attempt` did not converge, when the last attempt
// that ran its passes out says so: the link flows or the fluid enthalpies
// still changing after NLOOP passes, or the thermal nodes after NLOOPT; else when an attempt ended on a trial
// pressure not above absolute zero, the first such (empty otherwise). A
// step halved to nothing for either has its cause in the iteration, not in
// the step settings.
std::string unconverged_cause(const StepControl::RanOut& r, const StepControl::Impossible& p, double attempt) {
  if (!r.flows && !r.enthalpies && !r.temperatures) {
    // Attempts that ended on an impossible pressure ran no passes out: the
    // step was halved for the pressures its passes solved.
    if (p.node == 0) return {};
    if (p.no_state) {
      return "Steps were halved to" + edit_1PE(attempt, 11, 4) + " s at TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) +
             " after their passes solved trial states where the fluid's properties give no state of the fluid, first "
             "an enthalpy of" +
             edit_1PE(p.enthalpy, 12, 4) + " J/kg at a pressure of" + edit_1PE(p.pressure, 12, 4) + " at fluid node" +
             edit_I(gar_fluidnodenums(p.node), 9) + " of model " +
             std::string(gar_modelnames(gar_fluidnodemodelnums(p.node)).view()) + " in a step of" +
             edit_1PE(p.step, 11, 4) + " s; check the links, the flows the run starts from and the step";
    }
    return "Steps were halved to" + edit_1PE(attempt, 11, 4) + " s at TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) +
           " after their passes solved trial pressures not above absolute zero, first" + edit_1PE(p.pressure, 12, 4) +
           " at fluid node" + edit_I(gar_fluidnodenums(p.node), 9) + " of model " +
           std::string(gar_modelnames(gar_fluidnodemodelnums(p.node)).view()) + " in a step of" +
           edit_1PE(p.step, 11, 4) + " s; check the links, the step and PABS";
  }
  return "Steps that did not converge within NLOOP = " + std::to_string(GLOI.NLOOP) + " passes were halved to" +
         edit_1PE(attempt, 11, 4) + " s at TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) + ": " + missed_criteria(r) +
         unconverged_advice("check NLOOP, the criteria, DTMIN and the model");
}

// The end of the FRLXCA stop's text. A liquid node that has flashed beside
// its liquid neighbours is named: steps short enough to follow the swings
// of the pressures along a line of lumped liquid nodes can take one down to
// its vapour pressure, where the vapour forms and collapses faster than
// any step meets FRLXCA; longer steps damp those swings.
std::string flashed_cause(const FgenfiWork& w) {
  const std::int32_t k = flashed_liquid_node(w);
  if (k == 0) return "; check FRLXCA, NLOOP and DTMIN";
  const FluidNetwork net = fluid_network();
  const double Psat = saturation_pressure(net, k);
  return ", with fluid node" + edit_I(gar_fluidnodenums(k), 9) + " of model " +
         std::string(gar_modelnames(gar_fluidnodemodelnums(k)).trimmed()) + " at P =" + edit_1PE(net.P(k), 11, 4) +
         " Pa, its vapour pressure being" + edit_1PE(Psat, 11, 4) + " Pa (quality" + edit_1PE(net.VQ(k), 11, 4) +
         "): the pressures swung down to where the liquid flashes, and steps that short cannot follow the vapour; "
         "longer steps (DTIMEI), which damp the swings, or QTRSOL \"YES\" may keep it liquid";
}

// The end of the text of the stop on a trial pressure below absolute zero:
// the flashed liquid node as flashed_cause names it, whose vapour collapsing
// under its liquid neighbours drives such trials (a line of five lumped
// water nodes into 10 kPa, at steps short enough to follow its swings, which
// take every node below its vapour pressure within a millisecond); else the
// links, the step and PABS.
std::string flashed_pressure_cause(const FgenfiWork& w) {
  if (flashed_liquid_node(w) == 0) return "; check the links, the step and PABS";
  return flashed_cause(w);
}

// The end of the text of a stop on a state the fluid cannot have, where
// the last pass found a link whose momentum balance has no bounded flow
// (FCMOMK marks it choked_flow -1): its flow leaves an end narrower than the
// other, the momentum fluxes recover more pressure than its losses take,
// the more the faster it flows, and the end's pressure cannot carry its
// losses up to the speed of sound, where it would choke (a 10 mm reservoir
// of water feeding a 20 mm pipe). Empty where there is none.
std::string unbounded_link_cause(const FgenfiWork& w) {
  for (std::int32_t i = 1; i <= w.NM && i <= w.choked_flow.size(); ++i) {
    if (!(w.choked_flow(i) < 0.0)) continue;
    const std::int32_t a = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(i) - 1);
    const std::int32_t b = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(i));
    return "; the momentum balance of the link from fluid node" + edit_I(gar_fluidnodenums(a), 9) +
           " to fluid node" + edit_I(gar_fluidnodenums(b), 9) + " of model " +
           std::string(gar_modelnames(gar_fluidnodemodelnums(a)).trimmed()) +
           " has no bounded flow: its flow leaves the narrower end, its momentum fluxes recover more pressure than "
           "its losses take, the more the faster it flows, and the end's pressure cannot carry its losses up to the "
           "speed of sound, where it would choke; widen that end or add a loss (GP) to the link";
  }
  return std::string();
}

// Ends the run after `steps` attempts in a row at DTMIN whose passes each
// took the same link's flow back and forth across a jump of its end's
// friction factor without converging. The rough-wall law takes its
// correction from a table by the parameter a, so the factor, and with it the
// link's drop, jumps where a crosses a row's edge; where the link's drive
// lies between its drops just below and just above that flow, no flow meets
// the link's equation: the flow is held at the jump from both sides, and
// steps at DTMIN accepted unconverged would crawl on at the jump.
// The head of the texts on a link's flow at a jump of its friction factor,
// naming the link by its two fluid nodes and its model.
std::string jump_text_head(std::int32_t link) {
  const std::int32_t a = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(link) - 1);
  const std::int32_t b = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(link));
  return "FGENFI: No flow meets a link's equation at a jump of its friction factor@The flow of the link from fluid "
         "node" + edit_I(gar_fluidnodenums(a), 9) + " to fluid node" + edit_I(gar_fluidnodenums(b), 9) +
         " of model " + std::string(gar_modelnames(gar_fluidnodemodelnums(a)).view());
}

[[noreturn]] void friction_jump_stops(const StepControl::FrictionJump& j, double DTMIN, std::int32_t steps) {
  const std::string model = std::string(gar_modelnames(gar_fluidnodemodelnums(j.node)).view());
  SETERX(jump_text_head(j.link) +
             " crossed the jump of the friction factor at its end at fluid node" + edit_I(gar_fluidnodenums(j.node), 9) +
             " of model " + model + " (the rough-wall correction changes from" +
             edit_1PE(friction_correction_of_row(j.row_from), 11, 4) + " to" +
             edit_1PE(friction_correction_of_row(j.row_to), 11, 4) + " at a =" +
             edit_1PE(friction_correction_edge(j.row_from, j.row_to), 11, 4) + ") " + std::to_string(j.changes) +
             " times in the passes of the last of " + std::to_string(steps) + " steps in a row of DTMIN =" +
             edit_1PE(DTMIN, 11, 4) + " s up to TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) +
             " s, none of which converged: the link's drive lies between its drops just below and just above the "
             "jump, so its flow is held at the jump from both sides and no flow meets its equation in the step; "
             "check the wall roughness FF, the diameter FD and the drive",
         4, 8, "FFITST");
  ERROR("FFITST");  // not reached: severity 4 ends the run
}

// Holds the flow of the link end that the last attempt took back
// and forth across the jump of its friction factor at that jump, when the
// factor jumps up with the flow there: the flow is then pushed towards the
// jump from both sides wherever the link's drive lies between its drops just
// below and just above it, and it stays there, the factor taking the value
// between its two rows that meets the link's equation, until the network
// around the link moves its drive out of that range. False when the jump
// cannot be held so (rows not next to each other, no flow at the edge, a
// factor that falls with the flow).
bool start_friction_hold(StepControl& c) {
  const StepControl::FrictionJump& j = c.friction_jump;
  if (c.hold_count >= StepControl::kMaxHolds) return false;
  for (std::int32_t k = 0; k < c.hold_count; ++k) {
    if (c.holds[static_cast<std::size_t>(k)].link == j.link) return false;
  }
  const std::int32_t below = j.row_from < j.row_to ? j.row_from : j.row_to;
  const std::int32_t above = j.row_from < j.row_to ? j.row_to : j.row_from;
  if (above != below + 1 || below < 1) return false;
  const double D = gar_fluidnodehydraulicdiameters(j.node), eps = gar_fluidnodewallroughnesses(j.node);
  const double Re = friction_edge_reynolds(D, eps, friction_correction_edge(below, above));
  if (!(Re > 0.0)) return false;
  if (!(friction_factor_of_row(Re, D, eps, above) > friction_factor_of_row(Re, D, eps, below))) return false;
  const double M = gar_massflowlinkflowrates(j.link);
  if (M == 0.0 || !std::isfinite(M)) return false;
  FrictionHold& h = c.holds[static_cast<std::size_t>(c.hold_count++)];
  h = {};
  h.link = j.link;
  h.node = j.node;
  h.row_below = below;
  h.row_above = above;
  h.Re = Re;
  h.sign = M > 0.0 ? 1.0 : -1.0;
  c.held_settled_steps = 0;
  return true;
}

// Whether the held flow met its link's equation in the attempt: the drive
// left at the factor below the jump pushes the flow up to it, the one left
// at the factor above pushes it back, each within MINDP, a billionth of the
// jump of the drop, or what moves the flow by RELXMA (twice RELXMA of the
// end's friction drop): a drive past either drop by less leaves a steady
// flow within RELXMA of the jump's, where the passes of a free flow cross
// the jump back and forth (a pipe node whose temperature settles moves the
// band of drives slowly past the drive, and the flow let go at the first
// step past it crossed the jump until DTMIN).
double hold_tolerance(const FrictionHold& h) {
  const double converged = 2.0 * defined_or(GLOR.RELXMA, 0.0) * h.drop;
  return greater(greater(defined_or(GLOR.MINDP, 0.0), 1.0e-9 * std::fabs(h.excess_below - h.excess_above)),
                 converged);
}
bool hold_meets_equation(const FrictionHold& h) {
  const double tolerance = hold_tolerance(h);
  return h.balanced && h.excess_below >= -tolerance && h.excess_above <= tolerance;
}
// Whether the held link's drive lies between its two drops, off either by
// more than the tolerance: no flow of the link meets its equation.
bool hold_strictly_between(const FrictionHold& h) {
  const double tolerance = hold_tolerance(h);
  return h.balanced && h.excess_below > tolerance && h.excess_above < -tolerance;
}
// Lets go of the holds that no longer meet their links' equations; whether
// any was let go.
bool release_holds(StepControl& c) {
  std::int32_t kept = 0;
  for (std::int32_t k = 0; k < c.hold_count; ++k) {
    if (hold_meets_equation(c.holds[static_cast<std::size_t>(k)])) {
      c.holds[static_cast<std::size_t>(kept++)] = c.holds[static_cast<std::size_t>(k)];
    }
  }
  const bool released = kept != c.hold_count;
  c.hold_count = kept;
  return released;
}

// The largest change of a link flow over the step just converged, relative
// to the flow (a change within MINFLO counts as none).
double step_flow_change(const FgenfiWork& w) {
  const double MINFLO = defined_or(GLOR.MINFLO, 0.0);
  double worst = 0.0;
  for (std::int32_t i = 1; i <= w.NM; ++i) {
    const double M = gar_massflowlinkflowrates(i), change = std::fabs(M - w.M0(i));
    if (change <= MINFLO) continue;
    const double scale = greater(std::fabs(M), std::fabs(w.M0(i)));
    worst = greater(worst, change / scale);
  }
  return worst;
}

// The largest change of a fluid node's temperature over the step just
// converged (the measure of FRLXCA).
double step_temperature_change(const FgenfiWork& w) {
  double worst = 0.0;
  for (std::int32_t k = 1; k <= w.NF; ++k) worst = greater(worst, std::fabs(gar_fluidnodetemps(k) - w.TF0(k)));
  return worst;
}

// The text of a link's flow held at the jump of its friction factor with its
// drive between its drops on either side: `how` says when, `so` what follows.
std::string held_between_text(const FrictionHold& h, const std::string& how, const std::string& so) {
  return jump_text_head(h.link) + " is held at the jump of the friction factor at its end at fluid node" + edit_I(gar_fluidnodenums(h.node), 9) +
         " of model " + std::string(gar_modelnames(gar_fluidnodemodelnums(h.node)).view()) +
         " (the rough-wall correction changes from" + edit_1PE(friction_correction_of_row(h.row_below), 11, 4) +
         " to" + edit_1PE(friction_correction_of_row(h.row_above), 11, 4) + " at a =" +
         edit_1PE(friction_correction_edge(h.row_below, h.row_above), 11, 4) + "), at" + edit_1PE(h.M, 12, 4) +
         " kg/s, " + how +
         ": every other link and node meets its equation, while the link's drive exceeds its drop just below the "
         "jump by" + edit_1PE(h.excess_below, 11, 4) + " Pa and falls short of its drop just above by" +
         edit_1PE(-h.excess_above, 11, 4) + " Pa, so no flow meets its equation " + so +
         "; check the wall roughness FF, the diameter FD and the drive";
}

// Ends the run when the network has settled with a link's flow held at the
// jump of its friction factor, its drive between its drops on either side:
// the state is no steady solution of the network, and none lies near it.
[[noreturn]] void friction_hold_stops(const FrictionHold& h, std::int32_t steps) {
  SETERX(held_between_text(h,
                           "and the network has settled so in " + std::to_string(steps) +
                               " steps in a row up to TIMEN =" + edit_1PE(GLOR.TIMEN, 11, 4),
                           "and the network has no steady flow there"),
         4, 8, "FFITST");
  ERROR("FFITST");  // not reached: severity 4 ends the run
}

// A run that ends with links at rest below MINDP along a path whose drives
// add up past MINDP ends on a state that meets every link's test but not
// the network's: each link takes its flow from continuity, none starts, and
// the network is driven (under QTRSOL "YES" a link at rest has no inertia
// to start it; three laminar air pipes between junctions without friction
// at 50 Pa ended with every flow 0 at MINDP 10 Pa, where their flow is
// 3.9e-5 kg/s). A FAILURE naming the path.
void held_under_mindp_fails(const FgenfiWork& w) {
  const HeldUnderMindp h = links_held_under_mindp(w);
  if (!(h.drive > 0.0)) return;
  auto node = [](std::int32_t k) {
    return "fluid node" + edit_I(gar_fluidnodenums(k), 9) + " of model " +
           std::string(gar_modelnames(gar_fluidnodemodelnums(k)).trimmed());
  };
  SETERX("FGENFI: Link flows held under MINDP@" + std::to_string(h.links) +
             " links end the run at rest, each with its drive below MINDP =" + edit_1PE(GLOR.MINDP, 11, 4) +
             " Pa, so that each takes its flow from continuity and none starts, while their drives from " +
             node(h.from) + " to " + node(h.to) + " add up to" + edit_1PE(h.drive, 11, 4) +
             " Pa: the state without flow meets each link's test but not the network's; lower MINDP below each "
             "link's share of the drive, or run the network under QTRSOL \"NO\", whose links' inertia starts "
             "their flows",
         3, 10, "FFITST");
}

}  // namespace

void SFICOU(std::int32_t NM, std::int32_t NT) {
  GLOR.DTCOUR = SRLMAX();
  auto density = [&](std::int32_t n) {
    return XRHO(gar_fluidnodepressures(n), gar_fluidnodetemps(n), gar_fluidnodevapourqualities(n),
                FTYPEI(gar_fluidnodefluidtypes(n).view()), NT + n);
  };
  for (std::int32_t k = 1; k <= NM; ++k) {
    const std::int32_t a = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(k) - 1);
    const std::int32_t b = gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(k));
    const double rho = (density(a) + density(b)) / 2.0;
    const double L = (gar_fluidnodelengths(a) + gar_fluidnodelengths(b)) / 2.0;
    const double A = (gar_fluidnodeflowareas(a) + gar_fluidnodeflowareas(b)) / 2.0;
    const double M = std::fabs(gar_massflowlinkflowrates(k));
    if (M < 1.0e-37) continue;
    const double t = L * rho * A / M;
    if (t < GLOR.DTCOUR) GLOR.DTCOUR = t;
  }
}

void FFITST(FgenfiWork& w, StepControl& c) {
  const double DTMIN = defined_or(GLOR.DTMIN, 0.0);
  const double DTMAX = defined_or(GLOR.DTMAX, 1.0e38);
  const double attempt = GLOR.DTIMEU;
  double dt = 0.0;
  bool accepted = true;
  if (GLOR.DTIMEU > 0.0 && c.converged != 1 && c.impossible_node == 0 && c.isentrope.node == 0) {
    c.ran_out.flows = !(GLOR.RELXMC < GLOR.RELXMA);
    c.ran_out.enthalpies = !(GLOR.FRLXCC < GLOR.FRLXCA);
    c.ran_out.RELXMC = GLOR.RELXMC;
    c.ran_out.FRLXCC = GLOR.FRLXCC;
    c.ran_out.link = GLOI.NRLXMC;
    c.ran_out.temperatures = w.NT > 0 && c.thermal_ran_out;
    c.ran_out.RELXCC = GLOR.RELXCC;
    c.ran_out.node = GLOI.NRLXCC;
  }
  if (GLOR.DTIMEU > 0.0 && c.impossible_node != 0 && c.impossible_since_accepted.node == 0) {
    c.impossible_since_accepted = {c.impossible_node, c.impossible_pressure, GLOR.DTIMEU, c.impossible_enthalpy,
                                   c.no_state};
  }
  // A held flow whose link's drive has left the range between its drops at
  // the jump leaves the jump: the step is taken again at its length with the
  // flow free (and the jump is not held again before a step is accepted).
  bool again = false;
  if (GLOR.DTIMEU > 0.0 && c.hold_count > 0 && c.converged == 1 && release_holds(c)) {
    c.hold_released = true;
    c.held_settled_steps = 0;
    again = true;
    accepted = false;
    dt = GLOR.DTIMEU;
  }
  if (again) {
    // taken again below
  } else if (GLOR.DTIMEU > DTMIN * 1.000001) {
    c.at_minimum = 0;
    if (c.converged == 1) c.jump_steps = 0;
    if (c.converged == 1) c.unconverged_at_minimum = 0;
    if (c.converged != 1 && c.friction_jump.link != 0 && !c.hold_released && start_friction_hold(c)) {
      // The step is taken again at its length with the flow held at the jump.
      again = true;
      accepted = false;
      dt = GLOR.DTIMEU;
    } else if (c.converged != 1) {
      accepted = false;
      dt = greater(0.5 * GLOR.DTIMEU, DTMIN);
      c.halving = 1;
    }
  } else if (c.converged != 1 && c.hold_count > 0 && !c.hold_released) {
    // An attempt at DTMIN that did not converge with flows held at jumps of
    // their friction factors is neither kept nor taken for the network's
    // own: a held flow the rest of the network cannot carry (in a series
    // pipe each flow is every other's) leaves the pressures about it to the
    // held links' vanishing conductance, and the passes drive them anywhere
    // (to 1e9 Pa, or below absolute zero, in a pipe between plenums of 3e5
    // and 8e4 Pa). The step is taken again at DTMIN with every flow free.
    c.at_minimum = 1;
    c.hold_count = 0;
    c.hold_released = true;
    again = true;
    accepted = false;
    dt = GLOR.DTIMEU;
  } else {
    c.at_minimum = 1;
    // A state the fluid cannot reach within the step is never kept, nor one
    // it cannot have, not even at DTMIN; a trial state without properties
    // below a node's isentrope is named for that cause.
    if (c.isentrope.node != 0) isentrope_stops(w, c, "the step is at DTMIN");
    const std::string unbounded = c.impossible_node != 0 ? unbounded_link_cause(w) : std::string();
    if (c.impossible_node != 0 && c.no_state) {
      const std::int32_t k = c.impossible_node;
      SETERX("FGENFI: Fluid state out of range@Fluid node" + edit_I(gar_fluidnodenums(k), 9) + " of model " +
                 std::string(gar_modelnames(gar_fluidnodemodelnums(k)).view()) +
                 " reached a trial enthalpy of" + edit_1PE(c.impossible_enthalpy, 12, 4) +
                 " J/kg at a trial pressure of" + edit_1PE(c.impossible_pressure, 12, 4) + ", where the properties of " +
                 std::string(trim_right(gar_fluidnodefluidtypes(k).view())) +
                 " give no state of the fluid (a phase it has no properties for, or a temperature not above "
                 "absolute zero), at the minimum step" +
                 edit_1PE(GLOR.DTIMEU, 11, 4) + " s from TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) +
                 (unbounded.empty() ? "; check the links, the flows the run starts from, the heat loads and the step"
                                    : unbounded),
             4, 7, "FFITST");
    }
    if (c.impossible_node != 0) {
      SETERX("FGENFI: Negative absolute pressure@Fluid node" + edit_I(gar_fluidnodenums(c.impossible_node), 9) +
                 " of model " + std::string(gar_modelnames(gar_fluidnodemodelnums(c.impossible_node)).view()) +
                 " reached a trial pressure of" + edit_1PE(c.impossible_pressure, 12, 4) +
                 " at the minimum step" + edit_1PE(GLOR.DTIMEU, 11, 4) + " s from TIMEO =" +
                 edit_1PE(GLOR.TIMEO, 11, 4) + (unbounded.empty() ? flashed_pressure_cause(w) : unbounded),
             4, 4, "FFITST");
    }
    if (c.converged != 1 && c.friction_jump.link != 0 && !c.hold_released &&
        start_friction_hold(c)) {
      // The step is taken again at DTMIN with the flow held at the jump.
      again = true;
      accepted = false;
      dt = GLOR.DTIMEU;
    } else if (c.converged != 1 && c.friction_jump.link != 0) {
      const bool same = c.friction_jump.link == c.jump_link && c.friction_jump.node == c.jump_node;
      c.jump_steps = same ? c.jump_steps + 1 : 1;
      c.jump_link = c.friction_jump.link;
      c.jump_node = c.friction_jump.node;
      if (c.jump_steps >= kJumpStepsLimit) friction_jump_stops(c.friction_jump, DTMIN, c.jump_steps);
    } else {
      c.jump_steps = 0;
    }
    if (again) {
      // no verdict on the attempt taken again
    } else if (c.converged != 1) {
      SETERX("Non-convergence in FGENFI@Timestep at minimum, solution cannot converge within NLOOP iterations", 2, 1,
             "FFITST");
      // Steps that keep failing at a DTMIN far below what the run needs to
      // reach TIMEND make no progress it can use: each state kept is one the
      // equations do not hold, and time crawls on by DTMIN. With a liquid
      // node flashed beside its liquid neighbours the first such step ends
      // the run: the vapour forms and collapses faster than any step meets
      // the criteria, and each collapse strikes its neighbours with pressures
      // the passes cannot follow either (a line of five lumped water nodes
      // into 10 kPa went on so for a tenth of a second, thousands of steps,
      // to a trial pressure below absolute zero).
      const bool flashed = GLOR.DTIMEU > 0.0 && flashed_liquid_node(w) != 0;
      if (GLOR.DTIMEU > 0.0 && ++c.unconverged_at_minimum >= (flashed ? 1 : kUnconvergedAtMinimumLimit) &&
          GLOR.TIMEND - GLOR.TIMEN > kCrawlSteps * DTMIN) {
        const std::string missed = missed_criteria(c.ran_out);
        const std::string no_bound = unbounded_link_cause(w);
        SETERX("FGENFI: Steps at the minimum do not converge@" +
                   (flashed ? std::string("A step") : std::to_string(kUnconvergedAtMinimumLimit) + " steps in a row") +
                   " of DTMIN =" + edit_1PE(DTMIN, 11, 4) + " s up to TIMEN =" + edit_1PE(GLOR.TIMEN, 11, 4) +
                   " did not converge within NLOOP passes, and TIMEND =" + edit_1PE(GLOR.TIMEND, 11, 4) +
                   " lies more than 10,000 such steps on" +
                   (flashed ? flashed_cause(w)
                    : (missed.empty() ? std::string() : ": in the last, " + missed) +
                          (no_bound.empty()
                               ? unconverged_advice("check NLOOP, the criteria FRLXCA and RELXMA, DTMIN and the model")
                               : no_bound)),
               4, 6, "FFITST");
      }
    } else {
      c.unconverged_at_minimum = 0;
    }
  }

  if (accepted) {
    // A fluid criterion no step meets (FRLXCA below what rounding leaves of
    // a pass's change) halves the steps until the passes can no longer move
    // the state, then accepts steps too short to carry the run on: time would
    // crawl on by them for ever. A step accepted after such rejections whose
    // length would take more steps than the pass guard allows to reach TIMEND
    // is that crawl; a converged step of any sensible length is not, even
    // when its last pass changed nothing (the fixed point of the iteration).
    if (c.converged == 1 && c.rejected_for_frlxca && w.NF > 0 &&
        !(attempt * static_cast<double>(LoopGuard::kLimit) > GLOR.TIMEND - GLOR.TIMEO)) {
      SETERX("FGENFI: FRLXCA cannot be met@Steps rejected for FRLXCA were halved to" + edit_1PE(attempt, 11, 4) +
                 " s at TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4) + ", too short to carry the run to TIMEND" +
                 flashed_cause(w),
             4, 3, "FFITST");
    }
    c.rejected_for_frlxca = false;
    c.hold_released = false;
    const FrictionHold* between = nullptr;
    for (std::int32_t k = 0; k < c.hold_count && between == nullptr; ++k) {
      if (hold_strictly_between(c.holds[static_cast<std::size_t>(k)])) between = &c.holds[static_cast<std::size_t>(k)];
    }
    if (between != nullptr && c.converged == 1 && GLOR.DTIMEU > 0.0) {
      // Settled: a step of the run's own length (not one growing back from
      // halving) that moved no flow by more than RELXMA and no fluid node's
      // temperature by more than FRLXCA. A step halved towards DTMIN moves
      // nothing whatever the network still has to do: a pipe's node whose
      // temperature settles over a second after the start moves the edge
      // of the jump, and with it the band of drives no flow meets, by
      // hundreds of pascals; held steps of DTMIN from the start had read
      // its first state as the network's own, and the run stopped where its
      // steady flow lies below the jump.
      const double RELXMA = defined_or(GLOR.RELXMA, 0.0), FRLXCA = defined_or(GLOR.FRLXCA, 0.0);
      const bool settled =
          c.halving == 0 && step_flow_change(w) <= RELXMA && step_temperature_change(w) <= FRLXCA;
      c.held_settled_steps = settled ? c.held_settled_steps + 1 : 0;
      if (c.held_settled_steps >= kHeldSettledSteps) friction_hold_stops(*between, c.held_settled_steps);
    } else {
      c.held_settled_steps = 0;
    }
    c.ran_out = {};
    c.impossible_since_accepted = {};
    save_start_of_step(w);
    if (w.NM < 1) {
      GLOR.DTCOUR = 0.0;
    } else {
      SFICOU(w.NM, w.NT);
    }
    if (GLOR.DTIMEU > 0.0) {
      V20001();
    } else {
      GLOR.DTIMEU = 1.0e38;
    }
    double candidate = GLOR.DTIMEI;
    if (SDUNDF(GLOR.DTIMEI)) candidate = w.NM < 1 ? DTMAX : GLOR.RLCOUR * GLOR.DTCOUR;
    dt = greater(candidate < DTMAX ? candidate : DTMAX, DTMIN);
    if (c.halving != 0) {
      if (dt > 1.5 * GLOR.DTIMEU) {
        dt = 1.5 * GLOR.DTIMEU;
      } else {
        c.halving = 0;
      }
    }
    if (GLOR.TIMEN >= c.next_output) {
      OUTPUT();
      if (GLOR.TIMEN >= c.regular_output) c.regular_output = c.grid.next(c.regular_output, GLOR.OUTINT);
      c.next_output = output_time_within_end(c.regular_output);
      LEVTIM(w.events, "OUTPUT", w.event_count, GLOR.TIMEN, c.next_output);
    }
    GLOR.TIMEO = GLOR.TIMEN;
  } else {
    if (!again && !(GLOR.FRLXCC < GLOR.FRLXCA)) c.rejected_for_frlxca = true;
    restore_start_of_step(w);
  }

  GLOR.TIMEN = lesser(c.next_output, GLOR.TIMEO + 2.0 * dt);
  LEVTIM(w.events, "TIMESTEP", w.event_count, GLOR.TIMEO, GLOR.TIMEN);
  if (GLOR.TIMEN > GLOR.TIMEO + dt) GLOR.TIMEN = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  // A step that does not move time on would be attempted again and again; so
  // would a halved one that rounding keeps at the length just rejected (one
  // ulp of TIMEO, whose half rounds back up to it). From TIMEO = 0, which has
  // no such rounding, halving with DTMIN 0 would go on to the smallest
  // double, a thousand attempts and more: there a step halved below the
  // rounding of the time the first rejected attempt aimed at (2^-53 of that
  // attempt) is one the run can no longer tell from nothing, and ends it as
  // a step of no length. Held to half the rounding of a TIMEO that is not 0,
  // this floor is never reached before TIMEO's own rounding ends the run.
  if (accepted) {
    c.halved_from = 0.0;
  } else if (!again && c.halved_from == 0.0) {
    c.halved_from = attempt;
  }
  constexpr double kHalfEpsilon = 0.5 * std::numeric_limits<double>::epsilon();
  double time_rounding = kHalfEpsilon * c.halved_from;
  if (GLOR.TIMEO != 0.0) time_rounding = lesser(time_rounding, 0.5 * kHalfEpsilon * std::fabs(GLOR.TIMEO));
  const bool halved_below_rounding = !accepted && !again && !(DTMIN > 0.0) && GLOR.DTIMEU < time_rounding;
  if (GLOR.TIMEO < GLOR.TIMEND && (!(GLOR.TIMEN > GLOR.TIMEO) || (!accepted && !again && !(GLOR.DTIMEU < attempt)) ||
                                   halved_below_rounding)) {
    const std::string cause =
        accepted ? std::string() : unconverged_cause(c.ran_out, c.impossible_since_accepted, attempt);
    SETERX("FGENFI: Time step reduced to zero@" +
               (cause.empty() ? std::string("The next step does not pass TIMEO; check DTIMEI, DTMIN, DTMAX, RLCOUR and "
                                            "the time-event arrays")
                              : cause),
           4, 2, "FFITST");
  }
}

void FGFIIT(const ThermalNetwork& net, FgenfiWork& w) {
  StatusMaskArrays masks(net);
  Array1<double> tcubed, tfourth, FD0, VOLB, link_target, node_carry, flow_rounding, HFLOOR, through, slope_shortfall;
  Array1<double> group_rounding;
  Array1<std::int32_t> friction_rows, friction_row, take_choked, node_group;
  Array1<double> choked_flow;
  LinkBridges bridges;
  try {
    tcubed.allocate(w.NT > 1 ? w.NT : 1);
    tfourth.allocate(w.NT > 1 ? w.NT : 1);
    FD0.allocate(w.NF > 1 ? w.NF : 1);
    VOLB.allocate(w.NF > 1 ? w.NF : 1);
    link_target.allocate(w.NM > 1 ? 2 * static_cast<std::int64_t>(w.NM) : 2);
    node_carry.allocate(w.NF > 1 ? w.NF : 1);
    node_group.allocate(w.NF > 1 ? w.NF : 1);
    group_rounding.allocate(w.NF > 1 ? w.NF : 1);
    flow_rounding.allocate(w.NM > 1 ? w.NM : 1);
    HFLOOR.allocate(w.NF > 1 ? w.NF : 1);
    through.allocate(w.NF > 1 ? w.NF : 1);
    slope_shortfall.allocate(w.NF > 1 ? w.NF : 1);
    friction_rows.allocate(w.NM > 1 ? 6 * static_cast<std::int64_t>(w.NM) : 6);
    friction_row.allocate(w.NM > 1 ? 2 * static_cast<std::int64_t>(w.NM) : 2);
    choked_flow.allocate(w.NM > 1 ? w.NM : 1);
    take_choked.allocate(w.NM > 1 ? w.NM : 1);
    bridges.reserve(w.NF, w.NM);
  } catch (const std::bad_alloc&) {
    SETERX("Allocation would exceed memory limit", 4, 1, "FGFIIT");
  }
  w.masks = masks.view();
  w.thermal.tcubed = tcubed.all();
  w.thermal.tfourth = tfourth.all();
  w.FD0 = FD0.all();
  w.VOLB = VOLB.all();
  w.link_target = link_target.all();
  w.node_carry = node_carry.all();
  w.node_group = node_group.all();
  w.group_rounding = group_rounding.all();
  w.flow_rounding = flow_rounding.all();
  w.HFLOOR = HFLOOR.all();
  w.through = through.all();
  w.slope_shortfall = slope_shortfall.all();
  w.friction_rows = friction_rows.all();
  w.friction_row = friction_row.all();
  w.choked_flow = choked_flow.all();
  w.take_choked = take_choked.all();
  for (std::int64_t i = 1; i <= take_choked.size(); ++i) take_choked(i) = 0;
  w.bridges = &bridges;
  TiedThermalNodes tied;
  tied.reserve(w.NT, w.NF);
  w.thermal.tied = &tied;

  GLOI.LOOPCT = 0;
  StepControl c;
  c.next_output = GLOR.TIMEO;
  c.regular_output = GLOR.TIMEO;
  copy(gar_fluidnodepressures.all(), w.PTRIAL, w.NF);
  copy(gar_fluidnodespecenthalpies.all(), w.HTRIAL, w.NF);
  for (std::int64_t k = 1; k <= w.ENV; ++k) w.store(k) = 0.0;

  if ((w.NF > 0 || w.NT > 0) && w.ENV >= 1) {
    Slice1<double> T = gar_thermalnodetemps.all();
    LoopGuard guard("FGFIIT");
    do {
      guard.tick();
      FFITST(w, c);
      if (GLOR.DTIMEU > 0.0) {
        if (w.NT > 0) {
          STSOLT("THERMAL");
          V10001();
          SLOGST(net, w.masks);
          for (std::int32_t i = 1; i <= w.NT; ++i) {
            const double Ta = T(i) + GLOR.TABS;
            w.thermal.tcubed(i) = Ta * Ta * Ta;
            w.thermal.tfourth(i) = Ta * w.thermal.tcubed(i);
          }
          TSTAB2(net, w.masks, GLOR.DTIMEU, GLOR.STEFAN, GLOR.TABS, w.TF0, T, w.thermal);
        }
        CVOLST(w.NF, w.NF, GLOR.DTIMEU, gar_fluidnodevolumechangerates.all(), gar_fluidnodevolumecontrolflags.all(),
               gar_fluidnodehydraulicdiameters.all(), gar_fluidnodelengths.all(), gar_fluidnodeflowareas.all(),
               gar_fluidnodevolumes.all(), w.VDTE);
        copy(gar_fluidnodevolumes.all(), w.VOLB, w.NF);
        FGFITR(net, w, c);
        // A converged attempt that leaves a node below its isentrope is
        // taken again shorter, as a non-converged one is; when the shorter
        // attempt falls short by nearly as much, the step is not the cause
        // and the run ends.
        c.isentrope = {};
        if (c.converged == 1 && w.NF > 0) c.isentrope = node_below_isentrope(w);
        // Under QTRSOL "YES" an attempt can also end on a trial state the
        // fluid has no state at, below the isentrope of a gas node that
        // expanded alone: the same shortfall, too deep for the properties.
        if (c.no_state && GLOC.QTRSOL == "YES") {
          c.isentrope = trial_below_isentrope(w, c.impossible_node, c.impossible_pressure, c.impossible_enthalpy);
        }
        if (c.isentrope.node != 0) {
          if (c.rejected_isentrope_part > 0.0 && c.isentrope.part > 0.7 * c.rejected_isentrope_part) {
            isentrope_stops(w, c, "a shorter step does not bring it nearer");
          }
          c.converged = 0;
          c.rejected_isentrope_part = c.isentrope.part;
        } else {
          c.rejected_isentrope_part = 0.0;
        }
      }
    } while (!(GLOR.TIMEND <= GLOR.TIMEO + 0.1 * GLOR.DTIMEU));
    // A run that ends with a link's flow held at a jump of its friction
    // factor, its drive between the drops on either side, ends on a state
    // that meets the link's equation only with the factor between its rows,
    // none of the table's: a FAILURE for each such link.
    for (std::int32_t k = 0; k < c.hold_count; ++k) {
      const FrictionHold& h = c.holds[static_cast<std::size_t>(k)];
      if (hold_strictly_between(h)) {
        SETERX(held_between_text(h, "as the run ends at TIMEO =" + edit_1PE(GLOR.TIMEO, 11, 4),
                                 "at the state the run ends on (a transient may yet leave the jump; a network "
                                 "settled so has no steady flow)"),
               3, 9, "FFITST");
      }
    }
    held_under_mindp_fails(w);
  }
  STSOLT(" ");
}

}  // namespace tna
