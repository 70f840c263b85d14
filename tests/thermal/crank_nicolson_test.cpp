#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/captured_messages.h"
#include "support/plate_network.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/forward_backward.h"
#include "support/message_boxes.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

class CrankNicolson : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 500.0;
    GLOR.OUTINT = 500.0;
    GLOR.DTIMEI = 10.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTPMAX = 1.0e10;
    GLOR.DTROCA = 1.0e10;
    GLOR.DAMPT = 1.0;
    GLOR.ARITH = 0.0;
    GLOR.RELXCA = 1.0e-12;
    GLOI.NLOOP = 100;
    GLOR.STEFAN = kStefan;
    GLOR.TABS = 273.15;
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
  }
  void TearDown() override { testing::reset_run_state(); }
  void restart() {
    testing::reset_run_state();
    SetUp();
  }

  static std::string printed() { return unit_captured(kStdoutUnit); }
  static double T(std::int32_t i) { return gar_thermalnodetemps(i); }
  // Runs SLCRNC to its end; false when it ended the process.
  static bool run() { return testing::exit_code_of(SLCRNC) == -1; }
};

// One diffusion node, C 1000, GL 10 to a boundary at 0 (tau 100 s).
void build_decay(double T0 = 100.0) {
  testing::NetworkBuilder b;
  b.node(1, 'D', T0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.build();
}

// Two nodes of C 1000 joined by G 10, each with GL 10 to a boundary at 0:
// T1,2 = 50 (exp(-0.01 t) +- exp(-0.03 t)) from 100 and 0.
void build_coupled() {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'D', 0.0, 1000.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.gl(1, 3, 10.0);
  b.gl(2, 3, 10.0);
  b.build();
}

// Halving the step of 10 s divides the error, below 0.1, by 3.5 to 4.5.
void expect_second_order(const std::function<double(double)>& error_at) {
  const double coarse = error_at(10.0);
  const double fine = error_at(5.0);
  EXPECT_LT(coarse, 0.1);
  EXPECT_GE(coarse / fine, 3.5);
  EXPECT_LE(coarse / fine, 4.5);
}

// A fixed step of 10 s is the trapezoidal rule exactly: each step multiplies
// by (1 - 0.05) / (1 + 0.05); halving the step quarters the error.
TEST_F(CrankNicolson, DecayingNodeFollowsTheTrapezoidalRuleToSecondOrder) {
  build_decay();
  FLAGS.NextFreeRealCore = 3;
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), 100.0 * std::pow(0.95 / 1.05, 50), 1e-9);
  const double coarse_error = std::fabs(T(1) - 100.0 * std::exp(-5.0));
  EXPECT_EQ(T(2), 0.0);
  EXPECT_EQ(GLOR.TIMEO, 500.0);
  EXPECT_EQ(GLOR.TIMEN, 500.0);
  EXPECT_EQ(GLOR.TIMEM, 500.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  EXPECT_EQ(GLOC.MODULE.trimmed(), "SLCRNC");
  EXPECT_TRUE(GLOC.SOLVER.blank());
  EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 100.0);
  EXPECT_EQ(GLOI.NCSGMN, 1);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();

  restart();
  build_decay();
  GLOR.DTIMEI = 5.0;
  ASSERT_TRUE(run());
  const double ratio = coarse_error / std::fabs(T(1) - 100.0 * std::exp(-5.0));
  EXPECT_GE(ratio, 3.6);
  EXPECT_LE(ratio, 4.4);
}

// ARITH 0, DAMPT 1, no step limits and no step criteria: the fixed step of
// DTIMEI again.
TEST_F(CrankNicolson, UnsetOptionalConstantsTakeTheirDefaults) {
  build_decay();
  for (double* c : {&GLOR.ARITH, &GLOR.DAMPT, &GLOR.DTMIN, &GLOR.DTMAX, &GLOR.DTPMAX, &GLOR.DTROCA}) {
    *c = undefined_real();
  }
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), 100.0 * std::pow(0.95 / 1.05, 50), 1e-9);
}

TEST_F(CrankNicolson, CoupledNodesConvergeAtSecondOrder) {
  const auto error_at = [&](double dt) {
    restart();
    build_coupled();
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = dt;
    EXPECT_TRUE(run()) << printed();
    const double a = 50.0 * std::exp(-1.0), b = 50.0 * std::exp(-3.0);
    return std::max(std::fabs(T(1) - (a + b)), std::fabs(T(2) - (a - b)));
  };
  expect_second_order(error_at);
}

// A black body of C 1000 radiating through GR 0.01 to absolute zero from
// 1000 K: Ta = (Ta0^-3 + 3 STEFAN GR t / C)^(-1/3).
TEST_F(CrankNicolson, RadiatingNodeCoolsAtSecondOrderWithExactFourthPowers) {
  const auto error_at = [&](double dt) {
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 1000.0 - 273.15, 1000.0);
    b.node(2, 'B', -273.15);
    b.gr(1, 2, 0.01);
    b.build();
    GLOR.DTIMEI = dt;
    EXPECT_TRUE(run()) << printed();
    const double exact = std::pow(1.0e-9 + 3.0 * kStefan * 0.01 * 500.0 / 1000.0, -1.0 / 3.0) - 273.15;
    return std::fabs(T(1) - exact);
  };
  expect_second_order(error_at);
}

// A boundary that user logic moves with TIMEM (B = t) enters each step at its
// start and end values: T(n+1) = (T(n) (1 - a) + a (B(n) + B(n+1))) / (1 + a).
TEST_F(CrankNicolson, UserLogicSetsTheBoundaryAtBothEndsOfTheStep) {
  build_decay(0.0);
  testing::test_blocks().variables1 = [] { gar_thermalnodetemps(2) = GLOR.TIMEM; };
  ASSERT_TRUE(run()) << printed();
  const double a = 0.05;
  double expected = 0.0;
  for (int n = 0; n < 50; ++n) expected = (expected * (1.0 - a) + a * (10.0 * n + 10.0 * (n + 1))) / (1.0 + a);
  EXPECT_NEAR(T(1), expected, 1e-9);
}

