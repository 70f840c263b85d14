#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fluidloop/envelope_solver.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace tna {
namespace {

// A fluid connection list of NF nodes whose only connections are the given
// mass-flow links, laid out node after node: the link section, then three
// empty conductor sections.
struct LinkedFluidNodes {
  Array1<std::int32_t> fpcs, fheads;
  Array1<Text<1>> statuses{1};
  LinkedFluidNodes(std::int32_t NF, const std::vector<std::pair<int, int>>& links) {
    std::vector<std::vector<std::pair<int, int>>> partners(static_cast<std::size_t>(NF) + 1);
    for (std::size_t l = 0; l < links.size(); ++l) {
      const int link = static_cast<int>(l) + 1;
      partners[static_cast<std::size_t>(links[l].first)].push_back({links[l].second, link});
      partners[static_cast<std::size_t>(links[l].second)].push_back({links[l].first, link});
    }
    std::vector<std::int32_t> words;
    fheads.allocate(NF > 0 ? NF : 1);
    for (int k = 1; k <= NF; ++k) {
      fheads(k) = static_cast<std::int32_t>(words.size()) + 1;
      for (const auto& [p, link] : partners[static_cast<std::size_t>(k)]) {
        words.push_back(p);
        words.push_back(link);
      }
      for (int z = 0; z < 4; ++z) words.push_back(0);
    }
    fpcs.allocate(static_cast<std::int64_t>(words.size()) + 1);
    for (std::size_t p = 0; p < words.size(); ++p) fpcs(static_cast<std::int64_t>(p) + 1) = words[p];
  }
};

struct Index {
  Array1<std::int32_t> words;
  EnvelopeIndex x;
  explicit Index(std::int32_t NF) : words(7 * static_cast<std::int64_t>(NF > 0 ? NF : 1)) {
    Slice1<std::int32_t>* columns[] = {&x.row_node, &x.node_row, &x.column_top, &x.row_end,
                                       &x.diagonal, &x.row_start, &x.block_end};
    for (int c = 0; c < 7; ++c) *columns[c] = words.slice(1 + static_cast<std::int64_t>(c) * NF, NF);
  }
};

std::vector<std::int32_t> values(Slice1<std::int32_t> s, std::int32_t n) {
  std::vector<std::int32_t> v;
  for (std::int32_t i = 1; i <= n; ++i) v.push_back(s(i));
  return v;
}

struct Ordering {
  std::int32_t NF;
  std::vector<std::pair<int, int>> links;
  std::vector<std::int32_t> row_node, row_start, row_end, column_top, diagonal, block_end;
  std::int64_t ENV;
  std::int32_t NBLK;
};

TEST(EnvelopeSolver, OrderingGivesTheRowsBlocksAndEnvelope) {
  const Ordering cases[] = {
      // a chain 1-2-3: the last row widened to the block's first column
      {3, {{1, 2}, {2, 3}}, {1, 2, 3}, {1, 1, 1}, {2, 3, 3}, {1, 1, 2}, {1, 4, 8}, {3}, 8, 1},
      // groups {1, 3} and {2}
      {3, {{1, 3}}, {1, 3, 2}, {1, 1, 3}, {2, 2, 3}, {1, 1, 3}, {1, 4, 5}, {2, 3}, 5, 2},
      // no links: every node its own block, a diagonal matrix
      {4, {}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}, 4, 4},
  };
  for (const Ordering& c : cases) {
    LinkedFluidNodes list(c.NF, c.links);
    Index index(c.NF);
    std::int32_t NBLK = 0;
    std::int64_t ENV = 0;
    FPNTER(list.fpcs.all(), list.fheads.all(), c.NF, list.statuses.all(), index.x, NBLK, ENV);
    EXPECT_EQ(values(index.x.row_node, c.NF), c.row_node);
    EXPECT_EQ(values(index.x.row_start, c.NF), c.row_start);
    EXPECT_EQ(values(index.x.row_end, c.NF), c.row_end);
    EXPECT_EQ(values(index.x.column_top, c.NF), c.column_top);
    EXPECT_EQ(values(index.x.diagonal, c.NF), c.diagonal);
    EXPECT_EQ(values(index.x.block_end, NBLK), c.block_end);
    EXPECT_EQ(ENV, c.ENV);
    EXPECT_EQ(NBLK, c.NBLK);
    for (std::int32_t k = 1; k <= c.NF; ++k) EXPECT_EQ(index.x.node_row(index.x.row_node(k)), k);
  }
}

// Without fluid nodes nothing is written (the index has no words).
TEST(EnvelopeSolver, NoFluidNodesWritesNothing) {
  LinkedFluidNodes list(0, {});
  EnvelopeIndex empty;
  std::int32_t NBLK = 0;
  std::int64_t ENV = 0;
  FPNTER(list.fpcs.all(), list.fheads.all(), 0, list.statuses.all(), empty, NBLK, ENV);
  EXPECT_EQ(ENV, 1);
  EXPECT_EQ(NBLK, 1);
}

