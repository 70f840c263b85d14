// The flow with which an indeterminate link of FGENFI's coupled iteration
// starts to move: a link whose pressure drop at its present flow is below
// MINDP carries no information about its conductance (at rest it has none
// at all), so the pressure difference that drives it is matched to the flow
// whose own losses take it up.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_network.h"

namespace tna {

// The flow of link i, in the direction of `drive` (Pa; positive drives it from
// end 1 to end 2), whose fitting loss, wall friction of both ends and pump
// slope together equal |drive|, at the ends' present densities (work.rho) and
// viscosities, and no more than its sonic_flow. 0 when drive is 0 or not
// finite, or when the link has no such loss that rises with the flow (none
// within 1e30 kg/s).
double flow_for_drop(const FluidNetwork& net, const FluidIterationWork& work, std::int32_t i, double drive);

// The drop those losses of link i take at the flow m, with the sign of m (0
// at rest or for a closed link).
double drop_at_flow(const FluidNetwork& net, const FluidIterationWork& work, std::int32_t i, double m);

// The flow at which link i's fluid, leaving the end upstream of a flow of
// the sign of `direction`, would pass the link's narrower end section at
// the speed of sound of that end's state (rho c A, 1 / c^2 = drho/dP +
// (drho/dh) / rho from work): no nozzle from that state passes more. Infinite
// where the state gives no speed of sound or work holds no slopes of density.
double sonic_flow(const FluidNetwork& net, const FluidIterationWork& work, std::int32_t i, double direction);

// Whether a flow of the sign of `direction` through link i leaves an end
// with length for one without (a reservoir or junction of no length): a jet
// into a plenum. Not where either end has status Q.
bool jet_into_plenum(const FluidNetwork& net, std::int32_t i, double direction);

}  // namespace tna
