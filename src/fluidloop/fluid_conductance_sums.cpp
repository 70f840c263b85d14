// Conductance sums of thermal and fluid nodes and the fluid node correction.
#include "fluidloop/fluid_conductance_sums.h"

#include <algorithm>
#include <cmath>

#include "fluidloop/thermal_node_sums.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

constexpr double kLimit = 1.0e10;

double fourth(double x) { return (x * x) * (x * x); }

// The mass source of fluid node i as a conductance: FM cp at (FR + Tf) / 2,
// an inflow only.
double source_conductance(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> TF) {
  // Written as a negated test, so that a source that is not a number counts as no inflow, like an
  // outflow or zero.
  if (!(net.FM(i) > 0.0)) return 0.0;
  return net.FM(i) * net.cp_at(i, (net.FR(i) + TF(i)) / 2.0);
}

}  // namespace

double FluidLoopNetwork::cp_at(std::int32_t i, double T) const {
  return XCP(P(i), T, VQ(i), FTYPEI(fluid(i).view()), NT() + i);
}

double FluidLoopNetwork::rho_at(std::int32_t i, double T) const {
  return XRHO(P(i), T, VQ(i), FTYPEI(fluid(i).view()), NT() + i);
}

FluidLoopNetwork fluid_loop_network() {
  FluidLoopNetwork n;
  n.thermal = thermal_network();
  n.T = gar_thermalnodetemps.all();
  n.NF = FLAGS.NumFluidNodes;
  n.status = gar_fluidnodestatuses.all();
  n.TF = gar_fluidnodetemps.all();
  n.P = gar_fluidnodepressures.all();
  n.VQ = gar_fluidnodevapourqualities.all();
  n.fluid = gar_fluidnodefluidtypes.all();
  n.FM = gar_fluidnodemassflowsources.all();
  n.FR = gar_fluidnodemasssourcetemps.all();
  n.FQ = gar_fluidnodeheatsources.all();
  n.FL = gar_fluidnodelengths.all();
  n.FLA = gar_fluidnodeflowareas.all();
  n.M = gar_massflowlinkflowrates.all();
  n.link_G = gar_massflowlinkconds.all();
  n.ends = gar_massflowlinkcondnodepairs.all();
  n.link_status = gar_massflowlinkstatuses.all();
  n.fpcs = gar_pcsfluid.all();
  n.fheads = gar_pcsptrsfluid.all();
  // The lists come last because the fluid walk reads the statuses, list heads and entries set
  // above. Copies of the network share the same lists through the pointers.
  n.thermal_entries = std::make_shared<const ConnectionEntries>(thermal_connection_entries(n.thermal));
  n.fluid_entries = std::make_shared<const ConnectionEntries>(fluid_connection_entries(n));
  return n;
}

ConnectionEntries fluid_connection_entries(const FluidLoopNetwork& net) {
  const auto walk = [&](std::int32_t i, auto&& f) {
    std::int32_t section = 0, q = 0, j = 0;
    std::int64_t cursor = 0;
    for (;;) {
      // The leading 1 keeps partners of status X in the flat lists; for_each_fluid_entry tests the
      // status at every walk instead, so a status changed later still counts. Section and cursor
      // carry the position from call to call and must start at 0; a section above 4 marks the end
      // of the list.
      SFUNPK(1, i, net.thermal.status, net.fpcs, net.fheads, section, cursor, q, j);
      if (section > 4) return;
      f(section, q, j);
    }
  };
  return lay_out_connection_entries(net.NF, walk);
}

void SFGSUM(const FluidLoopNetwork& net, std::int32_t kind, std::int32_t i, Slice1<double> T, Slice1<double> TF,
            double STEFAN, double TABS, NodeSums& sums) {
  sums = NodeSums{};
  const ThermalNetwork& th = net.thermal;
  const std::int32_t NT = th.N;
  // A conductor to a thermal partner (or, on a thermal node's list, to a
  // fluid partner above NT): sections GL, GR, GF numbered 1 to 3.
  auto conductor = [&](std::int32_t conductor_kind, std::int32_t number, double Tp) {
    const double Ta = Tp + TABS;
    if (conductor_kind == kGL) {
      if (th.GL_act(number) == "A") {
        sums.G += th.GL(number);
        sums.GTabs += th.GL(number) * Ta;
      }
    } else if (conductor_kind == kGR) {
      if (th.GR_act(number) == "A") {
        sums.R += th.GR(number);
        sums.RT4 += th.GR(number) * fourth(Ta);
      }
    } else if (number > 0 && th.GF_act(number) == "A") {
      // A GF entry whose number is not positive has no conductor to index, so the number must be
      // tested before GF_act is read.
      sums.G += th.GF(number);
      sums.GTabs += th.GF(number) * Ta;
    }
  };
  if (kind == 0) {
    for_each_thermal_entry(*net.thermal_entries, th.status, NT, i, [&](std::int32_t section, std::int32_t q,
                                                                        std::int32_t j) {
      // Partners above NT are fluid nodes under their internal index: with NT = 10, partner 13 is
      // read from TF(3).
      conductor(section, q, j > NT ? TF(j - NT) : T(j));
    });
  } else {
    const double g = source_conductance(net, i, TF);
    sums.G += g;
    sums.GTabs += g * (net.FR(i) + TABS);
    for_each_fluid_entry(net, i, [&](std::int32_t section, std::int32_t q, std::int32_t j) {
      if (section == 1) {
        // Only the node a link flows into feels the link. The upstream node gets nothing from it,
        // and a link without flow adds to neither end.
        if (net.link_status(q) == "A" && net.flows_into(q, i)) {
          sums.G += net.link_G(q);
          sums.GTabs += net.link_G(q) * (TF(j) + TABS);
        }
      } else {
        // A fluid node's list has the links as section 1, so its sections 2, 3 and 4 become the
        // conductor kinds 1, 2 and 3.
        conductor(section - 1, q, T(j));
      }
    });
  }
  // STEFAN is applied once after the walk, so R and RT4 hold bare GR sums until here.
  sums.R *= STEFAN;
  sums.RT4 *= STEFAN;
}

