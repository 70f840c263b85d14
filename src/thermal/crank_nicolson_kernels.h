// The kernels of one Crank-Nicolson step of SLCRNC. S9LOP1 starts a step
// (node classes, the implicit first estimate, the start rates), S9NEWT
// iterates the diffusion nodes to the trapezoidal balance node by node (damped
// Newton, radiation by exact fourth powers, S9TCLC per node) and the
// arithmetic nodes to their heat balance (S9ARTH), with the periodic
// extrapolation S9EXTR; S9TIME accepts the step or shortens it and pulls the
// temperatures back. They change the temperatures and the result constants
// (RELXCC, NRLXCC, DTROCC, NDTROC, LOOPCT, CSGMIN, NCSGMN) and, through the
// transient frame, the time constants.
//
// Node classes, fixed at the start of each step by tau = C / sumG (0 without
// capacitance, 1e38 without conductance): a status-D node is a diffusion node
// when tau > ARITH x DTIMEU and an arithmetic node otherwise; B nodes are
// boundaries; nodes of any other status take no part.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "store/control_constants.h"
#include "thermal/conductance_sums.h"
#include "thermal/joint_balance.h"
#include "thermal/joint_step.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// The iteration's own layout of the compact list (ActivePairLists), taken
// again only when SLOGST has changed a flag. The sums read the GL and GF
// values from the conductor arrays and the GR values from grold, the copy
// that follows a GR value only when it changes (a value that is not a number
// always counts as changed).
struct SweepLists : ActivePairLists {
  bool retake = true;  // a flag has changed since the pairs were taken
  Array1<double> grold;
  Array1<double> t3, t4;  // (T + TABS)^3 and ^4 of every node
  // The node classes, in index order, as last fixed by classify.
  Array1<std::int32_t> diffusion_nodes, arithmetic_nodes, boundary_nodes;
  // T at the start of the iteration, the weights of the residual bound, and
  // each node's move in the last iterations before NLOOP.
  Array1<double> pass_start, weight, last_move;
  // Each node's net inflow at the start of the step (W), from the loads and
  // conductors as VARIABLES1 set them for TIMEO, each conductor's flow its
  // conductance (radiation linearised) times the difference of the two
  // temperatures, and what its rounding may be: the start flow of the
  // step's joint solve. VARIABLES1 has set loads and conductors for TIMEN
  // by then, and a step's start flow formed from those left it 1.6 K off
  // its solution under a load that follows time.
  Array1<double> start_flow, start_flow_rounding;
  // The row that last broke the residual bound's test (its class, 0
  // diffusion and 1 arithmetic, and its place in it; class -1 none).
  int breaking_class = -1;
  std::int64_t breaking_row = 0;
  // The work of arithmetic_group_distance.
  Array1<double> group_v, group_rhs, group_diagonal, group_row;

  explicit SweepLists(const ThermalNetwork& net);
};

