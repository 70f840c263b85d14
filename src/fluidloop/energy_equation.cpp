// Energy rows of the fluid nodes and the enthalpies their outflows carry.
#include "fluidloop/energy_equation.h"

#include <cmath>

#include "fluidloop/link_enthalpy.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

double square(double x) { return x * x; }
double fourth(double x) { return square(square(x)); }

// Elevation of the junction of link k between node i and partner j: the
// point dividing the centres' distance in the ratio of the node lengths.
double junction_elevation(const FluidNetwork& net, std::int32_t k, std::int32_t i, std::int32_t j) {
  const std::int32_t na = net.end1(k), nb = net.end2(k);
  if (SMINRL(net.FL(i)) && SMINRL(net.FL(j))) return net.FZ(na);
  return net.FZ(na) + net.FL(na) * (net.FZ(nb) - net.FZ(na)) / (net.FL(na) + net.FL(nb));
}

double junction_density(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, std::int32_t j) {
  if (SMINRL(net.FL(i)) && SMINRL(net.FL(j))) return w.rho(i);
  return (net.FL(j) * w.rho(i) + net.FL(i) * w.rho(j)) / (net.FL(i) + net.FL(j));
}

// Kinetic energy per unit mass of a flow |M| through area A at density rho.
double kinetic(double M, double rho, double A) { return square(M / (rho * A)) / 2.0; }

}  // namespace

