#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "fluidloop/fltmts_time_loop.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_transient_frame.h"
#include "fluidloop/hydraulic_loop.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

// FLTMTS from 0 with the constants it requires; the model program's blocks
// record what they see.
class FltmtsTimeLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
    GLOR.TIMEO = 0.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTMIN = 0.1;
    make_undefined(GLOR.DTMAX);
    GLOI.NLOOP = 3;
    GLOI.NLOOPT = 0;
    GLOI.NLOOPH = 0;
    GLOR.RELXCA = 0.01;
    GLOR.RELXMA = 0.01;
    GLOR.FRLXCA = 0.01;
    GLOR.STEFAN = 5.670374419e-8;
    testing::test_blocks().variables1 = [this] {
      // b: SOLTYP blank (a thermal step or a sub-step begins, or the
      // properties are fresh); T: "THERMAL" (a pass of a node kernel); F:
      // "FLUID" (a hydraulic pass).
      const std::string_view soltyp = GLOC.SOLTYP.view().substr(0, 1);
      variables1 += soltyp == "T" ? 'T' : soltyp == "F" ? 'F' : 'b';
      if (on_variables1) on_variables1();
    };
    testing::test_blocks().variables2 = [this] {
      ++accepted;
      sumthl.push_back(GLOI.SUMTHL);
    };
  }
  void TearDown() override { testing::reset_run_state(); }
  static std::vector<testing::MessageBox> boxes() { return testing::boxes_in(unit_captured(kStdoutUnit)); }

  // The times the thermal kernel ran: its VARIABLES1 call, then one per pass
  // (NLOOPT of them when they never converge); a sub-step's own calls make
  // fewer passes.
  std::int64_t thermal_steps_computed() const {
    std::int64_t n = 0;
    for (std::size_t p = variables1.find("bTTT"); p != std::string::npos; p = variables1.find("bTTT", p + 1)) ++n;
    return n;
  }

  std::string variables1;
  std::function<void()> on_variables1;
  std::int64_t accepted = 0;
  std::vector<std::int32_t> sumthl;  // at each VARIABLES2
};

// Counts c of s = steps (one more than the accepted sub-steps): c / s = 0.1
// is "more than 10%" (the even number), just below is "up to 10%" (the odd
// one), for each criterion in its order; the last number reported is left in
// the failure indicator. The FAILURE of unsettled flows gives the run's
// RELXMA (0.01 here), not a fixed 1.0E-04.
TEST_F(FltmtsTimeLoopTest, ExceedanceReportSaysUpToOrMoreThanTenPercent) {
  testing::FluidLoopModel net;
  net.thermal_node('D', 300.0, 1.0);
  net.build();
  TransientFrame frame("FLTMTS", "TRFL1P");
  struct Case {
    FluidExceedances counts;
    std::int64_t steps;
    std::vector<std::string> texts;
    std::vector<std::string> references;
    std::int32_t failure;
  };
  const std::string more = " exceeded in more than 10% of time steps", up_to = " exceeded in up to 10% of time steps";
  // Steps whose hydraulic loop ended with flows not settled: a FAILURE
  // follows the WARNING; loops cut short at a settled noise floor have the
  // WARNING only, and so has a run of one pass per step whose last loop
  // settled.
  auto unsettled = [](const char* steps) {
    return std::string("FLTMTS: Link flows not converged@The hydraulic loop ended without meeting RELXMA in ") + steps +
           " with link flows that had not settled (still changing by more than RELXMA = 1.0000E-02 of their value "
           "from pass to pass, swinging back from step to step, or short of carrying a pressure drop of MINDP or "
           "more); their link flows and pressures are those of the last pass";
  };
  const Case cases[] = {
      {{0, 1, 0, 0, 0}, 10, {"FLTMTS: RELXCA" + more}, {"(FLSITM,   2)"}, 2},
      {{0, 1, 0, 0, 0}, 11, {"FLTMTS: RELXCA" + up_to}, {"(FLSITM,   1)"}, 1},
      {{1, 0, 2, 0, 0}, 11, {"FLTMTS: FRLXCA" + more, "FLTMTS: DTPMAX" + up_to}, {"(FLSITM,   4)", "(FLSITM,   7)"}, 7},
      {{0, 0, 0, 1, 1}, 10, {"FLTMTS: RELXMA" + more, unsettled("1 time step")}, {"(FLSITM,   6)", "(FLSITM,  10)"}, 6},
      {{0, 0, 0, 3, 3}, 31, {"FLTMTS: RELXMA" + up_to, unsettled("3 time steps")}, {"(FLSITM,   5)", "(FLSITM,  10)"}, 5},
      {{0, 0, 0, 3, 0}, 31, {"FLTMTS: RELXMA" + up_to}, {"(FLSITM,   5)"}, 5},
      {{0, 0, 0, 0, 0}, 1, {}, {}, -5},
  };
  HydraulicLoopState hydraulics;  // its last loop settled
  for (const std::int32_t nlooph : {200, 1}) {
    for (const Case& c : cases) {
      unit_capture(kStdoutUnit);
      GLOI.NLOOPH = nlooph;
      std::int32_t failure = -5;
      FluidExceedances counts = c.counts;
      counts.hydraulics = &hydraulics;
      fltmts_exceedance_report(frame, c.steps, counts, failure);
      const auto b = boxes();
      const std::size_t expected = nlooph == 1 && c.counts.unsettled_flows > 0 ? c.texts.size() - 1 : c.texts.size();
      ASSERT_EQ(b.size(), expected) << c.steps << " NLOOPH " << nlooph;
      for (std::size_t k = 0; k < b.size(); ++k) {
        EXPECT_EQ(b[k].banner, k == 1 && c.counts.unsettled_flows > 0 ? "FAILURE" : "WARNING");
        EXPECT_EQ(b[k].text(), testing::message_stream(c.texts[k]));
        EXPECT_EQ(b[k].reference, c.references[k]);
      }
      EXPECT_EQ(failure, c.failure);
    }
  }
}

