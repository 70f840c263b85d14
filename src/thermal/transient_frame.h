// The frame every transient solution shares: how a driver announces itself in
// MODULE and SOLVER, which control constants it checks and with which
// messages, the time-event list, borrowing work space from the dynamic core,
// the timing of the first step and of every step after an accepted one, step
// rejection, the end report and the end state of the time control constants.
// Each driver keeps its own scheme (its kernels and its step candidate) and
// calls these pieces in its own order; a driver that departs from a rule uses
// the smaller pieces (outputs_when_due, next_step) around its own code.
//
// Typical use, in the order of a driver's entry and time loop:
//
//   TransientFrame frame("SLCRNC");                 // MODULE, SOLVER, marks saved
//   frame.check_end_time();                         // 4, number 91; 3, number 1
//   frame.default_output_interval();                // 2, number 2
//   frame.require({required("NLOOP", GLOI.NLOOP), required("DTIMEI", GLOR.DTIMEI), ...});  // 4, numbers 3, 4, ...
//   frame.list_time_events();
//   frame.test_work_space(int_need, real_need, slcrnc_insufficient_work_space_text, 6);
//   ... take_int / take_real ...
//   if (frame.runs()) {
//     frame.first_step(Timem::kStepStart);
//     ... VARIABLES1, SSNCNT, S5CSGM, frame.outputs_at_start() ...
//     while (!frame.run_ended()) { ...step...; if (broken && frame.step_may_be_rejected()) frame.reject_step(c);
//                                  else frame.after_step(c, Timem::kUnchanged); }
//     frame.end_report("S9Slve", steps, {{"RELXCA", n, 3, 4}, ...});
//     frame.finish_run();
//   }
//   // leaving scope restores the free-word marks and blanks SOLVER
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "store/dynamic_core.h"
#include "thermal/thermal_network.h"

namespace tna {

// --- Solver class code in SOLVER ---------------------------------------------

// True while a cyclic solution runs (SOLVER begins with "CY"): the code then
// stays from the first cycle to the last.
bool in_cyclic_solution();
// SOLVER := code, unless a cyclic solution runs.
void set_solver_class(std::string_view code);
// SOLVER := blanks, unless a cyclic solution runs.
void clear_solver_class();

// The cyclic solution counts its calls (begin_cyclic_call at each start), so
// that a solution it cycles can give a message once per call rather than
// once per cycle.
void begin_cyclic_call();

// A message given every time outside a cyclic solution, and once per call of
// one within it.
class OncePerCyclicCall {
 public:
  // Whether the message is to be given now; counts it as given.
  bool due();

