// Step control and history of the Gear transients SLGEAR and SLGRDJ: the ring
// of eight past time levels with its modified divided differences, the
// predictor S5PRED, the step judgement S5CHCK with the retry S5TSET, and the
// close of an accepted step (S5STUP: S5STAK, the interpolated outputs S5OUTP,
// the error weights and the order review S5ORDR). They change the ring, the
// order and the step, the temperatures and the time constants.
//
// The work area W starts at the first free real word of the dynamic core, in
// blocks of N words: block L = 1..8 is ring level L (absolute temperatures of
// the level, or a difference), 9 the history term, 10 the corrector's right
// side and correction, 11 the error weights, 12 on the corrector's matrix;
// block 0 holds the column the factorisation works on.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

class ArithmeticBlock;

inline constexpr std::int32_t kRingSize = 8;
inline constexpr std::int32_t kHighestOrder = 6;

// What a Gear time loop carries from one step to the next.
class GearState {
 public:
  // W(1) at the first free real word; the work area's length is the capacity
  // FREE, the free real words from there on.
  GearState(std::int32_t nodes, Slice1<double> work);

  std::int32_t N = 0;
  Slice1<double> W;
  std::int32_t order = 1;           // K, 1 to 6
  std::int32_t ring = 1;            // p, the level of the last accepted solution
  std::int32_t history = 0;         // 0 until the first step is accepted
  std::int32_t steps_at_order = 0;  // accepted steps since the last order review
  std::int32_t converged = 0;       // the corrector met RELXCA
  std::int32_t stop = 0;            // the step cannot be shortened any more
  // The first status-D node of the last corrector pass that has no balance
  // at the current temperatures (gear_own_balance), or 0.
  std::int32_t unbalanced = 0;
  // SLGRDJ: the largest coupling of a node with capacitance in the last
  // corrector pass, the slopes of its flows towards the other status-D
  // nodes over alpha C.
  double coupling = 0.0;
  // SLGRDJ: the largest correction of a node without capacitance in the
  // last three corrector passes of the step (-1 before a pass has run).
  double arithmetic[3] = {-1.0, -1.0, -1.0};
  // SLGRDJ: the distance of the nodes without capacitance from their joint
  // balance that the corrector last measured and did not take, where beyond
  // RELXCA (0 otherwise), which the NLOOP stop reports with the rest.
  double joint_distance = 0.0;
  // The status-D nodes without capacitance as one block (gear_arithmetic_block),
  // owned by the time loop: the first step's error is measured from their
  // joint balance with the start (gear_predictor_distance). Null: none.
  ArithmeticBlock* cold_block = nullptr;
  // SLGEAR, per status-D row: the row's correction in the corrector's pass
  // before (0 before the first pass of an attempt), and how
  // many times the pass's correction the node may still be from its balance
  // when its flows are concave (S5JROW, gear_newton_shortfall).
  Array1<double> previous_correction;
  Array1<double> shortfall;
  // Per node: the heat loads VARIABLES1 set at the corrector's last pass and
  // at the pass before it (status-D nodes only); and whether the last pass's
  // loads are back at those of two passes before and not those of the pass
  // before (gear_loads_swing).
  Array1<double> pass_loads, pass_loads_before;
  bool loads_swing = false;
  // SLGEAR, per node, from the last S5JCLC: the group of nodes without
  // capacitance joined by linear conductors that the node's row belongs to
  // when that group's rows are solved through its joint balance
  // (gear_cold_groups), as the group's last node; 0 for every other node.
  Array1<std::int32_t> joint_group;
  Array1<std::int32_t> group_size, group_last;  // work of gear_cold_groups, per group
  Array1<double> group_inner, group_leak;
  // SLGRDJ: the length of the last attempt the diagonal corrector gave up
  // (0 once steps four times as long are accepted), and how many accepted
  // steps in a row the error test would have allowed far longer ones.
  double gave_up = 0.0;
  std::int32_t held_back = 0;
  // SLGRDJ: 1 once the node-by-node passes proved slow (an attempt given up,
  // or more passes than kPlainPasses): from then on the tie groups
  // (TieGroups) are solved together in every pass; tied, whether a group was
  // solved in the last pass. Per node, from the last S6JCLC: the coupling
  // (its flows' slopes towards the other status-D nodes over alpha C,
  // infinite without capacitance) and the form of its row (0 Newton, 1
  // secant, -1 its own balance, which joins no group).
  std::int32_t tie_groups = 0;
  bool tied = false;
  Array1<double> node_coupling;
  Array1<std::int32_t> row_form;
  // The heaters' thermostat states (ON or OFF) as the last accepted step,
  // or the start, left them. VARIABLES1 switches a thermostat on whatever
  // temperatures it is given: those of an attempt that is then rejected, or
  // of an output interpolated between accepted steps, are no state the run
  // passed through, so each attempt and each output starts from these.
  std::vector<std::int32_t> thermostats;
  // The thermostat states as the corrector's last pass left them; whether
  // that pass switched one (thermostats_switched), and whether a pass of
  // the attempt from the third on switched one back to its accepted state:
  // switched twice, it swings with the passes.
  std::vector<std::int32_t> pass_thermostats;
  bool thermostat_switched = false, thermostats_swung = false;
  double alpha = 0.0;               // alpha sum of the current attempt
  double last_step = 0.0;           // length of the last accepted step
  Array1<double> ring_times;        // time of each level
  Array1<double> beta;              // difference ratios beta_1..beta_8
  Array1<double> growth;            // largest step growth when order k is chosen

