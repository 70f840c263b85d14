// The forward-backward step kernels: the first pass of an attempt, the
// iterations with their per-node update, and the judgement of the step.
#include "thermal/forward_backward_kernels.h"

#include <cmath>
#include <limits>
#include <string_view>

#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr double kLimit = 1.0e10;      // the temperature limit
constexpr double kFixedStep = 1.0e9;   // a DTPMAX from here on leaves the step at DTIMEI
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
// The limit's texts: the per-node update serves the fluid-loop solutions too
// and names no solution.
constexpr std::string_view kNodeLimitText = "Temperature > 1.0D10 detected@";
constexpr std::string_view kLimitText = "SLFWBK: Temperature > 1.0D10 detected@";

// S4TCLC without the limit test.
double update_node(const ForwardBackwardNode& n, double step, std::int32_t loop_limit, Slice1<double> T);

// Optional constants read without a definedness test.
double dampt() { return defined_or(GLOR.DAMPT, 1.0); }
double dtpmax() { return defined_or(GLOR.DTPMAX, 1.0e38); }

NodeSums balance_sums(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, Slice1<double> T) {
  NodeSums s;
  S1GSUM(net, masks, i, GLOR.STEFAN, T, GLOR.TABS, s.G, s.GTabs, s.R, s.RT4);
  return s;
}

// The inner Newton loop of a node without capacitance that has linear and
// radiative conductors: relaxed steps from V until a step is within 100
// RELXCA, loop_limit steps, V above 1e10 (or not a number), or after one step
// with METHOD bit 1024. Returns the last V.
double inner_newton(double V, double Q, const NodeSums& s, std::int32_t loop_limit) {
  const double TABS = GLOR.TABS;
  const double DAMPT = dampt();
  const double within = 100.0 * GLOR.RELXCA;
  const bool one_step = MTDTST(1024);
  std::int32_t passes = 0;
  LoopGuard guard("S4TCLC");
  for (;;) {
    guard.tick();
    ++passes;
    const double X = V + TABS;
    const double W = s.R * X * X * X;
    const double step = (Q + s.GTabs + s.RT4 - (s.G + W) * X) / (s.G + 4.0 * W);
    V = V + DAMPT * step;
    if (passes >= loop_limit || converged(std::fabs(step), within) || exceeds(V, kLimit) || one_step) return V;
  }
}

// The temperature that balances a node without capacitance, from V on.
double arithmetic_balance(double V, double Q, const NodeSums& s) {
  const double TABS = GLOR.TABS;
  const bool with_g = !SMINRL(s.G);
  const bool with_r = !SMINRL(s.R);
  if (with_g && !with_r) return (Q + s.GTabs) / s.G - TABS;
  if (with_g) return inner_newton(V, Q, s, GLOI.NLOOP);
  if (with_r) return std::sqrt(std::sqrt((Q + s.RT4) / s.R)) - TABS;
  return std::fabs(Q) > 1.0e-37 ? 1.0e20 : V;
}