 private:
  std::int64_t given_in_ = -1;
};

// --- Conductors to fluid nodes ---------------------------------------------------

// The conductors (GL, GR and GF, active or not) between a thermal node and a
// fluid node, each counted once.
std::int64_t conductors_to_fluid_nodes(const ThermalNetwork& net);

// The thermal solutions that solve the thermal nodes alone (SOLVFM, SLCRNC,
// SLFWBK, SLGEAR, SLGRDJ) leave every conductor to a fluid node out of the
// network: where a model has any, a WARNING "<driver>: <n> conductor(s) to
// fluid nodes left out@..." (number kFluidConductorsLeftOut, under the
// driver), once per call of the solution and once per call of a cyclic
// solution that runs it, says so and that the fluid-loop solutions take them.
inline constexpr std::int32_t kFluidConductorsLeftOut = 93;
void report_fluid_conductors_left_out(std::string_view driver, const ThermalNetwork& net);

// --- Step length within DTMIN and DTMAX ----------------------------------------
// (undefined DTMIN and DTMAX read as 0 and 1e38)

// Limited to DTMAX, then raised to DTMIN (DTMIN prevails): the first step. A
// candidate that is not a number takes the bound.
double first_step_length(double dt);
// Raised to DTMIN, then limited to DTMAX (DTMAX prevails): after a step.
double later_step_length(double dt);
// A step of length `rejected` taken again with the shorter DTIMEU just set:
// TIMEN := TIMEO + DTIMEU, then DTIMEU := TIMEN - TIMEO, the time the step
// spans. TIMEO + DTIMEU rounds to the unit in the last place of TIMEO, and a
// step halved twenty times or more spans a part in 1e5 more or less than the
// DTIMEU asked for (a node cooling at 1e9 K/s would end it 1e-5 K off the
// state its end time has). A step shortened by less than that unit ends a
// unit earlier, so that it is still shorter than the one rejected.
void span_shorter_step(double rejected);

// --- The four routines of the frame ------------------------------------------

// Lists the numbers of the time-event arrays (user-array types 5 and 6) in
// ascending order. More than `capacity` of them is FATAL (reported under
// "SGTEVT" with the caller's name); failed is then 1 and count 0.
void SGTEVT(std::int64_t capacity, std::string_view routine, std::int32_t& count, Slice1<std::int32_t> list,
            std::int32_t& failed);

// Lowers the candidate time tc to the first event time strictly between t0
// and tc. kind "OUTPUT" uses the output events (type 6 arrays) only; any
// other kind uses the step events of types 5 and 6. An event series whose
// interval would never let the walk pass tc (an interval below zero, or zero
// with a first time at or before t0) ends the run through ERROR at once.
void LEVTIM(Slice1<std::int32_t> list, std::string_view kind, std::int32_t count, double t0, double& tc);

// CSGMIN := the smallest capacitance over summed conductance (SDGSUM) among
// the D nodes with capacitance, NCSGMN := its node (the lower node on ties);
// CSGMIN stays 1e38 and NCSGMN unchanged when no node qualifies.
void S5CSGM(const ThermalNetwork& net, Slice1<double> T, double STEFAN, double TABS);

// --- Absolute zero -------------------------------------------------------------

// The first node of status D whose absolute temperature T + TABS lies below
// zero by more than rounding (absolute_zero_slack: 1e-9 of 1 + |T| + |TABS|), or 0. None while
// TABS is undefined: a model without radiation may leave it so, and its
// temperatures then have no absolute zero to fall below.
std::int32_t node_below_absolute_zero(Slice1<double> T);

// The FATAL "<driver>: Temperature below absolute zero detected@" with the
// node's reference (number 92, under routine): no state with a node below
// absolute zero is kept.
[[noreturn]] void below_absolute_zero_stops(std::string_view driver, std::int32_t node, std::string_view routine);

// Whether status-D node i, held at absolute zero, takes in heat or none: its
// load and its active conductors' flows from partners at or above absolute
// zero (a partner left below it counts as at it) sum to no less than their
// rounding below zero.
bool holds_at_absolute_zero(const ThermalNetwork& net, std::int32_t i, Slice1<double> T);

// The status-D nodes a step to be kept leaves below absolute zero by no more
// than the slack of node_below_absolute_zero are taken to absolute zero
// itself where they hold there (holds_at_absolute_zero): a step following a
// node's decay to 0 K may undershoot it by a little, and no state below it is
// kept. A node whose flows at absolute zero still draw heat is driven through
// it by the network, not by the scheme, and no step from there keeps it at or
// above 0 K: the run stops (below_absolute_zero_stops, under routine), naming
// it. (Taken to 0 K at each step, such a node would creep on in ever shorter
// steps.) Nothing is done while TABS is undefined. The form without a network
// takes the model's only when a node lies below absolute zero.
void take_to_absolute_zero(std::string_view driver, const ThermalNetwork& net, Slice1<double> T,
                           std::string_view routine);
void take_to_absolute_zero(std::string_view driver, Slice1<double> T, std::string_view routine);

// --- The frame of one driver call --------------------------------------------

// A control constant a driver requires, with whether it holds a value.
struct RequiredConstant {
  std::string_view name;
  bool specified;
};
RequiredConstant required(std::string_view name, double value);
RequiredConstant required(std::string_view name, std::int32_t value);

// The first of the time constants a transient steps by (TIMEO, TIMEND,
// OUTINT, DTIMEI) that holds a value which is not finite; empty when none
// does. An undefined one is left to the "not specified" tests.
std::string_view non_finite_time_constant();

// What TIMEM becomes when a step is set up.
enum class Timem { kUnchanged, kStepStart, kMidpoint };

// One criterion's count of accepted steps that broke it, with the message
// numbers of its two end-report texts and the ratio below which it is "in up
// to 10%".
struct CriterionCount {
  std::string_view criterion;
  std::int64_t count;
  std::int32_t number_up_to;
  std::int32_t number_more;
  double threshold = 0.1;
};

// The regular output times of a transient: origin + k interval, each one
// computed from the origin rather than added up (ten intervals of 0.1 added
// up fall short of 1). The origin moves to the current output time when
// OUTINT changes or the time was set from outside.
class OutputGrid {
 public:
  // Forgets the grid: the next call starts one at its `current` time.
  void restart() { known_ = false; }
  // The regular output time after `current` (the last one this grid gave, or
  // a start time) for the interval OUTINT.
  double next(double current, double OUTINT);

