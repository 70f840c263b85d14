// The FLTNTS implicit step kernels: first estimates and sweeps.
#include "fluidloop/fltnts_kernels.h"

#include <cmath>

#include "fluidloop/fltntf_kernels.h"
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

void clear(Slice1<std::int32_t> flags, std::int32_t n) {
  for (std::int32_t k = 1; k <= n; ++k) flags(k) = 0;
}

}  // namespace

void FLTNIM(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags, std::int32_t& sweeps,
            double& largest) {
  const std::int32_t NT = net.NT();
  const std::int32_t NF = net.NF;
  std::int32_t status = 0;
  sweeps = 0;
  STSOLT("THERMAL");
  if (NT > 0) {
    copy_into(net.T, NT, w.Tend);
    copy_into(net.T, NT, w.Tstart);
    AADDR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  }
  if (NF > 0) {
    copy_into(net.TF, NF, w.fluid.Tend);
    copy_into(net.TF, NF, w.fluid.Tstart);
  }
  if (NF > 0) relax_fast_fluid_nodes(net, w, w.Tstart, GLOR.DTIMEU);
  if (NT > 0) {
    STSTAB(net, w);
    if (w.tied != nullptr) {
      w.tied->choose(net.thermal, w.Tstart, GLOR.DTIMEU, true,
                     [&](std::int32_t i, auto&& f) { for_each_thermal_link(net, i, f); });
    }
  }
  if (NF > 0) {
    std::int32_t passes = 0;
    SFSTAB(net, w, GLOR.DTIMEU, GLOR.CSGMIN, GLOI.NCSGMN, w.Tstart, w.Tend, passes);
  }
  LoopGuard guard("FLTNIM");
  FluidSweepRecord record, thermal_record;
  // Once the sweeps change no node by its criterion, every sweep is a full
  // one, so that the records show how they close.
  bool closing = false;
  for (;;) {
    do {
      flags.series = 1;
      clear(flags.thermal, NT);
      clear(flags.fluid, NF);
      bool first = true;
      do {
        guard.tick();
        flags.pass = 1;
        ++sweeps;
        V10001();
        if (NT > 0) SFBKTS(net, w, flags);
        if (NF > 0) SFBKFS(net, w, flags);
        // A sweep over every node: the first of a series, or any without
        // flags.
        if (first || GLOI.METHOD != 1) {
          record.full(GLOR.FRLXCC);
          thermal_record.full(GLOR.RELXCC);
        } else {
          record.broken();
          thermal_record.broken();
        }
        first = false;
      } while (!closing && sweeps < thermal_pass_limit() && flags.pass == 0);
    } while (!closing && flags.series == 0 && sweeps < thermal_pass_limit() && GLOI.METHOD != 0);
    const bool at_limit = sweeps >= thermal_pass_limit();
    if (NF <= 0 || (at_limit && !(GLOR.FRLXCC < GLOR.FRLXCA))) break;
    if (closing && flags.pass == 0 && !at_limit) continue;
    // The sweeps stop on no change by FRLXCA and RELXCA; the fluid and
    // thermal temperatures are converged only when what the sweeps to come
    // would still move them is within them too. A thermal node on the loop
    // (a cold plate) takes each correction of the fluid and passes it back:
    // stopped on its own last change it holds the fluid off with it.
    const bool fluid_closed = fluid_sweeps_closed(record, net, w.fluid, at_limit);
    const bool thermal_closed = NT <= 0 || thermal_sweeps_closed(thermal_record, net, w.Tend, at_limit);
    if (fluid_closed && thermal_closed) break;
    closing = true;
  }
  if (NT > 0) ASUBR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  largest = largest_node_change(net, w);
  STSOLT("");
}

void STSTAB(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  const ThermalNetwork& th = net.thermal;
  const double dt = GLOR.DTIMEU;
  const double TABS = GLOR.TABS;
  GLOR.CSGMIN = SRLMAX();
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || SMINRL(th.C(i))) continue;
    double sumG = 0.0, sumGT = 0.0;
    FSTGSM(net, i, w.Tstart, w.fluid.flow_start(), GLOR.STEFAN, TABS, sumG, sumGT);
    const double T0 = w.Tstart(i);
    const double a = th.C(i) / dt;
    w.Qexplicit(i) = sumGT - T0 * sumG;
    w.Tend(i) = (sumGT + T0 * a + th.heat_load(i)) / (a + sumG);
    temperature_check(w.Tend(i), i, "STSTAB", false);
    lower_csgmin(th.C(i), sumG, i);
  }
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || !SMINRL(th.C(i))) continue;
    NodeSums s;
    SFGSUM(net, 0, i, w.Tend, w.fluid.Tend, GLOR.STEFAN, TABS, s);
    w.Tend(i) += arithmetic_change(s, th.heat_load(i), w.Tend(i) + TABS);
    temperature_check(w.Tend(i), i, "STSTAB", false);
  }
}

void SFBKTS(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags) {
  const ThermalNetwork& th = net.thermal;
  GLOR.RELXCC = 0.0;
  for (std::int32_t i = 1; i <= th.N; ++i) {
    if (!th.has_status(i, 'D') || flags.thermal(i) != 0) {
      flags.thermal(i) = 1;
      continue;
    }
    const double change = thermal_node_correction(net, w, i, w.fluid.Tend, GLOR.DTIMEU);
    if (!(change < GLOR.RELXCA)) {
      flags.pass = 0;
      flags.series = 0;
    } else if (GLOI.METHOD == 1) {
      flags.thermal(i) = 1;
    }
  }
  // A group whose joint balance moved it by RELXCA or more is not converged.
  const double before = GLOR.RELXCC;
  settle_tied_thermal_nodes(net, w, w.fluid.Tend);
  if (GLOR.RELXCC != before && !(GLOR.RELXCC < GLOR.RELXCA)) {
    flags.pass = 0;
    flags.series = 0;
  }
}

void SFBKFS(const FluidLoopNetwork& net, NodeTemperatureWork& w, SweepFlags& flags) {
  const double dampt = fluid_loop_dampt();
  GLOR.FRLXCC = 0.0;
  LoopGuard guard("SFBKFS");
  for (std::int32_t k = 1; k <= net.NF; ++k) {
    guard.tick();
    const std::int32_t i = flags.order(k);
    if (flags.fluid(i) == 1 || net.has_status(i, 'R') || net.has_status(i, 'K') || lagged_by_step(w.lag, i)) {
      flags.fluid(i) = 1;
      continue;
    }
    NodeSums s;
    SFGSUM(net, 1, i, w.Tend, w.fluid.Tend, GLOR.STEFAN, GLOR.TABS, s);
    if (SMINRL(s.G) && SMINRL(s.R) && !stores_heat(net, w.fluid, i)) continue;
    const double change = SFCALC(net, dampt, GLOR.DTIMEU, i, s, w.fluid, GLOR.TABS);
    if (!(change < GLOR.FRLXCA)) {
      flags.pass = 0;
      flags.series = 0;
    } else if (GLOI.METHOD == 1) {
      flags.fluid(i) = 1;
    }
  }
}

}  // namespace tna
