#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_time_lag.h"
#include "fluidloop/fluid_transient_frame.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "thermal/cyclic.h"

namespace tna {
namespace {

using Solution = void (*)();

// The time loops of FLTNTF and FLTNTS on small models: what VARIABLES1,
// VARIABLES2 and OUTPUTS saw, and the messages.
class StepLoopsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::set_hydraulic_constants();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 500.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = 10.0;
    GLOR.DTMAX = 10.0;
    GLOI.NLOOP = 50;
    GLOR.RELXCA = 1.0e-9;
    GLOR.FRLXCA = 1.0e-9;
    GLOR.DAMPT = 1.0;
    GLOR.STEFAN = 5.67e-8;
    make_undefined(GLOR.DTMIN);
    make_undefined(GLOR.DTPMAX);
    make_undefined(GLOR.RLCOUR);
    make_undefined(GLOR.DTCOUR);
    testing::test_blocks().variables2 = [this] {
      solver_in_variables2.push_back(GLOC.SOLVER.str());
      steps.push_back(GLOR.DTIMEU);
      courant_limits.push_back(GLOR.DTCOUR);
    };
  }
  void TearDown() override { testing::reset_run_state(); }
  void restart() {
    testing::reset_run_state();
    solver_in_variables2.clear();
    steps.clear();
    courant_limits.clear();
    SetUp();
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  static std::vector<testing::MessageBox> boxes() { return testing::boxes_in(printed()); }

  // A D node (C 1000 J/K, 400 K) with GL 10 W/K to an AIR R node at 300 K.
  static void build_lumped() {
    testing::FluidLoopModel m;
    m.thermal_node('D', 400.0, 1000.0);
    m.node('R').T = 300.0;
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 10.0);
    m.build();
  }
  // An AIR channel R (100400 Pa) -> F -> J (1e5 Pa).
  static void build_channel() {
    testing::FluidLoopModel m;
    m.node('R').P = 100400.0;
    m.node('F').P = 100200.0;
    m.node('J').P = 1.0e5;
    m.link(1, 2, 1.0e-3);
    m.link(2, 3, 1.0e-3);
    m.build();
  }

  // A dead-end channel of AIRW at 1e5 Pa, 300 K and relative humidity phi:
  // the R node 1 feeds, through a link without flow, the F node 2 (FLA 1e-4
  // m2, FL 1 m: rho cp V about 0.12 J/K), which lies on the B wall 1 at
  // `wall` through GL 0.01 W/K. Steps of at most 1 s (FLTMTS one sub-step a
  // thermal step), RLCOUR 1.
  static void build_humid_channel(double phi, double wall) {
    testing::FluidLoopModel m;
    m.thermal_node('B', wall, 0.0);
    for (const char status : {'R', 'F'}) {
      testing::FluidNodeSpec& n = m.node(status);
      n.fluid = "AIRW";
      n.VQ = 0.0;
    }
    m.link(1, 2, 0.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::fluid(2), 0.01);
    m.build();
    gar_fluidnoderelhumidities(1) = gar_fluidnoderelhumidities(2) = phi;
    GLOR.DTIMEI = 1.0;
    GLOR.DTMAX = 1.0;
    GLOR.RLCOUR = 1.0;
    GLOI.FSTEPS = 1;
  }
  // A channel of `fluid` at 2e4 Pa and 305 K: F nodes 1 to n (FD 0.05 m, FL
  // 1 m) in a row into the R node n + 1, fed by a source of 3e-4 kg/s at
  // 305 K at node 1, its links (GP 1e8) carrying that flow.
  static void fed_channel(testing::FluidLoopModel& m, std::int32_t n, const char* fluid) {
    for (std::int32_t k = 1; k <= n + 1; ++k) {
      testing::FluidNodeSpec& f = m.node(k == n + 1 ? 'R' : 'F');
      f.fluid = fluid;
      f.P = 2.0e4;
      f.T = 305.0;
      f.FD = 0.05;
      f.FLA = 1.9635e-3;
      if (k == 1) {
        f.FM = 3.0e-4;
        f.FR = 305.0;
      }
      if (k <= n) m.link(k, k + 1, 3.0e-4, 1.0e8);
    }
  }
  // The humidity ratio 0.6221 pv / (P - pv) of vapour at pv (absolute
  // pressures, PABS 0).
  static double humidity_ratio(double pv, double P) { return kVapourMassRatio * pv / (P - pv); }
  static double saturation_pressure(double T) { return XPRESS(T, FTYPEI("WATER"), 0); }

  std::vector<std::string> solver_in_variables2;
  std::vector<double> steps, courant_limits;
};