// The diffusion node reaches the boundary through a node without capacitance
// (or, with ARITH 1, one whose C / G is below DTIMEU): the pair acts as GL 10,
// so the decay is the one-node decay exactly.
TEST_F(CrankNicolson, ArithmeticNodeKeepsItsBalanceWithinEveryIteration) {
  for (const double middle_c : {0.0, 1.0e-3}) {
    SCOPED_TRACE(middle_c);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 100.0, 1000.0);
    b.node(2, 'D', 50.0, middle_c);
    b.node(3, 'B', 0.0);
    b.gl(1, 2, 20.0);
    b.gl(2, 3, 20.0);
    b.build();
    GLOR.ARITH = 1.0;
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1), 100.0 * std::pow(0.95 / 1.05, 50), 1e-9);
    EXPECT_NEAR(T(2), T(1) / 2.0, 1e-9);
  }
}

// User logic sets both GL of the middle node to 5 (its appearances seen from
// the lower and from the higher end), switches a third GL off and takes a GR
// to absolute zero down to 0: what is left is GL 10, the one-node decay.
TEST_F(CrankNicolson, ConductorChangesByUserLogicTakeEffect) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 0.0);
  b.node(2, 'D', 100.0, 1000.0);
  b.node(3, 'B', 0.0);
  b.node(4, 'B', -273.15);
  b.gl(2, 1, 2.0);
  b.gl(2, 3, 2.0);
  b.gl(2, 3, 100.0);
  b.gr(1, 4, 3.0);
  b.gr(2, 4, 1.0);
  b.build();
  testing::test_blocks().variables1 = [] {
    gar_linearconds(1) = 5.0;
    gar_linearconds(2) = 5.0;
    gar_linearcondacts(3) = "I";
    gar_radiativeconds(2) = 0.0;
  };
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(2), 100.0 * std::pow(0.95 / 1.05, 50), 1e-9);
}

// Heat balance of a node without capacitance by each branch of the sweep:
// GL only, GR only (fourth root), GL and GR (Newton). 400 K = 126.85 C.
TEST_F(CrankNicolson, ArithmeticNodeSettlesAtItsHeatBalance) {
  struct Case {
    double gl, gr, q;
  };
  const Case cases[] = {{10.0, 0.0, 1268.5},
                        {0.0, 1.0, kStefan * std::pow(400.0, 4)},
                        {10.0, 1.0, kStefan * std::pow(400.0, 4) + 1268.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gl);
    SCOPED_TRACE(c.gr);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0).QI = c.q;
    b.node(2, 'B', 0.0);
    b.node(3, 'B', -273.15);
    if (c.gl > 0.0) b.gl(1, 2, c.gl);
    if (c.gr > 0.0) b.gr(1, 3, c.gr);
    b.build();
    GLOR.TIMEND = 20.0;
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1), 126.85, 1e-8);
  }
}

// Without diffusion nodes the largest change of a step counts as 0: the step
// stays DTIMEI instead of falling to a zero DTMIN, and the run reaches TIMEND.
TEST_F(CrankNicolson, NetworkOfArithmeticNodesStepsByDtimei) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 20.0);
  b.node(2, 'B', 0.0);
  b.node(3, 'B', 100.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 3.0);
  b.build();
  GLOR.DTPMAX = 1.0;
  GLOR.DTIMEI = 1.0;
  GLOR.TIMEND = 10.0;
  GLOR.OUTINT = 10.0;
  std::vector<double> steps;
  testing::test_blocks().variables2 = [&] { steps.push_back(GLOR.TIMEN); };
  ASSERT_TRUE(run()) << printed();
  ASSERT_EQ(steps.size(), 10u);
  EXPECT_DOUBLE_EQ(steps.back(), 10.0);
  EXPECT_NEAR(T(1), 75.0, 1e-9);
}

// VARIABLES1 runs once before the first step, at the start of each step with
// TIMEM = TIMEO, and in the first two iterations of each attempt with TIMEM =
// TIMEN (every iteration with METHOD bit 2); VARIABLES2 once per accepted step.
TEST_F(CrankNicolson, VariablesBlocksRunAtTheirPlacesInEveryStep) {
  for (const std::int32_t method : {0, 2}) {
    SCOPED_TRACE(method);
    restart();
    build_coupled();
    GLOI.METHOD = method;
    GLOR.TIMEND = 30.0;
    GLOR.OUTINT = 30.0;
    std::string calls;
    testing::test_blocks().variables1 = [&] {
      if (GLOI.LOOPCT == 0 && GLOR.TIMEM == GLOR.TIMEO) {
        calls += 's';
      } else if (GLOR.TIMEM == GLOR.TIMEN) {
        calls += 'i';
      } else {
        calls += '?';
      }
    };
    std::string expected = "s";  // before the first step
    testing::test_blocks().variables2 = [&] {
      ASSERT_GT(GLOI.LOOPCT, 2);
      const int iterations = method == 2 ? GLOI.LOOPCT : 2;
      expected += "s" + std::string(static_cast<std::size_t>(iterations), 'i');
      calls += '|';
      expected += '|';
    };
    ASSERT_TRUE(run()) << printed();
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), '|'), 3);
  }
}

// OUTINT 25 with steps of 10: outputs at the start and at every multiple of
// 25, each with the temperature of that time; no step passes an output time.
TEST_F(CrankNicolson, OutputsLandOnEveryOutputInterval) {
  build_decay();
  GLOR.TIMEND = 100.0;
  GLOR.OUTINT = 25.0;
  std::vector<double> times, temps;
  testing::test_blocks().outputs = [&] {
    times.push_back(GLOR.TIMEN);
    temps.push_back(T(1));
  };
  ASSERT_TRUE(run());
  ASSERT_EQ(times, (std::vector<double>{0.0, 25.0, 50.0, 75.0, 100.0}));
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double exact = 100.0 * std::exp(-times[k] / 100.0);
    EXPECT_NEAR(temps[k], exact, 1e-3 * exact) << "at " << times[k];
  }
}