// The residual bound (ResidualBound) at the end of a pass, the weights from
// the changes since pass_start, raised up to `lifts` times where they do not
// hold; infinite where it does not hold. The rows
// are those S4TCLC solves, in W: a diffusion node's C (T - T0) / dt - Q -
// (forward + backward) / 2, an arithmetic node's heat balance.
double residual_bound(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T, int lifts) {
  const double margin = GLOR.RELXCA;
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  if (!(margin > 0.0) || !(margin < kInfinite)) return kInfinite;
  const std::int32_t N = net.N;
  double largest = 0.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    w.weight(i) = 0.0;
    if (!net.has_status(i, 'D')) continue;
    const double change = std::fabs(T(i) - w.pass_start(i));
    if (!(change < kInfinite)) return kInfinite;
    w.weight(i) = change;
    largest = change > largest ? change : largest;
  }
  const double floor = largest > 0.0 ? kWeightFloor * largest : 1.0;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (net.has_status(i, 'D')) w.weight(i) += floor;
  }
  largest += floor;
  const double STEFAN = GLOR.STEFAN, TABS = GLOR.TABS, dt = GLOR.DTIMEU;
  constexpr double eps = std::numeric_limits<double>::epsilon();
  // Row j's test added to bound (lift false), or its weight raised (lift
  // true).
  const auto row = [&](std::int32_t j, bool lift, ResidualBound& bound) {
    const auto add = [&](double residual, double rounding, double own, double coupled, double scale) {
      const double jv_rounding = scale * (std::fabs(own) + std::fabs(coupled));
      if (lift) {
        w.weight(j) = ResidualBound::lifted(w.weight(j), residual, rounding, own, coupled, jv_rounding);
        largest = w.weight(j) > largest ? w.weight(j) : largest;
      } else {
        bound.add(residual, rounding, own - coupled, jv_rounding);
      }
    };
    // The row's sums at T, the magnitudes of its GTabs terms and the
    // partners' derivatives over the box times their weights.
    double G = 0.0, GTabs = 0.0, R = 0.0, RT4 = 0.0, GTabs_magnitude = 0.0, coupled = 0.0, radiative = 0.0;
    std::int32_t terms = 0;
    const auto linear = [&](ConductorKind kind, Slice1<double> values, Slice1<Logical> flags) {
      net.for_each_pair(j, kind, [&](std::int32_t p, std::int32_t c) {
        if (c <= 0 || flags(c) == 0 || !w.masks.counts(p)) return;
        const double X = T(p) + TABS;
        G += values(c);
        GTabs += values(c) * X;
        GTabs_magnitude += std::fabs(values(c) * X);
        coupled += values(c) * w.weight(p);
        ++terms;
      });
    };
    linear(kGL, net.GL, w.masks.gl);
    linear(kGF, net.GF, w.masks.gf);
    net.for_each_pair(j, kGR, [&](std::int32_t p, std::int32_t c) {
      if (w.masks.gr(c) == 0 || !w.masks.counts(p)) return;
      const double X = T(p) + TABS;
      const double square = X * X;
      R += net.GR(c);
      RT4 += net.GR(c) * square * square;
      radiative += net.GR(c) * largest_cube(X, margin) * w.weight(p);
      ++terms;
    });
    R *= STEFAN;
    RT4 *= STEFAN;
    coupled += 4.0 * STEFAN * radiative;
    const double X = T(j) + TABS, Q = net.heat_load(j);
    const double backward = GTabs + RT4 - X * (G + R * X * X * X);
    const double loss_magnitude = std::fabs(X * (G + R * X * X * X));
    const double scale = (terms + 8) * eps;
    const double own_derivative = G + 4.0 * R * least_cube(X, margin);
    if (is_diffusion_node(net, j)) {
      const double t = net.C(j) / dt, T0 = w.Tstart(j), F = w.forward(j);
      const double residual = 0.5 * (backward + F) + Q + t * (T0 - T(j));
      const double magnitude = std::fabs(t) * (std::fabs(T0) + std::fabs(T(j))) + std::fabs(Q) +
                               0.5 * (std::fabs(F) + GTabs_magnitude + RT4 + loss_magnitude);
      const double own = (t + 0.5 * own_derivative) * w.weight(j);
      add(residual, scale * magnitude, own, 0.5 * coupled, scale);
    } else {
      const double residual = Q + backward;
      const double magnitude = std::fabs(Q) + GTabs_magnitude + RT4 + loss_magnitude;
      const double own = own_derivative * w.weight(j);
      add(residual, scale * magnitude, own, coupled, scale);
    }
  };
  // Every row's test (lift false), or every row's weight raised (lift true).
  // The test is the largest ratio of any row, whatever their order: the row
  // that broke it last time goes first, and the first row that breaks it
  // ends the test.
  const auto rows = [&](bool lift) {
    ResidualBound bound(margin);
    const std::int32_t first = w.breaking_row;
    if (!lift && first >= 1 && first <= N && net.has_status(first, 'D')) {
      row(first, false, bound);
      if (bound.beyond(largest)) return kInfinite;
    }
    for (std::int32_t j = 1; j <= N; ++j) {
      if (!net.has_status(j, 'D')) continue;
      row(j, lift, bound);
      if (!lift && bound.beyond(largest)) {
        w.breaking_row = j;
        return kInfinite;
      }
    }
    return bound.bound(largest);
  };
  return bound_with_lifts(rows, lifts);
}

