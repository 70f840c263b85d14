#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "fluidloop/link_friction.h"

namespace tna {
namespace {

// Fanning factor at Reynolds number Re for A = D = MU = 1 (Re = |M|).
double fanning(double Re, double eps_over_d) {
  double F = -1.0;
  FLFRLS(1.0, 1.0, Re, eps_over_d, 1.0, F);
  return F;
}

// Colebrook-White Darcy factor, solved by fixed point.
double colebrook(double Re, double rel) {
  double f = 0.02;
  for (int k = 0; k < 200; ++k) {
    const double r = -2.0 * std::log10(rel / 3.7 + 2.51 / (Re * std::sqrt(f)));
    f = 1.0 / (r * r);
  }
  return f;
}

TEST(LinkFriction, LaminarBelowTwoThousandAndStraightBlendToFourThousand) {
  EXPECT_DOUBLE_EQ(fanning(1999.9, 1e-3), 16.0 / 1999.9);
  EXPECT_EQ(fanning(2000.0, 1e-3), 0.008);
  const double at4000 = fanning(4000.0, 1e-3);
  EXPECT_DOUBLE_EQ(fanning(3000.0, 1e-3), 0.5 * (0.008 + at4000));
  // At 4000 the blend is no longer applied: the value is the rough-pipe form
  // with a = 3.117, which takes the correction 0.044.
  const double a = std::log10(4000.0 / 5.02) + 1e-3 * 4000.0 / 18.57;
  const double s = std::log10(4000.0 / (5.02 * a)) + 0.044;
  EXPECT_DOUBLE_EQ(at4000, 1.0 / (16.0 * s * s));
}

TEST(LinkFriction, TurbulentFactorFollowsColebrook) {
  struct Case { double Re, rel, tolerance; } cases[] = {{1e5, 1e-3, 0.005}, {1e6, 1e-4, 0.01}};
  for (const auto& c : cases) {
    const double darcy = 4.0 * fanning(c.Re, c.rel);
    EXPECT_NEAR(darcy / colebrook(c.Re, c.rel), 1.0, c.tolerance) << c.Re;
  }
  EXPECT_NEAR(colebrook(1e5, 1e-3), 0.02217, 5e-5);
  EXPECT_NEAR(colebrook(1e6, 1e-4), 0.01344, 5e-5);
}

TEST(LinkFriction, SmoothWallHasNoFrictionAndZeroFlowKeepsTheFactor) {
  for (double M : {0.0, 10.0, -1e5}) {
    double F = 0.3;
    FLFRLS(0.1, 0.2, M, 0.0, 1e-3, F);
    EXPECT_EQ(F, 0.0) << M;
  }
  double F = 0.3;
  FLFRLS(0.1, 0.2, 0.0, 1e-5, 1e-3, F);
  EXPECT_EQ(F, 0.3);
  // A reversed flow has the friction of the forward one.
  EXPECT_EQ(fanning(-1e5, 1e-3), fanning(1e5, 1e-3));
}

TEST(LinkFriction, RoughnessCorrectionTakesTheFirstRowThatHolds) {
  const double up = std::nextafter(2.0, 3.0);
  struct Case { double a, corr; } cases[] = {
      {-5.0, 0.057}, {2.0, 0.057},  {up, 0.044},      {10.0, 0.044}, {20.0, 0.029},   {40.0, 0.018},
      {40.5, 0.0087}, {100.0, 0.0087}, {1000.0, 0.0013}, {1000.5, 0.00008}, {1e30, 0.00008}};
  for (const auto& c : cases) EXPECT_EQ(friction_correction(c.a), c.corr) << c.a;
}

// The row an end's factor takes its correction from: none without a rough
// wall, a flow or turbulence; the transition takes the row of Re 4000; at
// a = 10 the row (and the factor) changes from 0.044 to 0.029.
TEST(LinkFriction, CorrectionRowOfAnEndFollowsItsParameter) {
  // A = D = MU = 1: Re = |M|. EPS puts a at 10 for Re 1e5.
  const double eps = (10.0 - std::log10(1.0e5 / 5.02)) * 18.57 / 1.0e5;
  const double below = 1.0e5 * (1.0 - 1.0e-6), above = 1.0e5 * (1.0 + 1.0e-6);
  EXPECT_EQ(friction_correction_row(1.0, 1.0, above, 0.0, 1.0), 0);
  EXPECT_EQ(friction_correction_row(1.0, 1.0, 0.0, eps, 1.0), 0);
  EXPECT_EQ(friction_correction_row(1.0, 1.0, 1999.0, eps, 1.0), 0);
  EXPECT_EQ(friction_correction_row(1.0, 1.0, 3000.0, 1.0e-9, 1.0), 2);  // a of Re 4000: 2.9
  EXPECT_EQ(friction_correction_row(1.0, 1.0, 3000.0, 1.0e-9, 1.0),
            friction_correction_row(1.0, 1.0, 4000.0, 1.0e-9, 1.0));
  const std::int32_t r_below = friction_correction_row(1.0, 1.0, -below, eps, 1.0);
  const std::int32_t r_above = friction_correction_row(1.0, 1.0, above, eps, 1.0);
  EXPECT_EQ(r_below, 2);
  EXPECT_EQ(r_above, 3);
  EXPECT_EQ(friction_correction_of_row(r_below), 0.044);
  EXPECT_EQ(friction_correction_of_row(r_above), 0.029);
  EXPECT_EQ(friction_correction_edge(r_above, r_below), 10.0);
  // The factor FLFRLS gives jumps there by the change of the correction.
  double f_below = 0.0, f_above = 0.0;
  FLFRLS(1.0, 1.0, below, eps, 1.0, f_below);
  FLFRLS(1.0, 1.0, above, eps, 1.0, f_above);
  EXPECT_GT(f_above, 1.005 * f_below);
}

// The Reynolds number at which a wall's a reaches a row's edge, and the
// factor either row gives there: FLFRLS just below and just above that
// Reynolds number (A = D = MU = 1: Re = |M|). An edge a wall passes below
// Re 4000 (a of the transition) has none.
TEST(LinkFriction, EdgeReynoldsNumberAndTheFactorsOfTheRowsAtIt) {
  struct Case {
    double eps, edge;
    std::int32_t below;
  } cases[] = {{1.0e-9, 10.0, 2}, {1.0e-4, 10.0, 2}, {2.0e-4, 20.0, 3}, {1.0e-3, 40.0, 4}, {1.0e-2, 100.0, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    const double Re = friction_edge_reynolds(1.0, c.eps, c.edge);
    ASSERT_GT(Re, 4000.0);
    EXPECT_NEAR(std::log10(Re / 5.02) + c.eps * Re / 18.57, c.edge, 1.0e-12 * c.edge);
    EXPECT_EQ(friction_correction_row(1.0, 1.0, Re, c.eps, 1.0), c.below);
    EXPECT_EQ(friction_correction_row(1.0, 1.0, Re * (1.0 + 1.0e-9), c.eps, 1.0), c.below + 1);
    double f_below = 0.0, f_above = 0.0;
    FLFRLS(1.0, 1.0, Re, c.eps, 1.0, f_below);
    FLFRLS(1.0, 1.0, Re * (1.0 + 1.0e-12), c.eps, 1.0, f_above);
    EXPECT_NEAR(friction_factor_of_row(Re, 1.0, c.eps, c.below), f_below, 1.0e-12 * f_below);
    EXPECT_NEAR(friction_factor_of_row(Re, 1.0, c.eps, c.below + 1), f_above, 1.0e-9 * f_above);
  }
  EXPECT_EQ(friction_edge_reynolds(1.0, 1.0e-9, 2.0), 0.0);  // a is 2.9 at Re 4000
  EXPECT_EQ(friction_edge_reynolds(1.0, 0.0, 10.0), 0.0);    // a smooth wall
}

// Fluid nodes joined only by mass-flow links, node after node: the link
// section, then three empty conductor sections.
struct Loop {
  std::int32_t NF;
  Array1<double> M, FM;
  Array1<std::int32_t> ends, fpcs, fheads;
  Array1<Text<1>> link_status, node_status, thermal{1};
  Loop(std::int32_t nf, const std::vector<std::pair<int, int>>& links, const std::string& statuses)
      : NF(nf), M(static_cast<std::int64_t>(links.size())), FM(nf), ends(2 * static_cast<std::int64_t>(links.size())),
        fheads(nf), link_status(static_cast<std::int64_t>(links.size())), node_status(nf) {
    std::vector<std::int32_t> words;
    for (int n = 1; n <= nf; ++n) {
      fheads(n) = static_cast<std::int32_t>(words.size()) + 1;
      for (std::size_t l = 0; l < links.size(); ++l) {
        const int k = static_cast<int>(l) + 1;
        if (links[l].first == n) words.insert(words.end(), {links[l].second, k});
        if (links[l].second == n) words.insert(words.end(), {links[l].first, k});
      }
      words.insert(words.end(), {0, 0, 0, 0});
      node_status(n) = std::string(1, statuses[static_cast<std::size_t>(n) - 1]);
    }
    fpcs.allocate(static_cast<std::int64_t>(words.size()));
    for (std::size_t p = 0; p < words.size(); ++p) fpcs(static_cast<std::int64_t>(p) + 1) = words[p];
    for (std::size_t l = 0; l < links.size(); ++l) {
      const auto k = static_cast<std::int64_t>(l) + 1;
      ends(2 * k - 1) = links[l].first;
      ends(2 * k) = links[l].second;
      link_status(k) = "A";
    }
  }
  LinkFlows view() {
    return {M.all(), ends.all(), link_status.all(), node_status.all(), FM.all(), fpcs.all(), fheads.all(), thermal.all()};
  }
};

TEST(ArrivingFlow, CountsActiveLinksAtTheEndTheReferenceFlowPointsTo) {
  // 1 -> 2 (link 1), 2 -> 3 (link 2), 4 -> 2 (link 3, inactive), 2 -> 4 (link 4).
  Loop loop(4, {{1, 2}, {2, 3}, {4, 2}, {2, 4}}, "DDDD");
  loop.M(1) = 3.0;
  loop.M(2) = 2.0;
  loop.M(3) = 7.0;
  loop.M(4) = -1.5;
  loop.link_status(3) = "I";
  loop.link_status(4) = "P";
  double G = 0.0;
  SGFLIN(loop.view(), 2, 2, G);  // M(2) > 0: links ending at 2
  EXPECT_EQ(G, 3.0);
  loop.M(2) = 0.0;  // not positive: minus the links starting at 2
  SGFLIN(loop.view(), 2, 2, G);
  EXPECT_EQ(G, 0.0 - 0.0 + 1.5);
}

TEST(MomentumFlux, EndFlowsByTheStatusesOfTheEnds) {
  // Chain 1 -> 2 -> 3 -> 4; link 2 is the link under study.
  const double A1 = 0.5, A2 = 0.25, rho1 = 1000.0, rho2 = 800.0;
  struct Case {
    std::string statuses;
    double M2, M3, G1, G2;
  } cases[] = {
      {"DQSD", 4.0, 5.0, 0.0, 0.0},                // Q then S: nothing at end 1
      {"DSQD", 4.0, 5.0, 0.0, 0.0},                // S then Q: nothing at end 2
      {"DQQD", 4.0, 5.0, 3.0 + 0.5, 4.0 + 0.25},   // arriving flow at N1, own flow at N2
      {"DDQD", 4.0, 5.0, 0.0, 4.0 + 0.25},
      {"DQDD", 4.0, 5.0, 3.0 + 0.5, 0.0},          // other link 1 arrives at node 2
      {"SQDD", 4.0, 5.0, 0.5, 0.0},                // its far end is S and no link is left
      {"DQQD", -4.0, -5.0, -4.0 + 0.5, 5.0 + 0.25},
      {"DQDD", -4.0, -5.0, -4.0 + 0.5, 0.0},
      {"DDQD", -4.0, -5.0, 0.0, -5.0 + 0.25},      // other link 3 starts at node 3, flowing back
      {"DDQD", -4.0, 5.0, 0.0, 0.25},              // other link 3 leaves node 3: source alone
      {"DSQD", -4.0, -5.0, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    Loop loop(4, {{1, 2}, {2, 3}, {3, 4}}, c.statuses);
    loop.M(1) = 3.0;
    loop.M(2) = c.M2;
    loop.M(3) = c.M3;
    loop.FM(2) = 0.5;
    loop.FM(3) = 0.25;
    double mf1 = -1.0, mf2 = -1.0;
    if (c.M2 >= 0.0) SMFLX1(loop.view(), 2, 2, 3, A1, A2, rho1, rho2, mf1, mf2);
    else SMFLX2(loop.view(), 2, 2, 3, A1, A2, rho1, rho2, mf1, mf2);
    EXPECT_DOUBLE_EQ(mf1, c.G1 / (rho1 * A1 * A1)) << c.statuses << " " << c.M2;
    EXPECT_DOUBLE_EQ(mf2, c.G2 / (rho2 * A2 * A2)) << c.statuses << " " << c.M2;
  }
}

TEST(MomentumFlux, QNodeWithASingleLinkTakesOnlyItsSource) {
  Loop loop(2, {{1, 2}}, "QD");
  loop.M(1) = 2.0;
  loop.FM(1) = 0.75;
  double mf1 = 0.0, mf2 = 0.0;
  SMFLX1(loop.view(), 1, 1, 2, 1.0, 1.0, 1.0, 1.0, mf1, mf2);
  EXPECT_EQ(mf1, 0.75);
  EXPECT_EQ(mf2, 0.0);
  loop.FM(1) = std::numeric_limits<double>::quiet_NaN();  // not a positive source
  SMFLX1(loop.view(), 1, 1, 2, 1.0, 1.0, 1.0, 1.0, mf1, mf2);
  EXPECT_EQ(mf1, 0.0);
}

}  // namespace
}  // namespace tna
