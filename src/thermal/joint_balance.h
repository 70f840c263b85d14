// The joint heat balance of the nodes without capacitance of a step, every
// other node held. The sweeps that move one node at a time to its own
// balance contract slowly where such nodes are joined to each other far more
// strongly than to the rest (a chain tied by GL 1e9 W/K that reaches a held
// node through 1e-3 W/K, a board of copper planes), and the last sweep's
// change then says nothing of how far they still are from balance.
// ArithmeticBlock measures that distance directly: the correction that the
// linear system of the block gives, its matrix the derivative of the nodes'
// net inflows (radiation by 4 STEFAN GR Ti^3), so that for a network of
// linear conductors it is the remaining error itself and for radiation one
// Newton step. Each column's diagonal word is its node's conductance to the
// held nodes plus the other words of the column, negated; the elimination
// adds positive terms only (each pivot the sum of its column's remaining
// words and held conductance), so that a pivot of 1e-3 under ties of 1e9 W/K
// keeps its digits. The elimination is sparse and supernodal, in a
// fill-reducing order (BalanceFactor): the pattern is taken from the
// conductors the first call meets and analysed once (again only where a
// later call meets a pair outside it), the values factorised where they
// changed since the last call; nothing is allocated from call to call. While
// the links are held, a state measured again where the last measurement
// looked (Newton's next iterate) is not assembled or solved again, and a
// correction that the system's row sums bound within the rounding of the
// temperatures is taken as none without a factorisation.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <limits>

#include "platform/array1.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "thermal/absolute_zero_slack.h"
#include "thermal/balance_factor.h"
#include "thermal/thermal_network.h"

namespace tna {

class ArithmeticBlock {
 public:
  // The block of the nodes i (1 .. N) for which arithmetic(i) holds.
  template <class IsArithmetic>
  ArithmeticBlock(const ThermalNetwork& net, IsArithmetic&& arithmetic) : row_of_(net.N, 0) {
    for (std::int32_t i = 1; i <= net.N; ++i) {
      if (arithmetic(i)) node_.push_back(i);
    }
    if (node_.empty()) return;
    for (std::size_t r = 0; r < node_.size(); ++r) row_of_[node_[r] - 1] = static_cast<std::int32_t>(r + 1);
    const std::size_t m = node_.size();
    held_.assign(m, 0.0);
    b_.assign(m, 0.0);
    x_.assign(m, 0.0);
    saved_.assign(m, 0.0);
    step_.assign(m, 0.0);
    available_ = true;
  }

  // False when there are no such nodes.
  bool available() const { return available_; }

  // The block's nodes, in row order.
  const std::vector<std::int32_t>& nodes() const { return node_; }

  // The block as the implicit step of a transient: node i, one with
  // capacitance, is also joined by g (W/K, its capacitance over a part of
  // the step) to the held temperature anchor that the step's start gives
  // it, so that its row is the balance of its step, g (anchor - T) plus its
  // net inflow, and the block's correction is the step's Newton correction.
  // Rows never given one have none.
  // anchor_rounding (W) is the rounding g anchor carries from the flows it
  // was formed from (measure_rounding).
  void hold_to(std::int32_t i, double g, double anchor, double anchor_rounding = 0.0) {
    if (capacity_.empty()) {
      capacity_.assign(node_.size(), 0.0);
      anchor_.assign(node_.size(), 0.0);
      anchor_rounding_.assign(node_.size(), 0.0);
    }
    const std::size_t r = static_cast<std::size_t>(row_of_[i - 1] - 1);
    assembled_.valid = false;
    capacity_[r] = g;
    anchor_[r] = anchor;
    anchor_rounding_[r] = anchor_rounding;
  }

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
    // The least absolute temperature the correction aimed a node at before
    // it was put at absolute zero instead (below zero: the balance the block
    // reaches from there lies below absolute zero), and that node.
    double lowest = std::numeric_limits<double>::infinity();
    std::int32_t lowest_node = 0;
    // Where asked for (measure_rounding): how far from the block's balance
    // the rounding of its balances may leave a state whose correction is
    // none. A conductor between two nodes of the block carries the same
    // flow, rounded or not, out of the one and into the other: its rounding
    // moves the two apart by about a unit in the last place of their
    // temperatures, not the block from its balance. The loads, the flows
    // from held nodes and the terms of hold_to (with the rounding given for
    // the anchor) are not so balanced: J^-1 (no negative words) applied to
    // each row's rounding of those bounds where they leave it. A cluster at
    // 1e5 K whose start flows are differences of terms of 1e13 W, held by a
    // tenth of a W/K, is uncertain by a tenth of a kelvin.
    double rounding = 0.0;
  };

  // While on, a node the corrections aim below absolute zero by no more
  // than the frame's slack is left there (clamp_at_absolute_zero).
  void within_absolute_zero_slack(bool on) {
    zero_slack_ = on;
    assembled_.valid = false;
  }

  // Whether a node of the block lies within cold of absolute zero (T + TABS
  // <= cold).
  bool has_node_within(Slice1<double> T, double TABS, double cold) const {
    for (const std::int32_t i : node_) {
      if (T(i) + TABS <= cold) return true;
    }
    return false;
  }

