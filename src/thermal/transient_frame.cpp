// The shared transient frame: solver class, entry checks, time-event list
// and event times, work-space test, step timing, rejection, end report and
// end state; and the stability measure CSGMIN.
#include "thermal/transient_frame.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "boundary/user_arrays.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "thermal/absolute_zero_slack.h"
#include "thermal/conductance_sums.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

double dtmin() { return defined_or(GLOR.DTMIN, 0.0); }
double dtmax() { return defined_or(GLOR.DTMAX, 1.0e38); }

}  // namespace

double output_time_within_end(double t) {
  const double slack = 1.0e-12 * (std::fabs(t) + std::fabs(GLOR.TIMEND));
  return t < GLOR.TIMEND - slack ? t : GLOR.TIMEND;
}

double OutputGrid::next(double current, double OUTINT) {
  if (!known_ || current != last_ || OUTINT != interval_) {
    known_ = true;
    origin_ = current;
    interval_ = OUTINT;
    k_ = 0;
  }
  ++k_;
  last_ = origin_ + static_cast<double>(k_) * interval_;
  return last_;
}

double first_step_length(double dt) {
  const double limited = dt < dtmax() ? dt : dtmax();
  return limited > dtmin() ? limited : dtmin();
}

double later_step_length(double dt) {
  const double raised = dt > dtmin() ? dt : dtmin();
  return raised < dtmax() ? raised : dtmax();
}

void span_shorter_step(double rejected) {
  GLOR.TIMEN = GLOR.TIMEO + GLOR.DTIMEU;
  if (GLOR.DTIMEU < rejected && !(GLOR.TIMEN - GLOR.TIMEO < rejected)) {
    GLOR.TIMEN = std::nextafter(GLOR.TIMEN, GLOR.TIMEO);
  }
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
}

bool in_cyclic_solution() { return GLOC.SOLVER.view().substr(0, 2) == "CY"; }

namespace {
std::int64_t cyclic_calls = 0;
}  // namespace

void begin_cyclic_call() { ++cyclic_calls; }

bool OncePerCyclicCall::due() {
  if (!in_cyclic_solution()) return true;
  if (given_in_ == cyclic_calls) return false;
  given_in_ = cyclic_calls;
  return true;
}

std::int64_t conductors_to_fluid_nodes(const ThermalNetwork& net) {
  std::set<std::pair<std::int32_t, std::int32_t>> conductors;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    for (const ConductorKind kind : {kGL, kGR, kGF}) {
      net.for_each_pair(i, kind, [&](std::int32_t j, std::int32_t c) {
        if (j > net.N) conductors.emplace(kind, c < 0 ? -c : c);
      });
    }
  }
  return static_cast<std::int64_t>(conductors.size());
}

void report_fluid_conductors_left_out(std::string_view driver, const ThermalNetwork& net) {
  // One record per solution, so that under a cyclic solution each solution
  // it runs says it once per call.
  static std::map<std::string, OncePerCyclicCall, std::less<>> given;
  if (FLAGS.NumFluidNodes <= 0) return;
  const std::int64_t count = conductors_to_fluid_nodes(net);
  if (count == 0) return;
  auto at = given.find(driver);
  if (at == given.end()) at = given.emplace(std::string(driver), OncePerCyclicCall()).first;
  if (!at->second.due()) return;
  const std::string name(driver);
  SETERX(name + ": " + std::to_string(count) + (count == 1 ? " conductor" : " conductors") +
             " to fluid nodes left out@" + name +
             " solves the thermal nodes alone; the fluid-loop solutions take the conductors to fluid nodes",
         2, kFluidConductorsLeftOut, name);
}

void set_solver_class(std::string_view code) {
  if (!in_cyclic_solution()) GLOC.SOLVER = code;
}

void clear_solver_class() {
  if (!in_cyclic_solution()) GLOC.SOLVER = "";
}

void SGTEVT(std::int64_t capacity, std::string_view routine, std::int32_t& count, Slice1<std::int32_t> list,
            std::int32_t& failed) {
  count = 0;
  failed = 0;
  LoopGuard guard("SGTEVT");
  for (std::int32_t i = 1; i <= FLAGS.NumAllArrays && failed == 0; ++i) {
    guard.tick();
    if (i > gar_arrayinfopointers.size()) break;
    const std::int64_t p = gar_arrayinfopointers(i);
    if (p < 1 || p > gar_arrayinfolist.size()) continue;
    const std::int32_t type = gar_arrayinfolist(p);
    if (type != 5 && type != 6) continue;
    ++count;
    if (count > capacity) {
      failed = 1;
      count = 0;
      const std::string text = padded(
          std::string(routine) + ": Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement", 255);
      SETERX(text, 4, 1, "SGTEVT");
      return;
    }
    list(count) = i;
  }
}

