#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kGravity = 9.80665;

double air_density(double P, double T) { return XRHO(P, T, 1.0, FTYPEI("AIR"), 1); }
double air_viscosity(double P, double T) { return XVISC(P, T, 1.0, FTYPEI("AIR"), 1); }

// A built network's hydraulic solution with its own lent arrays; the work
// space is carved from the dynamic core for each solve and given back.
struct Hydraulics {
  testing::OrderedFluidNodes x;
  Array1<std::int32_t> modes{FLAGS.NumMassFlowLinks};
  Array1<double> density{FLAGS.NumFluidNodes}, viscosity{FLAGS.NumFluidNodes}, rates{FLAGS.NumFluidNodes};
  HydraulicLoopState state;  // a solution's own
  std::int32_t converged = -1, passes = -1, failure = -1;

  HydraulicArrays arrays() {
    HydraulicArrays a;
    a.ordering = x.view();
    a.E = x.E;
    a.modes = modes.all();
    a.density = density.all();
    a.viscosity = viscosity.all();
    a.volume_rates = rates.all();
    a.state = &state;
    return a;
  }
  // Runs f with the carved work space.
  void with_work_space(const std::function<void(const HydraulicWorkSpace&)>& f) {
    HydraulicOffsets o;
    std::int32_t saved = 0;
    FHDYAR(FLAGS.NumMassFlowLinks, FLAGS.NumFluidNodes, x.E, FLAGS.NextFreeRealCore, o, saved);
    const HydraulicWorkSpace w = hydraulic_work_space(o, FLAGS.NumFluidNodes, FLAGS.NumMassFlowLinks, x.E);
    for (std::int64_t k = 1; k <= x.E; ++k) w.matrix(k) = 0.0;
    f(w);
    FLAGS.NextFreeRealCore = saved;
  }
  void solve(std::int32_t volume_flag = 0, double step = 0.0) {
    with_work_space([&](const HydraulicWorkSpace& w) {
      FLHYSL(arrays(), w, FLAGS.NumThermalNodes, volume_flag, step, converged, passes, failure);
    });
  }
};

class HydraulicLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::set_hydraulic_constants();
  }
  void TearDown() override { testing::reset_run_state(); }
  static double P(std::int32_t i) { return gar_fluidnodepressures(i); }
  static double M(std::int32_t j) { return gar_massflowlinkflowrates(j); }
};

// R (100400 Pa) -> F -> F -> F -> J (1e5 Pa), fitting losses only: each of
// the four links drops a quarter of the pressure, M = FLA sqrt(2 GP rho dP/4),
// and every link satisfies its momentum equation at the solved state.
TEST_F(HydraulicLoopTest, SeriesFittingLossesCarryTheAnalyticFlow) {
  testing::FluidLoopModel net;
  net.node('R').P = 100400.0;
  for (int k = 0; k < 3; ++k) net.node().P = 100200.0;
  net.node('J').P = 1.0e5;
  const double expected = 1.0e-4 * std::sqrt(2.0 * air_density(100200.0, 300.0) * 100.0);
  EXPECT_NEAR(expected, 1.524e-3, 2e-6);
  for (int k = 1; k <= 4; ++k) net.link(k, k + 1, expected / 2.0);
  net.build();
  Hydraulics h;
  h.solve();
  EXPECT_EQ(h.failure, 0);
  EXPECT_EQ(h.converged, 1);
  EXPECT_GT(h.passes, 3);
  for (int j = 1; j <= 4; ++j) {
    EXPECT_NEAR(M(j), expected, 2e-3 * expected) << j;
    EXPECT_NEAR(M(j), M(1), 1e-9 * M(1)) << "mass balance";
    // Fitting loss and momentum flux of the link at the solved state.
    const double rho1 = air_density(P(j), 300.0), rho2 = air_density(P(j + 1), 300.0);
    const double drop = M(j) * M(j) * (1.0 / (2.0 * rho1 * 1e-8) + 1.0 / (rho2 * 1e-8) - 1.0 / (rho1 * 1e-8));
    EXPECT_NEAR(P(j) - P(j + 1), drop, 1e-6) << j;
  }
  EXPECT_EQ(P(1), 100400.0);
  EXPECT_EQ(P(5), 1.0e5);
  EXPECT_EQ(GLOC.SOLTYP, "");
}