// DTPMAX 2: every accepted step changes the node by at most 2 degrees, the
// rejected attempts make no VARIABLES2, and each accepted step, however often
// it was shortened and pulled back, is the trapezoidal step of its length.
TEST_F(CrankNicolson, StepsShortenToKeepTheChangeWithinDtpmax) {
  build_decay();
  GLOR.DTPMAX = 2.0;
  GLOR.TIMEND = 100.0;
  GLOR.OUTINT = 100.0;
  std::vector<double> times, temps;
  testing::test_blocks().variables2 = [&] {
    times.push_back(GLOR.TIMEN);
    temps.push_back(T(1));
  };
  ASSERT_TRUE(run()) << printed();
  double t0 = 0.0, before = 100.0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double a = (times[k] - t0) / 200.0;
    EXPECT_LE(before - temps[k], 2.0) << "step " << k;
    EXPECT_NEAR(temps[k], before * (1.0 - a) / (1.0 + a), 1e-10) << "step " << k;
    t0 = times[k];
    before = temps[k];
  }
  EXPECT_GT(times.size(), 30u);
  EXPECT_NEAR(T(1), 100.0 * std::exp(-1.0), 0.01);
  EXPECT_EQ(GLOR.TIMEO, 100.0);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// A DTPMAX of 0 with DTMIN 0 shrinks every step to nothing: the run stops at
// once with a fatal message instead of taking empty steps until the guard.
TEST_F(CrankNicolson, StepShrunkToNothingStopsTheRun) {
  build_decay();
  GLOR.DTPMAX = 0.0;
  EXPECT_EQ(testing::exit_code_of(SLCRNC), 1);
  EXPECT_TRUE(testing::message_shown(printed(), "SLCRNC: Time step reduced to zero@Check DTPMAX, DTROCA and DTMIN"))
      << printed();
  EXPECT_LT(GLOR.TIMEO, GLOR.TIMEND);
}

// maxdT = 2 DTPMAX: the new step is 0.475 of the old one, TIMEO stays, and
// every temperature lies 0.475 of the way from its start to its failed value.
TEST_F(CrankNicolson, RejectedStepIsShortenedAndInterpolatedBack) {
  build_coupled();
  GLOR.DTPMAX = 5.0;
  GLOR.DTROCA = 1.0e10;
  GLOR.TIMEO = 20.0;
  GLOR.DTIMEU = 10.0;
  GLOR.TIMEN = 30.0;
  GLOR.DTROCC = 0.5;
  Array1<double> start(2);
  CrankNicolsonWork w;
  w.Tstart = start.all();
  start(1) = 100.0;
  start(2) = 0.0;
  gar_thermalnodetemps(1) = 90.0;
  gar_thermalnodetemps(2) = 4.0;
  TransientFrame frame("SLCRNC");
  ExceedanceCounts counts;
  int variables2 = 0;
  testing::test_blocks().variables2 = [&] { ++variables2; };
  EXPECT_TRUE(S9TIME(frame, w, 10.0, counts, gar_thermalnodetemps.all()));
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 4.75);
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 24.75);
  EXPECT_EQ(GLOR.TIMEO, 20.0);
  EXPECT_DOUBLE_EQ(T(1), 95.25);
  EXPECT_DOUBLE_EQ(T(2), 1.9);
  EXPECT_EQ(variables2, 0);
  EXPECT_EQ(counts.dtpmax, 0);
}

// A criterion of 1e10 or more sets no bound for the next step, but one that
// rejects a step shortens it by its own ratio: DTROCC 4e10 against DTROCA
// 1e10 gives 0.9 x 0.5 of the step, where it used to give DTMAX again; a
// change of 4e10 against DTPMAX 1e10 gives 0.95 / 4.
TEST_F(CrankNicolson, StepRejectedOnACriterionFrom1e10UpIsShortened) {
  struct Case {
    const char* name;
    double dtpmax, dtroca, change, dtrocc, dtimeu;
  };
  for (const Case& c : {Case{"DTROCA", 1.0e38, 1.0e10, 1.0, 4.0e10, 4.5}, Case{"DTPMAX", 1.0e10, 1.0e38, 4.0e10, 0.5, 2.375}}) {
    SCOPED_TRACE(c.name);
    restart();
    build_decay();
    GLOR.DTPMAX = c.dtpmax;
    GLOR.DTROCA = c.dtroca;
    GLOR.DTMAX = 10.0;
    GLOR.TIMEO = 20.0;
    GLOR.DTIMEU = 10.0;
    GLOR.TIMEN = 30.0;
    GLOR.DTROCC = c.dtrocc;
    Array1<double> start(2);
    CrankNicolsonWork w;
    w.Tstart = start.all();
    TransientFrame frame("SLCRNC");
    ExceedanceCounts counts;
    EXPECT_TRUE(S9TIME(frame, w, c.change, counts, gar_thermalnodetemps.all()));
    EXPECT_DOUBLE_EQ(GLOR.DTIMEU, c.dtimeu);
    EXPECT_DOUBLE_EQ(GLOR.TIMEN, 20.0 + c.dtimeu);
  }
}

// A node (C 1, from 1000) held by GL 1e9 to a boundary at 300 changes its
// rate by about 2e9 s dt in a step of dt where it swings by s about the
// boundary: with DTROCA 1e10 every step is rejected down to s dt <= 5. At
// steps far above its time constant of 1e-9 s the trapezoidal rule swings
// it from 1000 to -400 C, below absolute zero: such a step is taken again
// shorter, which damps the swing. The run advances to its end, each step
// shortened, with the node within its start distance of the boundary and
// never below absolute zero.
TEST_F(CrankNicolson, RunWithDtrocaFrom1e10UpAdvances) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 1000.0, 1.0);
  b.node(2, 'B', 300.0);
  b.gl(1, 2, 1.0e9);
  b.build();
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = 0.1;
  GLOR.DTMAX = 0.1;
  GLOR.DTROCA = 1.0e10;
  GLOR.RELXCA = 0.01;
  GLOI.NLOOP = 1000;
  std::int32_t steps = 0;
  double longest = 0.0, lowest = 1.0e30;
  testing::test_blocks().variables2 = [&] {
    ++steps;
    longest = std::max(longest, GLOR.DTIMEU);
    lowest = std::min(lowest, T(1));
  };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(GLOR.TIMEO, 1.0);
  EXPECT_GT(steps, 10);
  EXPECT_LT(longest, 0.05);
  EXPECT_LE(std::fabs(T(1) - 300.0), 700.0);
  EXPECT_GE(lowest, -273.15);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// The stiff pair A (C 1, QI 100) -G- B (C 1) -1- boundary at 300, from 300,
