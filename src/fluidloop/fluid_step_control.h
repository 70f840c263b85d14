// Step control of the fluid-loop transient solutions: FMTIME closes a fluid
// sub-step of FLTMTS (accept or reject, commit, VARIABLES2, OUTPUTS, the
// thermal step and the next sub-step), FSTIME closes a step of FLTNTF and
// FLTNTS, SETTMP interpolates the thermal temperatures of a sub-step. They
// read and write the time control constants and the temperature arrays given.
#pragma once

#include <cstdint>
#include <string_view>

#include "fluidloop/humid_air.h"
#include "fluidloop/link_mach.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "thermal/transient_frame.h"

namespace tna {

class HydraulicLoopState;
struct ThermalNetwork;

// Which kinds of node the model has (the node-kind flags).
struct NodeKinds {
  bool thermal = false;
  bool fluid = false;
  // The flags as two characters: "Y" or "N" for thermal, then for fluid nodes.
  std::string_view text() const { return thermal ? (fluid ? "YY" : "YN") : (fluid ? "NY" : "NN"); }
};

// The exceedance counts of the accepted steps: kept at DTMIN although the
// largest change broke DTPMAX, RELXCC > RELXCA, FRLXCC > FRLXCA, hydraulic
// solution not converged, and of those its flows not settled (the verdict
// of the solution's hydraulic loop state, when it has links).
struct FluidExceedances {
  std::int64_t dtpmax = 0, relxca = 0, frlxca = 0, relxma = 0, unsettled_flows = 0;
  std::int64_t printed_unsettled = 0;  // the steps of unsettled_flows whose flows went to the outputs
  const HydraulicLoopState* hydraulics = nullptr;
  // Whether an accepted step has left a humid-air node outside the temperatures
  // of what it exchanges heat and mass with (said once per solution).
  bool out_of_range = false;
  // The link flows the accepted steps found faster than sound.
  SupersonicLinks supersonic = {};
};

// The work temperatures of a step (model units). thermal_substep is FLTMTS's
// (the thermal temperatures at the end of the sub-step); FSTIME uses
// thermal_end instead.
struct StepTemperatures {
  Slice1<double> thermal_start, thermal_substep, thermal_end;
  Slice1<double> fluid_start, fluid_end;
};

// The first air (AIR or AIRW) fluid node of status F or J without a heat or
// mass source of its own whose step-end temperature lies outside the range
// of the temperatures of the step (its own start; start and end of every
// node an active link, GL, GR or GF joins it to, thermal ends from
// thermal_end), beyond FRLXCA and 1e-5 of the absolute temperature (the
// accuracy of a step near a steady state); 0 when there is none. Such a
// node takes heat only from those, so an exact step keeps it within them:
// outside, the step was too long for the linearised flows. lo and hi := the
// range. With air_only false, a node of any fluid, and one with a mass
// source too, the temperature of what the source brings in its range.
std::int32_t fluid_node_out_of_range(const StepTemperatures& temps, Slice1<double> thermal_end, double& lo, double& hi,
                                     bool air_only = true);

// The same for the thermal nodes of status D with capacitance and no heat
// load of their own (nor, when `received` holds them, a heat they receive
// besides, such as a wall's condensation heat): the first whose step-end
// temperature (thermal_end) lies outside its start and the start and end of
// every node a GL, GR or GF joins it to, beyond RELXCA and 1e-5 of the
// absolute temperature; 0 when there is none.
std::int32_t thermal_node_out_of_range(const ThermalNetwork& net, const StepTemperatures& temps,
                                       Slice1<double> received, double& lo, double& hi);

// Closes the fluid sub-step TIMEO to TIMEN of FLTMTS. accepted := 1 when the
// largest change is at most DTPMAX, or when the step is already at DTMIN
// (counted); a change that is not finite is never accepted. A rejected
// sub-step gets the shorter DTIMEU and the sub-step temperatures are set
// back; nothing else changes. An accepted one is committed to the model's
// temperatures, VARIABLES2 and, when due, OUTPUTS are called, TIMEO moves on,
// the thermal step is closed when reached, within 1e-4 of the lesser of
// TIMEN's magnitude and DTIMIF (complete := 1, else 0), and the next
// sub-step is planned with the DTIMIF of the call.
void FMTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& complete, std::int32_t& accepted);

// The same for a step of FLTNTF or FLTNTS: no thermal step, no sub-steps;
// after an accepted step the next one is planned from DTIMEI.
void FSTIME(TransientFrame& frame, const NodeKinds& kinds, double largest_change, std::int32_t hydraulic_converged,
            const StepTemperatures& temps, FluidExceedances& counts, std::int32_t& accepted);

