#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluid_loop_fixture.h"
#include "fluidloop/mass_flow_update.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;

TEST(LargestFlowChange, RelativeToTheOldFlowOrToTheNewOneAboveTheFloor) {
  struct Case { double NEW, OLD, change; } cases[] = {
      {3.0, 2.0, 0.5},     // relative to the old flow
      {-1.0, 2.0, 1.5},    // a reversal
      {0.05, 0.0, 0.0},    // 0 to a flow below the floor: no change
      {0.5, 0.0, 1.0},     // 0 to a flow above it: relative to the new flow
      {2.0, 0.05, 0.975},  // an old flow at the floor: relative to the new flow
  };
  for (const auto& c : cases) {
    std::int32_t link = 0;
    double worst = -1.0;
    MFCHK(7, 0.1, c.NEW, c.OLD, link, worst);
    EXPECT_DOUBLE_EQ(worst, c.change) << c.NEW << " " << c.OLD;
    EXPECT_EQ(link, 7);
  }
  // Only a strictly larger change replaces the worst one.
  std::int32_t link = 3;
  double worst = 0.5;
  MFCHK(8, 0.1, 3.0, 2.0, link, worst);
  EXPECT_EQ(link, 3);
}

TEST(LargestFlowChange, AFlowThatIsNotFiniteIsAboveEveryCriterion) {
  const double inf = std::numeric_limits<double>::infinity();
  for (double NEW : {std::nan(""), inf, -inf}) {
    for (double OLD : {0.0, 2.0}) {
      std::int32_t link = 1;
      double worst = 1e30;
      MFCHK(4, 1e-6, NEW, OLD, link, worst);
      EXPECT_EQ(worst, inf) << NEW << " " << OLD;
      EXPECT_EQ(link, 4);
    }
  }
}

TEST(Continuity, SourceAndOtherActiveLinksGiveTheFlowTheLinkMustCarry) {
  // 1 -> 2 (link 1), 3 -> 2 (link 2), 2 -> 4 (link 3), 3 -> 2 (link 4, inactive).
  FluidLoopFixture f("FFFF", {{1, 2}, {3, 2}, {2, 4}, {3, 2}});
  f.M(1) = 5.0;
  f.M(2) = 1.5;
  f.M(3) = 4.0;
  f.M(4) = 100.0;
  f.link_status(4) = "I";
  f.FM(2) = 0.25;
  const LinkFlows flows = f.net().link_flows();
  EXPECT_DOUBLE_EQ(MFCONS(flows, 2, 3), 0.25 + 5.0 + 1.5);  // what link 3 carries away
  EXPECT_DOUBLE_EQ(MFCONS(flows, 2, 1), 0.25 + 1.5 - 4.0);  // link 1 balances with M = -2.25 at end 2
  // With accumulation: VOL (drdh dh + drdP dP) / dt leaves less to carry.
  f.VOL(2) = 2.0;
  f.drdh(2) = 0.5;
  f.drdP(2) = 0.25;
  f.h_trial(2) = 3.0;
  f.h0(2) = 1.0;
  f.P_trial(2) = 10.0;
  f.P0(2) = 6.0;
  EXPECT_DOUBLE_EQ(MFCONT(flows, 2, 3, f.drdh.all(), f.drdP.all(), f.h_trial.all(), f.h0.all(), f.P_trial.all(),
                          f.P0.all(), f.VOL.all(), 4.0),
                   6.75 - 2.0 * (0.5 * 2.0 + 0.25 * 4.0) / 4.0);
}

TEST(Continuity, SubmodelOfAFluidNode) {
  gar_fluidnodemodelnums.allocate(3);
  gar_fluidnodemodelnums(1) = 1;
  gar_fluidnodemodelnums(2) = 4;
  gar_fluidnodemodelnums(3) = 2;
  EXPECT_EQ(SMODND(2), 4);
  EXPECT_EQ(SMODND(3), 2);
  gar_fluidnodemodelnums.deallocate();
}

class MassFlowUpdate : public testing::ReportedMessages {
 protected:
  void SetUp() override {
    ReportedMessages::SetUp();
    GLOR.DAMPM = 0.5;
    GLOR.MINDP = 1e-3;
    GLOR.MINFLO = 1e-6;
    GLOR.DTIMEU = 2.0;
  }
};

