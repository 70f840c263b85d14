#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluid_loop_fixture.h"
#include "fluidloop/energy_equation.h"
#include "fluidloop/envelope_solver.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;
using testing::WallConductor;

class EnergyEquation : public testing::ReportedMessages {
 protected:
  void SetUp() override {
    ReportedMessages::SetUp();
    GLOR.DTIMEU = 2.0;
    GLOR.GRAVZ = 0.0;
    GLOR.STEFAN = 5.6704e-8;
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
  }

  // Air at 1 bar, 300 K in every node, the start of the step the same.
  static void air(FluidLoopFixture& f) {
    for (std::int32_t n = 1; n <= f.NF; ++n) {
      f.P(n) = f.P0(n) = 1e5;
      f.T(n) = 300.0;
      f.rho(n) = f.rho0(n) = 1.16;
      f.FLA0(n) = f.FLA(n);
      f.FE(n) = f.h0(n) = 3.0e5;
    }
  }

  // Assembles and solves; the enthalpies land in h_trial.
  static void solve(FluidLoopFixture& f) {
    for (std::int32_t n = 1; n <= f.NF; ++n) f.h_trial(n) = f.FE(n);
    FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
    double change = 0.0;
    std::int32_t failing = 0;
    std::string routine;
    FHSKS1(f.store.all(), f.index, f.NF, f.ENV, f.rhs.all(), f.h_trial.all(), change, failing, routine);
    ASSERT_EQ(failing, 0);
  }
};

TEST_F(EnergyEquation, UpwindChainGivesEachCellFlowTimesEnthalpyRiseEqualToItsHeat) {
  // R -> H -> H -> R at 0.1 kg/s; node 2 takes 3 W and 0.01 W/K from a wall
  // at 350 K, node 3 takes 2 W. The kinetic terms cancel (equal rho and FLA).
  FluidLoopFixture f("RHHR", {{1, 2}, {2, 3}, {3, 4}}, 1, {{2, 2, 1, 0.01}});
  air(f);
  f.Tw(1) = 350.0;
  f.Q(2) = 3.0;
  f.Q(3) = 2.0;
  f.FE(1) = 2.9e5;
  for (std::int32_t k = 1; k <= 3; ++k) f.M(k) = f.M0(k) = 0.1;
  solve(f);
  EXPECT_DOUBLE_EQ(f.h_trial(1), 2.9e5);
  EXPECT_NEAR(0.1 * (f.h_trial(2) - 2.9e5), 3.0 + 0.01 * 50.0, 1e-9);
  EXPECT_NEAR(0.1 * (f.h_trial(3) - f.h_trial(2)), 2.0, 1e-9);
  EXPECT_DOUBLE_EQ(f.h_trial(4), 3.0e5);  // an R node keeps its enthalpy
  // Every link leaving a node carries that node's current enthalpy.
  EXPECT_EQ(f.LINKH(1), 2.9e5);
  EXPECT_EQ(f.LINKH(2), 3.0e5);
  EXPECT_EQ(f.LINKH(3), 3.0e5);
  // A reversed flow runs the chain the other way: node 3 now follows node 4.
  for (std::int32_t k = 1; k <= 3; ++k) f.M(k) = f.M0(k) = -0.1;
  solve(f);
  EXPECT_NEAR(0.1 * (f.h_trial(3) - 3.0e5), 2.0, 1e-9);
  EXPECT_NEAR(0.1 * (f.h_trial(2) - f.h_trial(3)), 3.5, 1e-9);
  expect_none();
}

TEST_F(EnergyEquation, FlowCarriesEnthalpyAndKineticEnergyThroughACell) {
  // R -> H -> R through a narrow cell whose density differs from the inlet's:
  // M (h + v^2 / 2) rises by the cell's heat, v = M / (rho FLA).
  FluidLoopFixture f("RHR", {{1, 2}, {2, 3}});
  air(f);
  for (std::int32_t n = 1; n <= 3; ++n) f.FLA(n) = f.FLA0(n) = 1e-4;
  f.rho(2) = f.rho0(2) = 1.0;
  f.Q(2) = 4.0;
  f.M(1) = f.M(2) = 0.01;
  solve(f);
  const double v1 = 0.01 / (1.16 * 1e-4), v2 = 0.01 / (1.0 * 1e-4);
  EXPECT_NEAR(0.01 * (f.h_trial(2) + v2 * v2 / 2.0 - 3.0e5 - v1 * v1 / 2.0), 4.0, 1e-9);
}

