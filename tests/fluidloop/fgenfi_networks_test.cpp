// FGENFI in whole runs of networks loaded from written data bases (QTRSOL
// "YES"): water channels that change phase, a channel boiling a subcooled
// feed against the energy balance of its nodes at the saturation enthalpies
// and one condensing a superheated feed into a liquid reservoir against the
// steady momentum balance of its links; laminar air branches between two
// junctions against the Hagen-Poiseuille law, one of them heated against
// its energy balance; a long water pipe at a large pressure ratio against
// the steady momentum balance of its links; an air ladder of 63 links (also
// under QTRSOL "NO" and FLTNTS) against the steady flows of its network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluidloop/fluid_transient_frame.h"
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

class FgenfiChannels : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }

  // Loads m, completes the fluid states as INITIAL does and runs FGENFI
  // under QTRSOL "YES" with steps of `step` s to `end`; returns the exit
  // code (-1: returned).
  int run(const testing::MdbModel& m, double end, double step = 0.1) { return run_as(m, end, step, "YES", FGENFI); }
  // The same under QTRSOL `qtrsol` and the fluid-loop solution `solution`.
  int run_as(const testing::MdbModel& m, double end, double step, const char* qtrsol, void (*solution)()) {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    EXPECT_TRUE(testing::load_model(m)) << printed();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    FINITS(" ", 1);
    GLOC.QTRSOL = qtrsol;
    GLOR.DTIMEI = step;
    GLOR.DTMAX = step;
    GLOR.TIMEND = end;
    GLOR.OUTINT = end;
    return testing::exit_code_of(solution);
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  testing::ScratchDir dir{"fgenfi_channels"};
};

// WATER at 1 bar (temperatures in K): node 1 fed 1 g/s at `feed` K, nodes 2
// and 3 taking `heat` W each, node 4 the outlet reservoir of no length,
// liquid at 353.15 K; every node FL 0.1 m, FD `D`, FF 1e-6 m; links of GP
// 1e8 starting at `flow`.
testing::MdbModel water_channel(const char* name, double feed, const double (&heat)[2], double D, double flow) {
  testing::MdbModel m;
  m.name = name;
  m.main.name = name;
  for (std::int32_t k = 1; k <= 4; ++k) {
    const double T = k == 4 ? 353.15 : feed;
    const bool vapour = T > 373.15;
    m.main.fluid_nodes.push_back({.number = k,
                                  .status = k == 4 ? 'R' : 'F',
                                  .FD = D,
                                  .FL = k == 4 ? 0.0 : 0.1,
                                  .P = 1.0e5,
                                  .T = T,
                                  .FF = 1.0e-6,
                                  .fluid = "WATER",
                                  .VQ = vapour ? 1.0 : 0.0,
                                  .regime = vapour ? "VAP" : "LIQ",
                                  .FLA = undefined_real(),
                                  .state = "P&T"});
  }
  m.main.fluid_nodes[0].FM = 1.0e-3;
  m.main.fluid_nodes[0].FR = feed;
  m.main.fluid_nodes[1].FQ = heat[0];
  m.main.fluid_nodes[2].FQ = heat[1];
  for (std::int32_t k = 1; k <= 3; ++k) {
    m.main.links.push_back({.node1 = k, .node2 = k + 1, .flow = flow, .fitting_loss = 1.0e8});
  }
  m.main.control_constants = {{"TABS", 0},
                              {"PABS", 0},
                              {"TIMEO", 0},
                              {"NLOOP", 200},
                              {"RELXCA", 1e-6},
                              {"FRLXCA", 1e-6},
                              {"RELXMA", 1e-6},
                              {"MINDP", 1e-4},
                              {"MINFLO", 1e-8},
                              {"DAMPT", 1},
                              {"DTMIN", 0},
                              {"DTMAX", 1.0e38},
                              {"STEFAN", 5.670374419e-8}};
  return m;
}

