#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "store/messages.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/transient_run_fixture.h"
#include "thermal/forward_difference.h"
#include "thermal/modal.h"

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
    // DTIMEI is left at the limit of the balance, C / the derivatives
    // 4 sigma GR T^3 of the receiver's two radiated flows at the warmer end
    // of each, not the unlimited one of the start
    const double t1 = hot + 273.15, t2 = receiver + 273.15;
    EXPECT_NEAR(GLOR.DTIMEI, 0.95 / (4.0 * kStefan * (t1 * t1 * t1 + t2 * t2 * t2)), 1e-9);
  }
}

// The balance temperature (K) of one node with its partners held: the root of
// Q + sum GL (Tj - T) + sigma sum GR (Tj^4 - T^4), by Newton's method in long
// double from above (the flow is concave and falling in T, so the iterates
// stay above the root and come down to it).
struct Partner {
  double gl, gr, T;
};
long double balance_of(long double Q, const std::vector<Partner>& partners) {
  const long double sigma = kStefan;
  long double T = 1.0e4L;
  for (int pass = 0; pass < 200; ++pass) {
    long double f = Q, slope = 0.0L;
    for (const Partner& p : partners) {
      f += p.gl * (p.T - T) + sigma * p.gr * (std::pow(static_cast<long double>(p.T), 4) - T * T * T * T);
      slope += p.gl + 4.0L * sigma * p.gr * T * T * T;
    }
    T += f / slope;
  }
  return T;
}

