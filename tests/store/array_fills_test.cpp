/*
 * Checks the routines that move, clear, set and copy parts of 1-based arrays of integers, reals
 * and fixed-length texts. The tests preset the arrays with recognisable values, call a routine and
 * compare both the status and the contents, since a refused call has to leave its target as it
 * was. Status 0 means done, but the codes for a refusal differ between the block moves and the
 * fills.
 */
#include "store/array_fills.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tna {
namespace {

// Every element equals its own position, so a value found elsewhere after a call tells where it
// came from.
Array1<std::int32_t> one_to(std::int32_t n) {
  Array1<std::int32_t> a(n);
  for (std::int32_t i = 1; i <= n; ++i) a(i) = i;
  return a;
}

std::vector<std::int32_t> values(Array1<std::int32_t>& a) { return std::vector<std::int32_t>(a.data(), a.data() + a.size()); }

TEST(BlockMove, MovedBlockLandsAndItsVacatedPlaceIsCleared) {
  const std::vector<std::int32_t> unchanged = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  struct Case {
    const char* what;
    std::int32_t size, n, from, to;
    std::int32_t status;
    std::vector<std::int32_t> result;
  };
  // The columns are size, n, from, to and status. Moving 2..4 to 4..6 clears only 2 and 3, because
  // position 4 is part of the new block; copying upwards in ascending order would overwrite 4
  // before it was read. Status 1 means a block ends past the given size, as 5 + 3 - 1 = 7 does for
  // size 6 even though the array holds 10. Status -1 means the arguments themselves are invalid.
  const std::vector<Case> cases = {
      {"up over itself", 10, 3, 2, 4, 0, {1, 0, 0, 2, 3, 4, 7, 8, 9, 10}},
      {"down over itself", 10, 3, 4, 2, 0, {1, 4, 5, 6, 0, 0, 7, 8, 9, 10}},
      {"up clear of itself", 10, 2, 1, 9, 0, {0, 0, 3, 4, 5, 6, 7, 8, 1, 2}},
      {"to the very end", 10, 3, 1, 8, 0, {0, 0, 0, 4, 5, 6, 7, 1, 2, 3}},
      {"onto itself", 10, 3, 4, 4, 0, unchanged},
      {"target past the end", 10, 3, 2, 9, 1, unchanged},
      {"source past the end", 10, 3, 9, 2, 1, unchanged},
      {"size limits the blocks", 6, 3, 2, 5, 1, unchanged},
      {"empty block", 10, 0, 2, 4, -1, unchanged},
      {"position zero", 10, 3, 0, 4, -1, unchanged},
      {"size beyond the array", 11, 3, 2, 4, -1, unchanged},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Array1<std::int32_t> a = one_to(10);
    std::int32_t status = 99;
    DBCOPI(c.size, c.n, c.from, c.to, a.all(), status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(values(a), c.result);
  }
}

TEST(BlockMove, TextBlocksLeaveBlanksBehind) {
  Array1<Text<4>> names(5);
  const char* const start[] = {"A", "B", "C", "D", "E"};
  auto reset = [&] {
    for (int i = 1; i <= 5; ++i) names(i) = start[i - 1];
  };
  auto texts = [&] {
    std::vector<std::string> r;
    for (int i = 1; i <= 5; ++i) r.push_back(names(i).str());
    return r;
  };
  std::int32_t status = 99;
  reset();
  DBCOPZ(5, 3, 1, 2, names, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"    ", "A   ", "B   ", "C   ", "E   "}));
  reset();
  DBCOPZ(5, 2, 4, 1, names, status);  // parked names come back down
  EXPECT_EQ(status, 0);
  EXPECT_EQ(texts(), (std::vector<std::string>{"D   ", "E   ", "C   ", "    ", "    "}));
  reset();
  // Two names placed from 5 on would need a sixth element, so nothing moves and E stays.
  DBCOPZ(5, 2, 4, 5, names, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(names(5), "E");
}

TEST(Fills, CountsOfZeroOrPastTheArrayWriteNothing) {
  Array1<double> d(4);
  d.fill(7.0);
  std::int32_t status = 99;
  // The codes are the other way round from the block moves: a count of zero or less gives 1, a
  // count past the array gives -1.
  SZEROD(0, d.all(), status);
  EXPECT_EQ(status, 1);
  SZEROD(5, d.all(), status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(d(1), 7.0);
  SZEROD(3, d.all(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(d(3), 0.0);
  EXPECT_EQ(d(4), 7.0);

  Array1<std::int32_t> i = one_to(4);
  SZEROI(-2, i.all(), status);
  EXPECT_EQ(status, 1);
  SZEROI(4, i.all(), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values(i), (std::vector<std::int32_t>{0, 0, 0, 0}));

  Array1<Text<24>> labels(3);
  SETZZZ("X", 2, labels, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(labels(2).view(), "X" + std::string(23, ' '));
  EXPECT_TRUE(labels(3).blank());
  SETZZZ("Y", 4, labels, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(labels(1), "X");
  SZEROZ(3, labels, status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(labels(1).blank());
  Array1<Text<2>> pair(1);
  // A text longer than the element is cut, a shorter one is filled up with blanks.
  SETZZZ("LONG", 1, pair, status);
  EXPECT_EQ(pair(1).view(), "LO");
}

TEST(Fills, CopiesFitTextsToTheTargetElements) {
  Array1<Text<6>> wide(2);
  wide(1) = "ABCDEF";
  wide(2) = "GH";
  Array1<Text<3>> narrow(2);
  std::int32_t status = 99;
  SZCOPY(wide, 2, status, narrow);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(narrow(1).view(), "ABC");
  EXPECT_EQ(narrow(2).view(), "GH ");
  narrow(1) = "XYZ";
  SZCOPY(narrow, 1, status, wide);
  EXPECT_EQ(wide(1).view(), "XYZ   ");
  SZCOPY(wide, 3, status, narrow);
  EXPECT_EQ(status, -1);

  Array1<double> src(3), dst(2);
  src(1) = 1.5;
  src(2) = -2.5;
  src(3) = 9.0;
  // The count is checked against the target as well as the source, which does have three elements.
  SCOPYD(src.all(), 3, status, dst.all());
  EXPECT_EQ(status, -1);  // the target holds only two
  SCOPYD(src.all(), 2, status, dst.all());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dst(2), -2.5);

  Array1<std::int32_t> a = one_to(3), b(3);
  SICOPY(a.all(), 3, status, b.all());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values(b), values(a));
  SICOPY(a.all(), 0, status, b.all());
  EXPECT_EQ(status, 1);
}

TEST(Fills, StridedSetStopsAtTheCountAndRefusesABadStride) {
  struct Case {
    std::int32_t k, n;
    std::int32_t status;
    std::vector<std::int32_t> result;
  };
  // Positions 1, 1 + k, 1 + 2k and so on up to n are set. What must lie inside the array is the
  // last position reached, not n: k 2 with n 9 reaches 9 and is refused, k 3 with n 9 ends at 7
  // and is accepted. Unlike in the fills, a count of 0 is a success that sets nothing.
  const std::vector<Case> cases = {
      {1, 5, 0, {0, 0, 0, 0, 0, 6, 7}},
      {3, 7, 0, {0, 2, 3, 0, 5, 6, 0}},
      {3, 6, 0, {0, 2, 3, 0, 5, 6, 7}},
      {10, 7, 0, {0, 2, 3, 4, 5, 6, 7}},
      {1, 0, 0, {1, 2, 3, 4, 5, 6, 7}},
      // A stride that never advances would loop for ever; a negative one would run off the front.
      {0, 5, -1, {1, 2, 3, 4, 5, 6, 7}},
      {-2, 5, -1, {1, 2, 3, 4, 5, 6, 7}},
      {2, 9, -1, {1, 2, 3, 4, 5, 6, 7}},  // position 9 is past the array
      {3, 9, 0, {0, 2, 3, 0, 5, 6, 0}},   // the last position set is 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "k " << c.k << " n " << c.n);
    Array1<std::int32_t> a = one_to(7);
    std::int32_t status = 99;
    ACONI(c.k, c.n, 0, a.all(), status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(values(a), c.result);
  }
}

}  // namespace
}  // namespace tna
