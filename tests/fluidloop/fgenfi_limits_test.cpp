// FGENFI where its equations reach their limits, in whole runs of small
// networks loaded from written data bases: a tank emptying through a narrow
// pipe into a reservoir at ever lower back pressure, and a long pipe from a
// reservoir, against the choked (Fanno) flow of the pipe; a pump emptying a
// closed tank faster than the tank's energy balance can follow, against the
// isentrope; a pump whose suction would lie below absolute zero; a heated
// water loop whose steps cannot converge under QTRSOL "YES"; and a link
// driven into the jump of its rough-wall friction factor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "support/loaded_network.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "support/steady_hydraulics.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGamma = 1.4, kRair = 287.05;

class FgenfiLimits : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // Loads m as start-up does, completes the fluid states as INITIAL does,
  // lets `setup` set the run's constants, and runs FGENFI with `after_step`
  // called after every accepted step; returns the exit code (-1: returned).
  int run(const testing::MdbModel& m, const std::function<void()>& setup,
          const std::function<void()>& after_step = [] {}) {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    EXPECT_TRUE(testing::load_model(m)) << printed();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    FINITS(" ", 1);
    setup();
    testing::test_blocks().variables2 = after_step;
    return testing::exit_code_of(FGENFI);
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  testing::ScratchDir dir{"fgenfi_limits"};
};

void control_constants(testing::MdbSubmodel& s) {
  std::map<std::string, double>& c = s.control_constants;
  c = {{"TABS", 0},       {"PABS", 0},         {"TIMEO", 0},   {"NLOOP", 100},  {"RELXCA", 1.0e-9},
       {"FRLXCA", 1.0e-9}, {"RELXMA", 1.0e-9}, {"MINDP", 1e-3}, {"MINFLO", 1e-7}, {"DAMPT", 1},
       {"DTMIN", 0},       {"DTMAX", 1.0e38},   {"STEFAN", 5.670374419e-8}};
}

testing::MdbFluidNode air(std::int32_t number, char status, double P, double FD, double FL) {
  return {.number = number, .status = status, .FD = FD, .FL = FL, .P = P, .T = 300.0, .fluid = "AIR",
          .regime = "VAP", .FLA = undefined_real(), .state = "P&T"};
}

// A 1 dm3 AIR tank (FL 1 m, FLA 1e-3 m2) at 1.2e5 Pa and 300 K emptying
// through a pipe (FD 2 mm, FL 1 m, FF 1e-7) of `nodes` nodes 2.. into the
// reservoir after them at `back` Pa, of no length (its flow area from FD
// 0.02 m); links of GP 1e8, all at rest.
testing::MdbModel exhaust(double back, std::int32_t nodes = 1) {
  testing::MdbModel m;
  m.name = "FGEXHST";
  m.main.name = "FGEXHST";
  testing::MdbFluidNode tank = air(1, 'F', 1.2e5, 0.0357, 1.0);
  tank.FLA = 1.0e-3;
  m.main.fluid_nodes = {tank};
  for (std::int32_t k = 2; k <= nodes + 1; ++k) {
    testing::MdbFluidNode pipe = air(k, 'F', 1.2e5, 0.002, 1.0 / nodes);
    pipe.FF = 1.0e-7;
    m.main.fluid_nodes.push_back(pipe);
  }
  m.main.fluid_nodes.push_back(air(nodes + 2, 'R', back, 0.02, 0.0));
  for (std::int32_t k = 1; k <= nodes + 1; ++k) {
    m.main.links.push_back({.node1 = k, .node2 = k + 1, .fitting_loss = 1.0e8});
  }
  control_constants(m.main);
  return m;
}

// The number written after `key` in `text`; not a number when key is absent.
double number_after(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return std::nan("");
  return std::strtod(text.c_str() + at + key.size(), nullptr);
}

// The Fanno (adiabatic, frictional) choked flow of a smooth pipe of diameter
// D and length L fed from air at rest at P0 and T0: the inlet Mach number
// whose friction length 4 f L* / D (Darcy f from Blasius at the inlet's
// Reynolds number, viscosity by Sutherland) is L, and its mass flow.
double choked_flow(double P0, double T0, double D, double L) {
  const double A = kPi * D * D / 4.0;
  auto friction_length = [](double Ma) {
    const double M2 = Ma * Ma;
    return (1.0 - M2) / (kGamma * M2) +
           (kGamma + 1.0) / (2.0 * kGamma) * std::log((kGamma + 1.0) * M2 / (2.0 + (kGamma - 1.0) * M2));
  };
  double f = 0.03, flow = 0.0;
  for (int pass = 0; pass < 20; ++pass) {
    double lo = 1.0e-4, hi = 1.0;
    for (int k = 0; k < 200; ++k) {
      const double mid = 0.5 * (lo + hi);
      (friction_length(mid) > f * L / D ? lo : hi) = mid;
    }
    const double Ma = 0.5 * (lo + hi);
    const double T = T0 / (1.0 + 0.5 * (kGamma - 1.0) * Ma * Ma);
    const double P = P0 * std::pow(T / T0, kGamma / (kGamma - 1.0));
    const double G = P / (kRair * T) * Ma * std::sqrt(kGamma * kRair * T);
    const double mu = 1.716e-5 * std::pow(T / 273.15, 1.5) * (273.15 + 110.4) / (T + 110.4);
    f = 0.316 / std::pow(G * D / mu, 0.25);
    flow = G * A;
  }
  return flow;
}

// At 0.1 s the flow out of the pipe does not fall as the back pressure falls
// from 50 to 10 to 1 kPa: it approaches the pipe's choked flow from the
// tank's state (the one pipe node stands for the whole pipe, so the flow
// peaks with the node near half the tank's pressure and may fall by a part
// in a hundred beyond). Before, the link into the reservoir of no length
// took the reservoir's density for the pipe's fluid, and the flow fell
// tenfold from 10 to 1 kPa.
TEST_F(FgenfiLimits, PipeExhaustPassesItsChokedFlowAtAnyBackPressure) {
  std::vector<double> flows;
  for (const double back : {5.0e4, 1.0e4, 1.0e3}) {
    ASSERT_EQ(run(exhaust(back),
                  [] {
                    GLOC.QTRSOL = "NO";
                    GLOR.TIMEND = 0.1;
                    GLOR.OUTINT = 0.1;
                    GLOR.DTIMEI = 0.01;
                  }),
              -1)
        << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << back << printed();
    const double M = gar_massflowlinkflowrates(2);
    flows.push_back(M);
    const double choked = choked_flow(gar_fluidnodepressures(1), gar_fluidnodetemps(1), 0.002, 1.0);
    if (back < 5.0e4) {
      EXPECT_NEAR(M, choked, 0.12 * choked) << back;
    } else {
      EXPECT_LT(M, 1.05 * choked);
    }
    EXPECT_NEAR(gar_massflowlinkflowrates(1), M, 0.01 * M) << back;
  }
  EXPECT_GT(flows[1], flows[0]);
  EXPECT_GT(flows[2], 0.99 * flows[1]);
}

// Emptying into 1 kPa with steps of 0.1 s to 2 s: every state kept is one
// air has (no property message), the tank's pressure falls throughout and
// its temperature stays above the isentrope from its start (it empties
// without heat) and below 300 K.
TEST_F(FgenfiLimits, TankEmptiesIntoNearVacuumAboveItsIsentrope) {
  double P_previous = 1.2e5;
  bool falls = true, bounded = true;
  ASSERT_EQ(run(
                exhaust(1.0e3),
                [] {
                  GLOC.QTRSOL = "NO";
                  GLOR.TIMEND = 2.0;
                  GLOR.OUTINT = 2.0;
                  GLOR.DTIMEI = 0.1;
                },
                [&] {
                  const double P = gar_fluidnodepressures(1), T = gar_fluidnodetemps(1);
                  falls = falls && P < P_previous;
                  P_previous = P;
                  const double T_isentrope = 300.0 * std::pow(P / 1.2e5, (kGamma - 1.0) / kGamma);
                  bounded = bounded && T > 0.99 * T_isentrope && T < 300.0;
                }),
            -1)
      << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  EXPECT_TRUE(falls);
  EXPECT_TRUE(bounded);
  EXPECT_LT(gar_fluidnodepressures(1), 0.9e5);
}

