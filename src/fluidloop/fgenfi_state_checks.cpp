// The isentrope check of an FGENFI step's end state, and how far a liquid
// node's density falls short of rising with pressure as DRDP says.
#include "fluidloop/fgenfi_state_checks.h"

#include <cmath>
#include <limits>
#include <vector>

#include "fluidloop/fgenfi_work.h"
#include "fluidloop/fluid_network.h"
#include "fluidprops/density_derivatives.h"
#include "fluidprops/property_callbacks.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

double fourth(double x) { return x * x * x * x; }

// Temperature and density at pressure P and specific enthalpy h, by the
// phase path FGUPDT takes.
void state_at(double P, double h, std::int32_t ft, std::int32_t node, double& T, double& rho) {
  const double x = XGXPH(P, h, ft, node);
  T = (SMINRL(x) || SMINRL(1.0 - x)) ? XTEMP(P, h, x, ft, node) : XTEMPS(P, ft, node);
  rho = XRHO(P, T, x, ft, node);
}

// Whether fluid enters node k: a positive mass source or an active link
// whose flow runs into it.
bool takes_in_fluid(const FluidNetwork& net, std::int32_t k) {
  if (net.FM(k) > 0.0) return true;
  bool enters = false;
  net.for_each_link(k, "FGISEN", [&](std::int32_t L, std::int32_t /*partner*/) {
    if (net.link_status(L) != "A") return;
    const double M = net.M(L);
    if ((M > 0.0 && net.end2(L) == k) || (M < 0.0 && net.end1(L) == k)) enters = true;
  });
  return enters;
}

// The heat node k takes in at temperature T: its heat source and its active
// wall conductors, as its energy row counts them.
double heat_in(const FluidNetwork& net, std::int32_t k, double T) {
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  double q = net.Q(k);
  std::int32_t section = 0, c = 0, j = 0;
  std::int64_t cursor = 0;
  LoopGuard guard("FGISEN");
  for (;;) {
    guard.tick();
    SFUNPK(0, k, net.thermal_status, net.fpcs, net.fheads, section, cursor, c, j);
    if (section > 4) break;
    if (section == 2 && net.GL_act(c) == "A") q += net.GL(c) * (net.Tw(j) - T);
    if (section == 3 && net.GR_act(c) == "A") {
      q += net.GR(c) * STEFAN * (fourth(net.Tw(j) + TABS) - fourth(T + TABS));
    }
    if (section == 4 && c > 0 && net.GF_act(c) == "A") q += net.GF(c) * (net.Tw(j) - T);
  }
  return q;
}

// The temperature at pressure P1 on the isentrope through (P0, h0): dh =
// dP / rho integrated by the midpoint rule over steps of at most 5 % in
// absolute pressure. An expansion whose enthalpy falls below h_floor (the
// node's own end state, one the property routines have taken) is stopped
// there and gives -infinity: the node lies above the isentrope, and colder
// states along it need not be asked for. `h_end` takes the isentrope's
// enthalpy at P1.
double isentropic_temperature(double P0, double h0, double P1, double h_floor, std::int32_t ft, std::int32_t node,
                              double& h_end) {
  const double PABS = GLOR.PABS;
  const double span = std::log((P1 + PABS) / (P0 + PABS));
  std::int32_t n = static_cast<std::int32_t>(std::ceil(std::fabs(span) / 0.05));
  n = n < 1 ? 1 : (n > 400 ? 400 : n);
  double P = P0, h = h0, T = 0.0, rho = 0.0;
  for (std::int32_t s = 1; s <= n; ++s) {
    const double Pn = (P0 + PABS) * std::exp(span * s / n) - PABS;
    const double dP = Pn - P;
    state_at(P, h, ft, node, T, rho);
    const double hm = h + 0.5 * dP / rho;
    if (dP < 0.0 && hm < h_floor) return -std::numeric_limits<double>::infinity();
    state_at(P + 0.5 * dP, hm, ft, node, T, rho);
    h += dP / rho;
    P = Pn;
    if (dP < 0.0 && h < h_floor) return -std::numeric_limits<double>::infinity();
  }
  state_at(P1, h, ft, node, T, rho);
  h_end = h;
  return T;
}

}  // namespace