// Subcooled liquid at 353.15 K boiled by 200 W and 500 W from rest: every
// link carries the feed, and each node's quality is its enthalpy (the feed's
// plus the heat up to it per unit flow) between the saturation enthalpies
// of its pressure, within 2e-3. Before, the exit of the two-phase flow into
// the liquid reservoir read its momentum flux at the liquid's density, and
// the steps halved to DTMIN near 1.4 s.
TEST_F(FgenfiChannels, BoilingChannelReachesItsTwoPhaseEnergyBalance) {
  ASSERT_EQ(run(water_channel("FGBOIL", 353.15, {200.0, 500.0}, 0.01, 0.0), 30.0), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  for (std::int32_t l = 1; l <= 3; ++l) EXPECT_NEAR(gar_massflowlinkflowrates(l), 1.0e-3, 1.0e-9) << l;
  const std::int32_t water = FTYPEI("WATER");
  const double feed = XENTH(1.0e5, 353.15, 0.0, water, 1);
  const double heat_to[] = {0.0, 200.0, 700.0};
  for (std::int32_t k = 2; k <= 3; ++k) {
    const double P = gar_fluidnodepressures(k), Ts = XTEMPS(P, water, k);
    const double hl = XENTHS(P, Ts, 0.0, water, k), hv = XENTHS(P, Ts, 1.0, water, k);
    const double x = (feed + heat_to[k - 1] / 1.0e-3 - hl) / (hv - hl);
    EXPECT_NEAR(gar_fluidnodevapourqualities(k), x, 2.0e-3) << k;
  }
  EXPECT_NEAR(gar_fluidnodevapourqualities(3), 0.274, 3.0e-3);
}

// Superheated vapour at 393.15 K condensed by 500 W and 1000 W into the
// liquid reservoir, the links starting at the feed: the pressures hold the
// steady momentum balance of every link at the run's densities within
// 0.05 Pa (the channel's whole dynamic pressure is some 6 Pa), the exit
// link's flow passing into the reservoir as a jet that keeps its density.
// Before, the exit read the jet's momentum flux at the liquid's density, a
// recovery that put the channel 3.8 kPa below the reservoir.
TEST_F(FgenfiChannels, CondensingChannelHoldsItsLinksMomentumBalance) {
  ASSERT_EQ(run(water_channel("FGCOND", 393.15, {-500.0, -1000.0}, 0.02, 1.0e-3), 20.0), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  const testing::SteadyNetwork net = testing::loaded_steady_network();
  std::vector<long double> P;
  for (std::int32_t k = 1; k <= 4; ++k) P.push_back(gar_fluidnodepressures(k));
  for (int l = 0; l < 3; ++l) {
    EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), 1.0e-3, 1.0e-9) << l;
    EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, 1.0e-3L, P)), 0.0, 0.05) << l;
  }
  // The reservoir's side: a pressure at or above it by the exit's losses, a
  // fraction of the dynamic pressure; the inlet below it by the recovery of
  // the vapour's deceleration.
  EXPECT_GT(gar_fluidnodepressures(3), 1.0e5);
  EXPECT_LT(gar_fluidnodepressures(3), 1.0e5 + 3.0);
  EXPECT_NEAR(gar_fluidnodepressures(1), 99995.15, 0.5);
  EXPECT_NEAR(gar_fluidnodepressures(2), 99997.53, 0.5);
  EXPECT_NEAR(gar_fluidnodepressures(3), 100001.42, 0.5);
}


// The run's control constants of the networks below.
std::map<std::string, double> network_constants() {
  return {{"TABS", 0},      {"PABS", 0},      {"TIMEO", 0},     {"NLOOP", 200},   {"RELXCA", 1e-6},
          {"FRLXCA", 1e-6}, {"RELXMA", 1e-6}, {"MINDP", 1e-4},  {"MINFLO", 1e-8}, {"DAMPT", 1},
          {"DTMIN", 0},     {"DTMAX", 1.0e38}, {"STEFAN", 5.670374419e-8}};
}

testing::MdbFluidNode network_node(std::int32_t number, char status, const char* fluid, double P, double T, double FD,
                                 double FL, double FF) {
  const bool liquid = std::string(fluid) == "WATER";
  return {.number = number, .status = status, .FD = FD, .FL = FL, .P = P, .T = T, .FF = FF, .fluid = fluid,
          .VQ = liquid ? 0.0 : 1.0, .regime = liquid ? "LIQ" : "VAP", .FLA = undefined_real(), .state = "P&T"};
}

// Links of GP 1e8 at rest, listed by their first node as the data base
// lists them.
void links_at_rest(testing::MdbModel& m, std::vector<std::pair<std::int32_t, std::int32_t>> ends) {
  std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [a, b] : ends) m.main.links.push_back({.node1 = a, .node2 = b, .fitting_loss = 1.0e8});
}

struct Branch {
  std::int32_t nodes;
  double D, L;  // each node's diameter and length
};
const Branch kBranches[] = {{2, 0.004, 0.25}, {3, 0.003, 0.2}, {2, 0.005, 0.4}};