// A pump head of 2e5 Pa on the link of a closed 1 dm3 air tank (FLA 0.01 m2,
// FL 0.1 m) at 1e5 Pa and 300 K to a reservoir at 1e5 Pa: the tank's energy
// balance pays for the kinetic energy of the flow it sends through its own
// flow area, so its temperature falls below the isentrope of its pressure
// however short the step (before, it reached a few kelvin at 170 Pa, far
// below the isentropic 48 K, and the property routine ended the run). The
// run ends at once with one FATAL ERROR naming the node; no state below the
// isentrope is kept.
TEST_F(FgenfiLimits, PumpedTankBelowItsIsentropeEndsTheRun) {
  testing::MdbModel m;
  m.name = "FGPUMP";
  m.main.name = "FGPUMP";
  testing::MdbFluidNode tank = air(1, 'F', 1.0e5, 0.1, 0.1);
  tank.FLA = 0.01;
  m.main.fluid_nodes = {tank, air(2, 'R', 1.0e5, 0.1, 0.1)};
  m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0}};
  control_constants(m.main);
  bool bounded = true;
  ASSERT_EQ(run(
                m,
                [] {
                  GLOC.QTRSOL = "NO";
                  GLOR.TIMEND = 0.01;
                  GLOR.OUTINT = 0.01;
                  GLOR.DTIMEI = 1.0e-3;
                  gar_massflowlinkpressuresources(1) = 2.0e5;
                },
                [&] {
                  const double P = gar_fluidnodepressures(1), T = gar_fluidnodetemps(1);
                  bounded = bounded && T > 0.99 * 300.0 * std::pow(P / 1.0e5, (kGamma - 1.0) / kGamma);
                }),
            1);
  EXPECT_TRUE(bounded);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
  EXPECT_EQ(boxes[0].reference, "(FFITST,   5)");
  EXPECT_TRUE(boxes[0].shows("FGENFI: Fluid node below its isentrope@Fluid node        1 of model FGPUMP"))
      << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("a shorter step does not bring it nearer")) << boxes[0].text();
}

// A tenth of a second under QTRSOL "YES" in steps of 0.01 s.
void yes_for_a_tenth() {
  GLOC.QTRSOL = "YES";
  GLOR.TIMEND = 0.1;
  GLOR.OUTINT = 0.1;
  GLOR.DTIMEI = 0.01;
}

// The tank emptying through its pipe under QTRSOL "YES", whose nodes store
// no mass: the pipe's pressures follow the reservoir's within the first
// step while its links carry nothing, and the gas of each node expands
// alone below its isentrope. The run ends at once, and the text says why
// and what solves the network (under "NO" it empties, as above); before, it
// said the node took in neither fluid nor heat, as if the tank did not feed
// it, and the build before that ended with every flow 0 and exit 0. Into
// 5 kPa the expansion lands where air has no properties: that trial state
// is named with the same cause, where the steps were halved to 5e-324 s
// (over a thousand attempts) and the stop blamed the trial state; at DTMIN
// it is named so too, not as a state out of range.
TEST_F(FgenfiLimits, TankEmptyingWhereNodesStoreNoMassStopsSayingWhy) {
  struct Case {
    double back;
    std::int32_t nodes;
    double step, DTMIN;
    bool no_state;  // the attempt ends where air has no properties
  };
  for (const Case& t : {Case{5.0e4, 1, 1.0e-2, 0.0, false}, Case{5.0e3, 1, 1.0e-2, 0.0, true},
                        Case{5.0e3, 5, 1.0e-3, 0.0, true}, Case{5.0e3, 20, 1.0e-4, 0.0, true},
                        Case{2.0e3, 1, 1.0e-3, 1.0e-3, true}}) {
    SCOPED_TRACE(std::to_string(t.back) + " Pa, " + std::to_string(t.nodes) + " nodes, " + std::to_string(t.step) +
                 " s, DTMIN " + std::to_string(t.DTMIN));
    ASSERT_EQ(run(exhaust(t.back, t.nodes),
                  [&] {
                    yes_for_a_tenth();
                    GLOR.DTIMEI = t.step;
                    GLOR.DTMIN = t.DTMIN;
                  }),
              1);
    const auto boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), 1u) << printed();
    const std::string text = boxes[0].text();
    EXPECT_EQ(boxes[0].reference, "(FFITST,   5)");
    EXPECT_TRUE(boxes[0].shows("FGENFI: Fluid node below its isentrope@")) << text;
    EXPECT_TRUE(boxes[0].shows("under QTRSOL \"YES\" the fluid nodes store no mass")) << text;
    EXPECT_TRUE(boxes[0].shows("QTRSOL \"NO\" stores the mass of such a network")) << text;
    EXPECT_FALSE(boxes[0].shows("neither fluid nor heat")) << text;
    // The shorter step it was taken again in is the first halving.
    if (t.DTMIN > 0.0) {
      EXPECT_TRUE(boxes[0].shows("the step is at DTMIN")) << text;
      EXPECT_DOUBLE_EQ(number_after(text, "ended a step of"), t.step) << text;
    } else {
      EXPECT_TRUE(boxes[0].shows("a shorter step does not bring it nearer")) << text;
      EXPECT_DOUBLE_EQ(number_after(text, "ended a step of"), t.step / 2.0) << text;
    }
    // The isentrope it names is the ideal gas's from the tank's state to the
    // pressure reached (air's own properties, within 3 %).
    const double P = number_after(text, " to ");
    EXPECT_NEAR(P, t.back, 0.05 * t.back) << text;
    EXPECT_NEAR(number_after(text, "isentropic temperature"), 300.0 * std::pow(P / 1.2e5, (kGamma - 1.0) / kGamma),
                0.03 * 300.0 * std::pow(P / 1.2e5, (kGamma - 1.0) / kGamma))
        << text;
    if (t.no_state) {
      EXPECT_TRUE(boxes[0].shows("on a trial enthalpy of")) << text;
      EXPECT_TRUE(boxes[0].shows("where the properties of AIR give no state of the fluid")) << text;
    }
  }
}

// Air from a reservoir at 1.2e5 Pa and 300 K through `nodes` pipe nodes
// (FD 2 mm, 1 m in all, FF 1e-7) into a reservoir at `back` Pa (FD 20 mm
// unless given), every node and link at rest at the inlet's pressure.
testing::MdbModel air_pipe(std::int32_t nodes, double back, double outlet_D = 0.02) {
  testing::MdbModel m;
  m.name = "FGLONG";
  m.main.name = "FGLONG";
  m.main.fluid_nodes.push_back(air(1, 'R', 1.2e5, 0.002, 0.0));
  for (std::int32_t k = 2; k <= nodes + 1; ++k) {
    testing::MdbFluidNode pipe = air(k, 'F', 1.2e5, 0.002, 1.0 / nodes);
    pipe.FF = 1.0e-7;
    m.main.fluid_nodes.push_back(pipe);
    m.main.links.push_back({.node1 = k - 1, .node2 = k, .fitting_loss = 1.0e8});
  }
  m.main.fluid_nodes.push_back(air(nodes + 2, 'R', back, outlet_D, 0.0));
  m.main.links.push_back({.node1 = nodes + 1, .node2 = nodes + 2, .fitting_loss = 1.0e8});
  control_constants(m.main);
  return m;
}

