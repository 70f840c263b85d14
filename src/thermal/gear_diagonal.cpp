// The diagonal-Jacobian corrector of SLGRDJ: history term, diagonal and
// residual per node, the update with its convergence test and the
// divergence stop.
#include "thermal/gear_diagonal.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/edit.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/gear_corrector.h"
#include "thermal/gear_ties.h"

namespace tna {
namespace {

double& diagonal(const GearState& g, std::int64_t i) { return g.W(12 * std::int64_t{g.N} + i); }

// How many times the next correction a node may still be from the step's
// solution (see gear_diagonal_remaining_error). With tie groups solved, a
// group's node follows the held status-D nodes' errors at most one for one
// beside its own correction, and a held node's error takes in its grouped
// partners' as well: at most 2 (1 + coupling).
double remaining_factor(const GearState& g) {
  return g.tied ? 2.0 * (1.0 + g.coupling) : std::fmax(1.0, g.coupling);
}

// The largest correction of the pass among the nodes with capacitance, the
// ones a shorter step holds back; and what rounding leaves in a correction,
// 64 epsilon of the largest absolute temperature.
struct PassGrowth {
  double largest = 0.0, rounding = 0.0;
};
PassGrowth pass_growth(const ThermalNetwork& net, const GearState& g, Slice1<double> T) {
  PassGrowth p;
  double hottest = 0.0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    hottest = std::fmax(hottest, std::fabs(T(i) + GLOR.TABS));
    if (SMINDL(net.C(i))) continue;
    const double c = std::fabs(g.correction(i));
    if (!(c <= p.largest)) p.largest = c;
  }
  p.rounding = 64.0 * std::numeric_limits<double>::epsilon() * hottest;
  return p;
}

// Whether the attempt gives up for a shorter step after a pass whose largest
// correction of a node with capacitance keeps it from converging: where that
// correction grew over the last pass and, from the third pass on, over the
// last two, or at the second pass more than doubled (a single growth may be
// a correction passing from node to node, where a node without capacitance
// or a tie group moved, and a step given up for it would be given up at
// every length not far shorter than the network needs), or where it
// shrinks so slowly over the last two passes that the passes left to NLOOP
// cannot bring it within RELXCA (the NLOOP FATAL would end the run instead).
bool gives_up(const PassGrowth& p, double previous, double before, const GearState& g) {
  const double remaining = p.largest * remaining_factor(g);
  if (!(remaining > GLOR.RELXCA)) return false;
  if (p.largest > previous + p.rounding) {
    if (!(previous < 1.0e11) || (before < 1.0e11 ? p.largest > before + p.rounding : p.largest > 2.0 * previous)) {
      return true;
    }
  }
  if (!(before < 1.0e11) || !(p.largest > p.rounding)) return false;
  const double ratio = std::sqrt(p.largest / before);
  if (!(ratio < 1.0)) return false;
  const double passes = std::log(remaining / GLOR.RELXCA) / -std::log(ratio);
  return !(passes <= GLOI.NLOOP - GLOI.LOOPCT);
}

}  // namespace

void S6JINT(const ThermalNetwork& net, GearState& g) { gear_history_term(net, g, true); }

void S6JCLC(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  g.unbalanced = 0;
  g.coupling = 0.0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    const double Ti = T(i) + GLOR.TABS;
    const double aC = g.alpha * net.C(i);
    double coupled = 0.0;  // the slopes of the flows towards the status-D partners
    // A conductor from the node to itself (tied nodes) is left out: its
    // slope on the diagonal, which a full row cancels by its partner's,
    // would hold every correction of the node back.
    const GearBalance b = gear_node_balance(
        net, i, T, GLOR.TABS, GLOR.STEFAN, "S6JCLC",
        [&](std::int32_t j, double slope) {
          if (net.has_status(j, 'D')) coupled -= slope;
        },
        false, true);
    diagonal(g, i) = aC + b.diagonal;
    g.row_form(i) = 0;
    g.node_coupling(i) = std::numeric_limits<double>::infinity();
    if (!SMINDL(aC)) {
      const double coupling = coupled / aC;
      g.node_coupling(i) = coupling;
      if (!(coupling <= g.coupling)) g.coupling = coupling;
    }
    const double Q = gear_heat_load(net, i);
    if (SMINDL(net.C(i)) && b.sumR >= 1.0e-37) {
      // A radiating node without capacitance goes to its own balance with
      // its partners held, the root above absolute zero of its quartic: one
      // Newton step from below the balance lands far above it (a warm
      // partner's heat over the slope at the node's own temperature), and
      // the nodes it radiates to follow it there. Where nothing sends it
      // heat (no load, every partner at absolute zero) its balance is
      // absolute zero, which Newton's steps on Ti^4 only approach by a
      // quarter of the distance a pass.
      const double a = Q + b.sumGT + b.sumRT4;
      if (a >= 0.0) {
        diagonal(g, i) = 1.0;
        g.correction(i) = radiating_balance(a, b.sumG, b.sumR) - Ti;
        g.row_form(i) = 1;
        continue;
      }
    }
    if (SMINDL(diagonal(g, i))) diagonal(g, i) = gear_secant_diagonal(net, i, aC, T);
    if (SMINDL(diagonal(g, i))) {
      // Radiation alone to partners at absolute zero: the node's own balance.
      const GearOwnBalance own = gear_own_balance(b, Q, Ti);
      if (own.joined) {
        g.row_form(i) = -1;
        diagonal(g, i) = 1.0;
        g.correction(i) = own.correction;
        if (!own.balanced && g.unbalanced == 0) g.unbalanced = i;
        continue;
      }
    }
    g.correction(i) = (g.history_term(i) - Ti) * aC + Q + b.flows(Ti);
  }
}