// One radiating node of capacitance C with a load, joined to boundaries, run
// from its start to TIMEND. Every step is within the stability limit of the
// temperatures it spans: its length times GL + 4 sigma GR T^3 at the higher
// of the node's start and end stays within C (the radiator's step of 0.95 C /
// the secant sum was 1.9 times the limit and swung between 167 and 207 K for
// good; the heated node ended at -3.94 K from 300 K and at 82.02 K from 0 K).
// So the node comes to its balance from one side without passing it, never
// below absolute zero, and ends there. With TABS 273.15 the same in degrees.
TEST_F(ForwardDifference, RadiatingNodeStepsWithinTheLimitOfItsDerivativeToItsBalance) {
  struct Case {
    const char* what;
    double C, Q;
    std::vector<Partner> partners;  // kelvin
    double start, timend, outint, tabs;
  };
  const std::vector<Partner> radiator = {{0.1, 0.0, 293.0}, {0.0, 1.0, 3.0}};
  const std::vector<Partner> heated = {{0.0, 1.0, 0.0}};
  const Case cases[] = {{"radiator from 293 K", 100.0, 50.0, radiator, 293.0, 20000.0, 500.0, 0.0},
                        {"radiator from 0 K", 100.0, 50.0, radiator, 0.0, 20000.0, 500.0, 0.0},
                        {"radiator from 1000 K", 100.0, 50.0, radiator, 1000.0, 20000.0, 500.0, 0.0},
                        {"heated from 300 K", 1.0, 10.0, heated, 300.0, 50.0, 50.0, 0.0},
                        {"heated from 0 K", 1.0, 10.0, heated, 0.0, 50.0, 50.0, 0.0},
                        {"heated from 0 K, in degrees", 1.0, 10.0, heated, 0.0, 50.0, 50.0, 273.15},
                        {"heated from 300 K, in degrees", 1.0, 10.0, heated, 300.0, 50.0, 50.0, 273.15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    GLOR.TABS = c.tabs;
    testing::NetworkBuilder b;
    b.node(1, 'D', c.start - c.tabs, c.C).QI = c.Q;
    std::int32_t n = 1;
    for (const Partner& p : c.partners) {
      b.node(++n, 'B', p.T - c.tabs);
      if (p.gl > 0.0) b.gl(1, n, p.gl);
      if (p.gr > 0.0) b.gr(1, n, p.gr);
    }
    b.build();
    GLOR.TIMEND = c.timend;
    GLOR.OUTINT = c.outint;
    GLOR.RELXCA = 0.01;
    const double balance = static_cast<double>(balance_of(c.Q, c.partners));
    double before = c.start;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      const double after = T(1) + c.tabs, dt = GLOR.TIMEN - GLOR.TIMEO;
      const double span = std::max(before, after);
      double G = 0.0;
      for (const Partner& p : c.partners) G += p.gl + 4.0 * kStefan * p.gr * span * span * span;
      EXPECT_LE(dt * G, c.C * (1.0 + 1e-12)) << "step " << steps << " at " << GLOR.TIMEO;
      EXPECT_GE(after, 0.0) << "step " << steps;
      // from one side, never past the balance
      EXPECT_GE((after - balance) * (c.start - balance), -1e-9) << "step " << steps << ": " << after;
      EXPECT_LE(std::fabs(after - balance), std::fabs(before - balance) + 1e-9) << "step " << steps;
      before = after;
      ++steps;
    };
    ASSERT_TRUE(run()) << printed();
    EXPECT_NEAR(T(1) + c.tabs, balance, 1e-6);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// A node of C 100 J/K from 300 K loses heat to a sink at 3 K through one
// conductor, GL 1 or GR 1, that VARIABLES1 switches off for a while: in the
// steps it is off the node holds its temperature, and once it is on again
// the node cools on.
TEST_F(ForwardDifference, ConductorSwitchedByUserLogicCountsFromTheStepItIsSwitchedIn) {
  for (const bool radiative : {false, true}) {
    SCOPED_TRACE(radiative ? "GR" : "GL");
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 300.0, 100.0);
    b.node(2, 'B', 3.0);
    if (radiative) {
      b.gr(1, 2, 1.0);
    } else {
      b.gl(1, 2, 1.0);
    }
    b.build();
    GLOR.TABS = 0.0;
    GLOR.TIMEND = 1000.0;
    GLOR.OUTINT = 1000.0;
    Array1<Text<1>>& acts = radiative ? gar_radiativecondacts : gar_linearcondacts;
    bool on = true;
    testing::test_blocks().variables1 = [&] {
      on = !(GLOR.TIMEM > 300.0 && GLOR.TIMEM < 600.0);
      acts(1) = on ? "A" : "I";
    };
    double held = 300.0;  // the temperature the last step with the conductor on left
    int steps_off = 0, steps_on_again = 0;
    testing::test_blocks().variables2 = [&] {
      if (!on) {
        EXPECT_DOUBLE_EQ(T(1), held) << "at " << GLOR.TIMEN;
        ++steps_off;
      } else if (steps_off > 0) {
        ++steps_on_again;
      } else {
        held = T(1);
      }
    };
    ASSERT_TRUE(run()) << printed();
    EXPECT_GE(steps_off, 1);
    EXPECT_GE(steps_on_again, 1);
    EXPECT_LT(held, 300.0);
    EXPECT_LT(T(1), held);
  }
}

// C 100 J/K from 300 K radiating by GR 1 to a sink at 3 K: the exact cooling
// solves C dT/dt = -sigma (T^4 - 3^4) in closed form, t = C / sigma (F(300) -
// F(T)) with F(T) = (ln((T - a) / (T + a)) - 2 atan(T / a)) / 4a^3, a = 3,
// inverted here by bisection in long double. A forward difference within the
// limit maps a lower temperature to a lower one, so every step stays at or
// below the exact cooling, and above the sink (the method as documented took
// one step from 300 to 15 K, and from other starts past absolute zero).
TEST_F(ForwardDifference, CoolingNodeStaysBetweenItsSinkAndTheExactCooling) {
  GLOR.TABS = 0.0;
  testing::NetworkBuilder b;
  b.node(1, 'D', 300.0, 100.0);
  b.node(2, 'B', 3.0);
  b.gr(1, 2, 1.0);
  b.build();
  GLOR.TIMEND = 20000.0;
  GLOR.OUTINT = 500.0;
  const long double a = 3.0L, sigma = kStefan, C = 100.0L;
  const auto F = [&](long double T) { return (std::log((T - a) / (T + a)) - 2.0L * std::atan(T / a)) / (4.0L * a * a * a); };
  const auto exact = [&](double t) {
    long double lo = a * (1.0L + 1e-15L), hi = 300.0L;
    for (int k = 0; k < 200; ++k) {
      const long double mid = (lo + hi) / 2.0L;
      (C / sigma * (F(300.0L) - F(mid)) > t ? lo : hi) = mid;
    }
    return static_cast<double>((lo + hi) / 2.0L);
  };
  double before = 300.0;
  testing::test_blocks().variables2 = [&] {
    EXPECT_GT(T(1), 3.0);
    EXPECT_LE(T(1), before);
    EXPECT_LE(T(1), exact(GLOR.TIMEN) + 1e-9) << GLOR.TIMEN;
    before = T(1);
  };
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), exact(20000.0), 1.0);  // 30.850 K; first order in steps at the limit
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// A node without capacitance losing 1 W (QI -1) radiates by GR 1 to a node
// of C 1 J/K, which GR 1 joins to a boundary at 300 K, both from 0 K: the
// balance is T2^4 = 300^4 - 1 / sigma, T1^4 = T2^4 - 1 / sigma (299.6729 /
// 299.8366 K). The first step from absolute zero is taken again at the limit
// of the temperatures it reaches, after which the node without capacitance
// has a balance, and the run reaches it (the previous step ended the run
// with "Temperature > 1.0D10 detected" on the fourth root of a negative
// balance). Where the first steps end before node 2 brings 1 W (here they
// do so with outputs every 10 s too, the steps within the limit of the
// 300 K boundary's radiation), node 1 is held at absolute zero and a WARNING
// says so, once; joined to a sink at absolute zero alone it stays held to
// the end.
TEST_F(ForwardDifference, NodeWithoutCapacitanceWithoutABalanceIsHeldAtAbsoluteZero) {
  const long double sigma = kStefan;
  const long double t2 = std::sqrt(std::sqrt(81.0e8L - 1.0L / sigma));
  const long double t1 = std::sqrt(std::sqrt(t2 * t2 * t2 * t2 - 1.0L / sigma));
  const std::string held =
      "SLFRWD: Node without capacitance held at absolute zero@It loses more heat than its conductors bring to it "
      "there, so no temperature balances it@ Node 1 in main model";
  for (const double outint : {10.0, 0.01, 0.0}) {
    SCOPED_TRACE(outint);
    restart();
    GLOR.TABS = 0.0;
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0).QI = -1.0;
    b.node(2, 'D', 0.0, 1.0);
    b.node(3, 'B', outint > 0.0 ? 300.0 : 0.0);
    b.gr(1, 2, 1.0);
    b.gr(2, 3, 1.0);
    b.build();
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = outint > 0.0 ? outint : 100.0;
    GLOR.RELXCA = 1.0e-10;
    testing::test_blocks().variables2 = [&] {
      EXPECT_GE(T(1), 0.0);
      EXPECT_GE(T(2), 0.0);
    };
    ASSERT_TRUE(run()) << printed();
    if (outint == 0.0) {
      EXPECT_EQ(T(1), 0.0);
      EXPECT_EQ(T(2), 0.0);
    } else {
      EXPECT_NEAR(T(1), static_cast<double>(t1), 1e-9);
      EXPECT_NEAR(T(2), static_cast<double>(t2), 1e-9);
    }
    testing::expect_one_box(printed(), held, "WARNING", "(S7ARTH,   2)");
  }
}