// Links whose loss grows with the flow (fitting losses, friction of a rough
// wall) from rest: unrelaxed passes would map each flow to about dP / (K M)
// and back again. With DAMPM 1 the loop settles where DAMPM 0.5 does, and a
// loop that follows one that had to damp its links takes the passes it
// takes on its own.
TEST_F(HydraulicLoopTest, LossesGrowingWithTheFlowSettleWithoutRelaxation) {
  const double D = 0.02, A = kPi * D * D / 4.0;
  // A node of D 0.02 m at pressure P.
  auto node = [&](testing::FluidLoopModel& net, char status, double P) -> testing::FluidNodeSpec& {
    testing::FluidNodeSpec& n = net.node(status);
    n.P = P;
    n.FD = D;
    n.FLA = A;
    return n;
  };
  auto air_pipe = [&](testing::FluidLoopModel& net) {
    for (const double P : {100100.0, 100066.7, 100033.3, 1.0e5}) node(net, P == 100100.0 || P == 1.0e5 ? 'R' : 'F', P);
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1);
  };
  auto reservoirs = [&](testing::FluidLoopModel& net) {
    node(net, 'R', 100100.0);
    node(net, 'R', 1.0e5);
    net.link(1, 2, 0.0, 1.0);
    net.link(1, 2, 0.0, 4.0);
  };
  auto rough_water_pipe = [&](testing::FluidLoopModel& net) {
    const double P[] = {105000.0, 103333.3, 101666.7, 1.0e5};
    for (int k = 0; k < 4; ++k) {
      testing::FluidNodeSpec& n = node(net, k == 0 || k == 3 ? 'R' : 'F', P[k]);
      n.fluid = "WATER";
      n.VQ = 0.0;
      n.FL = 0.5;
      n.FF = 1.0e-3;
    }
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1, 0.0, 1.0e30);
  };
  auto series_channel = [&](testing::FluidLoopModel& net) {
    net.node('R').P = 100400.0;
    for (int k = 0; k < 3; ++k) net.node().P = 100200.0;
    net.node('J').P = 1.0e5;
    for (int k = 1; k <= 4; ++k) net.link(k, k + 1, 7.6e-4);
  };
  struct Solved {
    std::int32_t converged = 0, passes = 0;
    std::vector<double> flows;
  };
  auto solve = [&](const std::function<void(testing::FluidLoopModel&)>& network, double dampm) {
    testing::reset_run_state();
    SetUp();
    GLOR.MINDP = 1.0e-4;
    GLOR.MINFLO = 1.0e-8;
    GLOR.RELXMA = 1.0e-9;
    GLOR.DAMPM = dampm;
    testing::FluidLoopModel net;
    network(net);
    net.build();
    Hydraulics h;
    h.solve();
    Solved s{h.converged, h.passes, {}};
    for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) s.flows.push_back(M(j));
    return s;
  };
  const Solved alone = solve(series_channel, 0.5);
  ASSERT_EQ(alone.converged, 1);
  const struct {
    const char* name;
    std::function<void(testing::FluidLoopModel&)> network;
    double flow;  // of link 1, at least
  } cases[] = {{"air pipe", air_pipe, 2.7e-3},
               {"reservoirs joined directly", reservoirs, 4.7e-3},
               {"rough water pipe", rough_water_pipe, 0.4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Solved relaxed = solve(c.network, 0.5);
    const Solved unrelaxed = solve(c.network, 1.0);
    EXPECT_EQ(relaxed.converged, 1);
    EXPECT_EQ(unrelaxed.converged, 1);
    EXPECT_LT(unrelaxed.passes, 100);
    EXPECT_GT(relaxed.flows[0], c.flow);
    for (std::size_t j = 0; j < relaxed.flows.size(); ++j) {
      EXPECT_NEAR(unrelaxed.flows[j], relaxed.flows[j], 1.0e-7 * relaxed.flows[j]) << j + 1;
    }
    const Solved after = solve(series_channel, 0.5);
    EXPECT_EQ(after.passes, alone.passes);
    EXPECT_EQ(after.flows, alone.flows);
  }
}

// The series channel's links carry a noise in their pressure sources each
// pass (random signs and sizes, seeded), as properties near a critical point
// give. Noise is no cycle of two: under DAMPM 0.5 the flows stay at the
// noise-free answer. With DAMPM 1 the fitting losses' cycle of two is still
// halved away under the noise. Cut
// short of a RELXMA below the noise floor, flows within 1e-4 have settled
// (the WARNING only), flows moving more have not (the FAILURE), and a loop
// cut short of its answer has not either.
TEST_F(HydraulicLoopTest, NoiseIsNoCycleAndASettledNoiseFloorIsNoFailure) {
  struct Case {
    const char* name;
    double dampm, noise;  // Pa, about the size of each link's pressure source
    std::int32_t NLOOPH;
    bool unsettled;
  };
  const Case cases[] = {{"noise floor 1e-6 Pa", 0.5, 1.0e-6, 200, false},
                        {"noise floor 1e-6 Pa, DAMPM 1", 1.0, 1.0e-6, 200, false},
                        {"noise of 5 Pa", 0.5, 5.0, 200, true},
                        {"cut short", 0.5, 0.0, 3, true}};
  const double expected = 1.0e-4 * std::sqrt(2.0 * air_density(100200.0, 300.0) * 100.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOR.DAMPM = c.dampm;
    GLOR.RELXMA = 1.0e-14;
    GLOI.NLOOPH = c.NLOOPH;
    testing::FluidLoopModel net;
    net.node('R').P = 100400.0;
    for (int k = 0; k < 3; ++k) net.node().P = 100200.0;
    net.node('J').P = 1.0e5;
    for (int k = 1; k <= 4; ++k) net.link(k, k + 1, 0.5 * expected);
    net.build();
    std::mt19937 random(12345);
    std::uniform_real_distribution<double> size(0.5, 1.5);
    testing::test_blocks().variables1 = [&] {
      for (std::int32_t j = 1; j <= 4; ++j) {
        gar_massflowlinkpressuresources(j) = c.noise * size(random) * (random() % 2 == 0 ? 1.0 : -1.0);
      }
    };
    Hydraulics h;
    h.solve();
    EXPECT_EQ(h.failure, 0);
    EXPECT_EQ(h.passes, c.NLOOPH);
    EXPECT_EQ(h.converged, 0);
    EXPECT_EQ(h.state.unsettled, c.unsettled);
    if (!c.unsettled) {
      for (std::int32_t j = 1; j <= 4; ++j) EXPECT_NEAR(M(j), expected, 2.0e-3 * expected) << j;
    }
  }
}

// An air pipe R-F-F-R of three fitting losses (GP 1, D 0.02 m) from rest:
// under a drop of 0.01 Pa each link's loss at the flows a balance link
// starts from is far below MINDP (1e-4 Pa), and the balance rule grows the
// flows by a fixed share a pass however far they are from the steady A
// sqrt(2 rho dP / 3) (about 27 times as large): such a loop has not
// converged, nor settled, under many passes or one, though it changes by
// less than 1e-4 a
// pass. Under 100 Pa the same pipe settles on its steady flow.
TEST_F(HydraulicLoopTest, ACrawlIsNoSettledLoop) {
  const double D = 0.02, A = kPi * D * D / 4.0;
  struct Case {
    const char* name;
    double dP;
    std::int32_t NLOOPH;
    bool unsettled;
  };
  // At 0.001 Pa the balance rule grows the flows by 2.3e-7 a pass, within
  // RELXMA: the loop is not taken for converged on that.
  const Case cases[] = {{"0.01 Pa, 200 passes", 0.01, 200, true},
                        {"0.001 Pa, 200 passes", 0.001, 200, true},
                        {"0.01 Pa, one pass", 0.01, 1, true},
                        {"100 Pa, 200 passes", 100.0, 200, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOR.MINDP = 1.0e-4;
    GLOR.MINFLO = 1.0e-8;
    GLOR.RELXMA = 1.0e-6;
    GLOR.DAMPM = 1.0;
    GLOI.NLOOPH = c.NLOOPH;
    testing::FluidLoopModel net;
    for (int k = 1; k <= 4; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
      n.P = k == 1 ? 1.0e5 + c.dP : 1.0e5;
      n.FD = D;
      n.FLA = A;
    }
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1);
    net.build();
    Hydraulics h;
    h.solve(1, 0.0625);
    const double steady = A * std::sqrt(2.0 * air_density(1.0e5 + c.dP / 2.0, 300.0) * c.dP / 3.0);
    EXPECT_EQ(h.state.unsettled, c.unsettled);
    if (c.unsettled) {
      EXPECT_EQ(h.converged, 0);
      EXPECT_LT(M(1), steady / 5.0);
      // The change the loop records is its distance, not the balance rule's growth.
      EXPECT_GT(GLOR.RELXMC, 0.5);
    } else {
      EXPECT_EQ(h.converged, 1);
      EXPECT_NEAR(M(1), steady, 1e-3 * steady);
    }
  }
}

