// The thermal pre-step and thermal passes of the FGENFI step.
#include "fluidloop/thermal_iteration.h"

#include <cmath>

#include "fluidloop/thermal_node_sums.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

// Moves the status-D thermal nodes through one step: TSTAB2 predicts them once from the
// start-of-step state, then FWBKT3 repeats passes in which FBTCL3 corrects one node after another.
// The passes rely on the F0 values and tied groups that TSTAB2 left, so it has to run first and
// with the same DTIMEU. Powers of the absolute temperature are kept beside T and renewed after
// each change, so later nodes of a pass already see earlier results. RELXCC gathers the largest
// change of a pass and decides whether another follows.
bool is_capacitive(const ThermalNetwork& net, std::int32_t i) { return net.has_status(i, 'D') && !SMINRL(net.C(i)); }
bool is_arithmetic(const ThermalNetwork& net, std::int32_t i) { return net.has_status(i, 'D') && SMINRL(net.C(i)); }

FluidNodeSums sums_of(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, double STEFAN, double TABS,
                      Slice1<double> T, Slice1<double> T4, Slice1<double> TF) {
  FluidNodeSums s;
  SNGSUM(net, masks, i, STEFAN, TABS, T, T4, TF, s.GFL, s.GFLT, s.GTH, s.GTHT, s.GRS, s.GRST);
  return s;
}

// tcubed and tfourth of node i from its temperature.
void follow(const ThermalStepArrays& a, std::int32_t i, double T, double TABS) {
  const double Ta = TABS + T;
  a.tcubed(i) = Ta * Ta * Ta;
  a.tfourth(i) = Ta * a.tcubed(i);
}

}  // namespace