// Air from 1.2 bar through 20 pipe nodes into 35 kPa down to 100 Pa, from
// rest: under QTRSOL "YES" every step is the steady state, and "NO" reaches
// it within half a second. Each run ends without a message, every link on
// its steady momentum balance (the pipe's links within 1e-3 Pa; the exit,
// where the jet leaves at its critical pressure, within 1e-6 of the last
// node's pressure: the run takes the speed of sound from its own density
// slopes, the reference from the property functions). Below the critical
// back pressure, some 22 kPa, the pipe is choked: its flow is the same into
// 20 kPa, 1 kPa and 100 Pa, within 5 % above the Fanno flow of the pipe
// (its discrete form, whose inlet reservoir has the pipe's area and no
// entrance drop, passes a little more), and into 35 kPa less. Before, the
// exit recovered half the dynamic pressure, the last node lay below the
// reservoir, and below some 35 kPa no pressure of it met the reservoir: the
// steps halved to nothing on pressures below absolute zero ("YES") or on
// gas at a few kelvin ("NO").
TEST_F(FgenfiLimits, LongAirPipeChokesBelowItsCriticalBackPressure) {
  struct Case {
    double back;
    const char* qtrsol;
  };
  std::map<double, double> flows;
  for (const Case c : {Case{3.5e4, "YES"}, Case{2.0e4, "YES"}, Case{1.0e3, "YES"}, Case{100.0, "YES"},
                       Case{100.0, "NO"}}) {
    SCOPED_TRACE(std::to_string(c.back) + " Pa, QTRSOL " + c.qtrsol);
    ASSERT_EQ(run(air_pipe(20, c.back),
                  [&] {
                    GLOC.QTRSOL = c.qtrsol;
                    GLOR.TIMEND = std::string(c.qtrsol) == "YES" ? 0.1 : 0.5;
                    GLOR.OUTINT = GLOR.TIMEND;
                    GLOR.DTIMEI = 0.01;
                  }),
              -1)
        << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    std::vector<long double> P;
    for (std::int32_t k = 1; k <= 22; ++k) P.push_back(gar_fluidnodepressures(k));
    const double M = gar_massflowlinkflowrates(21);
    for (int l = 0; l <= 20; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), M, 1.0e-9 * M) << l;
      const double tolerance = l == 20 ? 1.0e-6 * gar_fluidnodepressures(21) : 1.0e-3;
      EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, M, P)), 0.0, tolerance) << l;
    }
    EXPECT_GT(gar_fluidnodepressures(21), c.back);
    if (std::string(c.qtrsol) == "NO") {
      EXPECT_NEAR(M, flows[c.back], 1.0e-7 * M);
    } else {
      flows[c.back] = M;
    }
  }
  const double choked = flows[100.0], fanno = choked_flow(1.2e5, 300.0, 0.002, 1.0);
  EXPECT_NEAR(flows[2.0e4], choked, 1.0e-9 * choked);
  EXPECT_NEAR(flows[1.0e3], choked, 1.0e-9 * choked);
  EXPECT_GT(choked, fanno);
  EXPECT_LT(choked, 1.05 * fanno);
  EXPECT_LT(flows[3.5e4], 0.99 * choked);
}

// The same pipe into a reservoir 2 % narrower than it (FD 1.96 mm): the
// jet accelerates into the narrower section, where it chokes. Into 1 kPa
// and 100 Pa the flow is the same, each run ends without a message, the
// jet's link on its steady balance at its critical pressure (within 1e-6 of
// the last node's pressure) and the last node below its speed of sound.
// Before, that jet had no choke: the last node ran past the speed of sound
// and no pressure of it met the back pressure.
TEST_F(FgenfiLimits, PipeIntoANarrowerReservoirChokesThere) {
  std::vector<double> flows;
  for (const double back : {1.0e3, 100.0}) {
    SCOPED_TRACE(std::to_string(back) + " Pa");
    ASSERT_EQ(run(air_pipe(20, back, 0.00196),
                  [] {
                    GLOC.QTRSOL = "YES";
                    GLOR.TIMEND = 0.1;
                    GLOR.OUTINT = GLOR.TIMEND;
                    GLOR.DTIMEI = 0.01;
                  }),
              -1)
        << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    std::vector<long double> P;
    for (std::int32_t k = 1; k <= 22; ++k) P.push_back(gar_fluidnodepressures(k));
    const double M = gar_massflowlinkflowrates(21);
    EXPECT_NEAR(static_cast<double>(testing::link_residual(net, 20, M, P)), 0.0, 1.0e-6 * gar_fluidnodepressures(21));
    const double P21 = gar_fluidnodepressures(21), T21 = gar_fluidnodetemps(21);
    const double rho = XRHO(P21, T21, 1.0, FTYPEI("AIR"), 21);
    EXPECT_LT(M / (rho * kPi * 0.002 * 0.002 / 4.0), std::sqrt(kGamma * kRair * T21));
    flows.push_back(M);
  }
  EXPECT_NEAR(flows[0], flows[1], 1.0e-9 * flows[1]);
}

// The long pipe into 20 kPa from a guess that breaks continuity: the free
// nodes' pressures 20 % off their steady values by turns and the last at
// 1 kPa, the links at twice and half the steady flow by turns. The last
// node's outflow at 1 kPa carries out far more kinetic energy than its
// enthalpy, and its first pass at 1e-5 s leaves it below the enthalpy of
// air at 1 K, where AIR has no properties. With DTMIN at the step no
// shorter step is allowed: the run stops saying so, naming the node, its
// trial enthalpy and the step, where it stopped inside the property routine
// on "liquid AIR".
TEST_F(FgenfiLimits, TrialStateWithoutPropertiesAtTheMinimumStepNamesIt) {
  ASSERT_EQ(run(air_pipe(20, 2.0e4), yes_for_a_tenth), -1) << printed();
  std::vector<double> steady_P;
  for (std::int32_t k = 1; k <= 22; ++k) steady_P.push_back(gar_fluidnodepressures(k));
  const double steady = gar_massflowlinkflowrates(21);
  ASSERT_EQ(run(air_pipe(20, 2.0e4),
                [&] {
                  yes_for_a_tenth();
                  GLOR.DTIMEI = 1.0e-5;
                  GLOR.DTMIN = 1.0e-5;
                  for (std::int32_t k = 2; k <= 20; ++k) {
                    gar_fluidnodepressures(k) = steady_P[static_cast<std::size_t>(k - 1)] * (k % 2 == 0 ? 0.8 : 1.2);
                  }
                  gar_fluidnodepressures(21) = 1.0e3;
                  for (std::int32_t l = 1; l <= 21; ++l) gar_massflowlinkflowrates(l) = steady * (l % 2 == 0 ? 2.0 : 0.5);
                }),
            1);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
  EXPECT_EQ(boxes[0].reference, "(FFITST,   7)");
  EXPECT_TRUE(boxes[0].shows("Fluid node       21 of model FGLONG")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("reached a trial enthalpy of -")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("where the properties of AIR give no state of the fluid")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("at the minimum step 1.0000E-05 s from TIMEO = 0.0000E+00")) << boxes[0].text();
}

// A pump of 1e6 Pa drawing WATER from a node fed by the reservoir through a
// fitting (GP 1) and sending it back to the same reservoir (GP 1e8): its
// steady state puts the node some 9e5 Pa below the reservoir, below
// absolute zero (the pump would cavitate), and no step reaches a state of
// the model. Under QTRSOL "YES" with DTMIN 0 the steps halve to nothing,
// and the stop says so, naming the first such pressure, its node and step,
// not DTIMEI, DTMIN and the time-event arrays.
TEST_F(FgenfiLimits, StepsHalvedToNothingOnImpossiblePressuresNameThem) {
  testing::MdbModel m;
  m.name = "FGSUCK";
  m.main.name = "FGSUCK";
  auto water = [](std::int32_t number, char status, double FL) {
    return testing::MdbFluidNode{.number = number, .status = status, .FD = 0.01, .FL = FL, .P = 1.0e5, .T = 300.0,
                                 .fluid = "WATER", .VQ = 0.0, .regime = "LIQ", .FLA = undefined_real(),
                                 .state = "P&T"};
  };
  m.main.fluid_nodes = {water(1, 'R', 0.0), water(2, 'F', 0.1), water(3, 'R', 0.0)};
  m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0}, {.node1 = 2, .node2 = 3, .fitting_loss = 1.0e8}};
  control_constants(m.main);
  ASSERT_EQ(run(m,
                [] {
                  yes_for_a_tenth();
                  gar_massflowlinkpressuresources(2) = 1.0e6;
                }),
            1);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].reference, "(FFITST,   2)");
  EXPECT_TRUE(boxes[0].shows("their passes solved trial pressures not above absolute zero, first")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("at fluid node        2 of model FGSUCK")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("in a step of 1.0000E-02 s")) << boxes[0].text();
  EXPECT_FALSE(boxes[0].shows("time-event arrays")) << boxes[0].text();
  // With TIMEO at 0 only the rounding of the time the first attempt aimed
  // at (0.01 s, times 2^-53) bounds the halving: it stops at the first step
  // below it, where it went on to the smallest double.
  const double rounding = 0.5 * 0.01 * std::numeric_limits<double>::epsilon();
  const double last = number_after(boxes[0].text(), "Steps were halved to");
  EXPECT_GT(last, 0.9999 * rounding) << boxes[0].text();  // five digits printed
  EXPECT_LT(last, 2.0 * rounding) << boxes[0].text();
}