// The steps a time loop took again shorter because their iterated humid-air
// balance did not settle, and the steps that follow them.
struct HumidRetakes {
  std::int32_t in_a_row = 0;          // retakes of the step being computed
  std::int64_t steps = 0;             // steps taken again
  std::int64_t dropped = 0;           // message boxes of their passes not printed
  std::int64_t dropped_failures = 0;  // FAILUREs among their messages
  double shortest = 0.0;              // the shortest step accepted after a retake (0: none)
  double ceiling = 0.0;               // the longest step allowed while growing back (0: none)
  std::int64_t patience = 1;          // steps kept at the ceiling after a retake before it doubles
  std::int64_t wait = 0;              // of them still to come
  bool doubled = false;               // whether the next step is one the ceiling's doubling allows
  bool last_resort = false;           // the step is taken again at its length as the balance's last resort
  std::int64_t last_resorts = 0;      // steps kept so
  std::int32_t condensation_takes = 0;  // takes of the step again with its own balance's condensation
  std::int64_t condensation_retakes = 0;  // of all steps kept so
  std::int64_t undamped = 0;          // of the steps taken again, undamped balances not settled within their passes
};
inline constexpr std::int64_t kLongestPatience = 1024;

// A step (sub_step: a fluid sub-step of FLTMTS) whose iterated humid-air
// balance ended other than settled (`result`) is taken again at half its
// length, as a rejected step is: TIMEN and TIMEM follow the shorter DTIMEU,
// the step's temperatures are set back, and the messages its passes gave
// (held by the time loop) are dropped and counted. This is done while the
// step is longer than DTMIN and has been halved fewer than kHumidHalvings
// times in a row; beyond that it is taken again once at its length as the
// balance's last resort (retakes.last_resort, until a step is kept: see
// HumidAirBalance), and where that does not settle either (or where damped
// passes cannot settle within their limit) the run ends with a FATAL
// message naming the solution, the time, the step, what the test found (the
// pass limit and how to raise it, a fraction that is not finite, or the
// node holding a state the step cannot give) and the remedies, after the
// held messages.
//
// A step kept as the last resort whose balance ended kCondensationApart is
// taken again at its length, the hydraulic layer given the condensation its
// balance found (h.taken, retakes.condensation_takes counting), at most
// kCondensationTakes times; beyond that, and where it ended kOutOfRange, the
// run ends with the FATAL.
inline constexpr std::int32_t kHumidHalvings = 20;
inline constexpr std::int32_t kCondensationTakes = 30;
void retry_unsettled_humid_step(const TransientFrame& frame, const NodeKinds& kinds, const StepTemperatures& temps,
                                bool sub_step, const HumidBalanceResult& result, HumidRetakes& retakes);

// After the takes of a step whose balance settled (sub_step: FLTMTS's fluid
// sub-step), where it is kept as the balance's last resort: its state is
// one the kept steps can have, or `end` says why not. With a hydraulic
// solution (hydraulics), the condensation the hydraulic layer took out of the node masses is the one the balance
// condensed (condensation_taken_apart: kCondensationApart, the step to be
// taken again with the balance's), and every air node lies within the
// temperatures of the step it exchanges heat with (fluid_node_out_of_range:
// kOutOfRange, which ordinary steps only warn of). The walls' heats agree
// with the balance's and its vapour fractions lie within what the step can
// give (HMDIPT), so that the heat the walls receive is that of the vapour
// the air lost.
void judge_last_resort_state(const HumidAirBalance& h, const StepTemperatures& temps, bool sub_step,
                             bool hydraulics, const HumidRetakes& retakes, HumidBalanceResult& end);

// After an accepted step of `length` (FLTNTS, or a fluid sub-step of FLTMTS)
// whose DTIMEU is already that of the next one, planned to be at most
// `planned` long (DTIMEI within DTMIN and DTMAX, or DTIMIF): a step accepted
// after retakes is followed by steps that grow back from its length until
// they reach `planned`, DTIMEU, TIMEN and TIMEM shortened to the ceiling.
// The ceiling stays at that length for `patience` accepted steps, then
// doubles with every step accepted at it. A doubled step that settles halves
// the patience (at least 1), every step taken again doubles it: a run whose
// steps settle only below some length tries a longer one ever more rarely,
// instead of paying for a step that does not settle at every other step.
// A loop without retakes is left as it is.
void grow_back_after_retakes(const TransientFrame& frame, HumidRetakes& retakes, double length, double planned);

// At the end of a time loop with retakes (`routine` the loop's name): one
// WARNING (number 9) saying how many steps were taken again, the shortest
// step accepted after one, how many steps were kept as the balance's last
// resort, how many messages of their passes were not printed (and how many
// of those were FAILUREs), and, where undamped balances did not settle within
// their passes, the remedy of blending the rates with DAMPM below 1.
// Nothing without retakes.
void report_humid_retakes(const TransientFrame& frame, std::string_view routine, const HumidRetakes& retakes);

// Before a sub-step TIMEO to TIMEN inside the thermal step ending at TIMENT:
// thermal_start := T; thermal_substep := T interpolated linearly in time
// towards thermal_end for the D nodes with capacitance, T for the others.
// Over NT nodes of capacitances C and statuses `status`.
void SETTMP(std::int32_t NT, Slice1<double> C, Slice1<Text<1>> status, Slice1<double> T,
            const StepTemperatures& temps);

}  // namespace tna
