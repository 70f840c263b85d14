// The Gear ring of time levels and its differences, the predictor, the step
// judgement and retry, the close of an accepted step with its interpolated
// outputs, and the order review.
#include "thermal/gear_history.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "boundary/heaters.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"
#include "thermal/gear_corrector.h"
#include "thermal/gear_diagonal.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

constexpr double kHeldBack = 10.0;

double dtmin() { return defined_or(GLOR.DTMIN, 0.0); }
double dtmax() { return defined_or(GLOR.DTMAX, 1.0e38); }

// max(a, |b|) where a value that is not a number counts as the largest.
double larger_magnitude(double a, double b) {
  const double m = std::fabs(b);
  return m <= a ? a : m;
}

// T := the last accepted level - TABS, every node.
void restore_accepted(const GearState& g, Slice1<double> T) {
  for (std::int32_t i = 1; i <= g.N; ++i) T(i) = g.ring_word(g.ring, i) - GLOR.TABS;
}

// The step attempted again from the last accepted state (its temperatures
// and thermostats), at the TIMEN, TIMEM and DTIMEU set for it.
void retake(GearState& g, Slice1<double> T) {
  g.stop = 0;
  restore_accepted(g, T);
  g.restore_thermostats();
}

}  // namespace

GearState::GearState(std::int32_t nodes, Slice1<double> work)
    : N(nodes),
      W(work),
      previous_correction(nodes),
      shortfall(nodes),
      pass_loads(nodes),
      pass_loads_before(nodes),
      joint_group(nodes),
      group_size(nodes),
      group_last(nodes),
      group_inner(nodes),
      group_leak(nodes),
      node_coupling(nodes),
      row_form(nodes),
      ring_times(kRingSize),
      beta(kRingSize),
      growth(kHighestOrder) {
  const double limits[kHighestOrder] = {10.0, 2.6, 1.9, 1.5, 1.2, 1.05};
  for (std::int32_t k = 1; k <= kHighestOrder; ++k) growth(k) = limits[k - 1];
}

void GearState::start(Slice1<double> T, double TABS, double TIMEO) {
  // The start is the first accepted level: its absolute temperatures weigh
  // the first step's error as every accepted level weighs the steps after
  // it (a weight of 1 would hold the first step's error in kelvin, hundreds
  // of times tighter than every later step's).
  for (std::int32_t i = 1; i <= N; ++i) {
    ring_word(1, i) = T(i) + TABS;
    weight(i) = T(i) + TABS > 1.0 ? T(i) + TABS : 1.0;
  }
  for (std::int32_t lev = 2; lev <= kRingSize; ++lev) {
    for (std::int32_t i = 1; i <= N; ++i) ring_word(lev, i) = 0.0;
  }
  // A level never written lies at the start of the solution: the first error
  // test then measures against the first step itself, whatever TIMEO is.
  ring_times.fill(TIMEO);
  beta.fill(0.0);
  order = 1;
  ring = 1;
  history = 0;
  steps_at_order = 0;
  converged = 0;
  stop = 0;
  unbalanced = 0;
  coupling = 0.0;
  gave_up = 0.0;
  held_back = 0;
  tie_groups = 0;
  tied = false;
  last_step = 0.0;
  keep_thermostats();
}

void GearState::keep_thermostats() {
  thermostats.clear();
  for (const Heater& h : heater_list()) thermostats.push_back(h.thermostatState);
}

bool GearState::thermostats_switched() {
  if (GLOI.LOOPCT <= 1) {
    pass_thermostats = thermostats;
    thermostats_swung = false;
  }
  thermostat_switched = false;
  std::size_t k = 0;
  for (const Heater& h : heater_list()) {
    if (k == pass_thermostats.size()) {
      pass_thermostats.push_back(h.thermostatState);  // defined since
    } else if (pass_thermostats[k] != h.thermostatState) {
      thermostat_switched = true;
      // Two states: back at the accepted one, it has switched twice.
      if (k < thermostats.size() && h.thermostatState == thermostats[k] && GLOI.LOOPCT >= 3) thermostats_swung = true;
      pass_thermostats[k] = h.thermostatState;
    }
    ++k;
  }
  return thermostat_switched;
}

