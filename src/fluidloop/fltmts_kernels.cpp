// The FLTMTS thermal step and fluid sub-step kernels.
#include "fluidloop/fltmts_kernels.h"

#include <cmath>
#include <limits>

#include "fluidloop/pass_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/forward_backward_kernels.h"

namespace tna {
namespace {

void copy_into(Slice1<double> from, std::int32_t n, Slice1<double> to) {
  for (std::int32_t k = 1; k <= n; ++k) to(k) = from(k);
}

// What a fluid change is taken to leave still to come, before the sweeps
// show how they close: sweeps that close by at least 0.1 % each.
constexpr double kUntoldShare = 1000.0;

// 64 ulp of the largest absolute temperature of T(1..n).
double rounding_of(Slice1<double> T, std::int32_t n) {
  double largest = 0.0;
  for (std::int32_t i = 1; i <= n; ++i) largest = std::fmax(largest, std::fabs(T(i) + GLOR.TABS));
  return 64.0 * std::numeric_limits<double>::epsilon() * largest;
}

// Whether sweeps whose last change (counted) is within tolerance stop; at
// the limit, counted := what is still to come where the record tells it.
bool sweeps_closed(const FluidSweepRecord& record, double rounding, double tolerance, double& counted,
                   bool at_limit) {
  const double left = record.remaining(rounding);
  // Before the row tells, a change a thousandth of the tolerance leaves no
  // more than the tolerance to come; at the limit the last change stands.
  if (std::isnan(left)) return at_limit || kUntoldShare * counted < tolerance;
  if (left < tolerance || left == INFINITY) return true;
  if (!at_limit) return false;
  // Cut short: the step is counted against the tolerance by what is left.
  if (left > counted) counted = left;
  return true;
}

}  // namespace

void FluidSweepRecord::full(double change) {
  newest_ = (newest_ + 1) % kRow;
  changes_[static_cast<std::size_t>(newest_)] = change;
  if (count_ < kRow) ++count_;
}

double FluidSweepRecord::remaining(double rounding) const {
  auto at = [this](int back) { return changes_[static_cast<std::size_t>((newest_ - back + kRow) % kRow)]; };
  const double last = at(0);
  if (count_ > 0 && !(last > rounding)) return 0.0;
  if (count_ < kLeast) return std::numeric_limits<double>::quiet_NaN();
  // q from the largest change of the newer half of the row against that of
  // the older half: a correction that takes a round of several sweeps to
  // come back to a node (a thermal node on the loop) changes it by a pattern
  // that repeats each round, and two single sweeps of the row compare
  // different points of it.
  const int half = count_ / 2;
  double newer = 0.0, older = 0.0;
  for (int back = 0; back < half; ++back) {
    newer = std::fmax(newer, at(back));
    older = std::fmax(older, at(back + half));
  }
  if (!(older > 0.0) || !(newer < older)) return INFINITY;
  const double q = std::pow(newer / older, 1.0 / half);
  if (!(q < 1.0)) return INFINITY;
  const int span = count_ - 1;
  // The change of the sweep the row is on: the largest of the row's
  // changes brought forward at q, so that a sweep that happened to change
  // little within a round does not stand for the round.
  double c = last;
  double carried = 1.0;
  for (int back = 1; back <= span; ++back) {
    carried *= q;
    c = std::fmax(c, at(back) * carried);
  }
  return c * q / (1.0 - q);
}


double fluid_rounding(const FluidLoopNetwork& net, const FluidStepState& f) { return rounding_of(f.Tend, net.NF); }

bool fluid_sweeps_closed(const FluidSweepRecord& record, const FluidLoopNetwork& net, const FluidStepState& f,
                         bool at_limit) {
  return sweeps_closed(record, fluid_rounding(net, f), GLOR.FRLXCA, GLOR.FRLXCC, at_limit);
}

bool thermal_sweeps_closed(const FluidSweepRecord& record, const FluidLoopNetwork& net, Slice1<double> T,
                           bool at_limit) {
  return sweeps_closed(record, rounding_of(T, net.NT()), GLOR.RELXCA, GLOR.RELXCC, at_limit);
}

double fluid_loop_dampt() { return defined_or(GLOR.DAMPT, 1.0); }

void AADDR2(Slice1<double> first, Slice1<double> second, std::int32_t N, Slice1<double> result,
            std::int32_t& status) {
  status = 0;
  LoopGuard guard("AADDR2");
  for (std::int32_t k = 1; k <= N; ++k) {
    guard.tick();
    result(k) = first(k) + second(k);
  }
}

void ASUBR2(Slice1<double> first, Slice1<double> second, std::int32_t N, Slice1<double> result,
            std::int32_t& status) {
  status = 0;
  LoopGuard guard("ASUBR2");
  for (std::int32_t k = 1; k <= N; ++k) {
    guard.tick();
    result(k) = first(k) - second(k);
  }
}

void FLTNMT(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes) {
  const std::int32_t NT = net.NT();
  std::int32_t status = 0;
  passes = 0;
  copy_into(net.T, NT, w.Tend);
  AADDR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  // The thermal step holds the fluid where its explicit heat flows take it.
  if (net.NF > 0) relax_fast_fluid_nodes(net, w, w.Tstart, GLOR.DTIMUT);
  FSTSTB(net, w);
  if (w.tied != nullptr) {
    w.tied->choose(net.thermal, w.Tstart, GLOR.DTIMUT, true,
                   [&](std::int32_t i, auto&& f) { for_each_thermal_link(net, i, f); });
  }
  SFWBKT(net, w, passes);
  ASUBR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
}

void FSTSTB(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  explicit_thermal_step(net, w, GLOR.DTIMUT, true, nullptr);
}

void explicit_thermal_step(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt, bool keep_flows,
                           const char* routine) {
  const ThermalNetwork& th = net.thermal;
  GLOR.CSGMIN = SRLMAX();
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || SMINRL(th.C(i))) continue;
    double sumG = 0.0, sumGT = 0.0;
    FSTGSM(net, i, w.Tstart, w.fluid.flow_start(), GLOR.STEFAN, GLOR.TABS, sumG, sumGT);
    const double T0 = w.Tstart(i);
    if (keep_flows) w.Qexplicit(i) = sumGT - T0 * sumG;
    w.Tend(i) = T0 + dt / th.C(i) * (sumGT - sumG * T0 + th.heat_load(i));
    if (routine != nullptr) temperature_check(w.Tend(i), i, routine, true);
    lower_csgmin(th.C(i), sumG, i);
  }
}

