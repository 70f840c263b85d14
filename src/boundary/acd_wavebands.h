// Waveband radiative conductors: the effective GR of a conductor given per
// waveband, recombined at the temperatures of its two nodes from the
// blackbody fractions of the bands. Internal to boundary/ and its tests.
#pragma once

#include <array>
#include <cstdint>

#include "boundary/acd_model_tree.h"
#include "platform/array1.h"

namespace tna {

// GR of every conductor entry of a waveband node from its band values at the
// current time (cached rows and factor) and the current node temperatures.
void UpdateRadCondsTimeDepWaveDep(AcdModelNode& N, double factor);
// The grey-body conductance carrying the same net exchange between absolute
// temperatures T1 and T2 as the nw bands (edges(1..nw+1), values(1..nw)).
double RadCondPiecewiseGreyBody(double T1, double T2, std::int32_t nw, const Slice1<double>& edges,
                                const Slice1<double>& values);
// The fraction of blackbody power below wavelength x temperature (m K):
// 0 for x <= 0, 1 from 0.1 m K on (and for a NaN), else interpolated in
// the table.
double BlackBodyFracPower(double x);
// The table: entry i is the fraction at (i - 1) 1e-4 m K, i = 1 .. 1001.
const std::array<double, 1001>& blackbody_fraction_table();
// The fraction from the series of Planck's law (the table's source).
double blackbody_fraction_series(double x);

}  // namespace tna
