#include <gtest/gtest.h>

#include <algorithm>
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
#include "thermal/forward_difference.h"

namespace tna {
namespace {

using testing::build_decay;
using testing::kStefan;

class ForwardDifference : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    GLOR.DTIMEI = undefined_real();
    GLOR.DTMIN = undefined_real();
    GLOR.DTMAX = undefined_real();
  }
  // Runs SLFRWD to its end; false when it ended the process.
  static bool run() { return testing::exit_code_of(SLFRWD) == -1; }
};

// A diffusion node of C 1000 at 100 reaches a boundary at 0 through a node
// without capacitance, at its balance of 25: GL 10 and GL 30.
void build_series() {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'D', 25.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.gl(2, 3, 30.0);
  b.build();
}

// Steps of DTMAX below the stability limit are plain forward differences:
// each multiplies by 1 - DTMAX / 100, and halving the step halves the error.
TEST_F(ForwardDifference, DecayingNodeFollowsForwardDifferencesToFirstOrder) {
  build_decay();
  GLOR.DTMAX = 10.0;
  FLAGS.NextFreeRealCore = 3;
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), 0.515377520732012, 1e-10);
  const double coarse_error = std::fabs(T(1) - 100.0 * std::exp(-5.0));
  EXPECT_EQ(T(2), 0.0);
  EXPECT_EQ(GLOR.TIMEO, 500.0);
  EXPECT_EQ(GLOR.TIMEN, 500.0);
  EXPECT_EQ(GLOR.TIMEM, 500.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  EXPECT_EQ(GLOC.MODULE.trimmed(), "SLFRWD");
  EXPECT_TRUE(GLOC.SOLVER.blank());
  EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 100.0);
  EXPECT_EQ(GLOI.NCSGMN, 1);
  EXPECT_EQ(GLOI.LOOPCT, 1);  // no arithmetic node: one empty sweep
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();

  restart();
  build_decay();
  GLOR.DTMAX = 5.0;
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), 0.592052922033400, 1e-10);
  const double ratio = coarse_error / std::fabs(T(1) - 100.0 * std::exp(-5.0));
  EXPECT_GE(ratio, 1.8);
  EXPECT_LE(ratio, 2.2);
}

// Without DTMAX every step is 0.95 C / G = 95 s, shortened only to land on the
// output time: two equal steps of 60 s reach 500 from 380.
TEST_F(ForwardDifference, StepIsTheStabilityLimitUnlessAnOutputIsNear) {
  build_decay();
  std::vector<double> steps, midpoints;
  testing::test_blocks().variables2 = [&] { steps.push_back(GLOR.TIMEN); };
  testing::test_blocks().variables1 = [&] { midpoints.push_back(GLOR.TIMEM); };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(steps, (std::vector<double>{95, 190, 285, 380, 440, 500}));
  // once at the start time, then at the middle of every step
  EXPECT_EQ(midpoints, (std::vector<double>{0, 47.5, 142.5, 237.5, 332.5, 410, 470}));
  EXPECT_NEAR(T(1), 100.0 * std::pow(0.05, 4) * 0.4 * 0.4, 1e-12);
  EXPECT_EQ(GLOR.DTIMEI, 95.0);
}

// A diffusion node of C 1000 reaches the boundary through a node without
// capacitance (G1 10, G2 30): CSGMIN = C / G1 and each step of 0.95 CSGMIN
// multiplies by 1 - 0.95 G2 / (G1 + G2), the middle node following at a
// quarter. Without NLOOP one sweep per step, and NLOOP 1 and RELXCA 1e10 stay.
TEST_F(ForwardDifference, ArithmeticNodeFollowsTheDiffusionNodeWithinEachStep) {
  build_series();
  GLOI.NLOOP = SKUNDF();
  GLOR.RELXCA = undefined_real();
  GLOR.TIMEND = 950.0;
  GLOR.OUTINT = 950.0;
  std::vector<double> t1, t2;
  testing::test_blocks().variables2 = [&] {
    t1.push_back(T(1));
    t2.push_back(T(2));
  };
  ASSERT_TRUE(run()) << printed();
  ASSERT_EQ(t1.size(), 10u);
  const double factor = 1.0 - 0.95 * 30.0 / 40.0;
  for (std::size_t n = 0; n < t1.size(); ++n) {
    const double expected = 100.0 * std::pow(factor, static_cast<double>(n + 1));
    EXPECT_NEAR(t1[n], expected, 1e-12 * 100.0) << "step " << n + 1;
    EXPECT_NEAR(t2[n], expected / 4.0, 1e-12 * 100.0) << "step " << n + 1;
  }
  EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 100.0);
  EXPECT_EQ(GLOI.NLOOP, 1);
  EXPECT_EQ(GLOR.RELXCA, 1.0e10);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// A node without capacitance between a boundary at 0 (GL 10) and one at