// AIR at 300 K: the inlet reservoir 1 at 1e5 + `drive` Pa feeds the split
// junction 2 (FD 30 mm, FL 0.01 m, no roughness), which opens into the
// first `count` branches of kBranches (FF 1e-6 m; nodes from 3 on, branch
// by branch), joined again in the merge junction and led to the outlet
// reservoir at 1e5 Pa (reservoirs of no length, FD 30 mm); `heat` W on the
// first branch's last node.
testing::MdbModel air_branches(const char* name, double drive, int count, double heat) {
  testing::MdbModel m;
  m.name = name;
  m.main.name = name;
  m.main.fluid_nodes.push_back(network_node(1, 'R', "AIR", 1.0e5 + drive, 300.0, 0.03, 0.0, 0.0));
  m.main.fluid_nodes.push_back(network_node(2, 'F', "AIR", 1.0e5, 300.0, 0.03, 0.01, 0.0));
  std::vector<std::pair<std::int32_t, std::int32_t>> ends = {{1, 2}};
  std::vector<std::int32_t> last;
  std::int32_t next = 3;
  for (int b = 0; b < count; ++b) {
    std::int32_t previous = 2;
    for (std::int32_t k = 0; k < kBranches[b].nodes; ++k, ++next) {
      m.main.fluid_nodes.push_back(network_node(next, 'F', "AIR", 1.0e5, 300.0, kBranches[b].D, kBranches[b].L, 1e-6));
      ends.push_back({previous, next});
      previous = next;
    }
    last.push_back(previous);
  }
  const std::int32_t merge = next, outlet = next + 1;
  m.main.fluid_nodes.push_back(network_node(merge, 'F', "AIR", 1.0e5, 300.0, 0.03, 0.01, 0.0));
  m.main.fluid_nodes.push_back(network_node(outlet, 'R', "AIR", 1.0e5, 300.0, 0.03, 0.0, 0.0));
  for (const std::int32_t l : last) ends.push_back({l, merge});
  ends.push_back({merge, outlet});
  m.main.fluid_nodes[static_cast<std::size_t>(last[0] - 1)].FQ = heat;
  links_at_rest(m, ends);
  m.main.control_constants = network_constants();
  return m;
}

// The flow of the link from node a to node b.
double flow_between(std::int32_t a, std::int32_t b) {
  for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
    if (gar_massflowlinkcondnodepairs(2 * l - 1) == a && gar_massflowlinkcondnodepairs(2 * l) == b) {
      return gar_massflowlinkflowrates(l);
    }
  }
  ADD_FAILURE() << "no link from " << a << " to " << b;
  return 0.0;
}

// Branch b's Hagen-Poiseuille flow under `drive` Pa at 300 K and the
// branch's mean pressure: rho dP pi D^4 / (128 mu L). The junctions are
// wide and the momentum flux gained where the branch narrows is given back
// where it widens again.
double poiseuille_flow(int b, double drive) {
  const std::int32_t air = FTYPEI("AIR");
  const double P = 1.0e5 + 0.5 * drive, rho = XRHO(P, 300.0, 1.0, air, 1), mu = XVISC(P, 300.0, 1.0, air, 1);
  const double D = kBranches[b].D, L = kBranches[b].nodes * kBranches[b].L;
  return rho * drive * std::numbers::pi * D * D * D * D / (128.0 * mu * L);
}

// Three laminar branches (Re 200 to 900) between junctions of 30 mm, 50 Pa
// across, from rest in steps of 1/16 s: each branch carries its D^4 / L
// flow within 5e-4, every link of a branch the same, the inlet and outlet
// the sum. Before, the first step stopped: the junctions' links, nearly
// without losses, were started at the flow their fitting loss passes under
// a third of the drive (some 40 kg/s against 1e-4), a flow beyond the speed
// of sound that turned the pressure rows round.
TEST_F(FgenfiChannels, ParallelLaminarBranchesCarryTheirPoiseuilleFlows) {
  ASSERT_EQ(run(air_branches("FGBRAN", 50.0, 3, 0.0), 4.0, 1.0 / 16.0), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  double total = 0.0;
  std::int32_t first = 3;
  for (int b = 0; b < 3; ++b) {
    const double expected = poiseuille_flow(b, 50.0);
    const std::int32_t end = first + kBranches[b].nodes - 1;
    EXPECT_NEAR(flow_between(2, first), expected, 5.0e-4 * expected) << b;
    for (std::int32_t k = first; k < end; ++k) EXPECT_NEAR(flow_between(k, k + 1), expected, 5.0e-4 * expected) << k;
    EXPECT_NEAR(flow_between(end, 10), expected, 5.0e-4 * expected) << b;
    total += flow_between(2, first);
    first = end + 1;
  }
  EXPECT_NEAR(flow_between(1, 2), total, 1.0e-9 * total);
  EXPECT_NEAR(flow_between(10, 11), total, 1.0e-9 * total);
}

// The branches under tight criteria (RELXMA = FRLXCA 1e-8), against the
// steady solution of the run's own momentum equations at the temperatures
// it ends with (Newton's method in long double): every link within ten
// times RELXMA of its steady flow. The junctions' links, nearly without losses, take their
// flows from continuity; their ends' pressures must still meet their own
// balance. Before, the pressure rows counted such a link's flow against its
// drive, each junction stood off its link's balance by twice the flow (as
// Pa), and the branches ended uniformly some 1e-5 below their steady flows
// with exit 0.
TEST_F(FgenfiChannels, JunctionBranchesEndOnTheSteadyFlowsOfTheirMomentumEquations) {
  struct Case {
    double drive;
    int count;
  };
  for (const Case c : {Case{50.0, 3}, Case{500.0, 2}}) {
    SCOPED_TRACE(c.drive);
    testing::MdbModel m = air_branches("FGBRTI", c.drive, c.count, 0.0);
    m.main.control_constants["RELXMA"] = 1.0e-8;
    m.main.control_constants["FRLXCA"] = 1.0e-8;
    ASSERT_EQ(run(m, 4.0, 1.0 / 16.0), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    // Newton's method starts from the run's state (from rest it stalls on
    // the junctions' links, whose losses vanish with the flow).
    testing::SteadySolution s;
    const testing::SteadyNetwork net = testing::loaded_steady_network(testing::LinkDensity::KeptAtPlenums);
    std::vector<long double> start;
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) start.push_back(gar_massflowlinkflowrates(l));
    ASSERT_EQ(testing::exit_code_of([&] { s = testing::solve_steady(net, start); }), -1);
    ASSERT_TRUE(s.solved) << s.why;
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      const double steady = static_cast<double>(s.M[static_cast<std::size_t>(l - 1)]);
      EXPECT_NEAR(gar_massflowlinkflowrates(l), steady, 1.0e-7 * steady) << l;
    }
  }
}

