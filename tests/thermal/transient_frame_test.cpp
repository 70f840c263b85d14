#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "platform/units.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/message_boxes.h"
#include "thermal/crank_nicolson.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/gear.h"
#include "thermal/modal.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

class TransientFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTIMEI = 1.0;
    GLOI.NLOOP = 10;
    GLOR.RELXCA = 0.01;
  }
  void TearDown() override { testing::reset_run_state(); }
  static std::string printed() { return unit_captured(kStdoutUnit); }
};

// A driver on the frame without a scheme of its own: every step is accepted
// with the candidate DTIMEI; the times of VARIABLES2 and OUTPUTS are recorded.
struct ToyRun {
  std::vector<double> steps, outputs, midpoints;
};
ToyRun run_toy_driver(const std::function<void()>& in_variables2 = {}) {
  ToyRun run;
  testing::test_blocks().variables2 = [&] {
    run.steps.push_back(GLOR.TIMEN);
    run.midpoints.push_back(GLOR.TIMEM);
    if (in_variables2) in_variables2();
  };
  testing::test_blocks().outputs = [&] { run.outputs.push_back(GLOR.TIMEN); };
  TransientFrame frame("SLTEST");
  frame.check_end_time();
  frame.default_output_interval();
  frame.require({required("NLOOP", GLOI.NLOOP), required("DTIMEI", GLOR.DTIMEI), required("RELXCA", GLOR.RELXCA)});
  frame.list_time_events();
  frame.test_work_space(0, 0, slcrnc_insufficient_work_space_text, 6);
  if (frame.runs()) {
    frame.first_step(Timem::kMidpoint);
    frame.outputs_at_start();
    while (!TransientFrame::run_ended()) frame.after_step(GLOR.DTIMEI, Timem::kMidpoint);
    TransientFrame::finish_run();
  }
  return run;
}

void expect_times(const std::vector<double>& actual, const std::vector<double>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t k = 0; k < actual.size(); ++k) EXPECT_NEAR(actual[k], expected[k], 1e-12) << "at " << k;
}

// DTIMEI 0.3 from TIMEO 0 with OUTINT = TIMEND: a target beyond two steps gives
// a step of DTIMEI, one between one and two steps two equal steps, one within a
// step is stepped onto.
TEST_F(TransientFrameTest, FirstStepReachesItsTargetInAtMostTwoEqualSteps) {
  for (const auto& [timend, dt] : {std::pair{1.0, 0.3}, std::pair{0.5, 0.25}, std::pair{0.3, 0.3}}) {
    testing::NetworkBuilder b;
    b.build();
    GLOR.TIMEND = timend;
    GLOR.OUTINT = timend;
    GLOR.DTIMEI = 0.3;
    TransientFrame frame("SLTEST");
    frame.list_time_events();
    frame.first_step(Timem::kStepStart);
    EXPECT_DOUBLE_EQ(GLOR.DTIMEU, dt) << "TIMEND " << timend;
    EXPECT_DOUBLE_EQ(GLOR.TIMEN, dt);
    EXPECT_EQ(GLOR.TIMEM, 0.0);
    testing::reset_run_state();
    SetUp();
  }
}

TEST_F(TransientFrameTest, DtminPrevailsForTheFirstStepAndDtmaxAfterwards) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 100.0;
  GLOR.OUTINT = 100.0;
  GLOR.DTMIN = 2.0;
  GLOR.DTMAX = 1.0;
  TransientFrame frame("SLTEST");
  frame.list_time_events();
  frame.first_step(Timem::kMidpoint);
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 2.0);
  EXPECT_DOUBLE_EQ(GLOR.TIMEM, 1.0);
  frame.after_step(5.0, Timem::kMidpoint);
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 1.0);
  EXPECT_DOUBLE_EQ(GLOR.TIMEO, 2.0);
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 3.0);
}

TEST_F(TransientFrameTest, OutputIntervalBeyondTheEndMakesTheEndTheNextOutputTime) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 3.0;
  GLOR.OUTINT = 50.0;
  TransientFrame frame("SLTEST");
  frame.list_time_events();
  frame.first_step(Timem::kMidpoint);
  EXPECT_EQ(frame.next_output_time, 3.0);
  EXPECT_EQ(frame.regular_output_time, 50.0);
}

