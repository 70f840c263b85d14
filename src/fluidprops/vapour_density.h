// Densities of ammonia and water vapour from virial equations of state: the
// second virial coefficient of ammonia from its table, bent near saturation
// to meet the saturated-vapour density, and water with second and third
// coefficients in closed form, solved by Newton steps. Nothing is kept.
#pragma once

#include <cstdint>

namespace tna {

// Superheated water-vapour density in kg/m3 at (P, T), model units; the
// absolute pressure is held at 1e7 Pa or below and the absolute temperature
// within 273.15 to 1073.15 K, each after a WARNING. Newton without a
// positive root (above the isotherm's peak pressure: compressed liquid),
// without convergence in its steps, or with a step that is not a number ends
// the run through ERROR ("PROS02"); zero pressure has the density 0.
double PROS02(double PABS, double P, double TABS, double T);

// Second virial coefficient of ammonia in m3/kmol at T (model units), from
// 195 to 700 K; outside (or at a temperature that is not a number) the end
// value after a WARNING.
double PB16(std::int32_t NODE, double T, double TABS);

// Ammonia vapour density in kg/m3 at (P, T), model units.
double PROS16(std::int32_t NODE, double PABS, double P, double TABS, double T);

}  // namespace tna
