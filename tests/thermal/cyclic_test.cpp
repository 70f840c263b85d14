#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iterator>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/connection_walkers.h"
#include "thermal/crank_nicolson.h"
#include "thermal/cyclic.h"
#include "thermal/cyclic_fluid_services.h"
#include "thermal/cyclic_heat_flows.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/gear.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

class Cyclic : public ::testing::Test {
 protected:
  void SetUp() override {
    installed_fluid_services_ = cyclic_fluid_services();
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 1000.0;
    GLOR.OUTINT = 100.0;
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
    GLOC.OUTIME = "ALL";
    PRTINF.PageLength = 100000;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
  }
  void TearDown() override {
    testing::test_blocks() = {};
    cyclic_fluid_services() = installed_fluid_services_;
    testing::reset_run_state();
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  // The fluid services as the program installed them, put back after a test
  // that replaces them.
  CyclicFluidServices installed_fluid_services_;
  // Runs f; false when it ended the process.
  static bool returns(const std::function<void()>& f) { return testing::exit_code_of(f) == -1; }
};

// One diffusion node, C 1000, GL 10 to a boundary at 0, a constant 1000 W
// (steady value 100, tau 100 s).
void build_heated_node(double T0 = 0.0) {
  testing::NetworkBuilder b;
  b.node(1, 'D', T0, 1000.0).QI = 1000.0;
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.build();
}

// The "Max delta T = " values of the cycle reports, in order.
std::vector<double> reported(const std::string& out, const std::string& label) {
  std::vector<double> values;
  const std::string key = "  Max delta " + label + " = ";
  for (const std::string& line : testing::lines_of(out)) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos || line.find("Not calculated") != std::string::npos) continue;
    values.push_back(std::stod(line.substr(at + key.size())));
  }
  return values;
}

// Fixed steps of 10 s multiply the distance to the steady value by
// rho = (0.95/1.05)^10 per cycle, so cycle k changes T by 100 (1 - rho) rho^(k-1).
TEST_F(Cyclic, CrankNicolsonCyclesApproachThePeriodicStateGeometrically) {
  build_heated_node();
  FLAGS.NextFreeRealCore = 3;
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0, 1.0e10, 100.0, 20, " ", "NONE"); })) << printed();
  const double rho = std::pow(0.95 / 1.05, 10);
  EXPECT_NEAR(rho, 0.367572542382869, 1e-15);
  const std::vector<double> changes = reported(printed(), "T");
  ASSERT_EQ(changes.size(), 6u) << printed();
  const double expected[] = {63.2427, 23.2463, 8.5447, 3.1408, 1.1545, 0.42435};
  for (int k = 0; k < 6; ++k) {
    EXPECT_NEAR(changes[k], 100.0 * (1.0 - rho) * std::pow(rho, k), 5e-4 * changes[k]) << k;
    EXPECT_NEAR(changes[k], expected[k], 1e-3 * expected[k]) << k;
  }
  EXPECT_NEAR(gar_thermalnodetemps(1), 100.0 * (1.0 - std::pow(rho, 6)), 1e-9);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  // The state after the call, and a following SLCRNC starting again at 0.
  EXPECT_EQ(GLOR.TIMEO, 0.0);
  EXPECT_EQ(GLOR.TIMEND, 1000.0);
  EXPECT_EQ(GLOC.OUTIME.trimmed(), "ALL");
  EXPECT_TRUE(GLOC.SOLVER.blank());
  EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
  EXPECT_EQ(GLOR.TIMEN, 100.0);
  const double T_after_cycles = gar_thermalnodetemps(1);
  GLOR.TIMEND = 100.0;
  ASSERT_TRUE(returns(SLCRNC));
  EXPECT_NEAR(gar_thermalnodetemps(1) - 100.0, (T_after_cycles - 100.0) * rho, 1e-9);
  EXPECT_TRUE(GLOC.SOLVER.blank());
}

