// Checks of the end state of an FGENFI step attempt that the coupled
// iteration's criteria cannot see: a state that satisfies the discretised
// equations and yet is one the fluid cannot reach within the step; and, for
// the text of a stop, a fluid whose properties make short steps unsettleable.
#pragma once

#include <cstdint>

namespace tna {

struct FgenfiWork;

// The largest shortfall of a node's end temperature below its isentrope
// that a step may leave, as a part of the isentropic temperature change of
// the step. The implicit energy balance of a step lands below the isentrope
// by about (1 - R / c_p) |ln(P / P0)| / 2 of that change for an ideal gas
// (0.1 at a pressure ratio of 0.76); halving the step halves it.
inline constexpr double kIsentropeTolerance = 0.1;

// A node that ended a step attempt below its isentrope.
struct IsentropeShortfall {
  std::int32_t node = 0;      // the fluid node; 0 when none
  double T_isentrope = 0.0;   // its isentropic end temperature (model units)
  double part = 0.0;          // the shortfall as a part of the isentropic change
  // Where the attempt ended on a trial state the fluid has no state at: that
  // pressure and specific enthalpy (the shortfall is then one of enthalpy).
  bool no_state = false;
  double P = 0.0, h = 0.0;
};

// A gas node of status F (quality 1 at the start and the end of the step)
// that took in neither fluid (no link flow entering it, no positive mass
// source) nor heat (its heat source and wall heat at the end state not
// below 0) loses no entropy: its end temperature is at least that of the
// isentrope from its start-of-step state to its end pressure. Returns the
// node whose end temperature lies furthest below that isentropic temperature,
// by more than kIsentropeTolerance of the isentropic change; none when the
// change is below 1e-6 of the absolute temperature.
IsentropeShortfall node_below_isentrope(const FgenfiWork& w);

// The same for an attempt that ended on node k's trial pressure P and
// specific enthalpy h, where the fluid has no state: a gas node of status F
// (quality 1 at the start of the step) expanding (P below its start
// pressure) that takes in no fluid by the link flows of the attempt's last
// pass and no heat at its start temperature (the heat its walls give rises
// as it cools). Its enthalpy lies below that of the isentrope from its
// start-of-step state to P by `part` of the isentropic enthalpy change, more
// than kIsentropeTolerance; none otherwise, or when the isentrope itself
// leaves the fluid's states.
IsentropeShortfall trial_below_isentrope(const FgenfiWork& w, std::int32_t k, double P, double h);

// A fluid node whose density, as the property routines give it from its
// pressure and specific enthalpy, rises by less than a tenth of what its
// density derivatives (which the pressure rows use, DRDP + DRDH / rho) say,
// or falls, as the node is compressed without heat (dh = dP / rho). Liquid
// water near and below 1 bar does so: its enthalpy at a given temperature
// follows the saturation enthalpy of its pressure, so the temperature the
// routines find for a fixed enthalpy climbs with the pressure (by 2.3e-6
// K/Pa at 0.5 bar), and along dh = dP / rho the density falls by 2.6e-7
// kg/m3 per Pa where the derivatives say it rises by 4.4e-7. In steps so
// short that the mass a node stores outweighs what its links carry, each
// pass's pressure correction then overshoots its answer by nearly all of
// it or more, and the passes hardly settle or move away at any relaxation.
struct DensityAgainstDerivatives {
  std::int32_t node = 0;    // the fluid node; 0 when none
  double slope = 0.0;       // d rho / d P along dh = dP / rho, by the property routines
  double derivative = 0.0;  // the same by the node's density derivatives
};

// The node of status F whose slope is the smallest part of its derivative,
// by a central difference of 1e-3 of its absolute pressure; none when every
// node's slope is a tenth of its derivative or more.
DensityAgainstDerivatives density_against_derivatives(const FgenfiWork& w);

}  // namespace tna
