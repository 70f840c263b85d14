// The humid-air balance: humidity ratio and relative humidity, the vapour
// mass balance, condensation on cold walls and the passes of one step.
#include "fluidloop/humid_air.h"

#include <cmath>
#include <limits>
#include <string>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/pass_limits.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {

HumidAirBalance humid_air_balance(Slice1<double> rates, Slice1<double> heats, Slice1<double> rho, Slice1<double> Vd,
                                  Slice1<double> x0, Slice1<double> x) {
  HumidAirBalance h;
  h.net = fluid_loop_network();
  h.w = gar_fluidnodespechumidities.all();
  h.PHI = gar_fluidnoderelhumidities.all();
  h.FW = gar_fluidnodemasssourcespechumidities.all();
  h.sinks = gar_fluidnodewatervapoursinkrates.all();
  h.VOL = gar_fluidnodevolumes.all();
  h.rates = rates;
  h.heats = heats;
  h.rho = rho;
  h.Vd = Vd;
  h.x0 = x0;
  h.x = x;
  return h;
}

bool is_humid_air(const Text<24>& name) { return name == "AIRW"; }

double humidity_ratio_from_phi(std::int32_t n, double P, double T, double PHI, double ps, double PABS,
                               std::string_view routine) {
  const double pv = PHI * (ps + PABS);
  const double total = P + PABS;
  const bool defined = !SDUNDF(PHI) && std::isfinite(PHI);
  if (defined && PHI >= 0.0 && pv < total) return kVapourMassRatio * pv / (total - pv);
  const std::string module = solution_prefix();
  if (!defined) {
    SETERX(module + "Humid-air state not valid: relative humidity PHI " +
               (SDUNDF(PHI) ? std::string("not defined") : "= " + fluid_message_number(PHI)) +
               "@The humidity ratio of humid air (AIRW) is derived from PHI" + fluid_node_reference(n),
           4, 6, routine);
  } else if (PHI < 0.0) {
    SETERX(module + "Humid-air state not valid: relative humidity PHI = " + fluid_message_number(PHI) +
               "@A relative humidity of 0 or more is needed" + fluid_node_reference(n),
           4, 7, routine);
  } else {
    SETERX(module + "Humid-air state not valid: vapour pressure not below the total pressure@PHI = " +
               fluid_message_number(PHI) + " at T = " + fluid_message_number(T) + " gives the vapour pressure " +
               fluid_message_number(pv) + " (absolute), which humid air at P = " + fluid_message_number(total) +
               " (absolute) cannot hold; lower T or PHI, or raise P" + fluid_node_reference(n),
           4, 8, routine);
  }
  ERROR(routine);  // not reached: severity 4 ends the run
}

void HUMRSP(Slice1<double> P, Slice1<Text<24>> fluid, std::int32_t NF, std::int32_t NT, double PABS,
            std::int32_t mode, Slice1<double> T, Slice1<double> PHI, Slice1<double> w) {
  const std::int32_t water = FTYPEI("WATER");
  LoopGuard guard("HUMRSP");
  for (std::int32_t i = 1; i <= NF; ++i) {
    guard.tick();
    if (!is_humid_air(fluid(i))) continue;
    const double ps = XPRESS(T(i), water, NT + i);
    if (mode != 0) {
      w(i) = humidity_ratio_from_phi(i, P(i), T(i), PHI(i), ps, PABS, "HUMRSP");
    } else {
      PHI(i) = w(i) * (P(i) + PABS) / ((w(i) + kVapourMassRatio) * (ps + PABS));
    }
  }
}

void HUMFSP(std::int32_t NF, std::int32_t mode, Slice1<double> x, Slice1<double> w) {
  LoopGuard guard("HUMFSP");
  for (std::int32_t i = 1; i <= NF; ++i) {
    guard.tick();
    if (mode == 0) {
      x(i) = w(i) / (w(i) + 1.0);
    } else if (!(x(i) > 0.0)) {
      w(i) = 0.0;
    } else if (x(i) > 1.0 || std::fabs(1.0 - x(i)) < 1.0e-37) {
      w(i) = 1.0e15;
    } else {
      w(i) = x(i) / (1.0 - x(i));
    }
  }
}

void SFMCON(Slice1<Text<24>> fluid, Slice1<double> rates, std::int32_t NF, std::int32_t mode, Slice1<double> w,
            Slice1<double> sinks, Slice1<double> FM, Slice1<double> VQ) {
  LoopGuard guard("SFMCON");
  for (std::int32_t i = 1; i <= NF; ++i) {
    guard.tick();
    if (!is_humid_air(fluid(i))) continue;
    if (mode == 1) {
      VQ(i) = w(i);
    } else if (mode == 2) {
      VQ(i) = w(i);
      FM(i) = FM(i) - rates(i) - sinks(i);
    } else {
      FM(i) = sinks(i) + (FM(i) + rates(i));
    }
  }
}