TEST_F(TransientFrameTest, StepsApproachOutputTimesAndStopAtThem) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 10.0;
  GLOR.OUTINT = 2.5;
  const ToyRun run = run_toy_driver();
  expect_times(run.steps, {1, 1.75, 2.5, 3.5, 4.25, 5, 6, 6.75, 7.5, 8.5, 9.25, 10});
  expect_times(run.outputs, {0, 2.5, 5, 7.5, 10});
  EXPECT_DOUBLE_EQ(run.midpoints[1], 1.375);
  EXPECT_EQ(GLOR.TIMEO, 10.0);
  EXPECT_EQ(GLOR.TIMEN, 10.0);
  EXPECT_EQ(GLOR.TIMEM, 10.0);
}

// OUTINT 0.1 to TIMEND 1: the output times are TIMEO + k OUTINT, the last
// TIMEND itself, once (ten intervals of 0.1 added up fall 1.1e-16 short of
// 1, which took an output there and one more step of 1.1e-16 to TIMEND).
// OUTINT changed at 0.5 to 0.25 runs on from the output time reached.
TEST_F(TransientFrameTest, OutputTimesAreMultiplesOfTheIntervalAndTheEndComesOnce) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 0.1;
  GLOR.DTIMEI = 0.05;
  ToyRun run = run_toy_driver();
  ASSERT_EQ(run.outputs.size(), 11u);
  for (std::size_t k = 0; k < run.outputs.size(); ++k) EXPECT_EQ(run.outputs[k], 0.0 + static_cast<double>(k) * 0.1);
  EXPECT_EQ(run.steps.back(), 1.0);
  EXPECT_GT(run.steps.back() - run.steps[run.steps.size() - 2], 0.04);

  testing::reset_run_state();
  SetUp();
  testing::NetworkBuilder().build();
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 0.1;
  GLOR.DTIMEI = 0.05;
  run = run_toy_driver([] {
    if (GLOR.TIMEN == 0.5) GLOR.OUTINT = 0.25;
  });
  expect_times(run.outputs, {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.75, 1.0});
}

// A step event at 3.2 (type 5) and an output series from 6.1 every 10 (type 6).
TEST_F(TransientFrameTest, EventTimesLowerStepEndsAndOutputTimes) {
  testing::NetworkBuilder b;
  b.event_array(5, {3.2});
  b.event_array(6, {6.1, 10.0});
  b.build();
  GLOR.TIMEND = 10.0;
  GLOR.OUTINT = 2.5;
  const ToyRun run = run_toy_driver();
  expect_times(run.steps, {1, 1.75, 2.5, 3.2, 4.1, 5, 5.55, 6.1, 6.8, 7.5, 8.5, 9.25, 10});
  expect_times(run.outputs, {0, 2.5, 5, 6.1, 7.5, 10});
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);  // the event list is given back
}

TEST_F(TransientFrameTest, EndTimeNotAfterStartTimeMakesNoStep) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEO = 5.0;
  GLOR.TIMEND = 5.0;
  GLOR.TIMEN = 1.0;
  GLOR.TIMEM = 2.0;
  GLOR.OUTINT = 1.0;
  FLAGS.NextFreeRealCore = 7;
  const ToyRun run = run_toy_driver();
  EXPECT_TRUE(run.steps.empty());
  EXPECT_TRUE(run.outputs.empty());
  testing::expect_one_box(
      printed(), "SLTEST: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
      "FAILURE", "(SLTEST,   1)");
  EXPECT_EQ(GLOR.TIMEN, 1.0);
  EXPECT_EQ(GLOR.TIMEM, 2.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 7);
  EXPECT_TRUE(GLOC.SOLVER.blank());
  EXPECT_EQ(GLOC.MODULE.trimmed(), "SLTEST");
}