// Explicit Euler at DTMAX (0.95 CSGMIN is 95) and Crank-Nicolson at DTIMEI;
// without links DTCOUR, undefined or FGENFI's 0, puts no limit on FLTNTF.
TEST_F(StepLoopsTest, LumpedNodeCoolsByEachScheme) {
  struct Case {
    Solution solution;
    bool dtcour_zero;
    double expected;
  };
  const Case cases[] = {{FLTNTF, false, 300.51537752073},
                        {FLTNTF, true, 300.51537752073},
                        {FLTNTS, false, 300.67098886159},
                        {FLTNTS, true, 300.67098886159}};
  for (const Case& c : cases) {
    restart();
    build_lumped();
    if (c.dtcour_zero) GLOR.DTCOUR = 0.0;
    EXPECT_EQ(testing::exit_code_of(c.solution), -1) << printed();
    EXPECT_NEAR(gar_thermalnodetemps(1), c.expected, 1e-9);
    EXPECT_EQ(steps, std::vector<double>(50, 10.0));
    EXPECT_TRUE(boxes().empty()) << printed();
    EXPECT_EQ(GLOR.TIMEO, 500.0);
  }
}

// With links the Courant term RLCOUR DTCOUR limits FLTNTF's steps: RLCOUR
// undefined is refused at entry, in the form of the required constants.
TEST_F(StepLoopsTest, FltntfWithLinksRequiresRlcour) {
  build_channel();
  EXPECT_EQ(testing::exit_code_of(FLTNTF), 1);
  const auto b = boxes();
  ASSERT_EQ(b.size(), 1u) << printed();
  EXPECT_EQ(b[0].banner, "FATAL ERROR");
  EXPECT_EQ(b[0].text(), testing::message_stream("FLTNTF: Control constant RLCOUR not specified@See User Manual "
                                                 "description of FLTNTF for a list of required control constants"));
  EXPECT_EQ(b[0].reference, "(FLTNTF,   9)");
  EXPECT_TRUE(steps.empty());

  // FLTNTS takes its step from DTIMEI and needs no RLCOUR.
  restart();
  build_channel();
  GLOR.TIMEND = 1.0;
  GLOR.DTIMEI = 0.5;
  EXPECT_EQ(testing::exit_code_of(FLTNTS), -1) << printed();
  EXPECT_EQ(steps, (std::vector<double>{0.5, 0.5}));
}

// A Courant limit below 0.95 CSGMIN sets FLTNTF's step: the channel's fluid
// is replaced in about 0.116 s, a fifth of that with RLCOUR 0.2; without
// thermal nodes the fluid node alone sets CSGMIN.
TEST_F(StepLoopsTest, FltntfStepsFollowTheCourantLimitWhenItIsLower) {
  build_channel();
  GLOR.TIMEND = 0.5;
  GLOR.RLCOUR = 0.2;
  EXPECT_EQ(testing::exit_code_of(FLTNTF), -1) << printed();
  ASSERT_FALSE(steps.empty());
  const double courant = 0.2 * GLOR.DTCOUR;
  EXPECT_LT(courant, 0.95 * GLOR.CSGMIN);
  EXPECT_GT(GLOR.DTCOUR, 0.05);
  EXPECT_LT(GLOR.DTCOUR, 0.2);
  EXPECT_NEAR(steps.front(), courant, 1e-3 * courant);
}

// The inlet pressure lowered from 100400 to 100004 Pa at 0.5 s slows the
// flow about tenfold: the Courant limit of both follows the slower flow and
// ends at the transit time of the final flows (FLTNTS from the node
// densities, FLTNTF from those at the link ends). FLTNTF's rises at most
// twofold from one step to the next, so its steps grow back over a few.
TEST_F(StepLoopsTest, CourantLimitFollowsTheFlowAsItSlows) {
  for (Solution solution : {FLTNTF, FLTNTS}) {
    restart();
    build_channel();
    GLOR.TIMEND = 1.5;
    GLOR.DTIMEI = 0.05;
    GLOR.RLCOUR = 0.2;
    testing::test_blocks().variables1 = [] {
      if (GLOR.TIMEO >= 0.5) gar_fluidnodepressures(1) = 100004.0;
    };
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    ASSERT_GT(courant_limits.size(), 2u);
    double final_flows = 1.0e38;
    SGCOUR(final_flows);
    EXPECT_NEAR(courant_limits.back(), final_flows, (solution == FLTNTF ? 1e-9 : 1e-3) * final_flows);
    EXPECT_GT(courant_limits.back() / courant_limits.front(), 5.0);
    if (solution != FLTNTF) continue;
    double largest_rise = 0.0;
    for (std::size_t k = 1; k < courant_limits.size(); ++k) {
      largest_rise = std::fmax(largest_rise, courant_limits[k] / courant_limits[k - 1]);
    }
    EXPECT_NEAR(largest_rise, 2.0, 1e-12);
  }
}

