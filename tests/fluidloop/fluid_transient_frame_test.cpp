#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_transient_frame.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/cyclic.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

using Solution = void (*)();

std::string trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// What the model program's blocks saw of one call.
struct Seen {
  std::vector<std::string> soltyp_in_variables1, solver_in_variables1;
  std::vector<double> timen_in_variables1, timen_in_outputs, timem_in_outputs;
  // At the first OUTPUTS.
  double dtimut = 0, dtimif = 0, timent = 0, dtimeu = 0, timeot = -1;
};

// Three thermal nodes (two D, one B) and the constants every fluid-loop
// transient requires, from 0 to 100 s.
class FluidTransientFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = 10.0;
    GLOR.DTMIN = 0.1;
    GLOR.DTMAX = 4.0;
    GLOI.FSTEPS = 4;
    GLOI.NLOOP = 20;
    GLOR.RELXCA = 0.01;
    GLOR.RELXMA = 0.01;
    GLOR.FRLXCA = 0.01;
    GLOR.DTPMAX = 100.0;
    GLOR.DAMPT = 1.0;
    GLOR.STEFAN = 5.670374419e-8;
    testing::test_blocks().variables1 = [this] {
      seen.soltyp_in_variables1.push_back(trimmed(GLOC.SOLTYP.str()));
      seen.solver_in_variables1.push_back(GLOC.SOLVER.str());
      seen.timen_in_variables1.push_back(GLOR.TIMEN);
    };
    testing::test_blocks().outputs = [this] {
      seen.timen_in_outputs.push_back(GLOR.TIMEN);
      seen.timem_in_outputs.push_back(GLOR.TIMEM);
      if (seen.timen_in_outputs.size() > 1) return;
      seen.timeot = GLOR.TIMEOT;
      seen.dtimut = GLOR.DTIMUT;
      seen.dtimif = GLOR.DTIMIF;
      seen.timent = GLOR.TIMENT;
      seen.dtimeu = GLOR.DTIMEU;
    };
  }
  void TearDown() override { testing::reset_run_state(); }
  void restart() {
    testing::reset_run_state();
    seen = {};
    SetUp();
  }
  static void build(std::int32_t core_words = 1000) {
    testing::NetworkBuilder b;
    b.node(1, 'D', 300.0, 10.0);
    b.node(2, 'D', 300.0, 20.0);
    b.node(3, 'B', 290.0);
    b.gl(1, 2, 1.0);
    b.gl(2, 3, 1.0);
    b.dynamic_core(core_words);
    b.build();
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  static std::vector<testing::MessageBox> boxes() { return testing::boxes_in(printed()); }

  Seen seen;
};

// A solution that got through its start: it returned from its time loop
// without a FATAL message, or stopped where its time loop is missing.
bool runs_its_time_loop(int exit_code, const std::vector<testing::MessageBox>& boxes) {
  for (const testing::MessageBox& b : boxes) {
    if (b.banner == "FATAL ERROR") return exit_code == 1 && b.shows("Solution not available yet");
  }
  return exit_code == -1;
}

// DTIMEI 10, DTMAX 4, DTMIN 0.1, FSTEPS 4 from 0 with OUTINT 100: the thermal
// step 4 is cut into sub-steps of 1; each target within two steps is halved.
// (What the start's VARIABLES1 and OUTPUTS see; the solution then runs.)
TEST_F(FluidTransientFrameTest, FltmtsPlansItsFirstThermalStepAndSubStep) {
  build();
  EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
  EXPECT_EQ(seen.dtimut, 4.0);
  EXPECT_EQ(seen.dtimif, 1.0);
  EXPECT_EQ(seen.timent, 4.0);
  EXPECT_EQ(seen.dtimeu, 1.0);
  EXPECT_EQ(seen.timeot, 0.0);
  EXPECT_EQ(seen.timen_in_variables1.front(), 1.0);
  EXPECT_EQ(seen.timen_in_outputs.front(), 0.0);
  EXPECT_EQ(seen.timem_in_outputs.front(), 0.5);

  // DTIMEI 1 and an output at 1.5: the thermal step and the sub-step 0.75.
  restart();
  build();
  GLOR.DTIMEI = 1.0;
  GLOR.OUTINT = 1.5;
  GLOI.FSTEPS = 1;
  EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
  EXPECT_EQ(seen.timent, 0.75);
  EXPECT_EQ(seen.timen_in_variables1.front(), 0.75);

  // DTMIN and DTMAX undefined: the thermal step is DTIMEI.
  restart();
  build();
  make_undefined(GLOR.DTMIN);
  make_undefined(GLOR.DTMAX);
  GLOR.DTIMEI = 8.0;
  EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
  EXPECT_EQ(seen.dtimut, 8.0);
  EXPECT_EQ(seen.dtimif, 2.0);
}