// Every thermal transient can be cycled: each runs under the cyclic class
// code, which it neither overwrites nor blanks, and the cycles reach the
// periodic state of the heated node (steady, 100) within the tolerance.
TEST_F(Cyclic, EveryThermalTransientCyclesUnderTheCyclicClassCode) {
  const std::vector<std::pair<std::string, void (*)()>> solutions = {
      {"SLCRNC", SLCRNC}, {"SLFRWD", SLFRWD}, {"SLFWBK", SLFWBK}, {"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}};
  for (const auto& solution : solutions) {
    const std::string& name = solution.first;
    build_heated_node();
    std::vector<std::string> codes;
    testing::test_blocks().variables2 = [&codes] { codes.push_back(GLOC.SOLVER.str()); };
    GLOR.DTMAX = 10.0;
    ASSERT_TRUE(returns([&name] { SOLCYC(name, 0.1, 1.0e10, 100.0, 50, " ", "NONE"); })) << name << printed();
    ASSERT_FALSE(codes.empty()) << name;
    for (const std::string& code : codes) EXPECT_EQ(code, "CYTH  ") << name;
    EXPECT_NEAR(gar_thermalnodetemps(1), 100.0, 0.5) << name;
    EXPECT_TRUE(GLOC.SOLVER.blank()) << name;
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << name << printed();
    testing::test_blocks() = {};
    testing::reset_run_state();
    SetUp();
  }
}

// A cycle keeps no state the network cannot have: each transient it runs
// judges its own steps. A node of C 1000 with a load of -10 kW, held by GL
// 10 to a boundary at 0 C, would settle at -1000 C; it reaches absolute zero
// 32 s into the first cycle, and every solution stops there saying so.
TEST_F(Cyclic, ACycleThatReachesAbsoluteZeroStopsSayingSo) {
  const std::vector<std::pair<std::string, void (*)()>> solutions = {
      {"SLCRNC", SLCRNC}, {"SLFRWD", SLFRWD}, {"SLFWBK", SLFWBK}, {"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ}};
  for (const auto& solution : solutions) {
    const std::string& name = solution.first;
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 1000.0).QI = -10000.0;
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 10.0);
    b.build();
    double coldest = 1.0e300;
    const auto note = [&coldest] { coldest = std::fmin(coldest, gar_thermalnodetemps(1) + GLOR.TABS); };
    testing::test_blocks().variables2 = note;
    testing::test_blocks().outputs = note;
    GLOR.DTMAX = 10.0;
    GLOR.RELXCA = 1.0e-6;
    EXPECT_EQ(testing::exit_code_of([&name] { SOLCYC(name, 0.1, 1.0e10, 100.0, 50, " ", "ALL"); }), 1) << name;
    EXPECT_GE(coldest, -1.0e-6) << name;  // rounding of T + TABS near -273.15 C
    const auto boxes = testing::boxes_in(printed());
    ASSERT_FALSE(boxes.empty()) << name;
    EXPECT_EQ(boxes.back().banner, "FATAL ERROR") << name << printed();
    EXPECT_NE(boxes.back().text().find(name + ": Temperature below absolute zero detected"), std::string::npos)
        << name << printed();
    testing::test_blocks() = {};
    testing::reset_run_state();
    SetUp();
  }
}

TEST_F(Cyclic, GivesUpAfterMaxcycCyclesWithAFailure) {
  build_heated_node();
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0, 1.0e10, 100.0, 3, " ", "NONE"); }));
  EXPECT_EQ(reported(printed(), "T").size(), 3u);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_EQ(boxes[0].text(), "SOLCYC: Failed to converge within MAXCYC iterations");
  EXPECT_EQ(boxes[0].reference, "(SOLCYC,   4)");
}

// MAXCYC of 0 or less still runs one cycle; a cycle that converges at once
// counts and is reported.
TEST_F(Cyclic, AtLeastOneCycleRuns) {
  for (std::int32_t maxcyc : {0, -5, 1}) {
    build_heated_node(100.0);  // already periodic: the first cycle converges
    ASSERT_TRUE(returns([maxcyc] { SOLCYC("SLCRNC", 1.0, 1.0e10, 100.0, maxcyc, " ", "NONE"); }));
    EXPECT_EQ(reported(printed(), "T").size(), 1u) << maxcyc;
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    testing::reset_run_state();
    SetUp();
  }
}