void LEVTIM(Slice1<std::int32_t> list, std::string_view kind, std::int32_t count, double t0, double& tc) {
  const bool output_events_only = text_equal(kind, "OUTPUT");
  for (std::int32_t k = 1; k <= count; ++k) {
    UserArray a;
    std::int32_t status = 0;
    APARS(list(k), a, status);
    if (status != 0) continue;
    if (a.type != 6 && (output_events_only || a.type != 5)) continue;
    if (a.elements == 1) {
      const double x = gar_arrayvaluesreal(a.value_offset);
      if (t0 < x && x < tc) tc = x;
      continue;
    }
    double t = gar_arrayvaluesreal(a.value_offset);
    const double interval = gar_arrayvaluesreal(a.value_offset + 1);
    LoopGuard guard("LEVTIM");
    while (tc > t) {
      guard.tick();
      if (t > t0) tc = t;
      // A walk that does not move on (an interval of 0 or less, or one below
      // the rounding of t) and has not passed tc would only end at the loop
      // guard's limit: end the run at once instead.
      const double next = t + interval;
      if (!(next > t) && tc > next) ERROR("LEVTIM");
      t = next;
    }
  }
}

void S5CSGM(const ThermalNetwork& net, Slice1<double> T, double STEFAN, double TABS) {
  GLOR.CSGMIN = SRLMAX();
  LoopGuard guard("S5CSGM");
  for (std::int32_t i = 1; i <= net.N; ++i) {
    guard.tick();
    if (!net.has_status(i, 'D') || SMINRL(net.C(i))) continue;
    const double sumG = SDGSUM(net, i, STEFAN, T, TABS);
    if (!SMINRL(sumG) && net.C(i) / sumG < GLOR.CSGMIN) {
      GLOR.CSGMIN = net.C(i) / sumG;
      GLOI.NCSGMN = i;
    }
  }
}

RequiredConstant required(std::string_view name, double value) { return {name, !SDUNDF(value)}; }
RequiredConstant required(std::string_view name, std::int32_t value) { return {name, !SUNDCK(value)}; }

TransientFrame::TransientFrame(std::string_view driver, std::string_view solver_code) : driver_(driver) {
  GLOC.MODULE = driver;
  set_solver_class(solver_code);
}

TransientFrame::~TransientFrame() { clear_solver_class(); }

std::string_view non_finite_time_constant() {
  const std::pair<std::string_view, double> constants[] = {
      {"TIMEO", GLOR.TIMEO}, {"TIMEND", GLOR.TIMEND}, {"OUTINT", GLOR.OUTINT}, {"DTIMEI", GLOR.DTIMEI}};
  for (const auto& [name, value] : constants) {
    if (!SDUNDF(value) && !std::isfinite(value)) return name;
  }
  return {};
}

void TransientFrame::check_end_time(std::int32_t severity) {
  // A time of infinity would be stepped towards for ever.
  if (const std::string_view name = non_finite_time_constant(); !name.empty()) {
    SETERX(driver_ + ": Control constant " + std::string(name) + " not finite@See User Manual description of " +
               driver_ + " for a list of required control constants",
           4, 91, driver_);
  }
  if (GLOR.TIMEO < GLOR.TIMEND) return;
  runs_ = false;
  SETERX(driver_ + ": TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
         severity, 1, driver_);
}

void TransientFrame::default_output_interval(std::string_view text) {
  if (!SDUNDF(GLOR.OUTINT)) return;
  GLOR.OUTINT = GLOR.TIMEND - GLOR.TIMEO;
  if (text.empty()) {
    SETERX(driver_ +
               ": Control constant OUTINT not specified@Default is TIMEND - TIMEO. See User Manual description of " +
               driver_ + " for a list of control constants",
           2, 2, driver_);
  } else {
    SETERX(text, 2, 2, driver_);
  }
}

void TransientFrame::require(std::initializer_list<RequiredConstant> constants, std::int32_t first_number) {
  std::int32_t number = first_number;
  for (const RequiredConstant& c : constants) {
    if (!c.specified) {
      SETERX(driver_ + ": Control constant " + std::string(c.name) + " not specified@See User Manual description of " +
                 driver_ + " for a list of required control constants",
             4, number, driver_);
      return;
    }
    ++number;
  }
}