// The set-up calls VARIABLES1 with SOLTYP blank, then "THERMAL"; FLTMTS and
// FLTNTS give OUTPUTS the start time (FLTNTS as TIMEM too), FLTNTF leaves
// its first OUTPUTS (at TIMEN = TIMEM = TIMEO) to its time loop; then each
// runs its time loop to TIMEND.
TEST_F(FluidTransientFrameTest, EachSolutionGivesItsStartOutputsThenRunsToTheEnd) {
  struct Case {
    Solution solution;
    std::string name;
    double timen_in_outputs, timem_in_outputs;
  };
  const Case cases[] = {{FLTMTS, "FLTMTS", 0.0, 0.5}, {FLTNTF, "FLTNTF", 0.0, 0.0}, {FLTNTS, "FLTNTS", 0.0, 0.0}};
  for (const Case& c : cases) {
    restart();
    build();
    const int code = testing::exit_code_of(c.solution);
    ASSERT_GE(seen.soltyp_in_variables1.size(), 2u) << c.name;
    EXPECT_EQ(seen.soltyp_in_variables1[0], "") << c.name;
    EXPECT_EQ(seen.soltyp_in_variables1[1], "THERMAL") << c.name;
    ASSERT_FALSE(seen.timen_in_outputs.empty()) << c.name;
    EXPECT_EQ(seen.timen_in_outputs[0], c.timen_in_outputs) << c.name;
    EXPECT_EQ(seen.timem_in_outputs[0], c.timem_in_outputs) << c.name;
    EXPECT_EQ(code, -1) << c.name;
    EXPECT_TRUE(boxes().empty()) << printed();
    EXPECT_EQ(GLOR.TIMEN, GLOR.TIMEND) << c.name;
  }
}

// The first undefined required constant, in each solution's order, is the
// one reported; FLTNTF's NLOOP and RELXCA texts keep their own wording.
TEST_F(FluidTransientFrameTest, RequiredConstantsAreTestedInEachSolutionsOrder) {
  struct Case {
    Solution solution;
    std::vector<std::string> undefined;
    std::string text;
    std::int32_t number;
  };
  const std::string fltmts = "@See User Manual description of FLTMTS for a list of required control constants";
  const std::string fltntf = "@See User Manual description of FLTNTF for a list of control connstants";
  const std::string fltnts = "@See User Manual description of FLTNTS for a list of required control constants";
  const Case cases[] = {
      {FLTMTS, {"RELXMA", "DTIMEI"}, "FLTMTS: Control constant RELXMA not specified" + fltmts, 4},
      {FLTMTS, {"NLOOP", "RELXMA"}, "FLTMTS: Control constant NLOOP not specified" + fltmts, 3},
      {FLTMTS, {"FSTEPS", "RELXCA"}, "FLTMTS: Control constant FSTEPS not specified" + fltmts, 6},
      {FLTMTS, {"FRLXCA"}, "FLTMTS: Control constant FRLXCA not specified" + fltmts, 5},
      {FLTMTS, {"DTIMEI"}, "FLTMTS: Control constant DTIMEI not specified" + fltmts, 8},
      {FLTNTF, {"NLOOP", "RELXCA"}, "FLTNTF: Control constant NLOOP not specified" + fltntf, 3},
      {FLTNTF, {"RELXCA"}, "FLTNTF: Control constant RELXCA not specified" + fltntf, 4},
      {FLTNTS, {"DTIMEI", "RELXCA"}, "FLTNTS: Control constant DTIMEI not specified" + fltnts, 4},
      {FLTNTS, {"RELXCA"}, "FLTNTS: Control constant RELXCA not specified" + fltnts, 7},
  };
  for (const Case& c : cases) {
    restart();
    build();
    for (const std::string& name : c.undefined) {
      if (name == "NLOOP") GLOI.NLOOP = SKUNDF();
      if (name == "FSTEPS") GLOI.FSTEPS = SKUNDF();
      if (name == "RELXMA") make_undefined(GLOR.RELXMA);
      if (name == "FRLXCA") make_undefined(GLOR.FRLXCA);
      if (name == "RELXCA") make_undefined(GLOR.RELXCA);
      if (name == "DTIMEI") make_undefined(GLOR.DTIMEI);
    }
    EXPECT_EQ(testing::exit_code_of(c.solution), 1) << c.text;
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << printed();
    EXPECT_EQ(b[0].text(), testing::message_stream(c.text));
    EXPECT_EQ(b[0].banner, "FATAL ERROR");
    EXPECT_EQ(b[0].reference, "(" + c.text.substr(0, 6) + ",   " + std::to_string(c.number) + ")");
    EXPECT_TRUE(seen.soltyp_in_variables1.empty());
  }

  // Without fluid nodes FLTNTF and FLTNTS need neither RELXMA nor FRLXCA
  // (nor FLTNTF RLCOUR).
  for (Solution s : {FLTNTF, FLTNTS}) {
    restart();
    build();
    make_undefined(GLOR.RELXMA);
    make_undefined(GLOR.FRLXCA);
    make_undefined(GLOR.RLCOUR);
    GLOI.FSTEPS = SKUNDF();
    EXPECT_EQ(testing::exit_code_of(s), -1);
    EXPECT_TRUE(boxes().empty()) << printed();
  }

  // FSTEPS 0: FLTMTS only, after the work space.
  restart();
  build();
  GLOI.FSTEPS = 0;
  EXPECT_EQ(testing::exit_code_of(FLTMTS), 1);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].text(), testing::message_stream("FLTMTS: Control constant FSTEPS must be greater than zero"));
  EXPECT_EQ(b[0].reference, "(FLTMTS,  11)");
}

