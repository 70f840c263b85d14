// The implicit step of SLCRNC and SLFWBK solved for all its nodes at once.
// Their node-by-node passes close in on a step's solution by a part in
// 1 + dt G / 2C a pass where nodes with capacitance are tied far more
// strongly than their capacitance holds them over the step (a pair joined
// by GL 6.7e8 W/K, one of C 0.08 J/K: a part in a billion a pass at steps of
// 0.2 s), and no pass count reaches it. Newton's method on the step's
// balances, every status-D node a row of one block (ArithmeticBlock, the
// nodes with capacitance held by their capacitance over the step to the
// temperature their start gives them: hold_to), reaches it in a few
// corrections: one where the conductors are linear.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/edit.h"
#include "store/messages.h"
#include "thermal/joint_balance.h"
#include "thermal/thermal_network.h"

namespace tna {

// What the step's balances solved jointly came to, from the state the
// passes left at NLOOP: that state within RELXCA of their solution (it
// stands), the solution reached within RELXCA (solved), the solution
// reached as near as the rounding of the balances lets Newton's method
// come, which is further than RELXCA from it only where RELXCA is below
// twice that rounding (rounded: that state stands, and JointStep::rounded
// says so once), or none of these (failed: the passes' state is put
// back).
enum class JointOutcome { kStands, kSolved, kRounded, kFailed };

// What solve_jointly left.
struct JointStepResult {
  JointOutcome outcome = JointOutcome::kFailed;
  // From the solution, where measured: the last correction (trusted) and
  // what the rounding of the balances may add to it.
  double distance = std::numeric_limits<double>::infinity();
  double rounding = std::numeric_limits<double>::infinity();  // the part of distance rounding may add
  std::int32_t node = 0;                                      // of the last correction measured
  std::int32_t corrections = 0;                               // applied
  // The node the last correction aimed furthest below absolute zero (by
  // more than RELXCA; 0 none): the balances have no solution above it.
  std::int32_t below_absolute_zero = 0;
};

// The block of a step's status-D nodes, made where it is first needed and
// again only where the nodes change, and the state of the passes, kept to
// be put back where the joint solve does not converge.
class JointStep {
 public:
  // At most this many Newton corrections: from far above a balance that
  // radiation sets, each closes in by a quarter of the distance.
  static constexpr std::int32_t kCorrections = 50;

  // The block for the nodes i = 1 .. N with member(i), in index order.
  template <class Member>
  ArithmeticBlock& block_for(const ThermalNetwork& net, Member&& member) {
    nodes_.clear();
    for (std::int32_t i = 1; i <= net.N; ++i) {
      if (member(i)) nodes_.push_back(i);
    }
    if (!block_ || block_->nodes() != nodes_) {
      block_ = std::make_unique<ArithmeticBlock>(net, [&](std::int32_t i) { return member(i); });
      block_->measure_rounding();
    }
    if (saved_.size() != net.N) saved_ = Array1<double>(net.N);
    return *block_;
  }

  void save(Slice1<double> T) {
    for (std::int64_t i = 1; i <= saved_.size(); ++i) saved_(i) = T(i);
  }
  void restore(Slice1<double> T) const {
    for (std::int64_t i = 1; i <= saved_.size(); ++i) T(i) = saved_(i);
  }

  // A step kept as near its solution as the rounding of its balances lets
  // the joint solve come (JointOutcome::kRounded, r): RELXCA is below what
  // that rounding allows, and no state of the step can be shown within it.
  // Said once a run, a WARNING (number, routine) with the smallest RELXCA
  // the state can meet, twice that rounding (the last correction is within
  // it), rather than a FAILURE at every such step.
  void rounded(std::string_view driver, const JointStepResult& r, std::int32_t number, std::string_view routine) {
    if (rounded_said_) return;
    rounded_said_ = true;
    std::string least = edit_1PE(2.0 * r.rounding, 9, 2);
    least.erase(0, least.find_first_not_of(' '));
    SETERX(std::string(driver) + ": RELXCA below what the rounding of the temperatures allows@Steps are kept as near "
               "their solution as rounding lets them come; the smallest RELXCA the state can meet is " + least + " K",
           2, number, routine);
  }

