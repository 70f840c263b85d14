// FGENFI on thermal networks alone: the trapezoidal update of its thermal
// passes, its step timing and rejection, its entry checks and messages, and
// what it leaves in the control constants and the dynamic core.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "fluidloop/coupled_iteration.h"
#include "fluidloop/fgenfi.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/transient_run_fixture.h"

namespace tna {
namespace {

using testing::build_decay;

// 100 (0.95 / 1.05)^50: fifty trapezoidal steps of 10 s of the decay (C / G
// = 100 s).
constexpr double kTrapezoidalAt500 = 0.670988861592705;

class FgenfiThermal : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    GLOR.DTIMEI = 10.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DAMPT = 1.0;
    GLOR.FRLXCA = 1.0e-6;
    GLOR.RELXMA = 1.0e-6;
    GLOI.NLOOPT = 0;
    GLOI.NLOOPH = 0;
  }
  // Runs FGENFI to its end; the exit code it ended the process with, -1 when
  // it returned.
  static int run() { return testing::exit_code_of(FGENFI); }
};

// Every step is DTIMEI; the thermal passes converge on the trapezoidal rule,
// and a step is accepted once a pass needs a single thermal pass.
TEST_F(FgenfiThermal, CapacitiveNodeFollowsTheTrapezoidalRule) {
  for (const bool cycling : {false, true}) {
    SCOPED_TRACE(cycling);
    restart();
    build_decay();
    GLOC.SOLVER = cycling ? "CYFL2P" : "TRTH";
    FLAGS.NextFreeRealCore = 3;
    int steps = 0;
    std::vector<double> outputs;
    std::string solver_during;
    testing::test_blocks().variables1 = [&] { solver_during = GLOC.SOLVER.trimmed(); };
    testing::test_blocks().variables2 = [&] { ++steps; };
    testing::test_blocks().outputs = [&] { outputs.push_back(GLOR.TIMEN); };
    ASSERT_EQ(run(), -1) << printed();
    EXPECT_NEAR(T(1), kTrapezoidalAt500, 1e-9);
    EXPECT_EQ(T(2), 0.0);
    EXPECT_EQ(steps, 50);
    EXPECT_EQ(outputs, (std::vector<double>{0, 100, 200, 300, 400, 500}));
    EXPECT_EQ(GLOR.TIMEO, 500.0);
    EXPECT_EQ(GLOR.TIMEN, 500.0);
    EXPECT_EQ(GLOR.TIMEM, 500.0);
    EXPECT_EQ(GLOR.DTIMEU, 0.0);
    EXPECT_EQ(GLOI.NLOOPT, 100);
    EXPECT_EQ(GLOI.NLOOPH, 100);
    EXPECT_EQ(GLOI.LOOPCT, 2);
    EXPECT_EQ(GLOI.SUMTHL, 3);  // two thermal passes, then one
    EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 100.0);
    EXPECT_EQ(GLOI.NCSGMN, 1);
    EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
    EXPECT_EQ(GLOC.MODULE.trimmed(), "FGENFI");
    EXPECT_EQ(solver_during, cycling ? "CYFL2P" : "TRFL2P");
    EXPECT_EQ(GLOC.SOLVER.trimmed(), cycling ? "CYFL2P" : "");
    EXPECT_TRUE(GLOC.SOLTYP.blank());
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

// The diffusion node reaches the boundary through a node without
// capacitance (GL 20 on each side): solved to balance in the pre-step and in
// every thermal pass, it leaves the decay unchanged.
TEST_F(FgenfiThermal, ArithmeticNodeKeepsItsBalance) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'D', 50.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 20.0);
  b.gl(2, 3, 20.0);
  b.build();
  ASSERT_EQ(run(), -1) << printed();
  EXPECT_NEAR(T(1), kTrapezoidalAt500, 1e-9);
  EXPECT_NEAR(T(2), T(1) / 2.0, 1e-9);
}

// A node without capacitance joined to a boundary by radiation alone
// settles where it radiates its load away: (Q / (STEFAN GR) + Tb^4)^(1/4).
TEST_F(FgenfiThermal, RadiatingArithmeticNodeBalancesItsLoad) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.node(3, 'D', 50.0).QI = 100.0;
  b.gr(3, 2, 0.5);
  b.build();
  ASSERT_EQ(run(), -1) << printed();
  const double Tb = 273.15;
  EXPECT_NEAR(T(3) + 273.15, std::pow(100.0 / (testing::kStefan * 0.5) + Tb * Tb * Tb * Tb, 0.25), 1e-9);
  EXPECT_EQ(T(2), 0.0);
}