// RELXCA broken in every step (one balance pass of an arithmetic node, one
// sweep): the report names the solution in its texts and the loop as the
// routine.
TEST_F(StepLoopsTest, ReportsNameTheSolutionAndTheirLoop) {
  struct Case {
    Solution solution;
    std::string text, reference;
  };
  const Case cases[] = {{FLTNTF, "FLTNTF: RELXCA exceeded in more than 10% of time steps", "(FLTFIT,   2)"},
                        {FLTNTS, "FLTNTS: RELXCA exceeded in more than 10% of time steps", "(FLTSIT,   2)"}};
  for (const Case& c : cases) {
    restart();
    testing::FluidLoopModel m;
    m.thermal_node('D', 400.0, 1000.0);
    m.thermal_node('D', 350.0, 0.0);
    m.thermal_node('B', 300.0, 0.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 10.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(2), testing::thermal(3), 10.0);
    m.build();
    GLOI.NLOOP = 1;
    EXPECT_EQ(testing::exit_code_of(c.solution), -1);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << printed();
    EXPECT_EQ(b[0].banner, "WARNING");
    EXPECT_EQ(b[0].text(), testing::message_stream(c.text));
    EXPECT_EQ(b[0].reference, c.reference);
  }
}

// SOLCYC cycles FLTMTS, FLTNTF and FLTNTS from its table: the solution keeps
// "CYFL1P" in SOLVER through its steps and runs its period (FLTMTS's thermal
// steps are Crank-Nicolson steps too).
TEST_F(StepLoopsTest, SolcycCyclesEachOnceAsCyfl1p) {
  struct Case {
    const char* name;
    double expected;
    std::size_t variables2_calls;  // one a step (FLTMTS: a fluid sub-step)
  };
  for (const Case& c : {Case{"FLTMTS", 300.67098886159, 100}, Case{"FLTNTF", 300.51537752073, 50},
                        Case{"FLTNTS", 300.67098886159, 50}}) {
    restart();
    build_lumped();
    GLOI.FSTEPS = 2;  // FLTMTS's fluid sub-steps per thermal step
    EXPECT_EQ(testing::exit_code_of([&] { SOLCYC(c.name, 1.0e10, 1.0e10, 500.0, 1, " ", "NONE"); }), -1)
        << printed();
    EXPECT_EQ(solver_in_variables2, std::vector<std::string>(c.variables2_calls, "CYFL1P")) << c.name;
    EXPECT_NEAR(gar_thermalnodetemps(1), c.expected, 1e-9) << c.name;
    EXPECT_EQ(GLOC.MODULE.str(), c.name);
  }
}

// A fluid node whose volume grows at VDT 1e-7 m3/s (its flow area following)
// fed from an inlet 10 K warmer, DTPMAX 0.5 K: the first steps are tried
// again shorter (the first one accepted is far below the 0.5 s or Courant
// step planned), yet over 2 s the volume grows by VDT x 2 s and no more.
TEST_F(StepLoopsTest, VolumeGrowsOverTheTimeRunNotOverRejectedSteps) {
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    restart();
    testing::FluidLoopModel m;
    testing::FluidNodeSpec& inlet = m.node('R');
    inlet.P = 100400.0;
    inlet.T = 310.0;
    m.node('F').P = 100200.0;
    m.node('J').P = 1.0e5;
    m.link(1, 2, 1.0e-3);
    m.link(2, 3, 1.0e-3);
    m.build();
    const double VOL0 = gar_fluidnodevolumes(2);
    gar_fluidnodevolumechangerates(2) = 1.0e-7;
    GLOR.TIMEND = 2.0;
    GLOR.DTIMEI = 0.5;
    GLOR.DTMAX = 0.5;
    GLOR.DTMIN = 1.0e-4;
    GLOR.DTPMAX = 0.5;
    GLOR.RLCOUR = 1.0;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    EXPECT_EQ(GLOR.TIMEO, 2.0);
    ASSERT_FALSE(steps.empty());
    EXPECT_LT(steps.front(), 0.01) << GLOC.MODULE.str();
    EXPECT_NEAR(gar_fluidnodetemps(2), 310.0, 0.01) << GLOC.MODULE.str();
    EXPECT_NEAR(gar_fluidnodevolumes(2), VOL0 + 1.0e-7 * 2.0, 1.0e-15) << GLOC.MODULE.str();
    EXPECT_NEAR(gar_fluidnodeflowareas(2), gar_fluidnodevolumes(2) / gar_fluidnodelengths(2), 1.0e-18);
  }
}

// A closed AIRW node (PHI 0.5) losing vapour through a sink of 1e-8 kg/s,
// warmed slowly by a 400 K wall: with DTPMAX 0.002 K its steps are tried
// again shorter, yet over 2 s it loses the vapour of 2 s and no more (the
// reference run takes fixed steps of 0.01 s without DTPMAX; the sink takes
// 1.8e-4 off w over the run).
TEST_F(StepLoopsTest, HumidityFollowsTheTimeRunNotRejectedSteps) {
  auto run = [this](Solution solution, bool rejections) {
    restart();
    testing::FluidLoopModel m;
    m.thermal_node('B', 400.0, 0.0);
    m.node('F').fluid = "AIRW";
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 1.0e-4);
    m.build();
    gar_fluidnoderelhumidities(1) = 0.5;
    gar_fluidnodewatervapoursinkrates(1) = 1.0e-8;
    GLOR.TIMEND = 2.0;
    GLOR.DTIMEI = rejections ? 0.5 : 0.01;
    GLOR.DTMAX = GLOR.DTIMEI;
    GLOR.DTMIN = 1.0e-4;
    if (rejections) GLOR.DTPMAX = 0.002;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    EXPECT_EQ(GLOR.TIMEO, 2.0);
    return gar_fluidnodespechumidities(1);
  };
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    const double reference = run(solution, false);
    const double w = run(solution, true);
    EXPECT_FALSE(steps.empty());
    EXPECT_LT(steps.front(), 0.1) << GLOC.MODULE.str();
    EXPECT_NEAR(w, reference, 1.0e-9) << GLOC.MODULE.str();
  }
}