 private:
  std::unique_ptr<ArithmeticBlock> block_;
  std::vector<std::int32_t> nodes_;
  Array1<double> saved_;
  bool rounded_said_ = false;
};

// Node i, with capacitance C, as a row of the step's balances in block
// (ArithmeticBlock::hold_to): held by 2 C / dt to T0 + F0 dt / 2C, F0 its
// net inflow at the start of the step (T0, relative temperatures; TABS
// added for radiation), so that its row is 2 C / dt (T0 - T) + F0 + F(T).
// F0 is summed from each conductor's flow at the start, its linearised
// conductance (radiation by STEFAN GR (Ti + Tj)(Ti^2 + Tj^2)) times the
// difference of the two temperatures: the passes' start rates, the sum of
// those conductances times the partners' temperatures less their sum times
// the node's, lose a few units in the last place of those products, which
// in a cluster at 1e5 K tied by radiation are terms of 1e13 W: a few
// thousandths of a watt, a tenth of a kelvin where a tenth of a W/K holds
// the cluster. The rounding F0 may still carry goes with it. links as the
// block's.
template <class Links>
void hold_to_step_start(ArithmeticBlock& block, std::int32_t i, double C, double dt, double Q, Slice1<double> T0,
                        double TABS, double STEFAN, Links&& links) {
  const double Ti = T0(i) + TABS;
  double flow = Q, magnitude = std::fabs(Q);
  std::int32_t terms = 0;
  links(i, [&](std::int32_t p, double g, double gr) {
    const double Tj = T0(p) + TABS;
    const double term = (g + STEFAN * gr * (Ti + Tj) * (Ti * Ti + Tj * Tj)) * (T0(p) - T0(i));
    flow += term;
    magnitude += std::fabs(term);
    ++terms;
  });
  const double g = 2.0 * C / dt;
  block.hold_to(i, g, T0(i) + flow / g, (terms + 8) * std::numeric_limits<double>::epsilon() * magnitude);
}

// The block's Newton corrections (its rows with capacitance held by
// hold_to) from T, each measured with what the rounding of the balances may
// add to it (the distance). Where the first, trusted, leaves a distance
// within RELXCA, T stands as it is. Otherwise corrections are applied,
// trusted or not (Newton's method from far off), no node put above ceiling,
// moved(i) after each node's change, until a trusted one is within `within`,
// or within the rounding and no longer half the one before: solved where
// its distance is within RELXCA, rounded where not; failed where
// kCorrections do not get there. No state
// stands, is solved or rounded where a correction aims a node below
// absolute zero: put at absolute zero instead, it may measure no further
// correction there though it is not in balance. Failed where the block has
// no positive pivots. ceiling and cold go to the block's measure (the
// secant conductances of radiation beyond the one or within the other).
// transient_step (a transient step's block): a node aimed below absolute
// zero by no more than node_below_absolute_zero's slack is left where it is
// aimed and does not fail the measure; the frame takes it to absolute zero
// after the step (TransientFrame::retake_below_absolute_zero). A node tied
// by 1.6e8 W/K to a sink at 0 K, aimed at -4.5e-9 K, failed the measure,
// and a pair tied 440 times beyond its capacitance beside it stood 8 RELXCA
// off on the passes' moves. And beside a node within cold of absolute zero
// the state is measured again by the derivatives away from it before it
// stands or ends (below).
template <class Load, class Links, class Moved>
JointStepResult solve_jointly(ArithmeticBlock& block, Slice1<double> T, double TABS, double STEFAN, double within,
                              double RELXCA, Load&& load, Links&& links, Moved&& moved, double ceiling, double cold,
                              bool transient_step = false) {
  JointStepResult r;
  const ArithmeticBlock::LinksHeld held(block);
  struct ZeroSlack {
    ArithmeticBlock& block;
    ~ZeroSlack() { block.within_absolute_zero_slack(false); }
  } zero_slack{block};
  block.within_absolute_zero_slack(transient_step);
  double last = std::numeric_limits<double>::infinity();
  double first_rounding = 0.0;  // of the state the solve started from
  bool derivatives = false;
  for (std::int32_t k = 0;; ++k) {
    const ArithmeticBlock::Correction c = block.measure(T, TABS, STEFAN, load, links, ceiling, cold, derivatives);
    if (!c.solved) return r;
    r.distance = c.trusted ? c.largest + c.rounding : std::numeric_limits<double>::infinity();
    r.rounding = c.rounding;
    if (k == 0) first_rounding = c.rounding;
    r.node = c.node;
    r.below_absolute_zero = c.lowest < -RELXCA ? c.lowest_node : 0;
    const bool within_slack =
        transient_step && r.below_absolute_zero != 0 &&
        !(c.lowest < -absolute_zero_slack(T(c.lowest_node), TABS));
    const bool in_balance = c.trusted && (r.below_absolute_zero == 0 || within_slack);
    const bool stands = r.corrections == 0 && in_balance && r.distance <= RELXCA;
    // Done within `within`, or where the corrections no longer halve within
    // what rounding may leave (they are its noise).
    const bool done =
        in_balance && (c.largest <= within || (c.largest <= c.rounding && !(c.largest <= 0.5 * last)));
    if ((stands || done) && transient_step && !derivatives && block.has_node_within(T, TABS, cold)) {
      // Beside a node within cold of absolute zero the corrections took the
      // secant conductances at every node, which close in on the balance
      // by a part of the distance a correction and may read it short (at
      // 0.6 to 0.8 a correction, 1.3e-10 K where the step was 3.0e-10 K
      // off its solution): the same state is measured again by the
      // derivatives away from absolute zero, and corrected by them from
      // there.
      derivatives = true;
      last = std::numeric_limits<double>::infinity();
      continue;
    }
    if (stands) {
      r.outcome = JointOutcome::kStands;
      return r;
    }
    if (done) {
      r.outcome = r.distance <= RELXCA ? JointOutcome::kSolved : JointOutcome::kRounded;
      // Rounding measured at a state the corrections took far from where
      // they started (a thousand times the rounding there) is no floor of
      // the step's: corrections that drove a block from 1e3 K towards its
      // ceiling read 5.9e14 K as what rounding allows, and a step was kept
      // with a node at 3.7e8 K. Within that, the rounding of a block the
      // corrections warm a few times over still reads true (twice it
      // retook 27 of 3,000 steps at RELXCA 1e-10 that stood within it).
      if (r.outcome == JointOutcome::kRounded && !(c.rounding <= 1.0e3 * first_rounding)) {
        r.outcome = JointOutcome::kFailed;
      }
      return r;
    }
    last = c.largest;
    if (k == JointStep::kCorrections) return r;
    for (const std::int32_t i : block.nodes()) {
      block.apply_to(i, T);
      if (T(i) + TABS > ceiling) T(i) = ceiling - TABS;
      moved(i);
    }
    ++r.corrections;
  }
}

// Brings the block to its joint balance from T: Newton's corrections
// (ArithmeticBlock::measure) applied until one is within what the rounding
// of the balances may leave and no longer halves the one before, at most
// JointStep::kCorrections, no node above ceiling; moved(i) after each
// node's change. A correction that is not trusted is not applied (the
// distance stays infinite). cold as the block's measure. Returns the largest
// change it made and that node, and the distance of the last correction
// measured (with its rounding). For linear conductors one correction puts
// the block at its balance to rounding, the next measures it there.
template <class Load, class Links, class Moved>
BlockSettled settle_to_rounding(ArithmeticBlock& block, Slice1<double> T, double TABS, double STEFAN, Load&& load,
                                Links&& links, Moved&& moved, double ceiling, double cold) {
  BlockSettled s;
  if (!block.available()) return s;
  const ArithmeticBlock::LinksHeld held(block);
  double last = std::numeric_limits<double>::infinity();
  for (std::int32_t k = 0;; ++k) {
    const ArithmeticBlock::Correction c = block.measure(T, TABS, STEFAN, load, links, ceiling, cold);
    if (!c.trusted) return s;
    s.distance = c.largest + c.rounding;
    if (!(c.largest > 0.0) || (c.largest <= c.rounding && !(c.largest <= 0.5 * last)) ||
        k == JointStep::kCorrections) {
      return s;
    }
    last = c.largest;
    apply_block_correction(block, T, TABS, ceiling, s, moved);
  }
}

// The groups of a step's nodes tied to each other far more strongly than
// their capacitance holds them over the step (a cell glued to a sensor, a
// chain or a star of nodes without capacitance, two cells joined through a
// stack or a mesh of pads): passes that move one node at a time close in on
// the step's solution of such a group by a part in 1 + G dt / C a pass, and
// their last change tells nothing of how far they still are (a cell of
// 1000 J/K held 10 K off its answer by a sensor at 1e6 W/K). Each group is
// solved together after a pass, every other node held (settle: Newton's
// corrections on its balances, a node with capacitance a row held to its
// step's anchor by hold_to). Where a trapezoidal step takes the next step's
// start flows from the state kept, a sensor left even a millionth of a
// kelvin off its balance at 1e10 W/K carries 1e4 W into them: the groups are
// solved to the rounding of their balances, not to a part of RELXCA.
class TiedGroups {
 public:
  // A node's ties to the other nodes the step solves outweigh what holds it
  // where they are more than this many times its hold: a pass then moves it
  // by less than a third of its distance from the step's solution, and its
  // last change understates that distance more than twofold. Below it the
  // passes close in by at least a third a pass, as before: an implicit step
  // of twice a plate's node time constant holds each node by as much as it
  // is tied to its neighbours, and solving the plate together would only
  // cost (sevenfold on the radiating benchmark plate).
  static constexpr double kOutweighed = 2.0;

