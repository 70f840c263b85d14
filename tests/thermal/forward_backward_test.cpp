#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/transient_run_fixture.h"
#include "thermal/forward_backward.h"

namespace tna {
namespace {

using testing::build_decay;
using testing::kStefan;

// 100 (0.95 / 1.05)^50: fifty trapezoidal steps of 10 s of the decay.
constexpr double kTrapezoidalAt500 = 0.670988861592705;

class ForwardBackward : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    GLOR.DTIMEI = 10.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTPMAX = 1.0e9;
    GLOR.DAMPT = 1.0;
    GLOI.METHOD = 0;
  }
  // Runs SLFWBK to its end; false when it ended the process.
  static bool run() { return testing::exit_code_of(SLFWBK) == -1; }
};

// The stiff pair A (C 1, QI 100) -G- B (C 1) -1- boundary at 300, from 300,
// one step of 0.1 s with RELXCA 0.01. Each node-by-node pass moves A by
// little more than 100 W against dt G / 2C, below RELXCA, while the step's
// solution (solved exactly) is 4.9 K away: the step ends within RELXCA of
// that solution, without a FAILURE. With G 1e6 no pass count reaches it,
// nor do 20 passes with G 1e3 (such steps were kept short of it with the
// NLOOP FAILURE, 4.9 K off with G 1e6): the step's balances are then solved
// for both nodes at once.
TEST_F(ForwardBackward, StiffPairEndsItsStepAtItsSolution) {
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

// With DTPMAX of 1e9 or more (or unset) every step is DTIMEI, and the mean
// of the start and end balances is the trapezoidal rule exactly.
TEST_F(ForwardBackward, FixedStepsFollowTheTrapezoidalRule) {
  for (const bool unset : {false, true}) {
    SCOPED_TRACE(unset);
    restart();
    build_decay();
    if (unset) {
      for (double* c : {&GLOR.DTMIN, &GLOR.DTMAX, &GLOR.DTPMAX, &GLOR.DAMPT}) *c = undefined_real();
      GLOC.SOLVER = "CYTH";
    }
    FLAGS.NextFreeRealCore = 3;
    int steps = 0;
    testing::test_blocks().variables2 = [&] { ++steps; };
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1), kTrapezoidalAt500, 1e-9);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(T(2), 0.0);
    EXPECT_EQ(GLOR.TIMEO, 500.0);
    EXPECT_EQ(GLOR.TIMEN, 500.0);
    EXPECT_EQ(GLOR.TIMEM, 500.0);
    EXPECT_EQ(GLOR.DTIMEI, 10.0);
    EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
    EXPECT_EQ(GLOC.MODULE.trimmed(), "SLFWBK");
    EXPECT_EQ(GLOC.SOLVER.trimmed(), unset ? "CYTH" : "");
    EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 100.0);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// The diffusion node reaches the boundary through a node without
// capacitance (GL 20 on each side, so the pair acts as GL 10): iterated to
// balance within each step, it leaves the one-node decay unchanged.
TEST_F(ForwardBackward, ArithmeticNodeKeepsItsBalanceWithinEveryStep) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'D', 50.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 20.0);
  b.gl(2, 3, 20.0);
  b.build();
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), kTrapezoidalAt500, 1e-9);
  EXPECT_NEAR(T(2), T(1) / 2.0, 1e-9);
}

