// Checks of the end state of an FGENFI step attempt that the coupled
// iteration's criteria cannot see: a state that satisfies the discretised
// equations and yet is one the fluid cannot reach within the step.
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

}  // namespace tna