TEST_F(TransientFrameTest, UnspecifiedOutputIntervalDefaultsToTheWholeRun) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 4.0;
  GLOR.OUTINT = undefined_real();
  const ToyRun run = run_toy_driver();
  EXPECT_EQ(GLOR.OUTINT, 4.0);
  expect_times(run.outputs, {0, 4});
  testing::expect_one_box(
      printed(),
      "SLTEST: Control constant OUTINT not specified@Default is TIMEND - TIMEO. See User Manual description of SLTEST "
      "for a list of control constants",
      "WARNING", "(SLTEST,   2)");
}

TEST_F(TransientFrameTest, FirstMissingRequiredConstantEndsTheRunUnderItsNumber) {
  testing::NetworkBuilder b;
  b.build();
  GLOR.TIMEND = 4.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = undefined_real();
  GLOR.RELXCA = undefined_real();
  EXPECT_EQ(testing::exit_code_of([] { run_toy_driver(); }), 1);
  testing::expect_one_box(
      printed(),
      "SLTEST: Control constant DTIMEI not specified@See User Manual description of SLTEST for a list of required "
      "control constants",
      "FATAL ERROR", "(SLTEST,   4)");
  EXPECT_EQ(testing::boxes_in(printed()).size(), 1u);
}

// A time constant that reached the store as a NaN or an infinity would give
// no outputs or step for ever: the entry refuses it before anything runs,
// whatever the order of the times; an undefined OUTINT is still defaulted.
TEST_F(TransientFrameTest, TimeConstantsThatAreNotFiniteEndTheRun) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  const std::tuple<const char*, double*, double> cases[] = {
      {"TIMEO", &GLOR.TIMEO, -kInf}, {"TIMEND", &GLOR.TIMEND, kInf}, {"TIMEND", &GLOR.TIMEND, kNaN},
      {"OUTINT", &GLOR.OUTINT, kNaN}, {"DTIMEI", &GLOR.DTIMEI, kInf}};
  for (const auto& [name, constant, value] : cases) {
    SCOPED_TRACE(name);
    testing::reset_run_state();
    SetUp();
    testing::NetworkBuilder b;
    b.build();
    GLOR.TIMEND = 4.0;
    GLOR.OUTINT = undefined_real();
    *constant = value;
    bool stepped = false;
    EXPECT_EQ(testing::exit_code_of([&] { stepped = !run_toy_driver().outputs.empty(); }), 1);
    EXPECT_FALSE(stepped);
    testing::expect_one_box(printed(),
                            std::string("SLTEST: Control constant ") + name +
                                " not finite@See User Manual description of SLTEST for a list of required control "
                                "constants",
                            "FATAL ERROR", "(SLTEST,  91)");
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u);
  }
}

TEST_F(TransientFrameTest, CyclicSolutionCodeIsNeitherOverwrittenNorBlanked) {
  testing::NetworkBuilder b;
  b.build();
  GLOC.SOLVER = "CYFL1P";
  {
    TransientFrame frame("SLTEST");
    EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYFL1P");
  }
  EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYFL1P");
  GLOC.SOLVER = "";
  {
    TransientFrame frame("SLTEST");
    EXPECT_EQ(GLOC.SOLVER.trimmed(), "TRTH");
  }
  EXPECT_TRUE(GLOC.SOLVER.blank());
}

TEST_F(TransientFrameTest, TemperatureAboveTheLimitEndsTheRunNamingTheNode) {
  testing::NetworkBuilder b;
  const int panel = b.submodel("PANEL", 1);
  b.node(3);
  b.node({panel, 5});
  b.build();
  EXPECT_EQ(testing::exit_code_of([&] {
              TransientFrame frame("SLTEST");
              frame.temperature_limit_stops(b.index({panel, 5}), 1, "S9NewT");
            }),
            1);
  testing::expect_one_box(printed(), "SLTEST: Temperature > 1.0D10 detected@ Node 5 in model PANEL (MAIN:PANEL)",
                          "FATAL ERROR", "(S9NewT,   1)");
}