  // Each later measure also gives Correction::rounding.
  void measure_rounding() {
    assembled_.valid = false;
    rounding_wanted_ = true;
    rounding_.assign(node_.size(), 0.0);
  }

  // The correction at the temperatures T (TABS added for radiation), kept
  // for apply. load(i) is node i's heat load; links(i, f) calls f(partner, g,
  // r) for each active conductor of node i to a partner that takes part, g
  // its linear (GL, GF) and r its radiative (GR) conductance. The corrected
  // state is measured again: the correction is trusted when the one due
  // there is smaller than it (Newton's method converging), or when
  // either is within the rounding of the temperatures (1e-12 of the
  // largest); where the derivatives give none that is, at least the
  // secant conductances. So too where the derivatives' correction is larger
  // than ceiling, or a node of the block lies within cold of absolute zero:
  // there the slopes of radiation all but vanish, and Newton's method
  // contracts from far beyond any balance, or barely moves a node whose
  // balance radiation alone sets. With cold_nodes_only, where the
  // derivatives' correction is trusted and within ceiling, only the nodes
  // within cold take the secant conductances, and the others keep their
  // derivatives and Newton's convergence: taken at every node, the secant
  // conductances close in on the balance by a part of the distance a
  // correction, and the distance that part gives may understate it. T is
  // left as it was.
  template <class Load, class Links>
  Correction measure(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links,
                     double ceiling = std::numeric_limits<double>::infinity(),
                     double cold = -std::numeric_limits<double>::infinity(), bool cold_nodes_only = false) {
    Correction c;
    if (!available_) return c;
    if (!links_held_) links_kept_ = false;
    constexpr double kNone = -std::numeric_limits<double>::infinity();
    constexpr double kEvery = std::numeric_limits<double>::infinity();
    c = measure_below(T, TABS, STEFAN, load, links, kNone);
    const bool within_ceiling = c.trusted && c.largest <= ceiling;
    if (within_ceiling && !has_node_within(T, TABS, cold)) return c;
    // A secant correction that is not trusted either leaves the tangent's.
    const Correction tangent = c;
    c = measure_below(T, TABS, STEFAN, load, links, within_ceiling && cold_nodes_only ? cold : kEvery);
    if (!c.trusted && tangent.trusted) {
      c = measure_below(T, TABS, STEFAN, load, links, kNone);
    }
    return c;
  }

  // From here on a node the rounding of its sums leaves below absolute zero
  // (a modal node a few 1e-15 K under it) radiates as one at absolute zero,
  // as its slope already has it: by the even power its flow would otherwise
  // be a gain that no slope answers, and a partner held by radiation alone
  // near absolute zero is sent to 1e144 K by it, the whole block's
  // correction refused with it.
  void cut_radiation_at_absolute_zero() {
    assembled_.valid = false;
    radiation_from_zero_ = true;
  }

  // While one lives, the block's links stand as they are (no conductor or
  // flag changes): the measurements take them from the walk of the first.
  class LinksHeld {
   public:
    explicit LinksHeld(ArithmeticBlock& block) : block_(block) {
      block_.links_kept_ = false;
      block_.links_held_ = true;
      block_.assembled_.valid = false;
    }
    ~LinksHeld() {
      block_.links_held_ = false;
      block_.links_kept_ = false;
      block_.assembled_.valid = false;
    }
    LinksHeld(const LinksHeld&) = delete;
    LinksHeld& operator=(const LinksHeld&) = delete;

   private:
    ArithmeticBlock& block_;
  };

  // Puts the block's nodes at the temperatures the last correction measured
  // (solved) was measured at, corrected.
  void apply(Slice1<double> T) const {
    for (std::size_t r = 0; r < node_.size(); ++r) T(node_[r]) = saved_[r] + step_[r];
  }
  // The same for node i of the block alone.
  void apply_to(std::int32_t i, Slice1<double> T) const {
    const std::size_t r = static_cast<std::size_t>(row_of_[i - 1] - 1);
    T(i) = saved_[r] + step_[r];
  }