// Five pipe nodes into 1 kPa and 100 Pa under QTRSOL "YES" in steps of
// 0.1 ms, where steps of 10 ms ran: the pipe's pressures fall to their
// steady profile at the first step, and its nodes, fed by the inlet, cooled
// by the pressure work as if each node's gas expanded alone, to a few kelvin
// (the run stopped on an undefined property or a negative pressure). Now
// every step keeps each node within 2 % of the isentrope through the
// inlet's state or above it (adiabatic flow with friction lies above it;
// the steps of the flow's start fall short of it by under 1 %), and the run
// ends with every link on its steady momentum balance at the run's own
// states (the choked exit within 1e-6 of its node's pressure, as below).
TEST_F(FgenfiLimits, ShortStepsIntoNearVacuumKeepThePipeAboveItsIsentrope) {
  for (const double back : {1.0e3, 100.0}) {
    bool above = true;
    ASSERT_EQ(run(
                  air_pipe(5, back),
                  [] {
                    GLOC.QTRSOL = "YES";
                    GLOR.TIMEND = 5.0e-3;
                    GLOR.OUTINT = 5.0e-3;
                    GLOR.DTIMEI = 1.0e-4;
                  },
                  [&] {
                    for (std::int32_t k = 2; k <= 6; ++k) {
                      const double P = gar_fluidnodepressures(k), T = gar_fluidnodetemps(k);
                      above = above && T > 0.98 * 300.0 * std::pow(P / 1.2e5, (kGamma - 1.0) / kGamma);
                    }
                  }),
              -1)
        << back << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << back << printed();
    EXPECT_TRUE(above) << back;

    const testing::SteadyNetwork net = testing::loaded_steady_network();
    std::vector<long double> P;
    for (std::int32_t k = 1; k <= 7; ++k) P.push_back(gar_fluidnodepressures(k));
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_GT(M, 0.0);
    for (int l = 0; l <= 5; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), M, 1.0e-8 * M) << back << " " << l;
      const double tolerance = l == 5 ? 1.0e-6 * gar_fluidnodepressures(6) : 1.0e-3;
      EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, M, P)), 0.0, tolerance) << back << " " << l;
    }
  }
}

// The isentropic choked flow of a throat of area A fed by air at rest at P0
// and T0: A P0 sqrt(gamma / (R T0)) (2 / (gamma + 1))^((gamma + 1) / (2
// (gamma - 1))).
double throat_limit(double A, double P0, double T0) {
  return A * P0 * std::sqrt(kGamma / (kRair * T0)) *
         std::pow(2.0 / (kGamma + 1.0), (kGamma + 1.0) / (2.0 * (kGamma - 1.0)));
}

// AIR from a reservoir at 1.2e5 Pa (FD `inlet`, FL 0) through one pipe node
// (FD 20 mm, FL 0.05 m, FF 1e-6 m, from 1.2e5 Pa) into a reservoir (FL 0) of
// `ratio` times the node's section at `back` Pa; links of GP 1e8 from rest.
testing::MdbModel short_pipe(double inlet, double ratio, double back) {
  testing::MdbModel m;
  m.name = "FGSHORT";
  m.main.name = "FGSHORT";
  testing::MdbFluidNode pipe = air(2, 'F', 1.2e5, 0.02, 0.05);
  pipe.FF = 1.0e-6;
  m.main.fluid_nodes = {air(1, 'R', 1.2e5, inlet, 0.0), pipe, air(3, 'R', back, 0.02 * std::sqrt(ratio), 0.0)};
  m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0e8}, {.node1 = 2, .node2 = 3, .fitting_loss = 1.0e8}};
  control_constants(m.main);
  std::map<std::string, double>& c = m.main.control_constants;
  c["NLOOP"] = 200;
  c["RELXMA"] = c["FRLXCA"] = c["RELXCA"] = 1.0e-6;
  c["MINDP"] = 1.0e-4;
  c["MINFLO"] = 1.0e-8;
  c["DTMIN"] = 1.0e-9;
  return m;
}

// The settings of a run under QTRSOL `qtrsol` in steps of 0.01 s to `end` s.
std::function<void()> run_settings(const char* qtrsol, double end) {
  return [qtrsol, end] {
    GLOC.QTRSOL = qtrsol;
    GLOR.TIMEND = end;
    GLOR.OUTINT = end;
    GLOR.DTIMEI = 0.01;
    GLOR.DTMAX = 0.01;
  };
}

// The short pipe into plenums as wide as it, narrower and wider, across
// back pressures, in steps of 0.01 s. Every run ends without a message, both
// links on the same flow, and QTRSOL "YES" on the flow "NO" reaches. From
// the wide inlet (FD 0.2 m, the air at rest in it) the flow is choked from
// 60 kPa down (the same at 20 kPa), at no more than the isentropic limit
// of the plenum's section from the reservoir's state and within 2 % of it;
// into the node's own section the one lumped node carries its own excess of
// some 5 % (its stagnation pressure comes out above the reservoir's, its
// link from the reservoir accelerating the gas at the reservoir's density).
// At 100 kPa the flow is below the plateau. Before, "YES" stopped at the
// first step on gas past the speed of sound (the links started at the flows
// their losses pass, several times sonic), and the narrower plenums passed
// 6 to 15 % more than their throat allows. From the narrow inlet (FD 20 mm,
// the reservoir's gas moving at the pipe's speed) the flow is choked at
// every back pressure up to 100 kPa, and the runs that stopped so end on it.
TEST_F(FgenfiLimits, ShortPipeIntoAPlenumRunsUnderBothSettingsAndChokesWithinItsThroat) {
  struct Case {
    double inlet, ratio, back, TIMEND;
    const char* qtrsol;
  };
  const Case cases[] = {{0.2, 0.5, 2.0e4, 0.3, "YES"},  {0.2, 0.5, 6.0e4, 0.3, "YES"},  {0.2, 0.5, 1.0e5, 0.3, "YES"},
                        {0.2, 0.5, 2.0e4, 0.3, "NO"},   {0.2, 0.98, 2.0e4, 0.3, "YES"}, {0.2, 0.98, 6.0e4, 0.3, "YES"},
                        {0.2, 0.98, 1.0e5, 0.3, "YES"}, {0.2, 0.98, 2.0e4, 0.3, "NO"},  {0.2, 1.0, 2.0e4, 0.3, "YES"},
                        {0.2, 1.0, 6.0e4, 0.3, "YES"},  {0.2, 1.0, 1.0e5, 0.3, "YES"},  {0.2, 1.0, 2.0e4, 0.3, "NO"},
                        {0.2, 4.0, 2.0e4, 0.3, "YES"},  {0.2, 4.0, 1.0e5, 0.3, "YES"},  {0.2, 4.0, 2.0e4, 0.3, "NO"},
                        {0.02, 0.8, 4.0e4, 1.0, "YES"}, {0.02, 0.8, 8.0e4, 1.0, "YES"}, {0.02, 0.8, 8.0e4, 1.0, "NO"},
                        {0.02, 1.0, 1.0e5, 1.0, "YES"}, {0.02, 1.0, 1.0e5, 1.0, "NO"}};
  std::map<std::pair<double, double>, std::map<double, double>> flows;  // (inlet, ratio) -> back -> flow
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "inlet " << c.inlet << " m, plenum " << c.ratio << " of the section, "
                                      << c.back << " Pa, QTRSOL " << c.qtrsol);
    ASSERT_EQ(run(short_pipe(c.inlet, c.ratio, c.back), run_settings(c.qtrsol, c.TIMEND)), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const double M = gar_massflowlinkflowrates(2);
    EXPECT_NEAR(gar_massflowlinkflowrates(1), M, 1.0e-8 * M);
    std::map<double, double>& by_back = flows[{c.inlet, c.ratio}];
    if (std::string(c.qtrsol) == "YES") {
      by_back[c.back] = M;
    } else {
      EXPECT_NEAR(M, by_back[c.back], 1.0e-6 * M);
    }
  }
  for (const double ratio : {0.5, 0.98, 1.0}) {
    std::map<double, double>& by_back = flows[{0.2, ratio}];
    EXPECT_NEAR(by_back[2.0e4], by_back[6.0e4], 1.0e-6 * by_back[6.0e4]) << ratio;
    EXPECT_LT(by_back[1.0e5], 0.9 * by_back[6.0e4]) << ratio;
    const double limit = throat_limit(ratio * kPi * 0.01 * 0.01, 1.2e5, 300.0);
    EXPECT_LT(by_back[2.0e4], (ratio < 1.0 ? 1.02 : 1.06) * limit) << ratio;
    EXPECT_GT(by_back[2.0e4], 0.98 * limit) << ratio;
  }
  // Into a plenum wider than the node the jet's throat is the node's own
  // end: the flows of the plenum of its section, choked or not.
  std::map<double, double>& wide = flows[{0.2, 4.0}];
  std::map<double, double>& own = flows[{0.2, 1.0}];
  for (const double back : {2.0e4, 1.0e5}) EXPECT_NEAR(wide[back], own[back], 1.0e-6 * own[back]) << back;
  std::map<double, double>& narrow = flows[{0.02, 0.8}];
  EXPECT_NEAR(narrow[4.0e4], narrow[8.0e4], 1.0e-6 * narrow[8.0e4]);
}