TEST_F(TransientFrameTest, StepIsRejectableOnlyAboveTheSmallestStep) {
  GLOR.DTMIN = 0.1;
  GLOR.DTMAX = 1.0;
  GLOR.TIMEO = 3.0;
  GLOR.DTIMEU = 0.1 * 1.0001;
  EXPECT_FALSE(TransientFrame::step_may_be_rejected());
  GLOR.DTIMEU = 0.2;
  EXPECT_TRUE(TransientFrame::step_may_be_rejected());
  TransientFrame frame("SLTEST");
  frame.reject_step(0.05);
  EXPECT_NEAR(GLOR.DTIMEU, 0.1, 1.0e-15);
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 3.1);
  frame.reject_step(7.0);
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 1.0);
}

// A step taken again shorter is the time it spans: halved 20 to 31 times at
// 38 s, TIMEO + DTIMEU rounds to a unit in the last place of TIMEO, a part
// in 1e5 of the step, and a node cooling at 1e9 K/s would end it 1e-5 K off
// the state its end time has.
TEST_F(TransientFrameTest, StepTakenAgainShorterIsTheTimeItSpans) {
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.TIMEND = 1000.0;
  for (const double start : {38.356702031850887, 19.153114229754436, 0.0, 1.0e6}) {
    GLOR.TIMEO = start;
    GLOR.DTIMEU = 153.42701;
    TransientFrame frame("SLTEST");
    for (int halvings = 1; halvings <= 31; ++halvings) {
      frame.reject_step(0.5 * GLOR.DTIMEU);
      ASSERT_EQ(GLOR.DTIMEU, GLOR.TIMEN - GLOR.TIMEO) << start << " after " << halvings << " halvings";
      ASSERT_GT(GLOR.DTIMEU, 0.0);
    }
  }
}

// At TIMEO = 0 with DTMIN 0 a step shortened to a few denormal seconds no
// longer shrinks (0.95 of 5 denormal units rounds back to 5): trying it again
// would never end, so the run stops as for a step of zero.
TEST_F(TransientFrameTest, StepThatRoundingKeepsFromShrinkingEndsTheRun) {
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 1.0;
  const double unit = std::numeric_limits<double>::denorm_min();
  GLOR.DTIMEU = 20.0 * unit;
  TransientFrame frame("SLTEST");
  frame.reject_step(0.95 * GLOR.DTIMEU);
  EXPECT_EQ(GLOR.DTIMEU, 19.0 * unit);
  GLOR.DTIMEU = 5.0 * unit;
  EXPECT_EQ(testing::exit_code_of([&] { frame.reject_step(0.95 * GLOR.DTIMEU); }), 1);
  EXPECT_TRUE(testing::message_shown(printed(), "SLTEST: Time step reduced to zero@Check DTPMAX, DTROCA and DTMIN"));
}

TEST_F(TransientFrameTest, EndReportNamesEachExceededCriterion) {
  TransientFrame frame("SLCRNC");
  frame.end_report("S9Slve", 40, {{"RELXCA", 3, 3, 4}, {"DTPMAX", 4, 5, 6}, {"DTROCA", 0, 7, 8}});
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].text(), "SLCRNC: RELXCA exceeded in up to 10% of time steps");
  EXPECT_EQ(boxes[0].reference, "(S9Slve,   3)");
  EXPECT_EQ(boxes[1].text(), "SLCRNC: DTPMAX exceeded in more than 10% of time steps");
  EXPECT_EQ(boxes[1].reference, "(S9Slve,   6)");
  EXPECT_EQ(boxes[1].banner, "WARNING");
}

TEST_F(TransientFrameTest, WorkSpaceShortageEndsTheRunWithTheExtraWords) {
  testing::NetworkBuilder b;
  b.dynamic_core(100);
  b.build();
  EXPECT_EQ(testing::exit_code_of([] {
              TransientFrame frame("SLCRNC");
              frame.test_work_space(50, 120, slcrnc_insufficient_work_space_text, 6);
            }),
            1);
  testing::expect_one_box(
      printed(),
      "SLCRNC: Insufficient work space@An extra        21 words needed; increase DYSTOR on $EXECUTION line. See "
      "User Manual description of $EXECUTION block",
      "FATAL ERROR", "(SLCRNC,   6)");
}