void GearState::restore_thermostats() const {
  std::size_t k = 0;
  for (Heater& h : heater_list()) {
    if (k == thermostats.size()) break;  // defined since: its own state
    h.thermostatState = thermostats[k++];
  }
}

void S5PRED(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  g.beta(1) = 1.0;
  if (g.history == 0) return;
  LoopGuard guard("S5PRED");
  for (std::int32_t i = 1; i <= g.order; ++i) {
    g.beta(i + 1) = g.beta(i) * (GLOR.TIMEN - g.time_back(i - 1)) / (GLOR.TIMEO - g.time_back(i));
    const std::int32_t lev = g.level(i);
    for (std::int32_t j = 1; j <= g.N; ++j) {
      guard.tick();
      if (net.has_status(j, 'D')) T(j) += g.beta(i + 1) * g.ring_word(lev, j);
    }
  }
  // An extrapolation below absolute zero starts the node at its last
  // accepted temperature instead. A node without capacitance follows its
  // neighbours at once: where its first step fell far (a warm start), the
  // differences carry that fall on beyond zero, and from there Newton's
  // method finds the other real root of a radiating node's quartic balance,
  // far below absolute zero, and keeps it.
  if (SDUNDF(GLOR.TABS)) return;  // no absolute zero (a model without radiation)
  for (std::int32_t j = 1; j <= g.N; ++j) {
    if (net.has_status(j, 'D') && T(j) + GLOR.TABS < 0.0) T(j) = g.ring_word(g.ring, j) - GLOR.TABS;
  }
}

namespace {

// The weight the first step's error is judged by: the node's start
// temperature (at least 1), or its absolute temperature at the attempt's end
// where that is larger (a node heated from absolute zero is judged against
// the temperature it reaches, not against 1 K).
double first_step_weight(double w, double Ta) { return Ta > w ? Ta : w; }

// The first step's local error: its distance from the start's explicit
// extrapolation over the step, T0 + h f0, half of it (the backward-Euler
// step's error h (f(T1) - f0) / 2, its difference from the trapezoidal
// step), weighted. f0 is each node's rate at the start temperatures of the
// nodes with capacitance, the nodes without it at their joint balance with
// those (as the step leaves them where that balance is not measured) and the
// boundaries as the step leaves them, under the step's heat loads; nodes
// without capacitance have no error of their own.
//
// A step that can no longer be shortened (DTMIN, as in a run of fixed
// steps) may be as long as the network's time constants or longer, where
// h (f1 - f0) / 2 measures the trapezoidal step's error more than the
// backward-Euler step's, which damps each node's approach to its balance
// (at twice a time constant the step's error is 0.20 of the distance, the
// estimate 0.67): there the estimate is taken through (I - h J)^-1, the
// corrector's last matrix (its diagonal under SLGRDJ), which leaves it as
// it is in steps far shorter than the time constants and, where the matrix
// is whole, within 10 % of the step's own error or above it for a decaying
// mode at any step. A step that can still be shortened is judged by the
// estimate itself.
double first_step_error(const ThermalNetwork& net, const GearState& g, Slice1<double> T, bool per_node) {
  const double TABS = GLOR.TABS, h = GLOR.TIMEN - GLOR.TIMEO;
  const bool filter = !gear_step_can_shrink();
  const Slice1<double> start = g.W.slice(1, g.N);  // GearState::first_start
  for (std::int32_t k = 1; k <= g.N; ++k) {
    const bool held = net.has_status(k, 'D') && !SMINDL(net.C(k));
    start(k) = held ? g.ring_word(g.ring, k) - TABS : T(k);
  }
  // The nodes without capacitance at their joint balance with the start:
  // where they stand as the step leaves them, a node glued to one with
  // capacitance (a sensor by 1e6 W/K) carries into the start rate its whole
  // step change times the tie, and a step of 10 s within tolerance measures
  // hundreds of kelvin.
  if (g.cold_block != nullptr) gear_settle_cold_nodes(net, *g.cold_block, start);
  // Each status-D node's error, times alpha C where it is filtered, in the
  // corrector's layout of its right side.
  const auto none = [](std::int32_t, double) {};
  std::int64_t r = 0;
  LoopGuard guard("S5CHCK");
  for (std::int32_t j = 1; j <= g.N; ++j) {
    guard.tick();
    if (!net.has_status(j, 'D')) continue;
    double& e = g.correction(per_node ? j : ++r);
    e = 0.0;
    if (SMINDL(net.C(j))) continue;
    const GearBalance b = gear_node_balance(net, j, start, TABS, GLOR.STEFAN, "S5CHCK", none, false, true);
    const double T0 = g.ring_word(g.ring, j);
    const double rate = (gear_heat_load(net, j) + b.flows_by_difference(T0)) / net.C(j);
    e = 0.5 * (T(j) + TABS - T0 - h * rate);
    if (filter) e *= g.alpha * net.C(j);
  }
  if (filter && per_node) {
    for (std::int32_t j = 1; j <= g.N; ++j) {
      if (net.has_status(j, 'D')) g.correction(j) /= g.W(12 * std::int64_t{g.N} + j);
    }
  } else if (filter) {
    S5MATS(g, r);
  }
  double E = 0.0;
  r = 0;
  for (std::int32_t j = 1; j <= g.N; ++j) {
    if (!net.has_status(j, 'D')) continue;
    const double e = g.correction(per_node ? j : ++r);
    E = larger_magnitude(E, e / first_step_weight(g.weight(j), T(j) + TABS));
  }
  return E;
}

}  // namespace

