// The momentum equation of mass-flow links: FCMOMK linearises, once per pass
// of the coupled fluid iteration, every active link's flow relation into the
// link coefficients that the pressure equation and the mass-flow update
// read; LDHSDP gives the saturated-vapour enthalpy slope of evaporative links.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_network.h"

namespace tna {

// Writes kp, k1, k2, k0 of every link and the solution flag of every active
// momentum link; changes nothing else. Reads DTIMEU, GRAVZ and MINDP.
void FCMOMK(const FluidNetwork& net, const FluidIterationWork& work);

// dh_sat/dP along the saturation line of fluid FT at pressure P (model
// units), quality X: cp (dTs/dP from Clausius-Clapeyron less the
// Joule-Thomson coefficient). NODE is the node reference for messages.
double LDHSDP(std::int32_t FT, std::int32_t NODE, double P, double X);

// Whether a link end at fluid node n carries friction: an end without
// length or roughness does not.
bool end_has_friction(const FluidNetwork& net, std::int32_t n);

// The correction row (friction_correction_row) the friction factor of a
// link end at fluid node n takes at flow M and viscosity mu; 0 for an end
// that carries no friction.
std::int32_t end_friction_row(const FluidNetwork& net, std::int32_t n, double M, double mu);

}  // namespace tna