namespace {

// What the links and the mass source of fluid node i (status s, not R) bring
// to its vapour balance: the vapour in (In, before condensation and sinks),
// the mass out (Out) and the greatest vapour mass fraction that enters,
// upstream (the start, x0 or h.xs, and x of each node flowing in) or from
// the source (-1 when nothing enters). half: the upstream fractions are
// taken semi-implicitly. in_start: the vapour in at the upstream start
// fractions alone; mass_in: the mass in (links and source).
struct NodeFlows {
  double in = 0.0, out = 0.0, most_in = -1.0, in_start = 0.0, mass_in = 0.0;
};

// The fraction fluid node j's outflow starts the step with in the
// semi-implicit balance.
double start_fraction(const HumidAirBalance& h, std::int32_t j) { return h.xs.size() > 0 ? h.xs(j) : h.x0(j); }

NodeFlows node_flows(const HumidAirBalance& h, std::int32_t i, char s, bool half, LoopGuard& guard) {
  const FluidLoopNetwork& net = h.net;
  NodeFlows f;
  std::int32_t section = 0, link = 0, far = 0;
  std::int64_t cursor = 0;
  for (;;) {
    guard.tick();
    SFUNPK(0, i, net.thermal.status, net.fpcs, net.fheads, section, cursor, link, far);
    if (section != 1) break;
    if (net.link_status(link) != "A") continue;
    const double M = net.M(link);
    const bool away = (net.ends(2 * link - 1) == i && M >= 0.0) || (net.ends(2 * link) == i && M < 0.0);
    if (away) {
      if (s != 'J') f.out += std::fabs(M);
    } else {
      const double start = half ? start_fraction(h, far) : h.x0(far);
      const double upstream = half ? (start + h.x(far)) / 2.0 : start;
      f.in += std::fabs(M) * upstream;
      f.in_start += std::fabs(M) * start;
      f.mass_in += std::fabs(M);
      if (s == 'J') f.out += std::fabs(M);
      f.most_in = std::fmax(f.most_in, std::fmax(std::fmax(h.x0(far), start), h.x(far)));
    }
  }
  const double FM = net.FM(i), FW = h.FW(i);
  if (s != 'J') {
    if (FM > 0.0) {
      f.in += FW * FM / (FW + 1.0);
      f.in_start += FW * FM / (FW + 1.0);
      f.mass_in += FM;
      f.most_in = std::fmax(f.most_in, FW / (FW + 1.0));
    } else {
      f.out += std::fabs(FM);
    }
  } else if (FM > 0.0) {
    f.in += FW * FM / (FW + 1.0);
    f.in_start += FW * FM / (FW + 1.0);
    f.mass_in += FM;
    f.out -= FM;
    f.most_in = std::fmax(f.most_in, FW / (FW + 1.0));
  }
  return f;
}

// Whether wall n condenses over a last-resort step's start half at the
// temperature the heat of that condensation holds it at: a wall without
// capacitance, with its start without that heat given (h.wall_start).
bool starts_apart(const HumidAirBalance& h, std::int32_t n) {
  return h.wall_start.size() > 0 && h.last_resort && bare_wall(h, n);
}

// The rate at which air at the vapour pressure pv condenses on wall n
// (starts_apart) over the step's start half, g = GL / ((P + PABS) cp) and
// `latent` the heat of a unit condensed: with the wall at the temperature
// Ts that the heat of that rate holds it at, D (Ts - Tb) = latent g (pv -
// ps(Ts)), Tb its start without the heat and D its conductance there. The
// heat rises as the wall is colder and the rate falls as it is warmer, so
// there is one such temperature, between Tb and where the rate at Tb would
// hold it; Newton's method from that bound comes down to it (f convex).
// dr_dpv := the rate's slope in pv, the wall answering: g D / (D + latent g
// dps/dT).
double start_half_rate(const HumidAirBalance& h, std::int32_t n, std::int32_t node, double pv, double g,
                       double latent, double& dr_dpv) {
  const std::int32_t water = FTYPEI("WATER");
  const double Tb = h.wall_start(n);
  const double D = wall_conductance(h.net, n, Tb, std::isfinite(GLOR.STEFAN) ? GLOR.STEFAN : 0.0,
                                    std::isfinite(GLOR.TABS) ? GLOR.TABS : 0.0);
  dr_dpv = 0.0;
  const double below = pv - XPRESS(Tb, water, node);
  if (!(below > 0.0)) return 0.0;
  if (!(D > 0.0) || !(latent > 0.0)) {
    dr_dpv = g;
    return below * g;
  }
  double T = Tb + latent * g * below / D, dps = 0.0;
  for (int iteration = 0; iteration < 60; ++iteration) {
    const double ps = XPRESS(T, water, node);
    const double step = 1.0e-3;
    dps = (XPRESS(T + step, water, node) - XPRESS(T - step, water, node)) / (2.0 * step);
    const double f = D * (T - Tb) - latent * g * (pv - ps);
    const double next = T - f / (D + latent * g * dps);
    if (!(next < T)) break;
    T = std::fmax(next, Tb);
    if (!(f > 1.0e-12 * D * std::fmax(1.0, std::fabs(T)))) break;
  }
  const double rate = g * std::fmax(pv - XPRESS(T, water, node), 0.0);
  dr_dpv = g * D / (D + latent * g * std::fmax(dps, 0.0));
  return rate;
}

// The heat a unit of vapour condensed from humid-air node i at the vapour
// pressure pv gives its walls.
double latent_heat(const FluidLoopNetwork& net, std::int32_t i, double pv) {
  const std::int32_t water = FTYPEI("WATER"), node = net.NT() + i;
  return XENTHS(pv, net.TF(i), 1.0, water, node) - XENTHS(pv, net.TF(i), 0.0, water, node);
}

// The vapour that humid-air node i condenses per unit time at the vapour
// mass fraction x, on its walls at their saturation pressures h.wall_ps
// (filled here where not yet known; start: over the step's start half, a
// wall without capacitance as start_half_rate has it), as CNDNSE takes it
// at the humidity ratio x / (1 - x); slope := its derivative in x.
double own_condensation(const HumidAirBalance& h, std::int32_t i, double x, double cp, double& slope,
                        LoopGuard& guard, bool start = false) {
  const FluidLoopNetwork& net = h.net;
  const ThermalNetwork& th = net.thermal;
  const double PABS = GLOR.PABS;
  const double P = net.P(i) + PABS;
  const double mixed = x + kVapourMassRatio * (1.0 - x);
  const double pv = x * P / mixed - PABS;
  const double pv_slope = kVapourMassRatio * P / (mixed * mixed);
  double rate = 0.0;
  slope = 0.0;
  if (!(x > 0.0)) return 0.0;
  double latent = std::numeric_limits<double>::quiet_NaN();
  std::int32_t section = 0, k = 0, wall = 0;
  std::int64_t cursor = 0;
  for (;;) {
    guard.tick();
    SFUNPK(0, i, th.status, net.fpcs, net.fheads, section, cursor, k, wall);
    if (section >= 3) break;
    if (section != 2 || wall > th.N) continue;
    const double g = th.GL(k) / (P * cp);
    if (start && starts_apart(h, wall)) {
      if (!(g > 0.0)) continue;
      if (std::isnan(latent)) latent = latent_heat(net, i, pv);
      double dr_dpv = 0.0;
      rate += start_half_rate(h, wall, th.N + i, pv, g, latent, dr_dpv);
      slope += pv_slope * dr_dpv;
      continue;
    }
    if (std::isnan(h.wall_ps(wall))) {
      const double Tw = wall_at_step_end(h, wall) ? h.wall_end(wall) : net.T(wall);
      h.wall_ps(wall) = XPRESS(Tw, FTYPEI("WATER"), th.N + i);
    }
    const double below = pv - h.wall_ps(wall);
    if (!(below > 0.0)) continue;
    if (!(g > 0.0)) continue;
    rate += below * g;
    slope += pv_slope * g;
  }
  return rate;
}

// The share of the start half's condensation heat above the end half's that
// passes through a wall without capacitance at the step's start, for a node
// whose outflow and condensation replace its vapour z times over the step
// (z = dt (out + dr/dx) / m). Up to z = 2 the step starts the node where it
// stands (WVMCON relaxes no start) and its condensation falls over the
// step no faster than the step's straight line follows: its walls take the
// mean of the two halves, as a wall with capacitance does. Beyond, the
// relaxed start keeps 2/z of the node's departure from its balance, and
// the start half's excess stands for a burst of the step's first moments in
// the measure 1 - (2/z)^2, which rises from 0 there towards 1 on steps many
// times the node's time: 0.36 at z = 2.5, 0.93 at z = 7.5. (The shares an
// exponential decay or the straight line's own decay give, 1 - (1 -
// exp(-z)) / z and z / (z + 2), already 0.63 and 0.56 at z = 2.5 and only
// 0.87 and 0.79 at z = 7.5, left the condensing channel at 1 bar 0.36 to
// 0.37 K off short steps at 2 s steps and 0.49 to 0.64 K at 5 s, where this
// leaves 0.31 and 0.38 K.)
double burst_share(double z) {
  if (!(z > 2.0)) return 0.0;
  const double kept = 2.0 / z;
  return 1.0 - kept * kept;
}

// The vapour mass fraction of node i that solves a x + dt r(x) = rhs, r its
// own condensation at x (a >= 0; start: over the step's start half): the
// one root, r growing with x, between 0 and rhs / a (1 for a = 0), by
// Newton's method kept within the bracket (bisection where a step would
// leave it).
double solve_own_condensation(const HumidAirBalance& h, std::int32_t i, double a, double rhs, double dt,
                              LoopGuard& guard, bool start = false) {
  // Without a term in x (a = 0) the condensation alone meets rhs, below
  // x = 1 or nowhere (not a number then).
  const double top = a == 0.0 ? (rhs > 0.0 ? 1.0 : 0.0) : rhs / a;
  if (!(top > 0.0)) return top;
  const FluidLoopNetwork& net = h.net;
  const double cp = XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), net.NT() + i);
  if (a == 0.0) {
    double slope = 0.0;
    if (!(dt * own_condensation(h, i, 1.0, cp, slope, guard, start) >= rhs)) return std::numeric_limits<double>::quiet_NaN();
  }
  double lo = 0.0, hi = top, x = top;
  for (std::int32_t iteration = 0; iteration < 200; ++iteration) {
    double slope = 0.0;
    const double r = own_condensation(h, i, x, cp, slope, guard, start);
    const double f = a * x + dt * r - rhs;
    if (f == 0.0) return x;
    if (f > 0.0) {
      hi = x;
    } else {
      lo = x;
    }
    double next = x - f / (a + dt * slope);
    if (!(next > lo && next < hi)) next = 0.5 * (lo + hi);
    if (!(std::fabs(next - x) > 4.0 * std::numeric_limits<double>::epsilon() * top)) return next;
    x = next;
  }
  return x;
}

