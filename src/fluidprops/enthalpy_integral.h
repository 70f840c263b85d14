// Specific enthalpy off the saturation line (saturated enthalpy plus the
// integral of cp) and its inversion, through the installed fluid property
// functions. Keeps nothing between calls.
#pragma once

#include <cstdint>

namespace tna {

// Specific enthalpy in J/kg at (P, T), model units, quality X of fluid FT.
// For humid air (AIRW) X is the humidity ratio and changes nothing: every X
// gives the dry-air enthalpy, 0 J/kg at 273.16 K.
double XGHPT1(double P, double T, double X, std::int32_t FT, std::int32_t NODE);

// Integral of cp dT from T1 to T2 in J/kg at P and quality X.
double INTCP(double P, double T1, double T2, double X, std::int32_t FT, std::int32_t NODE);

// Temperature in model units at which XGHPT1 gives H. A step or residual that
// is not a number, or a zero specific heat, ends the run through ERROR
// ("XGTPH1"). Humid air as in XGHPT1.
double XGTPH1(double P, double H, double X, std::int32_t FT, std::int32_t NODE);

}  // namespace tna
