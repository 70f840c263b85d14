// The step of SLCRNC measured and solved jointly: the block of the nodes
// without capacitance settled after the sweeps, the arithmetic nodes'
// distance from their joint balance, and the step's balances solved for all
// its nodes at once.
#include "thermal/crank_nicolson_joint_solve.h"

#include <cmath>
#include <limits>
#include <vector>

#include "store/control_constants.h"
#include "store/real_tests.h"
#include "thermal/crank_nicolson_sums.h"

namespace tna {
namespace {

// The distance of the arithmetic nodes from their joint balance over the
// arithmetic nodes and their active pairs (arithmetic_group_distance).
double group_distance(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  SweepLists& L = *w.lists;
  const PairValues v(net, w);
  const NodePairs* at = L.node.data();
  const auto pairs = [&](std::int32_t j, auto&& visit) {
    const NodePairs p = at[j - 1];
    const std::int32_t end = at[j].first;
    for (std::int32_t e = p.first; e < p.gf; ++e) visit(v.pairs[e].partner + 1, v.GL[v.pairs[e].conductor], false);
    for (std::int32_t e = p.gf; e < p.gr; ++e) visit(v.pairs[e].partner + 1, v.GF[v.pairs[e].conductor], false);
    for (std::int32_t e = p.gr; e < end; ++e) visit(v.pairs[e].partner + 1, v.GR[v.pairs[e].conductor], true);
  };
  const GroupArrays a{L.group_v.data(), L.group_rhs.data(), L.group_diagonal.data(), L.group_row.data()};
  return arithmetic_group_distance(net, w.arithmetic_nodes.data(), w.arithmetic_count, T.data(), pairs, a,
                                   GLOR.RELXCA);
}

// Whether every node of the list is an arithmetic node of the step (a user
// block may have changed a status or a capacitance).
bool all_arithmetic(const ThermalNetwork& net, const std::vector<std::int32_t>& nodes) {
  for (const std::int32_t i : nodes) {
    if (!net.has_status(i, 'D') || !SMINRL(net.C(i))) return false;
  }
  return true;
}

}  // namespace

double arithmetic_distance(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::size_t lone = w.lone != nullptr ? w.lone->nodes.size() : 0;
  if (w.block != nullptr && w.block_distance < std::numeric_limits<double>::infinity() &&
      static_cast<std::int64_t>(w.block->nodes().size() + lone) == w.arithmetic_count) {
    return w.block_distance;
  }
  return group_distance(net, w, T);
}

bool settle_block(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  w.block_distance = std::numeric_limits<double>::infinity();
  const bool with_block = w.block != nullptr && w.block->available();
  const bool with_lone = w.lone != nullptr && !w.lone->nodes.empty();
  if ((!with_block && !with_lone) || !(GLOR.RELXCA < kUnlimited) ||
      (with_block && !all_arithmetic(net, w.block->nodes())) || (with_lone && !all_arithmetic(net, w.lone->nodes))) {
    return true;
  }
  const SweepConstants k;
  const PairValues v(net, w);
  const NodePairs* at = w.lists->node.data();
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { v.for_each_link(at, i, f); };
  std::int32_t over = 0;
  const auto moved = [&](std::int32_t i) {
    set_powers(w, i, T(i));
    w.rate0(i) = (T(i) - w.Tstart(i)) / k.dt;
    if (over == 0 && exceeds(T(i), kLimit)) over = i;
  };
  const double ceiling = joint_balance_ceiling(T, net.N, k.TABS);
  const double within = settled_within(k.RELXCA, w.coupling, w.hottest);
  double distance = 0.0;
  if (with_block) {
    distance =
        settle_arithmetic_block(*w.block, T, k.TABS, k.STEFAN, within, load, links, moved, ceiling, k.RELXCA).distance;
  }
  if (with_lone) {
    const double lone =
        settle_lone_nodes(*w.lone, T, k.TABS, k.STEFAN, within, load, links, moved, ceiling, k.RELXCA, radiating_balance)
            .distance;
    if (!(lone <= distance)) distance = lone;
  }
  w.block_distance = distance;
  return over == 0 || !w.limit.reached(kDriver, limit_text(), over, 1, "S9Arth");
}

JointStepResult solve_step_jointly(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  JointStepResult stands;
  stands.outcome = JointOutcome::kStands;
  if (w.joint == nullptr || !(GLOR.RELXCA < kUnlimited)) return stands;
  const SweepConstants k;
  const std::int32_t N = net.N;
  ArithmeticBlock& block = w.joint->block_for(net, [&](std::int32_t i) { return net.has_status(i, 'D'); });
  if (!block.available()) return stands;
  // Each node with capacitance is a row of the trapezoidal balance
  // 2 C / dt (T0 - T) + F(T0) + F(T) = 0, F(T0) the start flow S9LOP1 summed
  // with the loads and conductors of the step's start.
  for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) block.hold_to(w.arithmetic_nodes(n), 0.0, 0.0);
  const PairValues v(net, w);
  const NodePairs* at = w.lists->node.data();
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { v.for_each_link(at, i, f); };
  for (std::int64_t n = 1; n <= w.diffusion_count; ++n) {
    const std::int32_t i = w.diffusion_nodes(n);
    const double g = 2.0 * net.C(i) / k.dt;
    block.hold_to(i, g, w.Tstart(i) + w.lists->start_flow(i) / g, w.lists->start_flow_rounding(i));
  }
  w.joint->save(T);
  // The class of each node, as the step fixed it: an arithmetic node's
  // rate follows it.
  const double limit = k.dt * arith();
  const auto diffusion = [&](std::int32_t i) { return w.tau(i) > limit && !SMINRL(net.C(i)); };
  const auto moved = [&](std::int32_t i) {
    set_powers(w, i, T(i));
    if (!diffusion(i)) w.rate0(i) = (T(i) - w.Tstart(i)) / k.dt;
  };
  const JointStepResult r = solve_jointly(block, T, k.TABS, k.STEFAN, kSettled * k.RELXCA, k.RELXCA, load, links,
                                          moved, joint_balance_ceiling(T, N, k.TABS), k.RELXCA, true);
  if (r.outcome == JointOutcome::kStands) {
    // The state stands as the passes left it, within RELXCA of the step's
    // solution: that distance is the correction still due.
    w.remaining_error = r.distance;
    GLOR.RELXCC = r.distance;
    GLOI.NRLXCC = r.node;
    return r;
  }
  if (r.outcome == JointOutcome::kFailed) {
    w.joint->restore(T);
    for (std::int32_t i = 1; i <= N; ++i) {
      if (net.has_status(i, 'D')) moved(i);
    }
    return r;
  }
  GLOI.LOOPCT += r.corrections;
  w.remaining_error = r.distance;
  // The correction still due is the change an iteration more would make.
  GLOR.RELXCC = r.distance;
  GLOI.NRLXCC = r.node;
  // The change of rate over the step at the state solved.
  double DTROCC = 0.0;
  std::int32_t NDTROC = 0;
  for (std::int64_t n = 1; n <= w.diffusion_count; ++n) {
    const std::int32_t i = w.diffusion_nodes(n);
    const NodeSums s = node_sums(v, *w.lists, i - 1, T.data(), k);
    const double Ta = T(i) + k.TABS;
    const double r1 = (net.heat_load(i) + s.GTabs + s.RT4 - Ta * (s.G + s.R * w.t3(i))) / net.C(i);
    const double change = k.dt * std::fabs(r1 - w.rate0(i));
    if (change > DTROCC) {
      DTROCC = change;
      NDTROC = i;
    }
  }
  GLOR.DTROCC = DTROCC;
  GLOI.NDTROC = NDTROC;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (net.has_status(i, 'D') && magnitude_exceeds(T(i), kLimit)) {
      w.limit.reached(kDriver, limit_text(), i, 1, "S9NewT");
      break;
    }
  }
  return r;
}

}  // namespace tna