// As the last resort, the vapour mass fraction the start half of fluid
// node i's balance takes (its outflow, what its downstream nodes receive
// from it and its condensation), `held` the vapour its start inflows,
// source and sinks bring (less the sinks), `out` its mass outflow, m0 and m
// its masses at the step's start and end. Its balance xb, out
// xb + r(xb) = held (r its condensation at its walls' step-end
// temperatures), is where it turns to; the start xs that carries the rest of
// what it holds out over the start half, 1/2 dt (out xs + rs(xs)) = m0 x0 -
// m xb + 1/2 dt held (rs its condensation over the start half), makes the
// step end there with its inflows held. For a node whose outflow and
// condensation replace its vapour more than twice over the step this lies
// between xb and its start fraction x0 (2/z of the way from xb, z = dt (out
// + dr/dx) / m, for a condensation linear in x) and is taken; beyond x0, x0
// is taken, and beyond xb, xb: the start moves with the state without a
// jump (taken where nearer xb than x0, whichever side, it jumped from
// beyond xb to x0, and a node at its balance swung between the two from
// pass to pass).
double condensing_start(const HumidAirBalance& h, std::int32_t i, double held, double out, double m0, double m,
                        double dt, LoopGuard& guard) {
  const double x0 = h.x0(i);
  const double balance = solve_own_condensation(h, i, out, held, 1.0, guard);
  if (!std::isfinite(balance)) return x0;
  const double xs = solve_own_condensation(h, i, 0.5 * dt * out, m0 * x0 - m * balance + 0.5 * dt * held, 0.5 * dt,
                                           guard, true);
  if (!std::isfinite(xs)) return x0;
  return std::fmin(std::fmax(xs, std::fmin(x0, balance)), std::fmax(x0, balance));
}

}  // namespace

