#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "boundary/heaters.h"
#include "boundary/heaters_update.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/transient_run_fixture.h"
#include "thermal/gear.h"
#include "thermal/gear_corrector.h"
#include "thermal/gear_history.h"

namespace tna {
namespace {

using testing::kStefan;

struct Solution {
  const char* name;
  void (*run)();
  std::int32_t nloop;
};
const Solution kSolutions[] = {{"SLGEAR", SLGEAR, 10}, {"SLGRDJ", SLGRDJ, 200}};

// An output: its time and the temperatures of the first nodes.
struct Output {
  double t;
  double T1, T2;
};

// A run from 0 to 5 s with outputs every 0.5 s, variable steps from 1e-3
// within 1e-9 and 0.25, TABS 0.
class Gear : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    GLOR.TIMEND = 5.0;
    GLOR.OUTINT = 0.5;
    GLOR.DTIMEI = 1.0e-3;
    GLOR.DTMIN = 1.0e-9;
    GLOR.DTMAX = 0.25;
    GLOR.RELXCA = 1.0e-8;
    GLOI.NLOOP = 10;
    GLOR.TABS = 0.0;
  }

  // Runs the solution to its end; false when it ended the process.
  static bool run(const Solution& s) { return testing::exit_code_of(s.run) == -1; }
  // Records every OUTPUTS call.
  std::vector<Output>& record_outputs() {
    outputs_.clear();
    testing::test_blocks().outputs = [this] {
      outputs_.push_back({GLOR.TIMEN, T(1), FLAGS.NumThermalNodes >= 2 ? T(2) : 0.0});
    };
    return outputs_;
  }
  // Counts the accepted steps.
  int& count_steps() {
    steps_ = 0;
    testing::test_blocks().variables2 = [this] { ++steps_; };
    return steps_;
  }

 private:
  std::vector<Output> outputs_;
  int steps_ = 0;
};

// C 1, GL 1 to a boundary at 1, from 2: T = 1 + exp(-t).
void build_decay(double T0 = 2.0) {
  testing::NetworkBuilder b;
  b.node(1, 'D', T0, 1.0);
  b.node(2, 'B', 1.0);
  b.gl(1, 2, 1.0);
  b.build();
}

// Outputs at 0, 0.5, ..., 5 (interpolated, not stepped onto), each within
// 1e-4 of 1 + exp(-t); the run ends at TIMEND with the work space given back.
TEST_F(Gear, DecayingNodeFollowsTheExponentialAtEveryOutput) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    build_decay();
    FLAGS.NextFreeRealCore = 3;
    GLOI.NLOOP = s.nloop;
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_EQ(outputs.size(), 11u);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      EXPECT_NEAR(outputs[k].t, 0.5 * k, 1e-12);
      EXPECT_NEAR(outputs[k].T1, 1.0 + std::exp(-outputs[k].t), 1e-4) << "at " << outputs[k].t;
    }
    EXPECT_NEAR(T(1), 1.0 + std::exp(-5.0), 1e-4);
    EXPECT_EQ(T(2), 1.0);
    EXPECT_EQ(GLOR.TIMEO, 5.0);
    EXPECT_EQ(GLOR.TIMEN, 5.0);
    EXPECT_EQ(GLOR.TIMEM, 5.0);
    EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
    EXPECT_EQ(GLOC.MODULE.trimmed(), s.name);
    EXPECT_TRUE(GLOC.SOLVER.blank());
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}


// A conductor between a node and the node tied to it joins the node to
// itself: it carries no heat, and neither corrector may let it slow the
// node (a diagonal that counted it would shrink every correction a
// millionfold and stop the run). The node follows 1 + exp(-t) as alone.
TEST_F(Gear, ConductorBetweenTiedNodesCarriesNoHeat) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 2.0, 1.0);
    b.node(2, 'B', 1.0);
    b.node(3, 'D', 2.0, 0.0);
    b.gl(1, 2, 1.0);
    b.gl(1, 3, 1.0e6);
    b.tie(1, {3});
    b.build();
    GLOI.NLOOP = s.nloop;
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_EQ(outputs.size(), 11u);
    for (const Output& o : outputs) EXPECT_NEAR(o.T1, 1.0 + std::exp(-o.t), 1e-4) << "at " << o.t;
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}


// Other networks with an exact solution, under both solutions: a node without
// capacitance between the diffusion node and the boundary (solved within the
// same system: GL 2 + 2 in series act as GL 1), the load of a GF conductor
// received from the boundary (one sent to a second boundary counts nothing),
// and a black body cooling by GR 0.01 to absolute zero, TABS 273.15.
TEST_F(Gear, NetworksWithExactSolutionsAreFollowed) {
  enum Network { kArithmetic, kFluidic, kRadiating };
  for (const Solution& s : kSolutions) {
    for (const Network n : {kArithmetic, kFluidic, kRadiating}) {
      SCOPED_TRACE(s.name);
      SCOPED_TRACE(n);
      restart();
      GLOI.NLOOP = s.nloop;
      testing::NetworkBuilder b;
      std::function<double(double)> exact = [](double t) { return 1.0 + std::exp(-t); };
      if (n == kArithmetic) {
        b.node(1, 'D', 2.0, 1.0);
        b.node(2, 'D', 1.5, 0.0);
        b.node(3, 'B', 1.0);
        b.gl(1, 2, 2.0);
        b.gl(2, 3, 2.0);
      } else if (n == kFluidic) {
        b.node(1, 'D', 2.0, 1.0);
        b.node(2, 'B', 1.0);
        b.node(3, 'B', 100.0);
        b.gf(2, 1, 1.0);
        b.gf(1, 3, 5.0);
      } else {
        b.node(1, 'D', 1000.0 - 273.15, 1000.0);
        b.node(2, 'B', -273.15);
        b.gr(1, 2, 0.01);
        GLOR.TABS = 273.15;
        GLOR.TIMEND = 500.0;
        GLOR.OUTINT = 50.0;
        GLOR.DTMAX = 50.0;
        GLOR.DTIMEI = 1.0;
        exact = [](double t) { return std::pow(1.0e-9 + 3.0 * kStefan * 0.01 * t / 1000.0, -1.0 / 3.0) - 273.15; };
      }
      b.build();
      std::vector<Output>& outputs = record_outputs();
      ASSERT_TRUE(run(s)) << printed();
      ASSERT_EQ(outputs.size(), 11u);
      for (const Output& o : outputs) {
        EXPECT_NEAR(o.T1, exact(o.t), 1e-4 * std::fabs(exact(o.t))) << "at " << o.t;
        if (n == kArithmetic) {
          EXPECT_NEAR(o.T2, (o.T1 + 1.0) / 2.0, 1e-7) << "at " << o.t;
        }
      }
    }
  }
}

// A pair of nodes without capacitance tied by GL 10 and held by radiation
// alone (GR 1e-4 from a heated node of C 1, GR 1e-4 to space at 0 K), from
// absolute zero: there the Newton matrix of the pair is its tie alone, and
// singular; warm, it keeps no digit of radiation's slopes against the tie.
// The heated node (300 W, GL 1 to space) follows 300 (1 - exp(-t)) within
// what the pair takes from it (at most 0.046 W), and at every accepted step
// the pair lies within RELXCA of its balance with it (solved here by
// Newton's method in long double). A pair tied to nothing else is singular,
// and SLGEAR's corrector says so at once.
TEST_F(Gear, PairHeldByRadiationAloneFollowsItsBalanceFromAbsoluteZero) {
  for (const Solution& s : kSolutions) {
    for (const bool floating : {false, true}) {
      if (floating && s.run != SLGEAR) continue;
      SCOPED_TRACE(s.name);
      SCOPED_TRACE(floating ? "floating pair" : "pair held by radiation");
      restart();
      GLOI.NLOOP = 200;
      GLOR.RELXCA = 1.0e-6;
      constexpr double kG = 10.0, kR = 1.0e-4;
      testing::NetworkBuilder b;
      b.node(1, 'D', 0.0, 1.0).QI = floating ? 0.0 : 300.0;
      b.node(2, 'B', 0.0);
      b.node(3, 'D', 0.0, 0.0);
      b.node(4, 'D', 0.0, 0.0);
      b.gl(1, 2, 1.0);
      b.gl(3, 4, kG);
      if (!floating) {
        b.gr(1, 3, kR);
        b.gr(4, 2, kR);
      }
      b.build();
      double worst = 0.0;
      int steps = 0;
      testing::test_blocks().variables2 = [&] {
        ++steps;
        using LD = long double;
        const LD s4 = LD(kStefan) * kR, T1 = T(1), T1_4 = T1 * T1 * T1 * T1;
        LD x3 = T1, x4 = T1;
        for (int k = 0; k < 100; ++k) {
          const LD f3 = s4 * (T1_4 - x3 * x3 * x3 * x3) + kG * (x4 - x3), f4 = kG * (x3 - x4) - s4 * x4 * x4 * x4 * x4;
          const LD a = -4 * s4 * x3 * x3 * x3 - kG, d = -kG - 4 * s4 * x4 * x4 * x4, det = a * d - kG * kG;
          x3 -= (f3 * d - kG * f4) / det;
          x4 -= (a * f4 - kG * f3) / det;
        }
        worst = std::max({worst, static_cast<double>(std::fabs(T(3) - x3)), static_cast<double>(std::fabs(T(4) - x4))});
      };
      std::vector<Output>& outputs = record_outputs();
      if (floating) {
        EXPECT_FALSE(run(s));
        EXPECT_NE(printed().find("Singular submatrix"), std::string::npos) << printed();
        EXPECT_EQ(steps, 0);
        continue;
      }
      ASSERT_TRUE(run(s)) << printed();
      EXPECT_GT(steps, 0);
      EXPECT_LE(worst, GLOR.RELXCA);
      ASSERT_EQ(outputs.size(), 11u);
      for (const Output& o : outputs) EXPECT_NEAR(o.T1, 300.0 * (1.0 - std::exp(-o.t)), 0.05) << "at " << o.t;
      EXPECT_GT(T(3), 200.0);
    }
  }
}

// The first attempt is DTIMEI long and starts from the start temperatures
// (no prediction); the first accepted step, DTIMEI or shorter where the error
// test retried it, is the backward-Euler step of its length.
TEST_F(Gear, FirstStepIsBackwardEuler) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    build_decay();
    GLOI.NLOOP = s.nloop;
    std::vector<double> first_pass;  // T at the corrector's first pass of each attempt
    double first_attempt = 0.0;
    testing::test_blocks().variables1 = [&] {
      if (GLOI.LOOPCT == 1 && GLOR.TIMEN > GLOR.TIMEO) {
        if (first_pass.empty()) first_attempt = GLOR.TIMEN - GLOR.TIMEO;
        first_pass.push_back(T(1));
      }
    };
    double first_step = 0.0, first_t = -1.0;
    testing::test_blocks().variables2 = [&] {
      if (first_t < 0.0) {
        first_t = T(1);
        first_step = GLOR.TIMEN - GLOR.TIMEO;
      }
    };
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_FALSE(first_pass.empty());
    EXPECT_EQ(first_pass[0], 2.0);
    EXPECT_DOUBLE_EQ(first_attempt, 1.0e-3);
    EXPECT_LE(first_step, 1.0e-3);
    EXPECT_NEAR(first_t, (2.0 / first_step + 1.0) / (1.0 / first_step + 1.0), GLOR.RELXCA);
  }
}

