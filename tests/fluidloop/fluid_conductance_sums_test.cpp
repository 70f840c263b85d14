#include "fluidloop/fluid_conductance_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "thermal/connection_walkers.h"
#include "fluidloop/loop_model.h"
#include "fluidloop/thermal_node_sums.h"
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
  FluidStepState f{rho.all(), cp.all(), Vd.all(), Qx.all(), Ts.all(), Te.all(), {}};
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
  FluidStepState f{rho.all(), cp.all(), Vd.all(), Qx.all(), Ts.all(), Te.all(), {}};
  Te(1) = std::numeric_limits<double>::quiet_NaN();
  NodeSums s;
  s.G = 10.0;
  EXPECT_EQ(testing::exit_code_of([&] { SFCALC(net, 1.0, 10.0, 1, s, f, kTabs); }), 1);
  testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 101 in main model", "FATAL ERROR",
                          "(SFCALC,   1)");
}


// The node sums as they were taken by walking the connection lists entry by
// entry, kept here as the reference for the flat lists of the call.
NodeSums walked_sums(const FluidLoopNetwork& net, std::int32_t kind, std::int32_t i, Slice1<double> T,
                     Slice1<double> TF, double STEFAN, double TABS) {
  NodeSums sums;
  const ThermalNetwork& th = net.thermal;
  const std::int32_t NT = th.N;
  auto conductor = [&](std::int32_t conductor_kind, std::int32_t number, double Tp) {
    const double Ta = Tp + TABS;
    if (conductor_kind == kGL) {
      if (th.GL_act(number) == "A") {
        sums.G += th.GL(number);
        sums.GTabs += th.GL(number) * Ta;
      }
    } else if (conductor_kind == kGR) {
      if (th.GR_act(number) == "A") {
        sums.R += th.GR(number);
        sums.RT4 += th.GR(number) * ((Ta * Ta) * (Ta * Ta));
      }
    } else if (number > 0 && th.GF_act(number) == "A") {
      sums.G += th.GF(number);
      sums.GTabs += th.GF(number) * Ta;
    }
  };
  std::int32_t section = 0, q = 0, j = 0;
  std::int64_t cursor = 0;
  if (kind == 0) {
    for (;;) {
      STUNPK(0, NT, i, th.status, th.pcs_old, th.heads_old, section, cursor, q, j);
      if (section > 3) break;
      conductor(section, q, j > NT ? TF(j - NT) : T(j));
    }
  } else {
    if (net.FM(i) > 0.0) {
      const double g = net.FM(i) * net.cp_at(i, (net.FR(i) + TF(i)) / 2.0);
      sums.G += g;
      sums.GTabs += g * (net.FR(i) + TABS);
    } else {
      sums.G += 0.0;
      sums.GTabs += 0.0 * (net.FR(i) + TABS);
    }
    for (;;) {
      SFUNPK(0, i, th.status, net.fpcs, net.fheads, section, cursor, q, j);
      if (section > 4) break;
      if (section == 1) {
        if (net.link_status(q) == "A" && net.flows_into(q, i)) {
          sums.G += net.link_G(q);
          sums.GTabs += net.link_G(q) * (TF(j) + TABS);
        }
      } else {
        conductor(section - 1, q, T(j));
      }
    }
  }
  sums.R *= STEFAN;
  sums.RT4 *= STEFAN;
  return sums;
}