IsentropeShortfall node_below_isentrope(const FgenfiWork& w) {
  const FluidNetwork net = fluid_network();
  const double TABS = GLOR.TABS;
  IsentropeShortfall worst;
  for (std::int32_t k = 1; k <= w.NF; ++k) {
    if (net.status(k) != "F" || net.P(k) == w.P0(k)) continue;
    if (!(w.VQ0(k) == 1.0 && net.VQ(k) == 1.0)) continue;
    if (takes_in_fluid(net, k) || heat_in(net, k, net.T(k)) < 0.0) continue;
    // Along the isentrope v dP lies beyond v0 dP: an end enthalpy at least
    // h0 + (P - P0) / rho0 is above it.
    if (net.FE(k) >= w.H0(k) + (net.P(k) - w.P0(k)) / w.RHO0(k)) continue;
    const std::int32_t ft = FTYPEI(net.fluid(k).view());
    double hs = 0.0;
    const double Ts = isentropic_temperature(w.P0(k), w.H0(k), net.P(k), net.FE(k), ft, net.NT + k, hs);
    if (std::isinf(Ts)) continue;
    const double change = std::fabs(Ts - w.TF0(k));
    if (!(change > 1.0e-6 * (w.TF0(k) + TABS))) continue;
    const double part = (Ts - net.T(k)) / change;
    if (part > kIsentropeTolerance && part > worst.part) worst = {k, Ts, part};
  }
  return worst;
}

IsentropeShortfall trial_below_isentrope(const FgenfiWork& w, std::int32_t k, double P, double h) {
  const FluidNetwork net = fluid_network();
  if (k < 1 || k > w.NF || net.status(k) != "F" || !(P < w.P0(k)) || w.VQ0(k) != 1.0) return {};
  if (takes_in_fluid(net, k) || !(heat_in(net, k, w.TF0(k)) >= 0.0)) return {};
  if (!(h < w.H0(k) + (P - w.P0(k)) / w.RHO0(k))) return {};
  const std::int32_t ft = FTYPEI(net.fluid(k).view());
  double Ts = 0.0, hs = 0.0;
  try {
    const StateProbe probe;
    Ts = isentropic_temperature(w.P0(k), w.H0(k), P, h, ft, net.NT + k, hs);
  } catch (const NoFluidState&) {
    return {};
  }
  const double change = w.H0(k) - hs;
  if (std::isinf(Ts) || !(change > 0.0)) return {};
  const double part = (hs - h) / change;
  if (!(part > kIsentropeTolerance)) return {};
  return {k, Ts, part, true, P, h};
}

void stored_density_slopes(FgenfiWork& w) {
  const FluidNetwork net = fluid_network();
  for (std::int32_t k = 1; k <= w.NF; ++k) {
    w.slope_shortfall(k) = 0.0;
    if (net.fixed_pressure(k) || net.status(k) == "H" || net.VQ(k) != 0.0) continue;
    const double half = 0.5 * w.DRDP(k);
    const double d = 1.0e-3 * (net.P(k) + GLOR.PABS);
    if (!(half > 0.0) || !(d > 0.0)) continue;
    const std::int32_t ft = FTYPEI(net.fluid(k).view());
    double T = 0.0, above = 0.0, below = 0.0;
    state_at(net.P(k) + d, net.FE(k), ft, net.NT + k, T, above);
    state_at(net.P(k) - d, net.FE(k), ft, net.NT + k, T, below);
    const double slope = (above - below) / (2.0 * d);
    if (slope < half) w.slope_shortfall(k) = w.DRDP(k) - slope;
  }
}