double gear_predictor_distance(const ThermalNetwork& net, const GearState& g, Slice1<double> T, bool per_node) {
  if (g.history == 0) return first_step_error(net, g, T, per_node);
  double E = 0.0;
  LoopGuard guard("S5CHCK");
  for (std::int32_t j = 1; j <= g.N; ++j) {
    guard.tick();
    if (!net.has_status(j, 'D')) continue;
    double predicted = g.ring_word(g.ring, j);
    for (std::int32_t i = 1; i <= g.order; ++i) predicted += g.beta(i + 1) * g.ring_word(g.level(i), j);
    E = larger_magnitude(E, (T(j) + GLOR.TABS - predicted) / g.weight(j));
  }
  return E / (g.alpha * (GLOR.TIMEN - g.time_back(g.order)));
}

namespace {

// The power of the step that a converged attempt's error falls with: its
// order + 1 (2 on the first step, of order 1).
double error_power(const GearState& g) { return g.order + 1.0; }

// SLGRDJ, an accepted step of length h to time t with the local error E:
// whether its diagonal corrector holds the steps far below what the
// solution needs. While it gives up attempts not much longer than the
// steps it takes, the step the error test would allow (the one whose error
// would be RELXCA) is compared with the longer of the step and the attempt
// given up; where it is ten times as long at ten accepted steps in a row and
// more than 10,000 steps of length h would remain to TIMEND, the run stops
// saying so (FATAL, number 2, "S6SLVE") rather than crawl on. power is the
// power of the step that E falls with at the step's own order (the order
// review after the step may have changed g.order).
void diagonal_corrector_stops(GearState& g, double E, double h, double t, double power) {
  if (h > 4.0 * g.gave_up) g.gave_up = 0.0;  // the passes converge in longer steps now
  if (!(g.gave_up > 0.0)) {
    g.held_back = 0;
    return;
  }
  // Steps far shorter than the attempt given up are still growing towards
  // it (after a first step the error test cut to a small part of it): they
  // say nothing of where the passes converge.
  if (h < g.gave_up / 16.0) {
    g.held_back = 0;
    return;
  }
  const double reach = std::fmax(h, g.gave_up);
  const double allowed = E > 0.0 ? h * std::pow(GLOR.RELXCA / E, 1.0 / power) : 1.0e38;
  const double remaining = (GLOR.TIMEND - t) / h;
  g.held_back = allowed >= kHeldBack * reach && remaining > 1.0e4 ? g.held_back + 1 : 0;
  if (g.held_back < 10) return;
  SETERX("SLGRDJ: Diagonal corrector converges only in steps far shorter than the solution needs@Its passes did "
         "not converge in a step of " + edit_1PE(reach, 9, 3) + " s where the error test allows " +
         edit_1PE(allowed, 9, 3) + " s, with " + edit_1PE(remaining, 9, 3) +
         " steps of " + edit_1PE(h, 9, 3) + " s to TIMEND; SLGEAR, which solves each step with the network's Jacobian, suits this network",
         4, 2, "S6SLVE");
  g.stop = 1;
}

}  // namespace