// A stiff pair, C 1e-3 and 1 joined by G 1, the second by G 1 to a boundary
// at 0 (eigenvalues -0.999998 and -1001.000999): the implicit steps grow far
// beyond the fast time constant and stay within 1e-3 of the exact solution.
TEST_F(Gear, StiffPairIsFollowedWithFewSteps) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 2.0, 1.0e-3);
  b.node(2, 'D', 1.0, 1.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(2, 3, 1.0);
  b.build();
  GLOR.TIMEND = 10.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = 1.0e-4;
  GLOR.DTMAX = 1.0;
  GLOR.RELXCA = 1.0e-6;
  std::vector<Output>& outputs = record_outputs();
  int& steps = count_steps();
  ASSERT_TRUE(run(kSolutions[0])) << printed();
  // x' = A x with A = [[-1000, 1000], [1, -2]]; for distinct eigenvalues
  // exp(At) = (l1 e2 - l2 e1) / (l1 - l2) I + (e1 - e2) / (l1 - l2) A.
  const double a11 = -1000.0, a12 = 1000.0, a21 = 1.0, a22 = -2.0;
  const double mean = (a11 + a22) / 2.0, root = std::sqrt(mean * mean - (a11 * a22 - a12 * a21));
  const double l1 = mean + root, l2 = mean - root;
  ASSERT_EQ(outputs.size(), 11u);
  for (const Output& o : outputs) {
    const double e1 = std::exp(l1 * o.t), e2 = std::exp(l2 * o.t);
    const double p = (l1 * e2 - l2 * e1) / (l1 - l2), q = (e1 - e2) / (l1 - l2);
    EXPECT_NEAR(o.T1, p * 2.0 + q * (a11 * 2.0 + a12 * 1.0), 1e-3) << "at " << o.t;
    EXPECT_NEAR(o.T2, p * 1.0 + q * (a21 * 2.0 + a22 * 1.0), 1e-3) << "at " << o.t;
  }
  EXPECT_LT(steps, 200);
  EXPECT_GT(steps, 10);
}

// A first step far longer than the network's time constants (DTIMEI 5 s,
// the whole run): its change from the start is the local error's measure,
// so it is retried shorter until that is within 10 RELXCA, and later steps
// answer to the change from their prediction in the same way. The stiff
// pair under SLGEAR and the decaying node under SLGRDJ then stay within 10
// RELXCA times their largest temperature of the exact solution at every
// output, and nearer at the smaller RELXCA. (A step of 5 s accepted at once
// puts the decaying node 0.16 K off.)
TEST_F(Gear, OversizedFirstStepIsRetriedUntilItsErrorIsWithinTolerance) {
  struct Case {
    const Solution& solution;
    bool pair;  // the stiff pair, else the decaying node
  };
  const Case cases[] = {{kSolutions[0], true}, {kSolutions[1], false}};
  // x' = A x for the pair, A = [[-1000, 1000], [1, -2]], from (2, 1):
  // exp(At) = (l1 e2 - l2 e1) / (l1 - l2) I + (e1 - e2) / (l1 - l2) A.
  const auto pair_exact = [](double t, int node) {
    const double a11 = -1000.0, a12 = 1000.0, a21 = 1.0, a22 = -2.0;
    const double mean = (a11 + a22) / 2.0, root = std::sqrt(mean * mean - (a11 * a22 - a12 * a21));
    const double l1 = mean + root, l2 = mean - root;
    const double e1 = std::exp(l1 * t), e2 = std::exp(l2 * t);
    const double p = (l1 * e2 - l2 * e1) / (l1 - l2), q = (e1 - e2) / (l1 - l2);
    return node == 1 ? p * 2.0 + q * (a11 * 2.0 + a12 * 1.0) : p * 1.0 + q * (a21 * 2.0 + a22 * 1.0);
  };
  for (const Case& c : cases) {
    double worst[2] = {0.0, 0.0};
    const double tolerances[2] = {1.0e-4, 1.0e-6};
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(std::string(c.solution.name) + " at RELXCA " + std::to_string(tolerances[k]));
      restart();
      if (c.pair) {
        testing::NetworkBuilder b;
        b.node(1, 'D', 2.0, 1.0e-3);
        b.node(2, 'D', 1.0, 1.0);
        b.node(3, 'B', 0.0);
        b.gl(1, 2, 1.0);
        b.gl(2, 3, 1.0);
        b.build();
      } else {
        build_decay();
      }
      GLOI.NLOOP = c.solution.nloop;
      GLOR.DTIMEI = 5.0;
      GLOR.DTMAX = 5.0;
      GLOR.DTMIN = 0.0;
      GLOR.RELXCA = tolerances[k];
      std::vector<Output>& outputs = record_outputs();
      ASSERT_TRUE(run(c.solution)) << printed();
      ASSERT_EQ(outputs.size(), 11u);
      for (const Output& o : outputs) {
        const double exact1 = c.pair ? pair_exact(o.t, 1) : 1.0 + std::exp(-o.t);
        worst[k] = std::max(worst[k], std::fabs(o.T1 - exact1));
        if (c.pair) worst[k] = std::max(worst[k], std::fabs(o.T2 - pair_exact(o.t, 2)));
      }
      EXPECT_LE(worst[k], 10.0 * tolerances[k] * 2.0);
    }
    EXPECT_LT(worst[1], worst[0]) << c.solution.name;
  }
}


// Fixed steps (DTIMEI = DTMIN = DTMAX = 1 s, RELXCA 1e-3) on networks whose
// time constants allow them: a node of C 100 heated by QI 5 or 500 W through
// GL 1 to a boundary at its start, 300 K (TABS 0, or 273.15 with the node
// at 26.85), T = 300 + QI (1 - exp(-t / 100)); and the node joined through
// a node without capacitance (GL 0.02 to it, GL 0.05 from it, 1 / 70 W/K in
// series) to a boundary at 3 K instead, from 300 K with 5 W, whose start is
// out of balance. Each run reaches TIMEND in its ten steps, every output
// within 10 RELXCA (T + TABS) of the exact solution. The first step's error,
// h^2 T'' / 2 = 2.5e-4 K at 5 W, was once measured by its whole change in
// kelvin (weights of 1) and every such run stopped at DTMIN. With DTMIN 0
// the same runs take no more steps. The bare node at 5 W also in ten fixed
// steps of 200 s, twice its time constant: each step's error, 0.2 of the
// distance still to go (0.99 K in the first), is a third of the allowed 3 K,
// though h (f1 - f0) / 2 measures 3.3 K there.
TEST_F(Gear, FixedStepsRunToTheEndWithinTolerance) {
  struct Case {
    double load, tabs;
    bool insulated;
    double step;
  };
  const Case cases[] = {{5.0, 0.0, false, 1.0},    {500.0, 0.0, false, 1.0}, {5.0, 273.15, false, 1.0},
                        {500.0, 273.15, false, 1.0}, {5.0, 0.0, true, 1.0},    {5.0, 0.0, false, 200.0}};
  for (const Solution& s : kSolutions) {
    for (const Case& c : cases) {
      for (const double dtmin : {c.step, 0.0}) {
        if (dtmin == 0.0 && c.step != 1.0) continue;
        SCOPED_TRACE(std::string(s.name) + " QI " + std::to_string(c.load) + " TABS " + std::to_string(c.tabs) +
                     (c.insulated ? " insulated" : "") + " step " + std::to_string(c.step) + " DTMIN " +
                     std::to_string(dtmin));
        restart();
        testing::NetworkBuilder b;
        b.node(1, 'D', 300.0 - c.tabs, 100.0).QI = c.load;
        b.node(2, 'B', (c.insulated ? 3.0 : 300.0) - c.tabs);
        if (c.insulated) {
          b.node(3, 'D', 300.0 - c.tabs, 0.0);
          b.gl(1, 3, 0.02);
          b.gl(3, 2, 0.05);
        } else {
          b.gl(1, 2, 1.0);
        }
        b.build();
        GLOR.TABS = c.tabs;
        GLOI.NLOOP = 100;
        GLOR.RELXCA = 1.0e-3;
        GLOR.DTIMEI = GLOR.DTMAX = c.step;
        GLOR.DTMIN = dtmin;
        GLOR.TIMEND = 10.0 * c.step;
        GLOR.OUTINT = c.step;
        const double G = c.insulated ? 1.0 / 70.0 : 1.0, sink = c.insulated ? 3.0 : 300.0;
        const auto exact = [&](double t) {
          const double balance = sink + c.load / G;
          return balance + (300.0 - balance) * std::exp(-G * t / 100.0);
        };
        std::vector<Output>& outputs = record_outputs();
        int& steps = count_steps();
        ASSERT_TRUE(run(s)) << printed();
        EXPECT_EQ(steps, 10);
        ASSERT_EQ(outputs.size(), 11u);
        for (const Output& o : outputs) {
          const double T = exact(o.t);
          EXPECT_NEAR(o.T1 + c.tabs, T, 10.0 * GLOR.RELXCA * T) << "at " << o.t;
        }
        EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      }
    }
  }
}