// The periodic response of a lumped node to Q0 (1 + sin(2 pi t / P)) with
// tau = P ends each cycle at Q0/G (1 - 2 pi / (1 + 4 pi^2)).
TEST_F(Cyclic, SinusoidalLoadReachesTheAnalyticPeriodicState) {
  build_heated_node();
  testing::test_blocks().variables1 = [] {
    gar_thermalnodeheatsourcesinternal(1) = 1000.0 * (1.0 + std::sin(2.0 * M_PI * GLOR.TIMEM / 100.0));
  };
  GLOR.DTIMEI = 1.0;
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0e-4, 1.0e10, 100.0, 100, " ", "NONE"); })) << printed();
  EXPECT_NEAR(gar_thermalnodetemps(1), 0.844776903865 * 100.0, 1e-3 * 100.0);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// Three nodes (C 4000 and 1000 J/K, 20 W on the second, a boundary at 10 C;
// GL 1-2 4, 2-3 8, 1-3 2 W/K, time constants of about 700 s) with a load of
// 60 + 80 sin(wt) + 30 cos(2wt) W, w = 2 pi / 2000 s, read at TIMEM on the
// first node, cycled from 0 C over periods of 2000 s from 300 s under SLGEAR
// and SLGRDJ (RELXCA 1e-8): the network's own decay shrinks each cycle's
// change about tenfold, so they converge to 2^-16 within ten cycles, near
// the analytic periodic state (within the lag of the load read at the middle
// of each step). The cycles' first steps used to be cut to lengths that
// followed the start state, the half-step lag of the load changed with
// them, and the cycles went on 0.011 K apart until MAXCYC.
TEST_F(Cyclic, GearCyclesReachTheAnalyticPeriodicState) {
  using Complex = std::complex<double>;
  const double w = 2.0 * M_PI / 2000.0;
  // (i omega C + K) A = F for a load F e^(i omega t) on the first node.
  const auto response = [](double omega, double F) {
    const Complex a11(6.0, omega * 4000.0), a22(12.0, omega * 1000.0), a12(-4.0, 0.0);
    const Complex det = a11 * a22 - a12 * a12;
    return std::pair<Complex, Complex>{F * a22 / det, -F * a12 / det};
  };
  const double steady1 = (80.0 * 12.0 + 4.0 * 100.0) / (6.0 * 12.0 - 16.0);  // K Ts = (80, 100)
  const double steady2 = (6.0 * 100.0 + 4.0 * 80.0) / (6.0 * 12.0 - 16.0);
  const auto [s1, s2] = response(w, 80.0);
  const auto [c1, c2] = response(2.0 * w, 30.0);
  const double t = 2300.0;
  const Complex e1 = std::exp(Complex(0.0, w * t)), e2 = std::exp(Complex(0.0, 2.0 * w * t));
  const double periodic[2] = {steady1 + (s1 * e1).imag() + (c1 * e2).real(), steady2 + (s2 * e1).imag() + (c2 * e2).real()};
  for (const char* solution : {"SLGEAR", "SLGRDJ"}) {
    SCOPED_TRACE(solution);
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 4000.0);
    b.node(2, 'D', 0.0, 1000.0).QI = 20.0;
    b.node(3, 'B', 10.0);
    b.gl(1, 2, 4.0);
    b.gl(2, 3, 8.0);
    b.gl(1, 3, 2.0);
    b.build();
    testing::test_blocks().variables1 = [w] {
      const double at = GLOR.TIMEM;
      gar_thermalnodeheatsourcesinternal(1) = 60.0 + 80.0 * std::sin(w * at) + 30.0 * std::cos(2.0 * w * at);
    };
    GLOR.TIMEO = 300.0;
    GLOR.TIMEND = 2300.0;
    GLOR.DTIMEI = 1.0;
    GLOR.RELXCA = 1.0e-8;
    GLOI.NLOOP = 200;
    ASSERT_TRUE(returns([solution] { SOLCYC(solution, std::ldexp(1.0, -16), 1.0e10, 2000.0, 40, " ", "NONE"); }))
        << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    EXPECT_LE(reported(printed(), "T").size(), 10u);
    EXPECT_NEAR(gar_thermalnodetemps(1), periodic[0], 0.05);
    EXPECT_NEAR(gar_thermalnodetemps(2), periodic[1], 0.05);
    testing::test_blocks() = {};
    testing::reset_run_state();
    SetUp();
  }
}

