// The diagonal-Jacobian corrector of SLGRDJ: history term, diagonal and
// residual per node, the update with its convergence test and the
// divergence stop.
#include "thermal/gear_diagonal.h"

#include <cmath>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/gear_corrector.h"

namespace tna {
namespace {

double& diagonal(const GearState& g, std::int64_t i) { return g.W(12 * std::int64_t{g.N} + i); }

}  // namespace

void S6JINT(const ThermalNetwork& net, GearState& g) { gear_history_term(net, g, true); }

void S6JCLC(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  g.unbalanced = 0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    const double Ti = T(i) + GLOR.TABS;
    const double aC = g.alpha * net.C(i);
    const GearBalance b =
        gear_node_balance(net, i, T, GLOR.TABS, GLOR.STEFAN, "S6JCLC", [](std::int32_t, double) {});
    diagonal(g, i) = aC + b.diagonal;
    const double Q = gear_heat_load(net, i);
    if (SMINDL(diagonal(g, i))) diagonal(g, i) = gear_secant_diagonal(net, i, aC, T);
    if (SMINDL(diagonal(g, i))) {
      // Radiation alone to partners at absolute zero: the node's own balance.
      const GearOwnBalance own = gear_own_balance(b, Q, Ti);
      if (own.joined) {
        diagonal(g, i) = 1.0;
        g.correction(i) = own.correction;
        if (!own.balanced && g.unbalanced == 0) g.unbalanced = i;
        continue;
      }
    }
    g.correction(i) = (g.history_term(i) - Ti) * aC + Q + b.flows(Ti);
  }
}

bool S6CONV(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  gear_apply_corrections(net, g, true, T);
  if (GLOR.RELXCC <= GLOR.RELXCA && g.unbalanced == 0) {
    g.converged = 1;
    return true;
  }
  g.converged = 0;
  if (GLOI.LOOPCT < GLOI.NLOOP) return false;
  if (std::isfinite(GLOR.RELXCC) && g.unbalanced != 0) {
    gear_no_balance("SLGRDJ", "S6CONV", g.unbalanced);
  } else {
    gear_convergence_fails("SLGRDJ", "S6CONV");
  }
  return true;
}

void S6CORR(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  GLOI.LOOPCT = 0;
  g.converged = 0;
  double previous = 1.0e11;
  LoopGuard guard("S6CORR");
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    V10001();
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
    bool done = S6CONV(net, g, T);
    // The NLOOP test came first; a growing correction gives up the attempt.
    if (GLOR.RELXCC > previous) {
      done = true;
    } else {
      previous = GLOR.RELXCC;
    }
    if (done) return;
  }
}

}  // namespace tna