// one step of 0.1 s with RELXCA 0.01. Each node-by-node pass moves A by
// little more than 100 W against dt G / 2C, below RELXCA, while the step's
// solution (solved exactly) is 4.9 K away: the step ends within RELXCA of
// that solution, without a FAILURE. With G 1e6 no pass count reaches it,
// nor do 20 passes with G 1e3 (such steps were kept short of it with the
// NLOOP FAILURE, 4.9 K off with G 1e6): the step's balances are then solved
// for both nodes at once.
TEST_F(CrankNicolson, StiffPairEndsItsStepAtItsSolution) {
  struct Case {
    double G;
    std::int32_t nloop;
    double A, B;  // the exactly solved step
  };
  for (const Case& c : {Case{1.0e3, 1000, 304.92998551424, 304.82858522453},
                        Case{1.0e6, 1000, 304.87810124872, 304.87799881074},
                        Case{1.0e3, 20, 304.92998551424, 304.82858522453}}) {
    SCOPED_TRACE(c.G);
    SCOPED_TRACE(c.nloop);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 300.0, 1.0).QI = 100.0;
    b.node(2, 'D', 300.0, 1.0);
    b.node(3, 'B', 300.0);
    b.gl(1, 2, c.G);
    b.gl(2, 3, 1.0);
    b.build();
    GLOR.TABS = 0.0;
    GLOR.TIMEND = 0.1;
    GLOR.OUTINT = 0.1;
    GLOR.DTIMEI = 0.1;
    GLOR.RELXCA = 0.01;
    GLOI.NLOOP = c.nloop;
    ASSERT_TRUE(run()) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    EXPECT_NEAR(T(1), c.A, 0.01);
    EXPECT_NEAR(T(2), c.B, 0.01);
  }
}

// A chain of 15 nodes (C 1, GL 1e4 between neighbours, the first heated by
// 1 W, the last joined by GL 1 to a boundary at 300 K), all from 300 K,
// steps of 0.1 s: a coupling dt G / C of 1e3 at every inner node, far
// above 1, under RELXCA 0.01 and NLOOP 100. Both SLCRNC and SLFWBK solve
// each step's balance C (T1 - T0) / dt = Q + (F(T0) + F(T1)) / 2 (their
// schemes agree for linear conductors); every step ends within RELXCA of
// that balance solved exactly (a tridiagonal solve in long double from the
// step's own start state), and ends without a message: the coupling bound
// counts each pass's change a thousand times here, but the bound from the
// step's residuals follows the true error once the passes contract steadily.
TEST_F(CrankNicolson, ChainOfCouplingAThousandEndsEveryStepWithinRelxcaOfItsSolution) {
  constexpr int kN = 15;
  constexpr double kG = 1.0e4, kDt = 0.1;
  for (const auto& [name, solution] : {std::pair<const char*, void (*)()>{"SLCRNC", SLCRNC}, {"SLFWBK", SLFWBK}}) {
    SCOPED_TRACE(name);
    restart();
    testing::NetworkBuilder b;
    const double kQ = 1.0;
    for (int i = 1; i <= kN; ++i) b.node(i, 'D', 300.0, 1.0).QI = i == 1 ? kQ : 0.0;
    b.node(kN + 1, 'B', 300.0);
    for (int i = 1; i < kN; ++i) b.gl(i, i + 1, kG);
    b.gl(kN, kN + 1, 1.0);
    b.build();
    GLOR.TABS = 0.0;
    GLOR.TIMEND = 20.0;
    GLOR.OUTINT = 20.0;
    GLOR.DTIMEI = kDt;
    GLOR.DTMAX = kDt;
    GLOR.RELXCA = 0.01;
    GLOI.NLOOP = 100;
    // The exactly solved step from `start`: (1/dt + K/2) T1 = T0/dt + Q - K T0 / 2 + boundary flow.
    std::vector<long double> start(kN + 1, 300.0L);
    double worst = 0.0;
    int steps = 0;
    int passes = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      passes += GLOI.LOOPCT;
      std::vector<long double> lower(kN + 1), diag(kN + 1), upper(kN + 1), rhs(kN + 1), x(kN + 1);
      for (int i = 1; i <= kN; ++i) {
        const long double gl = i > 1 ? kG : 0.0L, gr = i < kN ? kG : 1.0L;
        const long double Tl = i > 1 ? start[i - 1] : 0.0L, Tr = i < kN ? start[i + 1] : 300.0L;
        const long double flow0 = gl * (Tl - start[i]) + gr * (Tr - start[i]);
        lower[i] = i > 1 ? -0.5L * gl : 0.0L;
        upper[i] = i < kN ? -0.5L * gr : 0.0L;
        diag[i] = 1.0L / kDt + 0.5L * (gl + gr);
        rhs[i] = start[i] / kDt + (i == 1 ? (long double)kQ : 0.0L) + 0.5L * flow0 + (i == kN ? 0.5L * 300.0L : 0.0L);
      }
      for (int i = 2; i <= kN; ++i) {
        const long double m = lower[i] / diag[i - 1];
        diag[i] -= m * upper[i - 1];
        rhs[i] -= m * rhs[i - 1];
      }
      x[kN] = rhs[kN] / diag[kN];
      for (int i = kN - 1; i >= 1; --i) x[i] = (rhs[i] - upper[i] * x[i + 1]) / diag[i];
      for (int i = 1; i <= kN; ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(T(i) - x[i])));
        start[i] = T(i);
      }
    };
    ASSERT_TRUE(testing::exit_code_of(solution) == -1) << printed();
    EXPECT_EQ(steps, 200);
    EXPECT_LE(worst, 0.01);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    // Far fewer passes than NLOOP in every step.
    EXPECT_LE(passes, 200 * 40);
  }
}