 private:
  // The correction with the derivative of each radiative flow (at a node
  // whose absolute temperature is at most floor_below: at least its secant
  // conductance, which is not zero where the partner is warm), measured
  // again at the corrected state; its distance is largest / (1 - the ratio
  // of the second correction to it).
  template <class Load, class Links>
  Correction measure_below(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links,
                           double floor_below) {
    Correction c;
    if (!solve(T, TABS, STEFAN, load, links, floor_below)) return c;
    c.solved = true;
    c.lowest = lowest_;
    c.lowest_node = lowest_node_;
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
    if (rounding_wanted_) {
      // The same factor, the rows' rounding for the flows (solved with the
      // correction).
      if (!rounding_finite_) {
        c.rounding = std::numeric_limits<double>::infinity();
      } else {
        for (std::size_t r = 0; r < m; ++r) c.rounding = std::max(c.rounding, std::fabs(rounding_x_[r]));
      }
      double hottest = 0.0;
      for (std::size_t r = 0; r < m; ++r) hottest = std::max(hottest, std::fabs(saved_[r] + TABS));
      c.rounding += (internal_terms_ + 8) * std::numeric_limits<double>::epsilon() * 2.0 * hottest;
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
    if (!assemble_at(T, TABS, STEFAN, load, links, floor_below)) {
      // not trusted
    } else if (correction_within(T, TABS, rounding)) {
      // The correction due there is certainly within the rounding of the
      // temperatures (none), and no factorisation need say how small.
      c.trusted = true;
    } else if (correct(T, TABS)) {
      double next = 0.0;
      for (std::size_t r = 0; r < m; ++r) next = std::max(next, std::fabs(x_[r]));
      const double ratio = next / c.largest;
      if (next <= rounding) {
        c.trusted = true;
      } else if (ratio < 1.0) {
        // Newton's method contracting: from far off a balance that
        // radiation sets it closes in by as little as a quarter of the
        // distance a step, with the ratio falling as it nears the balance,
        // so the rest of the corrections is at most this.
        c.trusted = true;
        c.largest /= 1.0 - ratio;
      }
    }
    for (std::size_t r = 0; r < m; ++r) T(node_[r]) = saved_[r];
    return c;
  }

  // The correction at T into x_, a node it would take below absolute zero
  // put at absolute zero instead; false when the system has no positive
  // pivots or a word is not finite. A state that the last measurement's
  // second look assembled (and solved) is not assembled (or solved) again.
  template <class Load, class Links>
  bool solve(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, double floor_below) {
    if (at_assembled(T, TABS, STEFAN, floor_below)) return assembled_.solved ? assembled_.solved_ok : correct(T, TABS);
    return assemble_at(T, TABS, STEFAN, load, links, floor_below) && correct(T, TABS);
  }

  // The words, held conductances and flows at T (the pattern analysed where
  // it is not, or no longer holds a pair); false where a word or flow is not
  // finite or the pattern cannot be analysed.
  template <class Load, class Links>
  bool assemble_at(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, double floor_below) {
    assembled_.valid = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!analysed_ && !analyse(links)) return false;
      const Assembly a = assemble(T, TABS, STEFAN, load, links, floor_below);
      if (a == Assembly::kBad) return false;
      if (a == Assembly::kDone) break;
      // A pair the pattern does not hold (a conductor that became active):
      // the pattern is taken again with it.
      analysed_ = false;
      links_kept_ = false;
    }
    if (!analysed_) return false;
    // While the links are held nothing but the block's temperatures moves
    // its flows: the assembly stands for the state it was made at.
    if (links_held_) {
      assembled_.valid = true;
      assembled_.solved = false;
      assembled_.floor_below = floor_below;
      assembled_.TABS = TABS;
      assembled_.STEFAN = STEFAN;
      assembled_.T.resize(node_.size());
      for (std::size_t r = 0; r < node_.size(); ++r) assembled_.T[r] = T(node_[r]);
    }
    return true;
  }

  // Whether the words, held conductances and flows in hand were assembled at
  // T as they would be now.
  bool at_assembled(Slice1<double> T, double TABS, double STEFAN, double floor_below) const {
    if (!assembled_.valid || !links_held_ || !(assembled_.floor_below == floor_below) || assembled_.TABS != TABS ||
        assembled_.STEFAN != STEFAN) {
      return false;
    }
    for (std::size_t r = 0; r < node_.size(); ++r) {
      if (!(T(node_[r]) == assembled_.T[r])) return false;
    }
    return true;
  }

  // Whether the correction that the system in hand gives is certainly within
  // limit, found without solving it. Where no row's held conductance is
  // negative and each row's excess (its held conductance plus the words of
  // its column less those of its row) is positive, the system is an M-matrix
  // whose inverse has no row sum above one over the least excess: no
  // correction is larger than the largest flow over that excess (taken
  // twice, for the rounding of the solve). A node below absolute zero, which
  // the correction would raise to it, gives no such bound.
  bool correction_within(Slice1<double> T, double TABS, double limit) const {
    double least = std::numeric_limits<double>::infinity(), flow = 0.0;
    for (std::size_t r = 0; r < node_.size(); ++r) {
      if (!(held_[r] >= 0.0) || !(T(node_[r]) + TABS >= 0.0)) return false;
      double excess = held_[r], size = held_[r];
      for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) {
        const double in = words_[neighbour_at_[e]], out = words_[BalanceFactor::other_way(neighbour_at_[e])];
        excess += in - out;
        size += in + out;
      }
      excess -= 4.0 * static_cast<double>(neighbour_start_[r + 1] - neighbour_start_[r] + 2) *
                std::numeric_limits<double>::epsilon() * size;
      if (!(excess > 0.0)) return false;
      least = std::min(least, excess);
      flow = std::max(flow, std::fabs(b_[r]));
    }
    return 2.0 * flow / least <= limit;
  }

  // The correction from the system in hand into x_, as solve.
  bool correct(Slice1<double> T, double TABS) {
    const bool solved = eliminate() && clamp_at_absolute_zero(T, TABS);
    if (assembled_.valid) {
      assembled_.solved = true;
      assembled_.solved_ok = solved;
    }
    return solved;
  }
  // Puts a node that the correction x_ would take below absolute zero at
  // absolute zero instead, keeping the least temperature aimed at. Under
  // within_absolute_zero_slack a node aimed below it by no more than the
  // slack the frame takes to absolute zero after the step (1e-9 of 1 + |T| +
  // |TABS|) is left where it is aimed: put at absolute zero, its residual
  // would stay in its partners' corrections through the secant conductance a
  // cold node's column carries (0.15 W/K where it radiates to a node at
  // 290 K), and a node aimed 1.7e-7 K below absolute zero moved its partner
  // 8.9e-9 K off its balance.
  bool clamp_at_absolute_zero(Slice1<double> T, double TABS) {
    const std::int32_t m = static_cast<std::int32_t>(node_.size());
    lowest_ = std::numeric_limits<double>::infinity();
    for (std::int32_t r = 0; r < m; ++r) {
      const std::int32_t i = node_[r];
      const double aimed = T(i) + x_[r] + TABS;
      if (aimed < lowest_) {
        lowest_ = aimed;
        lowest_node_ = i;
      }
      const double slack = zero_slack_ ? absolute_zero_slack(T(i) + x_[r], TABS) : 0.0;
      if (aimed < -slack) x_[r] = -TABS - T(i);
    }
    return true;
  }

  // The pattern: every pair of the block's nodes joined by a conductor that
  // links reports now, with those of the pattern before.
  template <class Links>
  bool analyse(Links&& links) {
    const std::int32_t m = static_cast<std::int32_t>(node_.size());
    for (std::int32_t r = 0; r < m; ++r) {
      links(node_[r], [&](std::int32_t p, double, double) {
        const std::int32_t q = partner_row(p);
        if (q != 0 && q - 1 != r) met_.push_back({r, q - 1});
      });
    }
    return analyse_pattern();
  }

  enum class Assembly { kDone, kBad, kOutside };
  // The words of the system at T into words_, held_ and b_. The
  // first assembly while the links are kept walks them through links and
  // keeps what it met (link_); the later ones read that. The terms of
  // hold_to and the rounding of measure_rounding are assembled only in the
  // blocks that ask for them: the others keep the plain loop.
  template <class Load, class Links>
  Assembly assemble(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, double floor_below) {
    if (rounding_wanted_ || !capacity_.empty()) {
      return assemble_rows<true>(T, TABS, STEFAN, load, links, floor_below);
    }
    return assemble_rows<false>(T, TABS, STEFAN, load, links, floor_below);
  }
  template <bool kHeldOrRounded, class Load, class Links>
  Assembly assemble_rows(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links,
                         double floor_below) {
    std::fill(words_.begin(), words_.end(), 0.0);
    std::fill(held_.begin(), held_.end(), 0.0);
    internal_terms_ = 0;
    const std::int32_t m = static_cast<std::int32_t>(node_.size());
    const bool kept = links_kept_;
    if (!kept) {
      link_.clear();
      link_start_.assign(static_cast<std::size_t>(m) + 1, 0);
    }
    bool outside = false;
    for (std::int32_t r = 0; r < m; ++r) {
      const std::int32_t i = node_[r];
      const double Ti = T(i) + TABS;
      const double ti = Ti > 0.0 ? Ti : 0.0;
      const bool floor = Ti <= floor_below;
      double flow = load(i);
      [[maybe_unused]] double magnitude = std::fabs(flow);
      [[maybe_unused]] std::int32_t terms = 0;
      bool finite_links = true;
      // The flow of one conductor into row r and its derivative by Ti, in
      // column r: on the diagonal, and negated in the partner's row (entry
      // -1: a held partner).
      const auto add = [&](std::int32_t p, double g, double gr, std::int64_t e) {
        const double Tj = T(p) + TABS;
        const double s = STEFAN * gr;
        const double tj = Tj > 0.0 ? Tj : 0.0;
        const double rj = radiation_from_zero_ ? tj : Tj, ri = radiation_from_zero_ ? ti : Ti;
        flow += g * (Tj - Ti) + s * ((rj * rj) * (rj * rj) - (ri * ri) * (ri * ri));
        if constexpr (kHeldOrRounded) {
          if (rounding_wanted_ && e < 0) {
            magnitude += std::fabs(g) * (std::fabs(Tj) + std::fabs(Ti)) +
                         s * ((rj * rj) * (rj * rj) + (ri * ri) * (ri * ri));
            ++terms;
          } else if (rounding_wanted_) {
            ++internal_terms_;
          }
        }
        const double k = g + s * (floor ? std::max(4.0 * (ti * ti * ti), (ti * ti + tj * tj) * (ti + tj))
                                        : 4.0 * (ti * ti * ti));
        if (!(k >= 0.0)) finite_links = false;
        if (e < 0) {
          held_[r] += k;
        } else {
          words_[neighbour_at_[e]] += k;
        }
      };
      if (kept) {
        for (std::int64_t l = link_start_[r]; l < link_start_[r + 1]; ++l) {
          const Link& link = link_[l];
          add(link.partner, link.g, link.gr, link.entry);
        }
      } else {
        for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) slot_[neighbour_[e]] = e;
        links(i, [&](std::int32_t p, double g, double gr) {
          if (p == i) return;
          const std::int32_t q = partner_row(p);
          const std::int64_t e = q == 0 ? -1 : slot_[q - 1];
          if (q != 0 && e < 0) {
            outside = true;
            return;
          }
          add(p, g, gr, e);
          link_.push_back({p, e, g, gr});
        });
        for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) slot_[neighbour_[e]] = -1;
        link_start_[r + 1] = static_cast<std::int64_t>(link_.size());
      }
      if (outside) return Assembly::kOutside;
      if constexpr (kHeldOrRounded) {
        if (!capacity_.empty() && capacity_[r] != 0.0) {
          flow += capacity_[r] * (anchor_[r] - T(i));
          held_[r] += capacity_[r];
          magnitude += capacity_[r] * (std::fabs(anchor_[r]) + std::fabs(T(i)));
          ++terms;
        }
        if (rounding_wanted_) {
          rounding_[r] = (terms + 8) * std::numeric_limits<double>::epsilon() * magnitude +
                         (anchor_rounding_.empty() ? 0.0 : anchor_rounding_[r]);
        }
      }
      if (!finite_links || !std::isfinite(flow)) return Assembly::kBad;
      b_[r] = flow;
    }
    if (!kept) links_kept_ = true;
    return Assembly::kDone;
  }

  std::int32_t partner_row(std::int32_t p) const {
    return p >= 1 && p <= static_cast<std::int32_t>(row_of_.size()) ? row_of_[p - 1] : 0;
  }

  // Orders and analyses the pattern of met_ (the pairs met so far).
  bool analyse_pattern();
  // Solves the block for x_ from b_ (factorising words_ and held_ where
  // they changed since the last call), and for rounding_x_ from rounding_
  // where the rounding is measured; false on a pivot that is not positive
  // and finite.
  bool eliminate();

  std::vector<std::int32_t> node_;    // the block's nodes in row order
  std::vector<std::int32_t> row_of_;  // 1-based row of each node, 0 outside the block
  std::vector<double> held_;          // each row's conductance to held nodes
  std::vector<double> b_, x_;         // the flows into each row, then the correction
  std::vector<double> saved_, step_;  // the temperatures the correction was measured at, and it
  std::vector<double> capacity_, anchor_, anchor_rounding_;  // hold_to, by row (empty: none)
  double lowest_ = 0.0;                    // Correction::lowest of the last solve
  std::int32_t lowest_node_ = 0;           // and its node
  bool rounding_wanted_ = false;           // measure_rounding
  bool zero_slack_ = false;                // within_absolute_zero_slack
  std::vector<double> rounding_;           // each row's rounding of its flows, in W
  std::vector<double> rounding_x_;         // and what it may leave of each row's correction, in K
  bool rounding_finite_ = true;            // rounding_x_ is finite
  std::int64_t internal_terms_ = 0;        // conductors between nodes of the block, each way

  // The pattern: the pairs met so far, and each row's neighbours in it
  // (neighbour_start_[r] ..): their rows, and where the word (neighbour, r)
  // sits in words_.
  std::vector<std::pair<std::int32_t, std::int32_t>> met_;
  std::vector<std::int64_t> neighbour_start_, neighbour_, neighbour_at_;
  std::vector<std::int64_t> slot_;  // the entry of each neighbour of the row assembled, -1 otherwise
  bool analysed_ = false;
  // The links of each row (link_start_[r] ..) as the last walk met them, in
  // its order: the partner, its neighbour entry (-1: held) and the
  // conductances. They serve while links_kept_: through one measurement, or
  // while a LinksHeld lives (links_held_).
  struct Link {
    std::int32_t partner;
    std::int64_t entry;
    double g, gr;
  };
  std::vector<Link> link_;
  std::vector<std::int64_t> link_start_;
  bool links_kept_ = false, links_held_ = false;
  // The state the words, held conductances, flows and roundings in hand were
  // assembled at, while the links are held (valid), and whether x_ was
  // solved from them (solved) and with what outcome.
  struct Assembled {
    bool valid = false, solved = false, solved_ok = false;
    double floor_below = 0.0, TABS = 0.0, STEFAN = 0.0;
    std::vector<double> T;  // the block's temperatures, by row
  };
  Assembled assembled_;
  bool radiation_from_zero_ = false;  // cut_radiation_at_absolute_zero

  // The words of the system as assembled (two a pair of the pattern, one
  // each way), and their factor.
  std::vector<double> words_;
  BalanceFactor factor_;
  bool available_ = false;
};

