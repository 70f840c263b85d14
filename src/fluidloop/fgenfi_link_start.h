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
// viscosities. 0 when drive is 0 or not finite, or when the link has no such
// loss that rises with the flow (none within 1e30 kg/s).
double flow_for_drop(const FluidNetwork& net, const FluidIterationWork& work, std::int32_t i, double drive);

// The drop those losses of link i take at the flow m, with the sign of m (0
// at rest or for a closed link).
double drop_at_flow(const FluidNetwork& net, const FluidIterationWork& work, std::int32_t i, double m);

}  // namespace tna