void S5CHCK(TransientFrame& frame, const ThermalNetwork& net, GearState& g, bool per_node, Slice1<double> T) {
  double h = 0.0;
  if (g.converged == 1) {
    const double E = gear_predictor_distance(net, g, T, per_node);
    // The first step, which no order review has set (DTIMEI, kept until the
    // first review), is held to the error the review aims at, RELXCA, while
    // it can still be shortened; every other step to 10 RELXCA.
    const double allowed = (g.history == 0 && gear_step_can_shrink() ? 1.0 : 10.0) * GLOR.RELXCA;
    if (allowed >= E && frame.retake_below_absolute_zero(T, "S5CHCK")) {
      // A node below absolute zero: the step again at half its length.
      S5TSET(g, 0.5 * GLOR.DTIMEU, T);
      return;
    }
    if (allowed >= E) {
      take_to_absolute_zero(frame.driver(), net, T, "S5CHCK");
      V20001();
      g.keep_thermostats();
      // The first step's jump of a node without capacitance from its start
      // to its balance is no part of its course: the ring takes it as
      // having been at its balance with the start (the first step's error
      // measured it there; where it did not, at the step's end value), so
      // that the next steps are neither predicted nor judged by that jump,
      // and a sensor glued to a cell is predicted to follow it.
      if (g.history == 0) {
        for (std::int32_t j = 1; j <= g.N; ++j) {
          if (net.has_status(j, 'D') && SMINDL(net.C(j))) g.ring_word(g.ring, j) = g.first_start(j) + GLOR.TABS;
        }
      }
      const double step = GLOR.TIMEN - GLOR.TIMEO, reached = GLOR.TIMEN;
      const double power = error_power(g);
      S5STUP(frame, net, g, T);
      g.stop = 0;
      if (per_node) diagonal_corrector_stops(g, E, step, reached, power);
      return;
    }
    // The error of order K falls with the step's (K + 1)-th power. The new
    // step is the one whose error the order review would aim at, RELXCA; the
    // first step, held to RELXCA itself, aims at half of it, so that each
    // retry is shorter by a factor of 0.7 at least.
    const double aim = allowed < 10.0 * GLOR.RELXCA ? 0.5 * GLOR.RELXCA : GLOR.RELXCA;
    h = GLOR.DTIMEU * std::pow(aim / E, 1.0 / error_power(g));
  } else {
    // An attempt whose passes swing (gear_attempt_swings) is taken again
    // shorter alike under either corrector: no corrector converges on it,
    // so it neither turns SLGRDJ's tie groups on nor counts as an attempt
    // its diagonal corrector gave up.
    const bool diagonal = per_node && !g.passes_swing();
    // Against the remaining error the corrector left, which may be above
    // RELXCA while its last correction is not.
    if (diagonal && g.tie_groups == 0) {
      // The first attempt the diagonal corrector gives up: the same step
      // again with the tie groups solved together. It is no shorter, so
      // that DTMIN does not stop it (a run of fixed steps).
      g.tie_groups = 1;
      retake(g, T);
      return;
    }
    const double remaining = diagonal ? gear_diagonal_remaining_error(g) : GLOR.RELXCC;
    if (diagonal) g.gave_up = GLOR.DTIMEU;
    const double factor = 0.9 * GLOR.RELXCA / remaining;
    h = GLOR.DTIMEU * (factor > 0.5 ? 0.5 : factor < 0.25 ? 0.25 : factor);
    // The step the retry would take, as the time can hold it: near one
    // unit in the last place of TIMEO every shorter step rounds to that
    // unit again, or to none.
    const double shorter = (GLOR.TIMEO + h) - GLOR.TIMEO;
    if (!diagonal && !(shorter > 0.0 && shorter < GLOR.DTIMEU)) {
      // The corrector given up at every length down to one that no longer
      // moves the time.
      g.stop = 1;
      gear_no_step_length(GLOR.DTIMEU);
      return;
    }
    if (diagonal && !(shorter > 0.0 && shorter < GLOR.DTIMEU)) {
      // Given up at every length down to one that no longer moves the time
      // or can no longer be shortened.
      SETERX("SLGRDJ: Diagonal corrector converges at no step length@Its passes did not converge in a step of " +
                 edit_1PE(GLOR.DTIMEU, 9, 3) + " s from " + edit_1PE(GLOR.TIMEO, 9, 3) +
                 " s, nor in any longer one tried; SLGEAR solves each step with the network's Jacobian",
             4, 1, "S5CHCK");
      g.stop = 1;
      return;
    }
  }
  S5TSET(g, h, T);
}

