// The steady-state solution SOLVFM: solves the thermal network for the
// temperatures at which every node of status D balances its heat loads and
// its linear, radiative and fluidic conductors. Each iteration assembles and
// factorises one symmetric system in absolute temperatures (radiation
// linearised), moves the temperatures towards its solution (damped, capped at
// 50 degrees, with a periodic extrapolation) and ends when the change meets
// RELXCA and the energy balance meets INBALA and INBALR. Leaves the
// temperatures, LOOPCT, RELXCC, NRLXCC, ENBALA and ENBALR; its work arrays
// live for one call, outside the dynamic core.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/steady_state_matrix.h"
#include "thermal/thermal_network.h"

namespace tna {

// The steady-state solution, as the EXECUTION block calls it.
void SOLVFM();

// Row order and profile layout from a greedy front over the linear
// conductors of the compact list (only the GL sections are read).
void S3PNTR(const ThermalNetwork& net, ProfileLayout& layout);

// The work arrays of one SOLVFM call.
struct SteadyStateWork {
  ProfileLayout layout;
  Array1<double> profile;
  Array1<double> x;       // right-hand side, then the solution (absolute temperatures by row)
  Array1<double> T6, T8;  // the saved iterates of the extrapolation
  StatusMaskArrays masks;

  explicit SteadyStateWork(const ThermalNetwork& net);  // runs S3PNTR
};

// The iteration on temperatures T. Returns the failure flag: 0 after a normal
// end (converged or not), 1 when the profile store is empty.
std::int32_t S3SLVE(const ThermalNetwork& net, SteadyStateWork& work, Slice1<double> T);

}  // namespace tna