// -273.15 (GR 1) with a load settles at its heat balance; one Newton step per
// sweep, NLOOP sweeps at most.
TEST_F(ForwardDifference, ArithmeticNodeSettlesAtItsHeatBalance) {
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
    GLOR.DTMAX = 10.0;
    GLOR.TIMEND = 20.0;
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1), 126.85, 1e-8);
    // without diffusion nodes nothing limits the step
    EXPECT_EQ(GLOR.CSGMIN, 1.0e38);
    EXPECT_EQ(GLOR.DTIMEI, 0.95e38);
  }
}

// Steps whose sweeps ended above RELXCA (NLOOP 1; the middle node of the
// series moves by 17.8, 5.1, 1.5, ... per step) are counted against all 20
// steps.
TEST_F(ForwardDifference, StepsAboveRelxcaAreReportedAtTheEnd) {
  struct Case {
    double relxca;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{10.0, "SLFRWD: RELXCA exceeded in up to 10% of time steps", "(S7SLVE,   2)"},
                        Case{1.0e-3, "SLFRWD: RELXCA exceeded in more than 10% of time steps", "(S7SLVE,   3)"}}) {
    SCOPED_TRACE(c.relxca);
    restart();
    build_series();
    GLOI.NLOOP = 1;
    GLOR.RELXCA = c.relxca;
    GLOR.TIMEND = 1900.0;
    GLOR.OUTINT = 1900.0;
    ASSERT_TRUE(run()) << printed();
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), 1u) << printed();
    EXPECT_EQ(boxes[0].text(), c.text);
    EXPECT_EQ(boxes[0].banner, "WARNING");
    EXPECT_EQ(boxes[0].reference, c.reference);
  }
}

// A node without capacitance heated by 30 W radiates (GR 1 each) to a node of
// C 1 and to a sink, all at absolute zero: no conductance at the start, so no
// limit for the first step. A step reaching temperatures whose 0.95 CSGMIN is
// less than half of it is taken again shorter, and the run reaches the exact
// balance (sigma T^4 = 20 and 10), the receiver never above its source's
// balance (one step of 200 s took it to 16,818 K); with a DTMIN that keeps
// the step beyond that limit the run stops, naming the node of the limit.
TEST_F(ForwardDifference, StepBeyondTheLimitOfTheStateItReachesIsTakenAgainShorter) {
  const double hot = std::pow(20.0 / kStefan, 0.25) - 273.15;
  const double receiver = std::pow(10.0 / kStefan, 0.25) - 273.15;
  for (const bool with_dtmin : {false, true}) {
    SCOPED_TRACE(with_dtmin);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', -273.15).QI = 30.0;
    b.node(2, 'D', -273.15, 1.0);
    b.node(3, 'B', -273.15);
    b.gr(1, 2, 1.0);
    b.gr(1, 3, 1.0);
    b.gr(2, 3, 1.0);
    b.build();
    GLOR.TIMEND = 200.0;
    GLOR.OUTINT = 200.0;
    GLOR.RELXCA = 1.0e-9;
    if (with_dtmin) GLOR.DTMIN = 50.0;
    double highest = -273.15;
    testing::test_blocks().variables2 = [&] { highest = std::max(highest, T(2)); };
    if (with_dtmin) {
      EXPECT_EQ(testing::exit_code_of(SLFRWD), 1);
      testing::expect_one_box(printed(), "SLFRWD: DTMIN keeps the time step beyond the stability limit@ Node 2 in main model",
                              "FATAL ERROR", "(S7SLVE,   4)");
      continue;
    }
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1), hot, 1e-6);
    EXPECT_NEAR(T(2), receiver, 1e-6);
    EXPECT_LT(highest, hot);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    // DTIMEI is left at the limit of the balance, C / the receiver's
    // linearised conductances, not the unlimited one of the start
    const double t1 = hot + 273.15, t2 = receiver + 273.15;
    const double sum_g = kStefan * ((t1 * t1 + t2 * t2) * (t1 + t2) + t2 * t2 * t2);
    EXPECT_NEAR(GLOR.DTIMEI, 0.95 / sum_g, 1e-6);
  }
}