TEST_F(Cyclic, ReportLinesOfACycle) {
  build_heated_node(100.0);
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0, 1.0e10, 100.0, 5, " ", "NONE"); }));
  const std::vector<std::string> lines = testing::lines_of(printed());
  const std::vector<std::string> expected = {
      "",
      " SOLCYC cycle number: 1",
      "   Max delta T =  0.0000E+00",
      "     at node 1",
      "     in submodel MAIN",
      "   Max delta dT/dt = Not calculated ",
  };
  ASSERT_GE(lines.size(), expected.size()) << printed();
  for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(lines[k], expected[k]) << k;
}

TEST_F(Cyclic, RateToleranceUsesTheHeatBalanceRates) {
  build_heated_node();
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0e10, 0.5, 100.0, 20, " ", "NONE"); })) << printed();
  // dT/dt = (1000 - 10 T) / 1000: its change per cycle is 0.01 x the change of T.
  const std::vector<double> dT = reported(printed(), "T");
  const std::vector<double> dR = reported(printed(), "dT/dt");
  ASSERT_EQ(dT.size(), dR.size());
  ASSERT_GE(dT.size(), 2u);
  for (std::size_t k = 0; k < dT.size(); ++k) EXPECT_NEAR(dR[k], 0.01 * dT[k], 1e-4 * dT[k]);
  EXPECT_LE(dR.back(), 0.5);
  EXPECT_GT(dR[dR.size() - 2], 0.5);
}

// A selection without nodes leaves both changes uncalculated: the first cycle
// converges.
TEST_F(Cyclic, EmptySelectionConvergesAtOnce) {
  build_heated_node();
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0, 0.1, 100.0, 20, "NO SUCH LABEL", "NONE"); }));
  EXPECT_EQ(testing::lines_of(printed())[2], "   Max delta T = Not calculated ");
  EXPECT_TRUE(reported(printed(), "T").empty());
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// A change that is not a number never meets the tolerance.
TEST_F(Cyclic, NonFiniteChangeIsNeverConvergence) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0).QI = 1000.0;
  b.node(2, 'B', 0.0);
  b.node(3, 'B', 0.0);  // joined to nothing: the solution does not see it
  b.gl(1, 2, 10.0);
  b.build();
  testing::test_blocks().variables1 = [] {
    if (GLOR.TIMEM > 0.0) gar_thermalnodetemps(3) = std::nan("");
  };
  ASSERT_TRUE(returns([] { SOLCYC("SLCRNC", 1.0e30, 1.0e10, 100.0, 2, " ", "NONE"); })) << printed();
  EXPECT_EQ(testing::boxes_with(printed(), "Failed to converge within MAXCYC").size(), 1u) << printed();
}

