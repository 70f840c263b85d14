/*
 * Tests the key searches, the row comparisons and the in-place row sort on integer vectors and
 * text arrays. Small structs gather the output arguments of a call, so that a search result is
 * checked in one comparison. Positions count from 1; a miss gives the insertion place in the
 * ordered searches and 0 in the linear ones. The sort orders rows by magnitude, so 2 and -2 tie.
 * Its results are checked against fixed expectations and, for generated input, as an ordered
 * permutation of the rows that went in.
 */
#include "store/search_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace tna {
namespace {

using Ints = std::vector<std::int32_t>;

// The slice refers to the vector's own storage: a sort through it changes the vector, which must
// be neither resized nor destroyed while the slice is in use.
Slice1<std::int32_t> view(Ints& v) { return Slice1<std::int32_t>(v.data(), static_cast<std::int64_t>(v.size())); }

struct Found {
  std::int32_t status, found, pos;
  bool operator==(const Found&) const = default;
};

// A negative n stands for the whole array; 0 is passed on, so the empty case can be tested with a
// filled vector.
Found ordered_int(Ints a, std::int32_t key, std::int32_t n = -1) {
  Found r{};
  SOFNDI(view(a), n < 0 ? static_cast<std::int32_t>(a.size()) : n, key, r.status, r.found, r.pos);
  return r;
}

TEST(OrderedSearch, FindsTheFirstOfEqualKeysOrTheInsertionPlace) {
  const Ints a = {1, 3, 3, 3, 7};
  EXPECT_EQ(ordered_int(a, 3), (Found{0, 1, 2}));
  // 4 is absent and belongs before the 7, at place 5; the 9 below goes one past the last element,
  // at place 6.
  EXPECT_EQ(ordered_int(a, 4), (Found{0, 0, 5}));
  EXPECT_EQ(ordered_int(a, 0), (Found{0, 0, 1}));
  EXPECT_EQ(ordered_int(a, 9), (Found{0, 0, 6}));
  EXPECT_EQ(ordered_int(a, 1), (Found{0, 1, 1}));
  EXPECT_EQ(ordered_int(a, 7), (Found{0, 1, 5}));
  EXPECT_EQ(ordered_int(a, 3, 0), (Found{1, 0, 0}));
  // A run of equal keys that ends the array is found from its start.
  EXPECT_EQ(ordered_int({2, 5, 5, 5}, 5), (Found{0, 1, 2}));
  EXPECT_EQ(ordered_int({2, 4}, 3), (Found{0, 0, 2}));
}

TEST(OrderedSearch, AgreesWithTheFirstNotLessElementOnRandomArrays) {
  std::mt19937 gen(7);
  for (int trial = 0; trial < 300; ++trial) {
    Ints a(1 + gen() % 40);
    // Twenty values, -10 to 9, over as many as 40 places give repeats, and the keys from -12 to 12
    // fall off both ends.
    for (auto& x : a) x = static_cast<std::int32_t>(gen() % 20) - 10;
    std::sort(a.begin(), a.end());
    for (std::int32_t key = -12; key <= 12; ++key) {
      const auto it = std::lower_bound(a.begin(), a.end(), key);
      const Found want{0, it != a.end() && *it == key ? 1 : 0, static_cast<std::int32_t>(it - a.begin()) + 1};
      ASSERT_EQ(ordered_int(a, key), want) << "key " << key;
    }
  }
}

TEST(OrderedSearch, TextKeysCompareBlankPaddedByCharacterCode) {
  Array1<Text<18>> names(4);
  names(1) = "ALPHA";
  names(2) = "BETA";
  names(3) = "BETA";
  names(4) = "zeta";  // lower case sorts after upper case
  using Search = void (*)(TextSlice, std::int32_t, std::string_view, std::int32_t&, std::int32_t&, std::int32_t&);
  auto search = [&](Search fn, std::int32_t n, std::string_view key) {
    Found r{};
    fn(names, n, key, r.status, r.found, r.pos);
    return r;
  };
  EXPECT_EQ(search(SOFNDZ, 4, "BETA      "), (Found{0, 1, 2}));
  EXPECT_EQ(search(SOFNDZ, 4, "Z"), (Found{0, 0, 4}));
  // Padded with blanks, BET sorts before BETA because a blank is lower than A, so its insertion
  // place is 2.
  EXPECT_EQ(search(SOFNDZ, 4, "BET"), (Found{0, 0, 2}));
  EXPECT_EQ(search(SRFNDZ, 4, "zeta"), (Found{0, 1, 4}));
  EXPECT_EQ(search(SRFNDZ, 4, "ZETA"), (Found{0, 0, 0}));
  EXPECT_EQ(search(SRFNDZ, 0, "ZETA"), (Found{1, 0, 0}));
}

TEST(OrderedSearch, RowsAreOrderedBySignedValueFirstElementFirst) {
  // Three rows of two words: (1,5), (2,-1) and (2,4). By signed value the key (2,0) falls between
  // the last two, at place 3; by magnitude it would come before (2,-1), at place 2.
  Ints rows = {1, 5, 2, -1, 2, 4};
  Ints key = {2, 0};
  Found r{};
  SOFNDM(view(rows), 2, 3, view(key), r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{0, 0, 3}));
  key = {2, -1};
  SOFNDM(view(rows), 2, 3, view(key), r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{0, 1, 2}));
  SOFNDM(view(rows), 0, 3, view(key), r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{1, 0, 0}));
}