// An arithmetic node whose load changes once, at 3 s: with one pass a
// thermal step (NLOOPT 1) that step's iteration ends 5 K from converged
// (RELXCA 1 K; the capacitive node's passes change it by less than 0.5 K):
// RELXCA is exceeded once. 9 sub-steps of 1 s (10 steps counted) give "more
// than 10%", 10 sub-steps "up to 10%". DTPMAX far below the thermal changes
// rejects nothing: only fluid changes meet it.
TEST_F(FltmtsTimeLoopTest, StepCountStartsAtOneAndOnlyFluidChangesMeetDtpmax) {
  for (const auto& [timend, reference] : {std::pair{9.0, "(FLSITM,   2)"}, std::pair{10.0, "(FLSITM,   1)"}}) {
    testing::reset_run_state();
    SetUp();
    accepted = 0;
    testing::FluidLoopModel net;
    net.thermal_node('D', 400.0, 10.0);
    net.thermal_node('B', 300.0, 0.0);
    net.thermal_node('D', 300.0, 0.0);
    net.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 1.0);
    net.conductor(testing::FluidLoopModel::GL, testing::thermal(3), testing::thermal(2), 1.0);
    net.build();
    GLOR.TIMEND = timend;
    GLOR.DTIMEI = 1.0;
    GLOI.FSTEPS = 1;
    GLOR.DTPMAX = 1.0e-6;
    GLOI.NLOOP = 20;
    GLOI.NLOOPT = 1;
    GLOR.RELXCA = 1.0;
    on_variables1 = [] { gar_thermalnodeheatsourcesinternal(3) = GLOR.TIMEO >= 3.0 ? 5.0 : 0.0; };
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1);
    EXPECT_EQ(accepted, static_cast<std::int64_t>(timend));
    EXPECT_NEAR(gar_thermalnodetemps(3), 305.0, 1.0e-9);
    EXPECT_EQ(GLOR.TIMEO, timend);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << unit_captured(kStdoutUnit);
    EXPECT_TRUE(b[0].shows("FLTMTS: RELXCA exceeded in"));
    EXPECT_EQ(b[0].reference, reference);
  }
}

// A D node and, through GL 60 W/K, an F node without links (rho cp VOL about
// 1170 J/K) 10 K above a boundary wall, DTPMAX 2 K, one thermal step of 10 s
// in two sub-steps. The first sub-step moves the F node by 2.3 K: the
// thermal step is computed again before the shorter sub-step. A rejection
// after the first sub-step of a thermal step was accepted (a load of 2 kW
// switched on at 5 s) does not compute it again. SUMTHL counts the passes of
// the sub-step's fluid kernel (3) and, in the first sub-step accepted in a
// thermal step, those of its thermal kernel (3) once.
TEST_F(FltmtsTimeLoopTest, RejectedFirstSubStepComputesItsThermalStepAgain) {
  struct Case {
    double start, load;
    std::int64_t computed;
  };
  for (const Case& c : {Case{310.0, 0.0, 2}, Case{300.0, 2000.0, 1}, Case{300.0, 0.0, 1}}) {
    testing::reset_run_state();
    SetUp();
    variables1.clear();
    accepted = 0;
    sumthl.clear();
    testing::FluidLoopModel net;
    net.thermal_node('D', 300.0, 10.0);
    net.thermal_node('B', 300.0, 0.0);
    testing::FluidNodeSpec& f = net.node('F');
    f.T = c.start;
    f.FLA = 1.0;
    net.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 1.0);
    net.conductor(testing::FluidLoopModel::GL, testing::fluid(1), testing::thermal(2), 60.0);
    net.build();
    GLOR.TIMEND = 10.0;
    GLOR.DTIMEI = 10.0;
    GLOI.FSTEPS = 2;
    GLOR.DTPMAX = 2.0;
    // Every kernel makes all its passes.
    GLOR.RELXCA = -1.0;
    GLOR.FRLXCA = -1.0;
    const double load = c.load;
    on_variables1 = [load] { gar_fluidnodeheatsources(1) = GLOR.TIMEO >= 5.0 ? load : 0.0; };
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << unit_captured(kStdoutUnit);
    EXPECT_EQ(thermal_steps_computed(), c.computed) << variables1;
    EXPECT_GT(accepted, c.start == 300.0 && c.load == 0.0 ? 1 : 2) << variables1;
    EXPECT_EQ(GLOR.TIMEO, 10.0);
    ASSERT_EQ(sumthl.size(), static_cast<std::size_t>(accepted));
    EXPECT_EQ(sumthl[0], 6);
    for (std::size_t k = 1; k < sumthl.size(); ++k) EXPECT_EQ(sumthl[k], 3) << k;
    EXPECT_EQ(GLOI.SUMFLL, 0);
  }
}

