#include "fluidloop/fluid_conductance_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fluidloop/loop_model.h"
#include "platform/units.h"
#include "store/messages.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::kStefan;
using testing::LoopModel;
constexpr double kTabs = 273.15;

class FluidConductanceSums : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TABS = kTabs;
    GLOR.PABS = 0.0;
  }
  void TearDown() override { testing::reset_run_state(); }
  static std::string printed() { return unit_captured(kStdoutUnit); }
};

// Thermal nodes 1 (D, 20), 2 (X, 50), 3 (C, 70); fluid node 101 at 10 with
// conductors to all three and links to four fluid nodes at 30, 40, 60, 80.
void build_star(LoopModel& m) {
  using L = LoopModel;
  m.gl(L::fl(1), L::th(1), 2.0);
  m.gl(L::fl(1), L::th(2), 4.0);   // X partner
  m.gl(L::fl(1), L::th(3), 8.0);   // C partner
  m.gl(L::fl(1), L::th(1), 16.0, 'I');
  m.gl(L::th(1), L::th(2), 1.0);   // X and C partners of a thermal node
  m.gl(L::th(1), L::th(3), 1.0);
  m.gr(L::fl(1), L::th(1), 0.5);
  m.gf(L::th(1), L::fl(1), 0.25);  // acts at the fluid node
  m.gf(L::fl(1), L::th(1), 32.0);  // acts at the thermal node
  m.link(L::fl(2), L::fl(1), 2.0, 3.0);         // flows in
  m.link(L::fl(1), L::fl(3), 1.0, 5.0);         // flows out
  m.link(L::fl(4), L::fl(1), 0.0, 7.0);         // no flow
  m.link(L::fl(1), L::fl(5), -3.0, 11.0);       // flows in against its direction
  m.link(L::fl(2), L::fl(1), 1.0, 13.0, 'I');   // inactive
  m.build();
  gar_thermalnodestatuses(2) = "X";
  gar_thermalnodestatuses(3) = "C";
  const double T[] = {20.0, 50.0, 70.0};
  for (int k = 1; k <= 3; ++k) gar_thermalnodetemps(k) = T[k - 1];
  const double TF[] = {10.0, 30.0, 40.0, 60.0, 80.0};
  for (int k = 1; k <= 5; ++k) gar_fluidnodetemps(k) = TF[k - 1];
}

// Only inflowing active links count, X partners are left out and C partners
// kept; an inflowing mass source counts with cp at the mean of FR and the
// node's temperature. Radiation stays apart in SFGSUM and is linearised in
// FSFGSM.
TEST_F(FluidConductanceSums, FluidNodeSumsTakeInflowsAndTheirPartners) {
  for (const double FM : {0.5, 0.0, -0.5}) {
    SCOPED_TRACE(FM);
    GLOR.TABS = kTabs;
    LoopModel m(3, 5);
    build_star(m);
    gar_fluidnodemassflowsources(1) = FM;
    gar_fluidnodemasssourcetemps(1) = 50.0;
    const FluidLoopNetwork net = fluid_loop_network();
    const double source = FM > 0.0 ? FM * XCP(1.0e5, 30.0, 1.0, 3, 4) : 0.0;
    const double G = 2.0 + 8.0 + 0.25 + 3.0 + 11.0 + source;
    const double GT = (2.0 + 0.25) * (20.0 + kTabs) + 8.0 * (70.0 + kTabs) + 3.0 * (30.0 + kTabs) +
                      11.0 * (80.0 + kTabs) + source * (50.0 + kTabs);
    NodeSums s;
    SFGSUM(net, 1, 1, net.T, net.TF, kStefan, kTabs, s);
    EXPECT_NEAR(s.G, G, 1e-12 * G);
    EXPECT_NEAR(s.GTabs, GT, 1e-12 * GT);
    EXPECT_DOUBLE_EQ(s.R, kStefan * 0.5);
    EXPECT_DOUBLE_EQ(s.RT4, kStefan * 0.5 * std::pow(20.0 + kTabs, 4));

    const double Ti = 10.0 + kTabs, Ta = 20.0 + kTabs;
    const double g = kStefan * 0.5 * (Ti * Ti + Ta * Ta) * (Ti + Ta);
    double sumG = 0.0, sumGT = 0.0;
    FSFGSM(net, 1, net.T, net.TF, kStefan, kTabs, sumG, sumGT);
    EXPECT_NEAR(sumG, G + g, 1e-12 * G);
    EXPECT_NEAR(sumGT, GT + g * Ta, 1e-12 * GT);
    testing::reset_run_state();
  }
}