void WVMCON(const HumidAirBalance& h, double dt, std::int32_t semi_implicit) {
  check_humid_air_sources("WVMCON");
  const FluidLoopNetwork& net = h.net;
  const bool half = semi_implicit != 0;
  const bool relax = half && h.last_resort && h.xs.size() > 0;
  const bool own = semi_implicit == kOwnCondensation && h.wall_ps.size() > 0 && net.NT() > 0;
  LoopGuard guard("WVMCON");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    const char s = net.status(i)[0];
    if (s == 'R') {
      h.x(i) = half ? (h.x0(i) + h.x(i)) / 2.0 : h.x0(i);
      if (relax) h.xs(i) = h.x0(i);
      if (h.xc.size() > 0) h.xc(i) = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    const NodeFlows f = node_flows(h, i, s, half, guard);
    double in = f.in;
    const double out = f.out;
    // Condensation taken at the node's new fraction is solved below.
    const bool solved = own && s != 'J' && is_humid_air(net.fluid(i));
    // Halved where still open (h.xc not a number once ruled out).
    const bool open = solved && h.xc.size() > 0 && !std::isnan(h.xc(i));
    if (h.xc.size() > 0) h.xc(i) = std::numeric_limits<double>::quiet_NaN();
    const double condensed = s != 'J' && !solved ? h.rates(i) : 0.0;
    const double sunk = s != 'J' ? h.sinks(i) : 0.0;
    if (s != 'J') in = in - condensed - sunk;
    const double m = h.rho(i) * h.VOL(i);
    const double m0 = m - h.rho(i) * h.Vd(i) * dt;
    if (!half) {
      h.x(i) = (h.x0(i) * m0 + dt * (in - h.x0(i) * out)) / m;
      continue;
    }
    double start = h.x0(i);
    if (relax && solved && h.xc.size() > 0) {
      start = condensing_start(h, i, std::fmax(f.in_start - sunk, 0.0), out, m0, m, dt, guard);
      h.xs(i) = start;
    } else if (relax) {
      const double z = dt * out / m;
      if (z > 2.0) {
        const double taken = s != 'J' ? h.rates(i) + sunk : 0.0;
        const double balance = std::fmax((f.in_start - taken) / out, 0.0);
        const double relaxed = h.x0(i) + (1.0 - 2.0 / z) * (balance - h.x0(i));
        if (std::isfinite(relaxed)) start = relaxed;
      }
      h.xs(i) = start;
    }
    const double a = 0.5 * dt * out + m;
    if (solved) {
      // Half of the step's condensation at the start the balance takes,
      // half at the new fraction; where the start's would take out more
      // than the node holds and receives, all at the new fraction.
      double rhs = h.x0(i) * m0 + dt * (in - 0.5 * start * out);
      double share = dt;
      if (open) {
        double slope = 0.0;
        const double cp = XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), net.NT() + i);
        const double halves = rhs - 0.5 * dt * own_condensation(h, i, start, cp, slope, guard, true);
        if (halves > 0.0) {
          rhs = halves;
          share = 0.5 * dt;
          h.xc(i) = start;
          if (h.burst.size() > 0) h.burst(i) = burst_share(dt * (out + slope) / m);
        }
      }
      h.x(i) = solve_own_condensation(h, i, a, rhs, share, guard);
    } else {
      h.x(i) = (h.x0(i) * m0 + dt * (in - 0.5 * start * out)) / a;
    }
  }
}

std::int32_t impossible_vapour_fraction(const HumidAirBalance& h, double dt, double& most) {
  const FluidLoopNetwork& net = h.net;
  LoopGuard guard("HMDIPT");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    const char s = net.status(i)[0];
    if (s == 'R' || !is_humid_air(net.fluid(i))) continue;
    const NodeFlows f = node_flows(h, i, s, true, guard);
    const double m = h.rho(i) * h.VOL(i);
    const double m0 = m - h.rho(i) * h.Vd(i) * dt;
    // Within the turnover bound the balance keeps the node's fraction
    // between its start value and what enters (less what condenses or
    // sinks): that is the state today's steps give, not tested.
    if (!(m0 - 0.5 * dt * f.out < 0.0)) continue;
    const double x = h.x(i);
    // Where more mass flows in than out (a hydraulic solution within RELXMA
    // balances a node's flows only so far) the vapour that enters is spread
    // over the lesser outflow.
    const double spread = h.last_resort && f.out > 0.0 && f.mass_in > f.out ? f.mass_in / f.out : 1.0;
    const double bound = std::fmax(h.x0(i), f.most_in * spread);
    // Below 0 beyond the rounding of what the node holds and is given, the
    // rule "0 or less becomes 0" would have to rescue it.
    if (x < -1.0e-12 * bound) {
      most = 0.0;
      return i;
    }
    if (s != 'J' && h.sinks(i) < 0.0) continue;
    if (x > bound * (1.0 + 1.0e-9)) {
      most = bound;
      return i;
    }
  }
  return 0;
}

std::int32_t condensation_beyond_vapour(const HumidAirBalance& h, double dt, double& taken, double& held) {
  const FluidLoopNetwork& net = h.net;
  if (h.given.size() == 0) return 0;
  LoopGuard guard("HMDIPT");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    const char s = net.status(i)[0];
    if (s == 'R' || !is_humid_air(net.fluid(i)) || !(h.given(i) > 0.0)) continue;
    const NodeFlows f = node_flows(h, i, s, true, guard);
    const double m0 = h.rho(i) * (h.VOL(i) - h.Vd(i) * dt);
    const double has = h.x0(i) * m0 + dt * f.in;
    const double takes = h.given(i) * dt;
    if (takes > has * (1.0 + 1.0e-9)) {
      taken = takes;
      held = has;
      return i;
    }
  }
  return 0;
}

namespace {

// The first AIRW fluid node (not R) whose vapour mass fraction is below 0
// beyond the rounding of what it holds and is given, 0 when there is none.
std::int32_t rescued_vapour_fraction(const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  LoopGuard guard("HMDIPT");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    const char s = net.status(i)[0];
    if (s == 'R' || !is_humid_air(net.fluid(i)) || !(h.x(i) < 0.0)) continue;
    const NodeFlows f = node_flows(h, i, s, true, guard);
    if (h.x(i) < -1.0e-12 * std::fmax(h.x0(i), f.most_in)) return i;
  }
  return 0;
}

}  // namespace

