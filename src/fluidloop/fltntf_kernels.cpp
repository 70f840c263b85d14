// The FLTNTF explicit step kernels and the balance passes of the nodes
// without storage.
#include "fluidloop/fltntf_kernels.h"

#include <algorithm>
#include <cmath>

#include "fluidloop/pass_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

void copy_into(Slice1<double> from, std::int32_t n, Slice1<double> to) {
  for (std::int32_t k = 1; k <= n; ++k) to(k) = from(k);
}

}  // namespace

double arithmetic_change(const NodeSums& s, double Q, double t) {
  const bool no_g = SMINRL(s.G);
  const bool no_r = SMINRL(s.R);
  if (no_g && no_r) return std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
  if (no_g) return std::sqrt(std::sqrt((s.RT4 + Q) / s.R)) - t;
  if (no_r) return (s.GTabs + Q) / s.G - t;
  const double t3 = t * t * t;
  return (s.RT4 + s.GTabs + Q - s.G * t - s.R * t3 * t) / (s.G + 4.0 * s.R * t3);
}

void FLTNEX(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes, double& largest) {
  const std::int32_t NT = net.NT();
  std::int32_t status = 0;
  passes = 0;
  largest = 0.0;
  copy_into(net.T, NT, w.Tend);
  copy_into(net.TF, net.NF, w.fluid.Tend);
  AADDR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  FSTNEW(net, w, passes, largest);
  ASUBR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  GLOR.DTIMEI = stability_and_courant_step();
}

namespace {

// The balance passes of FSTNEW: VARIABLES1 and FSTARH until RELXCA or NLOOPT
// passes, then VARIABLES1 and FSTARF until FRLXCA or NLOOPT; returns the
// passes made, largest := the step's largest change.
std::int32_t balance_passes(const FluidLoopNetwork& net, NodeTemperatureWork& w, double& largest) {
  auto passes_until = [](auto pass, const double& change, double criterion) {
    std::int32_t k = 0;
    LoopGuard guard("FSTNEW");
    do {
      guard.tick();
      ++k;
      V10001();
      pass();
    } while (k < thermal_pass_limit() && !converged(change, criterion));
    return k;
  };
  std::int32_t passes = 0;
  // Nodes without capacitance joined to each other are brought to their
  // joint balance after each pass, the nodes with capacitance and the fluid
  // held: a chain of walls tied far more strongly than to their air closes
  // on it by a part in a hundred a pass, its last change within RELXCA
  // kelvins off it.
  const auto links = [&](std::int32_t i, auto&& f) { for_each_thermal_link(net, i, f); };
  const bool tied = w.tied != nullptr && net.NT() > 0 && w.tied->choose(net.thermal, w.Tend, GLOR.DTIMEU, false, links);
  const auto pass = [&] {
    FSTARH(net, w.Tend, w.fluid.Tend);
    if (tied) {
      w.tied->settle(net.thermal, w.Tend, w.fluid.Tend, w.Tstart, w.Tstart, links,
                     [&](std::int32_t i) { temperature_check(w.Tend(i), i, "FSTARH", false); });
    }
  };
  if (net.NT() > 0) passes = passes_until(pass, GLOR.RELXCC, GLOR.RELXCA);
  if (net.NF > 0) passes += passes_until([&] { FSTARF(net, w); }, GLOR.FRLXCC, GLOR.FRLXCA);
  largest = largest_node_change(net, w);
  return passes;
}

}  // namespace

void explicit_step_taken_again(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes,
                               double& largest) {
  const std::int32_t NT = net.NT();
  std::int32_t status = 0;
  passes = 0;
  largest = 0.0;
  // The nodes without storage start again where FLTNEX starts them: the
  // thermal ones (and the rest, which the step does not move) from the
  // global temperatures, the H fluid nodes from theirs.
  copy_into(net.T, NT, w.Tend);
  LoopGuard guard("FSTNEW");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (net.has_status(i, 'H')) w.fluid.Tend(i) = net.TF(i);
  }
  AADDR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  STSOLT("THERMAL");
  const double csgmin = GLOR.CSGMIN;
  const std::int32_t ncsgmn = GLOI.NCSGMN;
  if (NT > 0) FSTDIF(net, w);
  GLOR.CSGMIN = csgmin;
  GLOI.NCSGMN = ncsgmn;
  passes = balance_passes(net, w, largest);
  STSOLT("");
  ASUBR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  GLOR.DTIMEI = stability_and_courant_step();
}

double stability_and_courant_step() {
  // DTCOUR stands at 1e38 while nothing limits the flow's transit.
  const double courant = GLOR.DTCOUR < SRLMAX() ? GLOR.RLCOUR * GLOR.DTCOUR : SRLMAX();
  const double stability = 0.95 * GLOR.CSGMIN;
  return courant < stability || std::isnan(stability) ? courant : stability;
}

void FSTNEW(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes, double& largest) {
  const std::int32_t NT = net.NT();
  passes = 0;
  STSOLT("THERMAL");
  copy_into(w.Tend, NT, w.Tstart);
  copy_into(w.fluid.Tend, net.NF, w.fluid.Tstart);
  // CSGMIN is the limit of this step's state: FSTDIF starts it afresh, and
  // so does a model without thermal nodes (a limit kept from step to step
  // would hold the steps at the shortest one the flows ever gave).
  if (NT > 0) {
    FSTDIF(net, w);
  } else {
    GLOR.CSGMIN = SRLMAX();
  }
  if (net.NF > 0) FSFDIF(net, w);
  passes = balance_passes(net, w, largest);
  STSOLT("");
}

