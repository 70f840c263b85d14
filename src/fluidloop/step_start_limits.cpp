// Stability and Courant limits at the start of a fluid-loop transient.
#include "fluidloop/step_start_limits.h"

#include <cmath>

#include "fluidloop/fluid_network.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluidloop/thermal_node_sums.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"
#include "thermal/thermal_network.h"

namespace tna {
namespace {

std::int32_t fluid_type(const FluidNetwork& net, std::int32_t node) { return FTYPEI(net.fluid(node).view()); }

// The time in which the flow M replaces the fluid of a link's two ends:
// mean length, mean density and the smaller flow area.
double replacement_time(const FluidNetwork& net, std::int32_t l, double mean_density, double flow) {
  const std::int32_t e1 = net.end1(l), e2 = net.end2(l);
  const double length = (net.FL(e1) + net.FL(e2)) / 2.0;
  const double area = net.FLA(e1) < net.FLA(e2) ? net.FLA(e1) : net.FLA(e2);
  return length * mean_density * area / flow;
}

// How the two step-start routines differ.
enum class FluidLimit {
  kSeparate,  // CSGHYD: the fluid ratios set FCSGMN and FNCSGM
  kShared,    // FFCSGM: they enter CSGMIN and NCSGMN; SUMFLL counts the passes
};

void step_start(const StepStartArrays& arrays, std::string_view node_kinds, std::int32_t& failure, FluidLimit kind,
                std::string_view routine) {
  const FluidNetwork net = fluid_network();
  const std::int32_t NT = net.NT, NF = net.NF, NL = net.NM;
  LoopGuard guard(routine);
  {
    CoreLoan loan;
    HydraulicArrays h;
    h.ordering = arrays.ordering;
    h.E = arrays.E;
    h.modes = arrays.modes;
    h.state = arrays.hydraulics;
    h.volume_rates = loan.real_slice(loan.take_real(NF), NF);
    h.density = loan.real_slice(loan.take_real(NF), NF);
    h.viscosity = loan.real_slice(loan.take_real(NF), NF);
    for (std::int32_t i = 1; i <= NF; ++i) h.volume_rates(i) = 0.0;

    GLOR.CSGMIN = SRLMAX();
    if (kind == FluidLimit::kSeparate) GLOR.FCSGMN = SRLMAX();

    const ThermalNetwork thermal = thermal_network();
    for (std::int32_t i = 1; i <= NT; ++i) {
      guard.tick();
      if (!thermal.has_status(i, 'D')) continue;
      const double C = thermal.C(i);
      if (!(std::fabs(C) > 1.0e-37)) continue;
      double sumG = 0.0, sumGT = 0.0;
      SRGSUM(thermal, i, GLOR.STEFAN, net.Tw, GLOR.TABS, net.T, sumG, sumGT);
      if (std::fabs(sumG) > 1.0e-37 && C / sumG < GLOR.CSGMIN) {
        GLOR.CSGMIN = C / sumG;
        GLOI.NCSGMN = i;
      }
    }

    const bool fluid_nodes = node_kinds.size() >= 2 && node_kinds[1] == 'Y';
    // FFCSGM's limit sets FLTNTF's first step: the fluid nodes' storage
    // ratios enter it as they enter every later step's, links or none.
    if (fluid_nodes && (NL > 0 || kind == FluidLimit::kShared)) {
      double& limit = kind == FluidLimit::kSeparate ? GLOR.FCSGMN : GLOR.CSGMIN;
      std::int32_t& limit_node = kind == FluidLimit::kSeparate ? GLOI.FNCSGM : GLOI.NCSGMN;
      for (std::int32_t i = 1; i <= NF; ++i) {
        guard.tick();
        // Nodes that store no fluid have no storage ratio: H nodes, the R and
        // K nodes whose temperatures the steps hold, and nodes of no volume.
        // Their ratio of 0 would set a step of nothing, which FLTNTF without
        // thermal nodes would keep from step to step.
        if (net.status(i) == "H" || net.status(i) == "R" || net.status(i) == "K") continue;
        double sumG = 0.0, sumGT = 0.0;
        SFGSM(i, sumG, sumGT);
        if (!(std::fabs(sumG) > 1.0e-37)) continue;
        const std::int32_t ft = fluid_type(net, i);
        const double cp = XCP(net.P(i), net.T(i), net.VQ(i), ft, NT + i);
        const double rho = XRHO(net.P(i), net.T(i), net.VQ(i), ft, NT + i);
        const double capacity = cp * rho * net.FLA(i) * net.FL(i);
        if (SMINRL(capacity)) continue;
        const double ratio = capacity / sumG;
        if (ratio < limit) {
          limit = ratio;
          limit_node = NT + i;
        }
      }
    }

    if (fluid_nodes && NL > 0) {
      HydraulicOffsets offsets;
      std::int32_t saved = 0;
      FHDYAR(NL, NF, arrays.E, FLAGS.NextFreeRealCore, offsets, saved);
      const HydraulicWorkSpace w = hydraulic_work_space(offsets, NF, NL, arrays.E);
      for (std::int64_t k = 1; k <= arrays.E; ++k) w.matrix(k) = 0.0;
      std::int32_t converged = 0, passes = 0;
      FLHYSL(h, w, NT, 0, 0.0, converged, passes, failure);
      if (kind == FluidLimit::kShared) GLOI.SUMFLL += passes;
      FLAGS.NextFreeRealCore = saved;

      GLOR.DTCOUR = SRLMAX();
      SGCOUR(GLOR.DTCOUR);
    }
  }
  for (std::int32_t l = 1; l <= NL; ++l) {
    guard.tick();
    if (std::fabs(net.M(l)) <= GLOR.MINFLO) net.M(l) = 0.0;
  }
}

}  // namespace

void CSGHYD(const StepStartArrays& arrays, std::string_view node_kinds, std::int32_t& failure) {
  step_start(arrays, node_kinds, failure, FluidLimit::kSeparate, "CSGHYD");
}

void FFCSGM(const StepStartArrays& arrays, std::string_view node_kinds, std::int32_t& failure) {
  step_start(arrays, node_kinds, failure, FluidLimit::kShared, "FFCSGM");
}

void SFGSM(std::int32_t i, double& sumG, double& sumGT) {
  const FluidNetwork net = fluid_network();
  const double TABS = GLOR.TABS;
  const double Ti = net.T(i) + TABS;
  sumG = 0.0;
  sumGT = 0.0;
  if (net.FM(i) > 0.0) {
    // The specific heat at the mean of source and node temperatures; the
    // source enters at its own temperature.
    const double FR = gar_fluidnodemasssourcetemps(i);
    const double G = net.FM(i) * XCP(net.P(i), (FR + net.T(i)) / 2.0, net.VQ(i), fluid_type(net, i), net.NT + i);
    sumG = G;
    sumGT = G * (FR + TABS);
  }
  // Conductor partners in a fluid node's list are thermal nodes.
  auto partner_temperature = [&](std::int32_t j) { return net.Tw(j) + TABS; };
  std::int32_t section = 0, k = 0, j = 0;
  std::int64_t cursor = 0;
  LoopGuard guard("SFGSM ");
  for (;;) {
    guard.tick();
    SFUNPK(0, i, net.thermal_status, net.fpcs, net.fheads, section, cursor, k, j);
    if (section > 4) return;
    double G = 0.0, Tj = 0.0;
    bool counted = false;
    if (section == 1) {
      const double M = net.M(k);
      const bool inflow = (M > 0.0 && net.end2(k) == i) || (M < 0.0 && net.end1(k) == i);
      if (net.link_status(k) == "A" && inflow) {
        G = gar_massflowlinkconds(k);
        Tj = net.T(j) + TABS;
        counted = true;
      }
    } else if (section == 2) {
      if (net.GL_act(k) == "A") {
        G = net.GL(k);
        Tj = partner_temperature(j);
        counted = true;
      }
    } else if (section == 3) {
      if (net.GR_act(k) == "A") {
        Tj = partner_temperature(j);
        G = GLOR.STEFAN * net.GR(k) * (Ti * Ti + Tj * Tj) * (Ti + Tj);
        counted = true;
      }
    } else if (k > 0 && net.GF_act(k) == "A") {
      G = net.GF(k);
      Tj = partner_temperature(j);
      counted = true;
    }
    if (counted) {
      sumG += G;
      sumGT += G * Tj;
    }
  }
}

void SGCOUR(double& DTCOUR) {
  const FluidNetwork net = fluid_network();
  auto density = [&](std::int32_t e) { return XRHO(net.P(e), net.T(e), net.VQ(e), fluid_type(net, e), net.NT + e); };
  LoopGuard guard("SGCOUR");
  for (std::int32_t l = 1; l <= net.NM; ++l) {
    guard.tick();
    const double rho = (density(net.end1(l)) + density(net.end2(l))) / 2.0;
    const double M = std::fabs(net.M(l));
    if (!(M >= 1.0e-37)) continue;
    const double t = replacement_time(net, l, rho, M);
    if (t < DTCOUR) DTCOUR = t;
  }
}

void SGCOIM(Slice1<double> density, double MINFLO, double& DTCOUR) {
  const FluidNetwork net = fluid_network();
  LoopGuard guard("SGCOIM");
  for (std::int32_t l = 1; l <= net.NM; ++l) {
    guard.tick();
    const double rho = (density(net.end1(l)) + density(net.end2(l))) / 2.0;
    const double M = std::fabs(net.M(l));
    // A flow below MINFLO, or not a number, counts as MINFLO.
    const double flow = M >= MINFLO ? M : MINFLO;
    const double t = replacement_time(net, l, rho, flow);
    if (t < DTCOUR) DTCOUR = t;
  }
}

void SGMCIM(Slice1<double> cp) {
  const FluidNetwork net = fluid_network();
  LoopGuard guard("SGMCIM");
  for (std::int32_t l = 1; l <= net.NM; ++l) {
    guard.tick();
    gar_massflowlinkconds(l) = std::fabs(net.M(l)) * (cp(net.end1(l)) + cp(net.end2(l))) / 2.0;
  }
}

}  // namespace tna