 private:
  bool known_ = false;
  double origin_ = 0.0, interval_ = 0.0, last_ = 0.0;
  std::int64_t k_ = 0;
};

// An output time limited to TIMEND: TIMEND also when the time is not a
// number, and when it falls short of TIMEND by no more than rounding (1e-12
// of the times' magnitude), so that no step of next to nothing follows.
double output_time_within_end(double t);

class TransientFrame {
 public:
  // Entry step 1: MODULE := driver; SOLVER := solver_code unless a cyclic
  // solution runs. The free-word marks of the dynamic core are saved.
  explicit TransientFrame(std::string_view driver, std::string_view solver_code = "TRTH");
  // Exit steps 2 and 3: the free-word marks are restored (the time-event list
  // included) and SOLVER blanked unless a cyclic solution runs.
  ~TransientFrame();
  TransientFrame(const TransientFrame&) = delete;
  TransientFrame& operator=(const TransientFrame&) = delete;

  const std::string& driver() const { return driver_; }

  // Entry step 2: a time constant whose value is not finite is FATAL
  // (number 91, "<driver>: Control constant <name> not finite@..."). Then
  // TIMEO >= TIMEND is a FAILURE (number 1); the driver then makes no step
  // but completes its entry. A driver that cannot go on gives severity 4,
  // which ends the run.
  void check_end_time(std::int32_t severity = 3);
  // Entry step 3: an unspecified OUTINT becomes TIMEND - TIMEO after a WARNING
  // (number 2). `text` replaces the standard wording when given.
  void default_output_interval(std::string_view text = {});
  // Entry step 4: the first constant without a value is FATAL, numbered
  // first_number + its place in the list; later ones are not tested.
  void require(std::initializer_list<RequiredConstant> constants, std::int32_t first_number = 3);
  // Entry step 5: the time-event list at the first free integer word.
  void list_time_events();
  // Entry step 6: the words missing beyond the free words for the given
  // integer and real needs; when any are missing, text(missing) is FATAL with
  // the number.
  void test_work_space(std::int64_t int_need, std::int64_t real_need,
                       const std::function<std::string(std::int64_t)>& text, std::int32_t number);
  // Work arrays, carved at the first free words after the test.
  std::int64_t take_int(std::int64_t words) { return loan_.take_int(words); }
  std::int64_t take_real(std::int64_t words) { return loan_.take_real(words); }
  // The same, as views of the carved words.
  Slice1<std::int32_t> int_words(std::int64_t words) { return loan_.int_slice(take_int(words), words); }
  Slice1<double> real_words(std::int64_t words) { return loan_.real_slice(take_real(words), words); }
  // False after the TIMEND check failed.
  bool runs() const { return runs_; }

  // The first output times: the regular one TIMEO + OUTINT, the next one
  // limited to TIMEND and lowered to the first output event after TIMEO.
  void first_output_times();
  // The end of a step of `length` from t0: the next output time or t0 + 2
  // length, whichever is earlier, lowered to the first step event after t0;
  // beyond t0 + length it is halved towards t0.
  double step_end(double t0, double length) const;
  // First-step rule: output times, DTIMEU from DTIMEI within DTMIN and DTMAX
  // (DTMIN prevails), the first step's TIMEN and DTIMEU, then TIMEM.
  void first_step(Timem timem);
  // OUTPUTS at the start time: TIMEN := TIMEO for the call, restored after.
  void outputs_at_start();
  // The start of a driver whose first step is 0.95 CSGMIN (SLFRWD, SLMODE):
  // TIMEN := TIMEM := TIMEO, VARIABLES1, tied nodes, CSGMIN, DTIMEI := DTIMEU
  // := 0.95 CSGMIN, OUTPUTS, then the first-step rule with TIMEM at the
  // step's middle.
  void start_at_stability_step(const ThermalNetwork& net);

  // After-step rule for an accepted step: VARIABLES2, outputs_when_due,
  // next_step(candidate). A node below absolute zero in the temperatures of
  // the step stops the run first (below_absolute_zero_stops): a driver that
  // can take its step again shorter has asked retake_below_absolute_zero. A
  // node below it within the slack is taken to absolute zero, or stops the
  // run (take_to_absolute_zero), before VARIABLES2 sees it. The next step
  // is the candidate, also after a step that was taken again shorter for
  // absolute zero.
  void after_step(double candidate, Timem timem);
  // After-step rule step 2: OUTPUTS when TIMEN has reached the next output
  // time, then the regular and the next output time move on.
  void outputs_when_due();
  // The output times after an output at t: the regular one moves on by one
  // OUTINT when t has reached it; the next one is the regular one limited to
  // TIMEND and lowered to the first output event after t.
  void advance_output_times(double t);
  // After-step rule steps 3 to 5: DTIMEU := the candidate within DTMIN and
  // DTMAX (DTMAX prevails), TIMEO := TIMEN, the next TIMEN and DTIMEU.
  void next_step(double candidate, Timem timem);
  // The run has ended when TIMEO >= TIMEND.
  static bool run_ended();