namespace {

// Which part of a step a node's condensation stands for: the whole step
// (its walls given all of its heat), or the end or start half of a step
// whose condensation is halved (CNDNSE).
enum class StepPart { kWhole, kEndHalf, kStartHalf };

// The condensation of humid-air node i at the humidity ratio w on every
// wall joined by a GL conductor that is colder than its dew point, each
// wall's latent heat added to its heats for the part of the step given
// (kStartHalf: at the temperature it condenses at over the start half);
// returns the rate. Every wall at its step-end temperature where h.wall_end
// is given, else at its temperature T; the air's specific heat at the
// node's humidity ratio h.w (as the balance takes it). A wall with
// capacitance takes half of each half's heat into h.heats; one without
// (bare_wall, where h.start_heats is kept) the end half's into h.heats and
// the start half's into h.start_heats, the whole step's into both.
double condense_on_walls(const HumidAirBalance& h, std::int32_t i, double w, StepPart part, bool starts,
                         LoopGuard& guard) {
  const FluidLoopNetwork& net = h.net;
  const ThermalNetwork& th = net.thermal;
  const std::int32_t NT = th.N, node = NT + i;
  const std::int32_t water = FTYPEI("WATER");
  const double PABS = GLOR.PABS;
  const double P = net.P(i) + PABS;
  const double pv = w * P / (w + kVapourMassRatio) - PABS;
  std::int32_t section = 0, k = 0, wall = 0;
  std::int64_t cursor = 0;
  double total = 0.0;
  // Air without vapour has nothing to condense (and no dew point).
  while (w > 0.0) {
    guard.tick();
    SFUNPK(0, i, th.status, net.fpcs, net.fheads, section, cursor, k, wall);
    if (section >= 3) break;
    if (section != 2 || wall > NT) continue;
    const bool bare = starts && bare_wall(h, wall);
    const double g = th.GL(k) / (P * XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), node));
    double rate = 0.0;
    if (part == StepPart::kStartHalf && starts_apart(h, wall)) {
      if (!(g > 0.0)) continue;
      double dr_dpv = 0.0;
      rate = start_half_rate(h, wall, node, pv, g, latent_heat(net, i, pv), dr_dpv);
    } else {
      // A wall condenses where its saturation pressure is below the vapour
      // pressure: the rate falls to 0 at the dew point and stays there
      // above it. (A test against a dew point looked up in the
      // saturation-temperature table would switch the rate on and off
      // within the table's rounding of that point, a jump that passes of
      // the balance with a wall held there swing across for good; below
      // the table's range, as for dry air, it names no dew point at all.)
      const double Tw = wall_at_step_end(h, wall) ? h.wall_end(wall) : net.T(wall);
      rate = (pv - XPRESS(Tw, water, node)) * g;
    }
    if (!(rate > 0.0)) continue;
    total += rate;
    const double heat = latent_heat(net, i, pv) * rate;
    if (!bare) {
      h.heats(wall) += part == StepPart::kWhole ? heat : 0.5 * heat;
      continue;
    }
    if (part != StepPart::kStartHalf) h.heats(wall) += heat;
    if (part != StepPart::kEndHalf) h.start_heats(wall) += heat;
  }
  return total;
}

}  // namespace

void CNDNSE(double r, const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  const std::int32_t NT = net.thermal.N;
  const double r2 = r * r;
  const bool halves = h.last_resort && h.xc.size() > 0;
  const bool starts = halves && h.start_heats.size() > 0;
  LoopGuard guard("CNDNSE");
  for (std::int32_t n = 1; n <= NT; ++n) {
    guard.tick();
    h.heats(n) = 0.0;
    if (starts) h.start_heats(n) = 0.0;
  }
  bool halved = false;
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    double total = 0.0;
    if (is_humid_air(net.fluid(i))) {
      const double xc = halves ? h.xc(i) : std::numeric_limits<double>::quiet_NaN();
      if (std::isnan(xc)) {
        total = condense_on_walls(h, i, h.w(i), StepPart::kWhole, starts, guard);
      } else {
        // Half at the step's end, half at the start the balance took.
        halved = true;
        total = 0.5 * (condense_on_walls(h, i, h.w(i), StepPart::kEndHalf, starts, guard) +
                       condense_on_walls(h, i, xc > 0.0 ? xc / (1.0 - xc) : 0.0, StepPart::kStartHalf, starts,
                                         guard));
      }
    }
    h.rates(i) = r2 * total + (1.0 - r2) * h.rates(i);
    if (h.carried.size() > 0) h.carried(i) = total;
  }
  if (starts) {
    for (std::int32_t n = 1; n <= NT; ++n) {
      if (!halved || !bare_wall(h, n)) {
        h.start_heats(n) = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      const std::int32_t i = h.wall_air(n);
      if (h.burst.size() == 0 || std::isnan(h.xc(i))) continue;
      const double s = h.burst(i), d = 0.5 * (h.start_heats(n) - h.heats(n));
      h.heats(n) += (1.0 - s) * d;
      h.start_heats(n) -= (1.0 - s) * d;
    }
  }
}

namespace {

// PHI from w at the temperatures TF.
void relative_humidities(const HumidAirBalance& h, Slice1<double> TF) {
  HUMRSP(h.net.P, h.net.fluid, h.net.NF, h.net.NT(), GLOR.PABS, 0, TF, h.PHI, h.w);
}

}  // namespace

namespace {

// How far the damped balance still is from its fixed point, as a multiple of
// what it may be: the largest, over the fluid nodes (not R) with mass, of
// the distance a full pass would move a node's vapour mass fraction, dt
// |total - rate| / m (total the condensation rate its state gives, rate the
// blended one; m its mass, so that this is at least what the fraction
// moves), over 1e-5 of its fraction, or of 1e-6 of the largest fraction for
// a node nearly dry. 0 when every node is at its fixed point; not a number
// when a distance is not one.
double damped_distance(const HumidAirBalance& h, double dt) {
  const FluidLoopNetwork& net = h.net;
  double largest = 0.0;
  for (std::int32_t i = 1; i <= net.NF; ++i) largest = std::fmax(largest, std::fabs(h.x(i)));
  double worst = 0.0;
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (net.status(i)[0] == 'R') continue;
    const double m = h.rho(i) * h.VOL(i);
    if (!(m > 0.0)) continue;
    const double d = dt * std::fabs(h.carried(i) - h.rates(i)) / m;
    if (d == 0.0) continue;
    const double allowed = 1.0e-5 * std::fmax(std::fabs(h.x(i)), 1.0e-6 * largest);
    const double ratio = allowed > 0.0 ? d / allowed : HUGE_VAL;
    if (!(ratio <= worst)) worst = ratio;
  }
  return worst;
}

}  // namespace