// An air pipe R - F - F - R of three fitting losses (GP 1) at 200 bar,
// 6e-5 Pa apart: each link drops 2e-5 Pa, some 5,400 ulp of its end
// pressures, so the last bits of the solved pressures move each link's
// proposal by about 1e-4 of its flow, a hundred times RELXMA. Such a change
// is the rounding of the link's equation, which no further pass removes: in
// every step the loop ends at once on the steady A sqrt(2 rho dP / 3), with
// RELXMA not met where that rounding is RELXMA or more (the WARNING alone),
// where it once ran on until the rounding happened to agree.
TEST_F(HydraulicLoopTest, AProposalWithinTheRoundingOfItsPressuresIsNoChange) {
  const double D = 0.02, A = kPi * D * D / 4.0, P0 = 2.0e7, dP = 6.0e-5;
  for (const double dampm : {1.0, 0.5}) {
    SCOPED_TRACE(dampm);
    testing::reset_run_state();
    SetUp();
    GLOR.MINDP = 1.0e-6;
    GLOR.MINFLO = 1.0e-12;
    GLOR.RELXMA = 1.0e-6;
    GLOR.DAMPM = dampm;
    GLOI.NLOOPH = 200;
    testing::FluidLoopModel net;
    for (int k = 1; k <= 4; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
      n.P = k == 1 ? P0 + dP : P0;
      n.FD = D;
      n.FLA = A;
    }
    const double steady = A * std::sqrt(2.0 * air_density(P0, 300.0) * dP / 3.0);
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1, steady);
    net.build();
    Hydraulics h;
    for (int step = 1; step <= 5; ++step) {
      SCOPED_TRACE(step);
      h.solve(1, 0.5);
      // Met only where the last pass's rounding was within RELXMA.
      EXPECT_EQ(h.converged, h.state.rounded < GLOR.RELXMA ? 1 : 0);
      EXPECT_FALSE(h.state.unsettled);
      EXPECT_LE(h.passes, 3);
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(M(j), steady, 1e-3 * steady) << j;
    }
  }
}

// A feed line F (FM 1e-4 kg/s) -> F -> F -> R of fitting losses (GP 1e8, no
// lengths), its links in balance mode (their losses below MINDP 1e-8 Pa),
// the middle node storing 1.2e-6 kg/s. The balance rows count what a node
// stores and the sweeps that give balance links their flows do not, so two
// links see a drop of about 1e-6, MINDP or more, in every pass, though
// continuity alone fixes their flows: they are on no closed path. Their
// distance is their continuity change: the loop converges in its two
// passes, every link carrying the feed (as the sweeps give it, grown by the
// balance rule's (|G| - MINDP) / 1000, about 1e-9).
TEST_F(HydraulicLoopTest, AFeedLineDropLeftByStorageIsNoDrive) {
  GLOR.MINDP = 1.0e-8;
  GLOR.MINFLO = 1.0e-12;
  GLOR.RELXMA = 1.0e-6;
  GLOR.DAMPM = 1.0;
  GLOI.NLOOPH = 200;
  const double feed = 1.0e-4;
  testing::FluidLoopModel net;
  for (int k = 1; k <= 4; ++k) {
    testing::FluidNodeSpec& n = net.node(k == 4 ? 'R' : 'F');
    n.FL = 0.0;
    n.VOL = 1.0e-3;
    if (k == 1) n.FM = feed;
  }
  for (int k = 1; k <= 3; ++k) net.link(k, k + 1, feed, 1.0e8);
  net.build();
  Hydraulics h;
  h.rates(2) = 1.0e-6;
  h.solve(1, 0.5);
  for (std::int32_t j = 1; j <= 3; ++j) EXPECT_EQ(h.modes(j), -1) << j;
  EXPECT_EQ(h.converged, 1);
  EXPECT_EQ(h.passes, 2);
  EXPECT_FALSE(h.state.unsettled);
  for (std::int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(M(j), feed, 1e-8 * feed) << j;
}

// One pass per step on R -> F -> F -> R of fitting losses. With DAMPM 0.5 a
// loop that follows an inlet pressure rising by 1 % of the drop a step lags
// its flows by about one step's change: it has not met RELXMA but has
// settled, within 1 % of the steady flow at the last pressure. With DAMPM 1
// the same loop swings to and fro about its drift by 0.3 % of its flow (its
// shares never repeat, so the halving does not fire): unsettled. A loop
// closing on a network that stands still, from four times its flows at
// DAMPM 0.2 or halving down from a thousand times them at DAMPM 0.5, is not
// following its answer, which does not move: unsettled, though the flows of
// the second are left off by less than their last step's change.
TEST_F(HydraulicLoopTest, OnePassPerStepSettlesWhenItLagsByLessThanAStep) {
  struct Case {
    const char* name;
    double dampm, start, rise;  // start: the flows' share of the steady flow; rise: Pa a step
    int steps;
    bool unsettled;
  };
  const Case cases[] = {{"following a rising drop, DAMPM 0.5", 0.5, 1.0, 4.0, 30, false},
                        {"swinging about a rising drop, DAMPM 1", 1.0, 1.0, 4.0, 30, true},
                        {"closing from afar, DAMPM 0.2", 0.2, 4.0, 0.0, 30, true},
                        {"halving down, DAMPM 0.5", 0.5, 1000.0, 0.0, 6, true}};
  const double A = 1.0e-4;
  auto steady = [&](double dP) { return A * std::sqrt(2.0 * air_density(1.0e5 + dP / 2.0, 300.0) * dP / 3.0); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOR.DAMPM = c.dampm;
    GLOR.RELXMA = 1.0e-10;
    GLOI.NLOOPH = 1;
    testing::FluidLoopModel net;
    double dP = 400.0;
    for (int k = 1; k <= 4; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
      n.P = 1.0e5 + dP * (4 - k) / 3.0;
      n.FLA = A;
    }
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1, c.start * steady(dP));
    net.build();
    Hydraulics h;
    h.solve();
    for (int step = 1; step <= c.steps; ++step) {
      dP += c.rise;
      gar_fluidnodepressures(1) = 1.0e5 + dP;
      h.solve(1, 0.1);
    }
    EXPECT_EQ(h.converged, 0);
    EXPECT_EQ(h.state.unsettled, c.unsettled);
    if (!c.unsettled) {
      for (std::int32_t j = 1; j <= 3; ++j) EXPECT_NEAR(M(j), steady(dP), 1.0e-2 * steady(dP)) << j;
    }
  }
}

