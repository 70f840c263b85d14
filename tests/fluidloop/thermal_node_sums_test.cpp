#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "fluidloop/thermal_node_sums.h"
#include "store/global_arrays.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/conductance_sums.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

class ThermalNodeSums : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// Node 1 joined to a D, a B, an X and a C node, with a GF arriving and one
// leaving, and an inactive GL.
void build_star() {
  testing::NetworkBuilder b;
  b.node(1, 'D', 40.0, 1.0);
  b.node(2, 'D', 40.0, 1.0);
  b.node(3, 'B', 10.0);
  b.node(4, 'D', 500.0, 1.0);
  b.node(5, 'D', 600.0, 1.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 2.0);
  b.gl(1, 4, 4.0);
  b.gl(1, 5, 8.0);
  b.gl(1, 3, 16.0, 'I');
  b.gr(1, 2, 0.5);
  b.gf(3, 1, 0.25);  // acts at node 1
  b.gf(1, 2, 32.0);  // acts at node 2 only
  b.build();
  gar_thermalnodestatuses(4) = "X";
  gar_thermalnodestatuses(5) = "C";
}

TEST_F(ThermalNodeSums, ChainedWalkSkipsXAndCPartnersUnlessAskedForAll) {
  build_star();
  const ThermalNetwork net = thermal_network();
  auto partners = [&](std::int32_t include) {
    std::vector<std::pair<std::int32_t, std::int32_t>> seen;  // (section, partner)
    std::int32_t section = 0, q = 0, j = 0;
    std::int64_t cursor = 0;
    for (;;) {
      STUNPK(include, net.N, 1, net.status, net.pcs_old, net.heads_old, section, cursor, q, j);
      if (section > 3) {
        EXPECT_EQ(cursor, 0);
        return seen;
      }
      seen.push_back({section, j});
    }
  };
  const auto without = partners(0);
  const auto with = partners(1);
  EXPECT_EQ(with.size(), without.size() + 2);
  for (const auto& [section, j] : without) EXPECT_TRUE(j != 4 && j != 5) << j;
}

// Equal absolute temperatures give the radiative conductance 4 STEFAN GR T^3;
// inactive conductors, X and C partners and the leaving GF add nothing.
TEST_F(ThermalNodeSums, LinearisedSumOverTheChainedList) {
  build_star();
  const ThermalNetwork net = thermal_network();
  double sumG = 0.0, sumGT = 0.0;
  SRGSUM(net, 1, kStefan, gar_thermalnodetemps.all(), 273.15, gar_fluidnodetemps.all(), sumG, sumGT);
  const double radiative = 4.0 * kStefan * 0.5 * std::pow(313.15, 3);
  EXPECT_NEAR(sumG, 1.0 + 2.0 + 0.25 + radiative, 1e-12);
  EXPECT_NEAR(sumGT, 1.0 * 40.0 + 2.0 * 10.0 + 0.25 * 10.0 + radiative * 40.0, 1e-10);
}

TEST_F(ThermalNodeSums, SplitSumsOverTheCompactList) {
  build_star();
  const ThermalNetwork net = thermal_network();
  StatusMaskArrays arrays(net);
  const StatusMasks masks = arrays.view();
  SLOGST(net, masks);
  Array1<double> T4(net.N);
  for (std::int32_t i = 1; i <= net.N; ++i) T4(i) = std::pow(gar_thermalnodetemps(i) + 273.15, 4);
  double GFL, GFLT, GTH, GTHT, GRS, GRST;
  SNGSUM(net, masks, 1, kStefan, 273.15, gar_thermalnodetemps.all(), T4.all(), gar_fluidnodetemps.all(), GFL, GFLT,
         GTH, GTHT, GRS, GRST);
  EXPECT_EQ(GFL, 0.0);
  EXPECT_EQ(GFLT, 0.0);
  EXPECT_DOUBLE_EQ(GTH, 1.0 + 2.0 + 0.25);
  EXPECT_DOUBLE_EQ(GTHT, 1.0 * 313.15 + 2.0 * 283.15 + 0.25 * 283.15);
  EXPECT_DOUBLE_EQ(GRS, kStefan * 0.5);
  EXPECT_DOUBLE_EQ(GRST, kStefan * 0.5 * T4(2));
}

}  // namespace
}  // namespace tna