// A node held by GL 1e9 to a boundary (dt G / 2C = 5e7) is solved in one
// pass, and the next moves it by rounding alone: with RELXCA down to 1e-9
// every step ends without a message, from a start of 1000 and from the
// boundary's own temperature (an exact fixed point), damped or not.
TEST_F(CrankNicolson, StiffNodeAtItsSolutionWithinRoundingConverges) {
  for (const double T0 : {1000.0, 300.0}) {
    for (const double damping : {1.0, 0.5}) {
      SCOPED_TRACE(T0);
      SCOPED_TRACE(damping);
      restart();
      testing::NetworkBuilder b;
      b.node(1, 'D', T0, 1.0);
      b.node(2, 'B', 300.0);
      b.gl(1, 2, 1.0e9);
      b.build();
      GLOR.TIMEND = 1.0;
      GLOR.OUTINT = 1.0;
      GLOR.DTIMEI = 0.1;
      GLOR.RELXCA = 1.0e-9;
      GLOR.DAMPT = damping;
      GLOI.NLOOP = 200;
      ASSERT_TRUE(run()) << printed();
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    }
  }
}

// Saves on iterations 2 and 3 of four, extrapolation on the fourth.
TEST_F(CrankNicolson, ExtrapolationFollowsTheTrendOfTheSavedIterates) {
  struct Case {
    double a, b, t, expected;
    const char* what;
  };
  const Case cases[] = {
      {1.0, 1.5, 1.75, 2.0, "shrinking rise goes to its limit"},
      {3.0, 2.5, 2.25, 2.0, "shrinking fall goes to its limit"},
      {1.0, 1.5, 2.5, 12.5, "growing change goes on tenfold"},
      {1.0, 1.5, 1.25, 1.25, "change of direction stays"},
      {1.5, 1.5, 2.0, 2.0, "no earlier change stays"},
      {1.0, 1.5, 1.5 + 1e-9, 1.5 + 1e-9, "change within the threshold stays"},
  };
  for (const Case& c : cases) {
    Array1<double> A(1), B(1), T(1);
    T(1) = c.a;
    S9EXTR(4, 1, 1, 1, 1e-6, A.all(), B.all(), T.all());
    S9EXTR(4, 1, 2, 1, 1e-6, A.all(), B.all(), T.all());
    EXPECT_EQ(T(1), c.a) << c.what;
    T(1) = c.b;
    S9EXTR(4, 1, 3, 1, 1e-6, A.all(), B.all(), T.all());
    EXPECT_EQ(T(1), c.b) << c.what;
    EXPECT_EQ(A(1), c.a) << c.what;
    EXPECT_EQ(B(1), c.b) << c.what;
    T(1) = c.t;
    S9EXTR(4, 1, 4, 1, 1e-6, A.all(), B.all(), T.all());
    EXPECT_DOUBLE_EQ(T(1), c.expected) << c.what;
  }
}

TEST_F(CrankNicolson, MissingRequiredConstantEndsTheRunUnderItsNumber) {
  struct Case {
    const char* name;
    const char* reference;
  };
  for (const Case& c :
       {Case{"NLOOP", "(SLCRNC,   3)"}, Case{"DTIMEI", "(SLCRNC,   4)"}, Case{"RELXCA", "(SLCRNC,   5)"}}) {
    restart();
    build_decay();
    const std::string name = c.name;
    if (name == "NLOOP") GLOI.NLOOP = SKUNDF();
    if (name == "DTIMEI") GLOR.DTIMEI = undefined_real();
    if (name == "RELXCA") GLOR.RELXCA = undefined_real();
    EXPECT_EQ(testing::exit_code_of(SLCRNC), 1);
    testing::expect_one_box(printed(),
                            "SLCRNC: Control constant " + name +
                                " not specified@See User Manual description of SLCRNC for a list of required control "
                                "constants",
                            "FATAL ERROR", c.reference);
  }
}

TEST_F(CrankNicolson, EndTimeNotAfterStartTimeMakesNoStep) {
  build_decay();
  GLOR.TIMEO = 500.0;
  GLOR.TIMEN = 7.0;
  GLOR.TIMEM = 8.0;
  GLOR.OUTINT = undefined_real();
  int blocks = 0;
  testing::test_blocks().variables1 = [&] { ++blocks; };
  testing::test_blocks().outputs = [&] { ++blocks; };
  ASSERT_TRUE(run());
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(T(1), 100.0);
  EXPECT_EQ(GLOR.TIMEN, 7.0);
  EXPECT_EQ(GLOR.TIMEM, 8.0);
  EXPECT_EQ(GLOR.OUTINT, 0.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].reference, "(SLCRNC,   1)");
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_EQ(boxes[1].reference, "(SLCRNC,   2)");
  EXPECT_EQ(boxes[1].banner, "WARNING");
}

// Two nodes and one GL ask for 3 integer and 18 + 1 real words.
TEST_F(CrankNicolson, ShortDynamicCoreEndsTheRunWithTheExtraWords) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.dynamic_core(22);
  b.build();
  FLAGS.NextFreeRealCore = 5;
  EXPECT_EQ(testing::exit_code_of(SLCRNC), 1);
  testing::expect_one_box(
      printed(),
      "SLCRNC: Insufficient work space@An extra         2 words needed; increase DYSTOR on $EXECUTION line. See "
      "User Manual description of $EXECUTION block",
      "FATAL ERROR", "(SLCRNC,   6)");
}