// `fluid` at 300 K from a reservoir at 1e5 + `drive` Pa (FD 30 mm, FL 0)
// through k junctions without friction (FD 30 mm, FL 0.01 m), two laminar
// pipe nodes (FD 4 mm, FL 0.25 m, FF 1e-6 m) and k junctions more into a
// reservoir at 1e5 Pa; links of GP 1e8 at rest.
testing::MdbModel junction_chain(const char* fluid, std::int32_t k, double drive) {
  testing::MdbModel m;
  m.name = "FGCHAIN";
  m.main.name = "FGCHAIN";
  std::int32_t n = 1;
  m.main.fluid_nodes.push_back(network_node(n++, 'R', fluid, 1.0e5 + drive, 300.0, 0.03, 0.0, 0.0));
  for (std::int32_t j = 0; j < k; ++j) m.main.fluid_nodes.push_back(network_node(n++, 'F', fluid, 1.0e5, 300.0, 0.03, 0.01, 0.0));
  for (std::int32_t j = 0; j < 2; ++j) m.main.fluid_nodes.push_back(network_node(n++, 'F', fluid, 1.0e5, 300.0, 0.004, 0.25, 1e-6));
  for (std::int32_t j = 0; j < k; ++j) m.main.fluid_nodes.push_back(network_node(n++, 'F', fluid, 1.0e5, 300.0, 0.03, 0.01, 0.0));
  m.main.fluid_nodes.push_back(network_node(n, 'R', fluid, 1.0e5, 300.0, 0.03, 0.0, 0.0));
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (std::int32_t j = 1; j < n; ++j) ends.push_back({j, j + 1});
  links_at_rest(m, ends);
  m.main.control_constants = network_constants();
  m.main.control_constants["RELXMA"] = 1.0e-8;
  m.main.control_constants["FRLXCA"] = 1.0e-8;
  return m;
}