void TSTAB2(const ThermalNetwork& net, const StatusMasks& masks, double DTIMEU, double STEFAN, double TABS,
            Slice1<double> TF0, Slice1<double> T, const ThermalStepArrays& a) {
  GLOR.CSGMIN = SRLMAX();
  const std::int32_t NT = net.N;
  for (std::int32_t i = 1; i <= NT; ++i) {
    if (!is_capacitive(net, i)) continue;
    const FluidNodeSums s = sums_of(net, masks, i, STEFAN, TABS, a.T0, a.tfourth, TF0);
    // Net flow into the node without its heat load, which is added separately here and in FBTCL3
    // so that it is not counted twice.
    a.F0(i) = s.GTHT + s.GFLT + s.GRST - (a.T0(i) + TABS) * (s.GTH + s.GFL) - s.GRS * a.tfourth(i);
    const double K = net.C(i) / DTIMEU;
    // Equals T0 + (F0 + Q) / K. With C = 10 and DTIMEU = 2, K is 5, and a total flow of 20 lifts
    // T0 = 300 to 304.
    T(i) = (a.F0(i) + a.T0(i) * K + net.heat_load(i)) / K;
    const double D = s.GTH + s.GFL + 4.0 * s.GRS * a.tcubed(i);
    if (!SMINRL(D) && net.C(i) / D < GLOR.CSGMIN) {
      GLOR.CSGMIN = net.C(i) / D;
      GLOI.NCSGMN = i;
    }
  }
  // The powers move to the predicted temperatures only after all predictions are made; renewed
  // inside the loop above, they would make the result depend on node order.
  for (std::int32_t i = 1; i <= NT; ++i) {
    if (is_capacitive(net, i)) follow(a, i, T(i), TABS);
  }
  // Arithmetic nodes see the predicted and the already solved temperatures.
  for (std::int32_t i = 1; i <= NT; ++i) {
    if (!is_arithmetic(net, i)) continue;
    const FluidNodeSums s = sums_of(net, masks, i, STEFAN, TABS, T, a.tfourth, TF0);
    const double Q = net.heat_load(i);
    const double G = s.GTH + s.GFL;
    double dT = 0.0;
    if (SMINRL(G) && SMINRL(s.GRS)) {
      // Nothing carries heat away here, so a loaded node has no balance and gets a huge change,
      // while an unloaded one stays put.
      dT = std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (SMINRL(G)) {
      dT = std::pow((Q + s.GRST) / s.GRS, 0.25) - TABS - T(i);
    } else if (SMINRL(s.GRS)) {
      dT = (Q + s.GTHT + s.GFLT) / G - TABS - T(i);
    } else {
      const double Ta0 = a.T0(i) + TABS;
      a.F0(i) = s.GTHT + s.GFLT + s.GRST - Ta0 * G - s.GRS * a.tfourth(i);
      // One Newton step: the imbalance over the slope of the outflow. Radiation counts four times
      // in the slope because the derivative of Ta^4 is 4 Ta^3.
      dT = (s.GRST + s.GTHT + s.GFLT + Q - Ta0 * (G + s.GRS * a.tcubed(i))) / (4.0 * s.GRS * a.tcubed(i) + G);
    }
    T(i) = T(i) + dT;
    follow(a, i, T(i), TABS);
  }
  if (a.tied != nullptr) {
    a.tied->choose(net, a.T0, DTIMEU, true,
                   [&](std::int32_t i, auto&& f) { for_each_masked_thermal_link(net, masks, i, f); });
  }
}

void FBTCL3(double C, double DAMPT, double DTIMEU, std::int32_t i, double prev_GFL, double prev_GFLT, double prev_T,
            double Q, double F0, const FluidNodeSums& s, double TABS, double tcubed, double T0, bool coupling,
            double& T, std::int32_t& NRLXCC, double& RELXCC) {
  const double Ta = T + TABS;
  const double J = s.GRS * tcubed;
  const double G = s.GTH + s.GFL;
  // A secant estimate of how much the fluid side's heat flow into the node
  // falls as the node warms; it steadies the update against the fluid.
  double N = 0.0;
  if (coupling && std::fabs(T - prev_T) >= 1.0e-37) {
    // With GFL going from 2 to 3, GFLT from 600 to 890, Ta = 300 and a rise of 2, N is (300 - 290)
    // / 2 = 5.
    N = ((s.GFL - prev_GFL) * Ta - (s.GFLT - prev_GFLT)) / (T - prev_T);
    // Written as a negated test so that a NaN also becomes 0.
    if (!(N >= 0.0)) N = 0.0;
  }
  double dT = 0.0;
  if (SMINRL(C)) {
    const bool conducts = !SMINRL(G), radiates = !SMINRL(s.GRS);
    if (conducts && radiates) {
      // N enters only the denominator: it shortens the change but leaves the balance at which the
      // change is 0 where it was.
      dT = (Q + s.GTHT + s.GFLT + s.GRST - Ta * (G + J)) / (N + G + 4.0 * J);
    } else if (conducts) {
      dT = (Q + s.GTHT + s.GFLT - Ta * G) / (N + G);
    } else if (radiates) {
      dT = std::pow((Q + s.GRST) / s.GRS, 0.25) - Ta;
    } else {
      dT = std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
    }
  } else {
    const double K = C / DTIMEU;
    // Newton step on the trapezoidal balance, Q at full weight and the start and current flows at
    // half each. With TABS = 0, K = 5, G = 2, GTHT = 620, F0 = 20, T = T0 = 300 and the rest 0, it
    // gives (320 + 1500 - 1800) / 6 = 3.33.
    dT = (Q + 0.5 * (s.GTHT + s.GFLT + s.GRST + F0) + (TABS + T0) * K - Ta * (0.5 * (G + J) + K)) /
         (2.0 * J + K + 0.5 * (N + G));
  }
  // Measured before damping, so a small DAMPT cannot pass for convergence.
  if (std::fabs(dT) > RELXCC) {
    RELXCC = std::fabs(dT);
    NRLXCC = i;
  }
  const double updated = T + DAMPT * dT;
  if (exceeds(updated, 1.0e10)) temperature_limit_stops("FGENFI", i, 1, "Fbtcl3");
  T = updated;
}

void FWBKT3(const ThermalNetwork& net, const StatusMasks& masks, double DAMPT, double DTIMEU, std::int32_t NLOOPT,
            double RELXCA, bool fluid_settled, double STEFAN, double TABS, Slice1<double> TF, Slice1<double> T,
            const ThermalStepArrays& a, std::int32_t& converged, std::int32_t& passes) {
  STSOLT("THERMAL");
  passes = 0;
  converged = 0;
  LoopGuard guard("FWBKT3");
  do {
    guard.tick();
    ++passes;
    GLOR.RELXCC = 0.0;
    const bool coupling = passes == 1 ? fluid_settled : true;
    V10001();
    SLOGST(net, masks);
    for (std::int32_t i = 1; i <= net.N; ++i) {
      if (net.has_status(i, 'D')) {
        const FluidNodeSums s = sums_of(net, masks, i, STEFAN, TABS, T, a.tfourth, TF);
        // FBTCL3 overwrites T(i), and prev_T must be the temperature at which the saved sums were
        // taken.
        const double Told = T(i);
        FBTCL3(net.C(i), DAMPT, DTIMEU, i, a.prev_GFL(i), a.prev_GFLT(i), a.prev_T(i), net.heat_load(i), a.F0(i), s,
               TABS, a.tcubed(i), a.T0(i), coupling, T(i), GLOI.NRLXCC, GLOR.RELXCC);
        a.prev_GFL(i) = s.GFL;
        a.prev_GFLT(i) = s.GFLT;
        a.prev_T(i) = Told;
      }
      // Outside the status test, since nodes of other statuses also serve as partners through
      // tfourth.
      follow(a, i, T(i), TABS);
    }
    // Must precede the convergence test, because a group's change can raise RELXCC.
    if (a.tied != nullptr && a.tied->any()) {
      a.tied->settle(
          net, T, TF, a.T0, a.F0, [&](std::int32_t i, auto&& f) { for_each_masked_thermal_link(net, masks, i, f); },
          [&](std::int32_t i) {
            if (exceeds(T(i), 1.0e10)) temperature_limit_stops("FGENFI", i, 1, "Fbtcl3");
            follow(a, i, T(i), TABS);
          });
    }
    converged = tna::converged(GLOR.RELXCC, RELXCA) ? 1 : 0;
  } while (passes < NLOOPT && converged == 0);
  STSOLT(" ");
}

}  // namespace tna
