// The twenty fluid property functions: one property of a built-in fluid in the
// phase state its vapour quality selects, from that fluid's dispatcher, or a
// FATAL ERROR naming the node. P and T in model units; nothing is kept.
#pragma once

#include <cstdint>

namespace tna {

// Plain functions: liquid for X <= 0, vapour for X >= 1, two-phase between
// (and for an X that is not a number); AIRW (X the humidity ratio) always
// takes the vapour state.
double XRHO(double P, double T, double X, std::int32_t FT, std::int32_t NODE);   // density, kg/m3
double XCP(double P, double T, double X, std::int32_t FT, std::int32_t NODE);    // specific heat, J/(kg K)
double XCOND(double P, double T, double X, std::int32_t FT, std::int32_t NODE);  // conductivity, W/(m K)
double XVISC(double P, double T, double X, std::int32_t FT, std::int32_t NODE);  // viscosity, Pa s
double XENTH(double P, double T, double X, std::int32_t FT, std::int32_t NODE);  // specific enthalpy, J/kg
double XTEMP(double P, double H, double X, std::int32_t FT, std::int32_t NODE);  // temperature at (P, H)
double XJT(double P, double T, double X, std::int32_t FT, std::int32_t NODE);    // Joule-Thomson, K/Pa
double XKT(double P, double T, double X, std::int32_t FT, std::int32_t NODE);    // compressibility, 1/Pa
// Defined for no fluid: they always end the run.
double XPRES(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XSIG(double P, double T, std::int32_t FT, std::int32_t NODE);

// Saturation functions: saturated liquid for X <= 0, saturated vapour for
// X >= 1; any other X ends the run.
double XRHOS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XCPS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XCONDS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XVISCS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XENTHS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XJTS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);
double XKTS(double P, double T, double X, std::int32_t FT, std::int32_t NODE);  // defined for no fluid
// On the liquid side of the saturation line, without a quality.
double XTEMPS(double P, std::int32_t FT, std::int32_t NODE);          // saturation temperature
double XPRESS(double T, std::int32_t FT, std::int32_t NODE);          // saturation pressure
double XSIGS(double P, double T, std::int32_t FT, std::int32_t NODE);  // surface tension, N/m

// Puts the property functions into the tables through which the correlations
// and the cyclic solution call them.
void install_fluid_property_functions();

// Including this header installs them before the run starts.
inline const bool fluid_property_functions_installed = (install_fluid_property_functions(), true);

}  // namespace tna