// Whether node i has a conductor of the model (GL, GR or GF, whatever its
// flag) to another node for which arithmetic holds. A node without
// capacitance that has none balances on its own: its own balance is the
// joint one (settle_lone_nodes).
template <class IsArithmetic>
bool joined_to_another(const ThermalNetwork& net, std::int32_t i, IsArithmetic&& arithmetic) {
  bool joined = false;
  for (const ConductorKind kind : {ConductorKind::kGL, ConductorKind::kGR, ConductorKind::kGF}) {
    net.for_each_pair(i, kind, [&](std::int32_t p, std::int32_t) {
      if (!joined && p != i && p >= 1 && p <= net.N && arithmetic(p)) joined = true;
    });
  }
  return joined;
}

// What settle_arithmetic_block left: the distance of the block from its
// joint balance (infinite where no trusted correction measured it), and the
// largest change it made and that node (0 where it moved none).
struct BlockSettled {
  double distance = std::numeric_limits<double>::infinity();
  double largest_move = 0.0;
  std::int32_t node = 0;
};

// Applies the block's last measured correction to each of its nodes, none
// put above ceiling, notes the largest move and its node in `s`, and calls
// moved(i) for each.
template <class Moved>
void apply_block_correction(const ArithmeticBlock& block, Slice1<double> T, double TABS, double ceiling,
                            BlockSettled& s, Moved&& moved) {
  for (const std::int32_t i : block.nodes()) {
    const double before = T(i);
    block.apply_to(i, T);
    if (T(i) + TABS > ceiling) T(i) = ceiling - TABS;
    if (!(std::fabs(T(i) - before) <= s.largest_move)) {
      s.largest_move = std::fabs(T(i) - before);
      s.node = i;
    }
    moved(i);
  }
}