TEST_F(TransientFrameTest, MoreEventArraysThanFreeWordsEndTheRun) {
  testing::NetworkBuilder b;
  b.dynamic_core(3);  // room for two list words
  for (double t : {1.0, 2.0, 3.0}) b.event_array(5, {t});
  b.build();
  EXPECT_EQ(testing::exit_code_of([] {
              TransientFrame frame("SLTEST");
              frame.list_time_events();
            }),
            1);
  testing::expect_one_box(printed(),
                          "SLTEST: Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement",
                          "FATAL ERROR", "(SGTEVT,   1)");
}

TEST_F(TransientFrameTest, EventListHoldsTheTimeEventArraysInOrder) {
  testing::NetworkBuilder b;
  b.event_array(2, {9.0});
  b.event_array(6, {1.0});
  b.event_array(5, {2.0, 1.0});
  b.build();
  Array1<std::int32_t> list(3);
  std::int32_t count = -1, failed = -1;
  SGTEVT(3, "SLTEST", count, list.all(), failed);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(list(1), 2);
  EXPECT_EQ(list(2), 3);
}

// Arrays: 1 type 6 at 3; 2 type 5 at 4; 3 type 6 from 2 every 5; 4 type 5 from 0.5 every 1.
TEST_F(TransientFrameTest, EventTimesLowerACandidateOnlyStrictlyBetween) {
  testing::NetworkBuilder b;
  b.event_array(6, {3.0});
  b.event_array(5, {4.0});
  b.event_array(6, {2.0, 5.0});
  b.event_array(5, {0.5, 1.0});
  b.build();
  struct Case {
    std::vector<std::int32_t> arrays;
    const char* kind;
    double t0, tc, expected;
  };
  const Case cases[] = {
      {{2}, "OUTPUT", 0, 10, 10},        {{2}, "TIMESTEP", 0, 10, 4}, {{1}, "TIMESTEP", 3, 10, 10},
      {{1}, "TIMESTEP", 0, 3, 3},        {{3}, "OUTPUT", 2, 20, 7},   {{3}, "OUTPUT", 0, 1.5, 1.5},
      {{4}, "TIMESTEP", 2.5, 9, 3.5},    {{}, "TIMESTEP", 0, 9, 9},   {{1, 2, 3, 4}, "TIMESTEP", 0, 10, 0.5},
      {{1, 2, 3, 4}, "OUTPUT", 0, 10, 2}};
  for (const Case& c : cases) {
    Array1<std::int32_t> list(static_cast<std::int64_t>(c.arrays.size()));
    for (std::size_t k = 0; k < c.arrays.size(); ++k) list(static_cast<std::int64_t>(k + 1)) = c.arrays[k];
    double tc = c.tc;
    LEVTIM(list.all(), c.kind, static_cast<std::int32_t>(c.arrays.size()), c.t0, tc);
    EXPECT_EQ(tc, c.expected) << c.kind << " from " << c.t0 << " with " << c.arrays.size() << " arrays";
  }
}

// A series that could never pass the candidate ends the run at once instead of
// spinning through the loop guard's two billion passes.
TEST_F(TransientFrameTest, EventSeriesThatNeverAdvancesEndsTheRunAtOnce) {
  testing::NetworkBuilder b;
  b.event_array(5, {1.0, 0.0});
  b.event_array(5, {1.0, -2.0});
  b.event_array(5, {4.0, 0.0});
  b.event_array(5, {1.0e17, 1.0});  // 1 s is below the rounding of 1e17 s
  b.build();
  Array1<std::int32_t> list(1);
  for (const auto& [array, start, expected_exit] :
       {std::tuple{1, 2.0, 1}, std::tuple{2, 0.0, 1}, std::tuple{3, 2.0, -1}, std::tuple{4, 2.0e17, 1}}) {
    list(1) = array;
    const double t0 = start;
    double tc = array == 4 ? 3.0e17 : 10.0;
    EXPECT_EQ(testing::exit_code_of([&] { LEVTIM(list.all(), "TIMESTEP", 1, t0, tc); }), expected_exit)
        << "array " << array;
    if (expected_exit == -1) {
      EXPECT_EQ(tc, 4.0);
    }
  }
}