void lower_csgmin(double C, double sumG, std::int32_t i) {
  if (!SMINRL(sumG) && C / sumG < GLOR.CSGMIN) {
    GLOR.CSGMIN = C / sumG;
    GLOI.NCSGMN = i;
  }
}

double thermal_node_correction(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t i,
                               Slice1<double> TF, double step) {
  const ThermalNetwork& th = net.thermal;
  ForwardBackwardNode n;
  n.node = i;
  n.C = th.C(i);
  n.Q = th.heat_load(i);
  n.T0 = w.Tstart(i);
  n.forward = w.Qexplicit(i);
  SFGSUM(net, 0, i, w.Tend, TF, GLOR.STEFAN, GLOR.TABS, n.sums);
  return S4TCLC(n, step, thermal_pass_limit(), w.Tend);
}

void settle_tied_thermal_nodes(const FluidLoopNetwork& net, NodeTemperatureWork& w, Slice1<double> TF) {
  if (w.tied == nullptr || !w.tied->any()) return;
  w.tied->settle(
      net.thermal, w.Tend, TF, w.Tstart, w.Qexplicit, [&](std::int32_t i, auto&& f) { for_each_thermal_link(net, i, f); },
      [&](std::int32_t i) { temperature_check(w.Tend(i), i, "S4TCLC", false); });
}

void SFWBKT(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes) {
  const ThermalNetwork& th = net.thermal;
  STSOLT("THERMAL");
  LoopGuard guard("SFWBKT");
  do {
    guard.tick();
    GLOR.RELXCC = 0.0;
    ++passes;
    V10001();
    for (std::int32_t i = 1; i <= th.N; ++i) {
      if (th.has_status(i, 'D')) thermal_node_correction(net, w, i, w.fluid.flow_start(), GLOR.DTIMUT);
    }
    settle_tied_thermal_nodes(net, w, w.fluid.flow_start());
  } while (passes < thermal_pass_limit() && !converged(GLOR.RELXCC, GLOR.RELXCA));
  STSOLT("");
}

