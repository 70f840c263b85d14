// The thermal nodes of a fluid-loop step tied to each other far more strongly
// than their capacitance holds them over the step (TiedGroups), solved
// together after each thermal pass with the fluid held where the pass left
// it: FLTNTS, FLTMTS and FGENFI step their nodes with capacitance by the
// trapezoidal rule, FLTNTF balances its nodes without capacitance between
// explicit steps. The passes' counts and criteria stay; each group's change
// joins the pass's RELXCC and NRLXCC.
#pragma once

#include <cmath>
#include <cstdint>

#include "fluidloop/fluid_conductance_sums.h"
#include "platform/array1.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"
#include "thermal/joint_balance.h"
#include "thermal/joint_step.h"
#include "thermal/thermal_network.h"

namespace tna {

class TiedThermalNodes {
 public:
  // Room for NT thermal and NF fluid nodes; once per solution call.
  void reserve(std::int32_t NT, std::int32_t NF) {
    if (all_.size() != std::int64_t{NT} + NF) all_ = Array1<double>(std::int64_t{NT} + NF);
    any_ = false;
  }

  // Chooses the groups of the step of dt from the temperatures T (thermal)
  // of the status-D thermal nodes: with `stepped`, a node with capacitance
  // is stepped by the trapezoidal rule (held by 2 C / dt); without, only the
  // nodes without capacitance are solved by the passes. links(i, f) calls
  // f(partner, g, r) for each active conductor of thermal node i, a fluid
  // partner k as NT + k. Returns whether there is any group.
  template <class Links>
  bool choose(const ThermalNetwork& th, Slice1<double> T, double dt, bool stepped, Links&& links) {
    stepped_ = stepped;
    dt_ = dt;
    const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
    if (!(dt > 0.0) || !std::isfinite(TABS) || !std::isfinite(STEFAN)) return any_ = false;
    const auto member = [&](std::int32_t i) {
      return th.has_status(i, 'D') && (stepped || SMINRL(th.C(i)));
    };
    const auto hold = [&](std::int32_t i) { return SMINRL(th.C(i)) ? 0.0 : 2.0 * th.C(i) / dt; };
    any_ = groups_.choose(th, T, TABS, STEFAN, member, hold, links);
    return any_;
  }

  bool any() const { return any_; }

  // After a pass: the groups brought to their joint balance, every other
  // thermal node held at T and every fluid node at TF. A node with
  // capacitance is a row of its trapezoidal balance, 2 C / dt (T0 - T) + 2 Q
  // + F0 + F(T) = 0, F0 its flow at the step's start (`forward`), Q its heat
  // load now. The largest change joins RELXCC and NRLXCC; moved(i) after
  // each node's change. Returns the settle's result.
  template <class Links, class Moved>
  BlockSettled settle(const ThermalNetwork& th, Slice1<double> T, Slice1<double> TF, Slice1<double> T0,
                      Slice1<double> forward, Links&& links, Moved&& moved) {
    BlockSettled s;
    s.distance = 0.0;
    if (!any_) return s;
    const std::int32_t NT = th.N;
    const std::int64_t NF = all_.size() - NT;
    const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
    ArithmeticBlock& block = groups_.block();
    for (const std::int32_t i : block.nodes()) {
      if (stepped_ && !SMINRL(th.C(i))) {
        const double g = 2.0 * th.C(i) / dt_;
        block.hold_to(i, g, T0(i) + (th.heat_load(i) + forward(i)) / g);
      } else {
        block.hold_to(i, 0.0, 0.0);
      }
    }
    for (std::int32_t i = 1; i <= NT; ++i) all_(i) = T(i);
    for (std::int64_t k = 1; k <= NF; ++k) all_(NT + k) = TF(k);
    const Slice1<double> A = all_.all();
    const auto load = [&](std::int32_t i) { return th.heat_load(i); };
    s = groups_.settle(A, TABS, STEFAN, load, links, [](std::int32_t) {}, joint_balance_ceiling(A, NT, TABS),
                       GLOR.RELXCA);
    for (const std::int32_t i : block.nodes()) {
      if (T(i) == A(i)) continue;
      T(i) = A(i);
      moved(i);
    }
    if (s.node != 0 && exceeds(s.largest_move, GLOR.RELXCC)) {
      GLOR.RELXCC = s.largest_move;
      GLOI.NRLXCC = s.node;
    }
    return s;
  }

 private:
  TiedGroups groups_;
  Array1<double> all_;  // thermal temperatures, then fluid ones
  bool any_ = false, stepped_ = false;
  double dt_ = 0.0;
};

// Calls f(partner, g, r) for each conductor of thermal node i that the
// fluid-loop sums count (SFGSUM): GL and GR marked active, GF by a positive
// number marked active; thermal partners of status X or C passed over, a
// fluid partner k as NT + k.
template <class F>
void for_each_thermal_link(const FluidLoopNetwork& net, std::int32_t i, F&& f) {
  const ThermalNetwork& th = net.thermal;
  for_each_thermal_entry(*net.thermal_entries, th.status, th.N, i,
                         [&](std::int32_t section, std::int32_t q, std::int32_t p) {
                           if (section == kGL) {
                             if (th.GL_act(q) == "A") f(p, th.GL(q), 0.0);
                           } else if (section == kGR) {
                             if (th.GR_act(q) == "A") f(p, 0.0, th.GR(q));
                           } else if (q > 0 && th.GF_act(q) == "A") {
                             f(p, th.GF(q), 0.0);
                           }
                         });
}

// The same for the status masks of FGENFI's thermal passes (SNGSUM): a
// conductor whose mask is set, to a fluid partner or a thermal one whose
// node mask is set.
template <class F>
void for_each_masked_thermal_link(const ThermalNetwork& th, const StatusMasks& masks, std::int32_t i, F&& f) {
  const std::int32_t NT = th.N;
  const auto counts = [&](std::int32_t j) { return j > NT || masks.node(j) != 0; };
  th.for_each_pair(i, kGL, [&](std::int32_t j, std::int32_t q) {
    if (masks.gl(q) != 0 && counts(j)) f(j, th.GL(q), 0.0);
  });
  th.for_each_pair(i, kGR, [&](std::int32_t j, std::int32_t q) {
    if (masks.gr(q) != 0 && counts(j)) f(j, 0.0, th.GR(q));
  });
  th.for_each_pair(i, kGF, [&](std::int32_t j, std::int32_t q) {
    if (q > 0 && masks.gf(q) != 0 && counts(j)) f(j, th.GF(q), 0.0);
  });
}

}  // namespace tna