void TransientFrame::list_time_events() {
  const std::int64_t first = FLAGS.NextFreeIntegerCore;
  const std::int64_t capacity = static_cast<std::int64_t>(FLAGS.LenDynamicCore) - first;
  const std::int64_t room = capacity > 0 && first >= 1 ? capacity : 0;
  events_ = room > 0 ? gar_dynamiccoreint.slice(first, room) : Slice1<std::int32_t>();
  std::int32_t failed = 0;
  SGTEVT(room, driver_, event_count_, events_, failed);
  loan_.take_int(event_count_);
  events_ = room > 0 ? gar_dynamiccoreint.slice(first, event_count_) : Slice1<std::int32_t>();
}

void TransientFrame::test_work_space(std::int64_t int_need, std::int64_t real_need,
                                     const std::function<std::string(std::int64_t)>& text, std::int32_t number) {
  const std::int64_t len = FLAGS.LenDynamicCore;
  const std::int64_t int_extra = FLAGS.NextFreeIntegerCore + int_need - len;
  const std::int64_t real_extra = FLAGS.NextFreeRealCore + real_need - len;
  const std::int64_t extra = int_extra > real_extra ? int_extra : real_extra;
  if (extra > 0) SETERX(text(extra), 4, number, driver_);
}

double TransientFrame::step_end(double t0, double length) const {
  const double two_steps = t0 + 2.0 * length;
  double end = two_steps < next_output_time ? two_steps : next_output_time;
  LEVTIM(events_, "TIMESTEP", event_count_, t0, end);
  // A target more than two steps ahead gives a step of `length`; one between
  // one and two steps ahead is reached in two equal steps.
  if (end > t0 + length) end = (t0 + end) / 2.0;
  return end;
}

void TransientFrame::set_step_end(Timem timem) {
  GLOR.TIMEN = step_end(GLOR.TIMEO, GLOR.DTIMEU);
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  if (timem == Timem::kStepStart) GLOR.TIMEM = GLOR.TIMEO;
  if (timem == Timem::kMidpoint) GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  stop_when_step_vanishes();
}

// A step that no longer advances time (a DTPMAX or DTROCA of 0 with DTMIN 0
// shrinks every step to nothing) would repeat until the pass guard: the run
// stops at once instead.
void TransientFrame::stop_when_step_vanishes() const {
  if (GLOR.TIMEO < GLOR.TIMEND && !(GLOR.TIMEN > GLOR.TIMEO)) step_reduced_to_zero();
}

void TransientFrame::step_reduced_to_zero() const {
  SETERX(driver_ + ": Time step reduced to zero@Check DTPMAX, DTROCA and DTMIN", 4, 90, driver_);
}

// A step that was to be shortened but that rounding keeps at its length (a
// step of a few denormal seconds at TIMEO = 0) would be tried again for
// ever: the run stops as for a step of zero.
void TransientFrame::stop_unless_shorter(double rejected) const {
  if (!(GLOR.DTIMEU < rejected)) step_reduced_to_zero();
}

void TransientFrame::next_regular_output_time() {
  regular_output_time = grid_.next(regular_output_time, GLOR.OUTINT);
}

void TransientFrame::next_output_time_after(double t) {
  next_output_time = output_time_within_end(regular_output_time);
  LEVTIM(events_, "OUTPUT", event_count_, t, next_output_time);
}

void TransientFrame::first_output_times() {
  grid_.restart();
  regular_output_time = GLOR.TIMEO;
  next_regular_output_time();
  next_output_time_after(GLOR.TIMEO);
}

void TransientFrame::advance_output_times(double t) {
  if (t >= regular_output_time) next_regular_output_time();
  next_output_time_after(t);
}

void TransientFrame::first_step(Timem timem) {
  first_output_times();
  GLOR.DTIMEU = first_step_length(GLOR.DTIMEI);
  set_step_end(timem);
}

void TransientFrame::start_at_stability_step(const ThermalNetwork& net) {
  GLOR.TIMEN = GLOR.TIMEO;
  GLOR.TIMEM = GLOR.TIMEO;
  V10001();
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  S5CSGM(net, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS);
  GLOR.DTIMEI = 0.95 * GLOR.CSGMIN;
  GLOR.DTIMEU = GLOR.DTIMEI;
  OUTPUT();
  first_step(Timem::kMidpoint);
}