// Brings the block to within `within` of its joint balance by Newton
// corrections, each applied only where it is trusted and beyond that, at
// most kSettleSteps of them; moved(i) is called for each of its nodes after
// each. A block within it already is left as it stands. ceiling and cold go
// to the block's measure (the secant conductances of radiation beyond the
// one or within the other), and no correction puts a node above ceiling:
// from absolute zero the tangent correction of nodes that radiation alone
// holds runs to 1e20 K and beyond, at every step length.
inline constexpr std::int32_t kSettleSteps = 20;
// How close to their joint balance the implicit steps put the nodes without
// capacitance, as a part of RELXCA: left up to RELXCA off it, they hold the
// nodes with capacitance they are joined to several times RELXCA off the
// step's solution without the passes' remaining error showing it.
inline constexpr double kSettled = 1.0e-3;
// How close to their joint balance the nodes without capacitance are put
// after a pass whose nodes with capacitance are coupled by up to `coupling`
// (dt (G / 2 + 2 R Ta^3) / C): such a node carries that coupling times their
// distance into its own balance, and a chain of five nodes tied by GL 1e8
// W/K to a node of C 1 J/K (coupling 5e6 over steps of 0.1 s) left 1e-6 K
// off its balance held it 4.3 RELXCA off the step's solution. Never nearer
// than the rounding of the temperatures (1e-12 of hottest, the largest
// absolute temperature), which the corrections cannot pass.
inline double settled_within(double RELXCA, double coupling, double hottest) {
  const double within = kSettled * RELXCA / (coupling > 1.0 ? coupling : 1.0);
  const double rounding = 1.0e-12 * hottest;
  return within > rounding ? within : rounding;
}
template <class Load, class Links, class Moved>
BlockSettled settle_arithmetic_block(ArithmeticBlock& block, Slice1<double> T, double TABS, double STEFAN,
                                     double within, Load&& load, Links&& links, Moved&& moved, double ceiling,
                                     double cold) {
  BlockSettled s;
  if (!block.available()) return s;
  // A pass that has taken a node of the block or a neighbour below absolute
  // zero is left as its sweeps put it: the block held at absolute zero and
  // the sweeps undo each other pass after pass, where the step's end shows
  // the state and the step is taken again shorter.
  bool below = false;
  for (const std::int32_t i : block.nodes()) {
    if (T(i) + TABS < 0.0) below = true;
    links(i, [&](std::int32_t p, double, double) {
      if (T(p) + TABS < 0.0) below = true;
    });
    if (below) return s;
  }
  const ArithmeticBlock::LinksHeld held(block);
  for (std::int32_t k = 0;; ++k) {
    const ArithmeticBlock::Correction c = block.measure(T, TABS, STEFAN, load, links, ceiling, cold);
    if (!c.trusted) return s;
    s.distance = c.largest;
    if (c.largest <= within || k == kSettleSteps) return s;
    apply_block_correction(block, T, TABS, ceiling, s, moved);
  }
}