  std::int64_t capacity() const { return W.size(); }
  // The ring level `back` levels before p, wrapping round the ring.
  std::int32_t level(std::int32_t back) const {
    const std::int32_t m = (ring - back - 1) % kRingSize;
    return (m < 0 ? m + kRingSize : m) + 1;
  }
  double& ring_word(std::int32_t lev, std::int64_t i) const { return W(N * std::int64_t{lev} + i); }
  double time_back(std::int32_t back) const { return ring_times(level(back)); }
  double& history_term(std::int64_t i) const { return W(9 * std::int64_t{N} + i); }
  double& correction(std::int64_t r) const { return W(10 * std::int64_t{N} + r); }
  double& weight(std::int64_t i) const { return W(11 * std::int64_t{N} + i); }
  // The first step's start as its error is measured from it
  // (gear_predictor_distance), until the step is judged: the nodes with
  // capacitance as they start, those without at their joint balance with
  // them (or as the step leaves them), relative. In W(1..N), words no step
  // quantity uses outside a corrector pass.
  double& first_start(std::int64_t i) const { return W(i); }

  // Start of a solution: level 1 := T + TABS, levels 2 to 8 := 0, weights
  // T + TABS (at least 1), order 1, p 1, no history, beta 0; every level's
  // time TIMEO (a level not yet written counts as lying at the start of the
  // solution).
  void start(Slice1<double> T, double TABS, double TIMEO);

  // The heaters' thermostat states kept as the accepted ones, and put back.
  void keep_thermostats();
  void restore_thermostats() const;
  // After VARIABLES1 at a corrector pass: whether it switched a thermostat
  // from the state of the pass before (at the first pass, from the accepted
  // one), kept in thermostat_switched with this pass's states; and
  // thermostats_swung. (A switch back at the second pass undoes one the
  // predicted temperatures made at the first, as the loads' test of two
  // passes leaves it too.)
  bool thermostats_switched();
  // Whether the passes of the attempt swing: the loads of the last pass
  // back at those of two passes before (gear_loads_swing), or a thermostat
  // switched back (thermostats_swung).
  bool passes_swing() const { return loads_swing || thermostats_swung; }
};

// The predictor: beta of the step from TIMEO to TIMEN and the status-D
// temperatures moved to the current order's extrapolation of the ring; a
// node extrapolated below absolute zero keeps its last accepted temperature.
// The first step is not predicted (the history flag is 0).
void S5PRED(const ThermalNetwork& net, GearState& g, Slice1<double> T);

