// The energy balance sums of diffusion and boundary nodes and the network
// balance ENBALA, ENBALR.
#include "thermal/energy_balance.h"

#include <cmath>
#include <limits>

#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"

namespace tna {
namespace {

void add_flow(double f, EnergySums& sums) {
  if (f > 0.0) {
    sums.in += f;
  } else {
    sums.out -= f;
  }
  ++sums.terms;
}

double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

// The unit in the last place of a temperature, in model units or absolute,
// whichever is the coarser (a flow is formed from either).
double temperature_ulp(double t, double TABS) {
  const double x = std::fmax(std::fabs(t), std::fabs(t + TABS));
  if (!std::isfinite(x)) return 0.0;
  return std::nextafter(x, std::numeric_limits<double>::infinity()) - x;
}

}  // namespace

void SEBDIF(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS,
            EnergySums& sums) {
  const double q = net.heat_load(node);
  sums.source += q;
  ++sums.terms;
  if (q > 0.0) {
    sums.sources += q;
  } else if (q < 0.0) {
    sums.sinks -= q;
  }
  const double ulp_i = kUlpsPerEnd * temperature_ulp(T(node), TABS);
  const double Ti = T(node) + TABS;
  LoopGuard guard("SEBDIF");
  for_each_chained_entry(net, node, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    guard.tick();
    if (p < 1 || p > net.N || p == node || !(net.has_status(p, 'D') || net.has_status(p, 'B'))) return;
    // A conductor whose ends are at one temperature carries no heat, and no
    // rounding of it.
    if (T(p) == T(node)) return;
    const double ulp_p = kUlpsPerEnd * temperature_ulp(T(p), TABS);
    if (kind == kGF) {
      if (c <= 0 || net.GF_act(c)[0] != 'A') return;
      add_flow(net.GF(c) * (T(p) - T(node)), sums);
      sums.rounding += std::fabs(net.GF(c)) * (ulp_i + ulp_p);
    } else if (kind == kGL) {
      if (net.GL_act(c)[0] == 'A') sums.rounding += std::fabs(net.GL(c)) * (ulp_i + ulp_p);
    } else if (kind == kGR && net.GR_act(c)[0] == 'A') {
      const double Tj = T(p) + TABS;
      const double slope = 4.0 * std::fabs(net.GR(c) * STEFAN);
      sums.rounding += slope * (std::fabs(Ti * Ti * Ti) * ulp_i + std::fabs(Tj * Tj * Tj) * ulp_p);
    }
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
    if (kind == kGL) {
      if (net.GL_act(c)[0] == 'A') add_flow(net.GL(c) * (Ti - Tj), sums);
    } else if (net.GR_act(c)[0] == 'A') {
      add_flow(net.GR(c) * STEFAN * (fourth_power(Ti) - fourth_power(Tj)), sums);
    }
  }
}

double SENGBL(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS) {
  EnergySums sums;
  LoopGuard guard("SENGBL");
  for (std::int32_t i = 1; i <= net.N; ++i) {
    guard.tick();
    if (net.has_status(i, 'D')) {
      SEBDIF(net, i, STEFAN, T, TABS, sums);
    } else if (net.has_status(i, 'B')) {
      SEBBND(net, i, STEFAN, T, TABS, sums);
    }
  }
  GLOR.ENBALA = std::fabs(sums.source + sums.in - sums.out);
  const double outflow = sums.out + sums.sinks;
  const double inflow = sums.in + sums.sources;
  const double d = outflow > inflow ? outflow : inflow;
  // The rounding of the sums themselves.
  const double expressible =
      sums.rounding + static_cast<double>(sums.terms) * std::numeric_limits<double>::epsilon() *
                          (sums.in + sums.out + sums.sources + sums.sinks);
  // No relative imbalance where what it is measured against and the
  // imbalance itself are both within what the temperatures can express:
  // then no heat passes the network to measure it against.
  const bool rounding = SMINRL(d) || (d <= expressible && GLOR.ENBALA <= expressible);
  GLOR.ENBALR = rounding ? 0.0 : GLOR.ENBALA / d;
  return expressible;
}

}  // namespace tna