// Nodes without capacitance none of which is joined to another (each one's
// own balance with its partners held is the joint one), with the work of
// settle_lone_nodes.
struct LoneNodes {
  std::vector<std::int32_t> nodes;
  std::vector<double> saved, step;
  std::vector<double> inflow, linear, radiative;  // each node's a, G and R (see settle_lone_nodes)
  void set(std::vector<std::int32_t> n) {
    nodes = std::move(n);
    for (std::vector<double>* v : {&saved, &step, &inflow, &linear, &radiative}) v->assign(nodes.size(), 0.0);
  }
};

// settle_arithmetic_block for the block of such nodes, its matrix diagonal:
// the same tangent corrections (radiation by 4 STEFAN GR Ti^3, a node they
// would take below absolute zero put at absolute zero), measured again at
// the corrected state and trusted as the block's are, applied to every node
// while the distance they measure is beyond `within`, at most kSettleSteps
// times, no node above ceiling; moved(i) after each node's. Each node's
// correction is its own, and no system is assembled. Where a node lies
// within cold of absolute zero (where the slope of radiation all but
// vanishes) or a correction would take it above ceiling, its balance itself
// is taken (balance(a, G, R): the absolute temperature X at which G X + R
// X^4 = a for G, R > 0). Nodes that stand below absolute zero or beside a
// node that does, or a node whose flows have no positive slope, leave them
// as they stand with their distance unknown, as the block's settle does.
template <class Load, class Links, class Moved, class Balance>
BlockSettled settle_lone_nodes(LoneNodes& lone, Slice1<double> T, double TABS, double STEFAN, double within,
                               Load&& load, Links&& links, Moved&& moved, double ceiling, double cold,
                               Balance&& balance) {
  BlockSettled s;
  const std::size_t m = lone.nodes.size();
  if (m == 0) {
    s.distance = 0.0;
    return s;
  }
  // Each node's flows with its partners held (they are no nodes of the
  // list, so they stay as they are through the call): the inflow a = Q +
  // GT + RT4 at absolute zero, G and R (with STEFAN).
  bool below = false;
  for (std::size_t r = 0; r < m; ++r) {
    const std::int32_t i = lone.nodes[r];
    double G = 0.0, GT = 0.0, R = 0.0, RT4 = 0.0;
    below = below || T(i) + TABS < 0.0;
    links(i, [&](std::int32_t p, double g, double gr) {
      if (p == i) return;
      const double Tj = T(p) + TABS;
      below = below || Tj < 0.0;
      G += g;
      GT += g * Tj;
      R += STEFAN * gr;
      RT4 += STEFAN * gr * ((Tj * Tj) * (Tj * Tj));
    });
    lone.inflow[r] = load(i) + GT + RT4;
    lone.linear[r] = G;
    lone.radiative[r] = R;
  }
  if (below) return s;
  // Node r's correction from the absolute temperature X; not finite where
  // it has none.
  const auto correction = [&](std::size_t r, double X) {
    const double a = lone.inflow[r], G = lone.linear[r], R = lone.radiative[r];
    if (!(G >= 0.0) || !(R >= 0.0) || !(G + R > 0.0)) return std::numeric_limits<double>::infinity();
    const double t = X > 0.0 ? X : 0.0;
    double d = (a - G * X - R * ((X * X) * (X * X))) / (G + 4.0 * R * (t * t * t));
    if (R > 0.0 && (X <= cold || !std::isfinite(d) || X + d > ceiling)) {
      d = (G == 0.0 ? (a > 0.0 ? std::sqrt(std::sqrt(a / R)) : 0.0) : balance(a, G, R)) - X;
    }
    if (X + d < 0.0) d = -X;
    return d;
  };
  // The corrections at T into step, their largest.
  const auto solve = [&]() {
    double largest = 0.0;
    for (std::size_t r = 0; r < m; ++r) {
      lone.step[r] = correction(r, T(lone.nodes[r]) + TABS);
      if (!(std::fabs(lone.step[r]) <= largest)) largest = std::fabs(lone.step[r]);
    }
    return largest;
  };
  for (std::int32_t k = 0;; ++k) {
    const double largest = solve();
    if (!(largest < std::numeric_limits<double>::infinity())) return s;
    double scale = 1.0;
    for (std::size_t r = 0; r < m; ++r) {
      lone.saved[r] = T(lone.nodes[r]);
      scale = std::fmax(scale, std::fabs(lone.saved[r] + TABS));
    }
    // The distance as the block's measure has it: corrections within the
    // rounding of the temperatures are none; otherwise the largest over
    // one less the ratio of the next corrections to them.
    const double rounding = 1.0e-12 * scale;
    double distance = largest;
    if (largest > rounding) {
      double next = 0.0;
      for (std::size_t r = 0; r < m; ++r) {
        const double d = std::fabs(correction(r, (lone.saved[r] + lone.step[r]) + TABS));
        if (!(d <= next)) next = d;
      }
      const double ratio = next / largest;
      if (next <= rounding) {
        distance = largest;
      } else if (ratio < 1.0) {
        distance = largest / (1.0 - ratio);
      } else {
        return s;
      }
    }
    s.distance = distance;
    if (distance <= within || k == kSettleSteps) return s;
    for (std::size_t r = 0; r < m; ++r) {
      const std::int32_t i = lone.nodes[r];
      const double before = T(i);
      T(i) = lone.saved[r] + lone.step[r];
      if (T(i) + TABS > ceiling) T(i) = ceiling - TABS;
      if (!(std::fabs(T(i) - before) <= s.largest_move)) {
        s.largest_move = std::fabs(T(i) - before);
        s.node = i;
      }
      moved(i);
    }
  }
}

