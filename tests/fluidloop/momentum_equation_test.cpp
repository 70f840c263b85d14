#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluid_loop_fixture.h"
#include "fluidloop/momentum_equation.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/control_constants.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;

constexpr double kPi = 3.14159265358979323846;

class MomentumEquation : public testing::ReportedMessages {
 protected:
  void SetUp() override {
    ReportedMessages::SetUp();
    GLOR.DTIMEU = 0.5;
    GLOR.GRAVZ = 0.0;
    GLOR.MINDP = 1e-6;
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
  }

  // Two air nodes of a 4 mm pipe, 0.25 m each, at 1 bar and 300 K, joined by
  // link 1 with GP 1E12 and a flow of M kg/s.
  static void pipe(FluidLoopFixture& f, double M) {
    const double D = 4e-3, A = kPi * D * D / 4.0;
    for (std::int32_t n = 1; n <= f.NF; ++n) {
      f.P(n) = 1e5;
      f.T(n) = 300.0;
      f.VQ(n) = 1.0;
      f.rho(n) = f.rho0(n) = XRHO(1e5, 300.0, 1.0, FTYPEI("AIR"), 0);
      f.FD(n) = D;
      f.FLA(n) = A;
      f.FL(n) = 0.25;
      f.VOL(n) = A * 0.25;
      f.FF(n) = 1e-6;
    }
    for (std::int32_t k = 1; k <= f.NM; ++k) {
      f.GP(k) = 1e12;
      f.M(k) = f.M0(k) = M;
    }
  }
};

TEST_F(MomentumEquation, LaminarPipeLinkFollowsHagenPoiseuille) {
  // Without inertia (group mass) the link's resistance is that of a 0.25 m
  // pipe (half of each node): 128 mu L / (pi rho D^4), plus the fitting loss
  // (far below it: the secant of losses so nearly linear in M is kept).
  FluidLoopFixture f("FF", {{1, 2}});
  pipe(f, 7.89e-5);
  f.group_mass = 1;
  FCMOMK(f.net(), f.work());
  const double mu = XVISC(1e5, 300.0, 1.0, FTYPEI("AIR"), 0), rho = f.rho(1), D = 4e-3, A = f.FLA(1);
  ASSERT_LT(4.0 * 7.89e-5 / (kPi * D * mu), 2000.0);  // laminar
  const double K = 128.0 * mu * 0.25 / (kPi * rho * std::pow(D, 4)) + 0.5 * 7.89e-5 / (1e12 * rho * A * A);
  EXPECT_EQ(f.link_flag(1), 1);
  EXPECT_NEAR(f.kp(1) * K, 1.0, 1e-12);
  // Equal ends at equal height: the density terms are the momentum flux
  // +-Qv^2 / A^2 alone and no pressure source acts.
  const double Qv = 7.89e-5 / rho;
  EXPECT_NEAR(f.k1(1) / f.kp(1), -Qv * Qv / (A * A), 1e-15);
  EXPECT_NEAR(f.k2(1) / f.kp(1), Qv * Qv / (A * A), 1e-15);
  EXPECT_EQ(f.k0(1), 0.0);
  // With inertia and storage (no group mass): K gains I / dt, W0 the old
  // momentum I M_old / dt less the old densities' share of the flow.
  f.group_mass = 0;
  FCMOMK(f.net(), f.work());
  const double I = 0.25 / A, dt = 0.5;
  EXPECT_NEAR(f.kp(1) * (K + I / dt), 1.0, 1e-12);
  const double W0 = I * 7.89e-5 / dt - (Qv / dt) * 2.0 * rho * 0.25 / A;
  EXPECT_NEAR(f.k0(1) / f.kp(1), W0, 1e-12 * std::fabs(W0));
  EXPECT_NEAR(f.k1(1) / f.kp(1), (f.VOL(1) / dt - Qv) * Qv / (A * A), 1e-12);
  expect_none();
}