TEST_F(Cyclic, RefusedCalls) {
  struct Case {
    const char* solver;
    std::int32_t core;  // words of the dynamic core
    const char* text;
    const char* reference;
    double period = 100.0;
  };
  // Two thermal nodes: SOLCYC asks 2 N + 2 NF + 2 words beyond the first free
  // one (1), so 7 words pass its test and 6 are one word short; SLCRNC then
  // asks for more than 7 of its own.
  const Case cases[] = {
      {"SOLVFM", 1000, "SOLCYC: Solver name incorrect@ Only transient solver can be used for cycle analysis with SOLCYC",
       "(SOLCYC,   2)"},
      {"FGENFI", 1000, "SOLCYC: Solver not available@ FGENFI is not part of this run-time", "(SOLCYC,   5)"},
      {"SLCRNC", 6,
       "SOLCYC: Insufficient work space@An extra         1 words needed, increase DYSTOR on $EXECUTION record, see "
       "User Manual description of $EXECUTION block",
       "(SOLCYC,   1)"},
      {"SLCRNC", 7, "SLCRNC: Insufficient work space", "(SLCRNC,   6)"},
  };
  // A period of 0 or less, or one that is not finite, is refused before any
  // cycle runs.
  const char* const period_text =
      "SOLCYC: Period incorrect@ PERIOD must be greater than zero and finite, the length of one cycle";
  const Case periods[] = {{"SLCRNC", 1000, period_text, "(SOLCYC,   7)", 0.0},
                          {"SLCRNC", 1000, period_text, "(SOLCYC,   7)", -100.0},
                          {"SLCRNC", 1000, period_text, "(SOLCYC,   7)", std::nan("")},
                          {"SLCRNC", 1000, period_text, "(SOLCYC,   7)", HUGE_VAL}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(periods), std::end(periods));
  for (const Case& c : all) {
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0, 1000.0);
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 10.0);
    b.dynamic_core(c.core);
    b.build();
    const std::string s = c.solver;
    // A fluid-loop solution the run-time does not offer (its entry left
    // empty) is refused.
    const CyclicFluidServices::Solution offered = cyclic_fluid_services().FGENFI;
    if (s == "FGENFI") cyclic_fluid_services().FGENFI = nullptr;
    EXPECT_EQ(testing::exit_code_of([&] { SOLCYC(s, 1.0, 1.0e10, c.period, 5, " ", "NONE"); }), 1) << c.solver;
    cyclic_fluid_services().FGENFI = offered;
    const auto boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), 1u) << printed();
    EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
    EXPECT_TRUE(boxes[0].shows(c.text)) << boxes[0].rows;
    EXPECT_EQ(boxes[0].reference, c.reference);
    testing::reset_run_state();
    SetUp();
  }
}

// Tied copies count as partners of the rate measure; only X nodes are passed over.
TEST_F(Cyclic, RateMeasureCountsTiedCopiesAndSkipsXNodes) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 50.0, 200.0).QS = 5.0;
  b.node(2, 'B', 0.0);
  b.node(3, 'X', 1000.0);
  b.node(4, 'D', 20.0, 1.0);
  b.node(5, 'B', 100.0);
  b.gl(1, 2, 2.0);
  b.gl(1, 3, 7.0);
  b.gl(1, 4, 3.0);
  b.gr(1, 5, 0.01);
  b.gf(5, 1, 0.5);  // 100 -> node 1, acts at node 1 only
  b.build();
  gar_thermalnodestatuses(4) = "C";
  const ThermalNetwork net = thermal_network();
  double gf = 0, gl = 0, gr = 0;
  SCNDHF(net, 1, kStefan, gar_thermalnodetemps.all(), gar_fluidnodetemps.all(), 273.15, gf, gl, gr);
  EXPECT_DOUBLE_EQ(gl, 2.0 * (0.0 - 50.0) + 3.0 * (20.0 - 50.0));
  EXPECT_NEAR(gr, 0.01 * kStefan * (std::pow(373.15, 4) - std::pow(323.15, 4)), 1e-12);
  EXPECT_DOUBLE_EQ(gf, 0.5 * (100.0 - 50.0));
  EXPECT_NEAR(LPDTTM(net, 1, kStefan, gar_thermalnodetemps.all(), gar_fluidnodetemps.all(), 273.15),
              (gl + gr + gf + 5.0) / 200.0, 1e-15);
  // GF at its sending end, boundary nodes and nodes without capacitance: 0.
  double gf5 = 0, gl5 = 0, gr5 = 0;
  SCNDHF(net, 5, kStefan, gar_thermalnodetemps.all(), gar_fluidnodetemps.all(), 273.15, gf5, gl5, gr5);
  EXPECT_EQ(gf5, 0.0);
  EXPECT_EQ(LPDTTM(net, 5, kStefan, gar_thermalnodetemps.all(), gar_fluidnodetemps.all(), 273.15), 0.0);
}

