// The conductance sums of one thermal node that the fluid-loop solutions
// need: SRGSUM over the chained list with radiation linearised (the thermal
// stability limit), SNGSUM over the compact list split by partner kind (the
// thermal-node update inside a fluid solution). Fluid partners (above NT)
// take their temperatures from TF. Read model data only.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/thermal_network.h"

namespace tna {

// sumG := the active conductance of thermal node i towards its partners
// (thermal partners of status X or C passed over), radiation as
// STEFAN GR (Ti + Tj)(Ti^2 + Tj^2) on absolute temperatures; sumGT := the
// same weighted with the partners' temperatures in model units.
void SRGSUM(const ThermalNetwork& net, std::int32_t i, double STEFAN, Slice1<double> T, double TABS,
            Slice1<double> TF, double& sumG, double& sumGT);

// The six sums of thermal node i on absolute temperatures: GFL, GFLT the GL
// and GF conductance towards fluid partners and its partner-weighted sum; GTH,
// GTHT the same towards active thermal partners; GRS = STEFAN sum GR and
// GRST = STEFAN sum GR Tj^4 (T4 holds the thermal partners' fourth powers).
void SNGSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, double STEFAN, double TABS,
            Slice1<double> T, Slice1<double> T4, Slice1<double> TF, double& GFL, double& GFLT, double& GTH,
            double& GTHT, double& GRS, double& GRST);

}  // namespace tna