// Junction chains of 1, 3 and 10 junctions each side of a laminar pipe, air
// at 50 Pa and water at 100 Pa, under QTRSOL "YES" in steps of 1/16 s to
// 4 s: every run ends without a message, every link on the flow of the
// laminar law through 0.5 m of 4 mm pipe at the mean pressure (within 3e-4:
// the contraction into the pipe and the expansion out of it take the rest
// of the drive) and of the one-junction chain (within 1e-5: each junction
// heats a little with the kinetic energy the run's energy balance gives it),
// each link within 1e-7 of its neighbours (continuity; the chain's links
// without losses take their flows from it). Before, 3 and 10 junctions
// stopped at the first step with "Negative absolute pressure": the
// continuity bound of a free link reached only the junction next to the
// pipe, and the others started at the flow their fitting loss passes, some
// 0.3 kg/s against 4e-5. With MINDP 10 Pa every link's share of the drive
// lies below MINDP: the run ends on the state without flow, with the
// FAILURE that says so (before, without a word); at a drive of 5 Pa, below
// MINDP as a whole, it ends at rest without one. A drive of MINDP a link
// (50 Pa over the five links of one junction a side, 70 over seven) is not
// below it: those chains run to the laminar flow without a message, as at
// 9.9 Pa (before, the pressures solved at rest left one link at
// 9.99999999998 Pa, which held every flow at 0 with the FAILURE).
TEST_F(FgenfiChannels, JunctionChainsCarryTheLaminarFlowOfTheirPipe) {
  struct Case {
    const char* fluid;
    std::int32_t k;
  };
  std::map<std::string, double> single;
  for (const Case c : {Case{"AIR", 1}, Case{"AIR", 3}, Case{"AIR", 10}, Case{"WATER", 1}, Case{"WATER", 10}}) {
    SCOPED_TRACE(::testing::Message() << c.fluid << ", " << c.k << " junctions");
    const bool air = std::string(c.fluid) == "AIR";
    const double drive = air ? 50.0 : 100.0;
    ASSERT_EQ(run(junction_chain(c.fluid, c.k, drive), 4.0, 1.0 / 16.0), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const std::int32_t FT = FTYPEI(c.fluid);
    const double P = 1.0e5 + 0.5 * drive, rho = XRHO(P, 300.0, air ? 1.0 : 0.0, FT, 1);
    const double mu = XVISC(P, 300.0, air ? 1.0 : 0.0, FT, 1), D = 0.004;
    const double laminar = rho * drive * std::numbers::pi * D * D * D * D / (128.0 * mu * 0.5);
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_NEAR(M, laminar, 3.0e-4 * laminar);
    for (std::int32_t l = 2; l <= FLAGS.NumMassFlowLinks; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l), gar_massflowlinkflowrates(l - 1), 1.0e-7 * M) << l;
    }
    if (c.k == 1) single[c.fluid] = M;
    EXPECT_NEAR(M, single[c.fluid], 1.0e-5 * M);
  }
  for (const std::int32_t k : {1, 2}) {
    const double drive = 10.0 * (2 * k + 3);
    SCOPED_TRACE(::testing::Message() << k << " junctions a side, " << drive << " Pa at MINDP 10 Pa");
    testing::MdbModel m = junction_chain("AIR", k, drive);
    m.main.control_constants["MINDP"] = 10.0;
    ASSERT_EQ(run(m, 4.0, 1.0 / 16.0), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const std::int32_t FT = FTYPEI("AIR");
    const double P = 1.0e5 + 0.5 * drive, rho = XRHO(P, 300.0, 1.0, FT, 1), mu = XVISC(P, 300.0, 1.0, FT, 1);
    const double laminar = rho * drive * std::numbers::pi * std::pow(0.004, 4) / (128.0 * mu * 0.5);
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l), laminar, 3.0e-4 * laminar) << l;
    }
  }
  for (const double drive : {50.0, 5.0}) {
    SCOPED_TRACE(::testing::Message() << drive << " Pa at MINDP 10 Pa");
    testing::MdbModel m = junction_chain("AIR", 3, drive);
    m.main.control_constants["MINDP"] = 10.0;
    ASSERT_EQ(run(m, 4.0, 1.0 / 16.0), -1) << printed();
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) EXPECT_EQ(gar_massflowlinkflowrates(l), 0.0) << l;
    const auto boxes = testing::boxes_in(printed());
    if (drive < 10.0) {
      EXPECT_TRUE(boxes.empty()) << printed();
      continue;
    }
    ASSERT_EQ(boxes.size(), 1u) << printed();
    EXPECT_EQ(boxes[0].banner, "FAILURE");
    EXPECT_EQ(boxes[0].reference, "(FFITST,  10)");
    EXPECT_TRUE(boxes[0].shows("FGENFI: Link flows held under MINDP@9 links end the run at rest")) << boxes[0].text();
    EXPECT_TRUE(boxes[0].shows("from fluid node        1 of model FGCHAIN to fluid node       10 of model FGCHAIN add up "
                               "to 5.0000E+01 Pa"))
        << boxes[0].text();
  }
}