void FCNGTK(const FluidNetwork& net, const FluidIterationWork& w, const EnvelopeIndex& index,
            Slice1<double> store, Slice1<double> rhs) {
  const double dt = GLOR.DTIMEU, GRAVZ = GLOR.GRAVZ, STEFAN = GLOR.STEFAN, TABS = GLOR.TABS;
  LinkEnthalpyArrays links = net.link_enthalpy();
  const Array2<Logical>& psflag = *net.psflag;
  const Array2<double>& psqual = *net.psqual;

  for (std::int32_t i = 1; i <= net.NF; ++i) {
    const std::int32_t r = index.node_row(i);
    const std::int64_t d = index.diagonal(r);
    auto element = [&](std::int32_t j) -> double& { return store(d + index.node_row(j) - r); };

    const std::int32_t ft = FTYPEI(net.fluid(i).view());
    const double hl = XENTHS(net.P(i), net.T(i), 0.0, ft, net.NT + i);
    const double hv = XENTHS(net.P(i), net.T(i), 1.0, ft, net.NT + i);
    PhaseBalance b;
    PHSCHT(links, i, dt, net.FE(i), net.FH(i), net.FM(i), net.status(i), hl, hv, w.rho(i) * net.VOL(i), b);

    if (net.status(i) == "R" || net.status(i) == "K") {
      store(d) = 1.0;
      rhs(r) = net.FE(i);
      MHXSET(links, i, net.FE(i), net.VQ(i), hl, hv, b);
      continue;
    }

    const double wst = net.status(i) == "H" ? 0.0 : net.VOL(i) / dt;
    double A = wst * w.rho(i);
    double B = net.Q(i) + wst * (net.P(i) - w.P0(i)) + A * w.h0(i);
    bool fed = net.FM(i) > 0.0;
    double S = -net.FM(i);
    double Mm = 0.5 * std::fabs(net.FM(i));
    double Mo = 0.0;
    if (net.FM(i) > 0.0) {
      B += net.FH(i) * net.FM(i) + kinetic(net.FM(i), w.rho(i), net.FLA(i)) * net.FM(i);
    } else if (net.FM(i) < 0.0) {
      A += std::fabs(net.FM(i));
      B -= kinetic(net.FM(i), w.rho(i), net.FLA(i)) * std::fabs(net.FM(i));
    }

    std::int32_t section = 0, k = 0, j = 0;
    std::int64_t cursor = 0;
    LoopGuard guard("FCNGTK");
    for (;;) {
      guard.tick();
      SFUNPK(0, i, net.thermal_status, net.fpcs, net.fheads, section, cursor, k, j);
      if (section > 4) break;
      if (section == 2) {
        if (net.GL_act(k) == "A") B += net.GL(k) * (net.Tw(j) - net.T(i));
        continue;
      }
      if (section == 3) {
        if (net.GR_act(k) == "A") B += net.GR(k) * STEFAN * (fourth(net.Tw(j) + TABS) - fourth(net.T(i) + TABS));
        continue;
      }
      if (section == 4) {
        if (k > 0 && net.GF_act(k) == "A") B += net.GF(k) * (net.Tw(j) - net.T(i));
        continue;
      }
      if (net.link_status(k) != "A") continue;

      const double zJ = junction_elevation(net, k, i, j);
      const double Mb = net.vcflag(i) == "L" ? w.VDTE(i) * junction_density(net, w, i, j) * 0.5 : 0.0;
      const double Mk = net.M(k);
      const double m = std::fabs(Mk);
      Mm += 0.5 * m;
      Mo += 0.5 * std::fabs(w.M0(k));
      const bool enters = (Mk >= 0.0 && i == net.end2(k)) || (Mk < 0.0 && i != net.end2(k));
      if (enters) {
        fed = fed || m > 0.0;
        S -= m - Mb;
        if (net.type(k) == 1) {
          B += (kinetic(m, w.rho(j), net.FLA(j)) + GRAVZ * (zJ - net.FZ(i))) * m;
          const bool separated = (psflag(1, k) != 0 && Mk > 0.0) || (psflag(2, k) != 0 && Mk < 0.0);
          if (separated && std::fabs(net.LINKX(k) - net.VQ(j)) >= 1.0E-37) {
            B += (m - Mb) * net.LINKH(k);
          } else if (net.status(j) == "R" || net.status(j) == "K") {
            B += (m - Mb) * net.FE(j);
          } else {
            element(j) -= m - Mb;
          }
        } else if (net.type(k) == 2) {
          B += (m - Mb) * hv;
        } else {
          SETERX(padded(kUnrecognisedLinkType, 100), 4, 1, "FCNGTK");
        }
      } else {
        S += m + Mb;
        const std::int32_t end = Mk >= 0.0 ? 1 : 2;
        if (b.PSOUT == 1 && psflag(end, k) != 0) {
          const double xs = psqual(end, k);
          double x = xs;
          if (b.LOK == 0) x = 1.0 - (1.0 - xs) * b.LAV / b.LDEM;
          else if (b.VOK == 0) x = xs * b.VAV / b.VDEM;
          net.LINKX(k) = x;
          net.LINKH(k) = hl + x * (hv - hl);
          B -= (m + Mb) * net.LINKH(k);
        } else {
          A += m + Mb;
          net.LINKH(k) = net.FE(i);
          net.LINKX(k) = net.VQ(i);
        }
        if (net.type(k) == 1) B -= (kinetic(m, w.rho(i), net.FLA(i)) + GRAVZ * (zJ - net.FZ(i))) * m;
      }
    }
    Mo += 0.5 * std::fabs(w.FM0(i));
    // The heat a node stores over the step. Without the nodes' mass storage
    // (QTRSOL "YES") a node's pressure follows its links within the step: a
    // pipe opened onto a low pressure falls to it at the first step, by as
    // much the shorter the step, whatever the flow that replaces its fluid.
    // Stored at the density the pass has reached, the pressure work V (P -
    // P0) / dt then cools a node fed by its links as if its gas expanded
    // alone, and beyond its isentrope (a pipe into a near vacuum reached a
    // few kelvin and stopped at steps of 0.1 ms, while steps of 10 ms ran).
    // A fed node whose density falls stores at the density of the start of
    // the step, as the energy balance in conservation form does: its
    // expansion then takes v0 dP, which never lies below the isentrope. A
    // node nothing enters expands its own gas, which the step's end judges
    // against the isentrope; a density that rises is stored as it is.
    if (w.group_mass == 1 && fed && w.rho0(i) > w.rho(i)) {
      const double shift = wst * (w.rho0(i) - w.rho(i));
      A += shift;
      B += shift * w.h0(i);
    }
    // Kinetic storage; a node without storage (H) has none, whatever its
    // start-of-step geometry.
    if (wst != 0.0) {
      B -= 0.5 * wst * (square(Mm) / (square(net.FLA(i)) * w.rho(i)) - square(Mo) / (w.rho0(i) * square(w.FLA0(i))));
    }
    A -= S;
    if (SMINRL(A)) {
      A = 1.0;
      B = net.FE(i);
    }
    store(d) = A;
    rhs(r) = B;
  }
}

}  // namespace tna