// TIMEND = TIMEO: FLTMTS reports a FAILURE, completes its checks (the OUTINT
// default included) and returns with the time constants and the dynamic
// core as they were; FLTNTF and FLTNTS end the run before any other check.
TEST_F(FluidTransientFrameTest, EndTimeNotBeyondStartSkipsFltmtsAndStopsTheOthers) {
  build();
  GLOR.TIMEO = GLOR.TIMEND = GLOR.TIMEN = GLOR.TIMEM = 50.0;
  make_undefined(GLOR.OUTINT);
  FLAGS.NextFreeRealCore = 7;
  FLAGS.NextFreeIntegerCore = 5;
  GLOC.SOLVER = "TRTH";
  EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 2u) << printed();
  EXPECT_EQ(b[0].banner, "FAILURE");
  EXPECT_EQ(b[0].text(), testing::message_stream("FLTMTS: TIMEND is not greater than TIMEO@See Engineering Manual for "
                                                 "control constant definitions"));
  EXPECT_EQ(b[0].reference, "(FLTMTS,   1)");
  EXPECT_EQ(b[1].banner, "WARNING");
  EXPECT_EQ(b[1].text(),
            testing::message_stream("FLTMTS: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User "
                                    "Manual description of FLTMTS for a list of control constants"));
  EXPECT_EQ(b[1].reference, "(FLTMTS,   2)");
  EXPECT_EQ(GLOR.OUTINT, 0.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 7);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 5);
  EXPECT_EQ(GLOR.TIMEO, 50.0);
  EXPECT_EQ(GLOR.TIMEN, 50.0);
  EXPECT_TRUE(seen.soltyp_in_variables1.empty());
  EXPECT_EQ(trimmed(GLOC.SOLVER.str()), "");
  EXPECT_EQ(GLOC.MODULE.str(), "FLTMTS");

  for (const auto& [s, name] : {std::pair<Solution, const char*>{FLTNTF, "FLTNTF"}, std::pair<Solution, const char*>{FLTNTS, "FLTNTS"}}) {
    restart();
    build();
    GLOR.TIMEND = 0.0;
    GLOI.NLOOP = SKUNDF();
    EXPECT_EQ(testing::exit_code_of(s), 1);
    const auto fatal = boxes();
    ASSERT_EQ(fatal.size(), 1u) << printed();
    EXPECT_EQ(fatal[0].banner, "FATAL ERROR");
    EXPECT_TRUE(fatal[0].shows(std::string(name) + ": TIMEND is not greater than TIMEO"));
    EXPECT_EQ(fatal[0].reference, "(" + std::string(name) + ",   1)");
  }
}