double SNEWTF(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes) {
  relax_fast_fluid_nodes(net, w, w.Tstart, GLOR.DTIMEU);
  SFSTAB(net, w, GLOR.DTIMEU, GLOR.FCSGMN, GLOI.FNCSGM, w.Tstart, w.Tsub, passes);
  SFWBKF(net, w, passes);
  return largest_fluid_change(net, w.fluid);
}

void relax_fast_fluid_nodes(const FluidLoopNetwork& net, NodeTemperatureWork& w, Slice1<double> T_storage,
                            double dt) {
  FluidStepState& f = w.fluid;
  if (f.Tflows.size() == 0) return;
  const double TABS = GLOR.TABS;
  for (std::int32_t i = 1; i <= net.NF; ++i) f.Tflows(i) = f.Tstart(i);
  if (time_lag_on(w.lag) || !(dt > 0.0)) return;
  LoopGuard guard("SFSTAB");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (net.has_status(i, 'R') || net.has_status(i, 'K') || net.has_status(i, 'H')) continue;
    double sumG = 0.0, sumGT = 0.0;
    FSFGSM(net, i, T_storage, f.Tflows, GLOR.STEFAN, TABS, sumG, sumGT);
    // FLTMTS's first thermal step comes before any sub-step has set the
    // specific heats and densities.
    const bool known = f.cp(i) > 0.0 && f.rho(i) > 0.0;
    const double cp = known ? f.cp(i) : net.cp_at(i, f.Tstart(i));
    const double rho = known ? f.rho(i) : net.rho_at(i, f.Tstart(i));
    const double Mc = cp * net.FL(i) * rho * net.FLA(i);
    if (!(sumG > 0.0) || !(Mc > 0.0)) continue;
    const double z = dt * sumG / Mc;
    if (!(z > 2.0)) continue;
    const double balance = (net.FQ(i) + sumGT) / sumG - TABS;
    const double relaxed = f.Tstart(i) + (1.0 - 2.0 / z) * (balance - f.Tstart(i));
    if (std::isfinite(relaxed)) f.Tflows(i) = relaxed;
  }
}