// The F node of a dead-end AIRW channel warmed (wall 320 K) or cooled (wall
// 295 K, above the dew point of 288.7 K) from 300 K at PHI 0.5, breathing
// out to and in from its R node of the same air: nothing condenses, so under
// every solution both nodes keep the humidity ratio they started with, and
// PHI follows it at the temperatures of the end.
TEST_F(StepLoopsTest, HumidAirKeepsItsVapourWhileItsTemperatureChanges) {
  for (const double wall : {320.0, 295.0}) {
    for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
      restart();
      build_humid_channel(0.5, wall);
      GLOR.TIMEND = 200.0;
      const double w0 = humidity_ratio(0.5 * saturation_pressure(300.0), 1.0e5);
      EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
      EXPECT_EQ(GLOR.TIMEO, 200.0);
      EXPECT_NEAR(gar_fluidnodetemps(2), wall, 1.0e-3);
      for (std::int32_t k = 1; k <= 2; ++k) {
        SCOPED_TRACE(GLOC.MODULE.str() + " wall " + std::to_string(wall) + " node " + std::to_string(k));
        const double w = gar_fluidnodespechumidities(k), P = gar_fluidnodepressures(k), T = gar_fluidnodetemps(k);
        EXPECT_NEAR(w, w0, 1.0e-12 * w0);
        const double phi = w * P / ((w + kVapourMassRatio) * saturation_pressure(T));
        EXPECT_NEAR(gar_fluidnoderelhumidities(k), phi, 1.0e-12 * phi);
        EXPECT_EQ(gar_fluidnodevapourqualities(k), w);
      }
    }
  }
}

// The same channel at PHI 0.8 (dew point 296 K) on a wall at 285 K: its F
// node ends at the wall's temperature, saturated, holding the humidity ratio
// of saturation at the wall, 0.6221 ps / (P - ps) with ps(285 K) = 1389.03
// Pa (IAPWS-95); only what condensed has left it. (Condensation stops where
// the dew point from the saturation-temperature correlation reaches the
// wall, 0.8 mK above where the saturation-pressure correlation puts it: 5e-5
// in the vapour pressure.)
TEST_F(StepLoopsTest, CooledHumidAirEndsSaturatedAtTheWall) {
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    restart();
    build_humid_channel(0.8, 285.0);
    GLOR.TIMEND = 200.0;
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    SCOPED_TRACE(GLOC.MODULE.str());
    const double w = gar_fluidnodespechumidities(2), P = gar_fluidnodepressures(2);
    EXPECT_NEAR(gar_fluidnodetemps(2), 285.0, 1.0e-5);
    EXPECT_NEAR(gar_fluidnoderelhumidities(2), 1.0, 1.0e-4);
    const double saturated = humidity_ratio(saturation_pressure(285.0), P);
    EXPECT_NEAR(w, saturated, 1.0e-4 * saturated);
    EXPECT_NEAR(w, humidity_ratio(1389.03, P), 0.005 * saturated);
  }
}