  // Step rejection rule: a step that broke a criterion may be rejected only
  // while DTIMEU > DTMIN x 1.0001.
  static bool step_may_be_rejected();
  // DTIMEU := the candidate within DTMIN and DTMAX, TIMEN := TIMEO + DTIMEU.
  // The driver brings its state back to the start of the step itself.
  void reject_step(double candidate);

  // The judgement of a step's temperatures T against absolute zero, before
  // the step is kept. No node below it: false, and the retakes of the step
  // are forgotten. A node below it (node_below_absolute_zero): true while
  // the step may be rejected and has been taken again fewer than
  // kAbsoluteZeroRetakes times for this reason; the driver then takes it
  // again from its start at half its length (a shorter step starts its
  // implicit balance nearer the state it comes from, and a network that
  // truly reaches absolute zero is followed up to that time). A step longer
  // than CSGMIN, the network's shortest time constant, is taken again
  // whatever the count: the scheme alone may overshoot there. Otherwise the
  // run stops (below_absolute_zero_stops, under routine).
  bool retake_below_absolute_zero(Slice1<double> T, std::string_view routine);
  static constexpr std::int32_t kAbsoluteZeroRetakes = 30;

  // End report: for each criterion with a positive count, a WARNING "<driver>:
  // <criterion> exceeded in up to 10% of time steps" (count / steps below the
  // threshold) or "... in more than 10% of time steps", under `routine`.
  // Returns the number of the last message reported, 0 when none is.
  std::int32_t end_report(std::string_view routine, std::int64_t steps, std::initializer_list<CriterionCount> counts) const;

  // Exit step 1, after a run: TIMEM := TIMEN := TIMEO := TIMEND.
  static void finish_run();

  // A temperature above 1e10: FATAL "<driver>: Temperature > 1.0D10 detected@"
  // with the node's reference.
  [[noreturn]] void temperature_limit_stops(std::int32_t node, std::int32_t number, std::string_view routine) const;

  // A step that no longer advances time (TIMEN not beyond TIMEO before
  // TIMEND) would repeat without end: FATAL "<driver>: Time step reduced to
  // zero" (number 90) instead.
  void stop_when_step_vanishes() const;
  // After a rejected step of length `rejected` was given a shorter DTIMEU:
  // one that rounding kept at that length or more ends the run as a step of
  // zero does (FATAL 90), instead of repeating the same step for ever.
  void stop_unless_shorter(double rejected) const;

  // The time-event list of this run.
  Slice1<std::int32_t> events() const { return events_; }
  std::int32_t event_count() const { return event_count_; }
  // The regular output time (advancing by OUTINT) and the next output time
  // (the regular one limited to TIMEND and lowered to the first output event).
  // A regular output time within rounding (1e-12 of the times' magnitude) of
  // TIMEND is TIMEND: no step of next to nothing follows to reach TIMEND.
  double regular_output_time = 0.0;
  double next_output_time = 0.0;

 private:
  std::string driver_;
  CoreLoan loan_;
  bool runs_ = true;
  std::int32_t below_zero_retakes_ = 0;
  Slice1<std::int32_t> events_;
  std::int32_t event_count_ = 0;
  OutputGrid grid_;

  void set_step_end(Timem timem);
  void next_regular_output_time();
  void next_output_time_after(double t);
  // FATAL "<driver>: Time step reduced to zero" (number 90).
  void step_reduced_to_zero() const;
};

// The same message for a scheme's kernels, which name their driver.
[[noreturn]] void temperature_limit_stops(std::string_view driver, std::int32_t node, std::int32_t number,
                                          std::string_view routine);
// Any FATAL message about a node: text followed by the node's reference (a
// kernel with its own wording of the temperature limit, or one that serves
// several solutions and names none).
[[noreturn]] void node_message_stops(std::string_view text, std::int32_t node, std::int32_t number,
                                     std::string_view routine);

// Counts the steps of a bounded step loop: past 2,000,000,000 steps FATAL
// "<driver>: Maximum number of timesteps exceeded" under routine and number.
class StepLimit {
 public:
  StepLimit(std::string_view driver, std::string_view routine, std::int32_t number)
      : driver_(driver), routine_(routine), number_(number) {}
  void tick();

 private:
  std::string driver_;
  std::string routine_;
  std::int32_t number_;
  std::int64_t steps_ = 0;
};

}  // namespace tna