// A radiating node with capacitance that loses more than its conductors
// bring at absolute zero (QI -100 W, GR 1 to a sink at 0 K, from 10 K) has no
// balance at or above it: the step within the limit goes below, and the run
// stops naming the node instead of printing it there.
TEST_F(ForwardDifference, NodeLosingMoreThanItsConductorsBringAtAbsoluteZeroStopsTheRun) {
  GLOR.TABS = 0.0;
  testing::NetworkBuilder b;
  b.node(1, 'D', 10.0, 1.0).QI = -100.0;
  b.node(2, 'B', 0.0);
  b.gr(1, 2, 1.0);
  b.build();
  int outputs = 0;
  testing::test_blocks().variables2 = [&] { ++outputs; };
  EXPECT_EQ(testing::exit_code_of(SLFRWD), 1);
  EXPECT_EQ(outputs, 0);
  EXPECT_EQ(T(1), 10.0);
  testing::expect_one_box(printed(),
                          "SLFRWD: Temperature below absolute zero@The node loses more heat than its conductors bring "
                          "to it at absolute zero@ Node 1 in main model",
                          "FATAL ERROR", "(S7DIFF,   2)");
}

// A random network of nodes with and without capacitance joined by GL and GR
// to each other, to a boundary at 300 K and to a sink at 3 K (TABS 0), with
// loads (some negative), and its steady state solved independently: Newton's
// method in long double on the heat balances of all free nodes, dense
// elimination, steps halved until the residual falls.
struct RandomNetwork {
  struct Conductor {
    int a, b;
    double value;
    bool radiative;
  };
  int free = 0;  // nodes 1..free; free + 1 the boundary at 300 K, free + 2 the sink at 3 K
  std::vector<double> C, Q;
  std::vector<Conductor> conductors;