TEST_F(EnergyEquation, ClosedNodeStoresHeatVolumeWorkAndInflowingSource) {
  // rho V (h - h0) / dt = Q + V (P - P0) / dt + FM (FH - h) + FM v^2 / 2.
  struct Case { double Q, P, FM, FH; } cases[] = {{10.0, 1e5, 0.0, 0.0}, {0.0, 1.02e5, 0.0, 0.0},
                                                  {1.0, 1e5, 0.01, 4.0e5}, {0.0, 1e5, -0.01, 0.0}};
  for (const auto& c : cases) {
    FluidLoopFixture f("F", {});
    air(f);
    f.VOL(1) = 0.5;
    f.FLA(1) = f.FLA0(1) = 0.01;
    f.Q(1) = c.Q;
    f.P(1) = c.P;
    f.FM(1) = c.FM;
    f.FH(1) = c.FH;
    solve(f);
    const double store = 1.16 * 0.5 / 2.0, v = c.FM / (1.16 * 0.01);
    const double source = c.FM > 0.0 ? c.FM * (c.FH + v * v / 2.0) : -std::fabs(c.FM) * v * v / 2.0;
    const double inflow = c.FM > 0.0 ? c.FM : 0.0;
    // With a source the kinetic storage of its mean flow 0.5 |FM| enters too.
    const double kinetic = 0.5 * (0.5 / 2.0) * std::pow(0.5 * c.FM, 2) / (0.01 * 0.01 * 1.16);
    const double h = (store * 3.0e5 + c.Q + 0.5 / 2.0 * (c.P - 1e5) + source - kinetic) / (store + inflow);
    EXPECT_NEAR(f.h_trial(1), h, 1e-9 * h) << c.Q << " " << c.P << " " << c.FM;
  }
}

TEST_F(EnergyEquation, ClimbingFlowTradesEnthalpyForHeight) {
  // R at z 0 -> H at z 10 -> R at z 20, unit lengths: the H node's centre
  // lies 10 m above the inlet, so h drops by GRAVZ x 10.
  FluidLoopFixture f("RHR", {{1, 2}, {2, 3}});
  air(f);
  GLOR.GRAVZ = 9.80665;
  f.FZ(2) = 10.0;
  f.FZ(3) = 20.0;
  f.M(1) = f.M(2) = 0.2;
  solve(f);
  EXPECT_NEAR(f.h_trial(2), 3.0e5 - 9.80665 * 10.0, 1e-9);
}

TEST_F(EnergyEquation, WallHeatIsExplicitInTheFluidTemperature) {
  // GL, GR and GF of a fluid at 300 K to walls at 400 K: GL x 100, GF x 100,
  // GR STEFAN (400^4 - 300^4) = GR STEFAN x 1.75E10.
  FluidLoopFixture bare("F", {});
  air(bare);
  FCNGTK(bare.net(), bare.work(), bare.index, bare.store.all(), bare.rhs.all());
  FluidLoopFixture f("F", {}, 3, {{1, 2, 1, 0.5}, {1, 3, 2, 1e-3}, {1, 4, 3, 0.25}});
  air(f);
  f.Tw(1) = f.Tw(2) = f.Tw(3) = 400.0;
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_NEAR(f.rhs(1) - bare.rhs(1), 0.5 * 100.0 + 1e-3 * 5.6704e-8 * 1.75e10 + 0.25 * 100.0, 1e-6);
  EXPECT_EQ(f.store(1), bare.store(1));
  // Inactive conductors and thermal partners of status X add nothing.
  f.GL_act(1) = "I";
  f.GR_act(1) = "I";
  f.thermal_status(3) = "X";
  f.store(1) = 0.0;
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_EQ(f.rhs(1), bare.rhs(1));
}

