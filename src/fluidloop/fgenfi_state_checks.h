// Checks of the end state of an FGENFI step attempt that the coupled
// iteration's criteria cannot see: a state that satisfies the discretised
// equations and yet is one the fluid cannot reach within the step; and how
// far a liquid node's density falls short of rising with pressure as its
// derivative DRDP says.
#pragma once

#include <cstdint>

namespace tna {

struct FgenfiWork;
struct FluidNetwork;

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

// For the pressure rows of a step attempt with mass storage (QTRSOL "NO"):
// w.slope_shortfall(k) := DRDP(k) less the rise of node k's density with
// pressure at its present enthalpy, as the property routines give it (a
// central difference of 1e-3 of its absolute pressure), where that rise is
// less than half of DRDP(k); else 0. Only single-phase liquid nodes whose
// pressure has a row of its own (not R, J or H) are asked.
//
// A liquid's enthalpy at a given temperature follows the saturation
// enthalpy of its pressure, so the temperature the routines find for a
// fixed enthalpy moves with the pressure by as much as the saturated
// enthalpy's slope differs from the specific heat, times the slope of the
// saturation temperature. For water near and below 1 bar that difference
// outweighs the liquid's compressibility: at 0.55 bar the density at a
// fixed enthalpy falls as the pressure rises (by some 1e-7 kg/m3 per Pa),
// where the derivatives (from the compressibility and the Joule-Thomson
// coefficient) say it rises by 5e-7. In steps so short that the mass a
// node stores outweighs what its links carry, each pass's pressure
// correction, made with DRDP, then overshoots its answer by more than all of
// it, and the passes move away at any relaxation. FSUMGP adds storage there
// so that the row's slope with the properties stays half of the pass's.
void stored_density_slopes(FgenfiWork& w);

// The first fluid node of status F, liquid or two-phase (quality below 1),
// whose absolute pressure is at most 1.1 times the saturation pressure of
// its temperature, and that an active link joins to a node of single-phase
// liquid; 0 when none. Steps short enough to follow the swings of the
// pressures along a line of liquid nodes can take a node down to its
// vapour pressure, and the liquid flashes there.
std::int32_t flashed_liquid_node(const FgenfiWork& w);

// The saturation pressure of node k's fluid at its temperature; -infinity
// where the fluid has none.
double saturation_pressure(const FluidNetwork& net, std::int32_t k);

// A path of links at rest below MINDP whose drives add up past it.
struct HeldUnderMindp {
  double drive = 0.0;                // the largest such sum of drives (Pa); 0 when none passes MINDP
  std::int32_t from = 0, to = 0;     // the fluid nodes at its ends, the drive running from `from`
  std::int32_t links = 0;            // the links at rest below MINDP in all
};

// The active momentum links at rest (flow within MINFLO) that the last pass
// took as indeterminate, their drive below MINDP (the momentum residual y
// of their coefficients at the present state, 1 kg/s per Pa): where such
// links join into paths, their drives add up like the pressures of a
// network of unit conductances, and a path whose sum passes MINDP is a
// network driven by more than MINDP in which no link's share of the drive
// starts a flow. Returns the path of the largest sum (over each connected
// set of such links, the spread of the potentials their drives give the
// nodes), when it passes MINDP.
HeldUnderMindp links_held_under_mindp(const FgenfiWork& w);

}  // namespace tna