// How an attempt at a step meets an iterate beyond the temperature limit
// (1e10 in magnitude, or not a number). The iterations of an implicit step
// may pass the limit where the step's own solution stays far within it (a
// long step from a hot or cold start); the attempt is then taken again
// from its start at half its length, as a step that leaves a node below
// absolute zero is. The run stops where that cannot help: a start state
// with a node at half the limit or beyond (the model itself runs away: the
// limit's own message; also when an attempt of the step that stayed within
// the limit but was rejected for another reason had such a node), or a step
// that cannot be shortened (at DTMIN, or after kRetakes retakes in a row; a
// message that says so).
//
// An attempt whose iterations end at NLOOP further than RELXCA from the
// step's solution where the step's balances solved jointly do not reach it
// either (JointStep) is no state of the model (nodes driven on from there
// run away): it is taken again at half its length in the same way, and
// where the step cannot be shortened the run stops saying that the solution
// does not converge at the shortest step (or that it lies below absolute
// zero). The steps after one so shortened grow back by at most a factor of
// 2 a step (grown): leaping back to DTIMEI would meet the same wall at once.
// After one taken again for balances that lie below absolute zero
// (below_absolute_zero) the next step may go back to twice the step that
// stood before it, and grows by a factor of 2 a step from there.
class LimitWatch {
 public:
  static constexpr std::int32_t kRetakes = 30;
  // Fixes the action for the attempt that starts from Tstart, its step
  // DTIMEU; forgets a node noted before.
  void prepare(Slice1<double> Tstart);
  // An iterate of node beyond the limit. Returns true when the attempt is
  // to be taken again (the node noted in node()); otherwise stops the run:
  // node_message_stops(text, ...) for a model that runs away, the
  // shortest-step message of driver otherwise.
  bool reached(std::string_view driver, std::string_view text, std::int32_t node, std::int32_t number,
               std::string_view routine);
  // An attempt that ended unconverged beyond RELXCA of its solution, node
  // the one of its largest correction, below_absolute_zero the node whose
  // balance lies below absolute zero from there (0 none). Returns true when
  // it is to be taken again (the node noted in node()); otherwise stops the
  // run: with a node below absolute zero as a step that leaves one there
  // does (below_absolute_zero_stops), else with FATAL "<driver>: Solution
  // failed to converge at the shortest time step@" and the node (number,
  // routine).
  bool unconverged(std::string_view driver, std::int32_t below_absolute_zero, std::int32_t node, std::int32_t number,
                   std::string_view routine);
  // The next step's candidate after an accepted step of length dt: within
  // twice dt where attempts of it were taken again for want of
  // convergence, and doubling from there at each step until the candidate
  // is within.
  double grown(double dt, double candidate);
  // Whether an iterate beyond the limit would stop the run (and warnings
  // of it are due).
  bool stops() const { return action_ != Action::kRetake; }
  std::int32_t node() const { return node_; }
  // The step taken again at half its length (TIMEN from TIMEO); the caller
  // restores the start temperatures.
  void retake(TransientFrame& frame);
  // The temperatures of an attempt that ended within the limit, before it
  // is judged.
  void observe(Slice1<double> T);
  // An attempt that ended unconverged with a node below absolute zero
  // whose balances lie below it as well, taken again shorter by the frame's
  // rule for such steps (TransientFrame::retake_below_absolute_zero). The
  // step after it may leap back to twice the step that stood before it,
  // from there growing by a factor of 2 a step (grown). Growing back from
  // the short step by a factor of 2 a step climbed again and again to the
  // length that failed and halved down from it seven times or more (a node
  // resting on 0 K: 3216 steps where 26 do); leaping back without a bound
  // met the same wall at once where it lay with the state (a node held near
  // 0 K by its cooling had its steps halved 16 times over and over, 900
  // steps where 279 do).
  void below_absolute_zero() {
    shortened_ = true;
    below_zero_ = true;
  }
  // An accepted step: the count of retakes in a row starts again.
  void accepted() {
    retakes_ = 0;
    near_ = false;
  }

 private:
  enum class Action { kRetake, kStop, kStopShortest };
  Action action_ = Action::kStop;
  std::int32_t node_ = 0;
  std::int32_t retakes_ = 0;
  bool near_ = false;  // an attempt of this step had a node at half the limit
  bool shortened_ = false;  // an attempt of this step was taken again unconverged
  bool below_zero_ = false;  // ... with its balances below absolute zero
  double stood_ = 0.0;  // the last step accepted (0 before the first)
  double ceiling_ = std::numeric_limits<double>::infinity();  // of the steps growing back
};

// What the kernels work on: the status masks and the nine real slots of the
// dynamic core, and the time loop's sweep lists.
struct CrankNicolsonWork {
  StatusMasks masks;
  Slice1<double> Tstart;    // 1: T at the start of the step
  Slice1<double> rate0;     // 2: start rate f0 (arithmetic nodes: (T - Tstart) / DTIMEU)
  Slice1<double> newton_a;  // 3, 4: saved iterates of the S9NEWT extrapolation
  Slice1<double> newton_b;
  Slice1<double> before_sweeps;  // 5: T at entry to S9ARTH
  Slice1<double> last_change;    // 6: last correction of each node in S9ARTH
  Slice1<double> tau;            // 7: C / sumG
  Slice1<double> sweep_a;        // 8, 9: saved iterates of the S9ARTH extrapolation
  Slice1<double> sweep_b;

  SweepLists* lists = nullptr;
  Slice1<double> t3, t4, grold;