// One pass per step on the pipe of fitting losses, from a thousandth of its
// steady flows: linearised there, the links resist so little that the pass
// proposes about a thousand times the steady flow. With leaps limited (as
// FLTNTF's loop has them) the pass takes the fitting loss's answer through
// the flow and the proposal, near the steady flow.
TEST_F(HydraulicLoopTest, OnePassFromNearRestLimitsItsLeapToTheLossLaw) {
  const double A = 1.0e-4, dP = 400.0;
  const double steady = A * std::sqrt(2.0 * air_density(1.0e5 + dP / 2.0, 300.0) * dP / 3.0);
  for (const bool limited : {false, true}) {
    SCOPED_TRACE(limited ? "leaps limited" : "leaps not limited");
    testing::reset_run_state();
    SetUp();
    GLOR.DAMPM = 1.0;
    GLOR.RELXMA = 1.0e-6;
    GLOR.MINDP = 1.0e-9;
    GLOI.NLOOPH = 1;
    testing::FluidLoopModel net;
    for (int k = 1; k <= 4; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
      n.P = 1.0e5 + dP * (4 - k) / 3.0;
      n.FLA = A;
    }
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1, 1.0e-3 * steady);
    net.build();
    Hydraulics h;
    h.state.limit_leaps = limited;
    h.solve();
    for (std::int32_t j = 1; j <= 3; ++j) {
      if (limited) {
        EXPECT_NEAR(M(j), steady, 0.05 * steady) << j;
      } else {
        EXPECT_GT(M(j), 100.0 * steady) << j;
      }
    }
  }
}

// One pass per step on the same pipe, its network standing still, the flows
// starting 1 % above the steady flow, DAMPM 0.9: a fitting loss's pass
// leaves the flow -0.8 times as far off as it found it, so the flows swing
// about the answer by ever less (each swing takes back 0.8 of the last, no
// cycle for the halving). Once the next swing is within 1.5 RELXMA of the
// flow the loop has settled, a step or more before a pass meets RELXMA.
// (A swing that does not shrink stays unsettled: the DAMPM 1 case above.)
TEST_F(HydraulicLoopTest, OnePassPerStepSettlesWhenItsSwingShrinks) {
  const double A = 1.0e-4, dP = 400.0;
  const double steady = A * std::sqrt(2.0 * air_density(1.0e5 + dP / 2.0, 300.0) * dP / 3.0);
  GLOR.DAMPM = 0.9;
  GLOR.RELXMA = 1.0e-6;
  GLOI.NLOOPH = 1;
  testing::FluidLoopModel net;
  for (int k = 1; k <= 4; ++k) {
    testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
    n.P = 1.0e5 + dP * (4 - k) / 3.0;
    n.FLA = A;
  }
  for (int k = 1; k <= 3; ++k) net.link(k, k + 1, 1.01 * steady);
  net.build();
  Hydraulics h;
  h.solve();
  int step = 0, swings = 0;
  double off = M(1) - steady;
  while (++step <= 60) {
    h.solve(1, 0.1);
    const double now = M(1) - steady;
    if (now * off < 0.0 && std::fabs(now) < std::fabs(off)) ++swings;
    off = now;
    if (h.converged != 0 || !h.state.unsettled) break;
  }
  EXPECT_GE(swings, 5);
  EXPECT_EQ(h.converged, 0) << "step " << step;
  EXPECT_FALSE(h.state.unsettled) << "step " << step;
  // The settled flows against the answer the passes go on to.
  const double settled = M(1);
  for (int more = 1; more <= 200 && h.converged == 0; ++more) h.solve(1, 0.1);
  EXPECT_EQ(h.converged, 1);
  EXPECT_NEAR(settled, M(1), 2.0e-6 * M(1));
  EXPECT_NEAR(M(1), steady, 1.0e-2 * steady);
}

// One pass per step on a water pipe R -> F -> F -> R of wall friction alone
// in the laminar-turbulent transition, where the friction factor rises with
// the flow and the loss grows faster than the flow squared: a pass then
// leaves a flow more than its distance from the answer off the other side.
// From the flows a fifth above or below the steady ones, the network
// standing still, the loop is never taken for settled while its flows are
// still off by more than ten times RELXMA.
TEST_F(HydraulicLoopTest, OnePassPerStepInTheTransitionIsUnsettledUntilItArrives) {
  const double D = 0.01, A = kPi * D * D / 4.0;
  auto build = [&](double start) {
    testing::reset_run_state();
    SetUp();
    testing::FluidLoopModel net;
    for (int k = 1; k <= 4; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 || k == 4 ? 'R' : 'F');
      n.fluid = "WATER";
      n.VQ = 0.0;
      n.P = 1.0e5 + 120.0 * (4 - k);
      n.FD = D;
      n.FLA = A;
      n.FL = k == 1 || k == 4 ? 0.0 : 1.0;
      n.FF = 1.0e-7;
    }
    for (int k = 1; k <= 3; ++k) net.link(k, k + 1, start, 1.0e30);
    net.build();
  };
  GLOR.RELXMA = 1.0e-10;
  build(0.02);
  double steady = 0.0;
  {
    Hydraulics h;
    h.solve();
    ASSERT_EQ(h.converged, 1);
    steady = M(1);
  }
  const double Re = D * steady / (A * XVISC(1.0e5, 300.0, 0.0, FTYPEI("WATER"), 1));
  ASSERT_GT(Re, 2500.0);
  ASSERT_LT(Re, 4000.0);
  for (const double dampm : {0.5, 1.0}) {
    for (const double share : {1.2, 0.8}) {
      SCOPED_TRACE("DAMPM " + std::to_string(dampm) + ", from " + std::to_string(share) + " of the steady flow");
      build(share * steady);
      GLOR.RELXMA = 1.0e-8;
      GLOR.DAMPM = dampm;
      GLOI.NLOOPH = 1;
      Hydraulics h;
      h.solve();
      for (int step = 1; step <= 40; ++step) {
        h.solve(1, 0.1);
        if (!h.state.unsettled) {
          EXPECT_NEAR(M(1), steady, 1.0e-7 * steady) << "step " << step;
        }
      }
    }
  }
}