// An output interval of 1.5 and a step of 1: a target between one and two
// steps ahead is reached in two equal steps, so the steps end at 0.75, 1.5,
// 2.25 and 3; OUTPUTS at the start and at every output time.
TEST_F(FgenfiThermal, StepsEndOnEveryOutputTime) {
  build_decay();
  GLOR.TIMEND = 3.0;
  GLOR.OUTINT = 1.5;
  GLOR.DTIMEI = 1.0;
  std::vector<double> ends, outputs, midpoints;
  testing::test_blocks().variables1 = [&] {
    if (GLOC.SOLTYP.blank()) midpoints.push_back(GLOR.TIMEM);
  };
  testing::test_blocks().variables2 = [&] { ends.push_back(GLOR.TIMEN); };
  testing::test_blocks().outputs = [&] { outputs.push_back(GLOR.TIMEN); };
  ASSERT_EQ(run(), -1) << printed();
  EXPECT_EQ(ends, (std::vector<double>{0.75, 1.5, 2.25, 3.0}));
  EXPECT_EQ(outputs, (std::vector<double>{0.0, 1.5, 3.0}));
  // VARIABLES1 before the loop at TIMEO, then twice per step at its middle.
  EXPECT_EQ(midpoints,
            (std::vector<double>{0.0, 0.375, 0.375, 1.125, 1.125, 1.875, 1.875, 2.625, 2.625}));
}

// OUTINT 0.1 to TIMEND 1 in steps of 0.05: the outputs come at TIMEO + k
// OUTINT, the last at TIMEND, each once (ten intervals of 0.1 added up fall
// 1.1e-16 short of 1, which gave an output there and TIMEND again after a
// step of next to nothing).
TEST_F(FgenfiThermal, OutputTimesAreMultiplesOfOutintAndTimendComesOnce) {
  build_decay();
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 0.1;
  GLOR.DTIMEI = 0.05;
  std::vector<double> outputs;
  testing::test_blocks().outputs = [&] { outputs.push_back(GLOR.TIMEN); };
  ASSERT_EQ(run(), -1) << printed();
  ASSERT_EQ(outputs.size(), 11u);
  for (std::size_t k = 0; k < outputs.size(); ++k) EXPECT_NEAR(outputs[k], 0.1 * static_cast<double>(k), 1e-15) << k;
  EXPECT_EQ(outputs.back(), 1.0);
}

// NLOOP 1 never lets a changing node converge: each attempt is halved down to
// DTMIN, where the step is accepted with a warning; after it the step grows
// by at most 1.5 times.
TEST_F(FgenfiThermal, UnconvergedStepsHalveToDtminThenWarn) {
  build_decay();
  GLOI.NLOOP = 1;
  GLOR.DTMIN = 0.5;
  GLOR.DTIMEI = 2.0;
  GLOR.TIMEND = 10.0;
  GLOR.OUTINT = 100.0;
  std::vector<double> attempts;
  std::vector<std::size_t> boxes_before;
  testing::test_blocks().variables1 = [&] {
    if (!GLOC.SOLTYP.blank()) return;
    attempts.push_back(GLOR.DTIMEU);
    boxes_before.push_back(testing::boxes_in(printed()).size());
  };
  ASSERT_EQ(run(), -1) << printed();
  ASSERT_GE(attempts.size(), 5u);
  // The first VARIABLES1 comes before the loop, with DTIMEU 0.
  EXPECT_EQ(std::vector<double>(attempts.begin(), attempts.begin() + 5), (std::vector<double>{0, 2, 1, 0.5, 0.75}));
  EXPECT_EQ(boxes_before[3], 0u);
  EXPECT_EQ(boxes_before[4], 1u);
  const auto warnings = testing::boxes_with(
      printed(), "Non-convergence in FGENFI@Timestep at minimum, solution cannot converge within NLOOP iterations");
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0].banner, "WARNING");
  EXPECT_EQ(warnings[0].reference, "(FFITST,   1)");
  EXPECT_EQ(GLOR.TIMEO, 10.0);
}

// Thermal passes that NLOOPT cuts short beyond RELXCA keep the steps from
// converging; when the steps at DTMIN give up, the text says it was the
// thermal nodes, and which.
TEST_F(FgenfiThermal, ThermalPassesCutShortAtNlooptAreNamedWhenTheStepsGiveUp) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1.0);
  b.node(2, 'D', 0.0, 1.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(2, 3, 1.0);
  b.build();
  GLOI.NLOOP = 3;
  GLOI.NLOOPT = 1;
  GLOR.RELXCA = 1.0e-14;
  GLOR.DTIMEI = 1.0e-3;
  GLOR.DTMIN = 1.0e-3;
  GLOR.TIMEND = 100.0;
  ASSERT_EQ(run(), 1) << printed();
  const auto stops = testing::boxes_with(printed(), "FGENFI: Steps at the minimum do not converge");
  ASSERT_EQ(stops.size(), 1u) << printed();
  EXPECT_NE(stops[0].text().find("the thermal nodes did not meet RELXCA within NLOOPT passes (RELXCC ="),
            std::string::npos)
      << stops[0].text();
  EXPECT_NE(stops[0].text().find("in main model)"), std::string::npos) << stops[0].text();
}