double gear_diagonal_remaining_error(const GearState& g) { return GLOR.RELXCC * remaining_factor(g); }

double gear_arithmetic_remaining_error(const GearState& g) {
  const double last = g.arithmetic[0], previous = g.arithmetic[1], before = g.arithmetic[2];
  if (last == 0.0) return 0.0;
  if (!(previous > 0.0)) return std::numeric_limits<double>::infinity();
  double ratio = last / previous;
  if (before > 0.0) ratio = std::fmax(ratio, std::sqrt(last / before));
  if (!(ratio < 1.0)) return std::numeric_limits<double>::infinity();
  return last * ratio / (1.0 - ratio);
}

namespace {

// What one pass's test decided.
enum class Verdict {
  kGoOn,        // another pass
  kDone,        // converged, or unconverged for a shorter step, or FATAL
  kRebalanced,  // the nodes without capacitance were put at their joint balance: another pass
};

// The links of the correctors' balances as ArithmeticBlock takes them:
// f(partner, G, GR) for each active conductor of node i to another node
// (GF only at its receiving end).
auto gear_block_links(const ThermalNetwork& net, LoopGuard& guard) {
  return [&net, &guard](std::int32_t i, auto&& f) {
    for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
      guard.tick();
      if (j > net.N || j == i) return;
      if (kind == kGR) {
        if (net.GR_act(c) == "A") f(j, 0.0, net.GR(c));
      } else if (kind == kGL) {
        if (net.GL_act(c) == "A") f(j, net.GL(c), 0.0);
      } else if (c > 0 && net.GF_act(c) == "A") {
        f(j, net.GF(c), 0.0);
      }
    });
  };
}

// Whether a status-D node lies more than RELXCA below absolute zero.
bool below_absolute_zero(const ThermalNetwork& net, const GearState& g, Slice1<double> T) {
  if (SDUNDF(GLOR.TABS)) return false;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (net.has_status(i, 'D') && T(i) + GLOR.TABS < -GLOR.RELXCA) return true;
  }
  return false;
}

// The Newton correction of the block of nodes without capacitance at T, the
// others held at T, with the flows of the corrector's own balance.
// A correction beyond ceiling, or a node of the block within RELXCA of
// absolute zero, takes the secant conductances of radiation.
ArithmeticBlock::Correction joint_balance(const ThermalNetwork& net, ArithmeticBlock& block, Slice1<double> T,
                                          double ceiling) {
  LoopGuard guard("S6CONV");
  const auto load = [&](std::int32_t i) { return gear_heat_load(net, i); };
  return block.measure(T, GLOR.TABS, GLOR.STEFAN, load, gear_block_links(net, guard), ceiling, GLOR.RELXCA);
}