// How far a node may still be from the step's solution after a pass that
// moved it by `move`, the pass before by `before`: where its moves shrink
// steadily by r = move / before the rest of their series is |move| r / (1 - r),
// taken twice: while a faster contraction still adds to the moves, the ratio
// of two passes understates the slowest. The coupling bound takes each
// node's neighbours as settled; a node tied by radiation to nodes without
// capacitance moves with them, and their joint moves can shrink far more
// slowly than its coupling says. Moves of opposite signs, or not shrinking,
// or within the rounding of the temperature, give nothing here (the other
// bounds judge them).
double contraction_tail(double move, double before, double rounding) {
  const double size = std::fabs(move) - rounding;
  if (!(size > 0.0) || !(std::fabs(before) > rounding) || !(move * before > 0.0)) return 0.0;
  const double r = move / before;
  if (!(r < 1.0)) return 0.0;
  return 2.0 * size * r / (1.0 - r);
}

// The nodes without capacitance to the balance they reach together, every
// other node held (settle_arithmetic_block): their distance from it is then
// w.block_distance. Its largest move joins RELXCC. False where an iterate
// beyond the limit ends the attempt.
bool settle_block(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T, std::int32_t number,
                  const char* routine) {
  w.block_distance = std::numeric_limits<double>::infinity();
  const bool with_lone = w.lone != nullptr && !w.lone->nodes.empty();
  if ((w.block == nullptr && !with_lone) || !(GLOR.RELXCA < 1.0e10)) return true;
  const std::vector<std::int32_t> none;
  const std::vector<std::int32_t>& block_nodes = w.block != nullptr ? w.block->nodes() : none;
  const std::vector<std::int32_t>& lone = with_lone ? w.lone->nodes : none;
  for (const std::vector<std::int32_t>* nodes : {&block_nodes, &lone}) {
    for (const std::int32_t i : *nodes) {
      if (!is_arithmetic_node(net, i)) return true;
    }
  }
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { for_each_masked_link(net, w.masks, i, f); };
  const double ceiling = joint_balance_ceiling(T, net.N, GLOR.TABS);
  const double within = settled_within(GLOR.RELXCA, w.coupling, w.hottest);
  BlockSettled s;
  s.distance = 0.0;
  if (w.block != nullptr) {
    s = settle_arithmetic_block(*w.block, T, GLOR.TABS, GLOR.STEFAN, within, load, links, [](std::int32_t) {},
                                ceiling, GLOR.RELXCA);
  }
  if (with_lone) {
    const BlockSettled l = settle_lone_nodes(*w.lone, T, GLOR.TABS, GLOR.STEFAN, within, load, links,
                                             [](std::int32_t) {}, ceiling, GLOR.RELXCA, radiating_balance);
    if (!(l.distance <= s.distance)) s.distance = l.distance;
    if (l.node != 0 && !(l.largest_move <= s.largest_move)) {
      s.largest_move = l.largest_move;
      s.node = l.node;
    }
  }
  w.block_distance = s.distance;
  if (s.node == 0) return true;
  if (exceeds(s.largest_move, GLOR.RELXCC)) {
    GLOR.RELXCC = s.largest_move;
    GLOI.NRLXCC = s.node;
  }
  for (const std::vector<std::int32_t>* nodes : {&block_nodes, &lone}) {
    for (const std::int32_t i : *nodes) {
      if (exceeds(T(i), kLimit) && w.limit.reached("SLFWBK", kLimitText, i, number, routine)) return false;
    }
  }
  return true;
}

// The distance of the nodes without capacitance from their joint balance:
// the block's where it measured it, otherwise arithmetic_group_distance.
double arithmetic_distance(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T) {
  if (w.block_distance < std::numeric_limits<double>::infinity()) return w.block_distance;
  const std::int32_t N = net.N;
  std::int32_t* rows = w.group_rows.data();
  std::int64_t count = 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (is_arithmetic_node(net, i)) rows[count++] = i;
  }
  const auto pairs = [&](std::int32_t j, auto&& visit) {
    const auto linear = [&](ConductorKind kind, Slice1<double> values, Slice1<Logical> flags) {
      net.for_each_pair(j, kind, [&](std::int32_t p, std::int32_t c) {
        if (c <= 0 || flags(c) == 0 || !w.masks.counts(p)) return;
        visit(p, values(c), false);
      });
    };
    linear(kGL, net.GL, w.masks.gl);
    linear(kGF, net.GF, w.masks.gf);
    net.for_each_pair(j, kGR, [&](std::int32_t p, std::int32_t c) {
      if (w.masks.gr(c) == 0 || !w.masks.counts(p)) return;
      visit(p, net.GR(c), true);
    });
  };
  return arithmetic_group_distance(net, rows, count, T.data(), pairs, w.group, GLOR.RELXCA);
}

