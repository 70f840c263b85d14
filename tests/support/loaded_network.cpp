// The loaded model's steady network, read from the global model arrays.
#include "support/loaded_network.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

// Estimates the isentropic compressibility from central differences of density and enthalpy and
// returns 1 / sqrt of it; loaded_steady_network wraps it with each node's stored temperature and
// quality. A quality strictly between 0 and 1 returns infinity before any property call, while
// exactly 0 or 1 is evaluated.
long double sound_speed_of(double P, double T, double VQ, std::int32_t FT, std::int32_t node) {
  if (VQ > 0.0 && VQ < 1.0) return std::numeric_limits<long double>::infinity();
  // The steps scale with absolute values, so a pressure of 0 with PABS 1e5 still gets dP = 0.1
  // rather than a zero divisor.
  const double dP = 1.0e-6 * (P + GLOR.PABS), dT = 1.0e-6 * (T + GLOR.TABS);
  const double rho = XRHO(P, T, VQ, FT, node);
  const double rho_P = (XRHO(P + dP, T, VQ, FT, node) - XRHO(P - dP, T, VQ, FT, node)) / (2.0 * dP);
  const double rho_T = (XRHO(P, T + dT, VQ, FT, node) - XRHO(P, T - dT, VQ, FT, node)) / (2.0 * dT);
  const double h_P = (XENTH(P + dP, T, VQ, FT, node) - XENTH(P - dP, T, VQ, FT, node)) / (2.0 * dP);
  const double cp = (XENTH(P, T + dT, VQ, FT, node) - XENTH(P, T - dT, VQ, FT, node)) / (2.0 * dT);
  // At constant entropy dh = dP / rho, hence dT/dP = (1 / rho - h_P) / cp. For an ideal gas this
  // gives 1 / (R T) - 1 / (cp T) = 1 / (gamma R T).
  const double compressibility = rho_P + rho_T * (1.0 / rho - h_P) / cp;
  return compressibility > 0.0 ? 1.0L / std::sqrt(static_cast<long double>(compressibility))
                               : std::numeric_limits<long double>::infinity();
}

SteadyNetwork loaded_steady_network(LinkDensity density) {
  SteadyNetwork net;
  net.form = MomentumForm::Fgenfi;
  net.link_density = density;
  net.PABS = GLOR.PABS;
  struct NodeState {
    double T, VQ;
    std::int32_t FT;
  };
  std::vector<NodeState> states;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
    const double D = gar_fluidnodehydraulicdiameters(k);
    net.nodes.push_back({gar_fluidnodestatuses(k).trimmed() != "F", gar_fluidnodepressures(k),
                         std::numbers::pi * D * D / 4.0, D, gar_fluidnodelengths(k), gar_fluidnodewallroughnesses(k)});
    states.push_back({gar_fluidnodetemps(k), gar_fluidnodevapourqualities(k),
                      FTYPEI(gar_fluidnodefluidtypes(k).view())});
  }
  for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
    // Link l owns entries 2l - 1 and 2l of the pair list (link 3: 5 and 6); subtracting 1 turns
    // node numbers into indices of net.nodes.
    net.links.push_back({gar_massflowlinkcondnodepairs(2 * l - 1) - 1, gar_massflowlinkcondnodepairs(2 * l) - 1,
                         gar_massflowlinkfittinglosses(l), gar_massflowlinkpressuresources(l)});
  }
  // Captures states by value because the closures stored in net outlive this function's locals.
  auto at = [states](int i) { return states[static_cast<std::size_t>(i)]; };
  net.density = [at](int i, long double P) {
    const NodeState s = at(i);
    return static_cast<long double>(XRHO(static_cast<double>(P), s.T, s.VQ, s.FT, i + 1));
  };
  net.viscosity = [at](int i, long double P) {
    const NodeState s = at(i);
    return static_cast<long double>(XVISC(static_cast<double>(P), s.T, s.VQ, s.FT, i + 1));
  };
  net.sound_speed = [at](int i, long double P) {
    const NodeState s = at(i);
    return sound_speed_of(static_cast<double>(P), s.T, s.VQ, s.FT, i + 1);
  };
  return net;
}

}  // namespace tna::testing