void S5TSET(GearState& g, double h, Slice1<double> T) {
  if (!(GLOR.DTIMEU > 1.0001 * dtmin())) {
    g.stop = 1;
    SETERX("SLGEAR: Required timestep is less than DTMIN", 4, 1, "S5TSET");
    return;
  }
  // Only DTMIN bounds the retry; a new step that is not a number takes it.
  GLOR.DTIMEU = h > dtmin() ? h : dtmin();
  const double end = GLOR.TIMEO + GLOR.DTIMEU;
  GLOR.TIMEN = end < GLOR.TIMEND ? end : GLOR.TIMEND;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  retake(g, T);
}

void S5STUP(TransientFrame& frame, const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  S5STAK(net, g, T);
  g.history = 1;
  g.last_step = GLOR.TIMEN - GLOR.TIMEO;
  LoopGuard guard("S5STUP");
  while (frame.next_output_time <= GLOR.TIMEN + gear_time_slack(g)) {
    guard.tick();
    S5OUTP(frame, net, g, T);
  }
  for (std::int32_t i = 1; i <= g.N; ++i) {
    const double Ta = T(i) + GLOR.TABS;
    if (Ta > g.weight(i)) g.weight(i) = Ta;
  }
  if (g.steps_at_order > g.order) {
    S5ORDR(net, g);
    g.steps_at_order = 0;
  } else {
    ++g.steps_at_order;
  }
  gear_next_step(frame);
}

void S5STAK(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  const std::int32_t m = g.steps_at_order > g.order ? std::min(g.order + 2, kRingSize - 1) : g.order + 1;
  g.ring = g.ring % kRingSize + 1;
  g.ring_times(g.ring) = GLOR.TIMEN;
  for (std::int32_t i = 1; i <= g.N; ++i) g.ring_word(g.ring, i) = T(i) + GLOR.TABS;
  // Level p - j turns from Phi_j(n) into Phi_(j+1)(n+1) = Phi_j(n+1) - beta_j Phi_j(n).
  LoopGuard guard("S5STAK");
  for (std::int32_t j = 1; j <= m; ++j) {
    const std::int32_t older = g.level(j), newer = g.level(j - 1);
    for (std::int32_t i = 1; i <= g.N; ++i) {
      guard.tick();
      if (net.has_status(i, 'D')) g.ring_word(older, i) = g.ring_word(newer, i) - g.beta(j) * g.ring_word(older, i);
    }
  }
}