// A node with capacitance glued to a sensor without capacitance: the first
// step's error is that of the node's own course, measured from the sensor's
// balance with the start, and the next step predicts the sensor following
// the node. The cell (C 1000 from 300 K, GL 8 to 290 K, T = 290 + 10
// exp(-0.008 t)) in fixed steps of 10 s: the backward-Euler first step lands
// 0.0281 K (9.39e-5 of its 299.26 K) off the exact one, so it stands where
// 10 RELXCA is 1e-4 and the run stops at DTMIN where it is 8e-5, whatever
// the sensor's tie; each run with a sensor prints the cell as the run
// without one does, within 0.2 K of the exact course (0.14 K off at 100 s
// at RELXCA 1e-3), the sensor on the cell. With
// the sensor measured where the step left it, a tie of 1e6 W/K read the
// first step's error as hundreds of kelvin and stopped even at RELXCA 1e-3;
// and with the ring holding it there from the start, the second step read
// the sensor's whole move as its error (12 times the cell's).
TEST_F(Gear, FirstStepOfANodeGluedToASensorIsJudgedByItsOwnError) {
  for (const double relxca : {1.0e-3, 1.0e-5, 8.0e-6}) {
    std::vector<Output> alone;
    for (const double tie : {0.0, 1.0e3, 1.0e6, 1.0e10}) {
      SCOPED_TRACE("tie " + std::to_string(tie) + " RELXCA " + std::to_string(relxca));
      restart();
      testing::NetworkBuilder b;
      b.node(1, 'D', 300.0, 1000.0);
      b.node(3, 'B', 290.0);
      b.gl(1, 3, 8.0);
      if (tie > 0.0) {
        b.node(2, 'D', 300.0, 0.0);
        b.gl(1, 2, tie);
      }
      b.build();
      GLOI.NLOOP = 200;
      GLOR.RELXCA = relxca;
      GLOR.DTIMEI = GLOR.DTMIN = GLOR.DTMAX = 10.0;
      GLOR.TIMEND = 600.0;
      GLOR.OUTINT = 100.0;
      std::vector<Output>& outputs = record_outputs();
      const int code = testing::exit_code_of(SLGEAR);
      if (relxca < 1.0e-5) {
        EXPECT_EQ(code, 1);
        EXPECT_EQ(outputs.size(), 1u);
        EXPECT_NE(printed().find("SLGEAR: Required timestep is less than DTMIN"), std::string::npos) << printed();
        continue;
      }
      EXPECT_EQ(code, -1) << printed();
      if (tie == 0.0) alone = outputs;
      ASSERT_EQ(outputs.size(), 7u);
      ASSERT_EQ(alone.size(), 7u);
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        const Output& o = outputs[k];
        EXPECT_NEAR(o.T1, 290.0 + 10.0 * std::exp(-0.008 * o.t), 0.2) << "at " << o.t;
        EXPECT_NEAR(o.T1, alone[k].T1, relxca) << "at " << o.t;
        if (tie > 0.0) {
          EXPECT_NEAR(o.T2, o.T1, relxca) << "at " << o.t;
        }
      }
    }
  }
}

// The pack of four cells (C 1000 from 298 K, 0.5 W each, a row joined by
// GL 1.5) in an enclosure (C 4000, GL 0.3 from each cell, GL 2 to 298 K),
// each cell through GL 8 to a pad without capacitance glued by 1e4 W/K to a
// cold plate (C 1500, GL 50 to 293 K coolant, 0.5 to the enclosure, 25 to a
// heater film of C 30), sensors without capacitance tied to cell 1 by 1e6
// and to cell 4 by 1e5 W/K; RELXCA 1e-3. In fixed steps of 2, 5, 10 and 30
// s (the first step once stopped at DTMIN at each) it runs to the end; at
// 10 s under either corrector every output is within 0.05 K of the exact
// solution (the network's matrix exponential, which Radau meets within
// 1e-10 K), the sensors on their cells.
TEST_F(Gear, GluedBatteryPackRunsInFixedStepsNearItsExactSolution) {
  // t, a cell (all four alike), the enclosure, the plate, the film.
  const double exact[][5] = {{150, 295.834498, 297.901105, 294.222322, 294.228420},
                             {300, 294.579574, 297.721298, 293.686168, 293.689106},
                             {600, 293.669742, 297.325115, 293.296900, 293.297617},
                             {900, 293.440636, 296.980977, 293.198015, 293.198214},
                             {1200, 293.372259, 296.708463, 293.167905, 293.167976},
                             {1800, 293.328745, 296.336602, 293.148043, 293.148066}};
  for (const Solution& s : kSolutions) {
    for (const double step : {2.0, 5.0, 10.0, 30.0}) {
      SCOPED_TRACE(std::string(s.name) + " step " + std::to_string(step));
      restart();
      testing::NetworkBuilder b;
      for (int i = 1; i <= 4; ++i) b.node(i, 'D', 298.0, 1000.0).QI = 0.5;
      b.node(5, 'D', 298.0, 4000.0);
      for (int i = 6; i <= 9; ++i) b.node(i, 'D', 298.0, 0.0);
      b.node(10, 'D', 298.0, 1500.0);
      b.node(11, 'D', 298.0, 30.0);
      b.node(12, 'D', 298.0, 0.0);
      b.node(13, 'D', 298.0, 0.0);
      b.node(14, 'B', 298.0);
      b.node(15, 'B', 293.0);
      for (int i = 1; i <= 3; ++i) b.gl(i, i + 1, 1.5);
      for (int i = 1; i <= 4; ++i) {
        b.gl(i, 5, 0.3);
        b.gl(i, 5 + i, 8.0);
        b.gl(5 + i, 10, 1.0e4);
      }
      b.gl(5, 14, 2.0);
      b.gl(10, 15, 50.0);
      b.gl(10, 5, 0.5);
      b.gl(10, 11, 25.0);
      b.gl(12, 1, 1.0e6);
      b.gl(13, 4, 1.0e5);
      b.build();
      GLOI.NLOOP = 200;
      GLOR.RELXCA = 1.0e-3;
      GLOR.DTIMEI = GLOR.DTMIN = GLOR.DTMAX = step;
      GLOR.TIMEND = 1800.0;
      GLOR.OUTINT = 150.0;
      std::vector<std::vector<double>> rows;
      testing::test_blocks().outputs = [&] {
        rows.push_back({GLOR.TIMEN, T(1), T(4), T(5), T(10), T(11), T(12), T(13)});
      };
      ASSERT_TRUE(run(s)) << printed();
      ASSERT_EQ(rows.size(), 13u);
      double worst = 0.0;
      for (const double* e : exact) {
        const std::vector<double>& r = rows[static_cast<std::size_t>(e[0] / 150.0)];
        ASSERT_EQ(r[0], e[0]);
        for (const double cell : {r[1], r[2], r[6], r[7]}) worst = std::max(worst, std::fabs(cell - e[1]));
        for (int k = 2; k <= 4; ++k) worst = std::max(worst, std::fabs(r[static_cast<std::size_t>(k + 1)] - e[k]));
      }
      EXPECT_LE(worst, step == 10.0 ? 0.05 : 0.15);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    }
  }
}

// A thermostat on its own node (C 1000 from 20, GL 1 to 0, 100 W while on;
// on at 20, off at 20.5), steps free to grow: the node heats for 1000
// ln(80 / 79.5) = 6.27 s and cools for 1000 ln(20.5 / 20) = 24.69 s, over
// and over. An attempt whose passes see the node beyond a threshold
// switches the heater for that attempt; a retried attempt and an output
// interpolated between steps start from the state the last accepted step
// left, so each heating and cooling lasts as long as the exact one to
// within a fraction of a step. (A long attempt whose passes switched the
// heater off left it off for the retry, and the run drifted hundreds of
// seconds ahead of the exact cycle; where an attempt's step is so long that
// its end with the heater off lies below 20 and with it on beyond 20.5, its
// passes switch the heater each time: SLGEAR takes it again shorter, where
// it used to stop at NLOOP.)
TEST_F(Gear, ThermostatSwitchesAtItsThresholds) {
  const double heating = 1000.0 * std::log(80.0 / 79.5), cooling = 1000.0 * std::log(20.5 / 20.0);
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    heaters_forget();
    testing::NetworkBuilder b;
    b.node(1, 'D', 20.0, 1000.0);
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 1.0);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.TIMEND = 480.0;
    GLOR.OUTINT = 7.0;
    GLOR.DTIMEI = 1.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.RELXCA = 1.0e-6;
    GLOI.NLOOP = 100;
    GLOI.MODEL = 1;
    htr_define("H1", "#1", 20.0, 20.5, 1, "#1", 0, 0, 100.0, 0, 0.0, 1.0, 1, 1, 1, 0.5, 1.0, 50.0);
    std::vector<double> switches;  // the start of each accepted step with the other state
    std::int32_t last = 1;
    testing::test_blocks().variables1 = [] {
      GLOC.OPBLOK = "VARIABLES1";
      htr_update();
      GLOC.OPBLOK = "";
    };
    testing::test_blocks().variables2 = [&] {
      GLOC.OPBLOK = "VARIABLES2";
      htr_update();
      GLOC.OPBLOK = "";
      const std::int32_t on = heater_list().front().onFlag;
      if (on != last) switches.push_back(GLOR.TIMEO);
      last = on;
    };
    ASSERT_TRUE(run(s)) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    // Switches at 6.27, 30.96, 37.23, ...: 31 before 480 s, each early by a
    // part of the step that crossed its threshold, but never by more than 3
    // s in all.
    ASSERT_EQ(switches.size(), 31u);
    for (std::size_t k = 0; k < switches.size(); ++k) {
      const double exact = static_cast<double>((k + 1) / 2) * (heating + cooling) + (k % 2 == 0 ? heating : 0.0);
      EXPECT_NEAR(switches[k], exact, 3.0) << "switch " << k;
      if (k > 0) {
        EXPECT_NEAR(switches[k] - switches[k - 1], k % 2 == 1 ? cooling : heating, 0.75) << "interval " << k;
      }
    }
    heaters_forget();
  }
}

// The exact hysteresis of a thermostat on one node of capacitance C joined
// by G to 0 (a lumped network), from T0, heated by P while on (on at or
// below t_on, off at or above t_off): its switch-ons and on-time to tend.
struct Hysteresis {
  int switch_ons = 0;
  double on_time = 0.0;
};
Hysteresis exact_hysteresis(double C, double G, double P, double T0, double t_on, double t_off, double tend) {
  Hysteresis h;
  const double tau = C / G, hot = P / G;
  double t = 0.0, T = T0;
  bool on = T0 <= t_on;
  if (on) ++h.switch_ons;
  while (t < tend) {
    // The time to the other threshold along the node's exponential.
    const double d = on ? tau * std::log((hot - T) / (hot - t_off)) : tau * std::log(T / t_on);
    if (t + d >= tend) {
      if (on) h.on_time += tend - t;
      break;
    }
    t += d;
    if (on) h.on_time += d;
    T = on ? t_off : t_on;
    on = !on;
    if (on) ++h.switch_ons;
  }
  return h;
}