// A SOLVER beginning "CY" (SOLCYC cycling the solution) stays; any other is
// "TRFL1P" during the call and blank after it.
TEST_F(FluidTransientFrameTest, CyclicSolverClassSurvivesTheCall) {
  for (const std::string& before : {std::string("CYFL1P"), std::string("TRTH")}) {
    restart();
    build();
    GLOC.SOLVER = before;
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
    const std::string during = before == "CYFL1P" ? "CYFL1P" : "TRFL1P";
    EXPECT_EQ(seen.solver_in_variables1,
              std::vector<std::string>(seen.solver_in_variables1.size() > 2 ? seen.solver_in_variables1.size() : 2,
                                       during));
    // The skipped call returns.
    GLOR.TIMEO = GLOR.TIMEND;
    GLOC.SOLVER = before;
    FLTMTS();
    EXPECT_EQ(trimmed(GLOC.SOLVER.str()), before == "CYFL1P" ? "CYFL1P" : "");
  }
  // SOLCYC finds the solution in its table and cycles it as "CYFL1P".
  restart();
  build();
  EXPECT_EQ(testing::exit_code_of([] { SOLCYC("FLTMTS", 0.1, 1.0e10, 100.0, 5, " ", "NONE"); }), -1);
  ASSERT_GT(seen.solver_in_variables1.size(), 3u);
  EXPECT_EQ(seen.solver_in_variables1[1], "CYFL1P");
  EXPECT_EQ(seen.solver_in_variables1.back(), "CYFL1P");
  EXPECT_EQ(cyclic_fluid_services().FLTMTS, FLTMTS);
  EXPECT_EQ(cyclic_fluid_services().FLTNTF, FLTNTF);
  EXPECT_EQ(cyclic_fluid_services().FLTNTS, FLTNTS);
}

// NLOOPH and NLOOPT of 0 take NLOOP; undefined ones stay undefined.
TEST_F(FluidTransientFrameTest, ZeroIterationLimitsTakeNloop) {
  build();
  GLOI.NLOOPH = 0;
  GLOI.NLOOPT = SKUNDF();
  GLOR.TIMEND = 0.0;
  FLTMTS();
  EXPECT_EQ(GLOI.NLOOPH, 20);
  EXPECT_EQ(GLOI.NLOOPT, SKUNDF());
}

// Real words needed with three thermal nodes and no fluid nodes, from the
// first free word 1: FLTMTS 1 + 5 NT + 5, FLTNTF 1 + 3 NT + 3 + 9 NF,
// FLTNTS 1 + 4 NT + 4; TIMELA "YES" adds the history (101 words for FLTMTS,
// 100 for the others). A core of exactly the need passes; one word less is
// an excess of 1.
TEST_F(FluidTransientFrameTest, DynamicCoreEqualToTheNeedPassesOneWordLessDoesNot) {
  struct Case {
    Solution solution;
    bool lag;
    std::int32_t need, number;
  };
  const Case cases[] = {{FLTMTS, false, 21, 10}, {FLTMTS, true, 122, 10}, {FLTNTF, false, 13, 8},
                        {FLTNTF, true, 113, 8},  {FLTNTS, false, 17, 9},  {FLTNTS, true, 117, 9}};
  for (const Case& c : cases) {
    for (std::int32_t core : {c.need, c.need - 1}) {
      restart();
      build(core);
      if (c.lag) GLOC.TIMELA = "YES";
      const int code = testing::exit_code_of(c.solution);
      const auto b = boxes();
      if (core == c.need) {
        EXPECT_TRUE(runs_its_time_loop(code, b)) << printed();
        continue;
      }
      EXPECT_EQ(code, 1);
      ASSERT_EQ(b.size(), 1u) << printed();
      const std::string name = b[0].reference.substr(1, 6);
      EXPECT_EQ(b[0].text(), testing::message_stream(
                                 name + ": Insufficient work space@An extra         1 words needed, increase DYSTOR on "
                                        "$EXECUTION record, see User Manual description of $EXECUTION block"));
      EXPECT_EQ(b[0].reference, "(" + name + ",  " + (c.number < 10 ? " " : "") + std::to_string(c.number) + ")");
    }
  }
}