// DTPMAX 5 from a first step of 50: every accepted step changes the node by
// at most 5 and is the trapezoidal step of its own length; rejected attempts
// run VARIABLES1 again at the middle of the shorter step but no VARIABLES2;
// no step is kept above DTPMAX, so the end report is silent.
TEST_F(ForwardBackward, StepsShortenToKeepTheChangeWithinDtpmax) {
  build_decay();
  GLOR.DTPMAX = 5.0;
  GLOR.DTIMEI = 50.0;
  std::vector<double> times, temps, midpoints;
  testing::test_blocks().variables1 = [&] { midpoints.push_back(GLOR.TIMEM); };
  testing::test_blocks().variables2 = [&] {
    times.push_back(GLOR.TIMEN);
    temps.push_back(T(1));
  };
  std::vector<double> outputs;
  testing::test_blocks().outputs = [&] { outputs.push_back(GLOR.TIMEN); };
  ASSERT_TRUE(run()) << printed();
  ASSERT_GE(midpoints.size(), 3u);
  EXPECT_EQ(midpoints[0], 25.0);  // the first step is set up before VARIABLES1
  EXPECT_EQ(midpoints[1], 25.0);  // its first attempt
  EXPECT_NEAR(midpoints[2], 5.9375 / 2.0, 1e-12);  // 5 x 0.95 x 50 / 40 after a change of 40
  EXPECT_GT(midpoints.size(), times.size() + 1);
  double t0 = 0.0, before = 100.0;
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double a = (times[k] - t0) / 200.0;
    EXPECT_LE(before - temps[k], 5.0) << "step " << k;
    EXPECT_NEAR(temps[k], before * (1.0 - a) / (1.0 + a), 1e-10) << "step " << k;
    t0 = times[k];
    before = temps[k];
  }
  EXPECT_EQ(outputs, (std::vector<double>{0.0, 500.0}));
  EXPECT_EQ(GLOR.TIMEO, 500.0);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// The judgement of one step from TIMEO 20 with DTIMEU 10: rejected above
// DTPMAX unless the step is already DTMIN (within 0.01 %); the candidate is
// DTPMAX x 0.95 x DTIMEU / change below a DTPMAX of 1e9, unbounded when
// nothing changed, and DTIMEI from a DTPMAX of 1e9 on.
TEST_F(ForwardBackward, StepIsJudgedByItsLargestChange) {
  struct Case {
    const char* what;
    double change, dtpmax, dtmin, dtmax;
    bool rejected;
    double dtimeu;
    int dtpmax_count;
  };
  const Case cases[] = {
      {"rejected and shortened", 10.0, 5.0, 0.0, 1.0e38, true, 4.75, 0},
      {"kept at DTMIN and counted", 10.0, 5.0, 10.0, 1.0e38, false, 10.0, 1},
      {"within 0.01 % of DTMIN counts as DTMIN", 10.0, 5.0, 9.9995, 1.0e38, false, 9.9995, 1},
      {"grows with a small change", 1.0, 5.0, 0.0, 1.0e38, false, 47.5, 0},
      {"no change leaves DTMAX to decide", 0.0, 5.0, 0.0, 30.0, false, 30.0, 0},
      {"fixed step returns to DTIMEI", 2.0, 1.0e9, 0.0, 1.0e38, false, 7.0, 0},
      {"fixed step rejected above DTPMAX retries at DTIMEI", 2.0e9, 1.0e9, 0.0, 1.0e38, true, 7.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 100.0, 1000.0);
    b.node(2, 'B', 0.0);
    b.build();
    GLOR.TIMEO = 20.0;
    GLOR.TIMEN = 30.0;
    GLOR.DTIMEU = 10.0;
    GLOR.TIMEND = 1000.0;
    GLOR.DTIMEI = 7.0;
    GLOR.DTPMAX = c.dtpmax;
    GLOR.DTMIN = c.dtmin;
    GLOR.DTMAX = c.dtmax;
    GLOR.RELXCC = 0.0;
    Array1<double> start(2);
    start(1) = 100.0;
    start(2) = 3.0;
    gar_thermalnodetemps(1) = 90.0;
    gar_thermalnodetemps(2) = 4.0;
    ForwardBackwardWork w;
    w.Tstart = start.all();
    TransientFrame frame("SLFWBK");
    frame.regular_output_time = frame.next_output_time = 1000.0;
    ForwardBackwardCounts counts;
    int variables2 = 0;
    testing::test_blocks().variables2 = [&] { ++variables2; };
    EXPECT_EQ(S4TIME(frame, w, c.change, counts, gar_thermalnodetemps.all()), c.rejected);
    EXPECT_EQ(counts.dtpmax, c.dtpmax_count);
    EXPECT_EQ(variables2, c.rejected ? 0 : 1);
    if (c.rejected) {
      EXPECT_DOUBLE_EQ(GLOR.DTIMEU, c.dtimeu);
      EXPECT_EQ(GLOR.TIMEO, 20.0);
      EXPECT_DOUBLE_EQ(GLOR.TIMEN, 20.0 + c.dtimeu);
      EXPECT_DOUBLE_EQ(GLOR.TIMEM, 20.0 + c.dtimeu / 2.0);
      EXPECT_EQ(T(1), 100.0);
      EXPECT_EQ(T(2), 3.0);  // the boundary node too
    } else {
      EXPECT_EQ(GLOR.TIMEO, 30.0);
      EXPECT_DOUBLE_EQ(GLOR.DTIMEU, c.dtimeu);  // the next target is far: one full step
      EXPECT_DOUBLE_EQ(GLOR.TIMEM, 30.0 + c.dtimeu / 2.0);
      EXPECT_EQ(T(1), 90.0);
    }
  }
}