// Thermostat runs against the exact hysteresis: one node (C from 50 to 200
// J/K, GL 1 W/K to 0 degC, from 20 degC, 60 or 100 W while on, on at 14,
// off at 15, DTIMEI 10 s, NLOOP 200), a light node carrying the heater tied
// by GL 1e6 to the node measured, a node measured through a node without
// capacitance (on at 7, off at 7.5 there), and fixed steps of 1 s. An
// attempt whose passes switch a thermostat back and forth is taken again
// shorter under either corrector; node by node, a thermostat measuring a
// node the passes reach a pass late switches every two passes. The
// diagonal corrector had given up at the first switch (its correction grew)
// and, its passes still swinging at every shorter step, stopped at NLOOP
// (one node at 89 s, the tied pair at 66 s) or, at fixed steps,
// where its retry with the tie groups met DTMIN. On one node its diagonal
// is the whole Jacobian: it switches as SLGEAR does. At RELXCA 1e-4 (a step
// may err by 2.9 K against a band of 1 K) and at fixed steps of 1 s and
// RELXCA 1e-3 the switches come early by up to a step, which both
// correctors share.
TEST_F(Gear, ThermostatRunsFollowTheExactHysteresis) {
  struct Case {
    const char* what;
    double C, P, relxca, step, tend;
    double light;       // C of a node tied by GL 1e6 that carries the heater, or 0
    bool through_cold;  // the heater measures a node without capacitance halfway to the sink
    double count_tol, time_tol;
  };
  const Case cases[] = {
      {"C 50 J/K, 60 W", 50.0, 60.0, 1.0e-5, 0.0, 1000.0, 0.0, false, 0.02, 0.01},
      {"C 50 J/K, 60 W, RELXCA 1e-4", 50.0, 60.0, 1.0e-4, 0.0, 1000.0, 0.0, false, 0.25, 0.04},
      {"C 100 J/K, 60 W", 100.0, 60.0, 1.0e-5, 0.0, 1000.0, 0.0, false, 0.02, 0.01},
      {"C 200 J/K, 100 W", 200.0, 100.0, 1.0e-5, 0.0, 1000.0, 0.0, false, 0.02, 0.025},
      {"tied pair", 100.0, 150.0, 1.0e-5, 0.0, 200.0, 1.0, false, 0.02, 0.01},
      {"measured through a node without capacitance", 50.0, 60.0, 1.0e-5, 0.0, 1000.0, 0.0, true, 0.02, 0.01},
      {"fixed steps of 1 s", 50.0, 20.0, 1.0e-3, 1.0, 300.0, 0.0, false, 0.35, 0.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double G = c.through_cold ? 0.5 : 1.0;
    const Hysteresis exact = exact_hysteresis(c.C + c.light, G, c.P, 20.0, 14.0, 15.0, c.tend);
    int counts[2] = {0, 0};
    for (const Solution& s : kSolutions) {
      SCOPED_TRACE(s.name);
      restart();
      heaters_forget();
      testing::NetworkBuilder b;
      b.node(1, 'D', 20.0, c.C);
      b.node(2, 'B', 0.0);
      if (c.through_cold) {
        b.node(3, 'D', 10.0, 0.0);
        b.gl(1, 3, 1.0);
        b.gl(3, 2, 1.0);
      } else {
        b.gl(1, 2, 1.0);
      }
      if (c.light > 0.0) {
        b.node(3, 'D', 20.0, c.light);
        b.gl(1, 3, 1.0e6);
      }
      b.build();
      GLOR.TABS = 273.15;
      GLOR.TIMEND = c.tend;
      GLOR.OUTINT = c.tend;
      GLOR.DTIMEI = c.step > 0.0 ? c.step : 10.0;
      GLOR.DTMIN = c.step;
      GLOR.DTMAX = c.step > 0.0 ? c.step : 1.0e38;
      GLOR.RELXCA = c.relxca;
      GLOI.NLOOP = 200;
      GLOI.MODEL = 1;
      const double scale = c.through_cold ? 0.5 : 1.0;
      htr_define("H1", c.through_cold ? "#3" : "#1", 14.0 * scale, 15.0 * scale, 1, c.light > 0.0 ? "#3" : "#1", 0,
                 0, c.P, 0, 0.0, 1.0, 1, 0, 1, 0.5, 1.0, 0.0);
      testing::test_blocks().variables1 = [] {
        GLOC.OPBLOK = "VARIABLES1";
        htr_update();
        GLOC.OPBLOK = "";
      };
      testing::test_blocks().variables2 = [] {
        GLOC.OPBLOK = "VARIABLES2";
        htr_update();
        GLOC.OPBLOK = "";
      };
      // A run that stops says why; the other cases still run.
      const bool ran = run(s);
      EXPECT_TRUE(ran) << printed();
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      EXPECT_EQ(GLOR.TIMEO, c.tend);
      const Heater& h = heater_list().front();
      EXPECT_NEAR(h.switchOnCount, exact.switch_ons, c.count_tol * exact.switch_ons);
      EXPECT_NEAR(h.onTime, exact.on_time, c.time_tol * exact.on_time);
      counts[&s == &kSolutions[0] ? 0 : 1] = h.switchOnCount;
      heaters_forget();
    }
    if (c.light == 0.0 && !c.through_cold) {
      EXPECT_EQ(counts[1], counts[0]);
    }
  }
}

// A solution polynomial in time of degree up to the order, pushed into the
// ring at uneven steps over two turns of the ring: once order + 1 levels are
// known, S5PRED extrapolates it exactly to the next time and S5OUTP
// interpolates it exactly between the last two, and both leave the accepted
// state as it was. Node 3, a boundary, is never moved.
TEST_F(Gear, RingPredictsAndInterpolatesPolynomialsOfTheOrderExactly) {
  for (std::int32_t K = 1; K <= kHighestOrder; ++K) {
    SCOPED_TRACE(K);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 1.0);
    b.node(2, 'D', 0.0, 1.0);
    b.node(3, 'B', 7.0);
    b.gl(1, 2, 1.0);
    b.build();
    const auto poly = [K](std::int32_t node, double t) {
      double v = 0.0;
      for (std::int32_t d = K; d >= 0; --d) v = v * t + (node == 1 ? 1.0 + 0.5 * d : 2.0 - 0.25 * d * d);
      return v;
    };
    const auto set_exact = [&](double t) {
      gar_thermalnodetemps(1) = poly(1, t);
      gar_thermalnodetemps(2) = poly(2, t);
    };
    const ThermalNetwork net = thermal_network();
    Array1<double> work(13 * 3);
    GearState g(3, work.all());
    // The polynomials fall below zero: with TABS undefined they have no
    // absolute zero, below which the predictor would not extrapolate.
    GLOR.TABS = 0.0;
    make_undefined(GLOR.TABS);
    GLOR.TIMEO = 0.3;
    GLOR.TIMEND = 100.0;
    set_exact(GLOR.TIMEO);
    Slice1<double> Tn = gar_thermalnodetemps.all();
    g.start(Tn, 0.0, GLOR.TIMEO);
    g.order = K;
    TransientFrame frame("SLGEAR");
    std::vector<double> interpolated;
    testing::test_blocks().outputs = [&] {
      interpolated = {GLOR.TIMEN, T(1), T(2), T(3)};
    };
    for (int n = 0; n < 2 * kRingSize; ++n) {
      GLOR.TIMEN = GLOR.TIMEO + 0.1 * (1.0 + 0.4 * std::sin(1.7 * n));
      S5PRED(net, g, Tn);
      if (n >= K) {
        EXPECT_NEAR(T(1), poly(1, GLOR.TIMEN), 1e-10) << "step " << n;
        EXPECT_NEAR(T(2), poly(2, GLOR.TIMEN), 1e-10) << "step " << n;
      }
      EXPECT_EQ(T(3), 7.0);
      set_exact(GLOR.TIMEN);
      S5STAK(net, g, Tn);
      g.history = 1;
      EXPECT_EQ(g.ring, n % kRingSize + 2 > kRingSize ? 1 : n % kRingSize + 2);
      const double t_out = GLOR.TIMEO + 0.3 * (GLOR.TIMEN - GLOR.TIMEO);
      frame.next_output_time = t_out;
      frame.regular_output_time = 1000.0;
      const double timen = GLOR.TIMEN;
      S5OUTP(frame, net, g, Tn);
      ASSERT_EQ(interpolated.size(), 4u);
      EXPECT_EQ(interpolated[0], t_out);
      if (n + 1 >= K) {
        EXPECT_NEAR(interpolated[1], poly(1, t_out), 1e-10) << "step " << n;
        EXPECT_NEAR(interpolated[2], poly(2, t_out), 1e-10) << "step " << n;
      }
      EXPECT_EQ(interpolated[3], 7.0);
      EXPECT_EQ(GLOR.TIMEN, timen);
      EXPECT_EQ(T(1), poly(1, timen));
      EXPECT_EQ(T(2), poly(2, timen));
      EXPECT_EQ(frame.next_output_time, 100.0);  // the regular output time lies beyond TIMEND
      GLOR.TIMEO = GLOR.TIMEN;
    }
  }
}

