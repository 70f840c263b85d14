// The thermal nodes inside the FGENFI step: TSTAB2, the pre-step (stability
// limit, explicit prediction, one solve of the arithmetic nodes), and FWBKT3
// with FBTCL3, the trapezoidal thermal passes of one coupled pass. They change
// thermal temperatures and their powers, CSGMIN, NCSGMN, RELXCC and NRLXCC.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/thermal_network.h"

namespace tna {

class TiedThermalNodes;

// The per-node arrays of the thermal nodes that the fluid solution keeps for
// one run (NT doubles each).
struct ThermalStepArrays {
  Slice1<double> T0;         // temperatures at the start of the step
  Slice1<double> F0;         // start-of-step heat flow (TSTAB2)
  Slice1<double> prev_GFL;   // fluid-side sums and temperature before the
  Slice1<double> prev_GFLT;  // node's last update (FWBKT3)
  Slice1<double> prev_T;
  Slice1<double> tcubed;     // (T + TABS)^3, following T
  Slice1<double> tfourth;    // (T + TABS)^4, following T
  // The groups of thermal nodes tied beyond their capacitance over the step,
  // chosen by TSTAB2 and solved together after each pass of FWBKT3 (none:
  // not solved so).
  TiedThermalNodes* tied = nullptr;
};

// The six sums of SNGSUM for one node.
struct FluidNodeSums {
  double GFL = 0.0, GFLT = 0.0, GTH = 0.0, GTHT = 0.0, GRS = 0.0, GRST = 0.0;
};

// Pre-step of a step DTIMEU from the start-of-step temperatures a.T0 and
// fluid temperatures TF0: CSGMIN := 1e38 and then the smallest C / (GTH + GFL
// + 4 GRS T^3) with its node; predicted T of the capacitive nodes and their
// F0; one update of the arithmetic nodes; the groups of tied nodes of the
// step (a.tied). The caller has refreshed the masks and filled tcubed and
// tfourth from T.
void TSTAB2(const ThermalNetwork& net, const StatusMasks& masks, double DTIMEU, double STEFAN, double TABS,
            Slice1<double> TF0, Slice1<double> T, const ThermalStepArrays& a);

// The update of thermal node i with its current sums s: the change it
// measures into RELXCC and NRLXCC, T := T + DAMPT x change. A result above
// 1e10 or not finite ends the run.
void FBTCL3(double C, double DAMPT, double DTIMEU, std::int32_t i, double prev_GFL, double prev_GFLT, double prev_T,
            double Q, double F0, const FluidNodeSums& s, double TABS, double tcubed, double T0, bool coupling,
            double& T, std::int32_t& NRLXCC, double& RELXCC);

// The thermal passes of one coupled pass against the fluid temperatures TF:
// at most NLOOPT, each calling VARIABLES1 under SOLTYP "THERMAL", until
// RELXCC <= RELXCA, each pass followed by the groups of tied nodes brought
// to their joint balance (the fluid held at TF), their largest change
// joining RELXCC. fluid_settled switches the fluid coupling term on in the
// first pass. Returns the converged flag and the number of passes.
void FWBKT3(const ThermalNetwork& net, const StatusMasks& masks, double DAMPT, double DTIMEU, std::int32_t NLOOPT,
            double RELXCA, bool fluid_settled, double STEFAN, double TABS, Slice1<double> TF, Slice1<double> T,
            const ThermalStepArrays& a, std::int32_t& converged, std::int32_t& passes);

}  // namespace tna