// C / sumG of nodes 1 and 3 are both 2; node 2 is a boundary, node 4 has no
// capacitance, node 5 no conductance.
TEST_F(TransientFrameTest, StabilityMeasureTakesTheLowerNodeOnTies) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 4.0);
  b.node(2, 'B', 0.0, 1.0);
  b.node(3, 'D', 0.0, 2.0);
  b.node(4, 'D', 0.0, 0.0);
  b.node(5, 'D', 0.0, 0.5);
  b.gl(1, 2, 2.0);
  b.gl(2, 3, 0.5);
  b.gl(3, 4, 0.5);
  b.build();
  S5CSGM(thermal_network(), gar_thermalnodetemps.all(), 5.670374419e-8, 273.15);
  EXPECT_EQ(GLOR.CSGMIN, 2.0);
  EXPECT_EQ(GLOI.NCSGMN, 1);

  gar_thermalnodestatuses(1) = "B";
  gar_thermalnodestatuses(3) = "B";
  GLOI.NCSGMN = 77;
  S5CSGM(thermal_network(), gar_thermalnodetemps.all(), 5.670374419e-8, 273.15);
  EXPECT_EQ(GLOR.CSGMIN, 1.0e38);
  EXPECT_EQ(GLOI.NCSGMN, 77);
}

// A node of C 1 with a load of -10 W, joined by GL 0.1 to a boundary at
// 10 K, from 20 K, TABS 0: T = -90 + 110 exp(-0.1 t) crosses absolute zero at
// 10 ln(110 / 90) = 2.0067 s. Every transient follows it in steps that are
// taken again shorter while they would end below absolute zero, and stops at
// the crossing with the FATAL naming the node; no accepted state is below
// absolute zero. With TABS undefined (no radiation) there is no absolute zero
// to fall below and the run ends at TIMEND.
TEST_F(TransientFrameTest, NoTransientKeepsATemperatureBelowAbsoluteZero) {
  struct Case {
    const char* driver;
    void (*solution)();
  };
  for (const Case& c :
       {Case{"SLCRNC", SLCRNC}, Case{"SLFWBK", SLFWBK}, Case{"SLFRWD", SLFRWD}}) {
    for (const bool tabs_defined : {true, false}) {
      SCOPED_TRACE(c.driver);
      SCOPED_TRACE(tabs_defined);
      testing::reset_run_state();
      SetUp();
      testing::NetworkBuilder b;
      b.node(1, 'D', 20.0, 1.0).QI = -10.0;
      b.node(2, 'B', 10.0);
      b.node(3, 'D', 10.0, 1.0);
      b.gl(1, 2, 0.1);
      b.gl(2, 3, 0.1);
      b.dynamic_core(1000);
      b.build();
      GLOR.TABS = 0.0;
      if (!tabs_defined) make_undefined(GLOR.TABS);
      GLOR.STEFAN = 5.670374419e-8;
      GLOR.TIMEND = 10.0;
      GLOR.OUTINT = 10.0;
      GLOR.DTIMEI = 0.5;
      GLOR.DTMAX = 0.5;
      GLOR.RELXCA = 1.0e-6;
      GLOI.NLOOP = 100;
      GLOR.DTPMAX = 1.0e10;
      GLOR.DTROCA = 1.0e10;
      GLOR.DAMPT = 1.0;
      GLOR.ARITH = 0.0;
      double lowest = 1.0e30, last = 0.0;
      testing::test_blocks().variables2 = [&] {
        lowest = std::min(lowest, gar_thermalnodetemps(1));
        last = GLOR.TIMEN;
      };
      const int code = testing::exit_code_of(c.solution);
      if (tabs_defined) {
        EXPECT_NE(code, -1);
        const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
        ASSERT_FALSE(boxes.empty()) << printed();
        EXPECT_TRUE(boxes.back().shows(std::string(c.driver) + ": Temperature below absolute zero detected@"))
            << printed();
        EXPECT_EQ(boxes.back().banner, "FATAL ERROR");
        EXPECT_GE(lowest, 0.0);
        EXPECT_LE(last, 2.0068);
        if (c.solution != SLFRWD) {
          EXPECT_GT(last, 1.9);
        }
      } else {
        EXPECT_EQ(code, -1) << printed();
        EXPECT_NEAR(gar_thermalnodetemps(1), -90.0 + 110.0 * std::exp(-1.0), 2.0);
      }
    }
  }
}

