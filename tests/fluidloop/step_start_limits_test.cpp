#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluidloop/step_start_limits.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::FluidLoopModel;

constexpr double kStefan = 5.670374419e-8;

double air(double (*property)(double, double, double, std::int32_t, std::int32_t), std::int32_t i) {
  return property(gar_fluidnodepressures(i), gar_fluidnodetemps(i), gar_fluidnodevapourqualities(i), FTYPEI("AIR"),
                  FLAGS.NumThermalNodes + i);
}

class StepStartLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::set_hydraulic_constants();
    GLOR.STEFAN = kStefan;
    GLOR.DTCOUR = 7.0;
    GLOR.FCSGMN = 3.0;
    GLOI.NCSGMN = 99;
    GLOI.FNCSGM = 98;
    GLOI.SUMFLL = 5;
    variables1_ = 0;
    testing::test_blocks().variables1 = [this] { ++variables1_; };
  }
  void TearDown() override { testing::reset_run_state(); }

  // The fluid-loop work space of a built network, as the frame lays it out.
  struct Work {
    testing::OrderedFluidNodes x;
    Array1<std::int32_t> modes{FLAGS.NumMassFlowLinks};
    HydraulicLoopState hydraulics;
    StepStartArrays arrays() { return {x.view(), x.E, modes.all(), &hydraulics}; }
  };
  // Runs CSGHYD or FFCSGM and checks that the dynamic core is given back.
  void run(bool fltmts, const char* node_kinds) {
    Work work;
    const std::int32_t real = FLAGS.NextFreeRealCore, integer = FLAGS.NextFreeIntegerCore;
    std::int32_t failure = -1;
    if (fltmts) {
      CSGHYD(work.arrays(), node_kinds, failure);
    } else {
      FFCSGM(work.arrays(), node_kinds, failure);
    }
    EXPECT_EQ(FLAGS.NextFreeRealCore, real);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, integer);
    failure_ = failure;
  }

  int variables1_ = 0;
  std::int32_t failure_ = -1;
};

// Thermal nodes 1 and 2 share the smallest C / G (the first keeps it), an
// arithmetic node and a boundary node take no part; no hydraulic solution
// runs and the fluid limits are left as they were.
TEST_F(StepStartLimitsTest, ThermalOnlyModelSetsTheThermalLimitOnly) {
  for (const bool fltmts : {true, false}) {
    SCOPED_TRACE(fltmts ? "CSGHYD" : "FFCSGM");
    testing::reset_run_state();
    SetUp();
    FluidLoopModel net;
    net.thermal_node('D', 20.0, 10.0);
    net.thermal_node('D', 20.0, 20.0);
    net.thermal_node('B', 0.0, 0.0);
    net.thermal_node('D', 20.0, 0.0);
    net.thermal_node('D', 20.0, 60.0);
    net.conductor(FluidLoopModel::GL, testing::thermal(1), testing::thermal(3), 2.0);
    net.conductor(FluidLoopModel::GL, testing::thermal(2), testing::thermal(3), 4.0);
    net.conductor(FluidLoopModel::GL, testing::thermal(4), testing::thermal(3), 0.1);
    net.conductor(FluidLoopModel::GL, testing::thermal(5), testing::thermal(3), 1.0);
    net.conductor(FluidLoopModel::GL, testing::thermal(5), testing::thermal(1), 1.0, 'I');
    net.build();
    run(fltmts, "YN");
    EXPECT_EQ(GLOR.CSGMIN, 5.0);
    EXPECT_EQ(GLOI.NCSGMN, 1);
    EXPECT_EQ(GLOR.FCSGMN, fltmts ? 1.0e38 : 3.0);
    EXPECT_EQ(GLOI.FNCSGM, 98);
    EXPECT_EQ(GLOR.DTCOUR, 7.0);
    EXPECT_EQ(GLOI.SUMFLL, 5);
    EXPECT_EQ(variables1_, 0);
  }
}