TEST_F(EnergyEquation, BoundaryAndInactiveLinksAndIsolatedFlowlessNodes) {
  // Node 1 (K) keeps its enthalpy; the inactive link 2 adds nothing to node
  // 3, which has no storage (H) and no other flow: its row is h = h.
  FluidLoopFixture f("KFH", {{1, 2}, {2, 3}});
  air(f);
  f.FE(1) = 2.5e5;
  f.FE(3) = 3.3e5;
  f.M(1) = 0.05;
  f.M(2) = 7.0;
  f.link_status(2) = "I";
  f.LINKH(2) = -1.0;
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_EQ(f.element(1, 1), 1.0);
  EXPECT_EQ(f.right_side(1), 2.5e5);
  EXPECT_EQ(f.LINKH(1), 2.5e5);
  EXPECT_EQ(f.LINKH(2), -1.0);
  EXPECT_EQ(f.element(3, 3), 1.0);
  EXPECT_EQ(f.right_side(3), 3.3e5);
  // Node 2 takes the K node's enthalpy into its right-hand side, not its row.
  EXPECT_EQ(f.element(2, 1), 0.0);
  EXPECT_NEAR(f.element(2, 2), 1.16 * 1.0 / 2.0 + 0.05, 1e-12);
}

TEST_F(EnergyEquation, FreeUpstreamNodeIsCoupledImplicitly) {
  FluidLoopFixture f("FF", {{1, 2}});
  air(f);
  f.M(1) = 0.3;
  f.LINKX(1) = 0.0;
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_EQ(f.element(2, 1), -0.3);
  EXPECT_EQ(f.element(1, 2), 0.0);
  EXPECT_NEAR(f.element(1, 1), 0.58 + 0.3 - 0.3, 1e-12);  // leaving flow: A + |M|, then less S = |M|
  EXPECT_NEAR(f.element(2, 2), 0.58 + 0.3, 1e-12);
  // A growing length-controlled node takes Mb = VDTE rhoJ / 2 off entering flow.
  f.vcflag(2) = "L";
  f.VDTE(2) = 0.1;
  f.store.fill(0.0);
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_NEAR(f.element(2, 1), -(0.3 - 0.1 * 1.16 * 0.5), 1e-12);
}

TEST_F(EnergyEquation, SeparatingEndDrawsItsSetQualityAtTheSaturatedEnthalpy) {
  // A two-phase water node drains through link 1, whose end 1 draws vapour.
  FluidLoopFixture f("FR", {{1, 2}});
  const std::int32_t water = FTYPEI("WATER");
  const double Ts = XTEMPS(1e5, water, 0);
  const double hl = XENTHS(1e5, Ts, 0.0, water, 0), hv = XENTHS(1e5, Ts, 1.0, water, 0);
  for (std::int32_t n = 1; n <= 2; ++n) {
    f.fluid(n) = "WATER";
    f.P(n) = f.P0(n) = 1e5;
    f.T(n) = Ts;
    f.FE(n) = f.h0(n) = 0.5 * (hl + hv);
    f.VQ(n) = 0.5;
    f.rho(n) = f.rho0(n) = 1.2;
    f.FLA0(n) = 1.0;
  }
  f.M(1) = 0.01;
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  const double plain_A = f.element(1, 1), plain_B = f.right_side(1);
  EXPECT_EQ(f.LINKH(1), f.FE(1));
  f.psflag(1, 1) = 1;
  f.psqual(1, 1) = 1.0;
  f.store.fill(0.0);
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  EXPECT_EQ(f.LINKX(1), 1.0);
  EXPECT_NEAR(f.LINKH(1), hv, 1e-9 * hv);
  EXPECT_NEAR(f.element(1, 1), plain_A - 0.01, 1e-12);
  EXPECT_NEAR(f.right_side(1), plain_B - 0.01 * hv, 1e-9 * hv);
  // Too little vapour over the step: the draw is diluted to VAV / VDEM of it.
  f.VOL(1) = 1e-6;
  f.M(1) = 1.0;
  f.store.fill(0.0);
  FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all());
  const double mass = 1.2 * 1e-6, vav = 0.5 * mass, vdem = 1.0 * 2.0;
  EXPECT_NEAR(f.LINKX(1), vav / vdem, 1e-12);
}

}  // namespace
}  // namespace tna
