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

// The vapour that humid-air node i condenses per unit time at the vapour
// mass fraction x, on its walls at their saturation pressures h.wall_ps
// (filled here where not yet known), as CNDNSE takes it at the humidity
// ratio x / (1 - x); slope := its derivative in x.
double own_condensation(const HumidAirBalance& h, std::int32_t i, double x, double cp, double& slope,
                        LoopGuard& guard) {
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
  std::int32_t section = 0, k = 0, wall = 0;
  std::int64_t cursor = 0;
  for (;;) {
    guard.tick();
    SFUNPK(0, i, th.status, net.fpcs, net.fheads, section, cursor, k, wall);
    if (section >= 3) break;
    if (section != 2 || wall > th.N) continue;
    if (std::isnan(h.wall_ps(wall))) {
      const double Tw = wall_at_step_end(h, wall) ? h.wall_end(wall) : net.T(wall);
      h.wall_ps(wall) = XPRESS(Tw, FTYPEI("WATER"), th.N + i);
    }
    const double below = pv - h.wall_ps(wall);
    if (!(below > 0.0)) continue;
    const double g = th.GL(k) / (P * cp);
    if (!(g > 0.0)) continue;
    rate += below * g;
    slope += pv_slope * g;
  }
  return rate;
}

// The vapour mass fraction of node i that solves a x + dt r(x) = rhs, r its
// own condensation at x (a >= 0): the one root, r growing with x, between 0
// and rhs / a (1 for a = 0), by Newton's method kept within the bracket
// (bisection where a step would leave it).
double solve_own_condensation(const HumidAirBalance& h, std::int32_t i, double a, double rhs, double dt,
                              LoopGuard& guard) {
  // Without a term in x (a = 0) the condensation alone meets rhs, below
  // x = 1 or nowhere (not a number then).
  const double top = a == 0.0 ? (rhs > 0.0 ? 1.0 : 0.0) : rhs / a;
  if (!(top > 0.0)) return top;
  const FluidLoopNetwork& net = h.net;
  const double cp = XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), net.NT() + i);
  if (a == 0.0) {
    double slope = 0.0;
    if (!(dt * own_condensation(h, i, 1.0, cp, slope, guard) >= rhs)) return std::numeric_limits<double>::quiet_NaN();
  }
  double lo = 0.0, hi = top, x = top;
  for (std::int32_t iteration = 0; iteration < 200; ++iteration) {
    double slope = 0.0;
    const double r = own_condensation(h, i, x, cp, slope, guard);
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
// what it holds out over the start half, 1/2 dt (out xs + r(xs)) = m0 x0 -
// m xb + 1/2 dt held, makes the step end there with its inflows held. For a
// node whose outflow and condensation replace its vapour more than twice
// over the step this lies between xb and its start fraction x0 (2/z of the
// way from xb, z = dt (out + dr/dx) / m, for a condensation linear in x) and
// is taken; otherwise it lies beyond x0, and x0 is taken.
double condensing_start(const HumidAirBalance& h, std::int32_t i, double held, double out, double m0, double m,
                        double dt, LoopGuard& guard) {
  const double x0 = h.x0(i);
  const double balance = solve_own_condensation(h, i, out, held, 1.0, guard);
  if (!std::isfinite(balance)) return x0;
  const double xs = solve_own_condensation(h, i, 0.5 * dt * out, m0 * x0 - m * balance + 0.5 * dt * held, 0.5 * dt,
                                           guard);
  return std::isfinite(xs) && std::fabs(xs - balance) < std::fabs(x0 - balance) ? xs : x0;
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
      continue;
    }
    const NodeFlows f = node_flows(h, i, s, half, guard);
    double in = f.in;
    const double out = f.out;
    // Condensation taken at the node's new fraction is solved below.
    const bool solved = own && s != 'J' && is_humid_air(net.fluid(i));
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
      if (h.xc.size() > 0) {
        h.xc(i) = std::numeric_limits<double>::quiet_NaN();
        double slope = 0.0;
        const double cp = XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), net.NT() + i);
        const double halves = rhs - 0.5 * dt * own_condensation(h, i, start, cp, slope, guard);
        if (halves > 0.0) {
          rhs = halves;
          share = 0.5 * dt;
          h.xc(i) = start;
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

// The condensation of humid-air node i at the humidity ratio w on every
// wall joined by a GL conductor that is colder than its dew point, `weight`
// of each wall's latent heat added to the wall's heat; returns the rate
// (not weighted). Every wall at its step-end temperature where h.wall_end
// is given, else at its temperature T; the air's specific heat at the
// node's humidity ratio h.w (as the balance takes it).
double condense_on_walls(const HumidAirBalance& h, std::int32_t i, double w, double weight, LoopGuard& guard) {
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
    const bool at_end = wall_at_step_end(h, wall);
    const double Tw = at_end ? h.wall_end(wall) : net.T(wall);
    // A wall condenses where its saturation pressure is below the vapour
    // pressure: the rate falls to 0 at the dew point and stays there
    // above it. (A test against a dew point looked up in the
    // saturation-temperature table would switch the rate on and off
    // within the table's rounding of that point, a jump that passes of
    // the balance with a wall held there swing across for good; below
    // the table's range, as for dry air, it names no dew point at all.)
    const double below = pv - XPRESS(Tw, water, node);
    if (!(below > 0.0)) continue;
    const double g = th.GL(k) / (P * XCP(net.P(i), net.TF(i), h.w(i), FTYPEI(net.fluid(i).view()), node));
    const double rate = below * g;
    if (!(rate > 0.0)) continue;
    total += rate;
    const double latent = XENTHS(pv, net.TF(i), 1.0, water, node) - XENTHS(pv, net.TF(i), 0.0, water, node);
    h.heats(wall) += weight * latent * rate;
  }
  return total;
}

}  // namespace

