// Density of the liquid off the saturation line: the saturated density
// corrected for the pressure above saturation, per fluid; and the liquid
// compressibility of ammonia and speed of sound in water. Keeps nothing.
#pragma once

#include <cstdint>

namespace tna {

// Compressed-liquid density in kg/m3 at (P, T), model units.
double PROL01(double P, double PABS, double T, double TABS);  // water
double PROL03(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R11
double PROL05(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R12
double PROL07(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R21
double PROL09(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R22
double PROL11(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R114
double PROL13(std::int32_t NODE, double PABS, double P, double TABS, double T);  // R502: saturated density
double PROL15(std::int32_t NODE, double PABS, double P, double TABS, double T);  // ammonia

// Tait-type density in kg/m3 at the absolute pressure P (Pa) and temperature
// T (K), from the saturated volume VS (m3/kg) at the absolute saturation
// pressure PSAT, for a fluid of acentric factor W and critical point PC, TC.
// At or above TC, 1/VS after a WARNING. Close below TC, where the
// correction would make the density fall as the pressure rises (beta + PSAT
// not positive) or has no value (beta + P not positive), also 1/VS, after
// its own WARNING naming the temperature, so that above saturation the
// density never falls as the pressure rises.
double PRHOL(double W, double P, double PC, double PSAT, double T, double TC, double VS);

// Isothermal compressibility of liquid ammonia in 1/Pa at T (model units),
// from -77 to 91 C; outside, the end value after a WARNING.
double PKT15(std::int32_t NODE, double T, double TABS);

// Speed of sound in liquid water in m/s at (P, T), model units; the offsets
// are the control constants PABS and TABS. No range check.
double PSND01(double P, double T);

// The speed of sound in m/s that the liquid-water density correction and
// compressibility take at (P, T), model units, offsets from the control
// constants: PSND01 up to 397.59 K, where that polynomial leaves the speed
// of sound of IAPWS-95 by 0.5 % (it turns negative near 545 K); from there
// the pressure-independent table along the saturated liquid, which gives the
// correction IAPWS-95's isothermal slope and starts at the polynomial's value
// at the saturation pressure. At or above 623.45 K (the end of the
// saturated-liquid density table) the last value, after a WARNING.
double water_correction_sound_speed(double P, double T);

}  // namespace tna