// Saturated AIRW at 293.15 K through R -> F -> J at about 5e-3 kg/s, its F
// node joined by GL 1 W/K to a wall without capacitance, which GL 20 W/K
// joins to a boundary at 283 K: vapour condenses on the wall, whose latent
// heat h (pv - ps(wall)) GL / (P cp) (about 19 W) it must pass on to the
// boundary. At the steady state of every solution the wall balances its
// three heats: it receives the latent heat within 1 % and sits within 0.01 K
// of (TF + 20 x 283 + latent) / 21.
TEST_F(StepLoopsTest, WallWithoutCapacitanceReceivesTheCondensationHeat) {
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    restart();
    testing::FluidLoopModel m;
    m.thermal_node('B', 283.0, 0.0);
    m.thermal_node('D', 283.0, 0.0);
    const double P[] = {100020.0, 100010.0, 1.0e5};
    const char status[] = {'R', 'F', 'J'};
    for (std::int32_t k = 0; k < 3; ++k) {
      testing::FluidNodeSpec& n = m.node(status[k]);
      n.fluid = "AIRW";
      n.P = P[k];
      n.T = 293.15;
      n.FLA = 0.02;
      n.FL = 0.1;
      n.FD = 0.16;
    }
    m.link(1, 2, 5.0e-3, 2.9e-3);
    m.link(2, 3, 5.0e-3, 2.9e-3);
    m.conductor(testing::FluidLoopModel::GL, testing::fluid(2), testing::thermal(2), 1.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(2), testing::thermal(1), 20.0);
    m.build();
    for (std::int32_t k = 1; k <= 3; ++k) gar_fluidnoderelhumidities(k) = 1.0;
    GLOR.TIMEND = 30.0;
    GLOR.OUTINT = 30.0;
    GLOR.DTIMEI = 1.0;
    GLOR.DTMAX = 1.0;
    GLOR.DTMIN = 1.0e-3;
    GLOR.RLCOUR = 1.0;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    SCOPED_TRACE(GLOC.MODULE.str());
    EXPECT_EQ(GLOR.TIMEO, 30.0);
    const std::int32_t water = FTYPEI("WATER");
    const double Pf = gar_fluidnodepressures(2), TF = gar_fluidnodetemps(2), w = gar_fluidnodespechumidities(2);
    const double wall = gar_thermalnodetemps(2);
    const double pv = w * Pf / (w + kVapourMassRatio);
    const double rate = (pv - saturation_pressure(wall)) / (Pf * XCP(Pf, TF, w, FTYPEI("AIRW"), 0));
    const double latent = (XENTHS(pv, TF, 1.0, water, 0) - XENTHS(pv, TF, 0.0, water, 0)) * rate;
    EXPECT_GT(latent, 3.0);
    EXPECT_NEAR(20.0 * (wall - 283.0) - (TF - wall), latent, 0.01 * latent);
    EXPECT_NEAR(wall, (TF + 20.0 * 283.0 + latent) / 21.0, 0.01);
  }
}

// An AIRW channel at 2e4 Pa fed from R at 305 K through F -> J (3e-4 kg/s),
// its F node joined by GL 3 W/K to a wall (D, 290 K, capacitance C), which
// GL 10 W/K joins to a boundary at 278 K; one FLTMTS step of 0.5 s (FSTEPS
// 1). The thermal step moves the wall by Crank-Nicolson against the air held
// at Ta: (C/dt + 6.5) T = (C/dt - 6.5) 290 + 3 Ta + 2780. A wall whose
// conductances outweigh its capacitance over the step is stepped with the
// sub-step instead, implicitly, against the air of the sub-step's start
// (305 K): (C/dt + 13) T = C/dt 290 + 3695; and so is a
// heavy wall its air's vapour condenses on (PHI 0.5, dew point 293.3 K),
// taking the latent heat of the step's balance at the temperature it ends
// with. A wall of dry air (PHI 0) that its conductances do not outweigh has
// no heat to take and keeps the thermal step's line.
TEST_F(StepLoopsTest, HumidWallsFollowTheirThermalStepUnlessLightOrCondensing) {
  struct Case {
    double C, phi;
    bool implicit;
  };
  for (const Case c : {Case{200.0, 0.0, false}, Case{0.01, 0.0, true}, Case{200.0, 0.5, true}}) {
    SCOPED_TRACE("C " + std::to_string(c.C) + " PHI " + std::to_string(c.phi));
    restart();
    testing::FluidLoopModel m;
    m.thermal_node('B', 278.0, 0.0);
    m.thermal_node('D', 290.0, c.C);
    const char status[] = {'R', 'F', 'J'};
    for (const char letter : status) {
      testing::FluidNodeSpec& n = m.node(letter);
      n.fluid = "AIRW";
      n.P = 2.0e4;
      n.T = 305.0;
      n.FD = 0.05;
      n.FLA = 1.9635e-3;
    }
    m.link(1, 2, 3.0e-4, 1.0e8);
    m.link(2, 3, 3.0e-4, 1.0e8);
    m.conductor(testing::FluidLoopModel::GL, testing::fluid(2), testing::thermal(2), 3.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(2), testing::thermal(1), 10.0);
    m.build();
    for (std::int32_t k = 1; k <= 3; ++k) gar_fluidnoderelhumidities(k) = c.phi;
    GLOR.TIMEND = 0.5;
    GLOR.OUTINT = 0.5;
    GLOR.DTIMEI = 0.5;
    GLOR.DTMAX = 0.5;
    GLOR.RELXCA = 1.0e-12;
    GLOR.RLCOUR = 1.0;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << printed();
    ASSERT_EQ(steps, std::vector<double>{0.5});
    const double k = c.C / 0.5, wall = gar_thermalnodetemps(2);
    if (!c.implicit) {
      // On its thermal step's line with the air node held at Ta: the air
      // (0.46 J/K against 3.3 W/K, a time constant of 0.14 s) is held where
      // it turns to within the step's first moments, 1 - 2 / z of the way
      // (z = dt sumG / (cp m), about 3.6) from its start at 305 K to its
      // balance with its inflow at 305 K and its wall at 290 K, 291.4 K:
      // near 298.9 K, not at 305 K.
      const double held = ((k + 6.5) * wall - (k - 6.5) * 290.0 - 2780.0) / 3.0;
      EXPECT_NEAR(held, 298.9, 0.1);
      continue;
    }
    // The latent heat of the balance the step ended with, at the wall's
    // end temperature (0 for dry air).
    double latent = 0.0;
    const double w = gar_fluidnodespechumidities(2), P = gar_fluidnodepressures(2), TF = gar_fluidnodetemps(2);
    const double pv = w * P / (w + kVapourMassRatio), below = pv - saturation_pressure(wall);
    if (below > 0.0) {
      const std::int32_t water = FTYPEI("WATER");
      const double rate = 3.0 * below / (P * XCP(P, TF, w, FTYPEI("AIRW"), 0));
      latent = (XENTHS(pv, TF, 1.0, water, 0) - XENTHS(pv, TF, 0.0, water, 0)) * rate;
    }
    EXPECT_EQ(latent > 1.0, c.phi > 0.0);
    EXPECT_NEAR(wall, (k * 290.0 + 3695.0 + latent) / (k + 13.0), 1.0e-4);
  }
}