double saturation_pressure(const FluidNetwork& net, std::int32_t k) {
  try {
    const StateProbe probe;
    return XPRESS(net.T(k), FTYPEI(net.fluid(k).view()), net.NT + k);
  } catch (const NoFluidState&) {
    return -std::numeric_limits<double>::infinity();
  }
}

std::int32_t flashed_liquid_node(const FgenfiWork& w) {
  const FluidNetwork net = fluid_network();
  for (std::int32_t k = 1; k <= w.NF; ++k) {
    if (net.status(k) != "F" || !(net.VQ(k) < 1.0)) continue;
    if (!(net.P(k) + GLOR.PABS <= 1.1 * (saturation_pressure(net, k) + GLOR.PABS))) continue;
    bool by_liquid = false;
    net.for_each_link(k, "FFITST", [&](std::int32_t L, std::int32_t m) {
      if (net.link_status(L) == "A" && net.VQ(m) == 0.0) by_liquid = true;
    });
    if (by_liquid) return k;
  }
  return 0;
}

HeldUnderMindp links_held_under_mindp(const FgenfiWork& w) {
  HeldUnderMindp found;
  const double MINDP = defined_or(GLOR.MINDP, 0.0), MINFLO = defined_or(GLOR.MINFLO, 0.0);
  if (!(MINDP > 0.0) || w.NM < 1 || w.NF < 1) return found;
  const FluidNetwork net = fluid_network();
  auto at_rest = [&](std::int32_t L) {
    return net.link_status(L) == "A" && net.type(L) == 1 && w.link_flag(L) == -1 && std::fabs(net.M(L)) <= MINFLO;
  };
  // The drive of link L from end 1 to end 2 at the present state.
  auto drive = [&](std::int32_t L) {
    const std::int32_t a = net.end1(L), b = net.end2(L);
    return w.k0(L) + w.k1(L) * w.RHO(a) + (net.P(a) - net.P(b)) + w.k2(L) * w.RHO(b);
  };
  // Run once as the run ends: its words are its own.
  std::vector<double> potential(static_cast<std::size_t>(w.NF) + 1, 0.0);
  std::vector<std::int32_t> order;
  std::vector<char> reached(static_cast<std::size_t>(w.NF) + 1, 0);
  order.reserve(static_cast<std::size_t>(w.NF));
  for (std::int32_t L = 1; L <= w.NM; ++L) found.links += at_rest(L) ? 1 : 0;
  for (std::int32_t start = 1; start <= w.NF; ++start) {
    if (reached[static_cast<std::size_t>(start)] != 0) continue;
    order.assign(1, start);
    reached[static_cast<std::size_t>(start)] = 1;
    potential[static_cast<std::size_t>(start)] = 0.0;
    std::int32_t high = start, low = start;
    for (std::size_t k = 0; k < order.size(); ++k) {
      const std::int32_t n = order[k];
      net.for_each_link(n, "FGFIMD", [&](std::int32_t L, std::int32_t m) {
        if (!at_rest(L) || reached[static_cast<std::size_t>(m)] != 0) return;
        const double y = drive(L);
        if (!std::isfinite(y)) return;
        reached[static_cast<std::size_t>(m)] = 1;
        potential[static_cast<std::size_t>(m)] =
            potential[static_cast<std::size_t>(n)] + (net.end1(L) == n ? -y : y);
        if (potential[static_cast<std::size_t>(m)] > potential[static_cast<std::size_t>(high)]) high = m;
        if (potential[static_cast<std::size_t>(m)] < potential[static_cast<std::size_t>(low)]) low = m;
        order.push_back(m);
      });
    }
    const double spread = potential[static_cast<std::size_t>(high)] - potential[static_cast<std::size_t>(low)];
    if (spread > MINDP && spread > found.drive) {
      found.drive = spread;
      found.from = high;
      found.to = low;
    }
  }
  return found;
}

}  // namespace tna