// An update that leaves a temperature above 1e10, or not finite, ends the run.
TEST_F(FgenfiThermal, TemperatureBeyondLimitEndsTheRun) {
  for (const double load : {1.0e12, std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(load);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 100.0, 1000.0);
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 10.0);
    b.node(3, 'D', 20.0).QI = load;  // arithmetic
    b.gl(3, 2, 1.0);
    b.build();
    ASSERT_EQ(run(), 1);
    testing::expect_one_box(printed(), "FGENFI: Temperature > 1.0D10 detected@ Node 3 in main model", "FATAL ERROR",
                            "(Fbtcl3,   1)");
  }
}

// The required control constants in their order, each missing one ending the
// run with its own number; RELXCA only with thermal nodes, RLCOUR only for
// links without DTIMEI.
TEST_F(FgenfiThermal, MissingRequiredConstantEndsTheRun) {
  struct Case {
    const char* name;
    std::function<void()> unset;
    std::string reference;
  };
  const std::vector<Case> cases = {
      {"nloop", [] { GLOI.NLOOP = SKUNDF(); }, "(FGENFI,   1)"},
      {"relxca", [] { GLOR.RELXCA = undefined_real(); }, "(FGENFI,   2)"},
      {"frlxca", [] { GLOR.FRLXCA = undefined_real(); }, "(FGENFI,   3)"},
      {"relxma", [] { GLOR.RELXMA = undefined_real(); }, "(FGENFI,   4)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    build_decay();
    c.unset();
    ASSERT_EQ(run(), 1);
    const auto boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), 1u) << printed();
    EXPECT_EQ(boxes[0].text(), testing::message_stream(std::string("FGENFI: Control constant ") + c.name +
                                                       " not specified@See User Manual description of Fgenfi for a "
                                                       "list of required control constants"));
    EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
    EXPECT_EQ(boxes[0].reference, c.reference);
  }
}

// A time constant whose value is not finite ends the run before anything
// runs, in the form of the "not specified" messages.
TEST_F(FgenfiThermal, TimeConstantNotFiniteEndsTheRun) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::tuple<const char*, double*, double> cases[] = {{"TIMEND", &GLOR.TIMEND, inf},
                                                            {"OUTINT", &GLOR.OUTINT, -inf},
                                                            {"DTIMEI", &GLOR.DTIMEI, std::nan("")}};
  for (const auto& [name, constant, value] : cases) {
    SCOPED_TRACE(name);
    restart();
    build_decay();
    *constant = value;
    int blocks = 0;
    testing::test_blocks().variables1 = [&] { ++blocks; };
    ASSERT_EQ(run(), 1);
    EXPECT_EQ(blocks, 0);
    testing::expect_one_box(printed(),
                            std::string("FGENFI: Control constant ") + name +
                                " not finite@See User Manual description of Fgenfi for a list of required control "
                                "constants",
                            "FATAL ERROR", "(FGENFI,  11)");
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u);
  }
}

// TIMEND not after TIMEO: the failure, then the OUTINT default and its
// warning; no step, the time constants and the core marks as they were.
TEST_F(FgenfiThermal, EndTimeNotAfterStartRunsNoStep) {
  build_decay();
  GLOR.TIMEO = 5.0;
  GLOR.TIMEND = 5.0;
  GLOR.TIMEN = 7.0;
  GLOR.OUTINT = undefined_real();
  GLOC.SOLTYP = "FLUID";
  int blocks = 0;
  testing::test_blocks().variables1 = [&] { ++blocks; };
  testing::test_blocks().outputs = [&] { ++blocks; };
  ASSERT_EQ(run(), -1);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].text(), testing::message_stream("FGENFI: timend is not greater than TIMEO@See Engineering "
                                                     "Manual for control constant definitions"));
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_EQ(boxes[0].reference, "(FGENFI,   5)");
  EXPECT_EQ(boxes[1].text(), testing::message_stream("FGENFI: Control constant outint not specified@Default is timend "
                                                     "- TIMEO; see User Manual description of Fgenfi for a list of "
                                                     "control constants"));
  EXPECT_EQ(boxes[1].banner, "WARNING");
  EXPECT_EQ(boxes[1].reference, "(FGENFI,   6)");
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(GLOR.OUTINT, 0.0);
  EXPECT_EQ(GLOR.TIMEN, 7.0);
  EXPECT_EQ(GLOC.SOLTYP.trimmed(), "FLUID");
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
  EXPECT_TRUE(GLOC.SOLVER.blank());
}