// Networks whose ties the node-by-node passes cannot close at the steps the
// solution needs, under SLGRDJ (RELXCA 1e-4, NLOOP 500, DTMIN 0): node by
// node, a tie's pair only swaps its corrections from pass to pass.
// - A pair radiating to space (GR 0.5 m2 each, from 300 K, TABS 0) tied by
//   GL 1e6 W/K, C 1e-3 and 10 J/K, to 200 s: the tie holds the pair within
//   1e-6 K, so that it cools as one body, (T0^-3 + 3 STEFAN GR t / C)^(-1/3)
//   with GR 1 m2 and C 10.001 J/K. SLGRDJ used to stop after 11 steps
//   saying that its passes converge only in steps of some 1e-5 s.
// - Two nodes without capacitance tied by GL 9419771.3 (one with 3553.667
//   W, one radiating by GR 0.626 to a node of C 0.015) between nodes of C 1
//   and 0.0158, each of these by GL 0.5 to a boundary at 300 K, to 2 s:
//   against SLGEAR at RELXCA 1e-9. SLGRDJ used to stop at its first step
//   with "Failed to converge within NLOOP iterations".
// - Two light nodes (C 0.0165 and 0.0113 J/K, GL 4.31e7 W/K between them)
//   decaying from 300 K to a boundary at 0 K through GL 2.37e6, with two
//   nodes without capacitance joined to them and to a heavier node (C 0.322,
//   GL 1 to a boundary at 300 K) by GL 0.658 to 6.77e5, TABS 0, to 1e-6 s:
//   against SLGEAR at RELXCA 1e-9. The step's solution of the light pair
//   lies just below absolute zero; their group held them at it but balanced
//   its other nodes against the pair below it, the joint balance of the
//   nodes without capacitance took those back, and the passes ran to the
//   NLOOP stop.
// All now run to the end without a message, within 10 RELXCA times the
// largest temperature of the reference at every output.
TEST_F(Gear, DiagonalCorrectorSolvesTiesTogether) {
  enum Network { kRadiatingPair, kTiedNodesWithoutCapacitance, kDecayToAbsoluteZero };
  for (const Network n : {kRadiatingPair, kTiedNodesWithoutCapacitance, kDecayToAbsoluteZero}) {
    SCOPED_TRACE(n);
    const auto build = [n] {
      testing::NetworkBuilder b;
      if (n == kRadiatingPair) {
        b.node(1, 'B', 0.0);
        b.node(2, 'D', 300.0, 1.0e-3);
        b.node(3, 'D', 300.0, 10.0);
        b.gl(2, 3, 1.0e6);
        b.gr(2, 1, 0.5);
        b.gr(3, 1, 0.5);
      } else if (n == kTiedNodesWithoutCapacitance) {
        b.node(1, 'B', 300.0);
        b.node(2, 'D', 300.0);
        b.node(3, 'D', 300.0).QI = 3553.667;
        b.node(4, 'D', 300.0, 1.0);
        b.node(5, 'D', 300.0, 0.0158);
        b.node(6, 'D', 300.0, 0.015);
        b.gl(2, 3, 9419771.3);
        b.gl(3, 4, 2.886);
        b.gl(2, 5, 0.0397);
        b.gr(2, 6, 0.626);
        for (const int i : {4, 5, 6}) b.gl(i, 1, 0.5);
      } else {
        b.node(1, 'B', 0.0);
        b.node(2, 'B', 300.0);
        b.node(3, 'D', 300.0, 0.0165);
        b.node(4, 'D', 300.0, 0.0113);
        b.node(5, 'D', 300.0);
        b.node(6, 'D', 300.0);
        b.node(7, 'D', 300.0, 0.322);
        b.gl(1, 3, 2.37e6);
        b.gl(3, 4, 4.31e7);
        b.gl(3, 5, 0.658);
        b.gl(5, 6, 1.7);
        b.gl(5, 7, 3.25);
        b.gl(6, 7, 6.77e5);
        b.gl(2, 7, 1.0);
      }
      b.build();
      GLOI.NLOOP = 500;
      GLOR.DTMIN = 0.0;
      GLOR.DTMAX = 1.0e38;
      GLOR.DTIMEI = n == kRadiatingPair ? 1.0 : n == kTiedNodesWithoutCapacitance ? 0.1 : 1.0e-9;
      GLOR.TIMEND = n == kRadiatingPair ? 200.0 : n == kTiedNodesWithoutCapacitance ? 2.0 : 1.0e-6;
      GLOR.OUTINT = GLOR.TIMEND / 10.0;
    };
    // Each output: its time, then every node's temperature.
    using Outputs = std::vector<std::vector<double>>;
    const auto record = [](Outputs& into) {
      testing::test_blocks().outputs = [&into] {
        std::vector<double> o{GLOR.TIMEN};
        for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) o.push_back(T(i));
        into.push_back(o);
      };
    };
    Outputs outputs, reference;
    if (n != kRadiatingPair) {
      restart();
      build();
      GLOR.RELXCA = 1.0e-9;
      record(reference);
      ASSERT_TRUE(run(kSolutions[0])) << printed();
    }
    restart();
    build();
    GLOR.RELXCA = 1.0e-4;
    record(outputs);
    int& steps = count_steps();
    ASSERT_TRUE(run(kSolutions[1])) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    EXPECT_LT(steps, 1000);
    ASSERT_EQ(outputs.size(), 11u);
    if (n == kRadiatingPair) {
      for (const std::vector<double>& o : outputs) {
        const double T0 = 300.0, t = o[0];
        reference.push_back({t, 0.0, 1.0 / std::cbrt(1.0 / (T0 * T0 * T0) + 3.0 * kStefan * t / 10.001)});
        reference.back().push_back(reference.back()[2]);
      }
    }
    ASSERT_EQ(reference.size(), outputs.size());
    double largest = 0.0;
    for (const std::vector<double>& r : reference) {
      for (std::size_t i = 2; i < r.size(); ++i) largest = std::max(largest, std::fabs(r[i]));
    }
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      ASSERT_NEAR(outputs[k][0], reference[k][0], 1e-9);
      for (std::size_t i = 2; i < outputs[k].size(); ++i) {
        EXPECT_NEAR(outputs[k][i], reference[k][i], 10.0 * 1.0e-4 * largest) << "node " << i - 1 << " at " << outputs[k][0];
      }
    }
  }
}

// The parabola through accepted temperatures 4, 0.5 and 0 K at 0, 1 and 2 s
// (order 2, TABS 0) dips to -1/6 K at 5/3 s: that output is printed at
// absolute zero, one where the parabola is above it as the parabola.
TEST_F(Gear, InterpolatedOutputNeverFallsBelowAbsoluteZero) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 4.0, 1.0);
  b.node(2, 'B', 7.0);
  b.gl(1, 2, 1.0);
  b.build();
  const ThermalNetwork net = thermal_network();
  Array1<double> work(13 * 2);
  GearState g(2, work.all());
  GLOR.TABS = 0.0;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = 100.0;
  Slice1<double> Tn = gar_thermalnodetemps.all();
  g.start(Tn, 0.0, GLOR.TIMEO);
  g.order = 2;
  for (const double accepted : {0.5, 0.0}) {
    GLOR.TIMEN = GLOR.TIMEO + 1.0;
    S5PRED(net, g, Tn);
    gar_thermalnodetemps(1) = accepted;
    S5STAK(net, g, Tn);
    g.history = 1;
    if (accepted > 0.0) GLOR.TIMEO = GLOR.TIMEN;
  }
  TransientFrame frame("SLGEAR");
  frame.regular_output_time = 1000.0;
  double printed_T = -1.0;
  testing::test_blocks().outputs = [&] { printed_T = T(1); };
  const auto parabola = [](double t) { return 1.5 * t * t - 5.0 * t + 4.0; };
  for (const double t_out : {5.0 / 3.0, 1.1}) {
    frame.next_output_time = t_out;
    S5OUTP(frame, net, g, Tn);
    EXPECT_NEAR(printed_T, std::max(0.0, parabola(t_out)), 1e-12) << "at " << t_out;
    EXPECT_EQ(T(1), 0.0);
  }
}

// The order review from the weighted differences e_i of the ring (made
// exact: level times TIMEN - 1, -2, -4, -8, ..., weights 1, RELXCA 81/16
// 2^-10): the factor of order i is min((RELXCA / e_i)^(1 / (i + 1)), growth
// limit i), the largest factor wins (the lower order on a tie) and scales the
// step within DTMIN and DTMAX, unless it lies within 0.1 of 1 below its limit.
TEST_F(Gear, OrderReviewPicksTheOrderOfTheLargestStepGrowth) {
  const double R = 81.0 / 16.0 / 1024.0;
  struct Case {
    const char* what;
    std::int32_t order;
    std::vector<double> ratios;  // RELXCA / e_i, 0 for a zero difference
    std::int32_t chosen;
    double step;  // DTIMEU after the review, from 1
  };
  const Case cases[] = {
      {"no differences: tenfold at order 1, limited by DTMAX", 1, {0.0, 0.0}, 1, 5.0},
      {"a tie keeps the lower order", 2, {2.25, 1.0, 5.0625}, 1, 1.5},
      {"within 0.1 of 1: step kept, order changed", 2, {1.0, 1.157625, 1.0}, 2, 1.0},
      {"jump down from order 4", 4, {4.0, 1.0 / 16, 1.0 / 16, 1.0 / 16, 1.0 / 16}, 1, 2.0},
      {"shrinking below DTMIN", 1, {1.0e-4, 1.0e-8}, 1, 0.1},
      {"growth limit of the higher order", 3, {1.0, 1.0, 1.0, 0.0}, 4, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 1.0);
    b.node(2, 'B', 0.0);
    b.build();
    const ThermalNetwork net = thermal_network();
    Array1<double> work(13 * 2);
    GearState g(2, work.all());
    g.start(gar_thermalnodetemps.all(), 0.0, 0.0);
    GLOR.RELXCA = R;
    GLOR.DTMIN = 0.1;
    GLOR.DTMAX = 5.0;
    GLOR.DTIMEU = 1.0;
    GLOR.TIMEN = 100.0;
    g.ring = 3;  // levels back from p wrap round the ring
    g.order = c.order;
    for (std::int32_t k = 1; k < kRingSize; ++k) g.ring_times(g.level(k)) = 100.0 - std::ldexp(1.0, k - 1);
    for (std::size_t i = 1; i <= c.ratios.size(); ++i) {
      const double e = c.ratios[i - 1] > 0.0 ? R / c.ratios[i - 1] : 0.0;
      const double S = 2.0 - std::ldexp(1.0, 1 - static_cast<int>(i));  // sum of 1 / 2^(k-1), k = 1..i
      g.ring_word(g.level(static_cast<std::int32_t>(i) + 1), 1) = e * std::ldexp(1.0, static_cast<int>(i)) * S;
      g.ring_word(g.level(static_cast<std::int32_t>(i) + 1), 2) = 1.0e30;  // a boundary's words count nothing
    }
    S5ORDR(net, g);
    EXPECT_EQ(g.order, c.chosen);
    EXPECT_NEAR(GLOR.DTIMEU, c.step, 1e-12);
  }
}