  // The node classes: status D with tau > DTIMEU x ARITH (and a capacitance)
  // diffusion, the other status-D nodes arithmetic, and the B nodes. They
  // hold from one classify to the next: the time loop's VARIABLES1 before
  // S9LOP1 and each one within S9NEWT are the only places where statuses,
  // capacitances, ARITH or DTIMEU may change during a step.
  Slice1<std::int32_t> diffusion_nodes, arithmetic_nodes, boundary_nodes;
  std::int64_t diffusion_count = 0, arithmetic_count = 0, boundary_count = 0;

  // The remaining error of the last iteration, in K (see remaining_error
  // below). The iterations converge when it is within RELXCA.
  double remaining_error = 0.0;
  // Whether the attempt ended at NLOOP unconverged. Its FAILURE is reported
  // where S9TIME keeps the step: an attempt taken again shorter is not the
  // step's solution, and the shorter one may converge.
  bool unconverged = false;
  // The largest coupling dt (2 R Ta^3 + G / 2) / C of a diffusion node in the
  // last iteration.
  double coupling = 0.0;
  // The largest absolute temperature T + TABS of a diffusion node in the last
  // iteration, for the rounding of the remaining error.
  double hottest = 0.0;
  // The largest distance of an arithmetic node from its own balance after
  // the last S9ARTH, in K: the iteration has not converged while an
  // arithmetic node is further than RELXCA from its balance.
  double arithmetic_residual = 0.0;
  // Iterates beyond the temperature limit in the current attempt.
  LimitWatch limit;
  // The block of the nodes without capacitance (none when absent), solved
  // jointly after the sweeps of each S9ARTH, and its distance from its joint
  // balance there (infinite where it was not measured).
  ArithmeticBlock* block = nullptr;
  double block_distance = std::numeric_limits<double>::infinity();
  // The nodes without capacitance where none is joined to another, settled
  // each on its own in place of the block (settle_lone_nodes); their
  // distance is then block_distance.
  LoneNodes* lone = nullptr;
  // The step solved for all its nodes at once where the passes end at
  // NLOOP far from its solution (none: not tried).
  JointStep* joint = nullptr;

  void attach(SweepLists& store);
  void classify(const ThermalNetwork& net);
};

// The accepted steps that broke a criterion, for the end report.
struct ExceedanceCounts {
  std::int32_t relxca = 0;  // RELXCC or the remaining error > RELXCA at the end of the step
  std::int32_t dtpmax = 0;  // kept at DTMIN with the largest change above DTPMAX
  std::int32_t dtroca = 0;  // kept at DTMIN with DTROCC above DTROCA
};

// One node's sums from SCondSumsAbsTempGrT4.
struct NodeSums {
  double G = 0.0, GTabs = 0.0, R = 0.0, RT4 = 0.0;
};

// The absolute temperature X at which a node without capacitance that has
// linear and radiative conductors (G, R > 0) balances with its partners
// held: G X + R X^4 = a, a its load plus the flows the partners send it at
// absolute zero (Q + GTabs + RT4). For a > 0 the one root above zero,
// solved to rounding by Newton's method from min(a / G, (a / R)^(1/4)),
// which lies above it (from there the steps fall monotonically onto the
// root; one Newton step from the node's own temperature moves far above
// the root by a quarter of the distance only, and from below zero finds the
// quartic's other real root). For a = 0 zero; for a < 0 no temperature above
// absolute zero balances the node: a / G, below it.
double radiating_balance(double a, double G, double R);

// A radiating node's Newton step from Ti, kept where it stays on its side of
// the balance lin X + quart X^4 = A. From below its balance the step
// overshoots it (the loss is convex), from near absolute zero by far, and
// below absolute zero the loss falls as X rises. The balance lies below both
// A / lin and (A / quart)^(1/4): a step beyond either, or from below absolute
// zero, is replaced by the step to the balance itself (to A / lin where A is
// not positive). A negative capacitance (lin or quart not positive) keeps
// Newton's step.
inline double step_within_radiating_balance(double Ti, double step, double A, double lin, double quart) {
  if (!(lin > 0.0) || !(quart > 0.0)) return step;
  if (!(A > 0.0)) return Ti < 0.0 ? A / lin - Ti : step;
  const double X = Ti + step;
  if (Ti < 0.0 || lin * X > A || quart * (X * X) * (X * X) > A) return radiating_balance(A, lin, quart) - Ti;
  return step;
}

