// Test support: the steady network of the model a test has loaded and run,
// in FGENFI's momentum form, for judging the run's flows and pressures by the
// steady momentum balance of its links; and a node's speed of sound from the
// fluid property functions.
#pragma once

#include <cstdint>

#include "support/steady_hydraulics.h"

namespace tna::testing {

// The isentropic speed of sound of a single-phase fluid at P and T (model
// units), from the density and enthalpy of the property functions by
// differences: 1 / c^2 = drho/dP|T + drho/dT|P (1 / rho - dh/dP|T) / cp.
// Infinite for a two-phase state (no node of it chokes in the reference).
long double sound_speed_of(double P, double T, double VQ, std::int32_t FT, std::int32_t node);

// The loaded model's fluid nodes (held: any status but F) and mass-flow
// links in FGENFI's momentum form with link density `density`; each node's
// density, viscosity and speed of sound at a given pressure and the
// temperature and quality the run left; the control constant PABS.
SteadyNetwork loaded_steady_network(LinkDensity density = LinkDensity::KeptAtPlenums);

}  // namespace tna::testing