// The local error of a converged attempt: the weighted norm of the step's
// whole change from the predictor's polynomial, Phi_(K+2)(n+1), over alpha
// (TIMEN - the time K levels back), as the order review scales it. The first
// step, which has no polynomial, is measured from the start's explicit
// extrapolation T0 + h f0 over 2 (the backward-Euler step's error h (f1 -
// f0) / 2, none for the nodes without capacitance; f0 with those nodes at
// their joint balance with the start, gear_settle_cold_nodes on
// g.cold_block), weighed by the larger
// of each node's weight and its temperature at the step's end; on a step
// that can no longer be shortened, taken through the corrector's last
// matrix, (I - h J)^-1 (its diagonal where `per_node`, SLGRDJ). It uses the
// corrector's right side.
double gear_predictor_distance(const ThermalNetwork& net, const GearState& g, Slice1<double> T, bool per_node);

// The step judgement after the corrector. Converged: the local error
// (gear_predictor_distance) against 10 RELXCA; accepted steps run VARIABLES2
// and S5STUP; a rejected one is retried with the step whose error would be
// RELXCA. Not converged (SLGRDJ, SLGEAR after NLOOP passes on a step
// longer than DTMIN, and either where the passes swing,
// gear_attempt_swings): S5TSET retries with a shorter step (a quarter to a half), or,
// where the shorter step would no longer move the time or, rounded to the
// time, be any shorter (near one unit in the last place of TIMEO), the run
// stops (FATAL, number 1, "S5CHCK": the diagonal corrector, or the
// corrector, converges at no step length).
// A step within the
// error test that leaves a node below absolute zero is retried at half its
// length, or ends the run (TransientFrame::retake_below_absolute_zero); a
// node an accepted step leaves below it within the retake's slack is taken
// to 0 K where its flows there take in heat or none, and otherwise ends the
// run (below_absolute_zero_stops, under S5CHCK). `per_node` says
// whether the corrections lie one per node (SLGRDJ) or packed per status-D
// row (SLGEAR).
void S5CHCK(TransientFrame& frame, const ThermalNetwork& net, GearState& g, bool per_node, Slice1<double> T);

// Retry of a rejected step with the new step h: not shorter than DTMIN, not
// beyond TIMEND, the temperatures back to the last accepted level. When the
// failed step was already within 1.0001 DTMIN: FATAL (number 1, "S5TSET",
// "SLGEAR: Required timestep is less than DTMIN" under either solution),
// stop flag 1.
void S5TSET(GearState& g, double h, Slice1<double> T);

// Close of an accepted step (VARIABLES2 has run): the ring advances, outputs
// passed by the step are interpolated, the weights are raised, the order is
// reviewed after order + 1 steps at it, and the next step is set up.
void S5STUP(TransientFrame& frame, const ThermalNetwork& net, GearState& g, Slice1<double> T);

// p advances, the new level takes T + TABS at TIMEN, and the differences of
// order + 1 levels (order + 2, at most 7, before an order review) are renewed.
void S5STAK(const ThermalNetwork& net, GearState& g, Slice1<double> T);

// One output at the next output time: the status-D temperatures interpolated
// from the ring (at absolute zero where the polynomial dips below it) and
// copied on to their tied nodes, VARIABLES1, S5CSGM and
// OUTPUTS with TIMEN at that time; the output times move on; TIMEN and the
// accepted temperatures (tied nodes' included) are put back.
void S5OUTP(TransientFrame& frame, const ThermalNetwork& net, GearState& g, Slice1<double> T);

// The order review: the order among 1 to min(order + 1, 6) whose error
// estimate allows the largest step growth (the lower on a tie), and the step
// grown by that factor within DTMIN and DTMAX unless the factor is within 0.1
// of 1 and below its growth limit.
void S5ORDR(const ThermalNetwork& net, GearState& g);

// The next step after an accepted one: TIMEO := TIMEN, TIMEN := TIMEO + 2
// DTIMEU within TIMEND, lowered to a step event and halved when beyond one
// step, TIMEM the midpoint, DTIMEU := TIMEN - TIMEO.
void gear_next_step(const TransientFrame& frame);

// The tolerance of the end and output tests: a ten-thousandth of the last
// accepted step.
double gear_time_slack(const GearState& g);

}  // namespace tna