// Fluid nodes without links: no hydraulic solution and no Courant limit.
// FLTNTF's first step follows FFCSGM's limit, so the fluid node's storage
// ratio (below the wall's 5 s) enters it as with links; FLTMTS's separate
// fluid limit is left alone.
TEST_F(StepStartLimitsTest, FluidNodesWithoutLinksEnterTheSharedLimitOnly) {
  for (const bool fltmts : {true, false}) {
    SCOPED_TRACE(fltmts ? "CSGHYD" : "FFCSGM");
    testing::reset_run_state();
    SetUp();
    FluidLoopModel net;
    net.thermal_node('D', 20.0, 10.0);
    net.node();
    net.conductor(FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 2.0);
    net.build();
    const double ratio = air(XCP, 1) * air(XRHO, 1) * 1.0e-4 * 1.0 / 2.0;
    ASSERT_LT(ratio, 5.0);
    run(fltmts, "YY");
    EXPECT_DOUBLE_EQ(GLOR.CSGMIN, fltmts ? 5.0 : ratio);
    EXPECT_EQ(GLOI.NCSGMN, fltmts ? 1 : 2);
    EXPECT_EQ(GLOR.FCSGMN, fltmts ? 1.0e38 : 3.0);
    EXPECT_EQ(GLOI.FNCSGM, 98);
    EXPECT_EQ(GLOR.DTCOUR, 7.0);
    EXPECT_EQ(GLOI.SUMFLL, 5);
    EXPECT_EQ(variables1_, 0);
  }
}

// R (100400 Pa) -> F -> H -> J (1e5 Pa) beside a wall: the fluid nodes'
// storage ratios at the starting state (the H node left out), the solved
// flows, and the Courant limit of the solved state.
void build_loop_beside_a_wall() {
  FluidLoopModel net;
  net.thermal_node('D', 320.0, 50.0);
  net.thermal_node('B', 350.0, 0.0);
  net.node('R').P = 100400.0;
  net.node().P = 100250.0;
  testing::FluidNodeSpec& h = net.node('H');
  h.P = 100150.0;
  h.FL = 0.5;
  net.node('J').P = 1.0e5;
  for (int k = 1; k <= 3; ++k) net.link(k, k + 1, 0.8e-3).G = 0.8;
  for (int k = 1; k <= 4; ++k) net.conductor(FluidLoopModel::GL, testing::thermal(2), testing::fluid(k), 0.05 * k);
  net.conductor(FluidLoopModel::GL, testing::thermal(1), testing::thermal(2), 2.0);
  net.build();
}

TEST_F(StepStartLimitsTest, StepStartSolvesTheFlowsAndSetsAllThreeLimits) {
  for (const bool fltmts : {true, false}) {
    SCOPED_TRACE(fltmts ? "CSGHYD" : "FFCSGM");
    testing::reset_run_state();
    SetUp();
    build_loop_beside_a_wall();
    // Storage ratio cp rho FLA FL / sumG of each fluid node before the solve:
    // the wall's GL and the link flowing in (the R node has no inflow).
    std::vector<double> ratio(5, 0.0);
    for (int i = 2; i <= 4; ++i) {
      const double sumG = 0.05 * i + 0.8;
      ratio[i] = air(XCP, i) * air(XRHO, i) * gar_fluidnodeflowareas(i) * gar_fluidnodelengths(i) / sumG;
    }
    ratio[1] = air(XCP, 1) * air(XRHO, 1) * 1.0e-4 * 1.0 / 0.05;
    const double fluid_limit = std::min({ratio[1], ratio[2], ratio[4]});
    EXPECT_LT(ratio[3], fluid_limit) << "the H node would set the limit";
    const int fluid_node = fluid_limit == ratio[1] ? 1 : fluid_limit == ratio[2] ? 2 : 4;
    run(fltmts, "YY");
    EXPECT_EQ(failure_, 0);
    EXPECT_GT(variables1_, 3) << "the hydraulic passes";
    if (fltmts) {
      EXPECT_EQ(GLOR.CSGMIN, 25.0);
      EXPECT_EQ(GLOI.NCSGMN, 1);
      EXPECT_DOUBLE_EQ(GLOR.FCSGMN, fluid_limit);
      EXPECT_EQ(GLOI.FNCSGM, 2 + fluid_node);
      EXPECT_EQ(GLOI.SUMFLL, 5);
    } else {
      EXPECT_DOUBLE_EQ(GLOR.CSGMIN, std::min(25.0, fluid_limit));
      EXPECT_EQ(GLOI.NCSGMN, fluid_limit < 25.0 ? 2 + fluid_node : 1);
      EXPECT_EQ(GLOR.FCSGMN, 3.0);
      EXPECT_EQ(GLOI.SUMFLL, 5 + variables1_);
    }
    // Fitting losses of the three links in series, 400 Pa in all.
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_NEAR(M, 1.0e-4 * std::sqrt(2.0 * air(XRHO, 2) * 400.0 / 3.0), 2e-3 * M);
    for (int j = 2; j <= 3; ++j) EXPECT_NEAR(gar_massflowlinkflowrates(j), M, 1e-9 * M);
    double courant = 1.0e38;
    for (int j = 1; j <= 3; ++j) {
      const double rho = (air(XRHO, j) + air(XRHO, j + 1)) / 2.0;
      const double length = (gar_fluidnodelengths(j) + gar_fluidnodelengths(j + 1)) / 2.0;
      courant = std::min(courant, length * rho * 1.0e-4 / gar_massflowlinkflowrates(j));
    }
    EXPECT_DOUBLE_EQ(GLOR.DTCOUR, courant);
  }
}