// NLOOP 1: each step stops after one iteration short of RELXCA and is
// solved jointly, as near its solution as the rounding of its balance lets
// any state be shown to be: RELXCA 1e-12 is below that at 100 C, which is
// said once (not a FAILURE at every step), and each step is counted for the
// end report.
TEST_F(CrankNicolson, IterationLimitIsReportedInEveryStepAndAtTheEnd) {
  build_decay();
  GLOI.NLOOP = 1;
  GLOR.TIMEND = 50.0;
  GLOR.OUTINT = 50.0;
  ASSERT_TRUE(run()) << printed();
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_TRUE(boxes[0].shows("SLCRNC: RELXCA below what the rounding of the temperatures allows@Steps are kept as "
                             "near their solution as rounding lets them come; the smallest RELXCA the state can "
                             "meet is"))
      << boxes[0].rows;
  EXPECT_EQ(boxes[0].banner, "WARNING");
  EXPECT_EQ(boxes[0].reference, "(S9NewT,   3)");
  EXPECT_EQ(boxes[1].text(), "SLCRNC: RELXCA exceeded in more than 10% of time steps");
  EXPECT_EQ(boxes[1].banner, "WARNING");
  EXPECT_EQ(boxes[1].reference, "(S9Slve,   4)");
}

// At DTMIN (here also DTMAX) a broken criterion is only counted. From 100
// with steps of 10 the change passes 5 in the first 7 of 100 steps ("up to
// 10%"); the change of rate, dt |r1 - r0| = 0.1 x the change, passes 0.1 in
// the first 23.
TEST_F(CrankNicolson, CriteriaBrokenAtTheSmallestStepAreCountedInTheEndReport) {
  build_decay();
  GLOR.DTMIN = 10.0;
  GLOR.DTMAX = 10.0;
  GLOR.TIMEND = 1000.0;
  GLOR.OUTINT = 1000.0;
  GLOR.DTPMAX = 5.0;
  GLOR.DTROCA = 0.1;
  int steps = 0;
  testing::test_blocks().variables2 = [&] { ++steps; };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(steps, 100);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].text(), "SLCRNC: DTPMAX exceeded in up to 10% of time steps");
  EXPECT_EQ(boxes[0].reference, "(S9Slve,   5)");
  EXPECT_EQ(boxes[1].text(), "SLCRNC: DTROCA exceeded in more than 10% of time steps");
  EXPECT_EQ(boxes[1].reference, "(S9Slve,   8)");
  EXPECT_EQ(boxes[1].banner, "WARNING");
}

// A model that runs away ends the run with the limit's message under the
// routine that finds it: a load of 1e15 W against GL 10 (its balance
// 1e14 K), whose steps are shortened until it nears the limit and then stop
// in the first estimate; a load that user logic raises inside the
// iterations of a node already at 6e9 K. A node without capacitance or
// conductors but with a load (moved by 1e20) passes the limit at every
// step length: the run stops when the step cannot be shortened further,
// saying so.
TEST_F(CrankNicolson, TemperatureAboveTheLimitEndsTheRunWhereItIsFound) {
  enum Where { kFirstPass, kArithmetic, kIteration };
  struct Case {
    Where where;
    const char* text;
    const char* reference;
  };
  for (const Case& c :
       {Case{kFirstPass, "SLCRNC: Temperature > 1.0D10 detected@ Node 7 in main model", "(S9Lop1,   1)"},
        Case{kArithmetic,
             "SLCRNC: Iteration diverged (temperature > 1.0D10) at the shortest time step@ Node 7 in main model",
             "(S9Arth,   1)"},
        Case{kIteration, "SLCRNC: Temperature > 1.0D10 detected@ Node 7 in main model", "(S9NewT,   1)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', 0.0);
    b.node(7, 'D', c.where == kIteration ? 6.0e9 : 100.0, c.where == kArithmetic ? 0.0 : 1000.0).QI =
        c.where == kFirstPass ? 1.0e15 : 1.0;
    if (c.where != kArithmetic) b.gl(1, 7, 10.0);
    b.build();
    if (c.where == kIteration) {
      testing::test_blocks().variables1 = [] {
        if (GLOR.TIMEM > GLOR.TIMEO) gar_thermalnodeheatsourcesinternal(2) = 1.0e18;
      };
    }
    EXPECT_EQ(testing::exit_code_of(SLCRNC), 1);
    const std::string out = printed();
    testing::expect_one_box(out, c.text, "FATAL ERROR", c.reference);
    const auto warning = out.find("TEMPERATURE GREATER THAN 1.0E10 DETECTED");
    if (c.where == kIteration) {
      ASSERT_NE(warning, std::string::npos) << out;
      EXPECT_LT(warning, out.find("| MESSAGE"));
    } else {
      EXPECT_EQ(warning, std::string::npos) << out;
    }
  }
}

// A node of 1e-3 J/K heated by 1e4 W and radiating to space (GR 1), from
// 0 K, in steps of 1e4 s: the first estimate, with radiation linearised at
// 0 K, is Q dt / C = 1e11 K, while the step's own solution lies near
// (2 Q / STEFAN)^(1/4) = 771 K. Under both trapezoidal solutions the
// attempt is taken again shorter from its start until its iterates stay
// within the limit; the run ends without a message, every kept step within
// RELXCA of the trapezoidal step from the one before (solved here by
// bisection in long double), the first one shorter than DTIMEI.
TEST_F(CrankNicolson, AnAttemptPastTheLimitFromASaneStartIsTakenAgainShorter) {
  using LD = long double;
  struct Solution {
    const char* name;
    void (*run)();
  };
  for (const Solution& solution : {Solution{"SLCRNC", SLCRNC}, Solution{"SLFWBK", SLFWBK}}) {
    const char* name = solution.name;
    SCOPED_TRACE(name);
    restart();
    GLOR.TABS = 0.0;
    GLOR.RELXCA = 1.0e-6;
    GLOR.DTIMEI = 1.0e4;
    GLOR.TIMEND = 5.0e4;
    GLOR.OUTINT = 5.0e4;
    testing::NetworkBuilder b;
    b.node(1, 'B', 0.0);
    b.node(7, 'D', 0.0, 1.0e-3).QI = 1.0e4;
    b.gr(1, 7, 1.0);
    b.build();
    const std::int32_t node = b.index(7);
    const LD C = 1.0e-3L, Q = 1.0e4L, s = kStefan;
    const auto f = [&](LD x) { return Q - s * x * x * x * x; };
    LD previous = 0.0L, before = 0.0L, worst = 0.0L, first = 0.0L;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      const LD h = LD(GLOR.TIMEN) - before;
      if (steps++ == 0) first = h;
      // 2 C (x - T0) / h - f(T0) - f(x) rises with x.
      LD lo = 0.0L, hi = 1.0e6L;
      for (int k = 0; k < 200; ++k) {
        const LD mid = (lo + hi) / 2;
        (2 * C * (mid - previous) / h - f(previous) - f(mid) < 0 ? lo : hi) = mid;
      }
      worst = std::max(worst, std::fabs(LD(T(node)) - lo));
      previous = T(node);
      before = GLOR.TIMEN;
    };
    EXPECT_EQ(testing::exit_code_of(solution.run), -1);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    EXPECT_LE(worst, 1.0e-6L * (1 + 1.0e-9L));
    EXPECT_LT(first, 1.0e4L);
    EXPECT_GE(steps, 5);
    EXPECT_EQ(GLOR.TIMEO, 5.0e4);
  }
}

// Two nodes near the limit pass it in one sweep: each is warned of in turn,
// the sweep goes on after the first, and the run ends naming the last.
TEST_F(CrankNicolson, EveryNodeAboveTheLimitInASweepIsWarnedOfAndTheLastEndsTheRun) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 0.0);
  for (const std::int32_t n : {7, 8, 9}) {
    b.node(n, 'D', 6.0e9, 1000.0);
    b.gl(1, n, 10.0);
  }
  b.build();
  testing::test_blocks().variables1 = [] {
    if (GLOR.TIMEM > GLOR.TIMEO) gar_thermalnodeheatsourcesinternal(2) = gar_thermalnodeheatsourcesinternal(4) = 1.0e18;
  };
  EXPECT_EQ(testing::exit_code_of(SLCRNC), 1);
  const std::string out = printed();
  testing::expect_one_box(out, "SLCRNC: Temperature > 1.0D10 detected@ Node 9 in main model", "FATAL ERROR",
                          "(S9NewT,   1)");
  const auto first = out.find("AT NODE NUMBER          7");
  const auto second = out.find("AT NODE NUMBER          9");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_LT(first, second);
  EXPECT_LT(second, out.find("| MESSAGE"));
  EXPECT_GT(T(2), 1.0e10);
  EXPECT_GT(T(4), 1.0e10);
}

