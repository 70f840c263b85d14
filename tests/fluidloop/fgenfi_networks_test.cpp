// FGENFI in whole runs of water channels that change phase, loaded from
// written data bases (QTRSOL "YES"): a channel boiling a subcooled feed
// against the energy balance of its nodes at the saturation enthalpies, and
// a channel condensing a superheated feed into a liquid reservoir against
// the steady momentum balance of its links.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/print_state.h"
#include "store/real_tests.h"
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
  // under QTRSOL "YES" with steps of 0.1 s to `end`; returns the exit code
  // (-1: returned).
  int run(const testing::MdbModel& m, double end) {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    EXPECT_TRUE(testing::load_model(m)) << printed();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    FINITS(" ", 1);
    GLOC.QTRSOL = "YES";
    GLOR.DTIMEI = 0.1;
    GLOR.DTMAX = 0.1;
    GLOR.TIMEND = end;
    GLOR.OUTINT = end;
    return testing::exit_code_of(FGENFI);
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
  const std::int32_t water = FTYPEI("WATER");
  testing::SteadyNetwork net;
  net.form = testing::MomentumForm::Fgenfi;
  net.link_density = testing::LinkDensity::JetIntoPlenum;
  const double A = 3.14159265358979323846 * 0.02 * 0.02 / 4.0;
  for (std::int32_t k = 1; k <= 4; ++k) {
    net.nodes.push_back({k == 4, gar_fluidnodepressures(k), A, 0.02, k == 4 ? 0.0 : 0.1, 1.0e-6});
  }
  for (int l = 0; l < 3; ++l) net.links.push_back({l, l + 1, 1.0e8, 0.0});
  std::vector<long double> P;
  for (std::int32_t k = 1; k <= 4; ++k) P.push_back(gar_fluidnodepressures(k));
  auto property = [&](int i, bool density) {
    const std::int32_t k = i + 1;
    const double p = gar_fluidnodepressures(k), T = gar_fluidnodetemps(k), x = gar_fluidnodevapourqualities(k);
    return static_cast<long double>(density ? XRHO(p, T, x, water, k) : XVISC(p, T, x, water, k));
  };
  net.density = [&](int i, long double) { return property(i, true); };
  net.viscosity = [&](int i, long double) { return property(i, false); };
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
}

}  // namespace
}  // namespace tna
