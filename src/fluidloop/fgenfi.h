// FGENFI, the implicit transient of models with fluid loops: its control
// constants and defaults, its work space from the dynamic core (given back on
// return), the set-up of the first step and the hand-over to the time loop. It
// leaves the final fluid and thermal state and TIMEO = TIMEN = TIMEM = TIMEND.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"
#include "thermal/thermal_network.h"

namespace tna {

// The solution routine, called from EXECUTION and by SOLCYC (which keeps its
// "CYFL2P" in SOLVER).
void FGENFI();

// The density RHO and its derivatives DRDH (constant pressure) and DRDP
// (constant enthalpy) of each of the NF fluid nodes at its state.
void FGFIIN(Slice1<double> H, Slice1<double> P, Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, double PABS,
            Slice1<double> X, double TABS, Slice1<double> T, Slice1<double> DRDH, Slice1<double> DRDP,
            Slice1<double> RHO);

// CSGMIN := the smallest capacitance over total active conductance (fluid
// partners included, radiation linearised) of the capacitive D nodes and
// NCSGMN := its node; 1e38 and NCSGMN unchanged without one.
void SCKCSG(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS, Slice1<double> TF);

// Offers FGENFI to the cyclic solution.
void install_fgenfi();

// Including this header installs it before the run starts.
inline const bool fgenfi_installed = (install_fgenfi(), true);

}  // namespace tna