void TransientFrame::outputs_at_start() {
  const double timen = GLOR.TIMEN;
  GLOR.TIMEN = GLOR.TIMEO;
  OUTPUT();
  GLOR.TIMEN = timen;
}

namespace {
// Whether any of the n temperatures t is below absolute zero, whatever its
// node's status: one plain scan without an early exit, which the compiler
// vectorises, so that the tests by status run only where it finds one.
bool any_temperature_below(const double* t, std::int64_t n, double TABS) {
  bool below = false;
  for (std::int64_t i = 0; i < n; ++i) below |= t[i] + TABS < 0.0;
  return below;
}
}  // namespace

std::int32_t node_below_absolute_zero(Slice1<double> T) {
  const double TABS = GLOR.TABS;
  if (SDUNDF(TABS)) return 0;
  const std::int64_t n = std::min<std::int64_t>(T.size(), gar_thermalnodestatuses.size());
  const double* t = T.data();
  if (!any_temperature_below(t, n, TABS)) return 0;
  const Text<1>* status = gar_thermalnodestatuses.data();
  for (std::int64_t i0 = 0; i0 < n; ++i0) {
    if (status[i0][0] != 'D') continue;
    if (t[i0] + TABS < -absolute_zero_slack(t[i0], TABS)) return static_cast<std::int32_t>(i0 + 1);
  }
  return 0;
}

void below_absolute_zero_stops(std::string_view driver, std::int32_t node, std::string_view routine) {
  node_message_stops(std::string(driver) + ": Temperature below absolute zero detected@", node, 92, routine);
}

bool holds_at_absolute_zero(const ThermalNetwork& net, std::int32_t i, Slice1<double> T) {
  // The load in the order the implicit correctors add it.
  const double Q = net.corrector_heat_load(i);
  double inflow = Q, scale = std::fabs(Q);
  LoopGuard guard("holds_at_absolute_zero");
  for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
    guard.tick();
    if (j > net.N) return;
    const double Tj = std::fmax(T(j) + GLOR.TABS, 0.0);
    double flow = 0.0;
    if (kind == kGR) {
      if (!(net.GR_act(c) == "A")) return;
      flow = net.GR(c) * GLOR.STEFAN * (Tj * Tj * Tj * Tj);
    } else if (kind == kGL && net.GL_act(c) == "A") {
      flow = net.GL(c) * Tj;
    } else if (kind == kGF && c > 0 && net.GF_act(c) == "A") {
      flow = net.GF(c) * Tj;
    }
    inflow += flow;
    scale += std::fabs(flow);
  });
  return inflow >= -16.0 * std::numeric_limits<double>::epsilon() * scale;
}

void take_to_absolute_zero(std::string_view driver, const ThermalNetwork& net, Slice1<double> T,
                           std::string_view routine) {
  if (SDUNDF(GLOR.TABS)) return;
  const std::int32_t n = static_cast<std::int32_t>(std::min<std::int64_t>(net.N, T.size()));
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!net.has_status(i, 'D') || !(T(i) + GLOR.TABS < 0.0)) continue;
    if (!holds_at_absolute_zero(net, i, T)) below_absolute_zero_stops(driver, i, routine);
    T(i) = -GLOR.TABS;
  }
}

namespace {
// Whether any status-D node is below absolute zero at all (TABS defined):
// one plain scan, where the tests of the two routines above are needed only
// when it finds one.
bool any_below_absolute_zero(Slice1<double> T) {
  const double TABS = GLOR.TABS;
  if (SDUNDF(TABS)) return false;
  const std::int64_t n = std::min<std::int64_t>(T.size(), gar_thermalnodestatuses.size());
  const Text<1>* status = gar_thermalnodestatuses.data();
  const double* t = T.data();
  if (!any_temperature_below(t, n, TABS)) return false;
  for (std::int64_t i0 = 0; i0 < n; ++i0) {
    if (status[i0][0] == 'D' && t[i0] + TABS < 0.0) return true;
  }
  return false;
}
}  // namespace

void take_to_absolute_zero(std::string_view driver, Slice1<double> T, std::string_view routine) {
  if (any_below_absolute_zero(T)) take_to_absolute_zero(driver, thermal_network(), T, routine);
}