  explicit RandomNetwork(unsigned seed) {
    std::mt19937_64 random(seed);
    const auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random); };
    free = 10 + static_cast<int>(random() % 11);
    const auto any = [&] { return 1 + static_cast<int>(random() % static_cast<unsigned>(free)); };
    C.assign(free + 3, 0.0);
    Q.assign(free + 3, 0.0);
    for (int i = 1; i <= free; ++i) {
      const bool arithmetic = random() % 5 == 0;
      C[i] = arithmetic ? 0.0 : uniform(0.5, 1.0);
      Q[i] = arithmetic ? uniform(0.0, 20.0) : uniform(-1.0, 50.0);
      // every node with capacitance reaches the warm boundary directly: no
      // mode slower than C / GL = 5 s
      if (!arithmetic) conductors.push_back({i, free + 1, uniform(0.2, 0.5), false});
      conductors.push_back({i, any(), uniform(0.01, 0.5), false});
      conductors.push_back({i, random() % 3 == 0 ? free + 2 : any(), uniform(0.05, 2.0), true});
    }
    std::erase_if(conductors, [](const Conductor& c) { return c.a == c.b; });
  }
  double boundary(int node) const { return node == free + 1 ? 300.0 : 3.0; }

  std::vector<long double> steady_state() const {
    const long double sigma = kStefan;
    const int n = free;
    std::vector<long double> T(n + 3, 300.0L);
    T[n + 1] = 300.0L;
    T[n + 2] = 3.0L;
    const auto residual = [&](const std::vector<long double>& t, std::vector<long double>& r) {
      r.assign(n + 1, 0.0L);
      for (int i = 1; i <= n; ++i) r[i] = Q[i];
      for (const Conductor& c : conductors) {
        const long double flow = c.radiative ? sigma * c.value * (std::pow(t[c.b], 4) - std::pow(t[c.a], 4))
                                             : c.value * (t[c.b] - t[c.a]);
        if (c.a <= n) r[c.a] += flow;
        if (c.b <= n) r[c.b] -= flow;
      }
      long double norm = 0.0L;
      for (int i = 1; i <= n; ++i) norm = std::max(norm, std::fabs(r[i]));
      return norm;
    };
    std::vector<long double> r, trial;
    long double norm = residual(T, r);
    for (int pass = 0; pass < 200 && norm > 1e-15L; ++pass) {
      std::vector<std::vector<long double>> J(n + 1, std::vector<long double>(n + 2, 0.0L));
      for (const Conductor& c : conductors) {
        const long double da = c.radiative ? 4.0L * sigma * c.value * std::pow(t_or(T, c.a), 3) : c.value;
        const long double db = c.radiative ? 4.0L * sigma * c.value * std::pow(t_or(T, c.b), 3) : c.value;
        // d(flow into a)/dTa = -da, /dTb = db
        if (c.a <= n) {
          J[c.a][c.a] -= da;
          if (c.b <= n) J[c.a][c.b] += db;
        }
        if (c.b <= n) {
          J[c.b][c.b] -= db;
          if (c.a <= n) J[c.b][c.a] += da;
        }
      }
      for (int i = 1; i <= n; ++i) J[i][n + 1] = -r[i];
      for (int k = 1; k <= n; ++k) {
        int p = k;
        for (int i = k + 1; i <= n; ++i)
          if (std::fabs(J[i][k]) > std::fabs(J[p][k])) p = i;
        std::swap(J[k], J[p]);
        for (int i = k + 1; i <= n; ++i) {
          const long double m = J[i][k] / J[k][k];
          for (int j = k; j <= n + 1; ++j) J[i][j] -= m * J[k][j];
        }
      }
      std::vector<long double> d(n + 1, 0.0L);
      for (int k = n; k >= 1; --k) {
        long double sum = J[k][n + 1];
        for (int j = k + 1; j <= n; ++j) sum -= J[k][j] * d[j];
        d[k] = sum / J[k][k];
      }
      for (long double share = 1.0L;; share /= 2.0L) {
        trial = T;
        for (int i = 1; i <= n; ++i) trial[i] = std::max(T[i] + share * d[i], T[i] / 2.0L);
        std::vector<long double> rt;
        const long double next = residual(trial, rt);
        if (next < norm || share < 1e-6L) {
          T = trial;
          r = rt;
          norm = next;
          break;
        }
      }
    }
    return T;
  }

 private:
  static long double t_or(const std::vector<long double>& T, int i) { return T[i]; }
};