void FSTGSM(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> T, Slice1<double> TF, double STEFAN,
            double TABS, double& sumG, double& sumGT) {
  SRGSUM(net.thermal, *net.thermal_entries, i, STEFAN, T, TABS, TF, sumG, sumGT);
}

void FSFGSM(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> T, Slice1<double> TF, double STEFAN,
            double TABS, double& sumG, double& sumGT) {
  const ThermalNetwork& th = net.thermal;
  const double Ti = TF(i) + TABS;
  sumG = source_conductance(net, i, TF);
  sumGT = sumG * (net.FR(i) + TABS);
  for_each_fluid_entry(net, i, [&](std::int32_t section, std::int32_t q, std::int32_t j) {
    double g = 0.0, Ta = 0.0;
    if (section == 1) {
      if (net.link_status(q) == "A" && net.flows_into(q, i)) g = net.link_G(q);
      Ta = TF(j) + TABS;
    } else {
      Ta = T(j) + TABS;
      if (section == 2) {
        if (th.GL_act(q) == "A") g = th.GL(q);
      } else if (section == 3) {
        // Since Ti^4 - Ta^4 = (Ti^2 + Ta^2)(Ti + Ta)(Ti - Ta), g (Ta - Ti) is the exact radiative
        // flow at these temperatures. With Ti = 300 and Ta = 400 the factor is 250000 x 700 =
        // 1.75e8, and times 100 it gives 1.75e10 = 400^4 - 300^4.
        if (th.GR_act(q) == "A") g = STEFAN * th.GR(q) * (Ti * Ti + Ta * Ta) * (Ti + Ta);
      } else if (q > 0 && th.GF_act(q) == "A") {
        g = th.GF(q);
      }
    }
    sumG += g;
    sumGT += g * Ta;
  });
}

// The new temperature goes straight into Tend, so nodes later in the same sweep already use it.
// FRLXCC is only ever raised here; the caller zeroes it before a sweep, as SFBKFS does.
double SFCALC(const FluidLoopNetwork& net, double DAMPT, double dt, std::int32_t i, const NodeSums& s,
              const FluidStepState& f, double TABS) {
  const double t = f.Tend(i) + TABS;
  double v = 0.0;
  if (net.has_status(i, 'H')) {
    // D is the slope of the balance in t and is zero when both G and R are zero, so such an H node
    // must not get here.
    const double D = s.G + 4.0 * s.R * t * t * t;
    v = (net.FQ(i) + s.GTabs + s.RT4 - s.G * t - s.R * fourth(t)) / D;
  } else {
    const double rho = f.rho(i), cp = f.cp(i), Vd = f.Vd(i);
    const double mass = net.FL(i) * rho * net.FLA(i);
    const double Mc = cp * mass;
    const double Vc = rho * Vd * cp;
    const double Ts = f.Tstart(i) + TABS;
    // B gathers what does not depend on the new temperature: the source, half of the explicit flow
    // and of the partner terms, and the heat held at the step start. That heat uses the starting
    // mass: with mass 2, rho 1000, Vd 0.0001 and dt 5 it is 2 - 0.5 = 1.5.
    const double B = net.FQ(i) + (f.Qexplicit(i) + s.GTabs + s.RT4) / 2.0 + Ts * cp * (mass - rho * Vd * dt) / dt;
    auto correction = [&](double x) {
      const double x3 = x * x * x;
      return (B - (s.G + s.R * x3 + 2.0 * Mc / dt - Vc) * x / 2.0) / (s.G / 2.0 + Mc / dt + 2.0 * s.R * x3);
    };
    v = correction(t);
    // Radiation makes the balance nonlinear, so a second correction is taken from the improved
    // temperature and both are damped together as one change.
    if (s.R > 0.0) v += correction(t + v);
  }
  f.Tend(i) += DAMPT * v;
  temperature_check(f.Tend(i), net.NT() + i, "SFCALC", true);
  // The undamped change is what convergence is judged on: with DAMPT 0.5 and v = 0.2 the node
  // moves 0.1 but reports 0.2, so damping cannot pass for convergence. On a tie the first node
  // keeps NFRLXC.
  const double size = std::fabs(v);
  if (size > GLOR.FRLXCC) {
    GLOR.FRLXCC = size;
    GLOI.NFRLXC = i;
  }
  return size;
}

void temperature_check(double T, std::int32_t node, const char* routine, bool finite_only) {
  // With finite_only a finite temperature passes however large it is, although the message speaks
  // of 1.0D10.
  if (finite_only ? std::isfinite(T) : !exceeds(T, kLimit)) return;
  node_message_stops("Temperature > 1.0D10 detected@", node, 1, routine);
}

}  // namespace tna
