// The energy balance sums of diffusion and boundary nodes and the network
// balance ENBALA, ENBALR.
#include "thermal/energy_balance.h"

#include <cmath>

#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"

namespace tna {
namespace {

// Adds flow f, whose terms' size from solved temperatures is `scale`, to the
// sums. Its rounding is kFlowRounding times that size, never more than the
// flow itself: a conductor that carries no heat adds none.
void add_flow(double f, double scale, EnergySums& sums) {
  if (f > 0.0) {
    sums.in += f;
  } else {
    sums.out -= f;
  }
  sums.rounding += std::fmin(std::fabs(f), kFlowRounding * scale);
}

double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

}  // namespace

void SEBDIF(const ThermalNetwork& net, std::int32_t node, Slice1<double> T, EnergySums& sums) {
  const double q = net.heat_load(node);
  sums.source += q;
  if (q > 0.0) {
    sums.sources += q;
  } else if (q < 0.0) {
    sums.sinks -= q;
  }
  LoopGuard guard("SEBDIF");
  for_each_chained_entry(net, node, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    guard.tick();
    if (kind != kGF || c <= 0 || p > net.N || net.GF_act(c)[0] != 'A') return;
    const double solved = std::fabs(T(node)) + (net.has_status(p, 'D') ? std::fabs(T(p)) : 0.0);
    add_flow(net.GF(c) * (T(p) - T(node)), std::fabs(net.GF(c)) * solved, sums);
  });
}

void SEBBND(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS,
            EnergySums& sums) {
  const double Ti = T(node) + TABS;
  std::int32_t kind = 1, c = 0, p = 0;
  std::int64_t cursor = 0;
  LoopGuard guard("SEBBND");
  for (;;) {
    guard.tick();
    SUNPAK(false, node, net.status, net.pcs_old, net.heads_old, kind, cursor, c, p);
    if (kind >= kGF) return;  // the GF section and the end are not summed
    // Heat between two boundaries never passes through the network.
    if (p > net.N || net.has_status(p, 'B')) continue;
    const double Tj = T(p) + TABS;
    // Only a solved partner's temperature carries rounding; the boundary's
    // and a held node's are exact.
    const bool solved = net.has_status(p, 'D');
    if (kind == kGL) {
      if (net.GL_act(c)[0] == 'A') {
        add_flow(net.GL(c) * (Ti - Tj), solved ? std::fabs(net.GL(c)) * std::fabs(Tj) : 0.0, sums);
      }
    } else if (net.GR_act(c)[0] == 'A') {
      const double g = net.GR(c) * STEFAN;
      add_flow(g * (fourth_power(Ti) - fourth_power(Tj)), solved ? std::fabs(g) * 4.0 * fourth_power(Tj) : 0.0,
               sums);
    }
  }
}

void SENGBL(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS) {
  EnergySums sums;
  LoopGuard guard("SENGBL");
  for (std::int32_t i = 1; i <= net.N; ++i) {
    guard.tick();
    if (net.has_status(i, 'D')) {
      SEBDIF(net, i, T, sums);
    } else if (net.has_status(i, 'B')) {
      SEBBND(net, i, STEFAN, T, TABS, sums);
    }
  }
  GLOR.ENBALA = std::fabs(sums.source + sums.in - sums.out);
  const double outflow = sums.out + sums.sinks;
  const double inflow = sums.in + sums.sources;
  const double d = outflow > inflow ? outflow : inflow;
  // Waived only where what the imbalance is measured against and the
  // imbalance itself are both within the rounding of the flows they are
  // formed from: then there is no heat to measure it against.
  const bool rounding = SMINRL(d) || (d <= sums.rounding && GLOR.ENBALA <= sums.rounding);
  GLOR.ENBALR = rounding ? 0.0 : GLOR.ENBALA / d;
}

}  // namespace tna