HumidBalanceResult HMDIPT(double DAMPM, double DTIMEU, const HumidAirBalance& h, Slice1<double> TF) {
  const std::int32_t NF = h.net.NF;
  HUMFSP(NF, 0, h.x0, h.w);
  for (std::int32_t i = 1; i <= NF; ++i) h.x(i) = h.x0(i);
  if (h.xs.size() > 0) {
    for (std::int32_t i = 1; i <= NF; ++i) h.xs(i) = h.x0(i);
  }
  STSOLT("HUMID");
  // The passes contract only while the step is short against the time the
  // condensation takes to change the vapour pressure; beyond that they swing
  // or run away for ever, so they stop at the limit and the caller shortens
  // the step.
  const std::int32_t limit = humid_air_pass_limit();
  const bool damped = DAMPM > 0.0 && DAMPM < 1.0;
  // A damped balance is judged node by node on its distance from its fixed
  // point where the totals of the condensation rates are kept; without them,
  // on the sum's change against DAMPM^2 (a blended pass moves the rates by
  // DAMPM^2 of their distance). A DAMPM of 1 or more judges the change as it
  // stands.
  const bool by_node = damped && h.carried.size() > 0;
  const double tolerance = damped && !by_node ? 1.0e-5 * DAMPM * DAMPM : 1.0e-5;
  // The pace at which damped passes close in is measured over spans of
  // some 0.02 / DAMPM^2 passes (a fiftieth of the passes that move the rates
  // by two thirds of the way), at least 100, at most a tenth of the limit.
  const double span_wanted = damped ? std::ceil(0.02 / (DAMPM * DAMPM)) : 0.0;
  const std::int32_t span = static_cast<std::int32_t>(std::fmax(100.0, std::fmin(span_wanted, limit / 10.0)));
  double distance_before = -1.0, pace_before = 0.0;
  bool steady = false;  // the last span closed in at a steady, damping-bound pace
  HumidBalanceResult result;
  double previous = 0.0;
  // A step that cannot be shortened further is solved with each node's own
  // condensation taken at its new fraction.
  const std::int32_t mode = h.last_resort && h.wall_ps.size() > 0 && h.net.NT() > 0 ? kOwnCondensation : 1;
  if (mode == kOwnCondensation) {
    for (std::int32_t n = 1; n <= h.wall_ps.size(); ++n) h.wall_ps(n) = std::numeric_limits<double>::quiet_NaN();
    // Every node's condensation may be halved until a pass rules it out.
    for (std::int32_t i = 1; i <= h.xc.size(); ++i) h.xc(i) = std::numeric_limits<double>::infinity();
  }
  for (std::int32_t pass = 1; pass <= limit; ++pass) {
    result.passes = pass;
    V10001();
    WVMCON(h, DTIMEU, mode);
    HUMFSP(NF, 1, h.x, h.w);
    relative_humidities(h, TF);
    // Solved so, the passes need no blending to close in.
    if (h.net.NT() > 0) CNDNSE(mode == kOwnCondensation ? 1.0 : DAMPM, h);
    double sum = 0.0;
    for (std::int32_t i = 1; i <= NF; ++i) sum += h.x(i);
    // A balance gone to infinity or not a number never settles.
    if (!std::isfinite(sum)) {
      result.end = HumidBalanceEnd::kNotFinite;
      return result;
    }
    bool settled = std::fabs(sum) <= 1.0e-37 || std::fabs((sum - previous) / sum) <= tolerance;
    if (by_node && h.net.NT() > 0 && std::fabs(sum) > 1.0e-37) {
      const double distance = damped_distance(h, DTIMEU);
      settled = settled && distance <= 1.0;
      if (!settled && pass % span == 0) {
        // Closing in at the pace of the last span, the passes still needed
        // are span ln(distance) / ln(before / distance). Only a steady pace
        // (the last two spans within a fifth of each other) is judged so,
        // and only one at least half as fast as the damping allows
        // (DAMPM^2 per pass, when the state does not oppose the rates): a
        // balance that stalls, swings or closes in slower than that is the
        // step's to mend, and is taken again shorter. A steady pace may be
        // up to a fifth faster than measured, so the balance needs at least
        // pass + more / 1.2 passes: beyond the limit it is out of reach, and
        // a shorter step would close in no faster.
        const double pace = distance_before > 0.0 ? std::log(distance_before / distance) : 0.0;
        steady = pace > 0.0 && pace_before > 0.0 && std::fabs(pace - pace_before) <= 0.2 * pace_before &&
                 pace >= 0.5 * DAMPM * DAMPM * span && distance > 1.0;
        if (steady) {
          const double more = span * std::log(distance) / pace;
          result.needed = pass + more;
          if (pass + more / 1.2 > limit) {
            result.end = HumidBalanceEnd::kOutOfReach;
            return result;
          }
        }
        pace_before = pace;
        distance_before = distance;
      }
    }
    if (settled) {
      result.node = rescued_vapour_fraction(h);
      if (result.node != 0) {
        result.end = HumidBalanceEnd::kRescuedFraction;
        result.x = h.x(result.node);
        return result;
      }
      result.node = impossible_vapour_fraction(h, DTIMEU, result.most);
      if (result.node != 0) {
        result.end = HumidBalanceEnd::kImpossibleState;
        result.x = h.x(result.node);
        return result;
      }
      result.node = condensation_beyond_vapour(h, DTIMEU, result.x, result.most);
      if (result.node != 0) result.end = HumidBalanceEnd::kBeyondVapour;
      return result;
    }
    previous = sum;
  }
  // At the limit still closing in at the damping's steady pace: a shorter
  // step would need as many passes.
  result.end = steady && result.needed > limit ? HumidBalanceEnd::kOutOfReach : HumidBalanceEnd::kPassLimit;
  return result;
}

void HMDNTF(double DTIMEU, const HumidAirBalance& h, Slice1<double> TF) {
  HUMFSP(h.net.NF, 0, h.x0, h.w);
  STSOLT("HUMID");
  V10001();
  // The condensation the step's vapour balance takes out is the one whose
  // latent heat the walls were given over the step: from the air of the
  // step's start, at the walls' step-end temperatures.
  if (h.net.NT() > 0) CNDNSE(1.0, h);
  WVMCON(h, DTIMEU, 0);
  HUMFSP(h.net.NF, 1, h.x, h.w);
  relative_humidities(h, TF);
}

void humidity_into_quality(const HumidAirBalance& h) {
  for (std::int32_t i = 1; i <= h.net.NF; ++i) {
    if (is_humid_air(h.net.fluid(i))) h.net.VQ(i) = h.w(i);
  }
}

void humid_air_start_state(Slice1<double> rates) {
  const FluidLoopNetwork net = fluid_loop_network();
  const Slice1<double> w = gar_fluidnodespechumidities.all();
  HUMRSP(net.P, net.fluid, net.NF, net.NT(), GLOR.PABS, 1, net.TF, gar_fluidnoderelhumidities.all(), w);
  SFMCON(net.fluid, rates, net.NF, 1, w, gar_fluidnodewatervapoursinkrates.all(), net.FM, net.VQ);
}

void humid_air_at_loop_start(const HumidAirBalance& h) {
  if (h.net.NT() > 0) CNDNSE(1.0, h);
}

