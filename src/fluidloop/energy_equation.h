// The energy equation of fluid nodes: FCNGTK assembles, once per pass of the
// coupled fluid iteration, every fluid node's linearised energy balance as a
// row of the fluid matrix (solved for the new specific enthalpy), and sets
// the enthalpy and quality that every active link carries out of a node.
#pragma once

#include "fluidloop/envelope_solver.h"
#include "fluidloop/fluid_network.h"
#include "platform/array1.h"

namespace tna {

// Rows of all fluid nodes into the store (all zero on entry) and the
// right-hand side (by row): upwind transport implicit in the upstream
// enthalpy; wall heat, energy of motion and height, sources and kinetic
// storage explicit. Reads DTIMEU, GRAVZ, STEFAN and TABS; writes LINKH and
// LINKX of the links that leave a node.
void FCNGTK(const FluidNetwork& net, const FluidIterationWork& work, const EnvelopeIndex& index,
            Slice1<double> store, Slice1<double> rhs);

}  // namespace tna