// A DTPMAX of 0 with DTMIN 0 shrinks the step to nothing: the run stops at
// once instead of repeating empty attempts.
TEST_F(ForwardBackward, StepShrunkToNothingStopsTheRun) {
  build_decay();
  GLOR.DTPMAX = 0.0;
  EXPECT_EQ(testing::exit_code_of(SLFWBK), 1);
  testing::expect_one_box(printed(), "SLFWBK: Time step reduced to zero@Check DTPMAX, DTROCA and DTMIN",
                          "FATAL ERROR", "(SLFWBK,  90)");
  EXPECT_LT(GLOR.TIMEO, GLOR.TIMEND);
}

// Heat balance of a node without capacitance by each branch: GL only, GR only
// (fourth root), GL and GR (the inner Newton loop). 400 K = 126.85 C.
TEST_F(ForwardBackward, ArithmeticNodeSettlesAtItsHeatBalance) {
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

// One update of a node without capacitance that has GL 10 to 0 and GR 1 to
// absolute zero, from 20 with a load: the inner loop's damped iterates and
// then its total change damped once more, DAMPT 0.5; with METHOD bit 1024
// the inner loop makes one Newton step.
TEST_F(ForwardBackward, NodeWithoutCapacitanceIsDampedTwice) {
  const double Q = kStefan * std::pow(400.0, 4) + 1268.5;
  ForwardBackwardNode n;
  n.node = 1;
  n.Q = Q;
  n.sums.G = 10.0;
  n.sums.GTabs = 10.0 * 273.15;
  n.sums.R = kStefan;
  n.sums.RT4 = 0.0;
  const double X = 20.0 + 273.15;
  const double W = kStefan * X * X * X;
  const double newton_step = (Q + n.sums.GTabs - (10.0 + W) * X) / (10.0 + 4.0 * W);
  for (const std::int32_t method : {0, 1024}) {
    SCOPED_TRACE(method);
    GLOR.DAMPT = 0.5;
    GLOI.METHOD = method;
    GLOR.RELXCC = 0.0;
    Array1<double> T(1);
    T(1) = 20.0;
    const double v = S4TCLC(n, T.all());
    const double inner_change = method == 1024 ? 0.5 * newton_step : 126.85 - 20.0;
    EXPECT_NEAR(v, inner_change, 1e-9);
    EXPECT_NEAR(T(1), 20.0 + 0.5 * inner_change, 1e-9);
    EXPECT_EQ(GLOR.RELXCC, v);
    EXPECT_EQ(GLOI.NRLXCC, 1);
  }
}

// The per-node update as another solution calls it: a node without
// capacitance that only radiates, with a load that outweighs what it
// receives, has no balance (no fourth root of a negative number); its
// temperature is not a number and fails the limit.
TEST_F(ForwardBackward, NodeUpdateRefusesATemperatureThatIsNotANumber) {
  testing::NetworkBuilder b;
  b.node(1, 'B', -273.15);
  b.node(7, 'D', 20.0);
  b.gr(1, 7, 1.0);
  b.build();
  ForwardBackwardNode n;
  n.node = 2;
  n.Q = -1.0e3;
  n.sums.R = kStefan;
  EXPECT_EQ(testing::exit_code_of([&] { S4TCLC(n, gar_thermalnodetemps.all()); }), 1);
  testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 7 in main model", "FATAL ERROR",
                          "(S4TCLC,   1)");
}