  // Marks the groups among the nodes i = 1 .. net.N with member(i) (the
  // nodes the step solves). A member with capacitance takes part where what
  // holds it, hold(i) (the conductance its capacitance holds it by over the
  // step) and its conductors to nodes held through the step, is outweighed
  // (kOutweighed) by its ties to other members (linear, and radiation by its
  // secant conductance at T, TABS added): a cell glued to a sensor. One
  // without (hold(i) 0) takes part where it is joined to another member at
  // all: passes that leave a chain of sensors a part of RELXCA off its
  // balance leave G times that in the flows of the cell it hangs on. A
  // group is such nodes joined through each other, two at least. links(i, f) as the block's (partners
  // above net.N, held, may be passed). Returns whether there is any group;
  // the block is made again only where its nodes change.
  template <class Member, class Hold, class Links>
  bool choose(const ThermalNetwork& net, Slice1<double> T, double TABS, double STEFAN, Member&& member, Hold&& hold,
              Links&& links) {
    const std::size_t N = static_cast<std::size_t>(net.N);
    if (taking_.size() != N + 1) {
      taking_.assign(N + 1, 0);
      grouped_.assign(N + 1, 0);
      queue_.reserve(N);
    }
    bool any_taking = false;
    for (std::int32_t i = 1; i <= net.N; ++i) {
      grouped_[i] = 0;
      taking_[i] = 0;
      if (!member(i)) continue;
      const double Ti = T(i) + TABS;
      const double capacity = hold(i);
      double ties = 0.0, held = capacity;
      links(i, [&](std::int32_t p, double g, double gr) {
        if (p == i) return;
        // A partner beyond the network's nodes (a fluid node) taken at the
        // node's own temperature.
        const bool inside = p >= 1 && p <= net.N;
        const double Tj = inside ? T(p) + TABS : Ti;
        (inside && member(p) ? ties : held) += g + STEFAN * gr * (Ti + Tj) * (Ti * Ti + Tj * Tj);
      });
      if (capacity > 0.0 ? ties > kOutweighed * held : ties > 0.0) {
        taking_[i] = 1;
        any_taking = true;
      }
    }
    std::int32_t count = 0;
    if (any_taking) {
      for (std::int32_t n = 1; n <= net.N; ++n) {
        if (taking_[n] == 0 || grouped_[n] != 0) continue;
        queue_.clear();
        queue_.push_back(n);
        grouped_[n] = 1;
        for (std::size_t k = 0; k < queue_.size(); ++k) {
          links(queue_[k], [&](std::int32_t p, double, double) {
            if (p >= 1 && p <= net.N && taking_[p] != 0 && grouped_[p] == 0) {
              grouped_[p] = 1;
              queue_.push_back(p);
            }
          });
        }
        // A node joined to no other that takes part balances on its own.
        if (queue_.size() < 2) {
          grouped_[n] = 2;
        } else {
          count += static_cast<std::int32_t>(queue_.size());
        }
      }
    }
    any_ = count > 0;
    if (!any_) return false;
    ArithmeticBlock& block = joint_.block_for(net, [&](std::int32_t i) { return grouped_[i] == 1; });
    any_ = block.available();
    block_ = &block;
    return any_;
  }

  bool any() const { return any_; }
  // The block of the groups chosen last (any() true), to be held (hold_to)
  // before it is settled.
  ArithmeticBlock& block() { return *block_; }

  // Brings the groups to their joint balance from T (settle_to_rounding).
  template <class Load, class Links, class Moved>
  BlockSettled settle(Slice1<double> T, double TABS, double STEFAN, Load&& load, Links&& links, Moved&& moved,
                      double ceiling, double cold) {
    if (!any_) {
      BlockSettled s;
      s.distance = 0.0;
      return s;
    }
    return settle_to_rounding(*block_, T, TABS, STEFAN, load, links, moved, ceiling, cold);
  }

 private:
  JointStep joint_;
  ArithmeticBlock* block_ = nullptr;
  bool any_ = false;
  std::vector<std::int8_t> taking_;   // 1: a member that takes part, by node
  std::vector<std::int8_t> grouped_;  // 1: in a group; 2: takes part alone
  std::vector<std::int32_t> queue_;
};

}  // namespace tna
