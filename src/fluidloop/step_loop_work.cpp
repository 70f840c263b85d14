// The work arrays, the hydraulic layer and the end of the FLTNTF and FLTNTS
// time loops.
#include "fluidloop/step_loop_work.h"

#include <array>
#include <cstddef>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_node_properties.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {
namespace {

// Indexes from 1 to n inclusive, so n must not exceed the slice's length; an n of 0 leaves it
// untouched.
void clear(Slice1<double> a, std::int64_t n) {
  for (std::int64_t k = 1; k <= n; ++k) a(k) = 0.0;
}

}  // namespace

// Hands out the loop's own slices, so the step control reads the temperatures as they stand when
// it is called.
StepTemperatures StepLoopArrays::temperatures() const {
  StepTemperatures t;
  t.thermal_start = nodes.Tstart;
  t.thermal_end = nodes.Tend;
  t.fluid_start = nodes.fluid.Tstart;
  t.fluid_end = nodes.fluid.Tend;
  return t;
}

// The order of the takes matters. What must outlast a hydraulic solution (volume change rates,
// densities, viscosities, time-lag history) is taken before the hydraulic work space; the step
// arrays come after it, because they share words with its link part.
StepLoopArrays take_step_loop_arrays(CoreLoan& loan, FluidLoopWork& work, StepArrays kind) {
  auto real_words = [&loan](std::int64_t words) { return loan.real_slice(loan.take_real(words), words); };
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  StepLoopArrays a;
  a.hydraulics = NF > 0 && NL > 0;
  HydraulicArrays& h = a.hydraulic;
  h.ordering = work.arrays.ordering;
  h.E = work.arrays.E;
  h.modes = work.arrays.modes;
  h.state = work.arrays.hydraulics;
  // Without hydraulics no step writes the volume change rates.
  h.volume_rates = real_words(NF);
  clear(h.volume_rates, NF);
  h.density = real_words(NF);
  h.viscosity = real_words(NF);

  NodeTemperatureWork& w = a.nodes;
  w.lag.length = work.history_length;
  // The cast makes the product 64-bit: 100,000 nodes with a history of 30,000 records need
  // 3,000,000,000 words, more than a 32-bit integer holds.
  if (GLOC.TIMELA == "YES") w.lag.history = real_words(static_cast<std::int64_t>(NF + 1) * work.history_length);
  if (a.hydraulics) {
    HydraulicOffsets offsets;
    // Unlike the step-start routines, this does not put the saved core position back: the words
    // before the link flow offsets stay taken, since every step's hydraulic solution uses them
    // again.
    std::int32_t saved = 0;
    FHDYAR(NL, NF, h.E, FLAGS.NextFreeRealCore, offsets, saved);
    a.space = hydraulic_work_space(offsets, NF, NL, h.E);
    // FGFIPS adds to rows it expects to find zero, so the store has to be cleared before the first
    // solution.
    clear(a.space.matrix, h.E);
    // The link flow offsets, coefficients and pressure right-hand side serve
    // only within a hydraulic solution: the step arrays reuse their words.
    FLAGS.NextFreeRealCore = static_cast<std::int32_t>(offsets.offsets + 1);
  }
  const bool flows = kind == StepArrays::kWithExplicitFlows;
  w.Tstart = real_words(NT);
  if (flows) w.Qexplicit = real_words(NT);
  w.Tend = real_words(NT);
  FluidStepState& f = w.fluid;
  f.Tstart = real_words(NF);
  if (flows) f.Qexplicit = real_words(NF);
  f.Tend = real_words(NF);
  // Density and volume change rates are shared with the hydraulic layer, not copied: what a
  // hydraulic solution leaves there is what the fluid node temperatures are solved with.
  f.rho = h.density;
  f.Vd = h.volume_rates;
  w.condensation = work.condensation_heats;
  // With hydraulics this scratch is the solved-pressure array of the work space, so filling the
  // qualities overwrites the pressures of the last solution there.
  a.qualities = a.hydraulics ? a.space.pressures : real_words(NF);
  if (a.hydraulics || work.humid_air != 0) {
    a.humid_start = real_words(NF);
    a.humid_new = real_words(NF);
  }
  clear(work.condensation_rates, NF);
  clear(work.condensation_heats, NT);
  return a;
}