// The sweep: random networks of 10 to 20 nodes (a fifth without capacitance,
// GL 0.01 to 0.5 W/K, GR 0.05 to 2, loads -1 to 50 W) from 0, 300 and
// 1000 K, run for 40 times their slowest time constant: no step prints a
// temperature below absolute zero or not a number, and every run ends at the
// independent steady state within 1e-6 K with no message.
TEST_F(ForwardDifference, RandomRadiatingNetworksReachTheirSteadyStateAboveAbsoluteZero) {
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    const RandomNetwork net(seed);
    const std::vector<long double> reference = net.steady_state();
    for (const double start : {0.0, 300.0, 1000.0}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " from " << start << " K");
      restart();
      GLOR.TABS = 0.0;
      testing::NetworkBuilder b;
      for (int i = 1; i <= net.free; ++i) b.node(i, 'D', start, net.C[i]).QI = net.Q[i];
      b.node(net.free + 1, 'B', 300.0);
      b.node(net.free + 2, 'B', 3.0);
      for (const RandomNetwork::Conductor& c : net.conductors) {
        if (c.radiative) b.gr(c.a, c.b, c.value);
        else b.gl(c.a, c.b, c.value);
      }
      b.build();
      GLOR.TIMEND = 200.0;
      GLOR.OUTINT = 200.0;
      GLOR.RELXCA = 1.0e-10;
      int wrong = 0;
      testing::test_blocks().variables2 = [&] {
        for (int i = 1; i <= net.free; ++i)
          if (!(T(i) >= 0.0) && wrong++ < 3) ADD_FAILURE() << "node " << i << " at " << T(i) << " K, " << GLOR.TIMEN;
      };
      ASSERT_TRUE(run()) << printed();
      for (int i = 1; i <= net.free; ++i)
        EXPECT_NEAR(T(i), static_cast<double>(reference[i]), 1e-6) << "node " << i;
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    }
  }
}

