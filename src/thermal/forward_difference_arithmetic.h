// The joint heat balance of the nodes without capacitance of an explicit or
// modal step, every other node held. The sweeps that move one node at a time
// to its own balance contract slowly where such nodes are joined to each
// other far more strongly than to the rest (a chain tied by GL 1e9 W/K that
// reaches a held node through 1e-3 W/K), and the last sweep's change then says
// nothing of how far they still are from balance. ArithmeticBlock measures
// that distance directly: the correction that the linear system of the block
// gives, its matrix the derivative of the nodes' net inflows (radiation by 4
// STEFAN GR Ti^3), so that for a network of linear conductors it is the
// remaining error itself and for radiation one Newton step. Each column's
// diagonal word is its node's conductance to the held nodes plus the other
// words of the column, negated; the elimination adds positive terms only
// (each pivot the sum of its column's remaining words and held conductance),
// so that a pivot of 1e-3 under ties of 1e9 W/K keeps its digits. Blocks of
// up to kLargestBlock nodes are solved;
// the work is m x m words, taken once per call.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <limits>

#include "platform/array1.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "thermal/thermal_network.h"

namespace tna {

class ArithmeticBlock {
 public:
  static constexpr std::int32_t kLargestBlock = 500;

  // The block of the nodes i (1 .. N) for which arithmetic(i) holds.
  template <class IsArithmetic>
  ArithmeticBlock(const ThermalNetwork& net, IsArithmetic&& arithmetic) : row_of_(net.N, 0) {
    for (std::int32_t i = 1; i <= net.N; ++i) {
      if (arithmetic(i)) node_.push_back(i);
    }
    if (node_.empty() || node_.size() > static_cast<std::size_t>(kLargestBlock)) return;
    for (std::size_t r = 0; r < node_.size(); ++r) row_of_[node_[r] - 1] = static_cast<std::int32_t>(r + 1);
    const std::size_t m = node_.size();
    k_.assign(m * m, 0.0);
    held_.assign(m, 0.0);
    b_.assign(m, 0.0);
    x_.assign(m, 0.0);
    saved_.assign(m, 0.0);
    step_.assign(m, 0.0);
    available_ = true;
  }

  // False when there are no such nodes or more than kLargestBlock.
  bool available() const { return available_; }

  // What a correction found: the largest change it makes to a node (after a
  // node it would take below absolute zero is put at absolute zero instead)
  // and that node. solved is false when the system has no positive pivots (a
  // group of such nodes joined to no held node, a negative conductance), and
  // trusted false when Newton's method does not converge from the state
  // measured (radiation near absolute zero): no distance was measured then.
  struct Correction {
    bool solved = false;
    bool trusted = false;
    double largest = 0.0;
    std::int32_t node = 0;
  };

  // The correction at the temperatures T (TABS added for radiation), kept
  // for apply. load(i) is node i's heat load; links(i, f) calls f(partner, g,
  // r) for each active conductor of node i to a partner that takes part, g
  // its linear (GL, GF) and r its radiative (GR) conductance. The corrected
  // state is measured again: the correction is trusted when the one due
  // there is less than half of it (Newton's method converging), or when
  // either is within the rounding of the temperatures (1e-12 of the
  // largest); where the derivatives give none that is, at least the
  // secant conductances. T is left as it was.
  template <class Load, class Links>
  Correction measure(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links) {
    Correction c;
    if (!available_) return c;
    for (const bool floor : {false, true}) {
      c = measure(T, TABS, STEFAN, load, links, floor);
      if (c.trusted) break;
    }
    return c;
  }

  // Puts the block's nodes at the temperatures the last correction measured
  // (solved) was measured at, corrected.
  void apply(Slice1<double> T) const {
    for (std::size_t r = 0; r < node_.size(); ++r) T(node_[r]) = saved_[r] + step_[r];
  }

