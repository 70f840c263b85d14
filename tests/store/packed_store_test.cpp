/*
 * Tests reading, searching and writing text values packed one after another into an array of
 * fixed-length elements, where a NUL ends a value and a value may run across an element boundary.
 * Some calls take positions counted from 1 through the whole store, while the SMOVVA and SMOVAV
 * moves take an element and column pair and advance it. Each test builds its own small store, so
 * the tests share no state.
 */
#include "store/packed_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tna {
namespace {

// A store of `elements` blank elements holding `content` from position 1.
template <std::size_t L>
Array1<Text<L>> store_of(std::string_view content, std::int32_t elements) {
  Array1<Text<L>> store(elements);
  // Position 134 of a store with 133-character elements is p = 133: element 133 / 133 + 1 = 2,
  // character 0. The content must fit in elements * L characters.
  for (std::size_t p = 0; p < content.size(); ++p) store(static_cast<std::int64_t>(p / L + 1))[p % L] = content[p];
  return store;
}

template <std::size_t L>
std::string whole(Array1<Text<L>>& store) {
  std::string r;
  for (std::int64_t e = 1; e <= store.size(); ++e) r += store(e).str();
  return r;
}

// Built by count, because a string made from the literal "\0" would be empty.
const std::string kNul(1, '\0');

TEST(PackedStore, ValueRunningAcrossAnElementReadsWholeOrCut) {
  std::string value;
  for (int i = 0; i < 140; ++i) value += static_cast<char>('A' + i % 26);
  // The value fills positions 1 to 140, the last seven in element 2; its NUL is at 141, so NEXT
  // starts at 142.
  auto store = store_of<133>(value + kNul + "NEXT" + kNul, 3);
  const std::int32_t end = 3 * 133;

  std::string text(256, '?');
  std::int32_t len = -1, status = 99;
  DBFZPK(store, 3, end, 1, len, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(len, 140);
  EXPECT_EQ(text, value + std::string(116, ' '));

  std::string cut(100, '?');
  DBFZPK(store, 3, end, 1, len, cut, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(len, 140);
  EXPECT_EQ(cut, value.substr(0, 100));

  Text<8> next;
  DBFZPK(store, 3, end, 142, len, next, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(len, 4);
  EXPECT_EQ(next, "NEXT");
}

TEST(PackedStore, UnreadableValuesComeBackBlankWithStatusMinusOne) {
  // AB is at 1 and 2, the NULs at 3 and 4, and CDEFGHIJ at 5 to 12 with blanks after it up to 16.
  auto store = store_of<8>("AB" + kNul + kNul + "CDEFGHIJ", 2);  // the value at 5 has no NUL
  struct Case {
    const char* what;
    std::int32_t nstore, last, first;
  };
  const std::vector<Case> cases = {
      {"empty value", 2, 16, 4},
      {"no NUL before the end", 2, 16, 5},
      {"NUL beyond last", 2, 2, 1},
      {"first before the store", 2, 16, 0},
      {"last before first", 2, 3, 4},
      {"last past the store", 2, 17, 1},
      {"more elements claimed than given", 3, 24, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Text<10> text("junk");
    std::int32_t len = -1, status = 99;
    DBFZPK(store, c.nstore, c.last, c.first, len, text, status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(text.blank());
  }
  Text<10> text;
  std::int32_t len = -1, status = 99;
  DBFZPK(store, 2, 16, 4, len, text, status);
  EXPECT_EQ(len, 0);
  DBFZPK(store, 2, 16, 1, len, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "AB");
}

TEST(PackedStore, SearchFindsOccurrencesAcrossElementBoundaries) {
  auto big = store_of<133>(std::string(132, '.') + "XY", 2);
  std::int32_t pos = -1, status = 99;
  SCANDX(big, 2, 266, 1, "XY", pos, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(pos, 133);

  auto store = store_of<4>("ABCDEFGHIJKLMNOP", 4);
  struct Case {
    std::string sub;
    std::int32_t first, last;
    std::int32_t pos, status;
  };
  // Status 0 with position 0 means not found; status 1 marks a bad range, such as last 17 in a
  // store of 16 characters. A match must lie wholly between first and last.
  const std::vector<Case> cases = {
      {"GH", 1, 16, 7, 0},
      {"DE", 1, 16, 4, 0},
      {"CDEFGHI", 1, 16, 3, 0},  // across two boundaries
      {"DE", 4, 16, 4, 0},
      {"CD", 4, 16, 0, 0},  // begins before first
      {"P", 1, 16, 16, 0},
      {"P", 1, 15, 0, 0},
      {"OP", 1, 15, 0, 0},  // ends after last
      {"HI", 1, 9, 8, 0},   // crossing into the element of last
      {"HI", 1, 8, 0, 0},
      {"KL", 10, 12, 11, 0},  // first and last in one element
      {"ZZ", 1, 16, 0, 0},
      {"A", 0, 16, 0, 1},
      {"A", 5, 4, 0, 1},
      {"A", 1, 17, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sub + " from " + std::to_string(c.first) + " to " + std::to_string(c.last));
    SCANDX(store, 4, c.last, c.first, c.sub, pos, status);
    EXPECT_EQ(pos, c.pos);
    EXPECT_EQ(status, c.status);
  }
}

TEST(PackedStore, WritesFollowTheCursorAndKeepTheOldNul) {
  auto store = store_of<133>(std::string(132, '.') + "OLD" + kNul + "NEXT" + kNul, 2);
  // Element 1, column 133 is position 133, where OLD starts. Three characters on, the cursor is at
  // position 136, element 2 column 3, on the old NUL, which stays and still ends the value.
  std::int32_t elem = 1, col = 133;
  EXPECT_EQ(SMOVVA("NEWVALUE", 3, col, elem, store, 2), 0);  // replaced in place, cut to the old length
  EXPECT_EQ(elem, 2);
  EXPECT_EQ(col, 3);
  std::int32_t len = -1, status = 99;
  Text<10> text;
  DBFZPK(store, 2, 266, 133, len, text, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(text, "NEW");
  DBFZPK(store, 2, 266, 137, len, text, status);
  EXPECT_EQ(text, "NEXT");

  // A shorter text is blank padded to the count.
  elem = 2;
  col = 1;
  EXPECT_EQ(SMOVVA("Z", 2, col, elem, store, 2), 0);
  DBFZPK(store, 2, 266, 133, len, text, status);
  EXPECT_EQ(text.view(), "NZ        ");
  EXPECT_EQ(len, 3);

  // Past the end of the store nothing is written and the cursor stays.
  const std::string before = whole(store);
  elem = 2;
  // Column 132 of element 2 leaves room for two characters, and not even those are written when
  // three are asked for.
  col = 132;
  EXPECT_EQ(SMOVVA("ABC", 3, col, elem, store, 2), -1);
  EXPECT_EQ(elem, 2);
  EXPECT_EQ(col, 132);
  col = 134;
  EXPECT_EQ(SMOVVA("A", 1, col, elem, store, 2), -1);
  EXPECT_EQ(whole(store), before);
}

TEST(PackedStore, ReadsAdvanceTheCursorAndCountDown) {
  auto store = store_of<4>("ABCDEFGH", 2);
  std::int32_t elem = 1, col = 3, n = 5;
  Text<3> three;
  EXPECT_EQ(SMOVAV(store, 2, col, elem, n, three), 0);
  EXPECT_EQ(three.view(), "CDE");
  EXPECT_EQ(n, 2);
  EXPECT_EQ(elem, 2);
  EXPECT_EQ(col, 2);
  Text<20> rest;
  // Only G and H remain from column 3, so n falls from 10 to 8: unlike SMOVVA, this move keeps the
  // part it got before the end.
  n = 10;
  col = 3;
  EXPECT_EQ(SMOVAV(store, 2, col, elem, n, rest), -1);  // the store ends first
  EXPECT_EQ(rest, "GH");
  EXPECT_EQ(n, 8);

  struct Case {
    std::int32_t nstore, last, first, to;
    std::int32_t status;
    std::string text;
  };
  // Status -1 stands for an end too far, as with to 7 after last 6, or last 9 in a store of 8; -2
  // for to before first, no elements, or a first of 0.
  const std::vector<Case> cases = {
      {2, 8, 2, 4, 0, "BCD"},
      {2, 8, 3, 7, 1, "CDEF"},  // cut to the text
      {2, 8, 8, 8, 0, "H"},
      {2, 6, 2, 7, -1, ""},
      {2, 9, 2, 4, -1, ""},
      {2, 8, 4, 3, -2, ""},
      {0, 8, 2, 4, -2, ""},
      {2, 8, 0, 4, -2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "positions " << c.first << " to " << c.to << " last " << c.last);
    Text<4> text;
    std::int32_t status = 99;
    SCVUCA(store, c.nstore, c.last, c.first, c.to, text, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace tna
