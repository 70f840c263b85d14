#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

class ConnectionLists : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

std::vector<std::int32_t> words(const Array1<std::int32_t>& a, std::int64_t first, std::int64_t last) {
  std::vector<std::int32_t> v;
  for (std::int64_t i = first; i <= last; ++i) v.push_back(a(i));
  return v;
}

// Three nodes 10, 20, 30 with GL1 (10,20), GL2 (20,30), GR1 (10,30), GF1 (30,10).
TEST_F(ConnectionLists, WorkedExampleGivesTheDocumentedWords) {
  testing::NetworkBuilder b;
  for (int n : {30, 10, 20}) b.node(n);
  b.gl(10, 20, 1.0);
  b.gl(20, 30, 1.0);
  b.gr(10, 30, 1.0);
  b.gf(30, 10, 1.0);
  b.build();

  EXPECT_EQ(b.index(10), 1);
  EXPECT_EQ(b.index(30), 3);
  const std::vector<std::int32_t> chained{2, 1, -4, 0, 3, 1, -8, 0, 3, 1, -12, 0,   // node 1
                                          1, 1, 3, 2, -18, 0, -20, 0, -22, 0,      // node 2
                                          2, 2, -26, 0, 1, 1, -30, 0, 1, -1, -34, 0,  // node 3
                                          2, 0};                                   // node-copy list
  EXPECT_EQ(FLAGS.LenPcsThermalOld, 36);
  EXPECT_EQ(FLAGS.LenNodeCopyList, 2);
  EXPECT_EQ(words(gar_pcsthermalold, 1, 36), chained);
  EXPECT_EQ(words(gar_pcsptrsthermalold, 1, 3), (std::vector<std::int32_t>{1, 13, 23}));
  EXPECT_EQ(words(gar_pcsthermal, 1, 16),
            (std::vector<std::int32_t>{2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, -1}));
  const std::vector<std::vector<std::int32_t>> columns{{1, 1, 3, 1, 5, 1}, {7, 2, 11, 0, 11, 0}, {11, 1, 13, 1, 15, 1}};
  for (int j = 1; j <= 3; ++j) {
    std::vector<std::int32_t> col;
    for (int k = 1; k <= 6; ++k) col.push_back(gar_pcsptrsthermal(k, j));
    EXPECT_EQ(col, columns[j - 1]) << "column " << j;
  }
}

TEST_F(ConnectionLists, NodeWithoutConductorsHasThreeEmptySections) {
  testing::NetworkBuilder b;
  b.node(5);
  b.node(7);
  b.build();
  EXPECT_EQ(words(gar_pcsthermalold, 7, 12), (std::vector<std::int32_t>{-8, 0, -10, 0, -12, 0}));
}

// A master with two tied nodes: the master's GL section runs through its own
// entries, then each tied node's, and ends at its own 0; a conductor between
// the two tied nodes names the master at both entries.
TEST_F(ConnectionLists, TiedNodesAreMergedIntoTheirMaster) {
  testing::NetworkBuilder b;
  for (int n : {1, 2, 3, 4}) b.node(n);
  b.gl(1, 4, 1.0);
  b.gl(2, 3, 1.0);
  b.gl(2, 4, 1.0);
  b.tie(1, {2, 3});
  b.build();
  EXPECT_EQ(gar_thermalnodestatuses(2).view(), "C");
  EXPECT_EQ(gar_thermalnodestatuses(3).view(), "C");
  // Master's compact GL section: (4,1) own, then node 2's (1,2) (1,3), then node 3's (1,2).
  EXPECT_EQ(gar_pcsptrsthermal(2, 1), 4);
  EXPECT_EQ(words(gar_pcsthermal, 1, 8), (std::vector<std::int32_t>{4, 1, 1, 2, 4, 3, 1, 2}));
  // Tied nodes have six zeros in the head table.
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(gar_pcsptrsthermal(k, 2), 0);
  // Node 4 names the master instead of node 2.
  EXPECT_EQ(gar_pcsptrsthermal(2, 4), 2);
  const std::int64_t s = gar_pcsptrsthermal(1, 4);
  EXPECT_EQ(words(gar_pcsthermal, s, s + 3), (std::vector<std::int32_t>{1, 1, 1, 3}));
  // Node-copy list at the tail: (L, 1 group, master 1, 2 tied: 2, 3).
  const std::int64_t L = FLAGS.LenPcsThermalOld;
  EXPECT_EQ(words(gar_pcsthermalold, L - 5, L), (std::vector<std::int32_t>{6, 1, 1, 2, 2, 3}));
}

TEST_F(ConnectionLists, SecondSubmodelIsNumberedAfterTheFirst) {
  testing::NetworkBuilder b;
  const int sub = b.submodel("PANEL", 1);
  b.node(10);
  b.node(20);
  b.node({sub, 10});
  b.node({sub, 5});
  b.gl(10, 20, 1.0);
  b.gl({sub, 5}, {sub, 10}, 1.0);
  b.gl(20, {sub, 5}, 1.0);  // inter-model, owned by the main model
  b.build();
  EXPECT_EQ(b.index({sub, 5}), 3);
  EXPECT_EQ(b.index({sub, 10}), 4);
  EXPECT_EQ(gar_modeldirectory(3, 2), 2);
  EXPECT_EQ(gar_modeldirectory(4, 2), 2);  // GL1 and the inter-model GL2 come first
  EXPECT_EQ(gar_modeldirectory(2, 1), 2);  // the main model's subtree holds both models
  // Node 3 (PANEL:5): the inter-model entry (2, 2) first, then its own (4, 3).
  const std::int64_t h = gar_pcsptrsthermalold(3);
  EXPECT_EQ(words(gar_pcsthermalold, h, h + 5),
            (std::vector<std::int32_t>{2, 2, 4, 3, static_cast<std::int32_t>(-(h + 5)), 0}));
}

}  // namespace
}  // namespace tna