// A diffusion node driven past the limit and a node without capacitance or
// conductors carrying a load (moved by 1e20) each end the run under the
// kernel that found them.
TEST_F(ForwardDifference, TemperatureAboveTheLimitEndsTheRun) {
  enum Where { kDiffusion, kUnconnected };
  struct Case {
    Where where;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{kDiffusion, "SLFRWD: Temperature > 1.0E10 detected@ Node 7 in main model", "(S7DIFF,   1)"},
                        Case{kUnconnected, "SLFRWD: Temperature > 1.0D10 detected@ Node 7 in main model",
                             "(S7ARTH,   1)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', -273.15);
    testing::NetworkNode& n = b.node(7, 'D', 100.0, c.where == kDiffusion ? 1000.0 : 0.0);
    n.QI = c.where == kDiffusion ? 1.0e15 : 1.0;
    if (c.where == kDiffusion) b.gl(1, 7, 10.0);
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

// Three nodes without capacitance tied by GL 1e9 W/K reach a boundary at 0
// and a node of C 100 J/K (from 0, itself joined to the boundary by GL 1) by
// GL 1e-3 W/K each, the last one heated by 1 W: they act as one node at
// (1e-3 T1 + 1) / 2e-3 = 500 + T1 / 2. Sweeps that move one node at a time
// close in on that by about 1e-12 of the distance a sweep, and left the chain
// 500 K off with only the RELXCA WARNING at the end. Under SLFRWD and SLMODE
// the chain is now at its balance within RELXCA after every step; where
// NLOOP allows a single pass it is not, and a FAILURE says so once.
TEST_F(ForwardDifference, TiedNodesWithoutCapacitanceReachTheirJointBalance) {
  struct Case {
    const char* solution;
    void (*run)();
    std::int32_t nloop;
    bool balanced;
  };
  for (const Case& c : {Case{"SLFRWD", SLFRWD, 100, true}, Case{"SLFRWD", SLFRWD, 1, false},
                        Case{"SLMODE", SLMODE, 100, true}, Case{"SLMODE", SLMODE, 0, false}}) {
    SCOPED_TRACE(std::string(c.solution) + " NLOOP " + std::to_string(c.nloop));
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 100.0);
    b.node(2, 'D', 0.0);
    b.node(3, 'D', 0.0);
    b.node(4, 'D', 0.0).QI = 1.0;
    b.node(5, 'B', 0.0);
    b.node(6, 'D', 50.0, 100.0);  // SLMODE's second mode
    b.gl(1, 5, 1.0);
    b.gl(6, 5, 1.0);
    b.gl(2, 5, 1.0e-3);
    b.gl(2, 3, 1.0e9);
    b.gl(3, 4, 1.0e9);
    b.gl(4, 1, 1.0e-3);
    b.dynamic_core(400);
    b.build();
    GLOI.NLOOP = c.nloop;
    GLOR.RELXCA = 1.0e-6;
    GLOR.DTIMEI = 10.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 10.0;
    GLOR.DTPMAX = 1.0e38;
    double worst = 0.0;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      const double balance = 500.0 + T(b.index(1)) / 2.0;
      for (std::int32_t i = 2; i <= 4; ++i) worst = std::max(worst, std::fabs(T(b.index(i)) - balance));
    };
    EXPECT_EQ(testing::exit_code_of(c.run), -1) << printed();
    EXPECT_GT(steps, 0);
    const std::size_t boxes =
        testing::boxes_with(printed(), "Nodes without capacitance not in balance within NLOOP passes").size();
    if (c.balanced) {
      EXPECT_LE(worst, 1.0e-6) << printed();
      EXPECT_EQ(boxes, 0u) << printed();
      EXPECT_EQ(failure_count(), 0);
    } else {
      EXPECT_GT(worst, 1.0) << printed();
      EXPECT_EQ(boxes, 1u) << printed();
      EXPECT_EQ(failure_count(), 1);
    }
  }
}


// Two nodes without capacitance from absolute zero: node 4 takes the load Q
// and passes it through GL g to node 5, which radiation alone holds (GR 1 to
// absolute zero), so at balance sigma T5^4 = Q and T4 = T5 + Q / g. The
// sweeps raise the pair by Q / g a pass, and the joint correction from there,
// along slopes of radiation that all but vanish, ran to 1e10 K and beyond:
// under both solutions each step ends at the closed form, with nothing
// passing the temperature limit on the way.
TEST_F(ForwardDifference, NodesHeldByRadiationAloneFromAbsoluteZeroSettleAtTheirBalance) {
  struct Solution {
    const char* name;
    void (*run)();
  };
  struct Case {
    double q, g;
  };
  for (const Solution& s : {Solution{"SLFRWD", SLFRWD}, Solution{"SLMODE", SLMODE}}) {
    for (const Case& c : {Case{100.0, 1.0e3}, Case{1.0e4, 1.0e6}, Case{1.0, 1.0e2}}) {
      SCOPED_TRACE(std::string(s.name) + " Q " + std::to_string(c.q) + " g " + std::to_string(c.g));
      restart();
      testing::NetworkBuilder b;
      b.node(1, 'D', 0.0, 1.0);
      b.node(2, 'D', 0.0, 2.0);
      b.node(3, 'B', 0.0);
      b.node(4, 'D', 0.0).QI = c.q;
      b.node(5, 'D', 0.0);
      b.gl(1, 2, 1.0);
      b.gl(1, 3, 1.0);
      b.gl(4, 5, c.g);
      b.gr(5, 3, 1.0);
      b.build();
      GLOR.TABS = 0.0;
      GLOR.RELXCA = 1.0e-6;
      GLOR.TIMEND = 10.0;
      GLOR.OUTINT = 1.0;
      GLOR.DTIMEI = 1.0;
      GLOR.DTMIN = 0.0;
      GLOR.DTMAX = 1.0e38;
      GLOR.DTPMAX = 1.0e10;
      const double T5 = std::sqrt(std::sqrt(c.q / kStefan)), T4 = T5 + c.q / c.g;
      int steps = 0;
      testing::test_blocks().variables2 = [&] {
        ++steps;
        EXPECT_NEAR(T(4), T4, 1.0e-6) << steps;
        EXPECT_NEAR(T(5), T5, 1.0e-6) << steps;
      };
      EXPECT_EQ(testing::exit_code_of(s.run), -1) << printed();
      EXPECT_GT(steps, 0);
      EXPECT_EQ(failure_count(), 0) << printed();
    }
  }
}

// Nodes 5 and 6 without capacitance are joined by GL 1e3 and reach the rest
// through GL 1 alone, so their sweeps close in by 1/1001 a pass and a last
// change within RELXCA leaves them about 1000 RELXCA off their joint balance
// (T5 = 300 + Q, T6 = T5 + Q / 1e3). Beside them a pair held by radiation
// alone sees a boundary a rounding below absolute zero, as a modal node's sum
// may leave one: the pair's correction, along slopes of 1e-206 W/K, ran to
// 1e138 K and was refused, and with it the whole block's, and the run took
// the sweeps' last change for balance. Each step now ends at the closed form.
TEST_F(ForwardDifference, PairBesideNodesRadiatingFromBelowAbsoluteZeroEndsAtItsJointBalance) {
  struct Solution {
    const char* name;
    void (*run)();
  };
  for (const Solution& s : {Solution{"SLFRWD", SLFRWD}, Solution{"SLMODE", SLMODE}}) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', 300.0);
    b.node(2, 'B', -1.0e-15);
    b.node(3, 'B', 0.0);
    b.node(4, 'D', 0.0, 1.0);
    b.node(5, 'D', 0.0);
    b.node(6, 'D', 0.0).QI = 100.0;
    b.node(7, 'D', 0.0);
    b.node(8, 'D', 0.0);
    b.node(9, 'D', 0.0, 2.0);
    b.gl(4, 1, 1.0);
    b.gl(4, 9, 1.0);
    b.gl(5, 1, 1.0);
    b.gl(5, 6, 1.0e3);
    b.gr(7, 2, 1.0);
    b.gl(7, 8, 0.1);
    b.gr(8, 3, 1.0);
    b.build();
    GLOR.TABS = 0.0;
    GLOI.NLOOP = 100000;
    GLOR.RELXCA = 1.0e-6;
    GLOR.TIMEND = 3.0;
    GLOR.OUTINT = 1.0;
    GLOR.DTIMEI = 0.5;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 0.5;
    GLOR.DTPMAX = 1.0e10;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      EXPECT_NEAR(T(5), 400.0, 1.0e-6) << steps;
      EXPECT_NEAR(T(6), 400.1, 1.0e-6) << steps;
      EXPECT_GE(T(7), 0.0) << steps;
      EXPECT_LT(T(7), 1.0e-6) << steps;
    };
    EXPECT_EQ(testing::exit_code_of(s.run), -1) << printed();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(failure_count(), 0) << printed();
  }
}

}  // namespace
}  // namespace tna