TEST(LinearSearch, GivesTheFirstEqualElementInAnyOrder) {
  Ints a = {9, 4, 4, 1};
  Found r{};
  SRFNDI(view(a), 4, 4, r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{0, 1, 2}));
  SRFNDI(view(a), 4, 5, r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{0, 0, 0}));
  SRFNDI(view(a), -1, 9, r.status, r.found, r.pos);
  EXPECT_EQ(r, (Found{1, 0, 0}));
}

TEST(RowComparison, SignedAndMagnitudeOrdersDifferOnlyInSigns) {
  // Both rows have the magnitudes 3 and 4, so SCOMPX calls them equal, while SCOMPI decides on 3
  // against -3.
  Ints a = {3, -4}, b = {-3, 4};
  std::int32_t result = 9, status = 9;
  SCOMPX(view(a), view(b), 2, result, status);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(status, 0);
  SCOMPI(view(a), view(b), 2, result, status);
  EXPECT_EQ(result, 1);
  SCOMPX(view(a), view(b), 0, result, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(result, 0);
  SCOMPI(view(a), view(b), 0, result, status);
  EXPECT_EQ(status, 1);
  // The most negative integer is the largest magnitude.
  Ints lowest = {INT32_MIN}, highest = {INT32_MAX};
  SCOMPX(view(lowest), view(highest), 1, result, status);
  EXPECT_EQ(result, 1);
}

struct SortResult {
  Ints rows;
  std::int32_t status, dup;
};

// The dup argument goes in as the request and comes out as the answer. Status starts at 77 to
// reveal a call that does not set it. A width of 0 or less takes the element count as the row
// count, which avoids dividing by zero.
SortResult sort_rows(Ints rows, std::int32_t nw, std::int32_t dup) {
  SortResult r{std::move(rows), 77, dup};
  const auto n = static_cast<std::int32_t>(nw > 0 ? r.rows.size() / nw : r.rows.size());
  SSMSRT(nw, n, view(r.rows), r.status, r.dup);
  return r;
}

TEST(RowSort, EqualMagnitudesKeepThePlacesThePartitionLeaves) {
  // The pivot 5 goes last; the three rows below it are already in order for
  // the exchange sort because 2 and -2 are equal in magnitude.
  const SortResult r = sort_rows({5, -2, 3, 2}, 1, 1);
  EXPECT_EQ(r.rows, (Ints{2, -2, 3, 5}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.dup, 1);
  const SortResult no_dup = sort_rows({5, -1, 3, 2}, 1, 1);
  EXPECT_EQ(no_dup.rows, (Ints{-1, 2, 3, 5}));
  EXPECT_EQ(no_dup.dup, 0);
  // Not asked for, the duplicate report stays as it was.
  EXPECT_EQ(sort_rows({5, -2, 3, 2}, 1, 0).dup, 0);
}

TEST(RowSort, DegenerateCallsLeaveEverythingAlone) {
  // This is one row of two words: with nothing to sort, the routine returns without setting status
  // or dup.
  const SortResult one = sort_rows({4, 1}, 2, 5);
  EXPECT_EQ(one.rows, (Ints{4, 1}));
  EXPECT_EQ(one.status, 77);
  EXPECT_EQ(one.dup, 5);
  const SortResult no_width = sort_rows({3, 1, 2}, 0, 1);
  EXPECT_EQ(no_width.rows, (Ints{3, 1, 2}));
  EXPECT_EQ(no_width.status, -1);
  EXPECT_EQ(no_width.dup, 0);
  const SortResult in_order = sort_rows({1, 2, -3, 4, 5, 6, 7, 8, 9, 10}, 1, 0);
  EXPECT_EQ(in_order.rows, (Ints{1, 2, -3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST(RowSort, RowsWiderThanTheRowBufferAreRefusedUntouched) {
  Ints rows(2 * 101);
  for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<std::int32_t>(rows.size() - i);
  const SortResult r = sort_rows(rows, 101, 1);
  EXPECT_EQ(r.rows, rows);
  EXPECT_EQ(r.status, -1);
  EXPECT_EQ(r.dup, 0);
  // The partition step and the exchange sort refuse them alike.
  Ints copy = rows;
  std::int32_t lo = 1, hi = 2, done = 0, k = 0, status = 0;
  SPIVOT(lo, 101, 2, hi, view(copy), done, k, status);
  EXPECT_EQ(status, -1);
  SSBSRT(101, 2, view(copy), status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(copy, rows);
  // A row of exactly 100 words is sorted.
  Ints wide(2 * 100, 1);
  // This makes the first row the larger one, so after the sort its 2 begins the second row, at
  // index 100.
  wide[0] = 2;
  const SortResult ok = sort_rows(wide, 100, 1);
  EXPECT_EQ(ok.status, 0);
  EXPECT_EQ(ok.rows[100], 2);
}

// Rows in magnitude order, and the same multiset of rows as before.
void expect_sorted_permutation(const Ints& before, const Ints& after, std::int32_t nw) {
  auto rows_of = [nw](const Ints& v) {
    std::vector<Ints> r;
    for (std::size_t i = 0; i < v.size(); i += nw) r.emplace_back(v.begin() + i, v.begin() + i + nw);
    return r;
  };
  auto magnitude_less = [](const Ints& a, const Ints& b) {
    for (std::size_t w = 0; w < a.size(); ++w) {
      // llabs works on long long, so the most negative 32-bit integer has a magnitude here too.
      const auto x = std::llabs(a[w]), y = std::llabs(b[w]);
      if (x != y) return x < y;
    }
    return false;
  };
  auto got = rows_of(after);
  ASSERT_TRUE(std::is_sorted(got.begin(), got.end(), magnitude_less));
  auto want = rows_of(before);
  // Both sides are put in one plain order to compare them as multisets. This must follow the check
  // above, since it destroys the order being checked.
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  ASSERT_EQ(got, want);
}

TEST(RowSort, SortsEveryShapeOfInputInMagnitudeOrder) {
  std::mt19937 gen(11);
  for (std::int32_t nw = 1; nw <= 3; ++nw) {
    for (int trial = 0; trial < 200; ++trial) {
      // At least two rows are needed, because a single row would leave status at 77.
      const std::size_t n = 2 + gen() % 60;
      Ints rows(n * nw);
      const int spread = trial % 2 == 0 ? 5 : 1000;
      for (auto& x : rows) x = static_cast<std::int32_t>(gen() % (2 * spread + 1)) - spread;
      const SortResult r = sort_rows(rows, nw, 0);
      ASSERT_EQ(r.status, 0);
      expect_sorted_permutation(rows, r.rows, nw);
    }
  }
}

TEST(RowSort, DeepRangesAreFinishedByTheExchangeSort) {
  // Descending rows make every partition leave an empty upper part, so the
  // range stack passes 98 levels.
  for (const std::size_t n : {300u, 1200u}) {
    Ints rows(n);
    // Magnitudes run from n down to 1 without repeats, whatever the sign, so dup must come back as
    // 0.
    for (std::size_t i = 0; i < n; ++i) rows[i] = static_cast<std::int32_t>(n - i) * (i % 3 == 0 ? -1 : 1);
    const SortResult r = sort_rows(rows, 1, 1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.dup, 0);
    expect_sorted_permutation(rows, r.rows, 1);
  }
}

}  // namespace
}  // namespace tna