// The short pipe from inlets of 20, 25, 30 and 40 mm and 0.2 m into plenums
// of 0.5, 0.9, 0.98 and 1 times its section at back pressures of 70 to 95
// kPa, where the flow lies at or near the choke (0.040 to 0.139 kg/s), in
// steps of 0.01 s to 1 s: QTRSOL "YES" ends without a message on the flow
// "NO" reaches, every link within 1e-6 of it. Before, a jet whose momentum
// fluxes took the upstream node's coming density as a fixed volume flow
// made each pass's pressure at the node move several times as far as the
// one it started from, the other way: into the plenum of 0.98 the passes
// ran out step after step, and nine of these runs crawled at DTMIN or
// stopped with "FGENFI: Steps at the minimum do not converge". The cases
// here are those nine and the wide inlet at 75 kPa; TNA_PLENUM_TABLE=1
// runs the whole table (520 pairs of runs).
TEST_F(FgenfiLimits, ShortPipeIntoAPlenumNearItsChokeEndsOnTheFlowOfBothSettings) {
  struct Case {
    double inlet, ratio, back;
  };
  std::vector<Case> cases = {{0.03, 0.98, 8.1e4}, {0.025, 0.98, 8.5e4}, {0.03, 0.98, 7.8e4}, {0.03, 0.98, 7.9e4},
                             {0.03, 0.98, 8.0e4}, {0.025, 0.98, 8.3e4}, {0.04, 0.98, 7.6e4}, {0.04, 0.98, 7.7e4},
                             {0.04, 0.98, 7.8e4}, {0.2, 0.98, 7.5e4}};
  if (std::getenv("TNA_PLENUM_TABLE") != nullptr) {
    cases.clear();
    for (const double inlet : {0.02, 0.025, 0.03, 0.04, 0.2}) {
      for (const double ratio : {0.5, 0.9, 0.98, 1.0}) {
        for (int kPa = 70; kPa <= 95; ++kPa) cases.push_back({inlet, ratio, 1.0e3 * kPa});
      }
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "inlet " << c.inlet << " m, plenum " << c.ratio << " of the section, "
                                      << c.back << " Pa");
    auto settings = [](const char* qtrsol) { return run_settings(qtrsol, 1.0); };
    ASSERT_EQ(run(short_pipe(c.inlet, c.ratio, c.back), settings("NO")), -1) << printed();
    for (const auto& box : testing::boxes_in(printed())) EXPECT_EQ(box.banner, "WARNING") << box.text();
    const double M = gar_massflowlinkflowrates(2);
    ASSERT_GT(M, 0.03);
    // A run that crawls (three times the 100 steps planned) is stopped.
    std::int32_t steps = 0;
    auto crawl_stops = [&] {
      if (++steps > 300) throw ProcessEnded{99};
    };
    ASSERT_EQ(run(short_pipe(c.inlet, c.ratio, c.back), settings("YES"), crawl_stops), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    for (std::int32_t l = 1; l <= 2; ++l) EXPECT_NEAR(gar_massflowlinkflowrates(l), M, 1.0e-6 * M) << l;
  }
}

// The short pipe fed from reservoirs narrower than it: 10 mm into plenums of
// 0.5 and 1 times its section and a 30 mm reservoir, 15 mm into a plenum of
// its section, and 0.98 of its section into the 30 mm reservoir, at 20 and
// 100 kPa behind, under both QTRSOL settings. The flow from the narrow end
// recovers pressure as it widens, more than the pipe's friction takes the
// faster it flows: no flow balanced the links, and every run stopped within
// 5 ms on a state the fluid cannot have ("Fluid state out of range" at
// trial enthalpies of 1e41 J/kg, "Negative absolute pressure"), its flows
// at 0.5 to 21 kg/s. Each now ends without a FAILURE on the flow that
// passes the reservoir's section at the speed of sound of its state, rho c
// A (the ideal gas's, 0.0380 kg/s for 10 mm), within 2 %, both links on it.
// (Under "NO" the first attempts from rest, halved, may pass trial states
// whose temperatures the properties warn of.)
// From the 15 mm reservoir into a plenum of half the section the jet into
// the plenum chokes first, below the reservoir's choke, as before.
TEST_F(FgenfiLimits, ReservoirNarrowerThanItsPipeChokesInItsSection) {
  struct Case {
    double inlet, ratio, back;
  };
  const Case cases[] = {{0.01, 0.5, 2.0e4},  {0.01, 0.5, 1.0e5},  {0.01, 1.0, 2.0e4},    {0.01, 1.0, 1.0e5},
                        {0.01, 2.25, 2.0e4}, {0.01, 2.25, 1.0e5}, {0.015, 1.0, 2.0e4},   {0.015, 1.0, 1.0e5},
                        {0.0198, 2.25, 2.0e4}, {0.0198, 2.25, 1.0e5}, {0.015, 0.5, 2.0e4}};
  for (const Case& c : cases) {
    const double A = kPi * c.inlet * c.inlet / 4.0;
    const double choked = A * 1.2e5 * std::sqrt(kGamma / (kRair * 300.0));  // rho c A
    for (const char* qtrsol : {"YES", "NO"}) {
      SCOPED_TRACE(::testing::Message() << "inlet " << c.inlet << " m, plenum " << c.ratio << " of the section, "
                                        << c.back << " Pa, QTRSOL " << qtrsol);
      ASSERT_EQ(run(short_pipe(c.inlet, c.ratio, c.back), run_settings(qtrsol, 1.0)), -1) << printed();
      for (const auto& box : testing::boxes_in(printed())) EXPECT_EQ(box.banner, "WARNING") << box.text();
      const double M = gar_massflowlinkflowrates(2);
      EXPECT_NEAR(gar_massflowlinkflowrates(1), M, 1.0e-6 * M);
      if (c.ratio < 1.0 && c.inlet > 0.01) {
        EXPECT_LT(M, 0.9 * choked);
      } else {
        EXPECT_NEAR(M, choked, 0.02 * choked);
      }
    }
  }
}

// Water from the 10 mm reservoir: its speed of sound (some 1500 m/s) lies
// far beyond any flow the pipe's pressures keep, so no choke holds the
// link, and its recovery outweighs the friction at every flow. The run
// stops as before, now saying which link's momentum balance has no bounded
// flow.
TEST_F(FgenfiLimits, NarrowWaterReservoirStopsNamingTheLinkWithoutABoundedFlow) {
  for (const double ratio : {0.5, 1.0}) {
    for (const char* qtrsol : {"YES", "NO"}) {
      SCOPED_TRACE(::testing::Message() << "plenum " << ratio << " of the section, QTRSOL " << qtrsol);
      testing::MdbModel m = short_pipe(0.01, ratio, 1.0e5);
      m.main.control_constants["DTMIN"] = 1.0e-6;
      for (testing::MdbFluidNode& n : m.main.fluid_nodes) {
        n.fluid = "WATER";
        n.regime = "LIQ";
      }
      ASSERT_EQ(run(m, run_settings(qtrsol, 1.0)), 1);
      const auto boxes = testing::boxes_in(printed());
      ASSERT_FALSE(boxes.empty());
      EXPECT_EQ(boxes.back().banner, "FATAL ERROR");
      EXPECT_TRUE(boxes.back().shows("the momentum balance of the link from fluid node        1 to fluid node        2 "
                                     "of model FGSHORT has no bounded flow: its flow leaves the narrower end"))
          << boxes.back().text();
    }
  }
}

// A closed WATER loop of four nodes at z 0, 0.5, 1 and 0.5 m (FL 1 m, FLA
// 1e-3 m2; node 3 an R pressuriser) heated by 2 kW at node 1 and cooled by
// GL 500 W/K to 290 K at node 4, from rest at 2e5 Pa and 300 K, GRAVZ 9.81,
// links of GP 0.1. Under QTRSOL "NO" it circulates the way the heat drives
// it; under "YES" (no inertia, no storage) it reaches 60 s with flows within
// 1 % of those. With RELXMA 0 no step converges: ten steps at DTMIN 1e-9 s
// end the run with one FATAL ERROR, not a crawl by DTMIN with a WARNING at
// every step; at DTMIN 0 the steps halve to nothing, and the stop says that
// the flows did not converge.
TEST_F(FgenfiLimits, HeatedWaterLoopStopsOnceWhereItsStepsSitAtDtmin) {
  testing::MdbModel m;
  m.name = "FGWLOOP";
  m.main.name = "FGWLOOP";
  m.main.nodes = {{.number = 100, .status = 'B', .T = 290, .label = "SINK"}};
  const double z[] = {0.0, 0.5, 1.0, 0.5};
  for (std::int32_t k = 1; k <= 4; ++k) {
    testing::MdbFluidNode n{.number = k, .status = k == 3 ? 'R' : 'F', .FD = 0.0357, .FL = 1.0, .P = 2.0e5,
                            .T = 300.0, .fluid = "WATER", .regime = "LIQ", .FLA = 1.0e-3, .state = "P&T"};
    n.z = z[k - 1];
    n.FQ = k == 1 ? 2000.0 : 0.0;
    m.main.fluid_nodes.push_back(n);
  }
  for (std::int32_t k = 1; k <= 4; ++k) m.main.links.push_back({.node1 = k, .node2 = k % 4 + 1, .fitting_loss = 0.1});
  m.main.gl = {{100, 4, 500.0}};
  control_constants(m.main);
  m.main.control_constants["GRAVZ"] = 9.81;
  auto constants = [](const char* qtrsol) {
    return [qtrsol] {
      GLOC.QTRSOL = qtrsol;
      GLOR.TIMEND = 60.0;
      GLOR.OUTINT = 60.0;
      GLOR.DTIMEI = 0.5;
      GLOR.DTMIN = 1.0e-9;
    };
  };

  ASSERT_EQ(run(m, constants("NO")), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  for (std::int32_t l = 1; l <= 4; ++l) EXPECT_GT(gar_massflowlinkflowrates(l), 0.01) << l;
  EXPECT_GT(gar_fluidnodetemps(1), gar_fluidnodetemps(4));

  double no_flows[4];
  for (std::int32_t l = 1; l <= 4; ++l) no_flows[l - 1] = gar_massflowlinkflowrates(l);

  // Without storage the links start from rest at the flows their losses
  // give the buoyancy, and the loop runs to the end near the same flows.
  std::int32_t steps = 0;
  ASSERT_EQ(run(m, constants("YES"), [&] { ++steps; }), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  EXPECT_EQ(steps, 120);
  for (std::int32_t l = 1; l <= 4; ++l) {
    EXPECT_NEAR(gar_massflowlinkflowrates(l), no_flows[l - 1], 0.01 * no_flows[l - 1]) << l;
  }

  // A flow criterion no pass meets (a change of 0 is not below 0) halves the
  // steps to DTMIN, where ten in a row end the run once.
  steps = 0;
  ASSERT_EQ(run(
                m,
                [&] {
                  constants("YES")();
                  GLOR.RELXMA = 0.0;
                },
                [&] { ++steps; }),
            1);
  EXPECT_LT(steps, 100);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(testing::boxes_with(printed(), "Non-convergence in FGENFI").size(), 10u);
  ASSERT_EQ(boxes.size(), 11u);
  EXPECT_EQ(boxes.back().banner, "FATAL ERROR");
  EXPECT_EQ(boxes.back().reference, "(FFITST,   6)");
  EXPECT_TRUE(boxes.back().shows("FGENFI: Steps at the minimum do not converge@10 steps in a row of DTMIN = "
                                 "1.0000E-09 s"))
      << boxes.back().text();
  // It says what the last step missed, and that under "YES" no inertia
  // holds the flows (not NLOOP and the criteria alone).
  EXPECT_TRUE(boxes.back().shows("such steps on: in the last, the link flows did not meet RELXMA (RELXMC = "))
      << boxes.back().text();
  EXPECT_TRUE(boxes.back().shows("against RELXMA = 0.0000E+00")) << boxes.back().text();
  EXPECT_TRUE(boxes.back().shows("under QTRSOL \"YES\" the links hold no inertia, which under QTRSOL \"NO\" grows as "
                                 "the steps shorten"))
      << boxes.back().text();

  ASSERT_EQ(run(m,
                [&] {
                  constants("YES")();
                  GLOR.RELXMA = 0.0;
                  GLOR.DTMIN = 0.0;
                }),
            1);
  const auto zero = testing::boxes_in(printed());
  ASSERT_FALSE(zero.empty());
  EXPECT_EQ(zero.back().reference, "(FFITST,   2)");
  EXPECT_TRUE(zero.back().shows("FGENFI: Time step reduced to zero@Steps that did not converge within NLOOP = "))
      << zero.back().text();
  EXPECT_TRUE(zero.back().shows("the link flows did not meet RELXMA (RELXMC = 0.0000E+00 against RELXMA = 0.0000E+00)"))
      << zero.back().text();
}

// An AIR pipe R - F - F - R (FD 0.02 m everywhere, FL 1 m, smooth, three
// links of GP 1) under QTRSOL "YES", from rest, the inlet 0.01, 0.05 or
// 0.2 Pa above the outlet at 1e5 Pa, steps of 0.0625 s to 1 s: without
// storage every step is the steady state, A sqrt(2 rho dP / 3) through each
// link. At 0.01 Pa the links start below MINDP's drop (1e-3 Pa), and a
// balance link grown by a thousandth of its drive's excess over MINDP a
// pass crawled at half the steady flow: with RELXMA 1e-6 no step converged
// and the halved steps ended the run, with RELXMA 1e-5 the crawl passed for
// settled and the run ended without a word at half the flow. Every run ends
// without a message, every step within 1e-4 of the steady flow.
TEST_F(FgenfiLimits, PipeAtTinyDrivesReachesItsSteadyFlow) {
  struct Case {
    double drive, RELXMA;
  };
  for (const Case c : {Case{0.01, 1.0e-6}, Case{0.01, 1.0e-5}, Case{0.05, 1.0e-6}, Case{0.2, 1.0e-6}}) {
    testing::MdbModel m;
    m.name = "FGCRAWL";
    m.main.name = "FGCRAWL";
    m.main.fluid_nodes = {air(1, 'R', 1.0e5 + c.drive, 0.02, 1.0), air(2, 'F', 1.0e5, 0.02, 1.0),
                          air(3, 'F', 1.0e5, 0.02, 1.0), air(4, 'R', 1.0e5, 0.02, 1.0)};
    m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0},
                    {.node1 = 2, .node2 = 3, .fitting_loss = 1.0},
                    {.node1 = 3, .node2 = 4, .fitting_loss = 1.0}};
    control_constants(m.main);
    const double A = kPi * 0.02 * 0.02 / 4.0;
    double worst = 0.0;
    std::int32_t steps = 0;
    ASSERT_EQ(run(
                  m,
                  [&] {
                    GLOC.QTRSOL = "YES";
                    GLOI.NLOOP = 200;
                    GLOR.RELXMA = c.RELXMA;
                    GLOR.TIMEND = 1.0;
                    GLOR.OUTINT = 1.0;
                    GLOR.DTIMEI = 0.0625;
                  },
                  [&] {
                    ++steps;
                    const double rho = XRHO(gar_fluidnodepressures(2), gar_fluidnodetemps(2), 1.0, FTYPEI("AIR"), 2);
                    const double steady = A * std::sqrt(2.0 * rho * c.drive / 3.0);
                    for (std::int32_t l = 1; l <= 3; ++l) {
                      worst = std::max(worst, std::fabs(gar_massflowlinkflowrates(l) - steady) / steady);
                    }
                  }),
              -1)
        << c.drive << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << c.drive << printed();
    EXPECT_EQ(steps, 16) << c.drive;
    EXPECT_LT(worst, 1.0e-4) << c.drive << " " << c.RELXMA;
  }
}


// Air between two reservoirs (1.5e5 Pa and below, 300 K) through one link:
// end 1 rough (FD 0.02 m, FL 0.5 m, FF 2e-5 m), end 2 smooth, no fitting
// loss. The rough-wall correction of the friction factor jumps from 0.044
// to 0.029 where a passes 10, so the link's drop jumps up at the flow M*
// there. Its equation, taken apart from the run by the steady link
// residual, has no flow for a drive between the drops just below and just
// above M*: the flow is pushed to M* from both sides and held there, the
// factor taking the value between its two rows that the drive asks, and
// once the network has settled so the run stops, naming the link, its rough
// end, the jump and how far the drive lies from either drop (before, it
// crawled on by DTMIN with a WARNING a step); a run that ends first ends
// with the same text as a FAILURE. With the drive a hundredth above the
// upper drop it runs to the flow that meets the equation. With the link's
// inertia (QTRSOL "NO") the flow accelerates from rest to M*, and the same
// holds.
TEST_F(FgenfiLimits, LinkDrivenIntoItsFrictionJumpIsHeldThereAndStopsNamingIt) {
  const double D = 0.02, A = kPi * D * D / 4.0, eps = 2.0e-5, P1 = 1.5e5;
  const std::int32_t FT = FTYPEI("AIR");
  testing::SteadyNetwork net;
  net.form = testing::MomentumForm::Fgenfi;
  net.nodes = {{true, P1, A, D, 0.5, eps}, {true, P1, A, D, 0.5, 0.0}};
  net.links = {{0, 1, 1.0e30, 0.0}};
  auto density = [&](double P) { return XRHO(P, 300.0, 1.0, FT, 1); };
  auto viscosity = [&](double P) { return XVISC(P, 300.0, 1.0, FT, 1); };
  // The Reynolds number at which a = log10(Re / 5.02) + eps Re / (18.57 D)
  // is 10, by bisection; the flow there at end 1's viscosity.
  double lo = 4000.0, hi = 1.0e7;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (std::log10(mid / 5.02) + eps * mid / (18.57 * D) < 10.0 ? lo : hi) = mid;
  }
  const double M_jump = 0.5 * (lo + hi) * A * viscosity(P1) / D;
  // The link's drop (losses and momentum terms) at flow M, end 2's density
  // and viscosity taken at P1 less that drop.
  auto drop = [&](double M) {
    double P2 = P1;
    for (int k = 0; k < 3; ++k) {
      const double left = static_cast<double>(
          testing::link_residual_at(net, 0, M, P1, P1, density(P1), density(P2), viscosity(P1), viscosity(P2)));
      P2 = P1 + left;
    }
    return P1 - P2;
  };
  const double below = drop(M_jump * (1.0 - 1.0e-9)), above = drop(M_jump * (1.0 + 1.0e-9));
  ASSERT_GT(above, 1.005 * below);

  struct Case {
    double drive;
    const char* QTRSOL;
    double TIMEND;
    int code;  // -1 ends on the flow that meets the equation; 1 stops; 2 ends with the FAILURE
  };
  const double between = 0.5 * (below + above);
  for (const Case& c : {Case{between, "YES", 1.0, 1}, Case{between, "NO", 1.0, 1}, Case{between, "YES", 0.02, 2},
                        Case{1.01 * above, "YES", 1.0, -1}, Case{1.01 * above, "NO", 1.0, -1}}) {
    SCOPED_TRACE(std::to_string(c.drive) + " Pa, QTRSOL " + c.QTRSOL + ", TIMEND " + std::to_string(c.TIMEND));
    testing::MdbModel m;
    m.name = "FGJUMP";
    m.main.name = "FGJUMP";
    testing::MdbFluidNode n1 = air(1, 'R', P1, D, 0.5), n2 = air(2, 'R', P1 - c.drive, D, 0.5);
    n1.FF = eps;
    m.main.fluid_nodes = {n1, n2};
    m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0e30}};
    control_constants(m.main);
    const int code = run(m, [&] {
      GLOC.QTRSOL = c.QTRSOL;
      GLOR.TIMEND = c.TIMEND;
      GLOR.OUTINT = c.TIMEND;
      GLOR.DTIMEI = 0.01;
      GLOR.DTMIN = 1.0e-5;
    });
    const auto boxes = testing::boxes_in(printed());
    if (c.code == -1) {
      ASSERT_EQ(code, -1) << printed();
      EXPECT_TRUE(boxes.empty()) << printed();
      const double M = gar_massflowlinkflowrates(1);
      EXPECT_GT(M, M_jump);
      const double left = static_cast<double>(testing::link_residual_at(
          net, 0, M, P1, P1 - c.drive, density(P1), density(P1 - c.drive), viscosity(P1), viscosity(P1 - c.drive)));
      EXPECT_LT(std::fabs(left), 1.0e-6 * c.drive);
      continue;
    }
    // Ended before the network settled (two steps), the run ends with the
    // text as a FAILURE.
    ASSERT_EQ(code, c.code == 1 ? 1 : -1) << printed();
    ASSERT_FALSE(boxes.empty());
    const testing::MessageBox& stop = boxes.back();
    EXPECT_EQ(stop.banner, c.code == 1 ? "FATAL ERROR" : "FAILURE");
    EXPECT_EQ(stop.reference, c.code == 1 ? "(FFITST,   8)" : "(FFITST,   9)");
    EXPECT_TRUE(stop.shows("FGENFI: No flow meets a link's equation at a jump of its friction factor@")) << stop.text();
    EXPECT_TRUE(stop.shows("The flow of the link from fluid node        1 to fluid node        2 of model FGJUMP"))
        << stop.text();
    EXPECT_TRUE(stop.shows("at its end at fluid node        1 of model FGJUMP")) << stop.text();
    EXPECT_TRUE(stop.shows("changes from 4.4000E-02 to 2.9000E-02 at a = 1.0000E+01")) << stop.text();
    // How far the drive lies from the drops just below and just above the
    // jump, as the link's equation at the reservoirs' pressures gives them.
    auto left_at = [&](double M) {
      const double P2 = P1 - c.drive;
      return static_cast<double>(
          testing::link_residual_at(net, 0, M, P1, P2, density(P1), density(P2), viscosity(P1), viscosity(P2)));
    };
    const double short_below = std::fabs(left_at(M_jump * (1.0 - 1.0e-9)));
    const double short_above = std::fabs(left_at(M_jump * (1.0 + 1.0e-9)));
    auto number_after = [&](const std::string& words) {
      const std::string text = stop.text();
      const std::size_t at = text.find(words);
      return at == std::string::npos ? NAN : std::stod(text.substr(at + words.size(), 12));
    };
    EXPECT_NEAR(number_after("drop just below the jump by"), short_below, 1.0e-3 * short_below) << stop.text();
    EXPECT_NEAR(number_after("drop just above by"), short_above, 1.0e-3 * short_above) << stop.text();
    // The flow held is the jump's, and the run neither crawled nor warned.
    EXPECT_EQ(boxes.size(), 1u) << printed();
    EXPECT_NEAR(gar_massflowlinkflowrates(1), M_jump, 1.0e-6 * M_jump);
  }
}


