// Conductance sums of one thermal or fluid node over its connection list for
// the fluid-loop node kernels, and the damped correction of one fluid node.
// They read the model arrays and the temperature arrays their caller names;
// only SFCALC writes (one fluid temperature, FRLXCC and NFRLXC).
#pragma once

#include <cstdint>
#include <memory>

#include "platform/array1.h"
#include "platform/text.h"
#include "fluidloop/thermal_node_sums.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/thermal_network.h"

namespace tna {

// Views of the global arrays of the thermal and the fluid network (sizes
// from FLAGS). Fluid nodes and links are numbered from 1; a fluid node's
// internal index is NT + its number.
struct FluidLoopNetwork {
  ThermalNetwork thermal;
  Slice1<double> T;  // thermal node temperatures
  std::int32_t NF = 0;
  Slice1<Text<1>> status;   // fluid node statuses
  Slice1<double> TF;        // fluid node temperatures
  Slice1<double> P, VQ;     // pressure, vapour quality
  Slice1<Text<24>> fluid;   // fluid names
  Slice1<double> FM, FR;    // mass source and its temperature
  Slice1<double> FQ;        // heat source
  Slice1<double> FL, FLA;   // length, flow area
  Slice1<double> M;         // link mass flows, positive from end 1 to end 2
  Slice1<double> link_G;    // link thermal conductances
  Slice1<std::int32_t> ends;  // 2 per link, end 1 first
  Slice1<Text<1>> link_status;
  Slice1<std::int32_t> fpcs, fheads;
  // The connection lists laid out flat for the node sums, made with the
  // network: the thermal nodes' chained lists (sections GL, GR, GF) and the
  // fluid nodes' lists (sections link, GL, GR, GF).
  std::shared_ptr<const ConnectionEntries> thermal_entries, fluid_entries;

  std::int32_t NT() const { return thermal.N; }
  bool has_status(std::int64_t i, char letter) const { return status(i)[0] == letter; }
  // Whether link j carries fluid into node i.
  bool flows_into(std::int32_t j, std::int32_t i) const {
    return (ends(2 * j) == i && M(j) > 0.0) || (ends(2 * j - 1) == i && M(j) < 0.0);
  }
  // Specific heat of node i's fluid at its pressure and quality, at T.
  double cp_at(std::int32_t i, double T) const;
  double rho_at(std::int32_t i, double T) const;
};

// The views and the flat connection lists, once per solution call.
FluidLoopNetwork fluid_loop_network();

// The fluid nodes' lists: sections 1 (mass-flow link), 2 (GL), 3 (GR) and
// 4 (GF).
ConnectionEntries fluid_connection_entries(const FluidLoopNetwork& net);

// Calls f(section, conductor, partner) for each entry of fluid node i that
// SFUNPK returns with include_x 0 (thermal partners of status X passed over
// outside the link section), in order.
template <class F>
void for_each_fluid_entry(const FluidLoopNetwork& net, std::int32_t i, F&& f) {
  const ConnectionEntries& e = *net.fluid_entries;
  for (std::int64_t k = e.first(i), end = e.first(i + 1); k < end; ++k) {
    const std::int32_t section = e.section(k), j = e.partner(k);
    if (section != 1 && net.thermal.status(j)[0] == 'X') continue;
    f(section, e.conductor(k), j);
  }
}

// SFGSUM: the four sums of thermal node i (kind 0) or fluid node i (any other
// kind), absolute temperatures: sums.G and sums.GTabs of GL, GF, inflowing
// links and an inflowing mass source; sums.R = STEFAN sum GR and sums.RT4 =
// STEFAN sum GR Tj^4. Partner temperatures from T (thermal) and TF (fluid).
void SFGSUM(const FluidLoopNetwork& net, std::int32_t kind, std::int32_t i, Slice1<double> T, Slice1<double> TF,
            double STEFAN, double TABS, NodeSums& sums);

// FSTGSM: thermal node i's conductance sum with radiation linearised, and the
// partner-weighted sum in model units, so that sumGT - sumG T(i) is the net
// heat flow into the node.
void FSTGSM(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> T, Slice1<double> TF, double STEFAN,
            double TABS, double& sumG, double& sumGT);

// FSFGSM: fluid node i's conductance sum (inflowing links and mass source
// included, radiation linearised) and the partner-weighted sum, absolute.
void FSFGSM(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> T, Slice1<double> TF, double STEFAN,
            double TABS, double& sumG, double& sumGT);

// The fluid step arrays of one fluid step, one value per fluid node.
struct FluidStepState {
  Slice1<double> rho, cp, Vd;     // density, specific heat, step volume change rate
  Slice1<double> Qexplicit;       // explicit heat flow at the step start
  Slice1<double> Tstart, Tend;    // step-start and step-end temperatures
  // The temperatures the step's explicit heat flows take at its start, each
  // node's and its partners' (empty: Tstart). A node whose capacitance its
  // conductances outweigh over the step is taken there at the balance it
  // relaxes to within its first moments (relax_fast_fluid_nodes).
  Slice1<double> Tflows;
  Slice1<double> flow_start() const { return Tflows.size() > 0 ? Tflows : Tstart; }
};

// SFCALC: one correction of fluid node i over the step dt from its SFGSUM
// sums: a Newton step on the balance of an H node, the Crank-Nicolson balance
// of any other. Tend(i) += DAMPT v; returns |v| and raises FRLXCC, NFRLXC. A
// temperature that is not a number ends the run ("Temperature > 1.0D10
// detected@", "SFCALC").
double SFCALC(const FluidLoopNetwork& net, double DAMPT, double dt, std::int32_t i, const NodeSums& sums,
              const FluidStepState& f, double TABS);

// Ends the run for node (internal index) when the temperature is above 1e10
// or not a number; `finite_only` tests only for a number.
void temperature_check(double T, std::int32_t node, const char* routine, bool finite_only);

}  // namespace tna