// The step's balances solved for all its nodes at once (JointStep) from
// the state the passes left at NLOOP (solve_jointly). Stands, solved or
// rounded: RELXCC and the remaining error the distance still due, LOOPCT
// counting each correction. Failed: the passes' state put back. Without a
// block (no status-D node) the passes' state stands.
JointStepResult solve_step_jointly(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T) {
  JointStepResult stands;
  stands.outcome = JointOutcome::kStands;
  if (w.joint == nullptr || !(GLOR.RELXCA < 1.0e10)) return stands;
  const std::int32_t N = net.N;
  ArithmeticBlock& block = w.joint->block_for(net, [&](std::int32_t i) { return net.has_status(i, 'D'); });
  if (!block.available()) return stands;
  // Each node with capacitance is a row of the balance 2 C / dt (T0 - T) +
  // Q + forward + Q + backward(T) = 0.
  const double dt = GLOR.DTIMEU;
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { for_each_masked_link(net, w.masks, i, f); };
  for (const std::int32_t i : block.nodes()) {
    if (is_diffusion_node(net, i)) {
      hold_to_step_start(block, i, net.C(i), dt, net.heat_load(i), w.Tstart, GLOR.TABS, GLOR.STEFAN, links);
    } else {
      block.hold_to(i, 0.0, 0.0);
    }
  }
  w.joint->save(T);
  const JointStepResult r =
      solve_jointly(block, T, GLOR.TABS, GLOR.STEFAN, kSettled * GLOR.RELXCA, GLOR.RELXCA, load, links,
                    [](std::int32_t) {}, joint_balance_ceiling(T, N, GLOR.TABS), GLOR.RELXCA, true);
  if (r.outcome == JointOutcome::kFailed) {
    w.joint->restore(T);
    return r;
  }
  // Stands (the passes' state within RELXCA of the step's solution),
  // solved or rounded: the distance measured is the correction still due.
  w.remaining_error = r.distance;
  GLOR.RELXCC = r.distance;
  GLOI.NRLXCC = r.node;
  if (r.outcome == JointOutcome::kStands) return r;
  GLOI.LOOPCT += r.corrections;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (net.has_status(i, 'D') && exceeds(T(i), kLimit) && w.limit.reached("SLFWBK", kNodeLimitText, i, 1, "S4TCLC")) {
      break;
    }
  }
  return r;
}

}  // namespace

void S4LOP1(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const double dt = GLOR.DTIMEU;
  GLOI.LOOPCT = 1;
  GLOR.CSGMIN = SRLMAX();
  for (std::int32_t i = 1; i <= N; ++i) w.Tstart(i) = T(i);
  for (std::int32_t i = 1; i <= N; ++i) {
    if (!is_diffusion_node(net, i)) continue;
    double sumG = 0.0, sumGT = 0.0;
    S4GSUM(net, w.masks, i, GLOR.STEFAN, w.Tstart, GLOR.TABS, sumG, sumGT);
    const double C = net.C(i);
    const double T0 = w.Tstart(i);
    const double a = C / dt;
    w.forward(i) = sumGT - sumG * T0;
    T(i) = (net.heat_load(i) + sumGT + a * T0) / (a + sumG);
    if (exceeds(T(i), kLimit) && w.limit.reached("SLFWBK", kLimitText, i, 1, "S4LOP1")) return;
    if (!SMINRL(sumG) && C / sumG < GLOR.CSGMIN) {
      GLOR.CSGMIN = C / sumG;
      GLOI.NCSGMN = i;
    }
  }
  for (std::int32_t i = 1; i <= N; ++i) {
    if (!is_arithmetic_node(net, i)) continue;
    T(i) = arithmetic_balance(T(i), net.heat_load(i), balance_sums(net, w.masks, i, T));
    if (exceeds(T(i), kLimit) && w.limit.reached("SLFWBK", kLimitText, i, 2, "S4LOP1")) return;
  }
  settle_block(net, w, T, 2, "S4LOP1");
}