// A channel R - F - J of AIR (two links, envelope of 7 words) without thermal
// nodes, from the first free words 1: integer words 5 NF + NL (FLTNTS 6 NF +
// NT + NL) after the time-event list, tested before the ordering; real words
// with the envelope, tested after it. Each need met exactly passes; one word
// less is an excess of 1 under the solution's number.
TEST_F(FluidTransientFrameTest, WorkSpaceNeedsWithFluidNodesCountTheEnvelope) {
  struct Case {
    Solution solution;
    std::int32_t int_need, int_number, real_need, real_number;
  };
  const Case cases[] = {{FLTMTS, 18, 9, 62, 10}, {FLTNTF, 18, 7, 38, 8}, {FLTNTS, 21, 8, 42, 9}};
  auto build_channel = [](std::int32_t core) {
    testing::FluidLoopModel net;
    net.node('R').P = 100400.0;
    net.node('F').P = 100200.0;
    net.node('J').P = 1.0e5;
    net.link(1, 2, 1.0e-3);
    net.link(2, 3, 1.0e-3);
    net.dynamic_core(core);
    net.build();
    GLOR.MINFLO = 1.0e-9;
    GLOR.MINDP = 1.0e-3;
    GLOR.DAMPM = 0.5;
    GLOR.RLCOUR = 1.0;
    GLOR.TIMEND = 1.0;
    GLOI.NLOOPH = 0;
  };
  auto excess_of_one = [](std::int32_t number) {
    const auto b = testing::boxes_in(unit_captured(kStdoutUnit));
    ASSERT_EQ(b.size(), 1u) << unit_captured(kStdoutUnit);
    const std::string name = b[0].reference.substr(1, 6);
    EXPECT_TRUE(b[0].shows(name + ": Insufficient work space@An extra         1 words needed")) << b[0].text();
    EXPECT_EQ(b[0].reference, "(" + name + ",  " + (number < 10 ? " " : "") + std::to_string(number) + ")");
  };
  for (const Case& c : cases) {
    restart();
    build_channel(c.int_need - 1);
    EXPECT_EQ(testing::exit_code_of(c.solution), 1);
    excess_of_one(c.int_number);

    restart();
    build_channel(c.real_need - 1);
    EXPECT_EQ(testing::exit_code_of(c.solution), 1);
    excess_of_one(c.real_number);

    restart();
    build_channel(c.real_need);
    const int code = testing::exit_code_of(c.solution);
    EXPECT_TRUE(runs_its_time_loop(code, boxes())) << printed();
    // The set-up's two calls, then the passes of the step-start hydraulics.
    ASSERT_GT(seen.soltyp_in_variables1.size(), 2u);
    EXPECT_EQ(seen.soltyp_in_variables1[0], "");
    EXPECT_EQ(seen.soltyp_in_variables1[1], "THERMAL");
    EXPECT_EQ(seen.soltyp_in_variables1[2], "FLUID");
  }
}

// Two F nodes joined by a link, without a J or R node to hold a pressure:
// the step-start hydraulic solution meets a zero pivot and the run ends
// there, before OUTPUTS.
TEST_F(FluidTransientFrameTest, ZeroPivotOfTheStepStartSolutionEndsTheRun) {
  testing::FluidLoopModel net;
  net.model_name("LOOP");
  net.node();
  net.node();
  net.link(1, 2, 1.0e-3);
  net.build();
  GLOR.MINFLO = 1.0e-9;
  GLOR.MINDP = 1.0e-3;
  GLOR.DAMPM = 0.5;
  EXPECT_EQ(testing::exit_code_of(FLTMTS), 1);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u) << printed();
  EXPECT_EQ(b[0].banner, "FATAL ERROR");
  EXPECT_EQ(b[0].reference, "(FLHYAS,   1)");
  EXPECT_TRUE(b[0].shows("FLTMTS: Zero divide in matrix solution for pressure@Error ocurred in routine FHSFCT : Check "
                         "boundary node definitions : Model=LOOP"))
      << b[0].rows;
  EXPECT_TRUE(seen.timen_in_outputs.empty());
}

}  // namespace
}  // namespace tna