// WATER from a reservoir at 1e5 Pa + `drive` (FD 20 mm, FL 0) through one
// rough pipe node (FD 10 mm, FL 1 m, FF 3.6778e-3 m: a = 1000 near Re 5e4,
// where the rough-wall correction jumps from 1.3e-3 to 8e-5) into a
// reservoir at 1e5 Pa (FD 20 mm, FL 0), from rest; both links carry half of
// the node's friction.
testing::MdbModel rough_water_node(double drive) {
  testing::MdbModel m;
  m.name = "FGROUGH";
  m.main.name = "FGROUGH";
  auto water = [](std::int32_t number, char status, double P, double FD, double FL) {
    return testing::MdbFluidNode{.number = number, .status = status, .FD = FD, .FL = FL, .P = P, .T = 300.0,
                                 .fluid = "WATER", .VQ = 0.0, .regime = "LIQ", .FLA = undefined_real(),
                                 .state = "P&T"};
  };
  testing::MdbFluidNode node = water(2, 'F', 1.0e5, 0.01, 1.0);
  node.FF = 3.6778e-3;
  m.main.fluid_nodes = {water(1, 'R', 1.0e5 + drive, 0.02, 0.0), node, water(3, 'R', 1.0e5, 0.02, 0.0)};
  m.main.links = {{.node1 = 1, .node2 = 2, .fitting_loss = 1.0e8}, {.node1 = 2, .node2 = 3, .fitting_loss = 1.0e8}};
  control_constants(m.main);
  std::map<std::string, double>& c = m.main.control_constants;
  c["NLOOP"] = 200;
  c["RELXMA"] = c["FRLXCA"] = c["RELXCA"] = 1.0e-6;
  c["MINDP"] = 1.0e-4;
  c["MINFLO"] = 1.0e-8;
  c["DTMIN"] = 1.0e-9;
  return m;
}

