// The start of a last-resort FLTNTS step's nodes without capacitance.
#include "fluidloop/bare_node_starts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/pass_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "thermal/joint_balance.h"

namespace tna {
namespace {

// Rounds of the fluid nodes' relaxed starts taken again with the nodes
// without capacitance: each moves the other by the share of a node's
// conductance that joins it to the other (a wall's air takes 3 of its 13
// W/K in the condensing channel), so a few close in.
constexpr int kRounds = 20;

bool without_capacitance(const ThermalNetwork& th, std::int32_t i) {
  return th.has_status(i, 'D') && SMINRL(th.C(i));
}

}  // namespace

void BareNodeStarts::reserve(const FluidLoopNetwork& net) {
  const std::int32_t NT = net.NT();
  on_ = NT > 0;
  if (!on_) return;
  block_nodes_.reserve(static_cast<std::size_t>(NT));
  fluid_.allocate(NT);
  thermal_.allocate(NT);
  own_.allocate(NT);
  held_.allocate(NT);
  all_.allocate(std::int64_t{NT} + net.NF);
}

template <class Load, class Links>
double BareNodeStarts::sweep(Slice1<double> T, Load&& load, Links&& links) {
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  LoopGuard guard("FLTNIM");
  double largest = 0.0;
  for (const std::int32_t i : block_nodes_) {
    guard.tick();
    NodeSums s;
    links(i, [&](std::int32_t p, double g, double gr) {
      const double Tp = T(p) + TABS;
      s.G += g;
      s.GTabs += g * Tp;
      s.R += STEFAN * gr;
      s.RT4 += STEFAN * gr * Tp * Tp * Tp * Tp;
    });
    const double before = T(i);
    // Linear conductors settle in one step; radiation in a few.
    for (int k = 0; k < 50; ++k) {
      const double d = arithmetic_change(s, load(i), T(i) + TABS);
      T(i) += d;
      if (!(std::fabs(d) > 1.0e-12 * std::fmax(1.0, std::fabs(T(i) + TABS)))) break;
    }
    if (!(std::fabs(T(i) - before) <= largest)) {
      largest = std::fabs(T(i) - before);
      GLOI.NRLXCC = i;
    }
  }
  return largest;
}

template <class Load, class Links>
bool BareNodeStarts::solve(const FluidLoopNetwork& net, Slice1<double> T, Load&& load, Links&& links) {
  const ThermalNetwork& th = net.thermal;
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  ArithmeticBlock& block = joint_.block_for(th, [&](std::int32_t i) { return without_capacitance(th, i); });
  for (const std::int32_t i : block.nodes()) block.hold_to(i, 0.0, 0.0);
  const auto passes = [&] { GLOR.RELXCC = sweep(T, load, links); };
  const double ceiling = joint_balance_ceiling(T, static_cast<std::int32_t>(T.size()), TABS);
  const bool settled = balance_arithmetic_nodes(&block, std::max<std::int64_t>(thermal_pass_limit(), 1), passes, T,
                                                TABS, STEFAN, load, links, ceiling, GLOR.RELXCA);
  if (settled) settle_to_rounding(block, T, TABS, STEFAN, load, links, [](std::int32_t) {}, ceiling, GLOR.RELXCA);
  for (const std::int32_t i : block.nodes()) {
    if (!std::isfinite(T(i)) || !(T(i) + TABS < ceiling)) return false;
  }
  return settled;
}

void BareNodeStarts::set(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt) {
  w.Tflows_fluid = Slice1<double>();
  w.Tflows_thermal = Slice1<double>();
  if (!on_) return;
  const ThermalNetwork& th = net.thermal;
  const std::int32_t NT = th.N, NF = net.NF;
  for (std::int32_t i = 1; i <= NT; ++i) own_(i) = w.Tstart(i);
  block_nodes_.clear();
  for (std::int32_t i = 1; i <= NT; ++i) {
    if (without_capacitance(th, i)) block_nodes_.push_back(i);
  }
  if (block_nodes_.empty()) return;
  const bool heats = w.start_condensation.size() > 0 &&
                     std::any_of(block_nodes_.begin(), block_nodes_.end(),
                                 [&](std::int32_t i) { return !std::isnan(w.start_condensation(i)); });
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  const Slice1<double> A = all_.all();
  const Slice1<double> T = A.slice(1, NT);
  const auto fluid_starts = [&] {
    const Slice1<double> TF = w.fluid.flow_start();
    for (std::int32_t k = 1; k <= NF; ++k) A(NT + k) = TF(k);
  };
  const auto every_link = [&](std::int32_t i, auto&& f) { for_each_thermal_link(net, i, f); };
  // What the start heat adds beyond the end half's (the load holds that).
  const auto added = [&](std::int32_t i) {
    const double q = heats ? w.start_condensation(i) : std::numeric_limits<double>::quiet_NaN();
    return std::isnan(q) ? 0.0 : q - w.condensation(i);
  };
  const auto end_load = [&](std::int32_t i) { return th.heat_load(i); };
  const auto start_load = [&](std::int32_t i) { return th.heat_load(i) + added(i); };
  for (std::int32_t i = 1; i <= NT; ++i) A(i) = w.Tstart(i);
  fluid_starts();
  // Where one pass moves no node without capacitance by RELXCA from where
  // the step starts it, and no start heat is given, the step starts there.
  if (!heats && !(sweep(A, end_load, every_link) > GLOR.RELXCA)) return;
  // The passes' counters are the thermal layer's.
  const std::int32_t loopct = GLOI.LOOPCT, nrlxcc = GLOI.NRLXCC;
  const double relxcc = GLOR.RELXCC;
  const auto counters_back = [&] {
    GLOI.LOOPCT = loopct;
    GLOI.NRLXCC = nrlxcc;
    GLOR.RELXCC = relxcc;
  };
  // As the fluid nodes see them, the fast fluid nodes relaxed again with them.
  bool settled = true;
  for (int round = 0; round < kRounds; ++round) {
    fluid_starts();
    settled = solve(net, A, end_load, every_link);
    if (!settled || NF <= 0) break;
    double moved = 0.0;
    for (std::int32_t i = 1; i <= NT; ++i) moved = std::fmax(moved, std::fabs(T(i) - fluid_(i)));
    for (std::int32_t i = 1; i <= NT; ++i) fluid_(i) = T(i);
    if (round > 0 && !(moved > GLOR.RELXCA)) break;
    relax_fast_fluid_nodes(net, w, fluid_.all(), dt);
  }
  for (std::int32_t i = 1; i <= NT; ++i) fluid_(i) = T(i);
  fluid_starts();
  // Each node's start without its own condensation heat: its start less
  // what that heat holds it above it by, over its conductance.
  const auto without_heat = [&](Slice1<double> from) {
    const double S = std::isfinite(STEFAN) ? STEFAN : 0.0, Z = std::isfinite(TABS) ? TABS : 0.0;
    for (const std::int32_t i : block_nodes_) {
      const double D = wall_conductance(net, i, from(i), S, Z);
      const double q = w.condensation.size() > 0 ? w.condensation(i) : 0.0;
      own_(i) = D > 0.0 ? from(i) - q / D : from(i);
    }
  };
  if (!settled) {
    // Left as the step's start: the relaxed starts as they were.
    if (NF > 0) relax_fast_fluid_nodes(net, w, w.Tstart, dt);
    without_heat(w.Tstart);
    counters_back();
    return;
  }
  without_heat(fluid_.all());
  w.Tflows_fluid = fluid_.all();
  w.Tflows_thermal = fluid_.all();
  if (!heats) {
    counters_back();
    return;
  }
  // As the thermal nodes see them: what the start heat adds carried to the
  // thermal partners alone, the flows to the fluid partners held as the
  // fluid nodes see them.
  for (std::int32_t i = 1; i <= NT; ++i) {
    held_(i) = 0.0;
    if (!without_capacitance(th, i)) continue;
    const double Ti = fluid_(i) + TABS;
    every_link(i, [&](std::int32_t p, double g, double gr) {
      if (p <= NT) return;
      const double Tp = A(p) + TABS;
      held_(i) += g * (Tp - Ti) + STEFAN * gr * (Tp * Tp * Tp * Tp - Ti * Ti * Ti * Ti);
    });
  }
  const auto thermal_links = [&](std::int32_t i, auto&& f) {
    for_each_thermal_link(net, i, [&](std::int32_t p, double g, double gr) {
      if (p <= NT) f(p, g, gr);
    });
  };
  const auto held_load = [&](std::int32_t i) { return start_load(i) + held_(i); };
  const bool carried = solve(net, A, held_load, thermal_links);
  if (carried) {
    for (std::int32_t i = 1; i <= NT; ++i) thermal_(i) = T(i);
    w.Tflows_thermal = thermal_.all();
  } else {
    // Without thermal partners to take it, the heat goes to the air as
    // well: every partner sees each node at its balance with its start heat.
    for (std::int32_t i = 1; i <= NT; ++i) A(i) = fluid_(i);
    if (solve(net, A, start_load, every_link)) {
      for (std::int32_t i = 1; i <= NT; ++i) fluid_(i) = T(i);
      if (NF > 0) relax_fast_fluid_nodes(net, w, fluid_.all(), dt);
    }
  }
  counters_back();
}

}  // namespace tna