TEST_F(CrankNicolson, CyclicSolutionCodeIsKept) {
  build_decay();
  GLOC.SOLVER = "CYTH";
  ASSERT_TRUE(run());
  EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYTH");
}


// A generated network of every kind of node and conductor the iteration
// meets: a grid of diffusion nodes (some without capacitance, some with a
// small one that ARITH makes arithmetic), boundary nodes, nodes of status X
// that never count, GL between grid neighbours (some inactive), GR to a sink
// and between neighbours, GF one way, and user logic that changes a GL and a
// GR value and switches a GL on and off as time goes on.
void build_generated_network(std::int32_t nx, std::int32_t ny) {
  std::uint64_t seed = 0x9e3779b97f4a7c15ULL;
  const auto uniform = [&] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  testing::NetworkBuilder b;
  b.dynamic_core(20 * nx * ny);
  const auto number = [&](std::int32_t x, std::int32_t y) { return 1 + x + nx * y; };
  for (std::int32_t y = 0; y < ny; ++y) {
    for (std::int32_t x = 0; x < nx; ++x) {
      const double r = uniform();
      char status = 'D';
      double C = 50.0 + 100.0 * uniform();
      if (x == 0) {
        status = 'B';
      } else if (r < 0.05) {
        status = 'X';
      } else if (r < 0.12) {
        C = 0.0;
      } else if (r < 0.18) {
        C = 0.5 * uniform();
      }
      testing::NetworkNode& n = b.node(number(x, y), status, 20.0 + 30.0 * uniform(), C);
      if (uniform() < 0.2) n.QI = 5.0 * uniform();
      if (uniform() < 0.1) n.QS = 2.0 * uniform();
    }
  }
  const std::int32_t sink = nx * ny + 1;
  b.node(sink, 'B', -270.0);
  for (std::int32_t y = 0; y < ny; ++y) {
    for (std::int32_t x = 0; x < nx; ++x) {
      const std::int32_t n = number(x, y);
      if (x + 1 < nx) b.gl(n, number(x + 1, y), 0.5 + uniform(), uniform() < 0.05 ? 'I' : 'A');
      if (y + 1 < ny) b.gl(n, number(x, y + 1), 0.5 + uniform(), 'A');
      if (uniform() < 0.15) b.gr(n, sink, 0.01 * uniform());
      if (x + 1 < nx && y + 1 < ny && uniform() < 0.1) b.gr(n, number(x + 1, y + 1), 0.02 * uniform());
      if (y + 1 < ny && uniform() < 0.1) b.gf(n, number(x, y + 1), 0.3 * uniform());
    }
  }
  b.build();
  testing::test_blocks().variables1 = [] {
    gar_linearconds(3) = 1.0 + 0.01 * GLOR.TIMEM;
    gar_radiativeconds(1) = 0.005 + 1.0e-5 * GLOR.TIMEM;
    gar_linearcondacts(5) = GLOR.TIMEM > 20.0 ? "I" : "A";
  };
}

// FNV-1a over the bits of every temperature, the time, LOOPCT, the largest
// correction and rate change with their nodes, and CSGMIN at each accepted
// step.
struct BitDigest {
  std::uint64_t value = 1469598103934665603ULL;
  void add(std::uint64_t word) {
    for (int k = 0; k < 8; ++k) {
      value ^= (word >> (8 * k)) & 0xff;
      value *= 1099511628211ULL;
    }
  }
  void add_double(double x) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    add(bits);
  }
};