TEST_F(MomentumEquation, FittingLossEntersByItsSlope) {
  // A fitting loss far above the laminar friction (GP 1e-6): its drop Kgp M
  // grows as M^2, so the link's K takes its slope 2 Kgp and the drive the
  // other half of its drop at M0, Kgp M0; at M0 the equation still gives the
  // secant's answer, (P1 - P2 + W) / K.
  FluidLoopFixture f("FF", {{1, 2}});
  pipe(f, 7.89e-5);
  f.GP(1) = 1e-6;
  f.group_mass = 1;
  FCMOMK(f.net(), f.work());
  const double mu = XVISC(1e5, 300.0, 1.0, FTYPEI("AIR"), 0), rho = f.rho(1), D = 4e-3, A = f.FLA(1);
  const double Kgp = 0.5 * 7.89e-5 / (1e-6 * rho * A * A);
  const double K = 128.0 * mu * 0.25 / (kPi * rho * std::pow(D, 4)) + Kgp;
  ASSERT_GT(Kgp, 1e3 * (K - Kgp));
  EXPECT_EQ(f.link_flag(1), 1);
  EXPECT_NEAR(f.kp(1) * (K + Kgp), 1.0, 1e-12);
  EXPECT_NEAR(f.k0(1) / f.kp(1), Kgp * 7.89e-5, 1e-12 * Kgp * 7.89e-5);
  // Under the drop the link takes at M0 (equal ends: no momentum-flux
  // drive) the equation gives M0 back.
  EXPECT_NEAR(f.k0(1) + f.k1(1) * rho + f.kp(1) * K * 7.89e-5 + f.k2(1) * rho, 7.89e-5, 1e-12 * 7.89e-5);
}

TEST_F(MomentumEquation, StaticColumnBalancesTheHeadBetweenTheNodeCentres) {
  // Without inertia (group mass) a link without flow is indeterminate and
  // keeps the unscaled relation: zero flow needs P1 - P2 = GRAVZ x 5 x
  // (rho1 + rho2) between z 0 and z 10. With inertia it is determined by
  // I / dt, and the same head gives it zero flow.
  FluidLoopFixture f("RF", {{1, 2}});
  pipe(f, 0.0);
  GLOR.GRAVZ = 9.80665;
  f.FL(1) = f.FL(2) = 1.0;
  f.FZ(2) = 10.0;
  f.rho(2) = 1.1;
  const double dP = 9.80665 * 5.0 * (f.rho(1) + f.rho(2));
  f.group_mass = 1;
  FCMOMK(f.net(), f.work());
  EXPECT_EQ(f.link_flag(1), -1);
  EXPECT_EQ(f.kp(1), 1.0);
  EXPECT_NEAR(f.k0(1) + f.k1(1) * f.rho(1) + dP + f.k2(1) * f.rho(2), 0.0, 1e-12);
  f.group_mass = 0;
  FCMOMK(f.net(), f.work());
  EXPECT_EQ(f.link_flag(1), 1);
  EXPECT_GT(f.kp(1), 0.0);
  EXPECT_NEAR(f.k0(1) + f.k1(1) * f.rho(1) + f.kp(1) * dP + f.k2(1) * f.rho(2), 0.0, 1e-12);
}

TEST_F(MomentumEquation, ClosedInactiveAndFlowlessLinks) {
  // Link 1 closed (GP 0), link 2 inactive, link 3 without flow, link 4 with.
  FluidLoopFixture f("FFFF", {{1, 2}, {2, 3}, {3, 4}, {1, 4}});
  pipe(f, 1e-5);
  f.GP(1) = 0.0;
  f.link_status(2) = "I";
  f.link_flag(2) = 7;
  f.k0(2) = 3.0;
  f.M(3) = 0.0;
  f.group_mass = 1;  // no inertia: a flowless link is indeterminate
  FCMOMK(f.net(), f.work());
  EXPECT_EQ(f.link_flag(1), 0);
  EXPECT_EQ(f.link_flag(2), 7);
  for (std::int32_t k : {1, 2}) {
    EXPECT_EQ(f.kp(k), 0.0);
    EXPECT_EQ(f.k1(k), 0.0);
    EXPECT_EQ(f.k2(k), 0.0);
    EXPECT_EQ(f.k0(k), 0.0);
  }
  EXPECT_EQ(f.link_flag(3), -1);
  EXPECT_EQ(f.kp(3), 1.0);
  EXPECT_EQ(f.link_flag(4), 1);
  EXPECT_TRUE(std::isfinite(f.kp(4)));
  // With inertia the flowless link is determined: kp = dt / I.
  f.group_mass = 0;
  FCMOMK(f.net(), f.work());
  EXPECT_EQ(f.link_flag(3), 1);
  EXPECT_NEAR(f.kp(3) * 0.5 * (f.FL(3) / f.FLA(3) + f.FL(4) / f.FLA(4)) / GLOR.DTIMEU, 1.0, 1e-12);
}