// The change that one Newton step of a node's balance Q + sumGTabs + sumRT4 -
// sumG Ti - sumR Ti^4 = 0 makes from T (Ti = T + TABS, both sums present),
// limited to the lower of the temperatures that GL and GF alone or radiation
// alone would balance the inflow at absolute zero with: the balance lies
// below both, and from there Newton's method comes down to it without
// passing it, where a step from far below it may pass it by orders of
// magnitude.
double bounded_newton_change(double sumG, double sumGTabs, double sumR, double sumRT4, double Q, double T,
                             double TABS);

// The ceiling of the joint balance of the nodes without capacitance: a
// thousand times the hottest absolute temperature of the network's N nodes
// (at least 1 K). Near absolute zero the slopes of radiation all but
// vanish, and the block's Newton correction runs far beyond any balance:
// beyond the ceiling, or with a node of the block within RELXCA of absolute
// zero, it takes the secant conductances of radiation, and no node is put
// above the ceiling (balance_arithmetic_nodes).
inline double joint_balance_ceiling(Slice1<double> T, std::int32_t N, double TABS) {
  double hottest = 1.0;
  for (std::int32_t i = 1; i <= N; ++i) hottest = std::fmax(hottest, std::fabs(T(i) + TABS));
  return 1.0e3 * hottest;
}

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
// sweeps go on; a correction that is not trusted is measured again after
// more sweeps, and one still not trusted at the limit leaves the nodes out
// of balance (a block without positive pivots is left to the method's own
// test). Where the limit ends the passes, RELXCC and NRLXCC are
// the last pass's change or the correction still due, whichever is larger. Returns true when the nodes were left in balance
// within RELXCA (or no tolerance was set). ceiling and cold go to the
// block's measure (the secant conductances of radiation beyond the one or
// within the other), and a correction taken leaves no node above ceiling:
// from near absolute zero the Newton correction of a node that radiation
// holds runs far beyond its balance (to 1e16 K and more), and the sweeps
// that bring it back would pass the temperature limit on the way.
template <class Sweep, class Load, class Links>
bool balance_arithmetic_nodes(ArithmeticBlock* block, std::int64_t limit, Sweep&& sweep, Slice1<double> T,
                              double TABS, double STEFAN, Load&& load, Links&& links,
                              double ceiling = std::numeric_limits<double>::infinity(),
                              double cold = -std::numeric_limits<double>::infinity()) {
  const double RELXCA = GLOR.RELXCA;
  const bool judged = block != nullptr && block->available() && RELXCA < 1.0e10;
  if (judged) block->cut_radiation_at_absolute_zero();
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
    if (within && alone >= 0 && GLOI.LOOPCT < limit) continue;
    ArithmeticBlock::Correction c = block->measure(T, TABS, STEFAN, load, links, ceiling, cold);
    if (!c.trusted) {
      // A block without positive pivots has no joint balance to measure,
      // and the method's own test stands. One whose correction was solved
      // but not trusted is some distance off that nothing measured, which a
      // last change within RELXCA does not bound (a pair tied 1e3 times more
      // strongly than it is held stands 1000 RELXCA off it then): the sweeps
      // go on, and the block is measured again after them.
      if (!c.solved && (within || GLOI.LOOPCT >= limit)) return within;
      if (GLOI.LOOPCT >= limit) {
        if (!(c.largest <= GLOR.RELXCC)) {
          GLOR.RELXCC = c.largest;
          GLOI.NRLXCC = c.node;
        }
        return false;
      }
      alone = backoff;
      backoff *= 2;
      continue;
    }
    if (within && c.largest <= RELXCA) {
      // Where a node of the block lies within cold of absolute zero, the
      // distance came from the secant conductances at every node, whose
      // part of the distance closed a correction may understate it; the
      // nodes away from absolute zero are measured by their derivatives
      // again, and a correction that finds the block beyond RELXCA is taken.
      if (!block->has_node_within(T, TABS, cold)) return true;
      const ArithmeticBlock::Correction d = block->measure(T, TABS, STEFAN, load, links, ceiling, cold, true);
      if (!d.trusted || d.largest <= RELXCA) return true;
      c = d;
    }
    if (GLOI.LOOPCT >= limit) {
      if (!(c.largest <= GLOR.RELXCC)) {
        GLOR.RELXCC = c.largest;
        GLOI.NRLXCC = c.node;
      }
      return c.largest <= RELXCA;
    }
    block->apply(T);
    if (ceiling < std::numeric_limits<double>::infinity()) {
      for (const std::int32_t i : block->nodes()) {
        if (T(i) + TABS > ceiling) T(i) = ceiling - TABS;
      }
    }
    ++GLOI.LOOPCT;
    GLOR.RELXCC = c.largest;
    GLOI.NRLXCC = c.node;
    last = std::numeric_limits<double>::infinity();
    if (GLOI.LOOPCT >= limit) {
      c = block->measure(T, TABS, STEFAN, load, links, ceiling, cold);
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