TEST_F(MassFlowUpdate, DeterminedAndEvaporativeLinksMoveByDampmSquared) {
  // Links: 1 determined, 2 closed, 3 evaporative, 4 inactive.
  FluidLoopFixture f("RFFR", {{1, 2}, {2, 3}, {3, 4}, {1, 4}});
  for (std::int32_t n = 1; n <= 4; ++n) {
    f.rho(n) = 1.0;
    f.P(n) = f.P_trial(n) = 10.0 * n;
    f.FE(n) = f.h_trial(n) = 5.0;
  }
  f.drdP(1) = 0.01;
  f.drdh(2) = 0.1;
  f.h_trial(2) = 7.0;  // rho'(2) = 1 + 0.1 x 2 = 1.2
  f.P_trial(1) = 12.0;  // rho'(1) = 1 + 0.01 x 2 = 1.02
  f.link_flag(1) = 1;
  f.kp(1) = 0.1;
  f.k0(1) = 1.0;
  f.k1(1) = 2.0;
  f.k2(1) = 3.0;
  f.M(1) = 1.0;
  f.link_flag(2) = 0;
  f.M(2) = 0.4;
  f.type(3) = 2;
  f.k2(3) = 0.3;
  f.M(3) = 0.1;
  f.link_status(4) = "I";
  f.M(4) = 9.0;
  f.link_flag(4) = 1;
  f.k0(4) = 1e6;
  FMCALC(f.net(), f.work());
  const double new1 = 1.0 + 2.0 * 1.02 + 0.1 * (12.0 - 20.0) + 3.0 * 1.2;
  EXPECT_DOUBLE_EQ(f.M(1), 1.0 + 0.25 * (new1 - 1.0));
  EXPECT_EQ(f.M(2), 0.0);
  EXPECT_DOUBLE_EQ(f.M(3), 0.1 + 0.25 * 0.2);
  EXPECT_EQ(f.M(4), 9.0);
  // Link 3 changed by 200 %, link 2 by 100 %, link 1 by (new1 - 1) / 1.
  EXPECT_DOUBLE_EQ(GLOR.RELXMC, std::fabs(new1 - 1.0));
  EXPECT_EQ(GLOI.NRLXMC, 1);
}

TEST_F(MassFlowUpdate, ANewFlowThatIsNotFiniteIsNeverConvergence) {
  FluidLoopFixture f("RR", {{1, 2}});
  f.link_flag(1) = 1;
  f.k0(1) = std::numeric_limits<double>::quiet_NaN();
  f.M(1) = 1.0;
  FMCALC(f.net(), f.work());
  EXPECT_EQ(GLOR.RELXMC, std::numeric_limits<double>::infinity());
  EXPECT_EQ(GLOI.NRLXMC, 1);
  EXPECT_FALSE(converged(GLOR.RELXMC, 1e30));
}

TEST_F(MassFlowUpdate, IndeterminateLinksTakeTheContinuityOfTheirFreeEnds) {
  // A source of 2 kg/s at node 1 drains through two indeterminate links into
  // the R node 3. Each sweep halves the distance to 2: after ten, 2 - 2^-9.
  FluidLoopFixture f("FFR", {{1, 2}, {2, 3}});
  f.FM(1) = 2.0;
  f.link_flag(1) = f.link_flag(2) = -1;
  f.kp(1) = f.kp(2) = 1.0;
  for (int group_mass : {1, 0}) {  // no density change: the same either way
    f.group_mass = group_mass;
    f.M(1) = f.M(2) = 0.0;
    FMCALC(f.net(), f.work());
    EXPECT_EQ(f.M(1), 2.0 - std::ldexp(1.0, -9));
    EXPECT_EQ(f.M(2), 2.0 - std::ldexp(1.0, -9));
    // Sweep 10 moved link 1 from 2 - 2^-8: a change of 2^-9 / (2 - 2^-8).
    EXPECT_DOUBLE_EQ(GLOR.RELXMC, std::ldexp(1.0, -9) / (2.0 - std::ldexp(1.0, -8)));
    EXPECT_EQ(GLOI.NRLXMC, 1);
  }
  // Without the group-mass flag node 2's mass gain enters: it takes up
  // VOL drdP (P' - P0) / dt = 1 x 0.5 x 2 / 2 = 0.5 kg/s of the flow, and the
  // sweeps approach M1 = 2, M2 = 1.5, from 0 as 2 - 0.75 x 2^(1-n).
  f.group_mass = 0;
  f.drdP(2) = 0.5;
  for (std::int32_t n = 1; n <= 3; ++n) f.P_trial(n) = f.P(n) = 2.0;
  f.M(1) = f.M(2) = 0.0;
  FMCALC(f.net(), f.work());
  EXPECT_DOUBLE_EQ(f.M(1), 2.0 - 0.75 * std::ldexp(1.0, -9));
  EXPECT_DOUBLE_EQ(f.M(2), f.M(1) - 0.5);
}