void CNDNSE(double r, const HumidAirBalance& h) {
  const FluidLoopNetwork& net = h.net;
  const std::int32_t NT = net.thermal.N;
  const double r2 = r * r;
  const bool halves = h.last_resort && h.xc.size() > 0;
  LoopGuard guard("CNDNSE");
  for (std::int32_t n = 1; n <= NT; ++n) {
    guard.tick();
    h.heats(n) = 0.0;
  }
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    double total = 0.0;
    if (is_humid_air(net.fluid(i))) {
      const double xc = halves ? h.xc(i) : std::numeric_limits<double>::quiet_NaN();
      if (std::isnan(xc)) {
        total = condense_on_walls(h, i, h.w(i), 1.0, guard);
      } else {
        // Half at the step's end, half at the start the balance took.
        total = 0.5 * (condense_on_walls(h, i, h.w(i), 0.5, guard) +
                       condense_on_walls(h, i, xc > 0.0 ? xc / (1.0 - xc) : 0.0, 0.5, guard));
      }
    }
    h.rates(i) = r2 * total + (1.0 - r2) * h.rates(i);
    if (h.carried.size() > 0) h.carried(i) = total;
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

void ArithmeticWallHeats::reserve(const HumidAirBalance& h) {
  const std::int32_t NT = h.net.NT(), NF = h.net.NF;
  on_ = NT > 0 && NF > 0;
  if (!on_) return;
  arithmetic_.allocate(NT);
  start_heats_.allocate(NT);
  given_.allocate(NT);
  lo_G_.allocate(NT);
  lo_r_.allocate(NT);
  hi_G_.allocate(NT);
  hi_r_.allocate(NT);
  sides_.allocate(NT);
  w_.allocate(NF);
  PHI_.allocate(NF);
  VQ_.allocate(NF);
}

void ArithmeticWallHeats::begin(const HumidAirBalance& h) {
  if (!on_) return;
  const ThermalNetwork& th = h.net.thermal;
  pass_ = 0;
  worst_ = 0;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    arithmetic_(n) = wall_at_step_end(h, n) ? 1 : 0;
    start_heats_(n) = h.heats(n);
    given_(n) = h.heats(n);
    sides_(n) = 0;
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

ArithmeticWallHeats::Verdict ArithmeticWallHeats::after_balance(const HumidAirBalance& h) {
  if (!on_) return Verdict::kAgree;
  const ThermalNetwork& th = h.net.thermal;
  const double relxca = std::isfinite(GLOR.RELXCA) && GLOR.RELXCA > 0.0 ? GLOR.RELXCA : 0.0;
  const double STEFAN = std::isfinite(GLOR.STEFAN) ? GLOR.STEFAN : 0.0;
  const double TABS = std::isfinite(GLOR.TABS) ? GLOR.TABS : 0.0;
  bool agree = true;
  double worst = 0.0;
  worst_ = 0;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    if (arithmetic_(n) == 0) continue;
    const double G = given_(n), H = h.heats(n), r = H - G;
    if (!std::isfinite(r)) {
      worst_ = n;
      return Verdict::kApart;
    }
    if (r == 0.0) continue;
    const double D = wall_conductance(h.net, n, h.net.T(n), STEFAN, TABS);
    const double tolerance = std::fmax(relxca * D, 1.0e-5 * std::fmax(std::fabs(H), std::fabs(G)));
    const std::int8_t s = sides_(n);
    const bool narrow = (s & kLoKnown) != 0 && (s & kHiKnown) != 0 && std::fabs(hi_G_(n) - lo_G_(n)) <= tolerance;
    if (std::fabs(r) <= tolerance || narrow) continue;
    agree = false;
    const double off = std::fabs(r) / tolerance;
    if (off > worst) {
      worst = off;
      worst_ = n;
    }
  }
  if (agree) return Verdict::kAgree;
  if (++pass_ >= kWallHeatPasses) return Verdict::kApart;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    if (arithmetic_(n) == 0) {
      h.heats(n) = start_heats_(n);
      continue;
    }
    const double G = given_(n), H = h.heats(n), r = H - G;
    std::int8_t s = sides_(n);
    if (r > 0.0) {
      // The balance gives more than the wall was given: the heat lies above.
      if ((s & kLastLo) != 0 && (s & kHiKnown) != 0) hi_r_(n) *= 0.5;
      lo_G_(n) = G;
      lo_r_(n) = r;
      s = static_cast<std::int8_t>(((s | kLoKnown) & ~(kLastLo | kLastHi)) | kLastLo);
    } else {
      if ((s & kLastHi) != 0 && (s & kLoKnown) != 0) lo_r_(n) *= 0.5;
      hi_G_(n) = G;
      hi_r_(n) = r;
      s = static_cast<std::int8_t>(((s | kHiKnown) & ~(kLastLo | kLastHi)) | kLastHi);
    }
    sides_(n) = s;
    double next = std::fmax(H, 0.0);
    if ((s & kLoKnown) != 0 && (s & kHiKnown) != 0 && lo_r_(n) > hi_r_(n)) {
      next = (lo_G_(n) * hi_r_(n) - hi_G_(n) * lo_r_(n)) / (hi_r_(n) - lo_r_(n));
    }
    given_(n) = next;
    h.heats(n) = next;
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