// A step kept with a node below absolute zero by less than the rounding
// slack of the retake test (TABS 273.15): the node is taken to exactly 0 K
// before VARIABLES2 sees it where its flows at 0 K take in heat or none (GL
// to a boundary at 0 K, or at 10 K), and the run stops naming it where they
// draw heat (a load of -1 W).
TEST_F(TransientFrameTest, StepKeptWithinTheBelowZeroSlackEndsAtAbsoluteZeroOrStops) {
  struct Case {
    double boundary, load;
    bool holds;
  };
  for (const Case c : {Case{-273.15, 0.0, true}, Case{-263.15, 0.0, true}, Case{-273.15, -1.0, false}}) {
    SCOPED_TRACE(c.boundary);
    SCOPED_TRACE(c.load);
    testing::reset_run_state();
    SetUp();
    testing::NetworkBuilder b;
    b.node(1, 'D', -273.15 - 4.7e-7, 1.0).QI = c.load;
    b.node(2, 'B', c.boundary);
    b.gl(1, 2, 2.0e8);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.STEFAN = 5.670374419e-8;
    GLOR.TIMEND = 10.0;
    GLOR.OUTINT = 10.0;
    ASSERT_EQ(node_below_absolute_zero(gar_thermalnodetemps.all()), 0);  // within the slack
    double seen = 1.0;
    testing::test_blocks().variables2 = [&] { seen = gar_thermalnodetemps(1); };
    const int code = testing::exit_code_of([&] {
      TransientFrame frame("SLTEST");
      frame.list_time_events();
      frame.first_step(Timem::kMidpoint);
      frame.after_step(1.0, Timem::kMidpoint);
    });
    if (c.holds) {
      EXPECT_EQ(code, -1) << printed();
      EXPECT_EQ(seen, -273.15);
      EXPECT_EQ(gar_thermalnodetemps(1), -273.15);
    } else {
      EXPECT_EQ(code, 1);
      EXPECT_EQ(seen, 1.0);  // VARIABLES2 never saw the state
      const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
      ASSERT_EQ(boxes.size(), 1u) << printed();
      EXPECT_TRUE(boxes.back().shows("SLTEST: Temperature below absolute zero detected@ Node 1")) << printed();
      EXPECT_EQ(boxes.back().banner, "FATAL ERROR");
    }
  }
}