Verdict converge(const ThermalNetwork& net, GearState& g, Slice1<double> T, ArithmeticBlock* block) {
  // The largest correction of a node without capacitance, none where it is
  // within rounding of the temperatures: of every node, as a node's balance
  // sums flows from boundaries as well (a node near absolute zero tied to a
  // warm boundary is corrected by rounding of that boundary's flows).
  double arithmetic = 0.0, hottest = 0.0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    hottest = std::fmax(hottest, std::fabs(T(i) + GLOR.TABS));
    if (!net.has_status(i, 'D')) continue;
    const double c = std::fabs(g.correction(i));
    if (SMINDL(net.C(i)) && !(c <= arithmetic)) arithmetic = c;
  }
  if (arithmetic <= 64.0 * std::numeric_limits<double>::epsilon() * hottest) arithmetic = 0.0;
  g.arithmetic[2] = g.arithmetic[1];
  g.arithmetic[1] = g.arithmetic[0];
  g.arithmetic[0] = std::isnan(arithmetic) ? std::numeric_limits<double>::infinity() : arithmetic;
  gear_apply_corrections(net, g, true, T);
  const double remaining = gear_diagonal_remaining_error(g);
  // Corrections of the nodes without capacitance within RELXCA whose series
  // bounds nothing: a group of them joined to each other far more strongly
  // than to the rest (a pair tied by GL 10 and held by radiation alone near
  // absolute zero) creeps towards its balance by a few units in the last
  // place a pass. Their joint balance is then taken where it is further than
  // RELXCA, but says nothing of convergence.
  const bool series_within = gear_arithmetic_remaining_error(g) <= GLOR.RELXCA;
  const bool creeping = !series_within && GLOR.RELXCC <= GLOR.RELXCA && GLOI.LOOPCT < GLOI.NLOOP;
  if (remaining <= GLOR.RELXCA && (series_within || creeping) && g.unbalanced == 0) {
    // The series of the last corrections can understate what is left where
    // nodes without capacitance converge slowly together (joined to each
    // other more strongly than to the rest, the largest correction passing
    // from node to node): their joint balance says it. A correction that is
    // not trusted (radiation near absolute zero) leaves the series to judge.
    // Nor is it asked where the passes have settled below absolute zero:
    // the joint balance holds its nodes at absolute zero, the passes take
    // them back to their partners, and the step is judged (and taken again
    // shorter) by S5CHCK instead.
    const bool measured =
        block != nullptr && block->available() && GLOR.RELXCA < 1.0e10 && !below_absolute_zero(net, g, T);
    if (!measured && !creeping) {
      g.converged = 1;
      return Verdict::kDone;
    }
    const double ceiling = 1.0e3 * std::fmax(hottest, 1.0);
    ArithmeticBlock::Correction c;
    if (measured) c = joint_balance(net, *block, T, ceiling);
    if (c.trusted) g.joint_distance = c.largest > GLOR.RELXCA ? c.largest : 0.0;
    if (!c.trusted || c.largest <= GLOR.RELXCA) {
      if (!creeping) {
        g.converged = 1;
        return Verdict::kDone;
      }
    } else {
      g.converged = 0;
      // A Newton correction a thousand times beyond the hottest temperature
      // is not applied: from near absolute zero the tangent slopes of
      // radiation all but vanish, and its step is no measure of the balance.
      // Nor is the attempt converged: it ends for a shorter step.
      if (!(c.largest <= ceiling)) {
        if (!creeping) return Verdict::kDone;
      } else if (GLOI.LOOPCT < GLOI.NLOOP) {
        block->apply(T);
        g.joint_distance = 0.0;  // taken
        g.arithmetic[0] = c.largest;
        g.arithmetic[1] = g.arithmetic[2] = -1.0;
        return Verdict::kRebalanced;
      }
    }
  }
  g.converged = 0;
  // Corrections within RELXCA that leave more than RELXCA to go: the nodes
  // with capacitance are coupled too strongly for the step. At NLOOP, or
  // sooner where even ten times the passes left could not contract the
  // remaining error to RELXCA (by coupling / (1 + coupling) a pass), the
  // attempt ends unconverged and a shorter step (S5CHCK) converges instead.
  if (GLOR.RELXCC <= GLOR.RELXCA && remaining > GLOR.RELXCA && g.unbalanced == 0) {
    const double passes = (1.0 + g.coupling) * std::log(remaining / GLOR.RELXCA);
    if (GLOI.LOOPCT >= GLOI.NLOOP || !(passes < 10.0 * (GLOI.NLOOP - GLOI.LOOPCT))) return Verdict::kDone;
  }
  if (GLOI.LOOPCT < GLOI.NLOOP) return Verdict::kGoOn;
  if (std::isfinite(GLOR.RELXCC) && g.unbalanced != 0) {
    gear_no_balance("SLGRDJ", "S6CONV", g.unbalanced);
  } else if (g.passes_swing()) {
    // Loads that the passes still switch back and forth, on a step that
    // cannot be shortened: no corrector converges on it, SLGEAR's neither.
    gear_convergence_fails("SLGRDJ", "S6CONV");
  } else {
    // What the passes left, and the corrector that solves the step jointly.
    SETERX("SLGRDJ: Failed to converge within NLOOP iterations@Its node-by-node passes left a correction of " +
               edit_1PE(GLOR.RELXCC, 9, 3) + " K and a remaining error of " +
               edit_1PE(std::fmax(std::fmax(remaining, gear_arithmetic_remaining_error(g)), g.joint_distance), 9, 3) +
               " K against RELXCA " +
               edit_1PE(GLOR.RELXCA, 9, 3) + " K in a step of " + edit_1PE(GLOR.DTIMEU, 9, 3) +
               " s; SLGEAR solves each step with the network's Jacobian",
           4, 1, "S6CONV");
  }
  return Verdict::kDone;
}

}  // namespace