void humid_air_before_hydraulics(const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  HUMRSP(net.P, net.fluid, net.NF, net.NT(), GLOR.PABS, 1, net.TF, h.PHI, h.w);
  if (h.taken.size() > 0) {
    for (std::int32_t i = 1; i <= net.NF; ++i) {
      if (h.take_given_condensation) h.rates(i) = h.taken(i);
      h.taken(i) = h.rates(i);
    }
  }
  SFMCON(net.fluid, h.rates, net.NF, 2, h.w, h.sinks, net.FM, net.VQ);
}

void humid_air_after_hydraulics(const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  SFMCON(net.fluid, h.rates, net.NF, 3, h.w, h.sinks, net.FM, net.VQ);
}

void humid_air_heats_given(const HumidAirBalance& h, bool whole) {
  if (h.given.size() == 0) return;
  for (std::int32_t i = 1; i <= h.net.NF; ++i) {
    h.given(i) = whole ? h.carried(i) : std::fmax(h.given(i), h.carried(i));
  }
}

std::int32_t condensation_taken_apart(const HumidAirBalance& h, double& taken, double& condensed) {
  if (h.taken.size() == 0 || h.carried.size() == 0) return 0;
  const double relxma = std::isfinite(GLOR.RELXMA) && GLOR.RELXMA > 0.0 ? GLOR.RELXMA : 0.0;
  LoopGuard guard("HMDIPT");
  std::int32_t node = 0;
  double worst = 0.0;
  for (std::int32_t i = 1; i <= h.net.NF; ++i) {
    guard.tick();
    const char s = h.net.status(i)[0];
    const double apart = std::fabs(h.carried(i) - h.taken(i));
    if (apart == 0.0 || s == 'R') continue;
    // Within RELXMA of the mass the node receives the hydraulic layer's
    // flows cannot tell the two apart, nor the balance, which settles to
    // 1e-5, within 1e-5 of the vapour it receives.
    const NodeFlows f = node_flows(h, i, s, true, guard);
    const double flows = std::fmax(relxma * f.mass_in, 1.0e-5 * f.in);
    const double allowed =
        std::fmax(kCondensationAgreement * std::fmax(std::fabs(h.carried(i)), std::fabs(h.taken(i))), flows);
    // Not a number is apart as well.
    if (!(apart <= allowed) && !(apart / allowed <= worst)) {
      worst = apart / allowed;
      node = i;
    }
  }
  if (node == 0) return 0;
  taken = h.taken(node);
  condensed = h.carried(node);
  for (std::int32_t i = 1; i <= h.net.NF; ++i) h.taken(i) = h.carried(i);
  return node;
}

HumidBalanceResult humid_air_after_node_kernel(const HumidAirBalance& h, bool iterated, Slice1<double> TF) {
  HumidBalanceResult result;
  if (iterated) {
    result = HMDIPT(GLOR.DAMPM, GLOR.DTIMEU, h, TF);
    if (!result.settled()) return result;
  } else {
    HMDNTF(GLOR.DTIMEU, h, TF);
  }
  humidity_into_quality(h);
  return result;
}

double wall_conductance(const FluidLoopNetwork& net, std::int32_t n, double T, double STEFAN, double TABS) {
  const ThermalNetwork& th = net.thermal;
  double D = 0.0;
  const double Ta = T + TABS;
  for_each_thermal_entry(*net.thermal_entries, th.status, th.N, n, [&](std::int32_t section, std::int32_t q,
                                                                      std::int32_t) {
    if (section == kGL && q > 0 && th.GL_act(q) == "A") D += std::fabs(th.GL(q));
    if (section == kGF && q > 0 && th.GF_act(q) == "A") D += std::fabs(th.GF(q));
    if (section == kGR && q > 0 && th.GR_act(q) == "A") D += 4.0 * std::fabs(STEFAN * th.GR(q)) * Ta * Ta * Ta;
  });
  return std::isfinite(D) ? D : 0.0;
}

namespace {

constexpr std::int8_t kLoKnown = 1, kHiKnown = 2, kLastLo = 4, kLastHi = 8;

}  // namespace

bool wall_at_step_end(const HumidAirBalance& h, std::int32_t n) {
  return h.wall_end.size() > 0 && h.net.thermal.has_status(n, 'D');
}

bool bare_wall(const HumidAirBalance& h, std::int32_t n) {
  return wall_at_step_end(h, n) && SMINRL(h.net.thermal.C(n)) && h.wall_air.size() > 0 && h.wall_air(n) > 0;
}

void mark_wall_air(const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  const ThermalNetwork& th = net.thermal;
  for (std::int32_t n = 1; n <= h.wall_air.size(); ++n) h.wall_air(n) = 0;
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (!is_humid_air(net.fluid(i))) continue;
    for_each_fluid_entry(net, i, [&](std::int32_t section, std::int32_t, std::int32_t wall) {
      if (section != 2 || wall > th.N || wall > h.wall_air.size()) return;
      std::int32_t& a = h.wall_air(wall);
      a = a == 0 || a == i ? i : -1;
    });
  }
}

void humid_air_start_heats_given(const HumidAirBalance& h) {
  for (std::int32_t n = 1; n <= h.start_heats.size(); ++n) {
    h.start_heats(n) = h.last_resort && bare_wall(h, n) ? h.heats(n) : std::numeric_limits<double>::quiet_NaN();
  }
}

void ArithmeticWallHeats::Bracket::allocate(std::int32_t NT) {
  given.allocate(NT);
  lo_G.allocate(NT);
  lo_r.allocate(NT);
  hi_G.allocate(NT);
  hi_r.allocate(NT);
  sides.allocate(NT);
}