// A node of C joined by GL to a boundary at absolute zero decays as
// T = 300 exp(-GL t / C) K and never falls below it; with a further GL 1 to a
// boundary at 300 K it settles at 300 / (GL + 1) K. Its time constant (1e-9
// to 1e-10 s) is some 2^33 to 2^43 times shorter than the first step: the
// steps that would leave it below absolute zero are taken again shorter, the
// steps after them grow back from there, and the run reaches TIMEND with the
// node at its end value, never below absolute zero, in steps no shorter than
// the node needs nor than DTMIN.
TEST_F(TransientFrameTest, DecayOntoAnAbsoluteZeroSinkRunsToTheEnd) {
  struct Case {
    double gl, c, dtimei, tabs, dtmin;
    bool warm_tie;
  };
  struct Solution {
    const char* driver;
    void (*run)();
  };
  for (const Solution s : {Solution{"SLCRNC", SLCRNC}, Solution{"SLFWBK", SLFWBK}}) {
    for (const Case c : {Case{1.0e9, 1.0, 10.0, 0.0, 0.0, false}, Case{1.0e9, 1.0, 10.0, 273.15, 0.0, false},
                         Case{1.0e8, 1.0, 1000.0, 0.0, 0.0, false}, Case{1.0e8, 0.01, 10.0, 273.15, 0.0, false},
                         Case{1.0e9, 1.0, 10.0, 0.0, 0.0, true}, Case{1.0e9, 1.0, 10.0, 273.15, 1.0e-9, false}}) {
      SCOPED_TRACE(s.driver);
      SCOPED_TRACE(::testing::Message() << "GL " << c.gl << ", C " << c.c << ", DTIMEI " << c.dtimei << ", TABS "
                                      << c.tabs << ", DTMIN " << c.dtmin << (c.warm_tie ? ", GL 1 to 300 K" : ""));
      testing::reset_run_state();
      SetUp();
      testing::NetworkBuilder b;
      b.node(1, 'D', 300.0 - c.tabs, c.c);
      b.node(2, 'B', -c.tabs);
      b.gl(1, 2, c.gl);
      if (c.warm_tie) {
        b.node(3, 'B', 300.0 - c.tabs);
        b.gl(1, 3, 1.0);
      }
      b.build();
      GLOR.TABS = c.tabs;
      GLOR.STEFAN = 5.670374419e-8;
      GLOR.TIMEND = 1000.0;
      GLOR.OUTINT = 1000.0;
      GLOR.DTIMEI = c.dtimei;
      GLOR.DTMAX = c.dtimei;
      GLOR.DTMIN = c.dtmin;
      GLOR.RELXCA = 1.0e-4;
      GLOI.NLOOP = 100;
      GLOR.DTPMAX = 1.0e10;
      GLOR.DTROCA = 1.0e10;
      GLOR.DAMPT = 1.0;
      GLOR.ARITH = 0.0;
      double lowest = 1.0e30, shortest = 1.0e30, previous = 0.0;
      int steps = 0;
      testing::test_blocks().variables2 = [&] {
        lowest = std::min(lowest, gar_thermalnodetemps(1) + c.tabs);
        shortest = std::min(shortest, GLOR.TIMEN - previous);
        previous = GLOR.TIMEN;
        ++steps;
      };
      EXPECT_EQ(testing::exit_code_of(s.run), -1) << printed();
      EXPECT_EQ(previous, 1000.0);
      EXPECT_GE(lowest, 0.0);
      EXPECT_NEAR(gar_thermalnodetemps(1) + c.tabs, c.warm_tie ? 300.0 / (c.gl + 1.0) : 0.0, 0.01 * GLOR.RELXCA);
      EXPECT_GE(shortest, c.dtmin);
      EXPECT_LT(steps, 1000.0 / c.dtimei + 60.0);  // a few dozen steps to grow back to DTMAX
    }
  }
}


// Nodes 1 and 2 are thermal, node 3 (index N + 1) stands for a fluid node:
// GL 1-3, GR 2-3 and GF 3 -> 1 join thermal nodes to it, GL 1-2 does not. The
// WARNING counts each conductor to the fluid node once, and under a cyclic
// solution is given once per call of it.
TEST_F(TransientFrameTest, ConductorsToFluidNodesAreNamedOncePerSolutionRun) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 20.0, 1.0);
  b.node(2, 'D', 20.0, 1.0);
  b.node(3, 'B', 50.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 1.0);
  b.gr(2, 3, 0.1);
  b.gf(3, 1, 0.5);
  b.build();
  report_fluid_conductors_left_out("SOLVFM", thermal_network());
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();  // no fluid nodes
  FLAGS.NumThermalNodes = 2;
  FLAGS.NumFluidNodes = 1;
  EXPECT_EQ(conductors_to_fluid_nodes(thermal_network()), 3);
  report_fluid_conductors_left_out("SOLVFM", thermal_network());
  std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].banner, "WARNING");
  EXPECT_TRUE(boxes[0].shows("SOLVFM: 3 conductors to fluid nodes left out@SOLVFM solves the thermal nodes alone; "
                             "the fluid-loop solutions take the conductors to fluid nodes"))
      << printed();
  EXPECT_EQ(boxes[0].reference, "(SOLVFM,  93)");

  GLOC.SOLVER = "CYTH";
  begin_cyclic_call();
  for (int cycle = 0; cycle < 3; ++cycle) report_fluid_conductors_left_out("SLCRNC", thermal_network());
  begin_cyclic_call();
  report_fluid_conductors_left_out("SLCRNC", thermal_network());
  boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 3u) << printed();
  EXPECT_TRUE(boxes[2].shows("SLCRNC: 3 conductors to fluid nodes left out@")) << printed();
  GLOC.SOLVER = "";
}

}  // namespace
}  // namespace tna