// NLOOP 2 leaves one iteration after the first pass, and each step ends
// there with its last correction (from the backward-Euler first pass) above
// RELXCA. The step's distance from its solution decides: that one iteration
// has put the linear node at its solution, so at RELXCA 0.3 no step fails;
// RELXCA 1e-13 is nearer than the rounding of its balance lets any state be
// shown to be, which is said once (a WARNING, not a FAILURE at every step),
// and every step is counted for RELXCA. At DTMIN = DTMAX = 10 the steps
// above DTPMAX are kept and counted. The counts are reported over the 100
// passes.
TEST_F(ForwardBackward, UnconvergedAndOversizedStepsAreReportedAtTheEnd) {
  struct Case {
    double relxca, dtpmax;
    const char* relxca_text;  // none where no step fails
    const char* relxca_reference;
    const char* dtpmax_text;
    const char* dtpmax_reference;
  };
  const Case cases[] = {{0.3, 5.0, nullptr, nullptr, "SLFWBK: DTPMAX exceeded in up to 10% of time steps",
                         "(S4SLVE,   4)"},
                        {1.0e-13, 1.0, "SLFWBK: RELXCA exceeded in more than 10% of time steps", "(S4SLVE,   3)",
                         "SLFWBK: DTPMAX exceeded in more than 10% of time steps", "(S4SLVE,   5)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relxca);
    restart();
    build_decay();
    GLOI.NLOOP = 2;
    GLOR.RELXCA = c.relxca;
    GLOR.DTPMAX = c.dtpmax;
    GLOR.DTMIN = 10.0;
    GLOR.DTMAX = 10.0;
    GLOR.TIMEND = 1000.0;
    GLOR.OUTINT = 1000.0;
    int steps = 0;
    testing::test_blocks().variables2 = [&] { ++steps; };
    ASSERT_TRUE(run()) << printed();
    EXPECT_EQ(steps, 100);
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), c.relxca_text != nullptr ? 3u : 1u) << printed();
    if (c.relxca_text != nullptr) {
      EXPECT_TRUE(boxes[0].shows("SLFWBK: RELXCA below what the rounding of the temperatures allows")) << boxes[0].rows;
      EXPECT_EQ(boxes[0].banner, "WARNING");
      EXPECT_EQ(boxes[0].reference, "(S4NEWT,   3)");
      EXPECT_EQ(boxes[1].text(), c.relxca_text);
      EXPECT_EQ(boxes[1].reference, c.relxca_reference);
      EXPECT_EQ(boxes[1].banner, "WARNING");
    }
    const testing::MessageBox& dtpmax = boxes.back();
    EXPECT_EQ(dtpmax.text(), c.dtpmax_text);
    EXPECT_EQ(dtpmax.reference, c.dtpmax_reference);
    EXPECT_EQ(dtpmax.banner, "WARNING");
  }
}

