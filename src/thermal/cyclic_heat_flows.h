// The heat flows into one node at the current temperatures, split by kind,
// that the cyclic solution's rate measure adds to the node's own heat load:
// SCNDHF for a thermal node over its compact list, SFCDHF for a fluid node
// over its fluid connection list. Exact flows (radiation in fourth powers of
// absolute temperatures); flows are positive into the node. Reads model data
// only.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/thermal_network.h"

namespace tna {

// The GF, GL and GR flows into thermal node `node`: every active conductor
// counts whose partner is a fluid node (its temperature from TF) or a thermal
// node of any status but X (tied copies count); a GF entry only at its
// receiving end.
void SCNDHF(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, Slice1<double> TF,
            double TABS, double& gf_flow, double& gl_flow, double& gr_flow);

struct FluidHeatFlows {
  double mass_source = 0.0;  // source x cp x (source temperature - T)
  double gf = 0.0, gl = 0.0, gr = 0.0;
  double link = 0.0;  // convective, from active mass-flow links whose flow enters
  double total() const { return mass_source + gf + gl + link + gr; }
};

// The flows into fluid node k of fluid type `fluid_type` from the global
// model arrays; the mass-source heat needs the specific heat of the fluid
// services. A walk of more than 2,000,000,000 entries is a FAILURE ("Too many
// links defined") and returns the flows found so far.
FluidHeatFlows SFCDHF(std::int32_t k, std::int32_t fluid_type, double STEFAN, double TABS);

}  // namespace tna