bool TransientFrame::retake_below_absolute_zero(Slice1<double> T, std::string_view routine) {
  const std::int32_t node = node_below_absolute_zero(T);
  if (node == 0) {
    below_zero_retakes_ = 0;
    return false;
  }
  // A step longer than the network's shortest time constant may overshoot a
  // node below absolute zero by the scheme alone: beyond kAbsoluteZeroRetakes
  // it is still halved for as long as it is longer than that. (A node
  // decaying through GL 1e9 onto a 0 K sink needs steps some 2^33 times
  // shorter than a first step of 10 s.)
  // A half step that the time can no longer resolve would end in "Time step
  // reduced to zero": the node is then below absolute zero at every length
  // the run can take, and that is what the run says.
  const bool beyond_network_scale = std::isfinite(GLOR.CSGMIN) && GLOR.DTIMEU > GLOR.CSGMIN &&
                                    GLOR.TIMEO + 0.5 * GLOR.DTIMEU > GLOR.TIMEO;
  if ((below_zero_retakes_ >= kAbsoluteZeroRetakes && !beyond_network_scale) || !step_may_be_rejected()) {
    below_absolute_zero_stops(driver_, node, routine);
  }
  ++below_zero_retakes_;
  return true;
}

void TransientFrame::after_step(double candidate, Timem timem) {
  // A node far enough below absolute zero stops the run, one within the
  // slack is taken to it; both only where a node is below it at all.
  const Slice1<double> T = gar_thermalnodetemps.all();
  if (any_below_absolute_zero(T)) {
    if (const std::int32_t node = node_below_absolute_zero(T); node != 0) {
      below_absolute_zero_stops(driver_, node, driver_);
    }
    take_to_absolute_zero(driver_, thermal_network(), T, driver_);
  }
  below_zero_retakes_ = 0;
  V20001();
  outputs_when_due();
  next_step(candidate, timem);
}

void TransientFrame::outputs_when_due() {
  if (!(GLOR.TIMEN >= next_output_time)) return;
  OUTPUT();
  advance_output_times(GLOR.TIMEN);
}

void TransientFrame::next_step(double candidate, Timem timem) {
  GLOR.DTIMEU = later_step_length(candidate);
  GLOR.TIMEO = GLOR.TIMEN;
  set_step_end(timem);
}

bool TransientFrame::run_ended() { return !(GLOR.TIMEO < GLOR.TIMEND); }

bool TransientFrame::step_may_be_rejected() { return GLOR.DTIMEU > dtmin() * 1.0001; }

void TransientFrame::reject_step(double candidate) {
  const double rejected = GLOR.DTIMEU;
  GLOR.DTIMEU = later_step_length(candidate);
  // The step is the time it spans, as set_step_end has it.
  span_shorter_step(rejected);
  stop_when_step_vanishes();
  if (!(candidate > rejected)) stop_unless_shorter(rejected);
}

std::int32_t TransientFrame::end_report(std::string_view routine, std::int64_t steps,
                                        std::initializer_list<CriterionCount> counts) const {
  std::int32_t last = 0;
  for (const CriterionCount& c : counts) {
    if (c.count <= 0) continue;
    const bool few = steps > 0 && static_cast<double>(c.count) / static_cast<double>(steps) < c.threshold;
    SETERX(driver_ + ": " + std::string(c.criterion) +
               (few ? " exceeded in up to 10% of time steps" : " exceeded in more than 10% of time steps"),
           2, few ? c.number_up_to : c.number_more, routine);
    last = few ? c.number_up_to : c.number_more;
  }
  return last;
}

void TransientFrame::finish_run() { GLOR.TIMEM = GLOR.TIMEN = GLOR.TIMEO = GLOR.TIMEND; }

void TransientFrame::temperature_limit_stops(std::int32_t node, std::int32_t number, std::string_view routine) const {
  tna::temperature_limit_stops(driver_, node, number, routine);
}

void temperature_limit_stops(std::string_view driver, std::int32_t node, std::int32_t number,
                             std::string_view routine) {
  node_message_stops(std::string(driver) + ": Temperature > 1.0D10 detected@", node, number, routine);
}

void node_message_stops(std::string_view text, std::int32_t node, std::int32_t number, std::string_view routine) {
  std::string message = padded(std::string(text), 1024);
  MESBLD(node, message);
  SETERX(message, 4, number, routine);
  ERROR(routine);  // not reached: severity 4 ends the run
}

void StepLimit::tick() {
  if (++steps_ > LoopGuard::kLimit) {
    SETERX(driver_ + ": Maximum number of timesteps exceeded", 4, number_, routine_);
  }
}

}  // namespace tna