void S5OUTP(TransientFrame& frame, const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  const double t_out = frame.next_output_time;
  // Newton form of the polynomial through the last order + 1 solutions.
  double A = 1.0;
  for (std::int32_t i = 1; i <= g.order; ++i) {
    A = A * (t_out - g.time_back(i - 1)) / (g.time_back(0) - g.time_back(i));
    const std::int32_t lev = g.level(i);
    for (std::int32_t j = 1; j <= g.N; ++j) {
      if (net.has_status(j, 'D')) T(j) += A * g.ring_word(lev, j);
    }
  }
  // The polynomial through accepted levels at or above absolute zero can dip
  // below it between them, where the solution it stands for cannot go.
  if (!SDUNDF(GLOR.TABS)) {
    for (std::int32_t j = 1; j <= g.N; ++j) {
      if (net.has_status(j, 'D') && T(j) + GLOR.TABS < 0.0) T(j) = -GLOR.TABS;
    }
  }
  // Tied nodes take their masters' interpolated temperatures, so that every
  // output reads one state; the accepted one, tied nodes included, comes
  // back from the ring below.
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  const double timen = GLOR.TIMEN;
  GLOR.TIMEN = t_out;
  V10001();
  S5CSGM(net, T, GLOR.STEFAN, GLOR.TABS);
  OUTPUT();
  if (t_out < GLOR.TIMEND) {
    frame.advance_output_times(t_out);
  } else {
    frame.next_output_time = SRLMAX();  // no output after the one at TIMEND
  }
  GLOR.TIMEN = timen;
  restore_accepted(g, T);
  g.restore_thermostats();
}

void S5ORDR(const ThermalNetwork& net, GearState& g) {
  const std::int32_t kmax = std::min(g.order + 1, kHighestOrder);
  double S = 0.0, F = 0.0;
  std::int32_t chosen = g.order;
  LoopGuard guard("S5ORDR");
  for (std::int32_t i = 1; i <= kmax; ++i) {
    // The weighted norm of Phi_(i+2)(n+1).
    double e = 0.0;
    const std::int32_t lev = g.level(i + 1);
    for (std::int32_t j = 1; j <= g.N; ++j) {
      guard.tick();
      if (net.has_status(j, 'D')) e = larger_magnitude(e, g.ring_word(lev, j) / g.weight(j));
    }
    S += 1.0 / (GLOR.TIMEN - g.time_back(i));
    e = e / ((GLOR.TIMEN - g.time_back(i + 1)) * S);
    double f = g.growth(i);
    if (!(std::fabs(e) < 1.0e-37)) {
      const double allowed = std::pow(GLOR.RELXCA / e, 1.0 / (i + 1));
      if (allowed < f) f = allowed;
    }
    if (f > F) {
      F = f;
      chosen = i;
    }
  }
  g.order = chosen;
  if (std::fabs(F - 1.0) > 0.1 || std::fabs(F - g.growth(chosen)) < 1.0e-37) {
    GLOR.DTIMEU = GLOR.DTIMEU * F;
    if (GLOR.DTIMEU > dtmax()) {
      GLOR.DTIMEU = dtmax();
    } else if (GLOR.DTIMEU < dtmin()) {
      GLOR.DTIMEU = dtmin();
    }
  }
}

void gear_next_step(const TransientFrame& frame) {
  GLOR.TIMEO = GLOR.TIMEN;
  const double two_steps = GLOR.TIMEO + 2.0 * GLOR.DTIMEU;
  GLOR.TIMEN = two_steps < GLOR.TIMEND ? two_steps : GLOR.TIMEND;
  LEVTIM(frame.events(), "TIMESTEP", frame.event_count(), GLOR.TIMEO, GLOR.TIMEN);
  if (GLOR.TIMEN > GLOR.TIMEO + GLOR.DTIMEU) GLOR.TIMEN = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
}

double gear_time_slack(const GearState& g) { return 1.0e-4 * g.last_step; }

}  // namespace tna