// Two branches, 10 Pa across, 0.08 W on the last node of the first, steps
// of 0.25 s to 20 s: the unheated branch carries its D^4 / L flow within
// 5e-4, and the outlet carries the heat away (its enthalpy above the
// inlet's, times the flow) within 1 %. Before, the first step stopped.
TEST_F(FgenfiChannels, HeatedBranchCarriesItsHeatToTheOutlet) {
  ASSERT_EQ(run(air_branches("FGBRHT", 10.0, 2, 0.08), 20.0, 0.25), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  const double unheated = poiseuille_flow(1, 10.0);
  EXPECT_NEAR(flow_between(2, 5), unheated, 5.0e-4 * unheated);
  const std::int32_t air = FTYPEI("AIR");
  const double M = flow_between(8, 9);
  const double h_in = XENTH(1.0e5 + 10.0, 300.0, 1.0, air, 1), h_out = XENTH(1.0e5, gar_fluidnodetemps(8), 1.0, air, 8);
  EXPECT_NEAR(M * (h_out - h_in), 0.08, 0.01 * 0.08);
  EXPECT_GT(gar_fluidnodetemps(4), gar_fluidnodetemps(8));
}

// WATER at 300 K from a reservoir at 3 bar through 20 pipe nodes (FD 2 mm,
// 5 cm each, FF 1e-7 m) into a reservoir at 20 kPa (FD 20 mm), from rest in
// steps of 0.01 s to 1 s: every link holds its steady momentum balance at
// the run's pressures and densities within 1 Pa of the 2.8e5 Pa drive, and
// every link carries the same flow. Before, the first step stopped.
TEST_F(FgenfiChannels, LongWaterPipeHoldsItsLinksMomentumBalance) {
  testing::MdbModel m;
  m.name = "FGLONG";
  m.main.name = "FGLONG";
  constexpr std::int32_t kPipe = 20;
  m.main.fluid_nodes.push_back(network_node(1, 'R', "WATER", 3.0e5, 300.0, 0.002, 0.0, 0.0));
  std::vector<std::pair<std::int32_t, std::int32_t>> ends;
  for (std::int32_t k = 2; k <= kPipe + 1; ++k) {
    m.main.fluid_nodes.push_back(network_node(k, 'F', "WATER", 3.0e5, 300.0, 0.002, 1.0 / kPipe, 1.0e-7));
    ends.push_back({k - 1, k});
  }
  m.main.fluid_nodes.push_back(network_node(kPipe + 2, 'R', "WATER", 2.0e4, 300.0, 0.02, 0.0, 0.0));
  ends.push_back({kPipe + 1, kPipe + 2});
  links_at_rest(m, ends);
  m.main.control_constants = network_constants();
  ASSERT_EQ(run(m, 1.0, 0.01), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();

  const testing::SteadyNetwork net = testing::loaded_steady_network();
  std::vector<long double> P;
  for (std::int32_t k = 1; k <= kPipe + 2; ++k) P.push_back(gar_fluidnodepressures(k));
  const double M = gar_massflowlinkflowrates(1);
  EXPECT_GT(M, 0.0);
  for (int l = 0; l <= kPipe; ++l) {
    EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), M, 1.0e-9 * M) << l;
    EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, M, P)), 0.0, 1.0) << l;
  }
}

// `fluid` at 300 K: a ladder of two rails of `rungs` nodes each (FD 10 mm,
// FL 0.1 m, FF 1e-6 m), a rung between the i-th nodes of the rails, fed at
// the first node of rail A from a reservoir at 1e5 + `drive` Pa and drained
// at the last node of rail B into one at 1e5 Pa (reservoirs FD 10 mm, of no
// length): 3 x rungs links. Fed `crosswise`, the inlet also feeds the last
// node of rail B and the first node of rail B drains into the outlet, as
// does the last of rail A: 3 x rungs + 2 links. Nodes: 1 the inlet, rail A
// from 2, rail B after it, the outlet last. With `unequal` the nodes of
// each rail grow in length from 0.05 m at its first to 0.5 m at its last.
// At each rail node the rung is listed before the rail link on; `reorder`,
// given, reorders the links before they are listed by their first node.
using LinkEnds = std::vector<std::pair<std::int32_t, std::int32_t>>;
testing::MdbModel ladder(const char* name, const char* fluid, std::int32_t rungs, double drive,
                         bool crosswise = false, bool unequal = false,
                         const std::function<void(LinkEnds&)>& reorder = nullptr) {
  testing::MdbModel m;
  m.name = name;
  m.main.name = name;
  const std::int32_t a = 2, b = 2 + rungs, outlet = 2 + 2 * rungs;
  m.main.fluid_nodes.push_back(network_node(1, 'R', fluid, 1.0e5 + drive, 300.0, 0.01, 0.0, 0.0));
  for (std::int32_t k = a; k < outlet; ++k) {
    const double FL = unequal && rungs > 1 ? 0.05 + 0.45 * ((k - a) % rungs) / (rungs - 1) : 0.1;
    m.main.fluid_nodes.push_back(network_node(k, 'F', fluid, 1.0e5, 300.0, 0.01, FL, 1.0e-6));
  }
  m.main.fluid_nodes.push_back(network_node(outlet, 'R', fluid, 1.0e5, 300.0, 0.01, 0.0, 0.0));
  LinkEnds ends = {{1, a}, {b + rungs - 1, outlet}};
  if (crosswise) ends = {{1, a}, {a + rungs - 1, outlet}, {1, b + rungs - 1}, {b, outlet}};
  for (std::int32_t i = 0; i < rungs; ++i) {
    ends.push_back({a + i, b + i});
    if (i + 1 < rungs) {
      ends.push_back({a + i, a + i + 1});
      ends.push_back({b + i, b + i + 1});
    }
  }
  if (reorder) reorder(ends);
  links_at_rest(m, ends);
  m.main.control_constants = network_constants();
  m.main.control_constants["DAMPM"] = 1.0;  // for the transient solutions
  m.main.control_constants["NLOOPH"] = 200;
  m.dystor = 20000;
  return m;
}