double ArithmeticWallHeats::Bracket::next(std::int32_t n, double H) {
  const double G = given(n), r = H - G;
  std::int8_t s = sides(n);
  // The balance's heat falls as the heat given rises, so the heat lies above
  // every heat for which it gave more and below every one for which it gave
  // less. A side found beyond the other (the balance's heat jumping up with
  // the heat given, where a node's condensation stops being halved) is no
  // bracket: the side across it is dropped, and the search goes on where the
  // heat falls through the balance's.
  if (r > 0.0 && (s & kHiKnown) != 0 && !(G < hi_G(n))) s = static_cast<std::int8_t>(s & ~(kHiKnown | kLastHi));
  if (!(r > 0.0) && (s & kLoKnown) != 0 && !(G > lo_G(n))) s = static_cast<std::int8_t>(s & ~(kLoKnown | kLastLo));
  if (r > 0.0) {
    // The balance gives more than the wall was given: the heat lies above.
    if ((s & kLastLo) != 0 && (s & kHiKnown) != 0) hi_r(n) *= 0.5;
    lo_G(n) = G;
    lo_r(n) = r;
    s = static_cast<std::int8_t>(((s | kLoKnown) & ~(kLastLo | kLastHi)) | kLastLo);
  } else {
    if ((s & kLastHi) != 0 && (s & kLoKnown) != 0) lo_r(n) *= 0.5;
    hi_G(n) = G;
    hi_r(n) = r;
    s = static_cast<std::int8_t>(((s | kHiKnown) & ~(kLastLo | kLastHi)) | kLastHi);
  }
  sides(n) = s;
  double next = std::fmax(H, 0.0);
  if ((s & kLoKnown) != 0 && (s & kHiKnown) != 0 && lo_r(n) > hi_r(n)) {
    next = (lo_G(n) * hi_r(n) - hi_G(n) * lo_r(n)) / (hi_r(n) - lo_r(n));
  }
  return next;
}

void ArithmeticWallHeats::reserve(const HumidAirBalance& h) {
  const std::int32_t NT = h.net.NT(), NF = h.net.NF;
  on_ = NT > 0 && NF > 0;
  if (!on_) return;
  arithmetic_.allocate(NT);
  start_heats_.allocate(NT);
  heats_.allocate(NT);
  start_given_.allocate(NT);
  w_.allocate(NF);
  PHI_.allocate(NF);
  VQ_.allocate(NF);
}

void ArithmeticWallHeats::begin(const HumidAirBalance& h) {
  if (!on_) return;
  const ThermalNetwork& th = h.net.thermal;
  pass_ = 0;
  worst_ = 0;
  const bool starts = h.start_heats.size() > 0;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    arithmetic_(n) = wall_at_step_end(h, n) ? 1 : 0;
    start_heats_(n) = h.heats(n);
    heats_.begin(n, h.heats(n));
    start_given_(n) = starts ? h.start_heats(n) : std::numeric_limits<double>::quiet_NaN();
  }
  for (std::int32_t i = 1; i <= h.net.NF; ++i) {
    w_(i) = h.w(i);
    PHI_(i) = h.PHI(i);
    VQ_(i) = h.net.VQ(i);
  }
}

bool ArithmeticWallHeats::take_again(const HumidAirBalance& h, HumidBalanceResult& end) {
  const Verdict verdict = after_balance(h);
  if (verdict == Verdict::kAgain) return true;
  if (verdict == Verdict::kApart) {
    end.end = HumidBalanceEnd::kWallsApart;
    end.passes = pass_;
    end.node = worst_;
  }
  return false;
}

int ArithmeticWallHeats::judge(const HumidAirBalance& h, const Bracket* b, std::int32_t n, double G, double H,
                               double& worst) {
  // A start heat the balance keeps where none was given, or the reverse.
  if (b == nullptr && (std::isnan(G) || std::isnan(H))) {
    if (std::isnan(G) && std::isnan(H)) return 1;
    if (worst_ == 0) worst_ = n;
    return -1;
  }
  const double r = H - G;
  if (!std::isfinite(r)) return 0;
  if (r == 0.0) return 1;
  const double relxca = std::isfinite(GLOR.RELXCA) && GLOR.RELXCA > 0.0 ? GLOR.RELXCA : 0.0;
  const double STEFAN = std::isfinite(GLOR.STEFAN) ? GLOR.STEFAN : 0.0;
  const double TABS = std::isfinite(GLOR.TABS) ? GLOR.TABS : 0.0;
  const double D = wall_conductance(h.net, n, h.net.T(n), STEFAN, TABS);
  const double tolerance = std::fmax(relxca * D, 1.0e-5 * std::fmax(std::fabs(H), std::fabs(G)));
  const std::int8_t s = b != nullptr ? b->sides(n) : 0;
  const bool narrow = (s & kLoKnown) != 0 && (s & kHiKnown) != 0 && b->lo_G(n) < b->hi_G(n) &&
                      b->hi_G(n) - b->lo_G(n) <= tolerance;
  if (std::fabs(r) <= tolerance || narrow) return 1;
  const double off = std::fabs(r) / tolerance;
  if (off > worst) {
    worst = off;
    worst_ = n;
  }
  return -1;
}

ArithmeticWallHeats::Verdict ArithmeticWallHeats::after_balance(const HumidAirBalance& h) {
  if (!on_) return Verdict::kAgree;
  const ThermalNetwork& th = h.net.thermal;
  const bool starts = h.start_heats.size() > 0;
  bool agree = true;
  double worst = 0.0;
  worst_ = 0;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    if (arithmetic_(n) == 0) continue;
    for (int k = 0; k < (starts ? 2 : 1); ++k) {
      const int verdict = k == 0 ? judge(h, &heats_, n, heats_.given(n), h.heats(n), worst)
                                 : judge(h, nullptr, n, start_given_(n), h.start_heats(n), worst);
      if (verdict == 0) {
        worst_ = n;
        return Verdict::kApart;
      }
      if (verdict < 0) agree = false;
    }
  }
  if (agree) return Verdict::kAgree;
  if (++pass_ >= kWallHeatPasses) return Verdict::kApart;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    if (arithmetic_(n) == 0) {
      h.heats(n) = start_heats_(n);
      continue;
    }
    h.heats(n) = heats_.given(n) = heats_.next(n, h.heats(n));
    // The balance solves a start heat with the wall's start temperature
    // itself; the thermal layer only carries it on: taken as it stands.
    if (starts) start_given_(n) = h.start_heats(n);
  }
  // The humid-air state goes back to the step's start, but the blended
  // condensation rates stay where this take's balance left them: a damped
  // balance settles on its fixed point (every node within 1e-5 of it)
  // wherever its rates start, and from there needs far fewer passes; an
  // undamped one takes its rates afresh at every pass.
  for (std::int32_t i = 1; i <= h.net.NF; ++i) {
    h.w(i) = w_(i);
    h.PHI(i) = PHI_(i);
    h.net.VQ(i) = VQ_(i);
  }
  return Verdict::kAgain;
}

}  // namespace tna