// The temperatures of the generated network, step by step, word for word as
// the iteration gave them before its node classes and entry lists were laid
// out per call: the digests were recorded from that code, and recorded again
// where the iterations came to be judged by their remaining error (its
// nodes of small capacitance take more iterations a step, 196 in place of
// 126 in the plain case; no temperature moved by more than 9e-7), again
// where arithmetic nodes came to be solved to their own balance, and again
// where the nodes without capacitance came to be settled at their joint
// balance after every pass (same steps; those nodes from up to 0.13 x
// RELXCA off that balance to within 1e-3 x RELXCA, no temperature moved by
// more than 5e-7 K), and again where the residual bound came to raise its
// weights (same steps, 147 iterations in place of 184 in the plain case, no
// temperature moved by more than 6.2e-7 K), and again where the powers of the
// temperatures came to be taken afresh after an extrapolation or the pull
// back of a rejected step (same steps, no temperature moved by more than
// 4.2e-6 K, 4.2e-7 K in the plain case), and again where the nodes without
// capacitance came to be settled nearer their joint balance by the coupling
// of the nodes with capacitance beside them (same steps; from its 116th step
// the switched, damped case with rejections ends a step 2 passes later and
// its steps a little later; at the same times no temperature moved by more
// than 2.8e-7 K).
TEST_F(CrankNicolson, GeneratedNetworkKeepsItsTemperaturesToTheBit) {
  struct Case {
    const char* name;
    double arith, dampt, dtpmax, dtroca;
    std::int32_t method;
    std::uint64_t digest;
    std::int32_t steps;
    bool switching = false;  // user logic also switches statuses, flags, a capacitance and a load
  };
  const Case cases[] = {
      {"plain", 0.0, 1.0, 1.0e10, 1.0e10, 0, 0x22c154e9662e4db7ULL, 15},
      {"arith, damped, METHOD 2", 0.5, 0.8, 1.0e10, 1.0e10, 2, 0x895660c98ac87f0cULL, 15},
      {"rejected steps", 0.0, 1.0, 0.5, 0.05, 0, 0xa219c29cf05ef02bULL, 132},
      {"switched by user logic", 0.0, 1.0, 1.0e10, 1.0e10, 0, 0x0ef07a19068d1912ULL, 15, true},
      {"switched, arith, damped, METHOD 2, rejected steps", 0.5, 0.8, 0.5, 0.05, 2, 0x857bcdeaf5e1b410ULL,
       144, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    build_generated_network(23, 17);
    if (c.switching) {
      // Three nodes of status D with a capacitance: the first becomes a
      // boundary for a while, the second loses its capacitance, the third's
      // load follows the time; a GF and a GR conductor are switched off.
      std::int32_t node[3] = {0, 0, 0};
      for (std::int32_t i = 1, n = 0; i <= FLAGS.NumThermalNodes && n < 3; ++i) {
        if (gar_thermalnodestatuses(i)[0] == 'D' && gar_thermalnodecapacitances(i) > 1.0) node[n++] = i;
      }
      const double C = gar_thermalnodecapacitances(node[1]);
      testing::test_blocks().variables1 = [base = testing::test_blocks().variables1, node, C] {
        base();
        gar_thermalnodestatuses(node[0]) = GLOR.TIMEM > 12.0 && GLOR.TIMEM < 40.0 ? "B" : "D";
        gar_thermalnodecapacitances(node[1]) = GLOR.TIMEM > 35.0 ? 0.0 : C;
        gar_thermalnodeheatsourcesinternal(node[2]) = 3.0 + 0.1 * GLOR.TIMEM;
        gar_fluidiccondacts(1) = GLOR.TIMEM > 25.0 ? "I" : "A";
        gar_radiativecondacts(2) = GLOR.TIMEM > 18.0 && GLOR.TIMEM < 30.0 ? "I" : "A";
      };
    }
    GLOR.TIMEND = 60.0;
    GLOR.OUTINT = 60.0;
    GLOR.DTIMEI = 4.0;
    GLOR.RELXCA = 1.0e-6;
    GLOR.ARITH = c.arith;
    GLOR.DAMPT = c.dampt;
    GLOR.DTPMAX = c.dtpmax;
    GLOR.DTROCA = c.dtroca;
    GLOI.METHOD = c.method;
    const std::int32_t N = FLAGS.NumThermalNodes;
    BitDigest digest;
    std::int32_t steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      digest.add_double(GLOR.TIMEN);
      digest.add(static_cast<std::uint64_t>(GLOI.LOOPCT));
      digest.add_double(GLOR.RELXCC);
      digest.add_double(GLOR.DTROCC);
      digest.add_double(GLOR.CSGMIN);
      digest.add(static_cast<std::uint64_t>(GLOI.NRLXCC) << 32 | static_cast<std::uint32_t>(GLOI.NDTROC));
      for (std::int32_t i = 1; i <= N; ++i) digest.add_double(T(i));
    };
    ASSERT_TRUE(run()) << printed();
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(digest.value, c.digest) << std::hex << digest.value;
  }
}

// The benchmark plate's run, step by step, word for word: what the benchmark
// times is what the iteration computed before its sweeps were laid out for
// speed. The digest was recorded from that code, and again where the powers
// of the temperatures came to be taken afresh after an extrapolation (the
// same passes, no temperature moved by more than 6.3e-7 K).
TEST_F(CrankNicolson, BenchmarkPlateKeepsItsTemperaturesToTheBit) {
  testing::build_plate(testing::plate_of(1000, true));
  const std::int32_t N = FLAGS.NumThermalNodes;
  BitDigest digest;
  std::int32_t steps = 0, loops = 0;
  testing::test_blocks().variables2 = [&] {
    ++steps;
    loops += GLOI.LOOPCT;
    digest.add_double(GLOR.TIMEN);
    digest.add(static_cast<std::uint64_t>(GLOI.LOOPCT));
    digest.add_double(GLOR.RELXCC);
    digest.add_double(GLOR.DTROCC);
    digest.add_double(GLOR.CSGMIN);
    digest.add(static_cast<std::uint64_t>(GLOI.NRLXCC) << 32 | static_cast<std::uint32_t>(GLOI.NDTROC));
    for (std::int32_t i = 1; i <= N; ++i) digest.add_double(T(i));
  };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(steps, testing::kTransientSteps);
  EXPECT_EQ(loops, 106);
  EXPECT_EQ(digest.value, 0x7817e723f3445d29ULL) << std::hex << digest.value;
}

}  // namespace
}  // namespace tna
