/*
 * Checks the status masks, the walk over a node's chained connection entries and the conductance
 * sums built on both, using a small network whose sums can be worked out by hand. The fixture
 * builds the network in the global arrays, takes a view of it and fills the masks from its
 * letters; the sums are then compared with figures written out from the conductors that should
 * count. Two further tests need no such network, one for the METHOD bit test and one for a walk
 * through tied nodes, and they clear the global state themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/conductance_sums.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

// Node 1 (D, 10) has: GL1 to node 2 (D, 20) 2.0; GL2 inactive to node 3 (B,
// 30) 3.0; GL3 to node 4 (X, 40) 4.0; GR1 to node 5 (B, 50) 0.5; GF1 from node
// 5 into node 1 1.5; GF2 from node 1 into node 2 2.5.
class ConductanceSums : public ::testing::Test {
 protected:
  // The order matters: the network view is taken from the built arrays, the masks are sized from
  // that view, and SLOGST then fills them from the activity letters and statuses.
  void SetUp() override {
    b.node(1, 'D', 10.0);
    b.node(2, 'D', 20.0);
    b.node(3, 'B', 30.0);
    b.node(4, 'X', 40.0);
    b.node(5, 'B', 50.0);
    b.gl(1, 2, 2.0);
    b.gl(1, 3, 3.0, 'I');
    b.gl(1, 4, 4.0);
    b.gr(1, 5, 0.5);
    b.gf(5, 1, 1.5);
    b.gf(1, 2, 2.5);
    b.build();
    net = thermal_network();
    masks = std::make_unique<StatusMaskArrays>(net);
    SLOGST(net, masks->view());
  }
  void TearDown() override { testing::reset_run_state(); }

  // Ti and Tj are absolute. The product (Ti + Tj)(Ti² + Tj²) equals (Ti⁴ - Tj⁴) / (Ti - Tj), so
  // this conductance times the temperature difference gives the exact radiative flow.
  static double linearised_gr(double value, double Ti, double Tj) {
    return (Ti + Tj) * (Ti * Ti + Tj * Tj) * value * kStefan;
  }

  testing::NetworkBuilder b;
  ThermalNetwork net;
  // Held by pointer because the masks can only be made once net describes the built network.
  std::unique_ptr<StatusMaskArrays> masks;
};

TEST_F(ConductanceSums, MasksFollowActivityLettersAndStatuses) {
  EXPECT_EQ(masks->gl(1), 1);
  EXPECT_EQ(masks->gl(2), 0);
  EXPECT_EQ(masks->gr(1), 1);
  EXPECT_EQ(masks->gf(2), 1);
  const std::vector<Logical> nodes{masks->node(1), masks->node(2), masks->node(3), masks->node(4), masks->node(5)};
  EXPECT_EQ(nodes, (std::vector<Logical>{1, 1, 1, 0, 1}));
}

// The change-telling update writes what SLOGST writes and tells a change of
// any one letter, conductor or node, and only a change.
TEST_F(ConductanceSums, MaskUpdateTellsWhetherAnyFlagChanged) {
  // SetUp has just filled the masks from the same letters, so there is nothing to change yet.
  EXPECT_FALSE(update_status_masks(net, masks->view()));
  // Each switch alters one letter when on and restores the fixture's letter when off, so every
  // round starts from the same network. The last one shows that status C clears a node's mask
  // where B sets it.
  const std::function<void(bool)> switches[] = {
      [](bool on) { gar_linearcondacts(2) = on ? "A" : "I"; },
      [](bool on) { gar_radiativecondacts(1) = on ? "I" : "A"; },
      [](bool on) { gar_fluidiccondacts(2) = on ? "I" : "A"; },
      [](bool on) { gar_thermalnodestatuses(4) = on ? "D" : "X"; },
      [](bool on) { gar_thermalnodestatuses(3) = on ? "C" : "B"; },
  };
  for (const auto& change : switches) {
    change(true);
    EXPECT_TRUE(update_status_masks(net, masks->view()));
    // A fresh set filled by SLOGST is the reference for what the update wrote in place.
    StatusMaskArrays expected(net);
    SLOGST(net, expected.view());
    EXPECT_EQ(std::vector<Logical>(masks->gl.data(), masks->gl.data() + 3),
              std::vector<Logical>(expected.gl.data(), expected.gl.data() + 3));
    EXPECT_EQ(masks->gr(1), expected.gr(1));
    EXPECT_EQ(masks->gf(2), expected.gf(2));
    EXPECT_EQ(std::vector<Logical>(masks->node.data(), masks->node.data() + 5),
              std::vector<Logical>(expected.node.data(), expected.node.data() + 5));
    // A second call without a change in between must report none, which shows that the first one
    // stored the new flags.
    EXPECT_FALSE(update_status_masks(net, masks->view()));
    change(false);
    EXPECT_TRUE(update_status_masks(net, masks->view()));
  }
}

TEST_F(ConductanceSums, WalkerReturnsEntriesSectionBySectionAndSkipsXPartners) {
  for (bool include_all : {false, true}) {
    std::vector<std::tuple<int, int, int>> seen;  // kind, partner, conductor
    for_each_chained_entry(net, 1, include_all,
                           [&](std::int32_t kind, std::int32_t c, std::int32_t p) { seen.emplace_back(kind, p, c); });
    // The inactive GL2 is listed too: the walk goes by the partner's status, and leaves activity
    // to its callers.
    std::vector<std::tuple<int, int, int>> expected{{1, 2, 1}, {1, 3, 2}};
    if (include_all) expected.emplace_back(1, 4, 3);
    // GF2 leaves node 1, so its conductor number comes back negative; GF1 flows in and stays
    // positive.
    expected.insert(expected.end(), {{2, 5, 1}, {3, 5, 1}, {3, 2, -2}});
    EXPECT_EQ(seen, expected) << "include_all " << include_all;
  }
  // Once finished the walker reports kind 4 with everything zero.
  std::int32_t kind = 1, c = 0, p = 0;
  // A cursor of 0 with kind 1 starts the walk; SUNPAK advances both from call to call.
  std::int64_t cursor = 0;
  do {
    SUNPAK(false, 3, net.status, net.pcs_old, net.heads_old, kind, cursor, c, p);
  } while (kind <= 3);
  EXPECT_EQ(kind, 4);
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(p, 0);
}

TEST_F(ConductanceSums, SumsCountOnlyActiveConductorsToBoundaryAndDiffusionPartners) {
  Slice1<double> T = gar_thermalnodetemps.all();
  const double Ti = 10.0 + kTabs, Tj = 50.0 + kTabs;
  const double g = linearised_gr(0.5, Ti, Tj);

  // GL1, GR1 and GF1 count. GL2 is inactive, GL3 leads to an X node, and GF2 carries flow away
  // from node 1, so it belongs to node 2's sum.
  EXPECT_DOUBLE_EQ(SDGSUM(net, 1, kStefan, T, kTabs), 2.0 + g + 1.5);

  double sumG = 0, sumGT = 0;
  S4GSUM(net, masks->view(), 1, kStefan, T, kTabs, sumG, sumGT);
  EXPECT_DOUBLE_EQ(sumG, g + 2.0 + 1.5);
  // The partner temperatures enter in degrees Celsius here, while S1GSUM below takes them
  // absolute.
  EXPECT_DOUBLE_EQ(sumGT, g * 50.0 + 2.0 * 20.0 + 1.5 * 50.0);

  double sumGTabs = 0, sumR = 0, sumRT4 = 0;
  // S1GSUM keeps radiation apart: sumG has only GL1 and GF1, 2.0 + 1.5 = 3.5, and GR1 goes
  // unlinearised into sumR and sumRT4.
  S1GSUM(net, masks->view(), 1, kStefan, T, kTabs, sumG, sumGTabs, sumR, sumRT4);
  EXPECT_DOUBLE_EQ(sumG, 3.5);
  EXPECT_DOUBLE_EQ(sumGTabs, 2.0 * (20.0 + kTabs) + 1.5 * (50.0 + kTabs));
  EXPECT_DOUBLE_EQ(sumR, 0.5 * kStefan);
  EXPECT_DOUBLE_EQ(sumRT4, 0.5 * std::pow(Tj, 4) * kStefan);

  // Node 2 receives GF2 from node 1; node 4 (X) has nothing of its own counted
  // towards node 1 and node 3's only conductor is inactive.
  S4GSUM(net, masks->view(), 2, kStefan, T, kTabs, sumG, sumGT);
  EXPECT_DOUBLE_EQ(sumG, 2.0 + 2.5);
  EXPECT_DOUBLE_EQ(SDGSUM(net, 3, kStefan, T, kTabs), 0.0);
}

// The appearance copies of the Crank-Nicolson loop hold the same values as the
// conductor arrays, so their sums equal S1GSUM's.
TEST_F(ConductanceSums, AppearanceCopySumsEqualTheConductorArraySums) {
  const std::int64_t len = net.pcs.size();
  Array1<std::int32_t> pcsfull(len);
  // A conductor can appear at both of its end nodes, hence two places for each.
  Array1<double> glfull(2 * net.GL.size()), grfull(2 * net.GR.size()), t4(net.N);
  Array1<Logical> glact(2 * net.GL.size()), gract(2 * net.GR.size());
  std::int32_t gl_a = 0, gr_a = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    t4(i) = std::pow(gar_thermalnodetemps(i) + kTabs, 4);
    for (ConductorKind kind : {kGL, kGR}) {
      const std::int64_t first = net.section_start(i, kind);
      for (std::int64_t e = 0; e < net.section_count(i, kind); ++e) {
        const std::int64_t pos = first + 2 * e;
        const std::int32_t c = net.pcs(pos + 1);
        // Appearances are numbered through all nodes, separately for GL and GR. GR1 is appearance
        // 1 at node 1 and appearance 2 at node 5, both holding the value 0.5.
        const std::int32_t a = kind == kGL ? ++gl_a : ++gr_a;
        pcsfull(pos) = net.pcs(pos);
        // The conductor number of the pair is replaced by the appearance number, which indexes the
        // copied values and flags.
        pcsfull(pos + 1) = a;
        (kind == kGL ? glfull : grfull)(a) = (kind == kGL ? net.GL : net.GR)(c);
        (kind == kGL ? glact : gract)(a) = (kind == kGL ? masks->gl : masks->gr)(c);
      }
    }
  }
  const AppearanceCopies copies{pcsfull.all(), glfull.all(), grfull.all(), glact.all(), gract.all()};
  for (std::int32_t node : {1, 2, 5}) {
    double a[4], e[4];
    S1GSUM(net, masks->view(), node, kStefan, gar_thermalnodetemps.all(), kTabs, e[0], e[1], e[2], e[3]);
    SCondSumsAbsTempGrT4(net, masks->view(), copies, node, kStefan, gar_thermalnodetemps.all(), t4.all(), kTabs, a[0],
                         a[1], a[2], a[3]);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(a[k], e[k]) << "node " << node << " sum " << k;
  }
}

// A negative METHOD has no bits set, although -2 and -1024 do contain the tested bit in two's
// complement. 1023 has every bit below 1024 but not 1024 itself.
TEST(MethodBits, BitTestFollowsTheBinaryDigitsOfANonNegativeMethod) {
  const std::tuple<std::int32_t, std::int32_t, bool> cases[] = {
      {1, 2, false},      {4, 2, false},      {2, 2, true},        {3, 2, true},   {6, 2, true},        {7, 2, true},
      {1024, 1024, true}, {1025, 1024, true}, {1023, 1024, false}, {-2, 2, false}, {-1024, 1024, false}};
  for (const auto& [method, bit, expected] : cases) {
    GLOI.METHOD = method;
    EXPECT_EQ(MTDTST(bit), expected) << "METHOD " << method << " bit " << bit;
  }
  testing::reset_run_state();
}

TEST(ChainedWalk, SectionContinuedThroughALinkWordReturnsThePairsAfterIt) {
  testing::NetworkBuilder b;
  for (int n : {1, 2, 3}) b.node(n);
  b.gl(1, 3, 1.0);
  b.gl(2, 3, 1.0);
  // Node 2 becomes part of node 1, so the walk from node 1 must pass from its own GL1 on to node
  // 2's GL2 in the same section.
  b.tie(1, {2});
  b.build();
  std::vector<std::pair<int, int>> gl;
  for_each_chained_entry(thermal_network(), 1, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    if (kind == kGL) gl.emplace_back(p, c);
  });
  EXPECT_EQ(gl, (std::vector<std::pair<int, int>>{{3, 1}, {3, 2}}));
  testing::reset_run_state();
}

}  // namespace
}  // namespace tna
