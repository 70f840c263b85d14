/*
 * Checks the stable sorting of a node list by real or integer keys, and the splitting of a table
 * row's items into runs of one kind. Two helpers copy plain vectors into 1-based arrays, call the
 * routine and return its result as a vector, so each test is a comparison of short lists.
 */
#include "output/node_table_sort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "output/node_table_rows.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Nodes = std::vector<std::int32_t>;

// The key type picks the routine: double goes to SORTRI, anything else to SORTII. Keys are copied,
// so the caller's vector stays as it was.
template <class T>
Nodes sorted(std::string_view order, const std::vector<T>& keys, std::int32_t* ierr = nullptr) {
  const auto n = static_cast<std::int32_t>(keys.size());
  Array1<std::int32_t> list(n);
  Array1<T> k(n);
  for (std::int32_t i = 1; i <= n; ++i) {
    list(i) = 10 + i;  // node i of the list is 10 + i
    k(i) = keys[static_cast<std::size_t>(i - 1)];
  }
  std::int32_t status = -1;
  if constexpr (std::is_same_v<T, double>) {
    SORTRI(order, n, list.all(), k.all(), status);
  } else {
    SORTII(order, n, list.all(), k.all(), status);
  }
  if (ierr != nullptr) *ierr = status;
  Nodes out;
  for (std::int32_t i = 1; i <= n; ++i) out.push_back(list(i));
  return out;
}

TEST(NodeTableSort, EqualKeysKeepTheirListOrderInBothDirections) {
  const std::vector<double> t = {20.0, 30.0, 20.0, 10.0, 30.0};
  EXPECT_EQ(sorted("INC", t), (Nodes{14, 11, 13, 12, 15}));
  // Not the reverse of the INC result: nodes 12 and 15 share the key 30 and stay in that order.
  EXPECT_EQ(sorted("DEC", t), (Nodes{12, 15, 11, 13, 14}));
  const std::vector<std::int32_t> n = {2, 1, 2, 1};
  EXPECT_EQ(sorted("INC", n), (Nodes{12, 14, 11, 13}));
  EXPECT_EQ(sorted("DEC", n), (Nodes{11, 13, 12, 14}));
}

TEST(NodeTableSort, NanKeysGoLastInTheirListOrder) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // NaN compares false with every number, so it needs a rule of its own. The infinities sort as
  // ordinary values: node 13 with -inf comes first for INC and last before the NaNs for DEC.
  const std::vector<double> t = {nan, 5.0, -inf, nan, 1.0, inf};
  EXPECT_EQ(sorted("INC", t), (Nodes{13, 15, 12, 16, 11, 14}));
  EXPECT_EQ(sorted("DEC", t), (Nodes{16, 12, 15, 13, 11, 14}));
}

TEST(NodeTableSort, UnknownOrderLeavesTheList) {
  std::int32_t ierr = 0;
  EXPECT_EQ(sorted("UP", std::vector<double>{2.0, 1.0}, &ierr), (Nodes{11, 12}));
  EXPECT_EQ(ierr, 1);
  EXPECT_EQ(sorted("INC", std::vector<double>{2.0, 1.0}, &ierr), (Nodes{12, 11}));
  EXPECT_EQ(ierr, 0);
}

// The runs of a row whose items have the given kinds.
std::vector<std::int32_t> runs_of(const std::vector<std::int32_t>& kinds, std::int32_t capacity = 108,
                                  std::int32_t* ierr = nullptr) {
  const auto count = static_cast<std::int32_t>(kinds.size());
  // An empty row still gets an array of one element, while count stays 0.
  Array1<std::int32_t> kind(std::max(count, 1)), runs(capacity);
  for (std::int32_t j = 1; j <= count; ++j) kind(j) = kinds[static_cast<std::size_t>(j - 1)];
  std::int32_t nruns = -1, status = -1;
  LS1TB3(std::max(count, 1), kind.all(), count, capacity, runs.all(), nruns, status);
  if (ierr != nullptr) *ierr = status;
  std::vector<std::int32_t> out;
  for (std::int32_t i = 1; i <= nruns; ++i) out.push_back(runs(i));
  return out;
}

// Each group is six numbers, the first and last item of its real, integer and text run, with 1, 0
// for an empty run. An item whose kind comes earlier in that order starts a new group, as the last
// real of {1, 2, -4, 1} does.
TEST(NodeTableSort, ItemRunsFollowTheColumnOrder) {
  using Runs = std::vector<std::int32_t>;
  // L, T, QS: text, real, real: an empty real and integer run, the text,
  // then the reals.
  EXPECT_EQ(runs_of({-24, 1, 1}), (Runs{1, 0, 1, 0, 1, 1, 2, 3, 1, 0, 1, 0}));
  // Reals only: one group.
  EXPECT_EQ(runs_of({1, 1, 1}), (Runs{1, 3, 1, 0, 1, 0}));
  // Real, integer, text, real.
  EXPECT_EQ(runs_of({1, 2, -4, 1}), (Runs{1, 1, 2, 2, 3, 3, 4, 4, 1, 0, 1, 0}));
  // No items: one empty group.
  EXPECT_EQ(runs_of({}), (Runs{1, 0, 1, 0, 1, 0}));
  std::int32_t ierr = 0;
  // One group needs six places, so a capacity of five is refused.
  EXPECT_EQ(runs_of({1}, 5, &ierr), Runs{});
  EXPECT_EQ(ierr, 1);
  // The reals after each text make three groups, 18 numbers; no partial result is returned.
  EXPECT_EQ(runs_of({-24, 1, -24, 1}, 6, &ierr), Runs{});
  EXPECT_EQ(ierr, 1);
}

}  // namespace
}  // namespace tna
