// Phase and density derivatives of a fluid state for the fluid-loop
// solutions: the quality from pressure and temperature or enthalpy, and the
// density with its derivatives in enthalpy and pressure. They work through
// the installed fluid property functions and keep nothing between calls.
#pragma once

#include <cstdint>

namespace tna {

// 0 (liquid) when the saturation temperature at P is at or above T, else 1.
double XGXPT(double P, double T, std::int32_t FT, std::int32_t NODE);

// The quality in [0, 1] of specific enthalpy H at P by the lever rule; for
// humid air (AIRW) 0 at or below the saturated-liquid enthalpy, else 1.
double XGXPH(double P, double H, std::int32_t FT, std::int32_t NODE);

// The density RHO of a state and its derivatives DRDH (constant pressure) and
// DRDP (constant enthalpy); T is the saturation temperature of a two-phase
// state.
void XDRHO(double H, std::int32_t FT, std::int32_t NODE, double PABS, double P, double X, double TABS, double T,
           double& DRDH, double& DRDP, double& RHO);

}  // namespace tna