// A diffusion node driven past the limit, a node without capacitance or
// conductors carrying a load (moved by 1e20), and a radiating node without
// capacitance whose balance is negative (the fourth root of a negative number
// is not a number) each end the run under the kernel that found them.
TEST_F(ForwardDifference, TemperatureAboveTheLimitEndsTheRun) {
  enum Where { kDiffusion, kUnconnected, kNegativeBalance };
  struct Case {
    Where where;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{kDiffusion, "SLFRWD: Temperature > 1.0E10 detected@ Node 7 in main model", "(S7DIFF,   1)"},
                        Case{kUnconnected, "SLFRWD: Temperature > 1.0D10 detected@ Node 7 in main model",
                             "(S7ARTH,   1)"},
                        Case{kNegativeBalance, "SLFRWD: Temperature > 1.0D10 detected@ Node 7 in main model",
                             "(S7ARTH,   1)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', -273.15);
    testing::NetworkNode& n = b.node(7, 'D', 100.0, c.where == kDiffusion ? 1000.0 : 0.0);
    n.QI = c.where == kDiffusion ? 1.0e15 : (c.where == kUnconnected ? 1.0 : -1.0e3);
    if (c.where == kDiffusion) b.gl(1, 7, 10.0);
    if (c.where == kNegativeBalance) b.gr(1, 7, 1.0);
    b.build();
    GLOR.DTMAX = 10.0;
    EXPECT_EQ(testing::exit_code_of(SLFRWD), 1);
    testing::expect_one_box(printed(), c.text, "FATAL ERROR", c.reference);
  }
}

// The set-up messages, each under SLFRWD with its own number: a refused run
// makes no step but defaults OUTINT, NLOOP and RELXCA; the work-space
// shortfall is written in an I9 field; too many time-event arrays for the
// core are refused by the event list.
TEST_F(ForwardDifference, SetUpMessagesCarryTheirTextsAndNumbers) {
  struct Case {
    const char* what;
    std::function<void(testing::NetworkBuilder&)> prepare;
    int exit_code;
    std::vector<std::string> texts, banners, references;
  };
  const std::vector<Case> cases = {
      {"end time",
       [](testing::NetworkBuilder&) {
         GLOR.TIMEO = 500.0;
         GLOR.OUTINT = undefined_real();
         GLOI.NLOOP = SKUNDF();
       },
       -1,
       {"SLFRWD: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
        "SLFRWD: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
        "SLFRWD for a list of control constants"},
       {"FAILURE", "WARNING"},
       {"(SLFRWD,   1)", "(SLFRWD,   2)"}},
      {"work space", [](testing::NetworkBuilder& b) { b.dynamic_core(6); }, 1,
       {"SLFRWD: Insufficient work space@An extra         2 words needed, increase DYSTOR on $EXECUTION record, "
        "see User Manual description of $EXECUTION block"},
       {"FATAL ERROR"},
       {"(SLFRWD,   3)"}},
      {"event list",
       [](testing::NetworkBuilder& b) {
         b.dynamic_core(1);
         b.event_array(5, {10.0});
       },
       1,
       {"SLFRWD: Insufficient dynamic core@Increase DYSTOR setting on $EXECUTION statement"},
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
    if (std::string(c.what) == "work space") FLAGS.NextFreeRealCore = 3;  // two real words short
    int blocks = 0;
    testing::test_blocks().variables1 = [&] { ++blocks; };
    EXPECT_EQ(testing::exit_code_of(SLFRWD), c.exit_code);
    EXPECT_EQ(blocks, 0);
    testing::expect_boxes(printed(), c.texts, c.banners, c.references);
    if (c.exit_code == -1) {
      EXPECT_EQ(T(1), 100.0);
      EXPECT_EQ(GLOR.OUTINT, 0.0);
      EXPECT_EQ(GLOI.NLOOP, 1);
      EXPECT_EQ(GLOR.RELXCA, 1.0e10);
      EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
      EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
      EXPECT_TRUE(GLOC.SOLVER.blank());
    }
  }
}

// Two nodes and one GL need 5 integer words after the first free one (the
// masks between two spare words) and N + 3 real words: a core of exactly 6
// words runs; inside a cyclic solution SOLVER keeps its code.
TEST_F(ForwardDifference, CoreWithNoWordToSpareRunsAndCyclicCodeIsKept) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.dynamic_core(6);
  b.build();
  GLOC.SOLVER = "CYTH";
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(GLOR.TIMEO, 500.0);
  EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYTH");
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
}

}  // namespace
}  // namespace tna