// The drive that carries flow M through the loaded rough node (node index 1)
// between its reservoirs by the steady momentum balance of both links at
// the run's temperatures: the node's pressure from the outlet link, then
// the inlet's from the first.
double steady_drive(const testing::SteadyNetwork& net, double M) {
  std::vector<long double> P = {2.0e5L, 1.0e5L, 1.0e5L};
  for (int k = 0; k < 8; ++k) P[1] -= testing::link_residual(net, 1, M, P);
  for (int k = 0; k < 8; ++k) P[0] -= testing::link_residual(net, 0, M, P);
  return static_cast<double>(P[0] - P[2]);
}

// The flow at which the rough node's parameter a reaches 1000, at its
// viscosity by the steady state at flow M.
double edge_flow(const testing::SteadyNetwork& net, double M) {
  const testing::SteadyNode& n = net.nodes[1];
  const double D = static_cast<double>(n.D), eps = static_cast<double>(n.eps);
  double lo = 4000.0, hi = 1.0e7;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    (std::log10(mid / 5.02) + eps * mid / (18.57 * D) < 1000.0 ? lo : hi) = mid;
  }
  std::vector<long double> P = {2.0e5L, 1.0e5L, 1.0e5L};
  for (int k = 0; k < 8; ++k) P[1] -= testing::link_residual(net, 1, M, P);
  return 0.5 * (lo + hi) * static_cast<double>(n.A * net.viscosity(1, P[1]) / n.D);
}