// The steady flows of the loaded network in the momentum form `form`, at
// the node temperatures the run left, solved by Newton's method from rest
// or, `from_run`, from the flows the run left.
testing::SteadySolution steady_flows_of_loaded_network(testing::MomentumForm form, bool from_run = false) {
  testing::SteadyNetwork net = testing::loaded_steady_network();
  net.form = form;
  std::vector<long double> guess;
  for (std::int32_t l = 1; from_run && l <= FLAGS.NumMassFlowLinks; ++l) guess.push_back(gar_massflowlinkflowrates(l));
  testing::SteadySolution s;
  EXPECT_EQ(testing::exit_code_of([&] { s = testing::solve_steady(net, guess); }), -1);
  EXPECT_TRUE(s.solved) << s.why;
  return s;
}

// A ladder of 21 rungs (63 links, 100 Pa across) from rest in steps of
// 0.1 s to 4 s, under FGENFI with QTRSOL "YES" and "NO" and under FLTNTS:
// each run ends without a message box, every link within 1e-4 of the
// steady flows of its momentum form.
TEST_F(FgenfiChannels, AirLadderReachesItsSteadyFlows) {
  struct Case {
    const char* what;
    const char* qtrsol;
    void (*solution)();
    testing::MomentumForm form;
  };
  const Case cases[] = {{"FGENFI, QTRSOL YES", "YES", FGENFI, testing::MomentumForm::Fgenfi},
                        {"FGENFI, QTRSOL NO", "NO", FGENFI, testing::MomentumForm::Fgenfi},
                        {"FLTNTS", "YES", FLTNTS, testing::MomentumForm::HydraulicLoop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(run_as(ladder("FGLADD", "AIR", 21, 100.0), 4.0, 0.1, c.qtrsol, c.solution), -1) << printed();
    ASSERT_EQ(FLAGS.NumMassFlowLinks, 63);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadySolution s = steady_flows_of_loaded_network(c.form);
    if (!s.solved) continue;
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      const double steady = static_cast<double>(s.M[static_cast<std::size_t>(l - 1)]);
      EXPECT_NEAR(gar_massflowlinkflowrates(l), steady, 1.0e-4 * std::fabs(steady) + 1.0e-8) << l;
    }
  }
}

// The flow that leaves node 1 (the inlet reservoir of the ladders above)
// in the steady flows s.
double inlet_flow(const testing::SteadySolution& s) {
  double inlet = 0.0;
  for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
    if (gar_massflowlinkcondnodepairs(2 * l - 1) != 1) continue;
    inlet += static_cast<double>(s.M[static_cast<std::size_t>(l - 1)]);
  }
  return inlet;
}