// Three chained status-D nodes (N 3): the driver asks for 13N = 39 words
// beyond the first free one, the SLGEAR corrector for 12N + nD (nD - 1) + N =
// 45 from it. SLGRDJ forms no matrix.
TEST_F(Gear, WorkSpaceIsTestedByTheDriverAndByTheCorrector) {
  struct Case {
    std::int32_t words;
    const Solution* solution;
    const char* text;  // empty: the run reaches its end
    const char* reference;
  };
  const char* corrector = 
      "SLGEAR: Insufficient double precision work space@Increase DYSTOR on $EXECUTION record, see User Manual "
      "description of $EXECUTION block";
  const Case cases[] = {
      {39, &kSolutions[0],
       "SLGEAR: Insufficient work space@An extra         1 words needed, increase DYSTOR on $EXECUTION record, see "
       "User Manual description of $EXECUTION block",
       "(SLGEAR,   5)"},
      {39, &kSolutions[1],
       "SLGRDJ: Insufficient work space@An extra         1 words needed, increase DYSTOR on $EXECUTION record, see "
       "User Manual description of $EXECUTION block",
       "(SLGRDJ,   5)"},
      {40, &kSolutions[0], corrector, "(S5JINT,   1)"},
      {44, &kSolutions[0], corrector, "(S5JINT,   1)"},
      {45, &kSolutions[0], "", ""},
      {40, &kSolutions[1], "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    SCOPED_TRACE(c.solution->name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 2.0, 1.0);
    b.node(2, 'D', 1.0, 1.0);
    b.node(3, 'D', 0.0, 1.0);
    b.gl(1, 2, 1.0);
    b.gl(2, 3, 1.0);
    b.dynamic_core(c.words);
    b.build();
    GLOI.NLOOP = c.solution->nloop;
    GLOR.TIMEND = 0.5;
    const int code = testing::exit_code_of(c.solution->run);
    if (std::string(c.text).empty()) {
      EXPECT_EQ(code, -1) << printed();
      EXPECT_NEAR(T(1) + T(2) + T(3), 3.0, 1e-6);  // no heat leaves the chain
    } else {
      EXPECT_EQ(code, 1);
      testing::expect_one_box(printed(), c.text, "FATAL ERROR", c.reference);
    }
  }
}

// Every message of the two solutions with its severity, number and routine.
TEST_F(Gear, MessagesCarryTheirTextsNumbersAndRoutines) {
  enum Setup {
    kNoTime,
    kNoOutint,
    kNoNloop,
    kNoRelxca,
    kNloopReached,
    kAtDtmin,
    kGrowingAtNloop,
    kIsolatedNode,
    kColdRadiator
  };
  const auto singular_text = [](const char* solution) {
    return std::string(solution) +
           ": Singular submatrix encountered - run aborted@A group of nodes without capacitance has no conductance to "
           "a boundary or to a node with capacitance - including node         3 of submodel MAIN";
  };
  const auto no_balance_text = [](const char* solution) {
    return std::string(solution) +
           ": No temperature balances a node without capacitance@Its heat load is negative and every node it "
           "radiates to is at absolute zero - node         3 of submodel MAIN";
  };
  // SLGRDJ's NLOOP stop says what its passes left and names SLGEAR.
  const std::string grdj_nloop_text =
      "SLGRDJ: Failed to converge within NLOOP iterations@Its node-by-node passes left a correction of";
  struct Case {
    Setup setup;
    const Solution* solution;
    std::string text;
    const char* banner;
    const char* reference;
    int exit_code;
  };
  const Solution* gear = &kSolutions[0];
  const Solution* grdj = &kSolutions[1];
  const Case cases[] = {
      {kNoTime, gear, "SLGEAR: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
       "FAILURE", "(SLGEAR,   1)", -1},
      {kNoTime, grdj, "SLGRDJ: TIMEND is not greater than TIMEO@See Engineering Manual for control constant definitions",
       "FAILURE", "(SLGRDJ,   1)", -1},
      {kNoOutint, gear,
       "SLGEAR: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of SLGEAR "
       "for a list of control constants",
       "WARNING", "(SLGEAR,   2)", -1},
      {kNoOutint, grdj,
       "SLGRDJ: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of SLGRDJ "
       "for a list of control constants",
       "WARNING", "(SLGRDJ,   2)", -1},
      {kNoNloop, gear,
       "SLGEAR: Control constant NLOOP not specified@See User Manual description of SLGEAR for a list of required "
       "control constants",
       "FATAL ERROR", "(SLGEAR,   3)", 1},
      {kNoRelxca, grdj,
       "SLGRDJ: Control constant RELXCA not specified@See User Manual description of SLGRDJ for a list of required "
       "control constants",
       "FATAL ERROR", "(SLGRDJ,   4)", 1},
      {kNloopReached, gear, "SLGEAR: Failed to converge within NLOOP iterations", "FATAL ERROR", "(S5CONV,   1)", 1},
      {kNloopReached, grdj, grdj_nloop_text, "FATAL ERROR", "(S6CONV,   1)", 1},
      // The DTMIN stop names the solution running.
      {kAtDtmin, gear, "SLGEAR: Required timestep is less than DTMIN", "FATAL ERROR", "(S5TSET,   1)", 1},
      {kAtDtmin, grdj, "SLGEAR: Required timestep is less than DTMIN", "FATAL ERROR", "(S5TSET,   1)", 1},
      // The NLOOP test comes before the divergence stop.
      {kGrowingAtNloop, grdj, grdj_nloop_text, "FATAL ERROR", "(S6CONV,   1)", 1},
      // A status-D node with neither capacitance nor conductance has no
      // balance to solve: the matrix is singular, and each corrector names
      // the node at once. A node without capacitance radiating to a partner
      // at absolute zero, with a load it cannot lose there, has no balance
      // either: each corrector names it at NLOOP.
      {kIsolatedNode, gear, singular_text("SLGEAR"), "FATAL ERROR", "(S5FACT,   1)", 1},
      {kIsolatedNode, grdj, singular_text("SLGRDJ"), "FATAL ERROR", "(S6CORR,   1)", 1},
      {kColdRadiator, gear, no_balance_text("SLGEAR"), "FATAL ERROR", "(S5CONV,   1)", 1},
      {kColdRadiator, grdj, no_balance_text("SLGRDJ"), "FATAL ERROR", "(S6CONV,   1)", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reference);
    SCOPED_TRACE(c.solution->name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 2.0, 1.0);
    b.node(2, 'B', 1.0);
    b.gl(1, 2, 1.0);
    if (c.setup == kIsolatedNode) b.node(3, 'D', 5.0, 0.0);
    if (c.setup == kColdRadiator) {
      b.node(3, 'D', 0.0, 0.0).QI = -1.0;
      b.node(4, 'B', 0.0);
      b.gr(3, 4, 1.0);
    }
    b.build();
    GLOI.NLOOP = c.solution->nloop;
    switch (c.setup) {
      case kNoTime:
        GLOR.TIMEO = 5.0;
        GLOR.OUTINT = undefined_real();
        break;
      case kNoOutint:
        GLOR.OUTINT = undefined_real();
        break;
      case kNoNloop:
        GLOI.NLOOP = SKUNDF();
        break;
      case kNoRelxca:
        GLOR.RELXCA = undefined_real();
        break;
      case kNloopReached:
        // SLGEAR stops at NLOOP on a step of DTMIN; a longer one is taken
        // again shorter.
        GLOI.NLOOP = 1;
        if (c.solution == gear) GLOR.DTMIN = GLOR.DTMAX = GLOR.DTIMEI;
        break;
      case kAtDtmin:
      case kGrowingAtNloop:
        // A load that jumps in the second pass makes the correction grow.
        if (c.setup == kAtDtmin) GLOR.DTMIN = GLOR.DTMAX = GLOR.DTIMEI;
        if (c.setup == kGrowingAtNloop) GLOI.NLOOP = 2;
        testing::test_blocks().variables1 = [] { gar_thermalnodeheatsourcesinternal(1) = GLOI.LOOPCT == 2 ? 1e6 : 0.0; };
        break;
      case kIsolatedNode:
      case kColdRadiator:
        break;
    }
    int outputs = 0;
    testing::test_blocks().outputs = [&] { ++outputs; };
    EXPECT_EQ(testing::exit_code_of(c.solution->run), c.exit_code);
    testing::expect_one_box(printed(), c.text, c.banner, c.reference);
    if (c.setup == kNoTime) {
      EXPECT_EQ(outputs, 0);
      EXPECT_EQ(GLOR.TIMEO, 5.0);
      EXPECT_EQ(T(1), 2.0);
      EXPECT_EQ(testing::boxes_in(printed()).size(), 2u) << printed();  // and the OUTINT default
    }
    if (c.setup == kNoOutint) {
      EXPECT_EQ(GLOR.OUTINT, 5.0);
    }
    if (c.setup == kIsolatedNode) {
      EXPECT_EQ(T(3), 5.0);
    }
    if (c.exit_code == -1) {
      EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
      EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
      EXPECT_TRUE(GLOC.SOLVER.blank());
    }
  }
}

// A node without capacitance joined by radiation alone, starting at absolute
// zero where the Newton slope of its flow vanishes, to the decaying node of
// C 1 (GL 1 to a boundary at 1 K, from 2 K): it carries no heat at its
// balance, so at every output after the start it has the decaying node's
// temperature, 1 + exp(-t), under both correctors and without a message.
TEST_F(Gear, RadiatorWithoutCapacitanceStartsFromAbsoluteZero) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 2.0, 1.0);
    b.node(2, 'D', 0.0, 0.0);
    b.node(3, 'B', 1.0);
    b.gl(1, 3, 1.0);
    b.gr(1, 2, 1.0);
    b.build();
    GLOI.NLOOP = s.nloop;
    const std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_EQ(outputs.size(), 11u);
    for (std::size_t k = 1; k < outputs.size(); ++k) {
      const Output& o = outputs[k];
      EXPECT_NEAR(o.T1, 1.0 + std::exp(-o.t), 1e-4) << "t " << o.t;
      EXPECT_NEAR(o.T2, o.T1, 1e-6) << "t " << o.t;
    }
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// A node without capacitance radiating only to a boundary at absolute zero,
// itself at absolute zero, where neither the Newton slope nor the secant
// conductance of its flow sees it: both correctors move it to its own
// balance, (Q / STEFAN GR)^(1/4), 0 K without a load, and the run ends
// without a message.
TEST_F(Gear, RadiatorBesideAbsoluteZeroTakesItsOwnBalance) {
  for (const Solution& s : kSolutions) {
    for (const double q : {0.0, 2.0}) {
      SCOPED_TRACE(s.name);
      SCOPED_TRACE(q);
      restart();
      testing::NetworkBuilder b;
      b.node(1, 'D', 2.0, 1.0);
      b.node(2, 'B', 1.0);
      b.node(3, 'D', 0.0, 0.0).QI = q;
      b.node(4, 'B', 0.0);
      b.gl(1, 2, 1.0);
      b.gr(3, 4, 0.5);
      b.build();
      GLOI.NLOOP = s.nloop;
      ASSERT_TRUE(run(s));
      EXPECT_NEAR(T(3), std::sqrt(std::sqrt(q / (0.5 * GLOR.STEFAN))), 1e-9);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    }
  }
}