void SFSTAB(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt, double& limit, std::int32_t& limit_node,
            Slice1<double> T_storage, Slice1<double> T_h, std::int32_t& passes) {
  const FluidStepState& f = w.fluid;
  const double TABS = GLOR.TABS;
  const double STEFAN = GLOR.STEFAN;
  const std::int32_t NT = net.NT();
  passes = 1;
  keep_time_lag_records(net, w.lag, dt, T_storage, f.Tstart);
  const bool lag = time_lag_on(w.lag);
  LoopGuard guard("SFSTAB");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (lag) w.lag.lagged(i) = 0;
    if (net.has_status(i, 'R') || net.has_status(i, 'K') || net.has_status(i, 'H')) continue;
    double sumG = 0.0, sumGT = 0.0;
    FSFGSM(net, i, T_storage, f.flow_start(), STEFAN, TABS, sumG, sumGT);
    // A node without conductances still takes its heat load into what it
    // stores; only one with neither keeps its temperature.
    const bool conducts = !SMINRL(sumG);
    if (!conducts && !stores_heat(net, f, i)) continue;
    const double rho = f.rho(i), cp = f.cp(i), Vd = f.Vd(i);
    const double mass = net.FL(i) * rho * net.FLA(i);
    const double Ts = f.Tstart(i) + TABS;
    const double Tf = f.flow_start()(i) + TABS;
    bool lagged = false;
    if (lag) {
      if (conducts) {
        const LaggedDrive d = record_and_look_back(net, w.lag, i, mass, sumGT / sumG, dt, true);
        if (d.found) {
          // Plug flow: the fluid the node holds at the step's end came in one
          // residence time ago, so the node takes the balance of its
          // driving temperature of then and its load, its storage being
          // what the delay stands for (FLTNTF's lagged step goes to the same
          // balance). Both halves of the Crank-Nicolson balance would be
          // driven by that past drive and hold this value: the sweeps leave
          // the node as it is.
          const double S = d.L * sumG;
          f.Qexplicit(i) = S + Ts * (rho * cp * Vd - sumG);
          f.Tend(i) = (net.FQ(i) + S) / sumG - TABS;
          w.lag.lagged(i) = 1;
          lagged = true;
        }
      }
    }
    if (!lagged) {
      // (A node taken at its start keeps the form, and rounding, it had.)
      f.Qexplicit(i) = Tf == Ts ? sumGT + Ts * (rho * cp * Vd - sumG) : sumGT + Ts * rho * cp * Vd - Tf * sumG;
      f.Tend(i) = (net.FQ(i) + sumGT + cp * (mass - rho * Vd * dt) / dt * Ts) /
                      (sumG + cp * mass / dt - rho * cp * Vd) -
                  TABS;
    }
    temperature_check(f.Tend(i), NT + i, "SFSTAB", true);
    if (!conducts) continue;
    const double ratio = cp * mass / sumG;
    if (ratio <= limit) {
      limit = ratio;
      limit_node = NT + i;
    }
  }
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (!net.has_status(i, 'H')) continue;
    NodeSums s;
    SFGSUM(net, 1, i, T_h, f.Tend, STEFAN, TABS, s);
    if (SMINRL(s.G) && SMINRL(s.R)) continue;
    const double t = f.Tend(i) + TABS;
    f.Tend(i) += (net.FQ(i) + s.GTabs + s.RT4 - s.G * t - s.R * ((t * t) * (t * t))) / (s.G + 4.0 * s.R * t * t * t);
    temperature_check(f.Tend(i), NT + i, "SFSTAB", true);
  }
}

void SFWBKF(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes) {
  const double dampt = fluid_loop_dampt();
  STSOLT("THERMAL");
  LoopGuard guard("SFWBKF");
  FluidSweepRecord record;
  for (;;) {
    guard.tick();
    GLOR.FRLXCC = 0.0;
    ++passes;
    V10001();
    for (std::int32_t i = 1; i <= net.NF; ++i) {
      if (net.has_status(i, 'R') || net.has_status(i, 'K') || lagged_by_step(w.lag, i)) continue;
      NodeSums s;
      SFGSUM(net, 1, i, w.Tsub, w.fluid.Tend, GLOR.STEFAN, GLOR.TABS, s);
      if (SMINRL(s.G) && SMINRL(s.R) && !stores_heat(net, w.fluid, i)) continue;
      SFCALC(net, dampt, GLOR.DTIMEU, i, s, w.fluid, GLOR.TABS);
    }
    record.full(GLOR.FRLXCC);
    const bool at_limit = passes >= thermal_pass_limit();
    // A pass that changed no node by FRLXCA ends the passes only when what
    // the passes to come would still move them is within it too.
    if (converged(GLOR.FRLXCC, GLOR.FRLXCA)) {
      if (fluid_sweeps_closed(record, net, w.fluid, at_limit)) break;
    } else if (at_limit) {
      break;
    }
  }
  STSOLT("");
}

bool lagged_by_step(const FluidTimeLag& lag, std::int32_t i) { return time_lag_on(lag) && lag.lagged(i) != 0; }

bool stores_heat(const FluidLoopNetwork& net, const FluidStepState& f, std::int32_t i) {
  return !net.has_status(i, 'H') && f.cp(i) * (net.FL(i) * f.rho(i) * net.FLA(i)) > 1.0e-37;
}

double largest_fluid_change(const FluidLoopNetwork& net, const FluidStepState& f) {
  double largest = 0.0;
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    const char s = net.status(i)[0];
    if (s != 'F' && s != 'J' && s != 'Q' && s != 'S') continue;
    const double d = std::fabs(f.Tend(i) - f.Tstart(i));
    if (std::isnan(d)) return d;  // never a change to accept
    if (d > largest) largest = d;
  }
  return largest;
}

}  // namespace tna
