#include "output/tmd_conductor_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "output/tmd_fixture.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Row = std::array<std::int32_t, 4>;
using Rows = std::vector<Row>;

Rows rows_of(std::int32_t list) {
  Rows rows;
  const Array1<std::int32_t>& info = tmdlists.info(list);
  for (std::int64_t r = 0; r < tmd_slot(1).conductor_count(list); ++r) {
    rows.push_back({info(4 * r + 1), info(4 * r + 2), info(4 * r + 3), info(4 * r + 4)});
  }
  return rows;
}

class TmdConductorLists : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    testing::build_sample_model();
    tmd_slot(1) = TmdSlot{};
  }
  void TearDown() override {
    tmd_slot(1) = TmdSlot{};
    testing::reset_run_state();
  }
};

// Without node lists a thermal node is named by its position in the
// selection and a fluid node by minus its position in the whole selection
// (thermal nodes 1-8 come first, so fluid nodes 9-11 are -9 to -11).
TEST_F(TmdConductorLists, WithoutNodeListsIdsArePositionsInTheSelection) {
  testing::store_request(1, "CONDUCTORS");
  std::int32_t status = 5;
  getconductorinfo(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(rows_of(1), (Rows{{1, 2, 1, 1}, {1, 2, 2, 1}, {2, 6, 1, 1}, {6, 7, 1, 2}, {7, 8, 1, 3}, {-9, 1, 1, 1}}));
  EXPECT_EQ(rows_of(2), (Rows{{1, 2, 1, 1}, {5, 6, 1, 1}}));
  EXPECT_EQ(rows_of(3), (Rows{{1, 3, 1, 1}, {6, 7, 1, 2}, {-11, 7, 1, 2}}));
  EXPECT_EQ(tmd_slot(1).countgv, 0);
  EXPECT_EQ(rows_of(5), (Rows{{-9, -10, 1, 1}, {-11, -9, 1, 2}}));
}

// Only conductors with both ends selected are listed: the subtree of PANEL
// (thermal 6, 7, 8 and fluid 11) keeps the conductors inside it, a link
// whose first end alone is selected gives no row.
TEST_F(TmdConductorLists, ConductorsToUnselectedNodesAreLeftOut) {
  testing::store_request(1, "CONDUCTORS", 2);
  ASSERT_EQ(tmv.numselectednodes, 4);
  std::int32_t status = 0;
  getconductorinfo(status);
  EXPECT_EQ(rows_of(1), (Rows{{1, 2, 1, 2}, {2, 3, 1, 3}}));
  EXPECT_EQ(tmd_slot(1).countgr, 0);
  EXPECT_EQ(rows_of(3), (Rows{{1, 2, 1, 2}, {-4, 2, 1, 2}}));
  EXPECT_EQ(tmd_slot(1).countm_gp, 0);
}

// Sequence numbers count per walking node, kind and partner: a node with
// three conductors to one partner and one to another, then a later node with
// one to the same partner.
TEST_F(TmdConductorLists, SequenceNumbersRestartPerNodeAndKind) {
  testing::reset_run_state();
  testing::ModelBuilder b;
  b.submodel("M", 0).thermal_nodes(1, 4);
  b.build();
  testing::TmdNetwork n;
  n.gl(1, 3);
  n.gl(1, 4);
  n.gl(1, 3);
  n.gr(1, 3);
  n.gl(1, 3);
  n.gl(2, 3);
  n.build();
  testing::store_request(1, "CONDUCTORS(GL, GR)");
  std::int32_t status = 0;
  getconductorinfo(status);
  EXPECT_EQ(rows_of(1), (Rows{{1, 3, 1, 1}, {1, 4, 1, 1}, {1, 3, 2, 1}, {1, 3, 3, 1}, {2, 3, 1, 1}}));
  EXPECT_EQ(rows_of(2), (Rows{{1, 3, 1, 1}}));
}

TEST_F(TmdConductorLists, ASelectedIndexOutsideTheModelStopsTheRun) {
  testing::store_request(1, "CONDUCTORS");
  const std::int32_t last = tmv.numselectednodes;
  for (const std::int32_t bad : {0, 12}) {
    tmv.selectednodes(last) = bad;
    ::testing::internal::CaptureStderr();
    std::int32_t status = 0;
    EXPECT_EQ(testing::exit_code_of([&] { getconductorinfo(status); }), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              bad < 1 ? "Tmd<SetupNodeIds> 1\n" : "Tmd<SetupNodeIds> 2\n");
  }
}

}  // namespace
}  // namespace tna