// A thermal node's lists leave out X and C partners; a fluid partner takes
// its temperature from the fluid array. FSTGSM's sums give the net heat flow
// with radiation exactly, in model units.
TEST_F(FluidConductanceSums, ThermalNodeSumsGiveTheNetHeatFlow) {
  LoopModel m(3, 5);
  build_star(m);
  const FluidLoopNetwork net = fluid_loop_network();
  NodeSums s;
  SFGSUM(net, 0, 1, net.T, net.TF, kStefan, kTabs, s);
  EXPECT_DOUBLE_EQ(s.G, 2.0 + 32.0);
  EXPECT_DOUBLE_EQ(s.GTabs, 34.0 * (10.0 + kTabs));
  EXPECT_DOUBLE_EQ(s.R, kStefan * 0.5);
  EXPECT_DOUBLE_EQ(s.RT4, kStefan * 0.5 * std::pow(10.0 + kTabs, 4));

  double sumG = 0.0, sumGT = 0.0;
  FSTGSM(net, 1, net.T, net.TF, kStefan, kTabs, sumG, sumGT);
  const double radiated = kStefan * 0.5 * (std::pow(10.0 + kTabs, 4) - std::pow(20.0 + kTabs, 4));
  EXPECT_NEAR(sumGT - sumG * 20.0, 34.0 * (10.0 - 20.0) + radiated, 1e-10);

  // Without radiation the sums do not depend on TABS.
  gar_radiativecondacts(1) = "I";
  for (const double tabs : {0.0, 1000.0}) {
    FSTGSM(net, 1, net.T, net.TF, kStefan, tabs, sumG, sumGT);
    EXPECT_EQ(sumG, 34.0);
    EXPECT_EQ(sumGT, 340.0);
  }
}

// Fluid node 101 with GL 10 to a boundary node at 20.
void build_wall(char status) {
  LoopModel m(1, 1);
  m.gl(LoopModel::fl(1), LoopModel::th(1), 10.0);
  m.build();
  gar_thermalnodestatuses(1) = "B";
  gar_thermalnodetemps(1) = 20.0;
  gar_fluidnodestatuses(1) = std::string(1, status);
}

// An H node already at balance stays; any other node with DAMPT 1 and no
// radiation reaches the Crank-Nicolson temperature in one correction, from
// wherever its iterate stands.
TEST_F(FluidConductanceSums, FluidCorrectionBalancesOrStepsCrankNicolson) {
  build_wall('H');
  gar_fluidnodeheatsources(1) = -50.0;
  FluidLoopNetwork net = fluid_loop_network();
  Array1<double> rho(1), cp(1), Vd(1), Qx(1), Ts(1), Te(1);
  FluidStepState f{rho.all(), cp.all(), Vd.all(), Qx.all(), Ts.all(), Te.all()};
  Te(1) = 15.0;
  NodeSums s;
  SFGSUM(net, 1, 1, net.T, Te.all(), kStefan, kTabs, s);
  EXPECT_EQ(SFCALC(net, 1.0, 10.0, 1, s, f, kTabs), 0.0);
  EXPECT_EQ(Te(1), 15.0);

  gar_fluidnodestatuses(1) = "F";
  gar_fluidnodeheatsources(1) = 5.0;
  rho(1) = 2.0;
  cp(1) = 500.0;  // M c = 1000 with FL = FLA = 1
  Ts(1) = 30.0;
  Qx(1) = 10.0 * (20.0 - 30.0);
  Te(1) = 77.0;
  GLOR.FRLXCC = 0.0;
  SFGSUM(net, 1, 1, net.T, Te.all(), kStefan, kTabs, s);
  const double change = SFCALC(net, 1.0, 10.0, 1, s, f, kTabs);
  // 1000 (T1 - 30) / 10 = 5 + 10 (20 - (30 + T1) / 2)
  const double T1 = (100.0 * 30.0 + 5.0 + 200.0 - 150.0) / (100.0 + 5.0);
  EXPECT_NEAR(Te(1), T1, 1e-11);
  EXPECT_NEAR(change, 77.0 - T1, 1e-11);
  EXPECT_EQ(GLOR.FRLXCC, change);
  EXPECT_EQ(GLOI.NFRLXC, 1);
}

TEST_F(FluidConductanceSums, FluidCorrectionRefusesATemperatureThatIsNotANumber) {
  build_wall('H');
  FluidLoopNetwork net = fluid_loop_network();
  Array1<double> rho(1), cp(1), Vd(1), Qx(1), Ts(1), Te(1);
  FluidStepState f{rho.all(), cp.all(), Vd.all(), Qx.all(), Ts.all(), Te.all()};
  Te(1) = std::numeric_limits<double>::quiet_NaN();
  NodeSums s;
  s.G = 10.0;
  EXPECT_EQ(testing::exit_code_of([&] { SFCALC(net, 1.0, 10.0, 1, s, f, kTabs); }), 1);
  testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 101 in main model", "FATAL ERROR",
                          "(SFCALC,   1)");
}

}  // namespace
}  // namespace tna
