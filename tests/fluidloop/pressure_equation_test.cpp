#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluid_loop_fixture.h"
#include "fluidloop/envelope_solver.h"
#include "fluidloop/pressure_equation.h"
#include "store/control_constants.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;

class PressureEquation : public testing::ReportedMessages {
 protected:
  void SetUp() override {
    ReportedMessages::SetUp();
    GLOR.DTIMEU = 0.5;
  }

  // Every node at 1 bar, density 1.2 now and at the start of the step, a
  // density that grows with pressure and enthalpy, and a trial enthalpy
  // above the current one.
  static void state(FluidLoopFixture& f) {
    for (std::int32_t n = 1; n <= f.NF; ++n) {
      f.P(n) = f.P0(n) = 1e5 + 100.0 * n;
      f.rho(n) = 1.2 + 0.01 * n;
      f.rho0(n) = 1.2;
      f.drdP(n) = 1.2e-5;
      f.drdh(n) = -4e-6;
      f.FE(n) = 3e5;
      f.h_trial(n) = 3e5 + 50.0 * n;
      f.VOL(n) = 0.1 * n;
    }
  }

  // Assembles and solves; the pressures land in P_trial.
  static void solve(FluidLoopFixture& f) {
    for (std::int32_t n = 1; n <= f.NF; ++n) f.P_trial(n) = f.P(n);
    FGFIPS(f.net(), f.work(), f.index, f.NBLK, f.store.all(), f.rhs.all());
    double change = 0.0;
    std::int32_t failing = 0;
    std::string routine;
    FHSKS1(f.store.all(), f.index, f.NF, f.ENV, f.rhs.all(), f.P_trial.all(), change, failing, routine);
    ASSERT_EQ(failing, 0);
  }

  // The new density and the new flow of link L by its link flow equation.
  static double new_density(FluidLoopFixture& f, std::int32_t n) {
    return f.rho(n) + f.drdh(n) * (f.h_trial(n) - f.FE(n)) + f.drdP(n) * (f.P_trial(n) - f.P(n));
  }
  static double new_flow(FluidLoopFixture& f, std::int32_t L) {
    const std::int32_t a = f.end1(L), b = f.end2(L);
    if (f.type(L) == 2) return f.k0(L) - f.kp(L) * f.P_trial(b);
    return f.k0(L) + f.k1(L) * new_density(f, a) + f.kp(L) * (f.P_trial(a) - f.P_trial(b)) +
           f.k2(L) * new_density(f, b);
  }
  // Source, inflows less outflows, less storage and compliance of node n:
  // zero when its row holds.
  static double imbalance(FluidLoopFixture& f, std::int32_t n, bool storage) {
    double s = f.FM(n) - f.VDT(n) * f.rho(n) - f.CMP(n) * f.rho0(n) * f.VOL(n) * (f.P_trial(n) - f.P0(n)) / 0.5;
    if (storage) s -= f.VOL(n) * (new_density(f, n) - f.rho0(n)) / 0.5;
    for (std::int32_t L = 1; L <= f.NM; ++L) {
      if (f.link_status(L) != "A") continue;
      if (f.end2(L) == n) s += new_flow(f, L);
      if (f.end1(L) == n) s -= new_flow(f, L);
    }
    return s;
  }
  static void link(FluidLoopFixture& f, std::int32_t L, double kp, double k1, double k2, double k0) {
    f.kp(L) = kp;
    f.k1(L) = k1;
    f.k2(L) = k2;
    f.k0(L) = k0;
    f.link_flag(L) = 1;
  }
};

TEST_F(PressureEquation, OnlyFixedPressuresGiveTheIdentity) {
  FluidLoopFixture f("RJR", {{1, 2}, {2, 3}});
  state(f);
  link(f, 1, 1e-3, 0.1, 0.2, 0.3);
  solve(f);
  for (std::int32_t n = 1; n <= 3; ++n) EXPECT_EQ(f.P_trial(n), f.P(n));
}