// A model that runs away ends the run with the limit's message where it is
// found: a load of 1e15 W against GL 10 (its balance 1e14 K), its steps
// shortened until it nears the limit, in the first estimate; a node at 6e9 K
// whose correction a huge DAMPT drives past the limit, in the iterations
// (the shared per-node update names no solution). A node without
// capacitance whose radiative balance is negative (no fourth root) passes
// the limit at every step length: the run stops when the step cannot be
// shortened further, saying so.
TEST_F(ForwardBackward, TemperatureAboveTheLimitEndsTheRun) {
  enum Where { kEstimate, kNegativeBalance, kIteration };
  struct Case {
    Where where;
    const char* text;
    const char* reference;
  };
  for (const Case& c :
       {Case{kEstimate, "SLFWBK: Temperature > 1.0D10 detected@ Node 7 in main model", "(S4LOP1,   1)"},
        Case{kNegativeBalance,
             "SLFWBK: Iteration diverged (temperature > 1.0D10) at the shortest time step@ Node 7 in main model",
             "(S4LOP1,   2)"},
        Case{kIteration, "Temperature > 1.0D10 detected@ Node 7 in main model", "(S4TCLC,   1)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', c.where == kNegativeBalance ? -273.15 : 100.0);
    testing::NetworkNode& n =
        b.node(7, 'D', c.where == kIteration ? 6.0e9 : 0.0, c.where == kNegativeBalance ? 0.0 : 1000.0);
    if (c.where == kEstimate) n.QI = 1.0e15;
    if (c.where == kNegativeBalance) {
      n.QI = -1.0e3;
      b.gr(1, 7, 1.0);
    } else {
      b.gl(1, 7, 10.0);
    }
    b.build();
    if (c.where == kIteration) GLOR.DAMPT = 1.0e12;  // a heating node: the correction is positive
    EXPECT_EQ(testing::exit_code_of(SLFWBK), 1);
    testing::expect_one_box(printed(), c.text, "FATAL ERROR", c.reference);
  }
}

// The set-up messages under SLFWBK with their numbers: the refused run still
// tests the required constants, the first one missing ending the run; the
// work-space shortfall in its I9 field; too many time-event arrays.
TEST_F(ForwardBackward, SetUpMessagesCarryTheirTextsAndNumbers) {
  struct Case {
    const char* what;
    std::function<void(testing::NetworkBuilder&)> prepare;
    int exit_code;
    std::vector<std::string> texts, banners, references;
  };
  const auto missing = [](const std::string& name) {
    return "SLFWBK: Control constant " + name +
           " not specified@See User Manual description of SLFWBK for a list of required control constants";
  };
  const std::vector<Case> cases = {
      {"end time",
       [](testing::NetworkBuilder&) {
         GLOR.TIMEO = 500.0;
         GLOR.OUTINT = undefined_real();
       },
       -1,
       {"SLFWBK: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
        "SLFWBK: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
        "SLFWBK for a list of control constants"},
       {"FAILURE", "WARNING"},
       {"(SLFWBK,   1)", "(SLFWBK,   2)"}},
      {"NLOOP after a refusal",
       [](testing::NetworkBuilder&) {
         GLOR.TIMEO = 500.0;
         GLOI.NLOOP = SKUNDF();
         GLOR.DTIMEI = undefined_real();
       },
       1,
       {"SLFWBK: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
        missing("NLOOP")},
       {"FAILURE", "FATAL ERROR"},
       {"(SLFWBK,   1)", "(SLFWBK,   3)"}},
      {"DTIMEI", [](testing::NetworkBuilder&) { GLOR.DTIMEI = undefined_real(); }, 1, {missing("DTIMEI")},
       {"FATAL ERROR"}, {"(SLFWBK,   4)"}},
      {"RELXCA", [](testing::NetworkBuilder&) { GLOR.RELXCA = undefined_real(); }, 1, {missing("RELXCA")},
       {"FATAL ERROR"}, {"(SLFWBK,   5)"}},
      {"work space",
       [](testing::NetworkBuilder& b) { b.dynamic_core(11); },  // 2 nodes: 4 x 2 + 2 real words after word 3
       1,
       {"SLFWBK: Insufficient work space@An extra         2 words needed, increase DYSTOR on $EXECUTION record, "
        "see User Manual description of $EXECUTION block"},
       {"FATAL ERROR"},
       {"(SLFWBK,   6)"}},
      {"event list",
       [](testing::NetworkBuilder& b) {
         b.dynamic_core(1);
         b.event_array(6, {10.0});
       },
       1,
       {"SLFWBK: Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement"},
       {"FATAL ERROR"},
       {"(SGTEVT,   1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 100.0, 1000.0);
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 10.0);
    c.prepare(b);
    b.build();
    if (std::string(c.what) == "work space") FLAGS.NextFreeRealCore = 3;
    int blocks = 0;
    testing::test_blocks().variables1 = [&] { ++blocks; };
    testing::test_blocks().outputs = [&] { ++blocks; };
    EXPECT_EQ(testing::exit_code_of(SLFWBK), c.exit_code);
    EXPECT_EQ(blocks, 0);
    testing::expect_boxes(printed(), c.texts, c.banners, c.references);
    if (c.exit_code == -1) {
      EXPECT_EQ(T(1), 100.0);
      EXPECT_EQ(GLOR.OUTINT, 0.0);
      EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
      EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
      EXPECT_TRUE(GLOC.SOLVER.blank());
    }
  }
}

}  // namespace
}  // namespace tna