// An AIRW channel at 2e4 Pa and 305 K, PHI 0.9, fed by a source of 3e-4
// kg/s at 305 K and PHI 0.95 (FW 0.181104): F 1 -> F 2 -> F 3 -> R 4, each F
// node on a wall of its own (D, 290 K, C 0.01 J/K: far lighter than its
// conductances over a step) joined to the next wall by GL `chain` and to a
// boundary at 278 K by GL 10 W/K, the air by GL 3 W/K. Vapour condenses on
// every wall, whose latent heat may warm it at most to its air's dew point:
// nothing in the channel is driven above 305 K or below 278 K, and under
// every solution no node or wall leaves that range at any step, from the
// first on (FLTMTS once put a wall 8 K above 305 K at its first 0.04 s step,
// and 140 K above with GL 50 between the walls: the thermal step's
// Crank-Nicolson line of a neighbouring wall taken into a wall's own step).
TEST_F(StepLoopsTest, ChainedCondensingWallsStayWithinTheirDrivesFromTheFirstStep) {
  for (const double chain : {5.0, 50.0}) {
    for (Solution solution : {FLTMTS, FLTNTS, FLTNTF}) {
      restart();
      testing::FluidLoopModel m;
      fed_channel(m, 3, "AIRW");
      for (std::int32_t k = 1; k <= 3; ++k) {
        m.thermal_node('D', 290.0, 0.01);
        m.conductor(testing::FluidLoopModel::GL, testing::fluid(k), testing::thermal(k), 3.0);
        if (k > 1) m.conductor(testing::FluidLoopModel::GL, testing::thermal(k - 1), testing::thermal(k), chain);
      }
      m.thermal_node('B', 278.0, 0.0);
      for (std::int32_t k = 1; k <= 3; ++k) {
        m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::thermal(4), 10.0);
      }
      m.build();
      gar_fluidnodemasssourcespechumidities(1) = 0.181104;
      for (std::int32_t k = 1; k <= 4; ++k) gar_fluidnoderelhumidities(k) = 0.9;
      GLOR.TIMEND = 0.4;
      GLOR.OUTINT = 0.4;
      GLOR.DTIMEI = 0.04;
      GLOR.DTMAX = 0.04;
      GLOR.RELXCA = 1.0e-8;
      GLOR.FRLXCA = 1.0e-8;
      GLOR.DAMPM = 1.0;
      GLOR.RLCOUR = 1.0;
      GLOI.FSTEPS = 1;
      double highest = 0.0, lowest = 1.0e9;
      testing::test_blocks().variables2 = [&] {
        for (std::int32_t k = 1; k <= 3; ++k) {
          highest = std::fmax(highest, std::fmax(gar_thermalnodetemps(k), gar_fluidnodetemps(k)));
          lowest = std::fmin(lowest, std::fmin(gar_thermalnodetemps(k), gar_fluidnodetemps(k)));
        }
      };
      EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
      SCOPED_TRACE(GLOC.MODULE.str() + " chain " + std::to_string(chain));
      EXPECT_EQ(GLOR.TIMEO, 0.4);
      EXPECT_LE(highest, 305.0 + 1.0e-9);
      EXPECT_GE(lowest, 278.0 - 1.0e-9);
    }
  }
}