void S4NEWT(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  std::int32_t k = 0;
  // Whether this pass's moves follow the last pass's from where it left
  // the nodes: not in the first pass of an attempt, nor after an
  // extrapolation.
  bool moves_comparable = false;
  // Whether the attempt's passes stalled at rounding, or that left a node
  // below absolute zero, were measured jointly.
  bool measured_at_rounding = false, measured_below_zero = false;
  w.unconverged = false;
  LoopGuard guard("S4NEWT");
  for (;;) {
    guard.tick();
    GLOR.RELXCC = 0.0;
    ++k;
    ++GLOI.LOOPCT;
    // The distance to the step's solution, not the last change: a node held
    // by conductors much larger than C / dt moves little per pass while its
    // balance is still far off (remaining_error). A diffusion node's
    // correction times 1 + its coupling is the residual of its balance in K.
    // A node without capacitance has a coupling of 1: its balance moves by
    // at most the largest change of its neighbours.
    double residual = 0.0, coupling = 0.0, hottest = 0.0, tail = 0.0, largest_move = 0.0, settled = 0.0;
    const bool last_pass = GLOI.LOOPCT >= GLOI.NLOOP;
    for (std::int32_t j = 1; j <= N; ++j) w.pass_start(j) = T(j);
    const double dt = GLOR.DTIMEU;
    const double TABS = GLOR.TABS;
    for (std::int32_t j = 1; j <= N; ++j) {
      if (!net.has_status(j, 'D')) continue;
      ForwardBackwardNode n;
      n.node = j;
      n.C = net.C(j);
      n.Q = net.heat_load(j);
      n.T0 = w.Tstart(j);
      n.forward = w.forward(j);
      n.sums = balance_sums(net, w.masks, j, T);
      const double Ti = T(j) + TABS;
      const double v = update_node(n, dt, GLOI.NLOOP, T);
      if (exceeds(T(j), kLimit) && w.limit.reached("SLFWBK", kNodeLimitText, j, 1, "S4TCLC")) return;
      const double c = SMINRL(n.C) ? 1.0 : dt * (0.5 * n.sums.G + 2.0 * n.sums.R * Ti * Ti * Ti) / n.C;
      if (exceeds(v * (1.0 + c), residual)) residual = v * (1.0 + c);
      if (exceeds(c, coupling)) coupling = c;
      if (std::fabs(Ti) > hottest) hottest = std::fabs(Ti);
      const double move = T(j) - w.pass_start(j);
      if (n.sums.R > 0.0 && moves_comparable) {
        const double t = contraction_tail(move, w.last_move(j), 4.0 * kEpsilon * std::fabs(Ti));
        if (!(t <= tail)) tail = t;
      }
      if (last_pass) {
        // A move is rounding by the temperature as it is held (T, not
        // T + TABS): near absolute zero with TABS 273.15 a unit in the last
        // place of T is far more than one of T + TABS.
        const double held = std::fmax(std::fabs(Ti), std::fabs(T(j)));
        const double t = moves_comparable ? settled_tail(move, w.last_move(j), 256.0 * kEpsilon * held)
                                          : std::numeric_limits<double>::infinity();
        if (!(t <= settled)) settled = t;
      }
      if (!(std::fabs(move) <= largest_move)) largest_move = std::fabs(move);
      w.last_move(j) = move;
    }
    w.coupling = coupling;
    w.hottest = hottest;
    if (!settle_block(net, w, T, 1, "S4TCLC")) return;
    w.remaining_error = remaining_error(GLOR.RELXCC, coupling, residual, dampt(), hottest);
    if (!(tail <= w.remaining_error)) w.remaining_error = tail;
    // The same with changes and residuals within the rounding of the update
    // read as none: all that passes stalled at rounding can show.
    const double shown = std::fmax(remaining_error(GLOR.RELXCC, coupling, residual, dampt(), hottest, false), tail);
    // The residual bound never puts the error below RELXCC: it is formed
    // only where RELXCC itself is within RELXCA.
    if (!converged(w.remaining_error, GLOR.RELXCA) && !(GLOR.RELXCC > GLOR.RELXCA)) {
      const double by_residuals = residual_bound(net, w, T, lifts_weights(k, last_pass) ? kWeightLifts : 0);
      if (by_residuals < w.remaining_error) w.remaining_error = std::fmax(by_residuals, GLOR.RELXCC);
    }
    // The nodes without capacitance only where they are near the balance
    // they reach together: each one's last correction is its distance from
    // its own balance with its partners held, not from that.
    if (converged(w.remaining_error, GLOR.RELXCA)) {
      w.remaining_error = with_arithmetic_distance(w.remaining_error, arithmetic_distance(net, w, T), coupling);
    }
    if (converged(w.remaining_error, GLOR.RELXCA)) return;
    // Passes whose bound is within RELXCA only where the rounding of their
    // update reads as none: a node tied far beyond its capacitance may
    // still be its coupling times that rounding from its solution, or be at
    // it. Measured jointly once an attempt.
    const bool measured_jointly = w.joint != nullptr && GLOR.RELXCA < 1.0e10;
    const bool at_rounding = measured_jointly && !measured_at_rounding && converged(shown, GLOR.RELXCA);
    // Passes that have left a node below absolute zero by their eighth, as
    // in SLCRNC's S9NEWT: measured jointly once an attempt, ended where the
    // step's balances lie below absolute zero as well.
    const bool below_zero = measured_jointly && !measured_below_zero && !last_pass && !at_rounding &&
                            k >= kBelowZeroPasses && node_below_absolute_zero(T) != 0;
    // What the passes alone showed, as rounding or as the tail of their
    // moves: they stand where the joint measure fails.
    const auto shown_within = [&] {
      double judged = shown;
      // Only passes that have stalled at that rounding (as in S9NEWT).
      if (at_rounding && GLOR.RELXCC > kStalled * 4.0 * kEpsilon * hottest) return false;
      if (!at_rounding) {
        // Where the passes stop still contracting steadily, the tail of
        // their moves, and no node's own balance further off than RELXCA
        // (as in S9NEWT); a stalled iteration is not judged so.
        judged = std::fmax(std::fmax(std::fmax(settled, tail), GLOR.RELXCC), residual);
        if (!(largest_move > 4.0 * kEpsilon * hottest)) return false;
      }
      if (!converged(judged, GLOR.RELXCA)) return false;
      const double group = arithmetic_distance(net, w, T);
      if (!converged(group, GLOR.RELXCA)) return false;
      w.remaining_error = std::fmax(judged, group);
      return true;
    };
    if ((last_pass || at_rounding || below_zero) && measured_jointly) {
      // The step's distance from its solution, its balances measured
      // jointly, decides: within RELXCA the state stands, without a
      // FAILURE; further off the balances are solved jointly (where RELXCA
      // is below what their rounding allows, a WARNING once a run). Where
      // the joint measure fails, the passes' state stands where they
      // showed it within RELXCA as before; otherwise, at NLOOP, the attempt
      // is no state of the model. The tail of the passes' moves alone does
      // not judge a step the joint measure can: its ratio of two moves reads
      // rounding where a node tied far beyond its capacitance moves by a
      // part in 1e8 a pass (kept 235 x RELXCA off without a word).
      measured_at_rounding = measured_at_rounding || at_rounding;
      measured_below_zero = measured_below_zero || below_zero;
      const JointStepResult joint = solve_step_jointly(net, w, T);
      if (joint.outcome == JointOutcome::kRounded) w.joint->rounded("SLFWBK", joint, 3, "S4NEWT");
      if (joint.outcome != JointOutcome::kFailed || shown_within()) return;
      if (last_pass || (below_zero && joint.below_absolute_zero != 0)) {
        w.unconverged = true;
        // Balances that lie below absolute zero from passes that left a
        // node there: S4TIME takes the step again as one that leaves a node
        // below absolute zero.
        if (joint.below_absolute_zero == 0 || node_below_absolute_zero(T) == 0) {
          w.limit.unconverged("SLFWBK", joint.below_absolute_zero, GLOI.NRLXCC, 2, "S4NEWT");
        } else {
          w.limit.below_absolute_zero();
        }
        return;
      }
    } else if (last_pass) {
      // Without the joint measure the passes judge.
      w.unconverged = !shown_within();
      return;
    }
    S9EXTR(4, 1, k, N, GLOR.RELXCA, w.extrap_a, w.extrap_b, T);
    // An extrapolation that moved nodes breaks the pattern of their moves.
    moves_comparable = !(k % 4 == 0 && !(largest_move <= GLOR.RELXCA));
  }
}