// The enthalpies are brought up to the current pressures and temperatures before VARIABLES1 runs,
// and the saturation check uses the qualities SNFE has just written.
void refresh_enthalpies_and_call_variables1(const StepLoopArrays& a) {
  SNFE(gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), FLAGS.NumFluidNodes, FLAGS.NumThermalNodes,
       gar_fluidnodetemps.all(), gar_fluidnodespecenthalpies.all(), a.qualities);
  stop_at_saturation(a.qualities);
  STSOLT("");
  V10001();
}

// CVOLST has to run before FLHYSL, which takes the volume change rates it writes through the
// hydraulic arrays. Volumes, geometry, pressures and flows change in place here, so
// HydraulicStepStart::keep() must have run before this call.
std::int32_t solve_step_hydraulics(StepLoopArrays& a, FluidLoopWork& work, const HumidAirBalance* humid) {
  const std::int32_t NF = FLAGS.NumFluidNodes;
  if (humid != nullptr) humid_air_before_hydraulics(*humid);
  CVOLST(NF, NF, GLOR.DTIMEU, gar_fluidnodevolumechangerates.all(), gar_fluidnodevolumecontrolflags.all(),
         gar_fluidnodehydraulicdiameters.all(), gar_fluidnodelengths.all(), gar_fluidnodeflowareas.all(),
         gar_fluidnodevolumes.all(), a.hydraulic.volume_rates);
  std::int32_t converged = 0, passes = 0;
  FLHYSL(a.hydraulic, a.space, FLAGS.NumThermalNodes, 1, GLOR.DTIMEU, converged, passes, work.failure);
  // Passes count towards the total whether or not the solution converged.
  GLOI.SUMFLL += passes;
  if (humid != nullptr) humid_air_after_hydraulics(*humid);
  return converged;
}

namespace {

// What a step's hydraulic layer moves on, in the model's arrays.
std::array<Slice1<double>, HydraulicStepStart::kArrays> hydraulic_state() {
  // These slices refer to the model's arrays, so writing through them changes the model. Keeping
  // and restoring both go through this one list, which ties each copy to its array by position
  // alone.
  return {gar_fluidnodepressures.all(),           gar_fluidnodevolumes.all(),
          gar_fluidnodelengths.all(),             gar_fluidnodeflowareas.all(),
          gar_fluidnodehydraulicdiameters.all(), gar_massflowlinkflowrates.all()};
}

// The humid-air state a step moves on, in the order of the copies.
std::array<Slice1<double>, HydraulicStepStart::kHumidArrays> humid_air_state(const HumidAirBalance& h) {
  return {h.w, h.PHI, h.net.VQ, h.rates, h.heats, h.carried};
}

template <std::size_t N>
void reserve_copies(const std::array<Slice1<double>, N>& state, std::array<Array1<double>, N>& copies) {
  // Copies get the size the state has now; copy_into and copy_back loop over the state's size, so
  // the arrays must not grow after this.
  for (std::size_t k = 0; k < N; ++k) copies[k].allocate(state[k].size());
}

template <std::size_t N>
void copy_into(const std::array<Slice1<double>, N>& state, std::array<Array1<double>, N>& copies) {
  for (std::size_t k = 0; k < N; ++k) {
    for (std::int64_t i = 1; i <= state[k].size(); ++i) copies[k](i) = state[k](i);
  }
}

template <std::size_t N>
void copy_back(const std::array<Array1<double>, N>& copies, const std::array<Slice1<double>, N>& state) {
  for (std::size_t k = 0; k < N; ++k) {
    for (std::int64_t i = 1; i <= state[k].size(); ++i) state[k](i) = copies[k](i);
  }
}

}  // namespace

