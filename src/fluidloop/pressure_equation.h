// The pressure equation of fluid nodes: FGFIPS assembles, once per pass of
// the coupled fluid iteration, every fluid node's mass balance (link flow
// equations substituted) as a row of the fluid matrix; J and R nodes keep
// their pressure, and under group mass a closed block keeps its total mass.
#pragma once

#include <cstdint>

#include "fluidloop/envelope_solver.h"
#include "fluidloop/fluid_network.h"
#include "platform/array1.h"

namespace tna {

// Rows of all fluid nodes into the store (all zero on entry) and the
// right-hand side (by row), then the group-mass rows of the NBLK blocks when
// work.group_mass is 1. Reads DTIMEU.
void FGFIPS(const FluidNetwork& net, const FluidIterationWork& work, const EnvelopeIndex& index, std::int32_t NBLK,
            Slice1<double> store, Slice1<double> rhs);

// The mass-balance row of fluid node w (status other than J and R).
void FSUMGP(const FluidNetwork& net, const FluidIterationWork& work, const EnvelopeIndex& index, std::int32_t w,
            Slice1<double> store, Slice1<double> rhs);

}  // namespace tna