double S4TCLC(const ForwardBackwardNode& n, Slice1<double> T) { return S4TCLC(n, GLOR.DTIMEU, GLOI.NLOOP, T); }

double S4TCLC(const ForwardBackwardNode& n, double step, std::int32_t loop_limit, Slice1<double> T) {
  const double size = update_node(n, step, loop_limit, T);
  if (exceeds(T(n.node), kLimit)) node_message_stops(kNodeLimitText, n.node, 1, "S4TCLC");
  return size;
}

namespace {

double update_node(const ForwardBackwardNode& n, double step, std::int32_t loop_limit, Slice1<double> T) {
  const double TABS = GLOR.TABS;
  const std::int32_t j = n.node;
  const NodeSums& s = n.sums;
  const double Ti = T(j) + TABS;
  double v = 0.0;
  if (!SMINRL(n.C)) {
    const double t = n.C / step;
    const double Cr = s.R * Ti * Ti * Ti;
    const double A = 0.5 * (s.GTabs + s.RT4 + n.forward) + n.Q + t * (n.T0 + TABS);
    v = (A - Ti * (0.5 * (s.G + Cr) + t)) / (2.0 * Cr + t + 0.5 * s.G);
    if (s.R > 0.0 && (v > 0.0 || Ti < 0.0)) {
      // The node's balance over the step: (t + G / 2) X + R X^4 / 2 = A.
      v = step_within_radiating_balance(Ti, v, A, t + 0.5 * s.G, 0.5 * s.R);
    }
  } else if (!SMINRL(s.G) && SMINRL(s.R)) {
    v = (n.Q + s.GTabs) / s.G - Ti;
  } else if (!SMINRL(s.G)) {
    // The inner iterates are damped, and their total change once more below.
    v = inner_newton(T(j), n.Q, s, loop_limit) - T(j);
  } else if (!SMINRL(s.R)) {
    v = std::sqrt(std::sqrt((n.Q + s.RT4) / s.R)) - Ti;
  } else {
    v = std::fabs(n.Q) > 1.0e-37 ? 1.0e20 : 0.0;
  }
  T(j) = T(j) + dampt() * v;
  const double size = std::fabs(v);
  if (exceeds(size, GLOR.RELXCC)) {
    GLOR.RELXCC = size;
    GLOI.NRLXCC = j;
  }
  return size;
}

}  // namespace