// After the step-start solution every flow of magnitude MINFLO or less is 0,
// the links the solution does not touch included.
TEST_F(StepStartLimitsTest, FlowsUpToMinfloEndAsZero) {
  GLOR.MINFLO = 1.0e-6;
  FluidLoopModel net;
  net.node('R').P = 100400.0;
  net.node().P = 100200.0;
  net.node('J').P = 1.0e5;
  net.link(1, 2, 0.8e-3);
  net.link(2, 3, 0.8e-3);
  for (const double M : {1.0e-6, -1.0e-6, 1.5e-6, -0.5e-6}) net.link(1, 3, M).status = 'I';
  net.build();
  run(true, "YY");
  EXPECT_EQ(gar_massflowlinkflowrates(3), 0.0);
  EXPECT_EQ(gar_massflowlinkflowrates(4), 0.0);
  EXPECT_EQ(gar_massflowlinkflowrates(5), 1.5e-6);
  EXPECT_EQ(gar_massflowlinkflowrates(6), 0.0);
  EXPECT_GT(gar_massflowlinkflowrates(1), 1.0e-3);
}

// The sums of a fluid node: a mass source at its own temperature alone
// gives FR + TABS; links count only when they flow in; GL and GR when
// active (GR linearised); GF only towards the node it heats.
TEST_F(StepStartLimitsTest, FluidNodeSumsCountWhatFlowsAndConductsIn) {
  GLOR.TABS = 273.15;
  FluidLoopModel net;
  net.thermal_node('D', 40.0, 1.0);
  net.thermal_node('X', 90.0, 1.0);
  testing::FluidNodeSpec& n = net.node();
  n.T = 20.0;
  n.FM = 0.01;
  n.FR = 20.0;
  net.node().T = 30.0;
  net.node().T = 50.0;
  net.node().T = 60.0;
  net.build();
  double sumG = 0.0, sumGT = 0.0;
  SFGSM(1, sumG, sumGT);
  const double cp = XCP(1.0e5, 20.0, 1.0, FTYPEI("AIR"), 2 + 1);
  EXPECT_DOUBLE_EQ(sumG, 0.01 * cp);
  EXPECT_DOUBLE_EQ(sumGT / sumG, 20.0 + 273.15);

  testing::reset_run_state();
  SetUp();
  GLOR.TABS = 273.15;
  FluidLoopModel net2;
  net2.thermal_node('D', 40.0, 1.0);
  net2.thermal_node('X', 90.0, 1.0);
  net2.node().T = 20.0;
  net2.node().T = 30.0;
  net2.node().T = 50.0;
  net2.node().T = 60.0;
  net2.link(2, 1, 0.1).G = 3.0;    // flows in from node 2
  net2.link(1, 3, 0.1).G = 5.0;    // flows out
  net2.link(4, 1, -0.1).G = 7.0;   // flows out, backwards
  net2.link(1, 4, -0.1).G = 11.0;  // flows in, backwards
  net2.link(2, 1, 0.0).G = 13.0;   // stagnant
  testing::LinkSpec& inactive = net2.link(2, 1, 0.1);  // flows in but inactive
  inactive.G = 17.0;
  inactive.status = 'I';
  net2.conductor(FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 0.5);
  net2.conductor(FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 0.25, 'I');
  net2.conductor(FluidLoopModel::GL, testing::thermal(2), testing::fluid(1), 100.0);  // an X partner
  net2.conductor(FluidLoopModel::GR, testing::thermal(1), testing::fluid(1), 0.2);
  net2.conductor(FluidLoopModel::GF, testing::thermal(1), testing::fluid(1), 0.3);  // heats node 1
  net2.conductor(FluidLoopModel::GF, testing::fluid(1), testing::thermal(1), 0.7);  // heats the wall
  net2.build();
  SFGSM(1, sumG, sumGT);
  const double Ti = 20.0 + 273.15, Tw = 40.0 + 273.15;
  const double gr = kStefan * 0.2 * (Ti * Ti + Tw * Tw) * (Ti + Tw);
  EXPECT_NEAR(sumG, 3.0 + 11.0 + 0.5 + gr + 0.3, 1e-12);
  EXPECT_NEAR(sumGT, 3.0 * (30.0 + 273.15) + 11.0 * (60.0 + 273.15) + (0.5 + gr + 0.3) * Tw, 1e-9);
}