bool S6CONV(const ThermalNetwork& net, GearState& g, Slice1<double> T, ArithmeticBlock* block) {
  return converge(net, g, T, block) == Verdict::kDone;
}

ArithmeticBlock gear_arithmetic_block(const ThermalNetwork& net) {
  return ArithmeticBlock(net, [&](std::int32_t i) { return net.has_status(i, 'D') && SMINDL(net.C(i)); });
}

double gear_settle_cold_nodes(const ThermalNetwork& net, ArithmeticBlock& block, Slice1<double> T) {
  if (!block.available() || !(GLOR.RELXCA < 1.0e10)) return std::numeric_limits<double>::infinity();
  LoopGuard guard("S5CHCK");
  const auto load = [&](std::int32_t i) { return gear_heat_load(net, i); };
  return settle_arithmetic_block(block, T, GLOR.TABS, GLOR.STEFAN, kSettled * GLOR.RELXCA, load,
                                 gear_block_links(net, guard), [](std::int32_t) {},
                                 joint_balance_ceiling(T, net.N, GLOR.TABS), GLOR.RELXCA)
      .distance;
}

void S6CORR(const ThermalNetwork& net, GearState& g, Slice1<double> T, ArithmeticBlock* block, TieGroups* ties) {
  GLOI.LOOPCT = 0;
  g.converged = 0;
  g.tied = false;
  g.joint_distance = 0.0;
  for (double& a : g.arithmetic) a = -1.0;
  // The largest corrections of the nodes with capacitance in the last two
  // passes; the first pass is compared with 1e11.
  double previous = 1.0e11, before = 1.0e11;
  LoopGuard guard("S6CORR");
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    V10001();
    if (gear_attempt_swings(net, g)) return;
    // A thermostat the pass's temperatures switched (the first time in the
    // attempt) changes the loads the corrections answer to: their growth at
    // this pass is no sign that the passes diverge, and the next pass is
    // compared with this one afresh.
    const bool switched = g.thermostat_switched && !g.thermostats_swung;
    S6JINT(net, g);
    S6JCLC(net, g, T);
    for (std::int32_t i = 1; i <= g.N; ++i) {
      if (!net.has_status(i, 'D')) {
        g.correction(i) = 0.0;
      } else if (SMINDL(diagonal(g, i))) {
        gear_singular_matrix("SLGRDJ", "S6CORR", i);  // no balance to solve for the node: the run ends
        return;
      } else {
        g.correction(i) = g.correction(i) / diagonal(g, i);
      }
    }
    if (ties != nullptr) {
      // Passes that have not converged by kPlainPasses (half NLOOP where
      // that is fewer) turn the tie groups on for the rest of the run; the
      // groups are formed at the first pass they take part in.
      bool fresh = GLOI.LOOPCT == 1;
      if (g.tie_groups == 0 && GLOI.LOOPCT > std::min(kPlainPasses, GLOI.NLOOP / 2)) {
        g.tie_groups = 1;
        fresh = true;
        previous = before = 1.0e11;
        for (double& a : g.arithmetic) a = -1.0;
      }
      if (g.tie_groups != 0) {
        if (fresh) ties->form(net, g, T);
        g.tied = ties->solve(net, g, T);
      }
    }
    const Verdict verdict = converge(net, g, T, block);
    if (verdict == Verdict::kRebalanced) {
      // The nodes with capacitance now answer to the block's new
      // temperatures: their next correction is compared afresh.
      previous = before = 1.0e11;
      continue;
    }
    bool done = verdict == Verdict::kDone;
    // The NLOOP test came first; a growing correction gives up the attempt,
    // so that the step is taken again shorter. Only the nodes with
    // capacitance count, and only while their correction keeps the pass
    // from converging: a shorter step holds them nearer their last state,
    // but leaves a node without capacitance as free as before, and a step
    // shortened for its sake would be shortened to nothing. A growth within
    // rounding (a node following another by the same correction) is none.
    const PassGrowth p = pass_growth(net, g, T);
    if (!std::isfinite(GLOR.RELXCC) || (!switched && gives_up(p, previous, before, g))) {
      done = true;
    } else {
      // With tie groups a pass may move the nodes without capacitance and
      // the groups far (from their start to their balance at the first
      // pass), and the nodes with capacitance answer in the next: their
      // growth is judged against the whole pass's largest correction.
      before = switched ? 1.0e11 : previous;
      previous = g.tied ? std::fmax(p.largest, GLOR.RELXCC) : p.largest;
    }
    if (done) return;
  }
}

}  // namespace tna