TEST_F(MassFlowUpdate, IndeterminateLinkCarriesWhatAShrinkingNodePushesOut) {
  // Node 1 (density 2, VOL 2) shrinks by 0.5 m3/s into the R node 2 through
  // an indeterminate link: continuity asks 0.5 x 2 = 1 kg/s of it, less what
  // its compliance takes up as its pressure rises by 1 over the step of 2,
  // 0.1 x 2 x 2 x 1 / 2 = 0.2 kg/s. With or without the group-mass flag alike.
  FluidLoopFixture f("FR", {{1, 2}});
  f.link_flag(1) = -1;
  f.kp(1) = 1.0;
  f.rho(1) = f.rho0(1) = 2.0;
  f.VOL(1) = 2.0;
  f.VDT(1) = -0.5;
  for (int group_mass : {1, 0}) {
    f.group_mass = group_mass;
    f.CMP(1) = 0.0;
    f.M(1) = 0.0;
    FMCALC(f.net(), f.work());
    EXPECT_DOUBLE_EQ(f.M(1), 1.0);
    f.CMP(1) = 0.1;
    f.P0(1) = 3.0;
    f.P(1) = f.P_trial(1) = f.P_trial(2) = 4.0;  // no pressure residual
    FMCALC(f.net(), f.work());
    EXPECT_DOUBLE_EQ(f.M(1), 0.8);
    f.P0(1) = f.P(1) = f.P_trial(1) = f.P_trial(2) = 0.0;
  }
}

TEST_F(MassFlowUpdate, IndeterminateLinkBetweenFixedPressuresFollowsItsResidual) {
  FluidLoopFixture f("RJ", {{1, 2}});
  f.link_flag(1) = -1;
  f.kp(1) = 1.0;
  f.M(1) = 0.7;
  f.P_trial(1) = f.P_trial(2) = 5.0;
  f.k0(1) = 0.5e-3;  // |y| below MINDP: the flow stays
  FMCALC(f.net(), f.work());
  EXPECT_EQ(f.M(1), 0.7);
  EXPECT_EQ(GLOR.RELXMC, 0.0);
  f.k0(1) = -0.0;
  f.P_trial(1) = 3.0;  // y = -2: the sweeps set -1E10, the final pass moves half way on
  FMCALC(f.net(), f.work());
  const double target = (1.0 + (2.0 - 1e-3) / 1000.0) * -1.0E10;
  EXPECT_DOUBLE_EQ(f.M(1), -1.0E10 + 0.5 * (target + 1.0E10));
  EXPECT_EQ(GLOI.NRLXMC, 1);
}

TEST_F(MassFlowUpdate, IndeterminateLinkBelowTheFloorIsPushedTowardsAHundredFloors) {
  // A dead-end node 2 behind an R node: continuity gives no flow, but the
  // pressures differ by 1, so the final pass moves towards 100 x MINFLO.
  FluidLoopFixture f("RF", {{1, 2}});
  f.link_flag(1) = -1;
  f.kp(1) = 1.0;
  f.P_trial(1) = 1.0;
  f.M(1) = 0.3;
  FMCALC(f.net(), f.work());
  EXPECT_DOUBLE_EQ(f.M(1), 0.5 * 100.0 * 1e-6);
  f.P_trial(1) = -1.0;
  f.M(1) = -0.0;
  FMCALC(f.net(), f.work());
  EXPECT_DOUBLE_EQ(f.M(1), 0.5 * 100.0 * 1e-6);  // the sign of the flow, not of y
}

}  // namespace
}  // namespace tna