// A laminar pipe R-F-F-F-F-R (D 4 mm, 0.25 m per node, rough only inside,
// 200 Pa): Hagen-Poiseuille, M = pi D^4 rho dP / (128 mu L) over the 1 m
// the eight half-lengths of the pipe nodes make.
TEST_F(HydraulicLoopTest, LaminarPipeGivesTheHagenPoiseuilleFlow) {
  const double D = 0.004, A = kPi * D * D / 4.0;
  const double expected =
      kPi * std::pow(D, 4) * air_density(100100.0, 300.0) * 200.0 / (128.0 * air_viscosity(100100.0, 300.0) * 1.0);
  EXPECT_NEAR(expected, 7.89e-5, 0.01e-5);
  testing::FluidLoopModel net;
  for (int k = 1; k <= 6; ++k) {
    testing::FluidNodeSpec& n = net.node(k == 1 || k == 6 ? 'R' : 'F');
    n.P = k == 1 ? 100200.0 : k == 6 ? 1.0e5 : 100100.0;
    n.FD = D;
    n.FLA = A;
    n.FL = 0.25;
    n.FF = k == 1 || k == 6 ? 0.0 : 1.0e-6;
  }
  for (int k = 1; k <= 5; ++k) net.link(k, k + 1, expected / 2.0, 1.0e12);
  net.build();
  Hydraulics h;
  h.solve();
  EXPECT_EQ(h.converged, 1);
  for (int j = 1; j <= 5; ++j) EXPECT_NEAR(M(j), expected, 1e-3 * expected) << j;
  const double Re = D * M(1) / (A * air_viscosity(100100.0, 300.0));
  EXPECT_NEAR(Re, 1360.0, 10.0);
}

// A static column 10 m high over R at 1e5 Pa, the F node starting at 99880 Pa:
// P_bottom - P_top = g 5 (rho_bottom + rho_top), along whichever axis gravity
// acts; gravity pointing up puts the top above the bottom.
TEST_F(HydraulicLoopTest, StaticColumnHoldsItsGravityHead) {
  struct Case {
    const char* name;
    double gx, gy, gz;
    int axis;
    double sign;
  };
  const Case cases[] = {
      {"z up", 0.0, 0.0, kGravity, 2, 1.0},
      {"z down", 0.0, 0.0, -kGravity, 2, -1.0},
      {"along x", kGravity, 0.0, 0.0, 0, 1.0},
      {"along y", 0.0, kGravity, 0.0, 1, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOR.GRAVX = c.gx;
    GLOR.GRAVY = c.gy;
    GLOR.GRAVZ = c.gz;
    testing::FluidLoopModel net;
    net.node('R').P = 1.0e5;
    testing::FluidNodeSpec& top = net.node();
    top.P = 99880.0;
    (c.axis == 0 ? top.X : c.axis == 1 ? top.Y : top.Z) = 10.0;
    net.link(1, 2);
    net.build();
    Hydraulics h;
    h.solve();
    EXPECT_EQ(h.passes, 1);
    EXPECT_EQ(h.converged, 1);
    const double head = kGravity * 5.0 * (air_density(1.0e5, 300.0) + air_density(99880.0, 300.0));
    EXPECT_NEAR(head, 113.8, 0.05);
    EXPECT_NEAR(P(1) - P(2), c.sign * head, 1e-9);
    EXPECT_EQ(M(1), 0.0);
  }
}

// Two F nodes joined by a link and no node holding a pressure: the matrix is
// singular; the run ends with the message naming the second row's node.
TEST_F(HydraulicLoopTest, ZeroPivotEndsTheRunNamingTheNode) {
  testing::FluidLoopModel net;
  net.node();
  net.node();
  net.link(1, 2, 1.0e-3);
  net.build();
  const std::string expected =
      "FLTMTS: Zero divide in matrix solution for pressure@Error ocurred in routine FHSFCT : Check boundary node "
      "definitions : Model=LOOP                    ,Node=       20     ";
  ASSERT_EQ(expected.size(), 170u);
  EXPECT_EQ(hydraulic_zero_pivot_text("FHSFCT", 2), expected);
  Hydraulics h;
  EXPECT_EQ(testing::exit_code_of([&] { h.solve(); }), 1);
  EXPECT_EQ(h.failure, 1);
  // The box wraps the text at its blanks: its two ends are looked for.
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
  EXPECT_EQ(boxes[0].reference, "(FLHYAS,   1)");
  EXPECT_TRUE(boxes[0].shows(expected.substr(0, expected.find("Model=LOOP") + 10))) << boxes[0].rows;
  EXPECT_TRUE(boxes[0].shows(",Node=       20")) << boxes[0].rows;
}

// A water column 10 m above a reservoir at 5e4 Pa: its top would sit near
// -4.8e4 Pa, below absolute zero, which no fluid can have, and the run stops
// naming the node (its densities and transit times would otherwise carry the
// wrong sign into the steps). With PABS 1e5 the pressures are gauge, the
// same column's top is at 5.2e4 Pa absolute, and the loop ends as usual. One
// pass a step carries its flows on to the next step, which may close on the
// answer: FLTMTS goes on, FLTNTF (whose step limits take the densities as
// they stand) stops.
TEST_F(HydraulicLoopTest, APressureBelowAbsoluteZeroStopsTheRunNamingTheNode) {
  struct Case {
    double PABS;
    std::int32_t NLOOPH;
    const char* solution;
    bool stops;
  };
  const Case cases[] = {
      {0.0, 200, "FLTMTS", true}, {1.0e5, 200, "FLTMTS", false}, {0.0, 1, "FLTMTS", false}, {0.0, 1, "FLTNTF", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.solution) + ", NLOOPH " + std::to_string(c.NLOOPH) + ", PABS " + std::to_string(c.PABS));
    testing::reset_run_state();
    SetUp();
    GLOR.GRAVZ = kGravity;
    GLOR.PABS = c.PABS;
    GLOI.NLOOPH = c.NLOOPH;
    GLOC.MODULE = c.solution;
    testing::FluidLoopModel net;
    for (int k = 1; k <= 2; ++k) {
      testing::FluidNodeSpec& n = net.node(k == 1 ? 'R' : 'F');
      n.P = 5.0e4;
      n.fluid = "WATER";
      n.VQ = 0.0;
      n.Z = k == 1 ? 0.0 : 10.0;
    }
    net.link(1, 2);
    net.build();
    Hydraulics h;
    const int code = testing::exit_code_of([&] { h.solve(); });
    const double top = 5.0e4 - kGravity * 10.0 * 997.0;
    EXPECT_NEAR(P(2), top, 0.01 * std::fabs(top));
    if (c.stops) {
      EXPECT_EQ(code, 1);
      const std::vector<testing::MessageBox> boxes = testing::boxes_in(unit_captured(kStdoutUnit));
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
      EXPECT_TRUE(boxes[0].shows(std::string(c.solution) + ": Negative absolute pressure")) << boxes[0].rows;
      EXPECT_TRUE(boxes[0].shows("Fluid node       20 of model LOOP")) << boxes[0].rows;
    } else {
      EXPECT_EQ(code, -1);
    }
  }
}