void FSTDIF(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  explicit_thermal_step(net, w, GLOR.DTIMEU, false, "FSTDIF");
}

void FSFDIF(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  const FluidStepState& f = w.fluid;
  const double dt = GLOR.DTIMEU;
  const double TABS = GLOR.TABS;
  const std::int32_t NT = net.NT();
  keep_time_lag_records(net, w.lag, dt, w.Tstart, f.Tstart);
  const bool lag = time_lag_on(w.lag);
  LoopGuard guard("FSFDIF");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (net.has_status(i, 'R') || net.has_status(i, 'H') || net.has_status(i, 'K')) continue;
    double sumG = 0.0, sumGT = 0.0;
    FSFGSM(net, i, w.Tstart, f.Tstart, GLOR.STEFAN, TABS, sumG, sumGT);
    const bool conducts = std::fabs(sumG) > 1.0e-37;
    const double rho = net.rho_at(i, f.Tstart(i));
    const double cp = net.cp_at(i, f.Tstart(i));
    const double mass = net.FL(i) * net.FLA(i) * rho;
    // A node without conductances still takes its heat load into what it
    // stores; only one with neither keeps its temperature.
    if (!conducts && !(cp * mass > 1.0e-37)) continue;
    const double Ts = f.Tstart(i) + TABS;
    const double Vd = f.Vd(i);
    double factor = dt / (mass * cp), S = sumGT;
    if (lag && conducts) {
      // A node without through-flow has no residence time to lag by: it
      // steps as without lag.
      const LaggedDrive d = record_and_look_back(net, w.lag, i, mass, sumGT / sumG, dt, false);
      if (d.found && !SMINRL(d.W)) {
        // The step goes at most to the balance of the lagged drive: a step
        // of 1 / (W cp) alone would carry a node whose conductances exceed
        // its flow's capacity rate past it, and one whose conductances
        // exceed twice that rate further each step, without end. A node
        // that only its inflow drives (sumG = W cp) is not touched by this.
        factor = 1.0 / std::max(d.W * cp, sumG);
        S = d.L * sumG;
      }
    }
    f.Tend(i) = Ts * (mass - Vd * rho * dt) / mass + factor * (net.FQ(i) + S - (sumG - rho * cp * Vd) * Ts) - TABS;
    temperature_check(f.Tend(i), NT + i, "FSFDIF", true);
    if (!conducts) continue;
    const double ratio = net.cp_at(i, f.Tend(i)) * net.FL(i) * net.rho_at(i, f.Tend(i)) * net.FLA(i) / sumG;
    if (GLOR.CSGMIN > ratio) {
      GLOR.CSGMIN = ratio;
      GLOI.NCSGMN = NT + i;
    }
  }
}

void FSTARH(const FluidLoopNetwork& net, Slice1<double> T, Slice1<double> TF) {
  const ThermalNetwork& th = net.thermal;
  const double TABS = GLOR.TABS;
  GLOR.RELXCC = 0.0;
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || !SMINRL(th.C(i))) continue;
    NodeSums s;
    SFGSUM(net, 0, i, T, TF, GLOR.STEFAN, TABS, s);
    const double d = arithmetic_change(s, th.heat_load(i), T(i) + TABS);
    T(i) += d;
    temperature_check(T(i), i, "FSTARH", false);
    if (std::fabs(d) > GLOR.RELXCC) {
      GLOR.RELXCC = std::fabs(d);
      GLOI.NRLXCC = i;
    }
  }
}

void FSTARF(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  const FluidStepState& f = w.fluid;
  const double TABS = GLOR.TABS;
  GLOR.FRLXCC = 0.0;
  GLOI.NFRLXC = 0;
  LoopGuard guard("FSTARF");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    if (!net.has_status(i, 'H')) continue;
    NodeSums s;
    SFGSUM(net, 1, i, w.Tend, f.Tend, GLOR.STEFAN, TABS, s);
    if (SMINRL(s.G) && SMINRL(s.R)) continue;
    const double t = f.Tend(i) + TABS;
    const double t3 = t * t * t;
    const double d = (s.RT4 + net.FQ(i) + s.GTabs - s.G * t - s.R * t3 * t) / (s.G + 4.0 * s.R * t3);
    f.Tend(i) += d;
    temperature_check(f.Tend(i), net.NT() + i, "FSTARF", true);
    if (std::fabs(d) > GLOR.FRLXCC) {
      GLOR.FRLXCC = std::fabs(d);
      GLOI.NFRLXC = i;
    }
  }
}

double largest_node_change(const FluidLoopNetwork& net, const NodeTemperatureWork& w) {
  const ThermalNetwork& th = net.thermal;
  double largest = 0.0;
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || !(std::fabs(th.C(i)) > 1.0e-37)) continue;
    const double d = std::fabs(w.Tend(i) - w.Tstart(i));
    if (std::isnan(d)) return d;  // never a change to accept
    if (d > largest) largest = d;
  }
  const double fluid = largest_fluid_change(net, w.fluid);
  return std::isnan(fluid) || fluid > largest ? fluid : largest;
}

}  // namespace tna