// Every accepted step of a node without capacitance within RELXCA of its
// balance, where Newton's method converges slowly or its residual rounds
// coarsely. A radiator at 1000 K beside a boundary at absolute zero (GR 0.3,
// no load) falls to 0 K, where its flow's slope vanishes: each pass closes a
// quarter of the distance, so the last correction is a third of what is
// left. A pair tied by GL 7.5e8 between a node of C 1 (from 2000 K, GL 0.6
// to a boundary at 1900 K) and a boundary at 2100 K (GL 0.02 and 0.05): one
// ulp of either temperature moves the tie's flow by 1.7e-4 W, so that with
// a residual formed from G Tj sums the corrections of the pair's common
// temperature jitter by some 1e-3 K and never fall within RELXCA. RELXCA
// 1e-4, DTIMEI 10 s, TIMEND 50 s; the pair's balance solved here in long double
// from the node's accepted temperature.
TEST_F(Gear, NodesWithoutCapacitanceEndEachStepWithinRelxcaOfTheirBalance) {
  enum Case { kRadiatorToAbsoluteZero, kTiedPair };
  for (const Case c : {kRadiatorToAbsoluteZero, kTiedPair}) {
    SCOPED_TRACE(c);
    restart();
    testing::NetworkBuilder b;
    if (c == kRadiatorToAbsoluteZero) {
      b.node(1, 'D', 2.0, 1.0);
      b.node(2, 'B', 1.0);
      b.node(3, 'D', 1000.0, 0.0);
      b.node(4, 'B', 0.0);
      b.gl(1, 2, 1.0);
      b.gr(3, 4, 0.3);
    } else {
      b.node(1, 'D', 2000.0, 1.0);
      b.node(2, 'B', 1900.0);
      b.node(3, 'D', 2000.0, 0.0);
      b.node(4, 'D', 2000.0, 0.0);
      b.node(5, 'B', 2100.0);
      b.gl(1, 2, 0.6);
      b.gl(1, 3, 0.02);
      b.gl(3, 4, 7.5e8);
      b.gl(4, 5, 0.05);
    }
    b.build();
    GLOR.RELXCA = 1.0e-4;
    GLOR.DTIMEI = 10.0;
    GLOR.TIMEND = 50.0;
    GLOR.OUTINT = 50.0;
    GLOR.DTMAX = 1.0e38;
    GLOI.NLOOP = 200;
    double worst = 0.0;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      double error = std::fabs(T(3));
      if (c == kTiedPair) {
        // G13 (T1 - T3) = G34 (T3 - T4) = G45 (T4 - T5): the flow through
        // the series.
        const long double r = 1.0L / 0.02L + 1.0L / 7.5e8L + 1.0L / 0.05L;
        const long double flow = (static_cast<long double>(T(1)) - 2100.0L) / r;
        const long double T3 = static_cast<long double>(T(1)) - flow / 0.02L;
        const long double T4 = 2100.0L + flow / 0.05L;
        error = std::fmax(static_cast<double>(std::fabs(T(3) - T3)), static_cast<double>(std::fabs(T(4) - T4)));
      }
      worst = std::fmax(worst, error);
    };
    ASSERT_TRUE(run(kSolutions[0])) << printed();
    EXPECT_GT(steps, 1);
    EXPECT_LE(worst, GLOR.RELXCA);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// A node that its load drives through absolute zero (C 1000, QI -10 kW, GL
// 10 to a boundary at 0 C: it would settle at -1000 C) is not held at 0 K,
// where its flows still draw 7.3 kW: the run stops saying so within a few
// steps of reaching it, never below it by more than rounding, instead of
// creeping on in ever shorter steps.
TEST_F(Gear, NodeDrivenThroughAbsoluteZeroStopsWithinAFewSteps) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 1000.0).QI = -10000.0;
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 10.0);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = 1.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 10.0;
    GLOR.RELXCA = 1.0e-6;
    GLOI.NLOOP = s.nloop;
    double coldest = 1.0e300;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      coldest = std::fmin(coldest, T(1) + GLOR.TABS);
    };
    EXPECT_EQ(testing::exit_code_of(s.run), 1);
    EXPECT_LT(steps, 1000);
    EXPECT_GE(coldest, -1.0e-6);
    const auto boxes = testing::boxes_in(printed());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().banner, "FATAL ERROR") << printed();
    EXPECT_NE(boxes.back().text().find(std::string(s.name) + ": Temperature below absolute zero detected"),
              std::string::npos)
        << printed();
  }
}

// A chain of 510 nodes of C 1e-3 J/K joined by GL 1e3 W/K, one end by GL 1
// to a boundary at 300 K, from 301 K, to 1e4 s (RELXCA 1e-4, NLOOP 200,
// DTMIN 0): the chain is too large for a tie group, and node by node its
// passes converge only in steps of about C / GL, while the solution soon
// allows steps of seconds. SLGRDJ stops within 200 steps (62) saying so and
// naming SLGEAR, rather than crawl on for some 1e9 steps.
TEST_F(Gear, DiagonalCorrectorStopsWhereItsPassesConvergeOnlyInFarShorterSteps) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 300.0);
  for (int i = 2; i <= 511; ++i) {
    b.node(i, 'D', 301.0, 1.0e-3);
    b.gl(i - 1, i, i == 2 ? 1.0 : 1.0e3);
  }
  b.dynamic_core(14 * 511 + 100);
  b.build();
  GLOI.NLOOP = 200;
  GLOR.RELXCA = 1.0e-4;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  GLOR.TIMEND = 1.0e4;
  GLOR.OUTINT = 1.0e4;
  int& steps = count_steps();
  EXPECT_EQ(testing::exit_code_of(kSolutions[1].run), 1);
  EXPECT_LT(steps, 200);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().banner, "FATAL ERROR") << printed();
  const std::string text = boxes.back().text();
  EXPECT_NE(text.find("SLGRDJ: Diagonal corrector converges only in steps far shorter than the solution needs"),
            std::string::npos)
      << printed();
  EXPECT_NE(text.find("SLGEAR"), std::string::npos) << printed();
}

// SLGRDJ gives up an attempt whose largest correction grows (here a load
// that jumps in the second pass). The first time, it takes the same step
// again with its tie groups solved together; from then on it retries with
// 0.9 DTIMEU RELXCA / RELXCC, but no shorter than a quarter of the step.
// Each retry starts from the start temperatures, without VARIABLES2; later
// attempts run normally.
TEST_F(Gear, DiagonalCorrectorRetriesAShorterStepWhenItsCorrectionGrows) {
  build_decay();
  GLOI.NLOOP = 200;
  GLOR.TIMEND = 0.5;
  GLOR.DTMIN = 0.0;
  struct Pass {
    double timeo, timen, T1;
    std::int32_t loopct;
  };
  std::vector<Pass> passes;
  double grown = 0.0;
  testing::test_blocks().variables1 = [&] {
    if (GLOR.TIMEN == GLOR.TIMEO) return;
    passes.push_back({GLOR.TIMEO, GLOR.TIMEN, T(1), GLOI.LOOPCT});
    gar_thermalnodeheatsourcesinternal(1) = passes.size() == 2 || passes.size() == 4 ? 1.0e3 : 0.0;
    if (passes.size() == 5) grown = GLOR.RELXCC;
  };
  int& steps = count_steps();
  ASSERT_TRUE(run(kSolutions[1])) << printed();
  ASSERT_GE(passes.size(), 6u);
  EXPECT_EQ(passes[1].loopct, 2);
  for (const std::size_t retry : {2u, 4u}) {
    EXPECT_EQ(passes[retry].loopct, 1);
    EXPECT_EQ(passes[retry].timeo, 0.0);
    EXPECT_EQ(passes[retry].T1, 2.0);
  }
  EXPECT_EQ(passes[3].loopct, 2);
  EXPECT_EQ(passes[2].timen, 1.0e-3);  // the same step, the tie groups on
  EXPECT_GT(grown, 0.5);
  // 0.9 DTIMEU RELXCA / RELXCC, but a quarter of the step at least.
  EXPECT_DOUBLE_EQ(passes[4].timen, std::max(0.9 * 1.0e-3 * 1.0e-8 / grown, 0.25 * 1.0e-3));
  EXPECT_GT(steps, 1);
  EXPECT_NEAR(T(1), 1.0 + std::exp(-0.5), 1e-4);
}

// Two nodes without capacitance that radiate to each other more strongly
// than they conduct to the nodes with capacitance beside them (one heated,
// C 3000 J/K; one of C 15 J/K), the second also radiating to space: passes
// that move each to its own balance converge slowly, and the series of
// their last corrections understates what is left (by up to 4.8 times
// RELXCA here). At every accepted step each is within RELXCA of the pair's
// joint balance with the other nodes held, solved here in long double.
TEST_F(Gear, DiagonalCorrectorLeavesNodesWithoutCapacitanceInTheirJointBalance) {
  using LD = long double;
  struct Pair {
    double g12, r23, g34, r35;  // GL 1-2, GR 2-3, GL 3-4, GR 3-space
  };
  for (const Pair& p : {Pair{0.01, 0.1, 0.01, 0.001}, Pair{0.01, 0.4, 0.01, 0.0}, Pair{0.01, 0.04, 0.1, 0.01}}) {
    SCOPED_TRACE(p.r23);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 300.0, 3000.0).QI = 200.0;
    b.node(2, 'D', 300.0, 0.0);
    b.node(3, 'D', 300.0, 0.0);
    b.node(4, 'D', 300.0, 15.0);
    b.node(5, 'B', 0.0);
    b.node(6, 'B', 300.0);
    b.gl(1, 2, p.g12);
    b.gr(2, 3, p.r23);
    b.gl(3, 4, p.g34);
    if (p.r35 > 0.0) b.gr(3, 5, p.r35);
    b.gl(4, 6, 0.05);
    b.gl(1, 6, 0.5);
    b.build();
    GLOR.TABS = 0.0;
    GLOR.TIMEND = 200.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = 0.5;
    GLOR.DTMAX = 1.0e38;
    GLOR.RELXCA = 1.0e-2;
    GLOI.NLOOP = 500;
    double worst = 0.0;
    int steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      // Newton's method on the pair's two balances, T1 and T4 held.
      const LD s = kStefan, T1 = T(1), T4 = T(4);
      LD x2 = T(2), x3 = T(3);
      for (int k = 0; k < 50; ++k) {
        const LD q2 = x2 * x2 * x2 * x2, q3 = x3 * x3 * x3 * x3;
        const LD f2 = p.g12 * (T1 - x2) - s * p.r23 * (q2 - q3);
        const LD f3 = s * p.r23 * (q2 - q3) + p.g34 * (T4 - x3) - s * p.r35 * q3;
        const LD d2 = 4 * s * p.r23 * x2 * x2 * x2, d3 = 4 * s * p.r23 * x3 * x3 * x3;
        const LD a = -p.g12 - d2, d = -d3 - p.g34 - 4 * s * p.r35 * x3 * x3 * x3;
        const LD det = a * d - d3 * d2;
        x2 -= (f2 * d - d3 * f3) / det;
        x3 -= (a * f3 - d2 * f2) / det;
      }
      worst = std::max({worst, static_cast<double>(std::fabs(T(2) - x2)), static_cast<double>(std::fabs(T(3) - x3))});
    };
    ASSERT_TRUE(run(kSolutions[1])) << printed();
    EXPECT_GT(steps, 5);
    EXPECT_LE(worst, GLOR.RELXCA);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// A node without capacitance that radiates only to space at absolute zero
// (GR 0.3 m2, from 1000 K, no load) has its balance at absolute zero, which
// Newton's steps on T^4 approach by a quarter of the distance a pass (here
// they left it 0.76 RELXCA above it, and beyond RELXCA where the larger
// corrections of other nodes without capacitance hid how far it still was).
// Every accepted step leaves it at absolute zero, and the second node, which
// conducts to a cooling node only, within RELXCA of that node.
TEST_F(Gear, DiagonalCorrectorPutsANodeThatNothingHeatsAtAbsoluteZero) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 1000.0, 100.0);
  b.node(2, 'D', 1000.0, 0.0);
  b.node(3, 'D', 1000.0, 0.0);
  b.node(4, 'B', 300.0);
  b.node(5, 'B', 0.0);
  b.gl(1, 4, 1.0);
  b.gl(1, 2, 1.0);
  b.gr(3, 5, 0.3);
  b.build();
  GLOR.TABS = 0.0;
  GLOR.TIMEND = 100.0;
  GLOR.OUTINT = 50.0;
  GLOR.DTIMEI = 0.1;
  GLOR.DTMAX = 1.0e38;
  GLOR.RELXCA = 1.0e-4;
  GLOI.NLOOP = 500;
  double worst2 = 0.0, worst3 = 0.0;
  int steps = 0;
  testing::test_blocks().variables2 = [&] {
    ++steps;
    worst2 = std::max(worst2, std::fabs(T(2) - T(1)));
    worst3 = std::max(worst3, std::fabs(T(3)));
  };
  ASSERT_TRUE(run(kSolutions[1])) << printed();
  EXPECT_GT(steps, 5);
  EXPECT_LE(worst2, GLOR.RELXCA);
  EXPECT_EQ(worst3, 0.0);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// OUTINT 1/32, shorter than most steps: several outputs follow one accepted