// FSFGSM by the walk of fluid node i's list.
void walked_fluid_linearised(const FluidLoopNetwork& net, std::int32_t i, Slice1<double> T, Slice1<double> TF,
                             double STEFAN, double TABS, double& sumG, double& sumGT) {
  const ThermalNetwork& th = net.thermal;
  const double Ti = TF(i) + TABS;
  sumG = net.FM(i) > 0.0 ? net.FM(i) * net.cp_at(i, (net.FR(i) + TF(i)) / 2.0) : 0.0;
  sumGT = sumG * (net.FR(i) + TABS);
  std::int32_t section = 0, q = 0, j = 0;
  std::int64_t cursor = 0;
  for (;;) {
    SFUNPK(0, i, th.status, net.fpcs, net.fheads, section, cursor, q, j);
    if (section > 4) return;
    double g = 0.0, Ta = 0.0;
    if (section == 1) {
      if (net.link_status(q) == "A" && net.flows_into(q, i)) g = net.link_G(q);
      Ta = TF(j) + TABS;
    } else {
      Ta = T(j) + TABS;
      if (section == 2) {
        if (th.GL_act(q) == "A") g = th.GL(q);
      } else if (section == 3) {
        if (th.GR_act(q) == "A") g = STEFAN * th.GR(q) * (Ti * Ti + Ta * Ta) * (Ti + Ta);
      } else if (q > 0 && th.GF_act(q) == "A") {
        g = th.GF(q);
      }
    }
    sumG += g;
    sumGT += g * Ta;
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A generated network of thermal and fluid nodes joined every way (GL, GR
// and GF between thermal nodes, between fluid and thermal nodes, links
// between fluid nodes, some inactive, mass sources): every node's sums from
// the flat lists are word for word those of the walk, also after statuses
// change within the call (thermal partners turned X and C, a fluid source).
TEST_F(FluidConductanceSums, FlatListsGiveTheWalkedSumsToTheBit) {
  constexpr std::int32_t NT = 30, NF = 12;
  std::uint64_t seed = 12345;
  const auto pick = [&](std::int32_t n) {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::int32_t>((seed >> 33) % static_cast<std::uint64_t>(n)) + 1;
  };
  const auto value = [&] { return 0.1 * pick(97); };
  const auto act = [&] { return pick(6) == 1 ? 'I' : 'A'; };
  using L = LoopModel;
  LoopModel m(NT, NF);
  const auto thermal_pair = [&](auto&& add) {
    const std::int32_t a = pick(NT), b = pick(NT);
    if (a != b) add(L::th(a), L::th(b));
  };
  for (int k = 0; k < 70; ++k) thermal_pair([&](std::int32_t a, std::int32_t b) { m.gl(a, b, value(), act()); });
  for (int k = 0; k < 25; ++k) m.gl(L::fl(pick(NF)), L::th(pick(NT)), value(), act());
  for (int k = 0; k < 20; ++k) thermal_pair([&](std::int32_t a, std::int32_t b) { m.gr(a, b, 0.01 * value(), act()); });
  for (int k = 0; k < 10; ++k) m.gr(L::fl(pick(NF)), L::th(pick(NT)), 0.01 * value(), act());
  for (int k = 0; k < 12; ++k) thermal_pair([&](std::int32_t a, std::int32_t b) { m.gf(a, b, value(), act()); });
  for (int k = 0; k < 8; ++k) m.gf(L::th(pick(NT)), L::fl(pick(NF)), value(), act());
  for (int k = 0; k < 6; ++k) m.gf(L::fl(pick(NF)), L::th(pick(NT)), value(), act());
  for (int k = 0; k < 20; ++k) {
    const std::int32_t a = pick(NF), b = pick(NF);
    if (a != b) m.link(L::fl(a), L::fl(b), 0.05 * (pick(41) - 21), value(), act() == 'I' ? 'I' : 'A');
  }
  m.build();
  for (std::int32_t k = 1; k <= NT; ++k) {
    gar_thermalnodetemps(k) = -50.0 + 7.3 * pick(53);
    if (pick(7) == 1) gar_thermalnodestatuses(k) = pick(2) == 1 ? "X" : "C";
  }
  for (std::int32_t k = 1; k <= NF; ++k) gar_fluidnodetemps(k) = 10.0 + 3.1 * pick(29);
  gar_fluidnodemassflowsources(2) = 0.5;
  gar_fluidnodemasssourcetemps(2) = 35.0;
  const FluidLoopNetwork net = fluid_loop_network();
  for (const int pass : {0, 1}) {
    SCOPED_TRACE(pass);
    if (pass == 1) {
      // Statuses changed after the lists were laid out.
      gar_thermalnodestatuses(3) = "X";
      gar_thermalnodestatuses(4) = "C";
      gar_thermalnodestatuses(5) = "D";
      gar_fluidnodemassflowsources(3) = 0.25;
    }
    for (std::int32_t i = 1; i <= NT; ++i) {
      NodeSums flat;
      SFGSUM(net, 0, i, net.T, net.TF, kStefan, kTabs, flat);
      const NodeSums walked = walked_sums(net, 0, i, net.T, net.TF, kStefan, kTabs);
      EXPECT_TRUE(same_bits(flat.G, walked.G) && same_bits(flat.GTabs, walked.GTabs) &&
                  same_bits(flat.R, walked.R) && same_bits(flat.RT4, walked.RT4))
          << "thermal node " << i;
      double sumG = 0.0, sumGT = 0.0, refG = 0.0, refGT = 0.0;
      FSTGSM(net, i, net.T, net.TF, kStefan, kTabs, sumG, sumGT);
      SRGSUM(net.thermal, i, kStefan, net.T, kTabs, net.TF, refG, refGT);
      EXPECT_TRUE(same_bits(sumG, refG) && same_bits(sumGT, refGT)) << "thermal node " << i;
    }
    for (std::int32_t i = 1; i <= NF; ++i) {
      NodeSums flat;
      SFGSUM(net, 1, i, net.T, net.TF, kStefan, kTabs, flat);
      const NodeSums walked = walked_sums(net, 1, i, net.T, net.TF, kStefan, kTabs);
      EXPECT_TRUE(same_bits(flat.G, walked.G) && same_bits(flat.GTabs, walked.GTabs) &&
                  same_bits(flat.R, walked.R) && same_bits(flat.RT4, walked.RT4))
          << "fluid node " << i;
      double sumG = 0.0, sumGT = 0.0, refG = 0.0, refGT = 0.0;
      FSFGSM(net, i, net.T, net.TF, kStefan, kTabs, sumG, sumGT);
      walked_fluid_linearised(net, i, net.T, net.TF, kStefan, kTabs, refG, refGT);
      EXPECT_TRUE(same_bits(sumG, refG) && same_bits(sumGT, refGT)) << "fluid node " << i;
    }
  }
}

}  // namespace
}  // namespace tna