bool S4TIME(TransientFrame& frame, ForwardBackwardWork& w, double largest_change, ForwardBackwardCounts& counts,
            Slice1<double> T) {
  const double DTPMAX = dtpmax();
  const double dt = GLOR.DTIMEU;
  const bool relxca_missed = exceeds(GLOR.RELXCC, GLOR.RELXCA) || exceeds(w.remaining_error, GLOR.RELXCA);

  bool accept = true;
  if (exceeds(largest_change, DTPMAX)) {
    if (TransientFrame::step_may_be_rejected()) {
      accept = false;
    } else {
      ++counts.dtpmax;
    }
  }
  // Without any change DTPMAX sets no bound (of its sign): the other bounds decide.
  double candidate = GLOR.DTIMEI;
  if (DTPMAX < kFixedStep) {
    if (largest_change > 0.0) {
      candidate = DTPMAX * 0.95 * dt / largest_change;
    } else {
      candidate = DTPMAX < 0.0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
  }

  // A step that leaves a node below absolute zero is taken again at half
  // its length, or ends the run.
  if (accept && frame.retake_below_absolute_zero(T, "S4TIME")) {
    accept = false;
    candidate = 0.5 * dt;
  }
  if (accept) {
    if (w.unconverged) {
      SETERX("SLFWBK: Solution failed to converge for this time step@NLOOP count exceeded", 3, 2, "S4NEWT");
    }
    frame.after_step(w.limit.grown(dt, candidate), Timem::kMidpoint);
    if (relxca_missed) ++counts.relxca;
    return false;
  }
  frame.reject_step(candidate);
  GLOR.TIMEM = GLOR.TIMEO + GLOR.DTIMEU / 2.0;
  for (std::int64_t i = 1; i <= w.Tstart.size(); ++i) T(i) = w.Tstart(i);
  return true;
}

}  // namespace tna