// Without thermal nodes a sub-step calls VARIABLES1 after the enthalpies
// (and, with links, again after the hydraulic passes and the properties),
// then once a pass of the fluid kernel; there is no thermal step.
TEST_F(FltmtsTimeLoopTest, WithoutThermalNodesOnlyTheFluidSubStepsCallVariables1) {
  for (const bool links : {false, true}) {
    testing::reset_run_state();
    SetUp();
    variables1.clear();
    accepted = 0;
    testing::FluidLoopModel net;
    if (links) {
      net.node('R').P = 100400.0;
      net.node('F').P = 100200.0;
      net.node('J').P = 1.0e5;
      net.link(1, 2, 1.0e-3);
      net.link(2, 3, 1.0e-3);
      GLOR.MINFLO = 1.0e-9;
      GLOR.MINDP = 1.0e-3;
      GLOR.DAMPM = 0.5;
    } else {
      net.node('F');
    }
    net.build();
    GLOR.TIMEND = 4.0;
    GLOR.DTIMEI = 1.0;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << unit_captured(kStdoutUnit);
    EXPECT_EQ(accepted, 4);
    const std::regex pattern(links ? "bTF+(bF+bT+){4}" : "bT(bT+){4}");
    EXPECT_TRUE(std::regex_match(variables1, pattern)) << links << " " << variables1;
  }
}

// With TIMELA "YES" the sub-steps keep the time-lag ring and run to TIMEND.
TEST_F(FltmtsTimeLoopTest, TimeLagOfFluidNodesRunsToTheEnd) {
  testing::FluidLoopModel net;
  net.node('F');
  net.build();
  GLOR.TIMEND = 10.0;
  GLOR.DTIMEI = 1.0;
  GLOI.FSTEPS = 1;
  GLOC.TIMELA = "YES";
  EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << unit_captured(kStdoutUnit);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(accepted, 10);
}

// A D node (C 1000 J/K, 400 K) cooling through GL 10 W/K into a 300 K wall,
// Crank-Nicolson thermal steps in sub-steps, OUTINT 100. Each run reaches
// TIMEND, its last sub-step and output land there and the thermal steps keep
// their length, late as well as early: at 1e5 s an allowance of 1e-4 TIMEN
// (10 s) would close every thermal step after its first sub-step, and end
// the run once 7.5 s are left. Thermal steps of 10 s, then two of 7.5 s (the
// last 15 s halved), give 300 + 100 g(10)^50 g(7.5)^2, g(h) = (1 - h/200) /
// (1 + h/200); sub-steps of 0.1 s near 1000 s follow the decay exp(-t/100).
TEST_F(FltmtsTimeLoopTest, RunsReachTimendWithThermalStepsOfFullLength) {
  struct Case {
    double t0, timend, dtimei;
    std::int32_t fsteps;
    double expected, tolerance;
    std::size_t outputs;
  };
  const Case cases[] = {{0.0, 515.0, 10.0, 2, 300.57748482513909, 1.0e-9, 7},
                        {1.0e5, 1.0e5 + 515.0, 10.0, 2, 300.57748482513909, 1.0e-9, 7},
                        {0.0, 1000.0, 0.7, 7, 300.00453999297628, 1.0e-6, 11}};
  for (const Case& c : cases) {
    testing::reset_run_state();
    SetUp();
    testing::FluidLoopModel net;
    net.thermal_node('D', 400.0, 1000.0);
    net.thermal_node('B', 300.0, 0.0);
    net.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 10.0);
    net.build();
    GLOR.TIMEO = c.t0;
    GLOR.TIMEND = c.timend;
    GLOR.DTIMEI = c.dtimei;
    GLOI.FSTEPS = c.fsteps;
    GLOR.DTMIN = 0.01;
    GLOR.RELXCA = 1.0e-12;
    GLOR.DAMPT = 1.0;
    GLOI.NLOOP = 50;
    double elapsed = 0.0;
    testing::test_blocks().variables2 = [&elapsed] { elapsed += GLOR.DTIMEU; };
    std::vector<double> outputs;
    testing::test_blocks().outputs = [&outputs] { outputs.push_back(GLOR.TIMEN); };
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << unit_captured(kStdoutUnit);
    EXPECT_NEAR(elapsed, c.timend - c.t0, 1.0e-9) << c.t0;
    EXPECT_NEAR(gar_thermalnodetemps(1), c.expected, c.tolerance) << c.t0;
    ASSERT_EQ(outputs.size(), c.outputs) << c.t0;
    EXPECT_EQ(outputs.back(), c.timend);
  }
}

}  // namespace
}  // namespace tna