TEST_F(MomentumEquation, LinkWithFrictionKeepsItsBalanceBelowMINDP) {
  // Without inertia (group mass), at 1e-12 kg/s the laminar pipe's drop,
  // 128 mu L / (pi rho D^4) M, is some 6e-7 Pa, below MINDP 1e-6 Pa: its
  // friction still resists at that flow, so it takes its momentum equation
  // at the laminar conductance. A smooth wall (no friction, only the fitting
  // loss, which vanishes with the flow) and a link at rest are left to
  // continuity.
  struct Case {
    const char* what;
    double eps, M;
    std::int32_t flag;
  };
  const Case cases[] = {{"rough walls", 1e-6, 1e-12, 1},
                        {"rough walls at rest", 1e-6, 0.0, -1},
                        {"smooth walls", 0.0, 1e-12, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FluidLoopFixture f("FF", {{1, 2}});
    pipe(f, c.M);
    f.FF(1) = f.FF(2) = c.eps;
    f.group_mass = 1;
    FCMOMK(f.net(), f.work());
    const double mu = XVISC(1e5, 300.0, 1.0, FTYPEI("AIR"), 0), rho = f.rho(1), D = 4e-3;
    const double K = 128.0 * mu * 0.25 / (kPi * rho * std::pow(D, 4));
    ASSERT_LT(K * 1e-12, GLOR.MINDP);
    EXPECT_EQ(f.link_flag(1), c.flag);
    EXPECT_NEAR(f.kp(1) * K, c.flag == 1 ? 1.0 : K, 1e-9 * K);
  }
}

TEST_F(MomentumEquation, SmoothEndsWithoutDiameterAddNoFriction) {
  // Reservoir ends often carry no diameter and no roughness: they add no
  // friction rather than 0 / 0.
  FluidLoopFixture f("RF", {{1, 2}});
  pipe(f, 1e-4);
  f.group_mass = 1;
  f.FD(1) = 0.0;
  f.FF(1) = 0.0;
  FCMOMK(f.net(), f.work());
  const double mu = XVISC(1e5, 300.0, 1.0, FTYPEI("AIR"), 0), rho = f.rho(1), D = 4e-3, A = f.FLA(1);
  const double K = 64.0 * mu * 0.25 / (kPi * rho * std::pow(D, 4)) + 0.5 * 1e-4 / (1e12 * rho * A * A);
  EXPECT_NEAR(f.kp(1) * K, 1.0, 1e-12);
}

TEST_F(MomentumEquation, StorageTermsFollowTheEndStatus) {
  // An H end adds no inertia and no density change; a Q end (no source)
  // keeps its momentum flux but drops its density-change term.
  const double dt = 0.5;
  FluidLoopFixture ref("FF", {{1, 2}});
  pipe(ref, 5e-5);
  FCMOMK(ref.net(), ref.work());
  const double A = ref.FLA(1), Qv = 5e-5 / ref.rho(1);
  FluidLoopFixture h("FH", {{1, 2}});
  pipe(h, 5e-5);
  FCMOMK(h.net(), h.work());
  EXPECT_NEAR(1.0 / h.kp(1), 1.0 / ref.kp(1) - 0.5 * 0.25 / A / dt, 1e-9 / ref.kp(1));
  EXPECT_NEAR(h.k2(1) / h.kp(1), ref.k2(1) / ref.kp(1) - ref.VOL(2) / dt * Qv / (A * A), 1e-12);
  FluidLoopFixture q("FQ", {{1, 2}});
  pipe(q, 5e-5);
  FCMOMK(q.net(), q.work());
  EXPECT_NEAR(1.0 / q.kp(1), 1.0 / ref.kp(1), 1e-12 / ref.kp(1));
  EXPECT_NEAR(q.k2(1) / q.kp(1), ref.k2(1) / ref.kp(1) - ref.VOL(2) / dt * Qv / (A * A), 1e-12);
}

TEST_F(MomentumEquation, FreeEndsKeepTheirConductanceAtFlowsAboveSonic) {
  // A guessed air flow of about twice the speed of sound in a 4 mm pipe
  // (group mass): the momentum flux's density term, through drho/dP =
  // 1 / (R T), would take the pressure rows' conductance of each free end,
  // kp (1 + W1 drho/dP) at end 1 and kp (1 - W2 drho/dP) at end 2, through
  // zero. Each free end keeps a twentieth of kp, a held end none of the
  // sort, and at the current densities the link gives the same flow as
  // with the whole term on the coming densities.
  const double drdP = 1.0 / (287.0 * 300.0), M = 1.0e-2;
  struct Case {
    const char* statuses;
    bool free1, free2;
  };
  for (const Case& c : {Case{"FF", true, true}, Case{"RF", false, true}, Case{"FJ", true, false}}) {
    SCOPED_TRACE(c.statuses);
    FluidLoopFixture lagged(c.statuses, {{1, 2}});
    pipe(lagged, M);
    lagged.group_mass = 1;
    FCMOMK(lagged.net(), lagged.work());
    FluidLoopFixture f(c.statuses, {{1, 2}});
    pipe(f, M);
    f.group_mass = 1;
    f.drdP(1) = f.drdP(2) = drdP;
    FCMOMK(f.net(), f.work());
    const double A = f.FLA(1), rho = f.rho(1);
    ASSERT_GT(M / (rho * A * std::sqrt(287.0 * 300.0)), 1.5);
    EXPECT_EQ(f.link_flag(1), 1);
    EXPECT_EQ(f.kp(1), lagged.kp(1));
    const double g1 = f.kp(1) + f.k1(1) * drdP, g2 = f.kp(1) - f.k2(1) * drdP;
    if (c.free1) {
      EXPECT_NEAR(g1, f.kp(1) / 20.0, 1e-12 * f.kp(1));
    } else {
      EXPECT_EQ(f.k1(1), lagged.k1(1));
      EXPECT_LT(g1, 0.0);
    }
    if (c.free2) {
      EXPECT_NEAR(g2, f.kp(1) / 20.0, 1e-12 * f.kp(1));
    } else {
      EXPECT_EQ(f.k2(1), lagged.k2(1));
      EXPECT_LT(g2, 0.0);
    }
    const double flow = f.k0(1) + (f.k1(1) + f.k2(1)) * rho;
    const double whole = lagged.k0(1) + (lagged.k1(1) + lagged.k2(1)) * rho;
    EXPECT_NEAR(flow, whole, 1e-12 * M);
  }
  // Below the speed of sound the whole term stays on the coming densities.
  FluidLoopFixture slow("FF", {{1, 2}}), plain("FF", {{1, 2}});
  for (FluidLoopFixture* f : {&slow, &plain}) {
    pipe(*f, 1.0e-3);
    f->group_mass = 1;
  }
  slow.drdP(1) = slow.drdP(2) = drdP;
  FCMOMK(slow.net(), slow.work());
  FCMOMK(plain.net(), plain.work());
  EXPECT_EQ(slow.k1(1), plain.k1(1));
  EXPECT_EQ(slow.k2(1), plain.k2(1));
  EXPECT_EQ(slow.k0(1), plain.k0(1));
}

TEST_F(MomentumEquation, DensityRiseAtAPlenumRecoversNoPressure) {
  // Link 1 from node 1 into node 2, which a second reservoir (node 3) also
  // feeds through link 2 with the flow `other`. Smooth walls, a fitting loss
  // of GP 1 (group mass), end 2 at 1 kPa below end 1 unless said: the drop
  // link 1 needs at M0 under the ends' densities, (M0 - k0 - k1 rho1 - k2
  // rho2) / kp. Between two ends with length the density change is the
  // momentum flux Qv^2 (rho2 - rho1) / A^2, a recovery where end 2 is
  // denser. Out of a reservoir of no length, whose fluid is held still,
  // into a tee a fifth denser at the lower pressure (cooled by its outflow,
  // faster than either inflow), and into the reservoir as a jet, the link
  // keeps its upstream density and the drop is the fitting loss alone; into
  // an end that has expanded, one above the reservoir's pressure, or one
  // that no other flow enters (a pipe's first node), the density change
  // still counts.
  struct Case {
    double L1, M, ratio, P2, other;
    bool counts;
  };
  for (const Case& c :
       {Case{0.25, 1e-3, 1.2, 0.99e5, 1e-3, true}, Case{0.0, 1e-3, 1.2, 0.99e5, 1e-3, false},
        Case{0.0, 1e-3, 1.2, 0.99e5, 0.0, true}, Case{0.0, 1e-3, 1.2, 0.99e5, -1e-3, true},
        Case{0.0, -1e-3, 1.2, 0.99e5, 0.0, false}, Case{0.0, 1e-3, 0.8, 0.99e5, 1e-3, true},
        Case{0.0, 1e-3, 1.2, 1.01e5, 1e-3, true}}) {
    SCOPED_TRACE(::testing::Message() << "L1 " << c.L1 << ", M " << c.M << ", rho2 / rho1 " << c.ratio << ", P2 "
                                      << c.P2 << ", other inflow " << c.other);
    FluidLoopFixture f("RFR", {{1, 2}, {3, 2}});
    pipe(f, c.M);
    f.group_mass = 1;
    f.FF(1) = f.FF(2) = f.FF(3) = 0.0;
    f.GP(1) = 1.0;
    f.FL(1) = c.L1;
    f.VOL(1) = f.FLA(1) * c.L1;
    f.FL(3) = f.VOL(3) = 0.0;
    f.M(2) = f.M0(2) = c.other;
    f.P(2) = c.P2;
    const double rho1 = f.rho(1), rho2 = c.ratio * rho1, A = f.FLA(1);
    f.rho(2) = f.rho0(2) = rho2;
    FCMOMK(f.net(), f.work());
    ASSERT_EQ(f.link_flag(1), 1);
    const double drop = (c.M - f.k0(1) - f.k1(1) * rho1 - f.k2(1) * rho2) / f.kp(1);
    const double rho_up = c.M > 0.0 ? rho1 : rho2;
    const double loss = c.M * std::fabs(c.M) / (2.0 * rho_up * A * A);
    const double Qv = c.M / (c.L1 == 0.0 ? rho1 : 0.5 * (rho1 + rho2));
    const double expected = c.counts ? loss - Qv * Qv * (rho2 - rho1) / (A * A) : loss;
    EXPECT_NEAR(drop, expected, 1e-9 * std::fabs(loss));
  }
}

TEST_F(MomentumEquation, EvaporativeLinkFlowFollowsTheSaturatedVapourEnthalpy) {
  // Qe evaporates water of enthalpy FE(1) into saturated vapour at node 2.
  FluidLoopFixture f("FF", {{1, 2}});
  const std::int32_t water = FTYPEI("WATER");
  for (std::int32_t n = 1; n <= 2; ++n) {
    f.fluid(n) = "WATER";
    f.P(n) = 1e5;
  }
  f.FE(1) = 4.0e5;
  f.type(1) = 2;
  f.Qe(1) = 5000.0;
  f.M(1) = 1e-3;
  FCMOMK(f.net(), f.work());
  auto flow = [&](double P) { return 5000.0 / (XENTHS(P, XTEMPS(P, water, 0), 1.0, water, 0) - 4.0e5); };
  EXPECT_NEAR(f.k2(1), flow(1e5), 1e-12);
  EXPECT_EQ(f.k1(1), 0.0);
  EXPECT_DOUBLE_EQ(f.k0(1), 1e-3 + 1e5 * f.kp(1));
  // kp is the fall of the flow with P2: -d(flow)/dP, within the consistency
  // of the saturation correlations.
  const double slope = -(flow(1.01e5) - flow(0.99e5)) / 2e3;
  EXPECT_NEAR(f.kp(1) / slope, 1.0, 0.05);
  f.Qe(1) = 0.0;
  FCMOMK(f.net(), f.work());
  EXPECT_EQ(f.kp(1), 0.0);
  EXPECT_EQ(f.k2(1), 0.0);
  EXPECT_EQ(f.k0(1), 0.0);
}

TEST_F(MomentumEquation, SaturatedVapourEnthalpySlopeOfWater) {
  // IAPWS-IF97: dh''/dP along saturation at 1 bar is 0.4418 J/(kg Pa).
  EXPECT_NEAR(LDHSDP(FTYPEI("WATER"), 0, 1e5, 1.0), 0.4418, 0.05 * 0.4418);
}

}  // namespace
}  // namespace tna