// Random link graphs with diagonally dominant, non-symmetric values: the
// envelope solve agrees with a dense elimination.
TEST(EnvelopeSolver, SolveAgreesWithADenseSolveOnRandomNetworks) {
  std::mt19937 random(12345);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int trial = 0; trial < 40; ++trial) {
    const std::int32_t NF = 2 + trial % 12;
    std::vector<std::pair<int, int>> links;
    for (int a = 1; a <= NF; ++a) {
      for (int b = a + 1; b <= NF; ++b) {
        if (random() % 4 == 0) links.push_back({a, b});
      }
    }
    LinkedFluidNodes list(NF, links);
    Index index(NF);
    std::int32_t NBLK = 0;
    std::int64_t ENV = 0;
    FPNTER(list.fpcs.all(), list.fheads.all(), NF, list.statuses.all(), index.x, NBLK, ENV);
    const EnvelopeIndex& x = index.x;

    // The matrix by fluid node: the links' pattern, both ways, plus the
    // diagonal; each block's last row also filled from the block's first
    // column, as a group-mass row would be.
    std::vector<std::vector<double>> A(NF + 1, std::vector<double>(NF + 1, 0.0));
    Array1<double> store(ENV);
    auto put = [&](int r, int j, double v) {
      A[r][j] = v;
      store(static_cast<std::int64_t>(x.diagonal(r)) + j - r) = v;
    };
    for (const auto& [a, b] : links) {
      put(x.node_row(a), x.node_row(b), value(random));
      put(x.node_row(b), x.node_row(a), value(random));
    }
    for (std::int32_t b = 1, first = 1; b <= NBLK; first = x.block_end(b) + 1, ++b) {
      const std::int32_t last = x.block_end(b);
      for (std::int32_t j = first; j < last; ++j) put(last, j, value(random));
    }
    for (std::int32_t r = 1; r <= NF; ++r) {
      double off = 0.0;
      for (std::int32_t j = 1; j <= NF; ++j) off += std::fabs(A[r][j]);
      put(r, r, off + 1.0 + std::fabs(value(random)));
    }
    Array1<double> rhs(NF), previous(NF);
    std::vector<double> dense_b(NF + 1);
    for (std::int32_t r = 1; r <= NF; ++r) dense_b[r] = rhs(r) = 10.0 * value(random);
    for (std::int32_t k = 1; k <= NF; ++k) previous(k) = value(random);

    // Dense Gaussian elimination by rows.
    for (int p = 1; p <= NF; ++p) {
      for (int r = p + 1; r <= NF; ++r) {
        const double f = A[r][p] / A[p][p];
        for (int j = p; j <= NF; ++j) A[r][j] -= f * A[p][j];
        dense_b[r] -= f * dense_b[p];
      }
    }
    for (int r = NF; r >= 1; --r) {
      for (int j = r + 1; j <= NF; ++j) dense_b[r] -= A[r][j] * dense_b[j];
      dense_b[r] /= A[r][r];
    }

    Array1<double> node_values(NF);
    for (std::int32_t k = 1; k <= NF; ++k) node_values(k) = previous(k);
    double largest = 0.0;
    std::int32_t failing = -1;
    std::string routine = "      ";
    FHSKS1(store.all(), x, NF, ENV, rhs.all(), node_values.all(), largest, failing, routine);
    ASSERT_EQ(failing, 0);
    double expected_largest = 0.0;
    for (std::int32_t r = 1; r <= NF; ++r) {
      const std::int32_t k = x.row_node(r);
      EXPECT_NEAR(node_values(k), dense_b[r], 1e-12 * (1.0 + std::fabs(dense_b[r]))) << trial;
      const double change = dense_b[r] - previous(k);
      if (std::fabs(change) > std::fabs(expected_largest)) expected_largest = change;
    }
    EXPECT_NEAR(largest, expected_largest, 1e-12 * (1.0 + std::fabs(expected_largest)));
    for (std::int64_t w = 1; w <= ENV; ++w) ASSERT_EQ(store(w), 0.0) << "store cleared";
  }
}

// A zero pivot names its row's node, keeps the node values and clears the
// store; a right-hand side equal to the node values changes nothing.
TEST(EnvelopeSolver, ZeroPivotAndUnchangedSolution) {
  LinkedFluidNodes list(3, {{1, 3}});  // rows: nodes 1, 3, 2
  Index index(3);
  std::int32_t NBLK = 0;
  std::int64_t ENV = 0;
  FPNTER(list.fpcs.all(), list.fheads.all(), 3, list.statuses.all(), index.x, NBLK, ENV);
  const EnvelopeIndex& x = index.x;
  auto fill = [&](Array1<double>& store, double second_diagonal) {
    store(x.diagonal(1)) = 2.0;
    store(x.diagonal(1) + 1) = 1.0;  // (1, 2)
    store(x.diagonal(2) - 1) = 1.0;  // (2, 1)
    store(x.diagonal(2)) = second_diagonal;
    store(x.diagonal(3)) = 4.0;
  };
  Array1<double> store(ENV), rhs(3), nodes(3);
  fill(store, 0.5);  // 0.5 - 1 x 1 / 2 = 0: the pivot of row 2 (node 3) vanishes
  nodes(1) = 7.0;
  nodes(2) = 8.0;
  nodes(3) = 9.0;
  double largest = -1.0;
  std::int32_t failing = 0;
  std::string routine = "      ";
  FHSKS1(store.all(), x, 3, ENV, rhs.all(), nodes.all(), largest, failing, routine);
  EXPECT_EQ(failing, 3);
  EXPECT_EQ(routine, "FHSFCT");
  EXPECT_EQ(largest, 0.0);
  EXPECT_EQ(nodes(1), 7.0);
  EXPECT_EQ(nodes(3), 9.0);
  for (std::int64_t w = 1; w <= ENV; ++w) EXPECT_EQ(store(w), 0.0);

  // Rows (2 1; 1 2.5) and 4: the solution of A v = A (7, 9, 8) is the node values.
  fill(store, 2.5);
  rhs(1) = 2.0 * 7.0 + 1.0 * 9.0;
  rhs(2) = 1.0 * 7.0 + 2.5 * 9.0;
  rhs(3) = 4.0 * 8.0;
  FHSKS1(store.all(), x, 3, ENV, rhs.all(), nodes.all(), largest, failing, routine);
  EXPECT_EQ(failing, 0);
  EXPECT_EQ(largest, 0.0);
  EXPECT_EQ(nodes(2), 8.0);
}

}  // namespace
}  // namespace tna