// Ladders from rest in steps of 0.05 s to 1 s under QTRSOL "YES": every
// step is the steady state, and each run ends without a message box, every
// link within 1e-6 of the inlet's flow of the steady flows of its momentum
// equations, and every node within 1e-9 of it of its balance. Before, the
// first step's passes counted a rung near rest off its ends' balance
// against its own tiny flow (15 rungs), or the middle of a water ladder fed
// crosswise, whose rungs and rails carry some 1e-8 kg/s, off its balances
// by the rounding of the pressures its rails carry in (30 rungs), and the
// steps halved to nothing ("Time step reduced to zero"). The middle rungs
// and rails of the ladders fed crosswise were then left to continuity, their
// drops below MINDP, and the loops they closed kept whatever circulation
// the passes left them: at 50 rungs and 1e5 Pa, 100 rungs and 1e6 Pa, 100
// rungs of unequal nodes at 1,000 Pa and for air at 30 rungs and 1,000 Pa
// and 40 rungs and 1e5 Pa, the steps halved to nothing too.
TEST_F(FgenfiChannels, LadderWithoutInertiaReachesItsSteadyFlows) {
  struct Case {
    const char* fluid;
    std::int32_t rungs;
    double drive;
    bool crosswise, unequal;
  };
  const Case cases[] = {{"WATER", 15, 1.0e3, false, false}, {"WATER", 30, 1.0e3, true, false},
                        {"WATER", 50, 1.0e5, true, false},  {"WATER", 100, 1.0e6, true, false},
                        {"WATER", 100, 1.0e3, true, true},  {"AIR", 30, 1.0e3, true, false},
                        {"AIR", 40, 1.0e5, true, false}};
  for (const Case& c : cases) {
    char what[80];
    std::snprintf(what, sizeof what, "%s, %d rungs%s%s at %g Pa", c.fluid, c.rungs, c.crosswise ? ", crosswise" : "",
                  c.unequal ? ", unequal nodes" : "", c.drive);
    SCOPED_TRACE(what);
    const testing::MdbModel m = ladder("FGLADW", c.fluid, c.rungs, c.drive, c.crosswise, c.unequal);
    ASSERT_EQ(run(m, 1.0, 0.05), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadySolution s = steady_flows_of_loaded_network(testing::MomentumForm::Fgenfi, true);
    ASSERT_TRUE(s.solved);
    const double inlet = inlet_flow(s);
    ASSERT_GT(inlet, 1.0e-3);
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l), static_cast<double>(s.M[static_cast<std::size_t>(l - 1)]),
                  1.0e-6 * inlet)
          << l;
    }
    std::vector<double> balance(static_cast<std::size_t>(FLAGS.NumFluidNodes) + 1, 0.0);
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      balance[static_cast<std::size_t>(gar_massflowlinkcondnodepairs(2 * l - 1))] -= gar_massflowlinkflowrates(l);
      balance[static_cast<std::size_t>(gar_massflowlinkcondnodepairs(2 * l))] += gar_massflowlinkflowrates(l);
    }
    for (std::int32_t k = 2; k < FLAGS.NumFluidNodes; ++k) {
      EXPECT_NEAR(balance[static_cast<std::size_t>(k)], 0.0, 1.0e-9 * inlet) << k;
    }
  }
}

// The water ladder fed crosswise at 25 rungs (1,000 Pa, steps of 0.05 s to
// 1 s under QTRSOL "YES") with its links listed in four orders, each by
// first node: as built (at each rail node the rung first), by both end
// nodes (the rail link first) and two shuffles. Each run ends without a
// message box on the same flows, link by link within 1e-9 of the inlet's
// flow, and on the steady flows within 1e-6 of it. Before, listed by both
// end nodes it stopped at 0.7586 s ("Time step reduced to zero") where the
// order as built ran to its end: the middle rungs and rails, their drops
// below MINDP, were left to continuity and closed loops whose circulation
// only the order of the continuity sweeps set.
TEST_F(FgenfiChannels, CrosswiseLadderGivesTheSameFlowsInAnyLinkOrder) {
  auto shuffled = [](unsigned seed) {
    return [seed](LinkEnds& ends) {
      std::mt19937 draw(seed);
      for (std::size_t i = ends.size() - 1; i > 0; --i) std::swap(ends[i], ends[draw() % (i + 1)]);
    };
  };
  const std::pair<const char*, std::function<void(LinkEnds&)>> orders[] = {
      {"as built", nullptr},
      {"by both end nodes", [](LinkEnds& ends) { std::sort(ends.begin(), ends.end()); }},
      {"shuffled (1)", shuffled(1)},
      {"shuffled (7)", shuffled(7)}};
  std::map<std::pair<std::int32_t, std::int32_t>, double> first;
  double inlet = 0.0;
  for (const auto& [what, reorder] : orders) {
    SCOPED_TRACE(what);
    ASSERT_EQ(run(ladder("FGLADX", "WATER", 25, 1000.0, true, false, reorder), 1.0, 0.05), -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadySolution s = steady_flows_of_loaded_network(testing::MomentumForm::Fgenfi);
    ASSERT_TRUE(s.solved);
    if (inlet == 0.0) inlet = inlet_flow(s);
    ASSERT_GT(inlet, 0.1);
    for (std::int32_t l = 1; l <= FLAGS.NumMassFlowLinks; ++l) {
      const double M = gar_massflowlinkflowrates(l);
      EXPECT_NEAR(M, static_cast<double>(s.M[static_cast<std::size_t>(l - 1)]), 1.0e-6 * inlet) << l;
      const std::pair<std::int32_t, std::int32_t> ends{gar_massflowlinkcondnodepairs(2 * l - 1),
                                                        gar_massflowlinkcondnodepairs(2 * l)};
      if (first.size() < static_cast<std::size_t>(FLAGS.NumMassFlowLinks)) {
        first[ends] = M;
      } else {
        EXPECT_NEAR(M, first.at(ends), 1.0e-9 * inlet) << l;
      }
    }
  }
}

}  // namespace
}  // namespace tna
