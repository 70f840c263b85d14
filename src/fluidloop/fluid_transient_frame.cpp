// The frame of the fluid-loop transient solutions, driven by one table of
// how FLTMTS, FLTNTF and FLTNTS differ: entry checks and their messages, the
// work space needs, the first step, the step-start routine, the humid-air
// start state, the outputs at the start time and the time loop.
#include "fluidloop/fluid_transient_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_ordering.h"
#include "fluidloop/fluid_time_loops.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/step_start_limits.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "thermal/cyclic_fluid_services.h"
#include "thermal/tied_nodes.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

// When a control constant is required. kLinksOrHumidWalls: with mass-flow
// links, or with humid air beside thermal nodes (the condensation on walls).
enum class When { kAlways, kThermalNodes, kFluidNodes, kLinks, kLinksOrHumidWalls };

struct RequiredConstant {
  std::string_view name;
  std::int32_t number;
  When when;
  // FLTNTF's NLOOP and RELXCA texts end "for a list of control connstants".
  bool short_text = false;
};

enum class FirstStep { kThermalAndSubStep, kInTimeLoop, kPlanned };
enum class StartOutputs { kNone, kAtTimeo, kAtTimeoWithTimem };

// The sizes a need is computed from: N the first free real word, E the
// envelope length, H the history words.
struct Sizes {
  std::int64_t N, NT, NF, NL, E, H;
};

struct FluidSolution {
  std::string_view name;
  // TIMEND not beyond TIMEO: 3 skips the solution, 4 ends the run.
  std::int32_t end_time_severity;
  RequiredConstant required[7];
  std::int32_t int_space_number, real_space_number;
  // FLTNTS's convergence flags (NT + NF words) before the link flow modes.
  bool convergence_flags;
  // FLTMTS's one word more of the time-lag history.
  std::int64_t history_extra;
  std::int64_t (*real_need)(const Sizes&);
  bool needs_fsteps;
  FirstStep first_step;
  void (*step_start)(const StepStartArrays&, std::string_view, std::int32_t&);
  StartOutputs start_outputs;
  void (*time_loop)(TransientFrame&, FluidLoopWork&);
};

std::int64_t fltmts_real_need(const Sizes& s) { return s.N + 15 * s.NF + s.E + 2 * s.NL + 5 * s.NT + s.H + 5; }
std::int64_t fltntf_real_need(const Sizes& s) {
  return std::max(s.N + s.E + 8 * s.NF + 2 * s.NL + s.NT, s.N + s.E + 9 * s.NF + 3 * s.NT + 3) + s.H;
}
std::int64_t fltnts_real_need(const Sizes& s) {
  return std::max(s.N + 4 * s.NT + 10 * s.NF + s.E + s.H + 4, s.N + s.NT + 8 * s.NF + s.E + 2 * s.NL + s.H);
}

const FluidSolution kFLTMTS{.name = "FLTMTS",
                            .end_time_severity = 3,
                            .required = {{"NLOOP", 3, When::kAlways},
                                         {"RELXMA", 4, When::kAlways},
                                         {"FRLXCA", 5, When::kAlways},
                                         {"FSTEPS", 6, When::kAlways},
                                         {"RELXCA", 7, When::kAlways},
                                         {"DTIMEI", 8, When::kAlways},
                                         {"DAMPM", 12, When::kLinksOrHumidWalls}},
                            .int_space_number = 9,
                            .real_space_number = 10,
                            .convergence_flags = false,
                            .history_extra = 1,
                            .real_need = fltmts_real_need,
                            .needs_fsteps = true,
                            .first_step = FirstStep::kThermalAndSubStep,
                            .step_start = CSGHYD,
                            .start_outputs = StartOutputs::kAtTimeo,
                            .time_loop = FLSITM};

const FluidSolution kFLTNTF{.name = "FLTNTF",
                            .end_time_severity = 4,
                            .required = {{"NLOOP", 3, When::kAlways, true},
                                         {"RELXCA", 4, When::kThermalNodes, true},
                                         {"RELXMA", 5, When::kFluidNodes},
                                         {"FRLXCA", 6, When::kFluidNodes},
                                         // Its steps follow RLCOUR DTCOUR once links carry flow.
                                         {"RLCOUR", 9, When::kLinks},
                                         // Links only: its humid-air pass takes the condensation
                                         // unrelaxed, not by DAMPM.
                                         {"DAMPM", 10, When::kLinks}},
                            .int_space_number = 7,
                            .real_space_number = 8,
                            .convergence_flags = false,
                            .history_extra = 0,
                            .real_need = fltntf_real_need,
                            .needs_fsteps = false,
                            .first_step = FirstStep::kInTimeLoop,
                            .step_start = FFCSGM,
                            .start_outputs = StartOutputs::kNone,
                            .time_loop = FLTFIT};