// A hand-laid fluid connection list: fluid node 1 with links to fluid nodes
// 2 and 3 (the second section continued through a link word), a GL to
// thermal node 1 and a GL to thermal node 2 of status X, a GR to thermal node
// 1, a GF arriving from thermal node 1 and one leaving to it.
struct FluidFixture {
  FluidFixture() {
    FLAGS.NumThermalNodes = 2;
    FLAGS.NumFluidNodes = 3;
    FLAGS.NumMassFlowLinks = 2;
    gar_thermalnodestatuses.allocate(2);
    gar_thermalnodestatuses(1) = "D";
    gar_thermalnodestatuses(2) = "X";
    gar_thermalnodetemps.allocate(2);
    gar_thermalnodetemps(1) = 80.0;
    gar_thermalnodetemps(2) = 500.0;
    const std::vector<int> fpcs = {
        2, 1, -11, 0, 0, 0, 0, 0, 0, 0,  // 1-10: link to fluid 2 by link 1, continue at 11
        3, 2, 0,                         // 11-13: link to fluid 3 by link 2; end of links
        1, 1, 2, 2, 0,                   // 14-18: GL 1 to thermal 1, GL 2 to thermal 2 (X)
        1, 1, 0,                         // 19-21: GR 1 to thermal 1
        1, 1, 1, -2, 0,                  // 22-26: GF 1 arriving from thermal 1, GF 2 leaving to it
        0, 0, 0, 0,                      // 27-30: fluid 2, empty
        0, 0, 0, 0,                      // 31-34: fluid 3, empty
    };
    gar_pcsfluid.allocate(static_cast<std::int64_t>(fpcs.size()));
    for (std::size_t p = 0; p < fpcs.size(); ++p) gar_pcsfluid(static_cast<std::int64_t>(p + 1)) = fpcs[p];
    gar_pcsptrsfluid.allocate(3);
    gar_pcsptrsfluid(1) = 1;
    gar_pcsptrsfluid(2) = 27;
    gar_pcsptrsfluid(3) = 31;
  }
};

TEST_F(Cyclic, FluidListWalkerHandsOutEveryConnectionInOrder) {
  FluidFixture f;
  struct Entry {
    std::int32_t section, conductor, partner;
    bool operator==(const Entry&) const = default;
  };
  auto walk = [](std::int32_t node, std::int32_t include_x) {
    std::vector<Entry> entries;
    std::int32_t section = 0, conductor = 0, partner = 0;
    std::int64_t cursor = 0;
    for (;;) {
      SFUNPK(include_x, node, gar_thermalnodestatuses.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), section,
             cursor, conductor, partner);
      if (section > 4) {
        EXPECT_EQ(cursor, 0);
        EXPECT_EQ(partner, 0);
        return entries;
      }
      entries.push_back({section, conductor, partner});
    }
  };
  const std::vector<Entry> without_x = {{1, 1, 2}, {1, 2, 3}, {2, 1, 1}, {3, 1, 1}, {4, 1, 1}, {4, -2, 1}};
  const std::vector<Entry> with_x = {{1, 1, 2}, {1, 2, 3}, {2, 1, 1}, {2, 2, 2}, {3, 1, 1}, {4, 1, 1}, {4, -2, 1}};
  EXPECT_EQ(walk(1, 0), without_x);
  EXPECT_EQ(walk(1, 1), with_x);
  EXPECT_TRUE(walk(2, 0).empty());
}

double fake_cp(double, double, double, std::int32_t, std::int32_t) { return 1000.0; }
double fake_rho(double, double, double, std::int32_t, std::int32_t) { return 2.0; }
std::int32_t fake_type(std::string_view) { return 3; }