// The Courant limits side by side: SGCOUR skips a stagnant link and takes
// the densities at each end's state; SGCOIM floors every flow at MINFLO,
// stagnant or not a number, with the caller's densities. Both only lower.
TEST_F(StepStartLimitsTest, CourantLimitsSkipOrFloorStagnantLinks) {
  FluidLoopModel net;
  for (int k = 0; k < 6; ++k) net.node().P = 1.0e5 + 1000.0 * k;
  net.link(1, 2, 0.01);
  net.link(3, 4, 0.0);  // stagnant, the shortest and narrowest
  net.link(5, 6, -0.02);
  net.build();
  const double FL[] = {0, 1.0, 2.0, 0.1, 0.1, 3.0, 1.0};
  const double FLA[] = {0, 2e-4, 1e-4, 1e-5, 1e-5, 3e-4, 3e-4};
  for (int k = 1; k <= 6; ++k) {
    gar_fluidnodelengths(k) = FL[k];
    gar_fluidnodeflowareas(k) = FLA[k];
  }
  auto t = [&](int a, int b, double rho, double M) { return (FL[a] + FL[b]) / 2.0 * rho * std::min(FLA[a], FLA[b]) / M; };
  auto rho = [&](int a, int b) { return (air(XRHO, a) + air(XRHO, b)) / 2.0; };

  double dt = 1.0e38;
  SGCOUR(dt);
  EXPECT_DOUBLE_EQ(dt, std::min(t(1, 2, rho(1, 2), 0.01), t(5, 6, rho(5, 6), 0.02)));
  double small = 1.0e-9;
  SGCOUR(small);
  EXPECT_EQ(small, 1.0e-9);

  Array1<double> density(6);
  for (int k = 1; k <= 6; ++k) density(k) = 1.0 + 0.1 * k;
  const double MINFLO = 1.0e-3;
  dt = 1.0e38;
  SGCOIM(density.all(), MINFLO, dt);
  EXPECT_DOUBLE_EQ(dt, t(3, 4, 1.35, MINFLO));
  gar_massflowlinkflowrates(2) = std::numeric_limits<double>::quiet_NaN();
  dt = 1.0e38;
  SGCOIM(density.all(), MINFLO, dt);
  EXPECT_DOUBLE_EQ(dt, t(3, 4, 1.35, MINFLO));
  gar_massflowlinkflowrates(2) = 0.0;
  dt = 1.0e38;
  SGCOIM(density.all(), 1.0, dt);  // every flow below MINFLO
  EXPECT_DOUBLE_EQ(dt, t(3, 4, 1.35, 1.0));
}

TEST_F(StepStartLimitsTest, LinkConductanceFromTheCallersSpecificHeats) {
  FluidLoopModel net;
  for (int k = 0; k < 3; ++k) net.node();
  net.link(1, 2, 0.02);
  net.link(3, 2, -0.02);
  net.link(1, 3, 0.0).G = 9.0;
  net.build();
  Array1<double> cp(3);
  cp(1) = 1000.0;
  cp(2) = 1100.0;
  cp(3) = 4000.0;
  SGMCIM(cp.all());
  EXPECT_DOUBLE_EQ(gar_massflowlinkconds(1), 0.02 * 2100.0 / 2.0);
  EXPECT_DOUBLE_EQ(gar_massflowlinkconds(2), 0.02 * 5100.0 / 2.0);
  EXPECT_EQ(gar_massflowlinkconds(3), 0.0);
}

}  // namespace
}  // namespace tna