// Settings under which time could never move on end the run at once instead
// of looping: an output interval of zero or less, a step of zero.
TEST_F(FgenfiThermal, SettingsThatCannotAdvanceTimeEndTheRun) {
  build_decay();
  GLOR.OUTINT = 0.0;
  ASSERT_EQ(run(), 1);
  testing::expect_one_box(printed(), "FGENFI: Control constant OUTINT must be greater than zero", "FATAL ERROR",
                          "(FGENFI,  10)");
  restart();
  build_decay();
  GLOR.DTIMEI = 0.0;
  ASSERT_EQ(run(), 1);
  testing::expect_one_box(printed(), "FGENFI: Time step reduced to zero", "FATAL ERROR", "(FFITST,   2)");
}

// The integer need against DYSTOR: one word short (the only word already
// lent) is reported with the shortage as I9.
TEST_F(FgenfiThermal, ShortDynamicCoreEndsTheRun) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.dynamic_core(1);
  b.build();
  FLAGS.NextFreeIntegerCore = 2;
  ASSERT_EQ(run(), 1) << printed();
  testing::expect_one_box(printed(),
                          "FGENFI: Insufficient work space@An extra         1 words needed, increase DYSTOR on "
                          "$EXECUTION record, see User Manual description of $EXECUTION block",
                          "FATAL ERROR", "(FGENFI,   7)");
}

// The adaptive relaxation of the coupled iteration: a reversal lowers the
// factor, shrinking changes of one sign raise it towards 0.9, a zero change
// leaves it, and so does a change within the rounding of the solve after
// another within it (pressures of 4 bar settled to their last bits); a
// change within it after a larger one still raises it.
TEST(FgenfiRelaxation, FactorFollowsTheRatioOfSuccessiveChanges) {
  struct Case { double f, change, previous, rounding, expected; } cases[] = {
      {0.5, -4.0, 2.0, 0.0, 0.35},
      {0.5, 1.0, 4.0, 0.0, 0.7},
      {0.5, 0.0, 4.0, 0.0, 0.5},
      {0.5, 2.0, 0.0, 0.0, 0.25},
      {0.5, std::numeric_limits<double>::infinity(), 1.0, 0.0, 0.25},
      {0.9, -5.82e-11, 0.0, 7.2e-10, 0.9},
      {0.9, 5.82e-11, -1.16e-10, 7.2e-10, 0.9},
      {0.5, 2.0, 0.0, 1.0, 0.25},
      {0.5, 1.0e-10, 1.0e-9, 7.2e-10, 0.7},
      {0.5, std::numeric_limits<double>::quiet_NaN(), 1.0, 7.2e-10, 0.7},
  };
  for (const Case& c : cases) {
    double f = c.f;
    adapt_relaxation(f, c.change, c.previous, c.rounding);
    EXPECT_DOUBLE_EQ(f, c.expected) << c.change << " after " << c.previous;
  }
}

// Passes that swing about their answer, each change reversing the one
// before and leaving 0.8 of it, keep the factor where the rule above puts
// it (0.8 / 0.8 = 1): the factor takes the swing's midpoint from the second
// such reversal on, and a single reversal, or one that leaves less, keeps
// the rule above.
TEST(FgenfiRelaxation, PassesSwingingAtAFixedShrinkTakeTheMidpointFactor) {
  struct Pass { double change, f_after; bool swinging_after; };
  struct Case { const char* what; double f; std::vector<double> changes; std::vector<Pass> passes; } cases[] = {
      {"swing shrinking by 0.8", 0.9, {1.0, -0.8, 0.64, -0.512},
       {{-0.8, 0.9, true}, {0.64, 0.5, true}, {-0.512, 0.5 / 1.8, true}}},
      {"a single reversal", 0.5, {1.0, -0.8, -0.4}, {{-0.8, 0.5, true}, {-0.4, 0.7, false}}},
      {"swing shrinking by half", 0.5, {1.0, -0.5, 0.25}, {{-0.5, 0.65, false}, {0.25, 0.775, false}}},
  };
  for (const Case& c : cases) {
    double f = c.f;
    bool swinging = false;
    for (std::size_t k = 1; k < c.changes.size(); ++k) {
      adapt_relaxation(f, c.changes[k], c.changes[k - 1], 0.0, &swinging);
      EXPECT_DOUBLE_EQ(f, c.passes[k - 1].f_after) << c.what << ", pass " << k;
      EXPECT_EQ(swinging, c.passes[k - 1].swinging_after) << c.what << ", pass " << k;
    }
  }
}

}  // namespace
}  // namespace tna