TEST_F(PressureEquation, SolvedPressuresBalanceEveryFreeNodesMass) {
  // R -> F -> F -> R with densities in the link equations, a source, a
  // compliant node, an imposed volume change, an evaporative link into the
  // R node and an inactive link that must change nothing.
  FluidLoopFixture f("RFFR", {{1, 2}, {2, 3}, {3, 4}, {3, 4}, {1, 3}});
  state(f);
  link(f, 1, 2e-3, 0.05, -0.04, 1e-3);
  link(f, 2, 1e-3, 0.02, -0.03, 0.0);
  link(f, 3, 4e-3, 0.0, 0.0, -2e-3);
  f.type(4) = 2;
  f.kp(4) = 1e-7;
  f.k0(4) = 0.02;
  f.link_status(5) = "I";
  link(f, 5, 1.0, 1.0, 1.0, 1.0);
  f.FM(2) = 0.01;
  f.CMP(3) = 1e-5;
  f.VDT(3) = 1e-3;
  solve(f);
  EXPECT_EQ(f.P_trial(1), f.P(1));
  EXPECT_EQ(f.P_trial(4), f.P(4));
  for (std::int32_t n : {2, 3}) EXPECT_NEAR(imbalance(f, n, true), 0.0, 1e-12) << n;
  EXPECT_GT(std::fabs(f.P_trial(2) - f.P(2)), 1.0);  // the balance moved the pressure
  // An H node stores nothing: its flows and compliance balance alone.
  f.status(3) = "H";
  f.store.fill(0.0);
  solve(f);
  EXPECT_NEAR(imbalance(f, 2, true), 0.0, 1e-12);
  EXPECT_NEAR(imbalance(f, 3, false), 0.0, 1e-12);
}

TEST_F(PressureEquation, IndeterminateLinkEntersWithItsFlowAndItsResidual) {
  // Flag -1 (kp = 1, unscaled coefficients): the row of end 2 balances
  // FM + M + y = 0, y = k0 + P1 - P2' the link's momentum residual, so that
  // where continuity already gives the link its flow its ends' pressures
  // meet its own balance (y = 0), and otherwise y takes up the shortfall.
  for (const double M : {0.001, 0.002}) {
    SCOPED_TRACE(M);
    FluidLoopFixture f("RF", {{1, 2}});
    state(f);
    link(f, 1, 1.0, 0.0, 0.0, -150.0);
    f.link_flag(1) = -1;
    f.M(1) = M;
    f.drdP(2) = 0.0;
    f.drdh(2) = 0.0;
    f.rho(2) = 1.2;  // no storage
    f.FM(2) = -0.001;
    solve(f);
    EXPECT_NEAR(-0.001 + M + (-150.0 + f.P(1) - f.P_trial(2)), 0.0, 1e-9);
  }
}

TEST_F(PressureEquation, GroupMassRowFixesTheLevelOfAClosedLoop) {
  // A ring of three free nodes: its continuity rows alone are singular; the
  // last row of the block states that the ring keeps its mass.
  FluidLoopFixture f("FFF", {{1, 2}, {2, 3}, {3, 1}});
  state(f);
  f.group_mass = 1;
  link(f, 1, 2e-3, 0.01, 0.0, 0.0);
  link(f, 2, 1e-3, 0.0, 0.0, 1e-4);
  link(f, 3, 3e-3, 0.0, -0.02, 0.0);
  f.block_mass(1) = 0.0;
  for (std::int32_t n = 1; n <= 3; ++n) f.block_mass(1) += f.rho0(n) * f.VOL(n) * 1.001;
  ASSERT_EQ(f.NBLK, 1);
  solve(f);
  double mass = 0.0;
  for (std::int32_t n = 1; n <= 3; ++n) mass += f.VOL(n) * new_density(f, n);
  EXPECT_NEAR(mass / f.block_mass(1), 1.0, 1e-12);
  const std::int32_t last = f.index.row_node(f.index.block_end(1));
  for (std::int32_t n = 1; n <= 3; ++n) {
    if (n != last) {
      EXPECT_NEAR(imbalance(f, n, false), 0.0, 1e-12) << n;
    }
  }
  // Without the group-mass flag every row is the node's own balance.
  f.group_mass = 0;
  f.store.fill(0.0);
  solve(f);
  for (std::int32_t n = 1; n <= 3; ++n) EXPECT_NEAR(imbalance(f, n, true), 0.0, 1e-12) << n;
}

TEST_F(PressureEquation, BlockWithAFixedPressureKeepsItsNodeRows) {
  // Two blocks under group mass: 1 - 2 with an R node, 3 - 4 closed.
  FluidLoopFixture f("RFFF", {{1, 2}, {3, 4}});
  state(f);
  f.group_mass = 1;
  link(f, 1, 2e-3, 0.01, 0.0, 0.0);
  link(f, 2, 1e-3, 0.0, 0.0, 0.0);
  f.CMP(2) = 1e-5;
  f.FM(2) = 1e-3;
  f.block_mass(2) = 0.5;
  ASSERT_EQ(f.NBLK, 2);
  solve(f);
  EXPECT_NEAR(imbalance(f, 2, false), 0.0, 1e-12);
  const std::int32_t last = f.index.row_node(f.index.block_end(2));
  const std::int32_t other = last == 3 ? 4 : 3;
  EXPECT_NEAR(f.VOL(3) * new_density(f, 3) + f.VOL(4) * new_density(f, 4), 0.5, 1e-12);
  EXPECT_NEAR(imbalance(f, other, false), 0.0, 1e-12);
}

}  // namespace
}  // namespace tna