 private:
  // The correction with the derivative of each radiative flow (floor: at
  // least its secant conductance, which is not zero where the partner is
  // warm), measured again at the corrected state; its distance is largest /
  // (1 - the ratio of the second correction to it).
  template <class Load, class Links>
  Correction measure(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, bool floor) {
    Correction c;
    if (!solve(T, TABS, STEFAN, load, links, floor)) return c;
    c.solved = true;
    const std::size_t m = node_.size();
    for (std::size_t r = 0; r < m; ++r) {
      const std::int32_t i = node_[r];
      saved_[r] = T(i);
      step_[r] = x_[r];
      if (!(std::fabs(x_[r]) <= c.largest)) {
        c.largest = std::fabs(x_[r]);
        c.node = i;
      }
    }
    // Corrections within the rounding of the temperatures are none.
    double scale = 1.0;
    for (std::size_t r = 0; r < m; ++r) scale = std::max(scale, std::fabs(saved_[r] + TABS));
    const double rounding = 1.0e-12 * scale;
    if (c.largest <= rounding) {
      c.trusted = true;
      return c;
    }
    apply(T);
    if (solve(T, TABS, STEFAN, load, links, floor)) {
      double next = 0.0;
      for (std::size_t r = 0; r < m; ++r) next = std::max(next, std::fabs(x_[r]));
      const double ratio = next / c.largest;
      if (next <= rounding) {
        c.trusted = true;
      } else if (ratio < 0.5) {
        c.trusted = true;
        c.largest /= 1.0 - ratio;
      }
    }
    for (std::size_t r = 0; r < m; ++r) T(node_[r]) = saved_[r];
    return c;
  }

  // The correction at T into x_, a node it would take below absolute zero
  // put at absolute zero instead; false when the system has no positive
  // pivots or a word is not finite.
  template <class Load, class Links>
  bool solve(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, bool floor) {
    clear();
    const std::int32_t m = static_cast<std::int32_t>(node_.size());
    for (std::int32_t r = 0; r < m; ++r) {
      const std::int32_t i = node_[r];
      const double Ti = T(i) + TABS;
      const double ti = Ti > 0.0 ? Ti : 0.0;
      double flow = load(i);
      bool finite_links = true;
      links(i, [&](std::int32_t p, double g, double gr) {
        if (p == i) return;
        const double Tj = T(p) + TABS;
        const double s = STEFAN * gr;
        flow += g * (Tj - Ti) + s * ((Tj * Tj) * (Tj * Tj) - (Ti * Ti) * (Ti * Ti));
        // The derivative of this flow by Ti, in column r: on the diagonal,
        // and negated in the partner's row.
        const double tj = Tj > 0.0 ? Tj : 0.0;
        const double k = g + s * (floor ? std::max(4.0 * (ti * ti * ti), (ti * ti + tj * tj) * (ti + tj))
                                        : 4.0 * (ti * ti * ti));
        if (!(k >= 0.0)) finite_links = false;
        const std::int32_t q = p >= 1 && p <= static_cast<std::int32_t>(row_of_.size()) ? row_of_[p - 1] : 0;
        if (q == 0) {
          held_[r] += k;
        } else {
          k_[static_cast<std::size_t>(q - 1) * m + r] += k;
        }
      });
      if (!finite_links || !std::isfinite(flow)) return false;
      b_[r] = flow;
    }
    if (!eliminate()) return false;
    for (std::int32_t r = 0; r < m; ++r) {
      const std::int32_t i = node_[r];
      if (T(i) + x_[r] + TABS < 0.0) x_[r] = -TABS - T(i);
    }
    return true;
  }
  void clear();
  // Solves the block for x_ from b_; false on a pivot that is not positive
  // and finite.
  bool eliminate();

