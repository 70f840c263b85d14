#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/units.h"
#include "run/node_ties.h"
#include "support/run_state.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

class TiedNodes : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // A chained list of `used` words of connections followed by the node-copy
  // list `copy`; temperatures 1, 2, ..., n.
  void build(std::int32_t used, const std::vector<std::int32_t>& copy, std::int32_t n) {
    pcs.allocate(used + static_cast<std::int64_t>(copy.size()));
    for (std::size_t k = 0; k < copy.size(); ++k) pcs(used + 1 + static_cast<std::int64_t>(k)) = copy[k];
    temps.allocate(n);
    for (std::int32_t i = 1; i <= n; ++i) temps(i) = i;
    len = static_cast<std::int32_t>(pcs.size());
    copy_len = static_cast<std::int32_t>(copy.size());
  }
  Array1<std::int32_t> pcs;
  Array1<double> temps;
  std::int32_t len = 0, copy_len = 0;
};

TEST_F(TiedNodes, TiedNodeFollowsItsMaster) {
  // Groups: node 2 ties nodes 5 and 1; node 5 (tied above) ties node 6.
  build(12, {9, 2, 2, 2, 5, 1, 5, 1, 6}, 7);
  SSNCNT(len, copy_len, 7, pcs, temps);
  EXPECT_EQ(temps(1), 2.0);
  EXPECT_EQ(temps(5), 2.0);
  EXPECT_EQ(temps(6), 2.0);  // a tied node that is a master later passes the copy on
  EXPECT_EQ(temps(2), 2.0);
  EXPECT_EQ(temps(3), 3.0);
  EXPECT_EQ(temps(7), 7.0);
}

// The master a message names for a tied node: up a chain to its first
// master; a circle (refused at load) still ends.
TEST_F(TiedNodes, TiedNodeIsNamedWithTheFirstMasterOfItsChain) {
  build(12, {9, 2, 2, 2, 5, 1, 5, 1, 6}, 7);
  const std::pair<std::int32_t, std::int32_t> cases[] = {{1, 2}, {5, 2}, {6, 2}, {2, 0}, {3, 0}};
  for (const auto& [node, master] : cases) EXPECT_EQ(tied_master(len, copy_len, pcs, node), master) << node;
  build(4, {8, 2, 1, 1, 2, 2, 1, 1}, 2);
  EXPECT_NE(tied_master(len, copy_len, pcs, 1), 0);
}

TEST_F(TiedNodes, ListWithoutGroupsOrWithoutWordsCopiesNothing) {
  for (const auto& copy : {std::vector<std::int32_t>{2, 0}, std::vector<std::int32_t>{}}) {
    build(6, copy, 3);
    SSNCNT(len, copy_len, 3, pcs, temps);
    EXPECT_EQ(temps(1), 1.0);
    EXPECT_EQ(temps(3), 3.0);
  }
  // A model without thermal nodes: nothing is touched.
  build(0, {2, 0}, 0);
  SSNCNT(len, copy_len, 1, pcs, temps);
}

TEST_F(TiedNodes, ListReachingOutsideItsWordsOrNodesEndsTheRun) {
  build(4, {5, 1, 2, 3, 9}, 4);  // node 9 of four
  EXPECT_EQ(testing::exit_code_of([&] { SSNCNT(len, copy_len, 4, pcs, temps); }), 1);
  unit_capture(kStdoutUnit);
  build(4, {4, 1, 2, 3}, 4);  // a group of three tied nodes cut off by the list end
  EXPECT_EQ(testing::exit_code_of([&] { SSNCNT(len, copy_len, 4, pcs, temps); }), 1);
}

}  // namespace
}  // namespace tna