// The rough node driven just below, inside and above the band of drives for
// which no steady flow meets both links' equations at once (the drops at
// the jump's flow with the rows below and above, some 560 Pa apart, both
// links sharing the node's factor), under QTRSOL "YES" and "NO", to 2 s in
// steps of 0.01 s. The node's temperature settles over its first second,
// moving the jump's flow and the band by hundreds of pascals. Below the band
// and above it the run ends without a message on the steady flow of the
// links' momentum balance at the run's temperatures, on the row of its
// side; inside it the run stops once the network has settled, after that
// transient, and the stop's distances of the drive from either drop are
// the node's. Before, drives 150 to 400 Pa below the band stopped at the
// first step on "No flow meets a link's equation", the steps of DTMIN at the
// start passing for a settled network; inside the band the second link's
// factor took either row by rounding, and the held link crossed the jump.
TEST_F(FgenfiLimits, RoughNodeBesideItsFrictionJumpEndsOnItsSteadyFlowOrStopsWithinTheBand) {
  auto constants = [](const char* qtrsol) { return run_settings(qtrsol, 2.0); };
  // The band at the temperatures of a run well below it.
  ASSERT_EQ(run(rough_water_node(2.36e5), constants("YES")), -1) << printed();
  double M_edge = 0.0, below = 0.0, above = 0.0;
  auto band_of_the_run = [&] {
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    M_edge = edge_flow(net, gar_massflowlinkflowrates(1));
    M_edge = edge_flow(net, M_edge);
    below = steady_drive(net, M_edge * (1.0 - 1.0e-9));
    above = steady_drive(net, M_edge * (1.0 + 1.0e-9));
  };
  band_of_the_run();
  ASSERT_GT(above - below, 400.0);
  struct Case {
    double offset;  // from the band's lower drop, Pa
    const char* qtrsol;
  };
  const double width = above - below;
  for (const Case c : {Case{-400.0, "YES"}, Case{-150.0, "YES"}, Case{-150.0, "NO"}, Case{0.5 * width, "YES"},
                       Case{width + 150.0, "YES"}}) {
    const double drive = below + c.offset;
    SCOPED_TRACE(::testing::Message() << drive << " Pa (" << c.offset << " from the band), QTRSOL " << c.qtrsol);
    double stopped_at = -1.0;
    const int code = run(rough_water_node(drive), constants(c.qtrsol));
    const auto boxes = testing::boxes_in(printed());
    band_of_the_run();
    if (c.offset > 0.0 && c.offset < width) {
      ASSERT_EQ(code, 1) << printed();
      ASSERT_EQ(boxes.size(), 1u) << printed();
      const testing::MessageBox& stop = boxes[0];
      EXPECT_EQ(stop.reference, "(FFITST,   8)");
      EXPECT_TRUE(stop.shows("the network has settled so")) << stop.text();
      stopped_at = number_after(stop.text(), "up to TIMEN =");
      EXPECT_GT(stopped_at, 1.0) << stop.text();
      EXPECT_NEAR(number_after(stop.text(), "drop just below the jump by"), drive - below, 0.01 * width)
          << stop.text();
      EXPECT_NEAR(number_after(stop.text(), "drop just above by"), above - drive, 0.01 * width) << stop.text();
      continue;
    }
    ASSERT_EQ(code, -1) << printed();
    EXPECT_TRUE(boxes.empty()) << printed();
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_NEAR(gar_massflowlinkflowrates(2), M, 1.0e-8 * M);
    EXPECT_EQ(M > M_edge, c.offset > 0.0) << M << " against the jump's " << M_edge;
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    EXPECT_NEAR(steady_drive(net, M), drive, 1.0e-6 * drive);
  }
}

}  // namespace
}  // namespace tna
