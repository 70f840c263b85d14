// The fluid node property refresh of the fluid-loop transient solutions,
// between the hydraulic and the thermal layer of a step: SNFE brings the
// specific enthalpies in line with pressure and temperature, SCPRHO the
// specific heats and densities that the kernels and link conductances use.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// For fluid nodes 1 to NF (internal index NT + k): X(k) := the phase from the
// saturation temperature at P(k) (0 liquid at or below it, else 1) and
// FE(k) := the enthalpy at P(k), T(k) in that phase. The node's own quality
// is not changed.
void SNFE(Slice1<double> P, Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, Slice1<double> T,
          Slice1<double> FE, Slice1<double> X);

// For fluid nodes 1 to NF: CP(k) and RHO(k) := specific heat and density at
// P(k), T(k) and quality VQ(k).
void SCPRHO(std::int32_t NF, std::int32_t NT, Slice1<double> RHO, Slice1<double> CP, Slice1<double> P,
            Slice1<Text<24>> FT, Slice1<double> VQ, Slice1<double> T);

}  // namespace tna