void HydraulicStepStart::reserve(bool hydraulics, const HumidAirBalance* humid, FluidTimeLag* lag) {
  hydraulics_ = hydraulics;
  if (hydraulics_) reserve_copies(hydraulic_state(), copies_);
  humid_ = humid;
  if (humid_ != nullptr) reserve_copies(humid_air_state(*humid_), humid_copies_);
  lag_ = lag;
  // The elapsed time and record index move with every step; the ring is
  // written only when the lag is on.
  ring_words_ = lag_ != nullptr && time_lag_on(*lag_) ? lag_->history.size() : 0;
  // With the lag off ring_words_ is 0, the ring is never allocated, and the ring loops in keep()
  // and restore() do nothing.
  if (ring_words_ > 0) ring_.allocate(ring_words_);
}

// Overwrites the copy of the step before. An accepted step leaves kept_ set, so this has to run at
// the start of every step, or a later rejection would go back further than one step.
void HydraulicStepStart::keep() {
  if (hydraulics_) copy_into(hydraulic_state(), copies_);
  if (humid_ != nullptr) copy_into(humid_air_state(*humid_), humid_copies_);
  if (lag_ != nullptr) {
    lag_elapsed_ = lag_->elapsed;
    lag_record_ = lag_->record;
    for (std::int64_t i = 1; i <= ring_words_; ++i) ring_(i) = lag_->history(i);
  }
  kept_ = true;
}

// Clears kept_ at the end, so a second call without a new keep() changes nothing.
void HydraulicStepStart::restore() {
  if (!kept_) return;
  if (hydraulics_) copy_back(copies_, hydraulic_state());
  if (humid_ != nullptr) copy_back(humid_copies_, humid_air_state(*humid_));
  if (lag_ != nullptr) {
    lag_->elapsed = lag_elapsed_;
    lag_->record = lag_record_;
    for (std::int64_t i = 1; i <= ring_words_; ++i) lag_->history(i) = ring_(i);
  }
  kept_ = false;
}

bool close_step(TransientFrame& frame, const StepLoopArrays& a, const NodeKinds& kinds, double largest,
                std::int32_t hydraulic_converged, HydraulicStepStart& start, StepLoopCounts& counts,
                const HumidBalanceResult& humid) {
  // Stays 0 on the unsettled path, where FSTIME does not run, so such a step is not counted and
  // its start state is put back.
  std::int32_t accepted = 0;
  if (humid.settled()) {
    print_held_messages();
    // Read before FSTIME, so that the growth after retakes is given the length of the step just
    // closed whatever FSTIME does to DTIMEU.
    const double length = GLOR.DTIMEU;
    FSTIME(frame, kinds, largest, hydraulic_converged, a.temperatures(), counts.exceeded, accepted);
    if (accepted == 1) grow_back_after_retakes(frame, counts.humid, length, first_step_length(GLOR.DTIMEI));
  } else {
    retry_unsettled_humid_step(frame, kinds, a.temperatures(), false, humid, counts.humid);
  }
  if (accepted == 1) ++counts.steps;
  if (accepted != 1) start.restore();
  // The tenth of a step keeps rounding from adding a sliver of a step at the end. With TIMEND 100
  // and DTIMEU 1, a TIMEO of 99.95 ends the loop (100 <= 100.05), while 99.8 does not (100 >
  // 99.9).
  return GLOR.TIMEND <= GLOR.TIMEO + 0.1 * GLOR.DTIMEU;
}

void report_step_loop_exceedances(const TransientFrame& frame, std::string_view routine,
                                  const StepLoopCounts& counts) {
  const FluidExceedances& c = counts.exceeded;
  frame.end_report(routine, counts.steps,
                   {{"RELXCA", c.relxca, 1, 2}, {"FRLXCA", c.frlxca, 3, 4}, {"RELXMA", c.relxma, 5, 6},
                    {"DTPMAX", c.dtpmax, 7, 8}});
  // The report dereferences the hydraulic state, so it is left out when the counts carry none.
  if (c.hydraulics != nullptr) report_unsettled_hydraulics(frame.driver(), routine, c.unsettled_flows, c.printed_unsettled, *c.hydraulics);
  report_supersonic_links(frame.driver(), routine, c.supersonic);
  report_humid_retakes(frame, routine, counts.humid);
}

}  // namespace tna