// FLTNTF at fixed steps (DTMIN = DTIMEI = DTMAX) longer than the stability
// limit of its explicit step. A D node of 1 J/K between a 300 K boundary
// (GL 10) and a node of 2 J/K at 350 K (GL 5), from 400 K, has a limit of
// CSGMIN = 1/15 s: a first step of 0.12 s or 0.3 s leaves it at 250 K or
// 25 K, below all it exchanges heat with (300 to 400 K), and steps of 0.3 s
// swung it to 1e11 K by 5 s with exit 0. A dry AIR channel (2e4 Pa, 305 K,
// fed 3e-4 kg/s at 305 K, nine walls of 0 and 200 J/K joined to it by GL 3
// and to a 278 K sink by GL 10) has a limit of some 0.15 s: at 5 s steps its
// first node fell to -588 K and a property routine stopped the next step;
// at 0.25 s a node rose 6 K above its partners and the run went on. Each
// such run now ends with a FATAL at the first step that leaves a node
// outside those temperatures, before it is kept (no output saw it),
// naming the step, DTMIN and the limit. Within the limit both run to their
// end.
TEST_F(StepLoopsTest, FltntfStopsWhereFixedStepsBeyondItsLimitLeaveANodeOutsideItsPartners) {
  auto thermal_nodes = [] {
    testing::FluidLoopModel m;
    m.thermal_node('B', 300.0, 0.0);
    m.thermal_node('D', 400.0, 1.0);
    m.thermal_node('D', 350.0, 2.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 10.0);
    m.conductor(testing::FluidLoopModel::GL, testing::thermal(2), testing::thermal(3), 5.0);
    m.build();
  };
  auto air_channel = [] {
    testing::FluidLoopModel m;
    fed_channel(m, 12, "AIR");
    for (std::int32_t k = 1; k <= 9; ++k) {
      m.thermal_node('D', 278.0, k % 2 == 1 ? 0.0 : 200.0);
      m.conductor(testing::FluidLoopModel::GL, testing::fluid(k), testing::thermal(k), 3.0);
    }
    m.thermal_node('B', 278.0, 0.0);
    for (std::int32_t k = 1; k <= 9; ++k) {
      m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::thermal(10), 10.0);
    }
    m.build();
  };
  struct Case {
    bool channel;
    double step;
    bool stops;
  };
  const Case cases[] = {{false, 0.05, false}, {false, 0.12, true}, {false, 0.3, true},
                        {true, 0.05, false},  {true, 0.25, true},  {true, 5.0, true}};
  for (const Case& c : cases) {
    restart();
    SCOPED_TRACE(std::string(c.channel ? "air channel" : "thermal nodes") + " at " + std::to_string(c.step) + " s");
    c.channel ? air_channel() : thermal_nodes();
    GLOR.TIMEND = c.channel ? 10.0 : 5.0;
    GLOR.OUTINT = GLOR.TIMEND;
    GLOR.DTIMEI = GLOR.DTMIN = GLOR.DTMAX = c.step;
    GLOR.RLCOUR = 1.0;
    GLOR.DAMPM = 1.0;
    GLOR.RELXMA = 1.0e-6;
    GLOR.RELXCA = GLOR.FRLXCA = 1.0e-6;
    double lowest = 1.0e9, highest = -1.0e9;
    testing::test_blocks().variables2 = [&] {
      for (std::int32_t k = 1; k <= FLAGS.NumThermalNodes; ++k) {
        lowest = std::fmin(lowest, gar_thermalnodetemps(k));
        highest = std::fmax(highest, gar_thermalnodetemps(k));
      }
      for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
        lowest = std::fmin(lowest, gar_fluidnodetemps(k));
        highest = std::fmax(highest, gar_fluidnodetemps(k));
      }
    };
    const int code = testing::exit_code_of(FLTNTF);
    // Nothing kept lies outside the temperatures the models start from.
    EXPECT_GE(lowest, c.channel ? 278.0 - 1.0e-6 : 300.0 - 1.0e-6);
    EXPECT_LE(highest, c.channel ? 305.0 + 1.0e-6 : 400.0 + 1.0e-6);
    if (!c.stops) {
      EXPECT_EQ(code, -1) << printed();
      EXPECT_NEAR(GLOR.TIMEO, GLOR.TIMEND, 1.0e-9);
      continue;
    }
    EXPECT_EQ(code, 1);
    const auto b = boxes();
    ASSERT_FALSE(b.empty()) << printed();
    EXPECT_EQ(b.back().banner, "FATAL ERROR");
    EXPECT_EQ(b.back().reference, "(FLTFIT,  12)");
    const std::string text = b.back().text();
    const std::string step = fluid_message_number(c.step);
    EXPECT_EQ(text.rfind(testing::message_stream("FLTNTF: DTMIN keeps the time step beyond the explicit limit@The "
                                                 "step from TIME = "),
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("with DTIMEU = " + step + ", which cannot be shortened (DTMIN = " + step + ")"),
              std::string::npos)
        << text;
    if (!c.channel) {
      EXPECT_NE(text.find("CSGMIN = 6.66667E-02"), std::string::npos) << text;
      EXPECT_TRUE(b.back().shows("Node 2 in main model")) << text;
    } else {
      EXPECT_TRUE(b.back().shows("Model=")) << text;  // a fluid node
    }
  }
}