// step, each interpolated at its own time, and the integration goes on from
// the accepted state exactly as without them.
TEST_F(Gear, SeveralOutputsFollowOneLongStep) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    double without_outputs = 0.0;
    int steps_without = 0;
    for (const double outint : {5.0, 1.0 / 32}) {
      restart();
      build_decay();
      GLOI.NLOOP = s.nloop;
      GLOR.DTMAX = 2.0;
      GLOR.OUTINT = outint;
      std::vector<Output>& outputs = record_outputs();
      int steps = 0;
      std::size_t most_outputs = 0, outputs_before = 1;
      testing::test_blocks().variables2 = [&] {
        ++steps;
        most_outputs = std::max(most_outputs, outputs.size() - outputs_before);
        outputs_before = outputs.size();
      };
      ASSERT_TRUE(run(s)) << printed();
      if (outint == 5.0) {
        without_outputs = T(1);
        steps_without = steps;
        continue;
      }
      EXPECT_EQ(T(1), without_outputs);
      EXPECT_EQ(steps, steps_without);
      ASSERT_EQ(outputs.size(), 161u);
      EXPECT_GE(std::max(most_outputs, outputs.size() - outputs_before), 3u);
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_EQ(outputs[k].t, k / 32.0);
        EXPECT_NEAR(outputs[k].T1, 1.0 + std::exp(-outputs[k].t), 1e-3) << "at " << outputs[k].t;
      }
    }
  }
}

// The end and output tests measure slack against the step, not against the
// absolute time: started at 1e5, the run goes to TIMEND = 1e5 + 5 with the
// outputs and temperatures of the same run started at 0.
TEST_F(Gear, RunStartedLateMatchesTheSameRunStartedAtZero) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    std::vector<Output> at_zero;
    for (const double start : {0.0, 1.0e5}) {
      restart();
      build_decay();
      GLOI.NLOOP = s.nloop;
      GLOR.TIMEO = start;
      GLOR.TIMEND = start + 5.0;
      std::vector<Output>& outputs = record_outputs();
      ASSERT_TRUE(run(s)) << printed();
      EXPECT_EQ(GLOR.TIMEO, start + 5.0);
      if (start == 0.0) {
        at_zero = outputs;
        continue;
      }
      ASSERT_EQ(outputs.size(), at_zero.size());
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        EXPECT_NEAR(outputs[k].t - start, at_zero[k].t, 1e-9);
        EXPECT_NEAR(outputs[k].T1, at_zero[k].T1, 1e-7) << "output " << k;
      }
    }
  }
}

TEST_F(Gear, CyclicSolutionCodeIsKept) {
  for (const Solution& s : kSolutions) {
    restart();
    build_decay();
    GLOI.NLOOP = s.nloop;
    GLOC.SOLVER = "CYTH";
    ASSERT_TRUE(run(s));
    EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYTH");
  }
}


// The dense factorisation without pivoting (L with its diagonal, U with a
// unit one) reproduces the matrix, agrees word for word with the plain
// column-by-column Crout loops, and the substitution solves the system.
TEST_F(Gear, DenseFactorisationWithoutPivotingSolvesTheSystem) {
  constexpr std::int32_t n = 9;  // two blocks of four rows and one left over
  Array1<double> work(12 * n + n * n);
  GearState g(n, work.all());
  const auto A = [&](std::int64_t r, std::int64_t c) -> double& { return g.W(12 * n + n * (r - 1) + c); };
  std::vector<double> original(n * n), x(n);
  for (std::int32_t r = 1; r <= n; ++r) {
    x[r - 1] = std::sin(1.3 * r);
    for (std::int32_t c = 1; c <= n; ++c) A(r, c) = r == c ? 10.0 + r : std::cos(0.7 * r * c + r);
  }
  for (std::int32_t r = 1; r <= n; ++r) {
    double b = 0.0;
    for (std::int32_t c = 1; c <= n; ++c) {
      original[(r - 1) * n + c - 1] = A(r, c);
      b += A(r, c) * x[c - 1];
    }
    g.correction(r) = b;
  }
  // The plain loops on a copy.
  std::vector<double> plain = original;
  const auto P = [&](std::int64_t r, std::int64_t c) -> double& { return plain[(r - 1) * n + c - 1]; };
  for (std::int32_t i = 2; i <= n; ++i) {
    for (std::int32_t j = 1; j <= n; ++j) {
      double sum = 0.0;
      for (std::int32_t k = 1; k <= (j < i ? j - 1 : i - 1); ++k) sum += P(j, k) * P(k, i);
      P(j, i) = j < i ? (P(j, i) - sum) / P(j, j) : P(j, i) - sum;
    }
  }
  ASSERT_EQ(S5FACT(g, n), 0);
  for (std::int32_t r = 1; r <= n; ++r) {
    for (std::int32_t c = 1; c <= n; ++c) {
      EXPECT_EQ(A(r, c), P(r, c)) << r << ", " << c;
      double lu = 0.0;
      for (std::int32_t k = 1; k <= std::min(r, c); ++k) lu += A(r, k) * (k == c ? 1.0 : A(k, c));
      EXPECT_NEAR(lu, original[(r - 1) * n + c - 1], 1e-12) << r << ", " << c;
    }
  }
  S5MATS(g, n);
  for (std::int32_t r = 1; r <= n; ++r) EXPECT_NEAR(g.correction(r), x[r - 1], 1e-13);

  // A zero pivot is found in the row where it arises.
  struct Case {
    std::vector<double> matrix;
    std::int64_t row;
  };
  const Case singular[] = {{{0.0}, 1}, {{1.0, 1.0, 1.0, 1.0}, 2}, {{2.0, 1.0, 0.0, 1.0, 3.0, 1.0, 0.0, 1.0, 0.4}, 3}};
  for (const Case& c : singular) {
    const auto m = static_cast<std::int64_t>(std::lround(std::sqrt(c.matrix.size())));
    for (std::int64_t k = 1; k <= m * m; ++k) g.W(12 * n + k) = c.matrix[k - 1];
    EXPECT_EQ(S5FACT(g, m), c.row);
  }
}


// A retry: the new step raised to DTMIN but not limited to DTMAX, ending at
// TIMEND at the latest, TIMEM at its middle, every node back at the last
// accepted level; a new step that is not a number takes DTMIN.
TEST_F(Gear, RetriedStepIsBoundedByDtminAndTimendOnly) {
  struct Case {
    const char* what;
    double h;
    double timen;  // expected, from TIMEO 10
  };
  const Case cases[] = {{"longer than DTMAX", 3.0, 13.0},
                        {"shorter than DTMIN", 0.01, 10.5},
                        {"beyond TIMEND", 30.0, 20.0},
                        {"not a number", std::nan(""), 10.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 5.0, 1.0);
    b.node(2, 'B', 7.0);
    b.build();
    Array1<double> work(13 * 2);
    GearState g(2, work.all());
    GLOR.TABS = 100.0;
    g.start(gar_thermalnodetemps.all(), GLOR.TABS, 10.0);
    gar_thermalnodetemps(1) = 50.0;
    gar_thermalnodetemps(2) = 60.0;
    GLOR.TIMEO = 10.0;
    GLOR.TIMEND = 20.0;
    GLOR.DTIMEU = 4.0;
    GLOR.DTMIN = 0.5;
    GLOR.DTMAX = 1.0;
    S5TSET(g, c.h, gar_thermalnodetemps.all());
    EXPECT_EQ(g.stop, 0);
    EXPECT_EQ(GLOR.TIMEN, c.timen);
    EXPECT_EQ(GLOR.DTIMEU, c.timen - 10.0);
    EXPECT_EQ(GLOR.TIMEM, (10.0 + c.timen) / 2.0);
    EXPECT_EQ(T(1), 5.0);
    EXPECT_EQ(T(2), 7.0);
  }
}

// Without status-D nodes there is nothing to solve: every step converges at
// once and the run reaches TIMEND with its outputs.
TEST_F(Gear, NetworkWithoutStatusDNodesStepsToTheEnd) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', 3.0);
    b.node(2, 'B', 1.0);
    b.gl(1, 2, 1.0);
    b.build();
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    EXPECT_EQ(outputs.size(), 11u);
    EXPECT_EQ(GLOR.TIMEO, 5.0);
    EXPECT_EQ(T(1), 3.0);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}


// Two status-D nodes exchanging heat by radiation only (the partner's
// fourth power enters the full matrix off its diagonal): the heat they hold
// together stays what it was at every output, and they settle at one
// temperature.
TEST_F(Gear, RadiatingPairKeepsItsHeatAndSettles) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 500.0, 2.0);
    b.node(2, 'D', 100.0, 1.0);
    b.gr(1, 2, 1.0e-3);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.TIMEND = 200.0;
    GLOR.OUTINT = 20.0;
    GLOR.DTMAX = 20.0;
    GLOI.NLOOP = s.nloop;
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_EQ(outputs.size(), 11u);
    for (const Output& o : outputs) EXPECT_NEAR(2.0 * o.T1 + o.T2, 1100.0, 1e-5) << "at " << o.t;
    EXPECT_NEAR(T(1), 1100.0 / 3.0, 1e-3);
    EXPECT_NEAR(T(2), 1100.0 / 3.0, 1e-3);
  }
}

// A step event (type 5) ends a step exactly at its time; an output event
// (type 6) adds an output at its time, interpolated like the others.
TEST_F(Gear, EventTimesEndStepsAndAddOutputs) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 2.0, 1.0);
    b.node(2, 'B', 1.0);
    b.gl(1, 2, 1.0);
    b.event_array(5, {1.3});
    b.event_array(6, {0.7});
    b.build();
    GLOI.NLOOP = s.nloop;
    std::vector<double> step_ends;
    testing::test_blocks().variables2 = [&] { step_ends.push_back(GLOR.TIMEN); };
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    EXPECT_NE(std::find(step_ends.begin(), step_ends.end(), 1.3), step_ends.end());
    ASSERT_EQ(outputs.size(), 12u);
    EXPECT_EQ(outputs[2].t, 0.7);
    EXPECT_NEAR(outputs[2].T1, 1.0 + std::exp(-0.7), 1e-4);
    EXPECT_EQ(outputs[3].t, 1.0);
  }
}

}  // namespace
}  // namespace tna