const FluidSolution kFLTNTS{.name = "FLTNTS",
                            .end_time_severity = 4,
                            .required = {{"NLOOP", 3, When::kAlways},
                                         {"DTIMEI", 4, When::kAlways},
                                         {"RELXMA", 5, When::kFluidNodes},
                                         {"FRLXCA", 6, When::kFluidNodes},
                                         {"RELXCA", 7, When::kThermalNodes},
                                         {"DAMPM", 10, When::kLinksOrHumidWalls}},
                            .int_space_number = 8,
                            .real_space_number = 9,
                            .convergence_flags = true,
                            .history_extra = 0,
                            .real_need = fltnts_real_need,
                            .needs_fsteps = false,
                            .first_step = FirstStep::kPlanned,
                            .step_start = FFCSGM,
                            .start_outputs = StartOutputs::kAtTimeoWithTimem,
                            .time_loop = FLTSIT};

bool specified(std::string_view name) {
  if (name == "NLOOP") return !SUNDCK(GLOI.NLOOP);
  if (name == "FSTEPS") return !SUNDCK(GLOI.FSTEPS);
  if (name == "RELXMA") return !SDUNDF(GLOR.RELXMA);
  if (name == "FRLXCA") return !SDUNDF(GLOR.FRLXCA);
  if (name == "RELXCA") return !SDUNDF(GLOR.RELXCA);
  if (name == "RLCOUR") return !SDUNDF(GLOR.RLCOUR);
  // The hydraulic passes relax every link flow by DAMPM, the iterated
  // humid-air passes the condensation rates: a value that is not a number
  // would reach every flow and pressure, the marker alone would hold the
  // rates where they started.
  if (name == "DAMPM") return !SDUNDF(GLOR.DAMPM) && std::isfinite(GLOR.DAMPM);
  return !SDUNDF(GLOR.DTIMEI);
}

// The first required constant without a value is FATAL; later ones are not
// tested.
void check_required(const FluidSolution& s, const FluidLoopWork& work) {
  const std::string name(s.name);
  const NodeKinds& kinds = work.kinds;
  const bool links = kinds.fluid && FLAGS.NumMassFlowLinks > 0;
  for (const RequiredConstant& c : s.required) {
    if (c.name.empty()) break;
    if ((c.when == When::kThermalNodes && !kinds.thermal) || (c.when == When::kFluidNodes && !kinds.fluid)) continue;
    if (c.when == When::kLinks && !links) continue;
    if (c.when == When::kLinksOrHumidWalls && !links && !(work.humid_air != 0 && kinds.thermal)) continue;
    if (specified(c.name)) continue;
    SETERX(name + ": Control constant " + std::string(c.name) + " not specified@See User Manual description of " + name +
               (c.short_text ? " for a list of control connstants" : " for a list of required control constants"),
           4, c.number, name);
    return;
  }
}

void stop_when_short(const FluidSolution& s, std::int64_t shortage, std::int32_t number) {
  if (shortage >= 1) core_shortage_stops(shortage, insufficient_work_space_text(s.name, shortage), number, s.name);
}

// FLTMTS's first thermal step and fluid sub-step.
void plan_thermal_step_and_sub_step(TransientFrame& frame) {
  GLOR.DTIMUT = first_step_length(GLOR.DTIMEI);
  GLOR.DTIMIF = GLOR.DTIMUT / GLOI.FSTEPS;
  frame.first_output_times();
  GLOR.TIMEOT = GLOR.TIMEO;
  GLOR.TIMENT = frame.step_end(GLOR.TIMEOT, GLOR.DTIMUT);
  GLOR.DTIMUT = GLOR.TIMENT - GLOR.TIMEOT;
  GLOR.TIMEN = frame.step_end(GLOR.TIMEO, GLOR.DTIMIF);
  GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
  GLOR.DTIMEU = GLOR.TIMEN - GLOR.TIMEO;
  frame.stop_when_step_vanishes();
}