// A closed AIRW node loaded at PHI 0.5 and 1e5 Pa (w from PHI there, as
// FINITS leaves it), joined by a link without flow to a reservoir of the
// same air at 2e5 Pa: the start takes the node to 2e5 Pa. From the output
// at the start on, under every solution, the node holds one humidity ratio
// (that of PHI 0.5 at 2e5 Pa and 300 K: nothing flows, condenses or is
// added), and the PHI printed beside it agrees with it, P and T.
TEST_F(StepLoopsTest, HumidityRatioHoldsFromTheStartOutputOn) {
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    restart();
    testing::FluidLoopModel m;
    for (const char status : {'R', 'F'}) {
      testing::FluidNodeSpec& n = m.node(status);
      n.fluid = "AIRW";
      n.P = status == 'R' ? 2.0e5 : 1.0e5;
    }
    m.link(1, 2, 0.0);
    m.build();
    for (std::int32_t k = 1; k <= 2; ++k) {
      gar_fluidnoderelhumidities(k) = 0.5;
      gar_fluidnodespechumidities(k) = humidity_ratio(0.5 * saturation_pressure(300.0), gar_fluidnodepressures(k));
      gar_fluidnodevapourqualities(k) = gar_fluidnodespechumidities(k);
    }
    GLOR.TIMEND = 5.0;
    GLOR.OUTINT = 1.0;
    GLOR.DTIMEI = 0.5;
    GLOR.DTMAX = 0.5;
    GLOR.RLCOUR = 1.0;
    GLOI.FSTEPS = 1;
    struct Printed {
      double w, PHI, P, T;
    };
    std::vector<Printed> outputs;
    testing::test_blocks().outputs = [&outputs] {
      outputs.push_back({gar_fluidnodespechumidities(2), gar_fluidnoderelhumidities(2), gar_fluidnodepressures(2),
                         gar_fluidnodetemps(2)});
    };
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    SCOPED_TRACE(GLOC.MODULE.str());
    ASSERT_EQ(outputs.size(), 6u);
    const double w0 = humidity_ratio(0.5 * saturation_pressure(300.0), 2.0e5);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      const Printed& o = outputs[k];
      EXPECT_NEAR(o.P, 2.0e5, 1.0e-3) << k;
      EXPECT_NEAR(o.w, outputs.front().w, 1.0e-9 * w0) << k;
      EXPECT_NEAR(o.w, w0, 1.0e-9 * w0) << k;
      const double phi = o.w * o.P / ((o.w + kVapourMassRatio) * saturation_pressure(o.T));
      EXPECT_NEAR(o.PHI, phi, 1.0e-9 * phi) << k;
    }
  }
}

// Without thermal nodes FLTNTF's CSGMIN is the fluid nodes' alone: a node
// that stores no fluid takes no part in it, so the channel R -> F -> F -> R with
// an outlet R node of zero length, or R -> K -> F -> J with a K node of zero
// length, steps at its Courant limit, not at DTMIN.
TEST_F(StepLoopsTest, FluidNodesThatStoreNothingLeaveFltntfItsCourantStep) {
  for (const char kind : {'R', 'K'}) {
    SCOPED_TRACE(kind);
    restart();
    testing::FluidLoopModel m;
    m.node('R').P = 100400.0;
    m.node(kind == 'K' ? 'K' : 'F').P = 100300.0;
    m.node('F').P = 100200.0;
    m.node(kind == 'R' ? 'R' : 'J').P = 1.0e5;
    for (std::int32_t k = 1; k <= 3; ++k) m.link(k, k + 1, 1.0e-3);
    m.build();
    const std::int32_t empty = kind == 'K' ? 2 : 4;
    gar_fluidnodelengths(empty) = 0.0;
    gar_fluidnodevolumes(empty) = 0.0;
    GLOR.TIMEND = 0.5;
    GLOR.RLCOUR = 1.0;
    GLOR.DTMIN = 1.0e-4;
    EXPECT_EQ(testing::exit_code_of(FLTNTF), -1) << printed();
    EXPECT_EQ(GLOR.TIMEO, 0.5);
    ASSERT_FALSE(steps.empty());
    EXPECT_LE(steps.size(), 20u);
    const double courant = GLOR.RLCOUR * GLOR.DTCOUR;
    EXPECT_LT(courant, 0.95 * GLOR.CSGMIN);
    EXPECT_NEAR(steps.front(), courant, 0.05 * courant);
  }
}

// OUTINT 0.1 to TIMEND 1 in steps of 0.05: each solution gives its outputs
// at TIMEO + k OUTINT, the last at TIMEND, each once (ten intervals of 0.1
// added up fall 1.1e-16 short of 1).
TEST_F(StepLoopsTest, OutputTimesAreMultiplesOfOutintAndTimendComesOnce) {
  std::vector<double> times;
  for (Solution solution : {FLTMTS, FLTNTF, FLTNTS}) {
    restart();
    build_lumped();
    times.clear();
    testing::test_blocks().outputs = [&times] { times.push_back(GLOR.TIMEN); };
    GLOR.TIMEND = 1.0;
    GLOR.OUTINT = 0.1;
    GLOR.DTIMEI = 0.05;
    GLOR.DTMAX = 0.05;
    GLOI.FSTEPS = 1;
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    SCOPED_TRACE(GLOC.MODULE.str());
    EXPECT_EQ(times.size(), 11u);
    if (times.size() != 11u) continue;
    for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], 0.1 * static_cast<double>(k), 1e-15) << k;
    EXPECT_EQ(times.back(), 1.0);
  }
}

}  // namespace
}  // namespace tna
