// Dry air (correlation set 00): conductivity, viscosity and specific heat as
// polynomials in the absolute temperature, and the ideal-gas density. Only
// the density reports anything (a temperature below 1 K); nothing is kept.
#pragma once

namespace tna {

// Thermal conductivity, W/(m K), at T (model units; T + TABS in K).
double PCND00(double T, double TABS);
// Dynamic viscosity, Pa s.
double PVSC00(double T, double TABS);
// Isobaric specific heat, J/(kg K).
double PCP00(double T, double TABS);
// Density, kg/m3, at the pressure P and temperature T (model units); an
// absolute temperature below 1 K is taken as 1 K after a WARNING.
double PRHO00(double P, double PABS, double T, double TABS);

}  // namespace tna