void run(const FluidSolution& s) {
  TransientFrame frame(s.name, "TRFL1P");
  const std::int64_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  GLOI.SUMFLL = 0;
  GLOI.SUMTHL = 0;
  if (GLOI.NLOOPH == 0) GLOI.NLOOPH = GLOI.NLOOP;
  if (GLOI.NLOOPT == 0) GLOI.NLOOPT = GLOI.NLOOP;
  FluidLoopWork work;
  work.arrays.hydraulics = &work.hydraulics;
  const bool lag = GLOC.TIMELA == "YES";
  work.history_length = lag ? 100 : 1;
  const std::int64_t H = lag ? 100 * (NF + 1) + s.history_extra : 0;
  work.kinds = {NT > 0, NF > 0};
  if (NF > 0) work.humid_air = FTAIRW(gar_fluidnodefluidtypes.all(), static_cast<std::int32_t>(NF));

  frame.check_end_time(s.end_time_severity);
  const std::string name(s.name);
  frame.default_output_interval(name +
                                ": Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual "
                                "description of " +
                                name + " for a list of control constants");
  check_required(s, work);
  require_radiation_constants(name);

  frame.list_time_events();
  const std::int64_t int_need = (s.convergence_flags ? 6 * NF + NT : 5 * NF) + NL;
  stop_when_short(s, FLAGS.NextFreeIntegerCore + int_need - FLAGS.LenDynamicCore, s.int_space_number);
  FluidOrdering& order = work.arrays.ordering;
  order.order = frame.int_words(NF);
  order.position = frame.int_words(NF);
  order.start = frame.int_words(NF);
  order.end = frame.int_words(NF);
  order.diagonal = frame.int_words(NF);
  if (s.convergence_flags) {
    work.thermal_flags = frame.int_words(NT);
    work.fluid_flags = frame.int_words(NF);
  }
  work.arrays.modes = frame.int_words(NL);
  work.arrays.E = 0;
  FPNTRS(static_cast<std::int32_t>(NF), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), gar_thermalnodestatuses.all(),
         order, work.arrays.E);

  const Sizes sizes{FLAGS.NextFreeRealCore, NT, NF, NL, work.arrays.E, H};
  stop_when_short(s, s.real_need(sizes) - FLAGS.LenDynamicCore, s.real_space_number);
  work.condensation_rates = frame.real_words(NF);
  work.condensation_heats = frame.real_words(NT);
  if (s.needs_fsteps && GLOI.FSTEPS < 1) SETERX(name + ": Control constant FSTEPS must be greater than zero", 4, 11, name);
  if (!frame.runs()) return;
  check_fluid_geometry(s.name, FluidEquations::kTransient);
  refuse_two_phase_nodes(s.name);
  check_humid_air_sources(s.name);

  switch (s.first_step) {
    case FirstStep::kThermalAndSubStep:
      plan_thermal_step_and_sub_step(frame);
      break;
    case FirstStep::kInTimeLoop:
      GLOR.TIMEN = GLOR.TIMEM = GLOR.TIMEO;
      frame.regular_output_time = GLOR.TIMEO;
      break;
    case FirstStep::kPlanned:
      frame.first_step(Timem::kMidpoint);
      break;
  }
  STSOLT("");
  V10001();
  STSOLT("THERMAL");
  V10001();
  SGMCAL();
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  s.step_start(work.arrays, work.kinds.text(), work.failure);
  if (work.humid_air != 0) humid_air_start_state(work.condensation_rates);
  if (s.start_outputs == StartOutputs::kAtTimeoWithTimem) {
    const double timem = GLOR.TIMEM;
    GLOR.TIMEM = GLOR.TIMEO;
    frame.outputs_at_start();
    GLOR.TIMEM = timem;
  } else if (s.start_outputs == StartOutputs::kAtTimeo) {
    frame.outputs_at_start();
  }
  s.time_loop(frame, work);
  // The last step is followed by no enthalpy refresh that would see it cross.
  stop_at_saturation();
  TransientFrame::finish_run();
}

}  // namespace

void FLTMTS() { run(kFLTMTS); }
void FLTNTF() { run(kFLTNTF); }
void FLTNTS() { run(kFLTNTS); }

void install_fluid_transient_solutions() {
  CyclicFluidServices& s = cyclic_fluid_services();
  s.FLTMTS = FLTMTS;
  s.FLTNTF = FLTNTF;
  s.FLTNTS = FLTNTS;
}

}  // namespace tna