// VARIABLES1 once per pass under SOLTYP "FLUID"; a settled pass ends the loop
// only when no volume change is being accumulated, and NLOOPH caps it.
TEST_F(HydraulicLoopTest, PassesEndBySettlingOrAtNLOOPH) {
  struct Case {
    const char* name;
    bool column;  // a static column settles in its first pass
    std::int32_t volume_flag, NLOOPH;
    std::int32_t passes, converged;
  };
  const Case cases[] = {
      {"settled, no volume change", true, 0, 200, 1, 1},
      {"settled, volume change", true, 1, 200, 2, 1},
      {"volume change, NLOOPH 1", true, 1, 1, 1, 1},
      {"not settled by NLOOPH", false, 0, 3, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOI.NLOOPH = c.NLOOPH;
    GLOR.GRAVZ = kGravity;
    testing::FluidLoopModel net;
    net.node('R').P = 100400.0;
    net.node().Z = 10.0;
    if (!c.column) {
      net.node('J');
      net.link(2, 3, 1.0e-3);
    }
    net.link(1, 2, c.column ? 0.0 : 1.0e-3);
    net.build();
    std::vector<std::string> soltyp;
    testing::test_blocks().variables1 = [&] { soltyp.push_back(GLOC.SOLTYP.str()); };
    Hydraulics h;
    h.solve(c.volume_flag, 1.0);
    EXPECT_EQ(h.passes, c.passes);
    EXPECT_EQ(h.converged, c.converged);
    EXPECT_EQ(soltyp, std::vector<std::string>(static_cast<std::size_t>(c.passes), "FLUID  "));
    EXPECT_EQ(GLOC.SOLTYP, "");
  }
}

// A compliant node's volume follows its solved pressure each pass; with the
// volume change flag set its volume rate draws density x rate through its
// link, and the change per unit step joins the rate.
TEST_F(HydraulicLoopTest, CompliantVolumeFollowsTheSolvedPressure) {
  for (const std::int32_t volume_flag : {0, 1}) {
    SCOPED_TRACE(volume_flag);
    testing::reset_run_state();
    SetUp();
    GLOI.NLOOPH = 1;
    testing::FluidLoopModel net;
    net.node('R').P = 100400.0;
    testing::FluidNodeSpec& tank = net.node();
    tank.P = 1.0e5;
    tank.CMP = 1.0e-6;
    tank.VOL = 1.0e-3;
    tank.volume_flag = 'L';
    net.link(1, 2, 1.0e-3);
    net.build();
    Hydraulics h;
    const double rate = 2.0e-6;
    h.rates(2) = rate;
    h.solve(volume_flag, 2.0);
    const double dV = 1.0e-6 * 1.0e-3 * (P(2) - 1.0e5);
    EXPECT_GT(std::fabs(dV), 1.0e-9);
    EXPECT_DOUBLE_EQ(gar_fluidnodevolumes(2), 1.0e-3 + dV);
    EXPECT_DOUBLE_EQ(gar_fluidnodelengths(2), (1.0e-3 + dV) / 1.0e-4) << "flag L: the length follows";
    EXPECT_DOUBLE_EQ(h.rates(2), volume_flag != 0 ? rate + dV / 2.0 : rate);
    // The unrelaxed flow of the pass: what the node's row asks of its link.
    const double solved = (M(1) - (1.0 - GLOR.DAMPM) * 1.0e-3) / GLOR.DAMPM;
    EXPECT_NEAR(solved, volume_flag != 0 ? h.density(2) * rate : 0.0, 1e-12);
  }
}

// A closed link (GP 0) carries nothing whatever its pressure difference; a
// node that only closed links or none reach keeps its pressure.
TEST_F(HydraulicLoopTest, ClosedLinksCarryNoFlowAndUnreachedNodesKeepTheirPressure) {
  testing::FluidLoopModel net;
  net.node('R').P = 100400.0;
  net.node().P = 100100.0;
  net.node('J').P = 1.0e5;
  net.node().P = 123456.0;  // reached by a closed link only
  net.node().P = 98765.0;   // no link at all
  net.link(1, 2, 1.0e-3);
  net.link(2, 3, 1.0e-3, 0.0);
  net.link(3, 4, -2.0e-3, 0.0);
  net.build();
  GLOI.NLOOPH = 5;
  Hydraulics h;
  h.solve();
  EXPECT_EQ(h.modes(2), 0);
  EXPECT_EQ(h.modes(3), 0);
  EXPECT_EQ(M(2), 0.0);
  EXPECT_EQ(M(3), 0.0);
  EXPECT_EQ(P(4), 123456.0);
  EXPECT_EQ(P(5), 98765.0);
  // A dead end takes its feed's pressure, and the feed's flow relaxes
  // towards 0 by DAMPM each pass.
  EXPECT_NEAR(P(2), 100400.0, 1e-6);
  EXPECT_NEAR(M(1), 1.0e-3 / 32.0, 1e-12);
}

// Links that resist too little take their flow from the balance of their
// free ends; one still below MINFLO under a driving pressure of MINDP or
// more restarts at 100 MINFLO (positive from rest) and is relaxed. Between
// two fixed pressures the flow stays while the pressure does not drive it;
// otherwise the link is relaxed towards the flow its own losses let the drive
// carry (fitting loss M^2 / (2 GP rho A^2) and a pump curve falling with the
// flow, -dPs M / rho, at the upstream density; the ends have no length, so
// no wall friction, and the link point is then end 1's), and pushed to 1e10
// with the sign of the drive only when no loss rises with the flow.
TEST_F(HydraulicLoopTest, BalanceFlowLinksFollowTheirEndsAndRestartFromRest) {
  struct Case {
    const char* name;
    bool through_free_node;
    double P1, P2;
    double GP, dPs;
    double flow;  // 0 with a held link that has losses: computed below
  };
  const double restart = 0.5 * 100.0 * 1.0e-6;
  const double pushed = 1.0e10 * (1.0 + 0.5 * ((10.0 - 1.0e-3) / 1000.0));
  const Case cases[] = {
      {"R-F-J driven forward", true, 100001.0, 1.0e5, 1.0, 0.0, restart},
      {"R-F-J driven backward", true, 99999.0, 1.0e5, 1.0, 0.0, restart},
      {"R-J at equal pressures", false, 1.0e5, 1.0e5, 1.0, 0.0, 0.0},
      {"R-J fitting loss driven forward", false, 100010.0, 1.0e5, 1.0, 0.0, 0.0},
      {"R-J fitting loss driven backward", false, 99990.0, 1.0e5, 1.0, 0.0, 0.0},
      {"R-J small fitting loss and a falling pump curve", false, 1.0e5 + 2.0e4, 1.0e5, 400.0, -3.0e4, 0.0},
      {"R-J with no loss that rises with the flow", false, 100010.0, 1.0e5, 1.0e70, 0.0, pushed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    GLOR.MINFLO = 1.0e-6;
    GLOI.NLOOPH = 1;
    testing::FluidLoopModel net;
    const double length = c.through_free_node ? 1.0 : 0.0;
    testing::FluidNodeSpec& from = net.node('R');
    from.P = c.P1;
    from.FL = length;
    if (c.through_free_node) net.node().P = 1.0e5;
    testing::FluidNodeSpec& to = net.node('J');
    to.P = c.P2;
    to.FL = length;
    net.link(1, 2, 0.0, c.GP).dPS = c.dPs;
    if (c.through_free_node) net.link(2, 3);
    net.build();
    Hydraulics h;
    h.solve();
    EXPECT_EQ(h.modes(1), -1);
    double flow = c.flow;
    if (flow == 0.0 && c.P1 != c.P2) {
      // a M^2 + b M = |P1 - P2| at the upstream density, relaxed by DAMPM 0.5.
      const double G = std::fabs(c.P1 - c.P2), rho = air_density(std::fmax(c.P1, c.P2), 300.0);
      const long double a = 1.0L / (2.0L * c.GP * rho * 1.0e-8L), b = -c.dPs / static_cast<long double>(rho);
      const long double m = (-b + std::sqrt(b * b + 4.0L * a * G)) / (2.0L * a);
      flow = std::copysign(0.5 * static_cast<double>(m), c.P1 - c.P2);
    }
    EXPECT_NEAR(M(1), flow, 1e-9 * std::fabs(flow));
    if (c.through_free_node) {
      EXPECT_DOUBLE_EQ(M(2), c.flow);
      EXPECT_DOUBLE_EQ(P(2), (c.P1 + c.P2) / 2.0);
      EXPECT_EQ(GLOR.RELXMC, 1.0);
      EXPECT_EQ(GLOI.NRLXMC, 1);
    }
  }
}

// The momentum-flux terms of a link for each flow direction and pair of end
// statuses, in units of E = 1 / (rho A^2) of each end.
TEST_F(HydraulicLoopTest, MomentumFluxTermsFollowTheQAndSEnds) {
  struct Other {
    int e1, e2;
    double M;
  };
  struct Case {
    const char* name;
    char s1, s2;
    double M;
    std::vector<Other> others;  // further links among nodes 1 to 4
    double phi1, psi1, phi2, psi2;  // psi as a multiple of E1 or E2
  };
  const Case cases[] = {
      {"forward, plain ends", 'F', 'F', 0.1, {}, 1, 0, 1, 0},
      {"forward, Q to S", 'Q', 'S', 0.1, {{3, 1, 0.3}}, 0, 0, 1, 0},
      {"forward, Q fed by another link", 'Q', 'F', 0.1, {{3, 1, 0.3}}, 0, 0.09, 1, 0},
      {"forward, Q fed backwards", 'Q', 'F', 0.1, {{1, 3, -0.3}}, 0, 0.09, 1, 0},
      {"forward, Q emptied by the other link", 'Q', 'F', 0.1, {{1, 3, 0.3}}, 0, 0, 1, 0},
      {"forward, Q's first other link from an S node", 'Q', 'F', 0.1, {{4, 1, 0.3}, {3, 1, 0.2}}, 0, 0.04, 1, 0},
      {"forward, Q with this link only", 'Q', 'F', 0.1, {}, 0, 0, 1, 0},
      {"forward, S to Q", 'S', 'Q', 0.1, {{3, 2, 0.3}}, 1, 0, 0, 0},
      {"at rest, S to Q", 'S', 'Q', 0.0, {{3, 2, 0.3}}, 1, 0, 0, 0},
      {"backward, Q at end 2 fed", 'F', 'Q', -0.1, {{3, 2, 0.3}}, 1, 0, 0, 0.09},
      {"at rest, Q at end 2 with this link only", 'F', 'Q', 0.0, {}, 1, 0, 0, 0},
      {"backward, S at end 2", 'Q', 'S', -0.1, {{3, 1, 0.3}}, 0, 0, 1, 0},
      {"backward, plain ends", 'F', 'F', -0.1, {{3, 2, 0.3}}, 1, 0, 1, 0},
  };
  const double A1 = 1.0e-4, A2 = 2.0e-4, rho1 = 1.2, rho2 = 0.9;
  const double E1 = 1.0 / (rho1 * A1 * A1), E2 = 1.0 / (rho2 * A2 * A2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    testing::FluidLoopModel net;
    net.thermal_node('D', 20.0, 1.0);
    net.node(c.s1);
    net.node(c.s2);
    net.node();
    net.node('S');
    net.link(1, 2, c.M);
    for (const Other& o : c.others) net.link(o.e1, o.e2, o.M);
    // Conductors after the links: never to be read as links.
    net.conductor(testing::FluidLoopModel::GL, testing::fluid(1), testing::thermal(1), 5.0);
    net.conductor(testing::FluidLoopModel::GL, testing::fluid(2), testing::thermal(1), 5.0);
    net.build();
    const MomentumFlux f = SFMOFL(fluid_network(), 1, 1, 2, A1, A2, rho1, rho2);
    EXPECT_DOUBLE_EQ(f.phi1, c.phi1 * E1);
    EXPECT_DOUBLE_EQ(f.psi1, c.psi1 * E1);
    EXPECT_DOUBLE_EQ(f.phi2, c.phi2 * E2);
    EXPECT_DOUBLE_EQ(f.psi2, c.psi2 * E2);
  }
}

// Between ordinary nodes of one density, the momentum-flux and area-change
// terms give the link the Bernoulli pressure change M^2 (1/A2^2 - 1/A1^2) / 2 rho.
TEST_F(HydraulicLoopTest, AreaChangeGivesTheBernoulliPressureChange) {
  testing::FluidLoopModel net;
  net.node('R').FLA = 3.0e-4;
  net.node('J').FLA = 1.0e-4;
  net.link(1, 2, 0.02, 1.0e300);  // no fitting loss to speak of
  net.build();
  Hydraulics h;
  h.density(1) = h.density(2) = 1.1;
  h.viscosity(1) = h.viscosity(2) = 1.8e-5;
  h.with_work_space([&](const HydraulicWorkSpace& w) {
    FLHYCF(h.arrays(), w, 0);
    const double a = 1.0 / w.coefficients(1);
    const double bernoulli = 0.02 * 0.02 * (1.0 / 1.0e-8 - 1.0 / 9.0e-8) / (2.0 * 1.1);
    EXPECT_NEAR(a * 0.02, bernoulli, 1e-9 * bernoulli);
    EXPECT_EQ(h.modes(1), 1);
    EXPECT_EQ(w.offsets(1), 0.0);
  });
}

// On the ordering's own layouts, with every envelope word filled and the
// diagonal dominant, the envelope solve agrees with a dense elimination; a
// zero pivot names its row's node and leaves the solution untouched.
TEST_F(HydraulicLoopTest, EnvelopeSolveAgreesWithADenseSolve) {
  const std::vector<std::vector<std::pair<int, int>>> layouts = {
      {{1, 2}, {2, 3}},                  // E 7
      {{1, 2}, {2, 3}, {1, 3}, {4, 5}},  // E 13
      {{1, 3}, {3, 5}, {2, 4}, {4, 6}, {5, 6}},
  };
  std::mt19937 random(29);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const auto& links : layouts) {
    testing::reset_run_state();
    testing::FluidLoopModel net;
    int NF = 0;
    for (const auto& [a, b] : links) NF = std::max({NF, a, b});
    for (int k = 0; k < NF; ++k) net.node();
    for (const auto& [a, b] : links) net.link(a, b);
    net.build();
    testing::OrderedFluidNodes x;
    Array1<double> store(x.E), rhs(NF), solved(NF);
    std::vector<std::vector<double>> dense(NF + 1, std::vector<double>(NF + 1, 0.0));
    for (int r = 1; r <= NF; ++r) {
      double off = 0.0;
      for (int q = x.start(r); q <= x.end(r); ++q) {
        if (q == r) continue;
        // Symmetric envelope: (r, q) above the diagonal also lies in column q.
        const double v = value(random);
        dense[r][q] = v;
        store(x.diagonal(r) + (q - r)) = v;
        off += std::fabs(v);
      }
      dense[r][r] = store(x.diagonal(r)) = 2.0 * NF + off;
      rhs(r) = 100.0 * value(random);
    }
    std::vector<double> b(NF + 1);
    for (int r = 1; r <= NF; ++r) b[r] = rhs(r);
    for (int p = 1; p <= NF; ++p) {
      for (int r = p + 1; r <= NF; ++r) {
        const double f = dense[r][p] / dense[p][p];
        for (int q = p; q <= NF; ++q) dense[r][q] -= f * dense[p][q];
        b[r] -= f * b[p];
      }
    }
    for (int r = NF; r >= 1; --r) {
      for (int q = r + 1; q <= NF; ++q) b[r] -= dense[r][q] * b[q];
      b[r] /= dense[r][r];
    }
    std::int32_t failing = -1;
    std::string routine;
    FHSKSV(x.view(), NF, x.E, store.all(), rhs.all(), solved.all(), failing, routine);
    ASSERT_EQ(failing, 0);
    for (int r = 1; r <= NF; ++r) EXPECT_NEAR(solved(x.order(r)), b[r], 1e-12 * (1.0 + std::fabs(b[r])));
    for (std::int64_t k = 1; k <= x.E; ++k) ASSERT_EQ(store(k), 0.0);

    // A zero diagonal in the last row.
    for (int r = 1; r <= NF; ++r) store(x.diagonal(r)) = 1.0;
    store(x.diagonal(NF)) = 0.0;
    for (int k = 1; k <= NF; ++k) solved(k) = -7.0;
    FHSKSV(x.view(), NF, x.E, store.all(), rhs.all(), solved.all(), failing, routine);
    EXPECT_EQ(failing, x.order(NF));
    EXPECT_EQ(routine, "FHSFCT");
    for (int k = 1; k <= NF; ++k) EXPECT_EQ(solved(k), -7.0);
    for (std::int64_t k = 1; k <= x.E; ++k) ASSERT_EQ(store(k), 0.0);
  }
}

}  // namespace
}  // namespace tna