// Start of a step (masks already built): CSGMIN, the active lists from the
// masks and values, Tstart, tau, and for each diffusion node the
// one-step implicit estimate and its start rate, all from sums at the start
// temperatures; then the arithmetic nodes are balanced against the estimates.
// An estimate above 1e10 goes to w.limit (number 1, "S9Lop1"): the call
// ends with the node noted where the attempt is to be taken again.
void S9LOP1(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

// The iterations of one attempt, LOOPCT going on from its value at entry.
// VARIABLES1 runs in the first two (every one with METHOD bit 2). Returns when
// the remaining error (remaining_error) is within RELXCA, at NLOOP, or when
// the attempt is close and only DTROCA is broken.
// A diffusion node above 1e10 goes to w.limit at the end of its iteration
// (number 1, "S9NewT"; PRTWAR first where the run stops); the call returns
// at once where the attempt is to be taken again. It also converges only
// where the arithmetic nodes are within RELXCA of the balance they reach
// together (arithmetic_group_distance). Where the passes end at NLOOP
// otherwise unconverged, the step's distance from its solution decides,
// its balances measured jointly (solve_step_jointly): within RELXCA of
// their solution the step stands; further off they are solved jointly; a
// step kept further than RELXCA from its solution where RELXCA is below
// what the rounding of its balances allows stands with the WARNING of
// JointStep::rounded (number 3, "S9NewT") once a run; and where the joint
// solve fails the attempt goes to w.limit as unconverged
// (LimitWatch::unconverged: number 2, "S9NewT"), or, kept, is unconverged,
// its FAILURE (number 2, "S9NewT") said where S9TIME keeps it.
// Without the joint measure (w.joint none, RELXCA from 1e10 up) such a step
// is unconverged unless the passes stop still contracting steadily with the
// tail of every diffusion node's moves (settled_tail), the arithmetic nodes'
// own and joint balances within RELXCA.
void S9NEWT(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

// One damped Newton update of diffusion node j towards the trapezoidal
// balance; updates RELXCC, DTROCC and their nodes. Above 1e10 in magnitude:
// PRTWAR (unless the attempt is to be taken again) and over_limit := j.
void S9TCLC(const ThermalNetwork& net, CrankNicolsonWork& w, std::int32_t j, const NodeSums& sums, Slice1<double> T,
            std::int32_t& over_limit);

// Sweeps of the arithmetic nodes to their heat balance, until the largest
// correction is at most RELXCA or NLOOP sweeps; a node whose correction met
// RELXCA stays for the rest of the call. Each sweep moves a node to the
// balance of its sums (radiating_balance where it has G and R). The nodes
// without capacitance are then brought to the balance they reach together
// (settle_arithmetic_block; block_distance): sweeps alone carry heat across
// copper planes of 1e6 W/K by a few parts in a million a pass. RELXCC then
// takes the largest change of any node over the call, and
// arithmetic_residual the largest distance of an arithmetic node from its
// balance at the end (in K). Above 1e10: w.limit (number 1, "S9Arth"), the
// call ending at once where the attempt is to be taken again.
void S9ARTH(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

// Extrapolation of period P and spacing q on iteration k: T saved in A at
// k mod P = P - 2q and in B at P - q; at k mod P = 0 each node whose last
// change c = T - B passes the threshold and whose change before, d = B - A,
// is at least 1e-37 in magnitude moves on by 10 c while it keeps growing, to
// its Aitken value while it shrinks in one direction (at most 10 c away).
void S9EXTR(std::int32_t P, std::int32_t q, std::int32_t k, std::int32_t N, double threshold, Slice1<double> A,
            Slice1<double> B, Slice1<double> T);

// The remaining error of a node-by-node iteration in K: a bound of the
// distance to the step's solution, not the last change. Scaled by C / dt the
// step's matrix is diagonally dominant by at least 1 in every row, so no node
// is further from the solution than the largest residual of the balances at
// the end of the iteration. A node's update leaves its own residual at
// |1 - damping| of the residual it met (residual: the largest of these, in
// K); the changes of its neighbours after it add at most its coupling
// dt (2 R Ta^3 + G / 2) / C times the largest change (coupling: the largest
// over the diffusion nodes; change: RELXCC). The change and the residual
// each carry the rounding of the update (4 epsilon of hottest, the largest
// absolute temperature, times 1 + coupling for a residual), which is added
// to them (with_rounding): a node tied by GL 1e9 to a node without
// capacitance moves by a few dozen units in the last place a pass while its
// solution is still 1.06 RELXCA away, and the change less its rounding read
// 0.97 RELXCA. Without with_rounding the rounding is taken off them
// instead, changes and residuals within it adding nothing: what passes
// stalled at rounding can show, which is not a bound (a stiff node at its
// solution moves by rounding alone; so may one that is still its coupling
// times that rounding away from it). Never below change itself; infinite
// when a term is not finite. Exact for linear conductors; with radiation the
// coupling is taken at the iterate.
double remaining_error(double change, double coupling, double residual, double damping, double hottest,
                       bool with_rounding = true);

// How far a node may still be from the step's solution where the passes
// stop, from its moves in the last two (move, and before it): where they
// shrink steadily by the ratio r of their magnitudes (of either sign) the
// rest of their series is at most |move| r / (1 - r), taken twice (while a
// faster contraction still adds to the moves, the ratio of two passes
// understates the slowest). Each move may be off by `rounding`, and r is
// taken at its largest over that: a node tied far beyond its capacitance
// moves by 3e-9 K a pass while its moves shrink by 6e-17 K, and their
// ratio read as is put it 3e-4 K from a solution 0.14 K away. A move not
// surely smaller than the one before, or after one within rounding, leaves
// the distance unknown (infinite). Moves within `rounding` count as none: a
// few hundred units in the last place of the temperature are too coarse
// for a ratio.
double settled_tail(double move, double before, double rounding);

// A second bound of the remaining error, from the residuals of the step's
// equations at the end of an iteration. Where the passes converge steadily
// the coupling bound stands far above the true error (a pass moves a node
// held by large conductors by little while its solution is still far off);
// this one follows it.
//
// The step's equations F(T) = 0, one row per unknown node (a diffusion
// node's trapezoidal or forward-backward balance, an arithmetic node's heat
// balance), have a Jacobian whose off-diagonal terms are never positive: an
// M-matrix wherever a positive weight vector v gives (J v)_j > 0 in every
// row. Then the box |T* - T|_j <= s v_j with s = max_j |F_j(T)| / (J v)_j
// holds a solution T* (on each face the row of that face has the sign
// that Poincare-Miranda asks for), so no node is further than s max v from
// the step's solution. Radiation makes J depend on T: (J v) is taken with
// each node's own derivative at its least and its partners' at their
// largest over a box of half-width margin, and the bound holds only where
// it is within margin. The residuals and (J v) carry the rounding their sums
// may leave. The weights are the last pass's changes with a floor of a
// hundredth of the largest: once the passes contract steadily, the changes
// take the shape of the slowest error and s max v is close to it.
class ResidualBound {
 public:
  explicit ResidualBound(double margin) : margin_(margin) {}
  // One row: its residual and the rounding computing it may leave, and
  // (J v) of the row and its rounding.
  void add(double residual, double residual_rounding, double jv, double jv_rounding) {
    const double numerator = std::fabs(residual) + residual_rounding;
    const double denominator = jv - jv_rounding;
    if (!(denominator > 0.0) || !(numerator < std::numeric_limits<double>::infinity())) {
      ratio_ = std::numeric_limits<double>::infinity();
    } else if (numerator / denominator > ratio_) {
      ratio_ = numerator / denominator;
    }
  }
  // The weight of a row raised so that its (J v) covers its residual at
  // the partners' present weights: one Gauss-Seidel sweep of J v = |F|,
  // kept from below by the present weight. The own derivative per unit of
  // weight is own / weight; a row without a positive one keeps its weight.
  static double lifted(double weight, double residual, double residual_rounding, double own, double coupled,
                       double jv_rounding) {
    const double per_unit = own / weight;
    const double need = (std::fabs(residual) + residual_rounding + coupled + 2.0 * jv_rounding) / per_unit;
    return per_unit > 0.0 && need > weight && need < std::numeric_limits<double>::infinity() ? need : weight;
  }
  // Whether the bound for the largest weight is already beyond margin: rows
  // still to come only raise it.
  bool beyond(double largest_weight) const { return !(ratio_ * largest_weight <= margin_); }
  // The bound for the largest weight; infinite where it is beyond margin.
  double bound(double largest_weight) const {
    const double b = ratio_ * largest_weight;
    return b <= margin_ ? b : std::numeric_limits<double>::infinity();
  }

 private:
  double margin_;
  double ratio_ = 0.0;
};

// The floor of the weights, as a part of the largest change.
inline constexpr double kWeightFloor = 1.0e-2;

// Where the changes of the last pass do not give a weight vector that holds
// (a node coupled more strongly than its own change shows), the weights are
// raised row by row (ResidualBound::lifted) up to this many times and the
// bound tried again: the rows' test keeps it a bound whatever the weights.
inline constexpr int kWeightLifts = 8;

// The residual bound of a pass from `rows`: rows(false) tests every row at
// the present weights and returns the bound, rows(true) raises every row's
// weight. The weights are raised up to `lifts` times while it does not hold.
template <class Rows>
double bound_with_lifts(Rows&& rows, int lifts) {
  double b = rows(false);
  for (int lift = 0; lift < lifts && !(b < std::numeric_limits<double>::infinity()); ++lift) {
    rows(true);
    b = rows(false);
  }
  return b;
}

// The remaining error of passes whose nodes with capacitance are coupled by
// up to `coupling` once the nodes without capacitance are `distance` from
// the balance they reach together (arithmetic_distance): each node with
// capacitance carries its coupling times that distance into its own
// balance, which the passes' bound read as met, and the nodes without are
// that distance off besides.
inline double with_arithmetic_distance(double remaining, double distance, double coupling) {
  const double carried = remaining + coupling * distance;
  return carried <= distance ? distance : carried;
}

// From this pass of an attempt on, passes that have left a node below
// absolute zero are measured jointly (S9NEWT, S4NEWT).
inline constexpr std::int32_t kBelowZeroPasses = 8;

// Passes whose bound is within RELXCA only with the rounding of their
// update read as none stand on that (where the joint measure fails) only
// where their last change is within this many times that rounding: beyond
// it they still close in, and the rounding taken off is a real part of
// their distance.
inline constexpr double kStalled = 2.0;

// Whether pass k of a step tries raised weights: the eighth and every pass
// at a power of two from there, and the last pass before NLOOP. A run whose
// bound holds on the changes alone never pays for it.
inline bool lifts_weights(std::int32_t k, bool last_pass) { return last_pass || (k >= 8 && (k & (k - 1)) == 0); }

// The least of (X - m)^3 and the largest magnitude of x^3 for x in
// [X - m, X + m]: the bounds of a radiative derivative over the box.
inline double least_cube(double X, double m) {
  const double y = X - m;
  return y * y * y;
}
inline double largest_cube(double X, double m) {
  const double y = std::fabs(X) + m;
  return y * y * y;
}

// An attempt whose iterates passed the temperature limit (w.limit.node()):
// every temperature back at its start value and the step taken again at
// half its length.
void take_step_again(TransientFrame& frame, CrankNicolsonWork& w, Slice1<double> T);

// Judges the step with its largest change over the diffusion nodes. Accepted:
// the frame's after-step rule (VARIABLES2, outputs, next step from the
// DTPMAX and DTROCA candidates, DTIMEI when neither limits) and the counts
// (RELXCA when RELXCC or the remaining error is above it); returns false.
// Rejected (a criterion broken above DTMIN): the shorter step, from the
// broken criterion's ratio also when it is 1e10 or more, and every
// temperature pulled back along the line from its start value; returns
// true. A rejected step that cannot be shortened ends the run (FATAL 90).
// A step that would be accepted but leaves a node below absolute zero is
// rejected at half its length with every temperature back at its start
// value, or ends the run (TransientFrame::retake_below_absolute_zero).
bool S9TIME(TransientFrame& frame, CrankNicolsonWork& w, double largest_change, ExceedanceCounts& counts,
            Slice1<double> T);

}  // namespace tna