  std::vector<std::int32_t> node_;    // the block's nodes in row order
  std::vector<std::int32_t> row_of_;  // 1-based row of each node, 0 outside the block
  std::vector<double> k_;             // the off-diagonal words, negated, row by row
  std::vector<double> held_;          // each column's conductance to held nodes, then the pivots
  std::vector<double> b_, x_;         // the flows into each row, then the correction
  std::vector<double> saved_, step_;  // the temperatures the correction was measured at, and it
  bool available_ = false;
};

// The change that one Newton step of a node's balance Q + sumGTabs + sumRT4 -
// sumG Ti - sumR Ti^4 = 0 makes from T (Ti = T + TABS, both sums present),
// limited to the lower of the temperatures that GL and GF alone or radiation
// alone would balance the inflow at absolute zero with: the balance lies
// below both, and from there Newton's method comes down to it without
// passing it, where a step from far below it may pass it by orders of
// magnitude.
double bounded_newton_change(double sumG, double sumGTabs, double sumR, double sumRT4, double Q, double T,
                             double TABS);

// The FAILURE text for nodes without capacitance left out of balance after
// NLOOP passes, their last correction `left` K, for the driver named; the
// node's reference follows it.
std::string unbalanced_text(std::string_view driver, double left, double RELXCA);

// Passes over the nodes without capacitance until they are in balance
// within RELXCA or `limit` passes were made, LOOPCT counting them: sweep()
// moves each node to its own balance (setting RELXCC and NRLXCC to its largest
// change). Without a block, or with RELXCA of 1e10 or more (no tolerance), the
// sweeps alone as the method has them: until RELXCC <= RELXCA or the limit.
// With one, a last change within RELXCA, or sweeps that no longer halve it, is
// judged by the block's correction: within RELXCA the state stands as the
// sweeps left it; beyond it the correction is a pass of its own and the
// sweeps go on; a correction that is not trusted leaves them to the
// method's own test. Where the limit ends the passes, RELXCC and NRLXCC are
// the last pass's change or the correction still due, whichever is larger. Returns true when the nodes were left in balance
// within RELXCA (or no tolerance was set).
template <class Sweep, class Load, class Links>
bool balance_arithmetic_nodes(ArithmeticBlock* block, std::int64_t limit, Sweep&& sweep, Slice1<double> T,
                              double TABS, double STEFAN, Load&& load, Links&& links) {
  const double RELXCA = GLOR.RELXCA;
  const bool judged = block != nullptr && block->available() && RELXCA < 1.0e10;
  LoopGuard guard("balance_arithmetic_nodes");
  GLOI.LOOPCT = 0;
  double last = std::numeric_limits<double>::infinity();
  // After a correction that was not trusted, slow sweeps go on alone for a
  // number of passes that doubles with each such correction.
  std::int64_t alone = 0, backoff = 1;
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    sweep();
    const bool within = GLOR.RELXCC <= RELXCA;
    const bool slow = --alone < 0 && !(GLOR.RELXCC <= 0.5 * last);
    last = GLOR.RELXCC;
    if (!judged || (!within && !slow && GLOI.LOOPCT < limit)) {
      if (within || GLOI.LOOPCT >= limit) return within || !(RELXCA < 1.0e10);
      continue;
    }
    ArithmeticBlock::Correction c = block->measure(T, TABS, STEFAN, load, links);
    if (!c.trusted) {
      if (within || GLOI.LOOPCT >= limit) return within;
      alone = backoff;
      backoff *= 2;
      continue;
    }
    if (within && c.largest <= RELXCA) return true;
    if (GLOI.LOOPCT >= limit) {
      if (!(c.largest <= GLOR.RELXCC)) {
        GLOR.RELXCC = c.largest;
        GLOI.NRLXCC = c.node;
      }
      return c.largest <= RELXCA;
    }
    block->apply(T);
    ++GLOI.LOOPCT;
    GLOR.RELXCC = c.largest;
    GLOI.NRLXCC = c.node;
    last = std::numeric_limits<double>::infinity();
    if (GLOI.LOOPCT >= limit) {
      c = block->measure(T, TABS, STEFAN, load, links);
      if (!c.trusted) return GLOR.RELXCC <= RELXCA;
      if (!(c.largest <= GLOR.RELXCC)) {
        GLOR.RELXCC = c.largest;
        GLOI.NRLXCC = c.node;
      }
      return c.largest <= RELXCA;
    }
  }
}

}  // namespace tna
