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
template <class Load, class Links, class Moved>
JointStepResult solve_jointly(ArithmeticBlock& block, Slice1<double> T, double TABS, double STEFAN, double within,
                              double RELXCA, Load&& load, Links&& links, Moved&& moved, double ceiling, double cold) {
  JointStepResult r;
  const ArithmeticBlock::LinksHeld held(block);
  double last = std::numeric_limits<double>::infinity();
  for (std::int32_t k = 0;; ++k) {
    const ArithmeticBlock::Correction c = block.measure(T, TABS, STEFAN, load, links, ceiling, cold);
    if (!c.solved) return r;
    r.distance = c.trusted ? c.largest + c.rounding : std::numeric_limits<double>::infinity();
    r.rounding = c.rounding;
    r.node = c.node;
    r.below_absolute_zero = c.lowest < -RELXCA ? c.lowest_node : 0;
    const bool in_balance = c.trusted && r.below_absolute_zero == 0;
    if (k == 0 && in_balance && r.distance <= RELXCA) {
      r.outcome = JointOutcome::kStands;
      return r;
    }
    // Done within `within`, or where the corrections no longer halve within
    // what rounding may leave (they are its noise).
    if (in_balance && (c.largest <= within || (c.largest <= c.rounding && !(c.largest <= 0.5 * last)))) {
      r.outcome = r.distance <= RELXCA ? JointOutcome::kSolved : JointOutcome::kRounded;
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

}  // namespace tna