TEST_F(Cyclic, FluidNodeHeatFlowsByKind) {
  FluidFixture f;
  cyclic_fluid_services().XCP = fake_cp;
  cyclic_fluid_services().XRHO = fake_rho;
  cyclic_fluid_services().FTYPEI = fake_type;
  for (auto* a : {&gar_fluidnodetemps, &gar_fluidnodemassflowsources, &gar_fluidnodemasssourcetemps,
                  &gar_fluidnodepressures, &gar_fluidnodevapourqualities, &gar_fluidnodeheatsources,
                  &gar_fluidnodevolumes}) {
    a->allocate(3);
  }
  gar_fluidnodestatuses.allocate(3);
  for (int k = 1; k <= 3; ++k) gar_fluidnodestatuses(k) = "F";
  gar_fluidnodetemps(1) = 20.0;
  gar_fluidnodetemps(2) = 30.0;
  gar_fluidnodetemps(3) = 50.0;
  gar_fluidnodemassflowsources(1) = 0.01;
  gar_fluidnodemasssourcetemps(1) = 40.0;
  gar_fluidnodeheatsources(1) = 7.0;
  gar_fluidnodevolumes(1) = 0.5;
  gar_massflowlinkcondnodepairs.allocate(4);
  gar_massflowlinkcondnodepairs(1) = 2;  // link 1: 2 -> 1, positive flow enters node 1
  gar_massflowlinkcondnodepairs(2) = 1;
  gar_massflowlinkcondnodepairs(3) = 1;  // link 2: 1 -> 3, positive flow leaves node 1
  gar_massflowlinkcondnodepairs(4) = 3;
  gar_massflowlinkflowrates.allocate(2);
  gar_massflowlinkflowrates(1) = 0.2;
  gar_massflowlinkflowrates(2) = 0.2;
  gar_massflowlinkconds.allocate(2);
  gar_massflowlinkconds(1) = 4.0;
  gar_massflowlinkconds(2) = 6.0;
  gar_massflowlinkstatuses.allocate(2);
  gar_massflowlinkstatuses(1) = "A";
  gar_massflowlinkstatuses(2) = "A";
  gar_linearconds.allocate(2);
  gar_linearconds(1) = 1.5;
  gar_linearconds(2) = 100.0;
  gar_linearcondacts.allocate(2);
  gar_linearcondacts(1) = "A";
  gar_linearcondacts(2) = "A";
  gar_radiativeconds.allocate(1);
  gar_radiativeconds(1) = 0.1;
  gar_radiativecondacts.allocate(1);
  gar_radiativecondacts(1) = "A";
  gar_fluidicconds.allocate(2);
  gar_fluidicconds(1) = 0.3;
  gar_fluidicconds(2) = 0.7;
  gar_fluidiccondacts.allocate(2);
  gar_fluidiccondacts(1) = "A";
  gar_fluidiccondacts(2) = "A";

  const FluidHeatFlows flows = SFCDHF(1, 3, kStefan, 273.15);
  EXPECT_DOUBLE_EQ(flows.mass_source, 0.01 * 1000.0 * (40.0 - 20.0));
  EXPECT_DOUBLE_EQ(flows.link, 4.0 * (30.0 - 20.0));  // link 2's flow leaves: nothing
  EXPECT_DOUBLE_EQ(flows.gl, 1.5 * (80.0 - 20.0));    // the X partner is passed over
  EXPECT_NEAR(flows.gr, 0.1 * kStefan * (std::pow(353.15, 4) - std::pow(293.15, 4)), 1e-12);
  EXPECT_DOUBLE_EQ(flows.gf, 0.3 * (80.0 - 20.0));  // the leaving GF adds nothing
  EXPECT_NEAR(LFDTTM(1, 3, kStefan, 273.15), (7.0 + flows.total()) / (0.5 * 2.0 * 1000.0), 1e-15);

  // Reversing link 2 makes it enter node 1; link 1 then still enters.
  gar_massflowlinkflowrates(2) = -0.2;
  EXPECT_DOUBLE_EQ(SFCDHF(1, 3, kStefan, 273.15).link, 4.0 * 10.0 + 6.0 * 30.0);
  // No heat capacity: 1e20; a node of status R: 0.
  gar_fluidnodevolumes(1) = 0.0;
  EXPECT_EQ(LFDTTM(1, 3, kStefan, 273.15), 1.0e20);
  gar_fluidnodevolumes(1) = 0.5;
  gar_fluidnodestatuses(1) = "R";
  EXPECT_EQ(LFDTTM(1, 3, kStefan, 273.15), 0.0);
}

}  // namespace
}  // namespace tna
