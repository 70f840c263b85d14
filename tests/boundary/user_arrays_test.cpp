// User-array descriptors and the Table locator: what APARS returns for each
// kind of array and what it refuses, and where LADTAB finds axes and rows in
// Tables of the ACD layout, of shared rows and of three variables.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "boundary/user_array_store.h"
#include "boundary/user_arrays.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

class UserArrays : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  testing::UserArrayStore store;
};

struct Located {
  std::int32_t first = 0, count = 0, status = 0;
  int exit = -1;
};

Located locate(const UserArray& a, std::array<std::int32_t, 3> indices) {
  Located r;
  r.exit = testing::exit_code_of([&] {
    LADTAB(table_header(a), a.dimensions, indices, a.allocated,
           static_cast<std::int32_t>(table_reals(a.value_offset, a.elements).size()), r.first, r.count, r.status);
  });
  return r;
}

UserArray descriptor_of(std::int32_t n) {
  UserArray a;
  std::int32_t status = -1;
  APARS(n, a, status);
  EXPECT_EQ(status, 0);
  return a;
}

TEST_F(UserArrays, PlainAndTableDescriptorsComeBackInTheirPlaces) {
  const int matrix = store.plain(2, {1, 2, 3, 4, 5, 6, 0, 0}, {2, 3});  // two values spare
  const int scalar = store.plain(2, {7});
  const int counts = store.plain(1, {8, 9});
  const int table = store.table2({1, 2}, {1, 2, 3}, [](double, double) { return 0.0; });
  store.build();
  gar_arrayinfolist(store.descriptor(scalar, 4)) = 0;  // no dimensions

  UserArray a = descriptor_of(matrix);
  EXPECT_EQ(a.type, 2);
  EXPECT_EQ(a.header_offset, 0);
  EXPECT_EQ(a.value_offset, 1);
  EXPECT_EQ(a.dimensions, 2);
  EXPECT_EQ(a.extents[0], 2);
  EXPECT_EQ(a.extents[1], 3);
  EXPECT_EQ(a.allocated, 8);
  EXPECT_EQ(a.elements, 6);
  a = descriptor_of(scalar);
  EXPECT_EQ(a.elements, 1);
  EXPECT_EQ(a.value_offset, 9);
  a = descriptor_of(counts);
  EXPECT_EQ(a.type, 1);
  EXPECT_EQ(a.value_offset, 1);
  EXPECT_EQ(a.elements, 2);
  a = descriptor_of(table);
  EXPECT_EQ(a.type, 4);
  EXPECT_EQ(a.header_offset, 3);  // after the two integers
  EXPECT_EQ(a.allocated, 12);     // header length
  EXPECT_EQ(a.elements, 11);      // reals
  EXPECT_EQ(a.value_offset, 10);
  EXPECT_EQ(a.dimensions, 2);
  EXPECT_EQ(printed(), "");
}

// Each refusal is a FATAL ERROR under "APARS ": message 1 for a number or a
// descriptor that names no array, 2 for sizes that do not fit.
TEST_F(UserArrays, ArrayNumbersAndSizesThatDoNotFitEndTheRun) {
  const int good = store.plain(2, {1, 2, 3, 4}, {2, 2});
  const int too_many = store.plain(2, {1, 2, 3}, {2, 2});
  const int zero_extent = store.plain(2, {1, 2}, {2, 0});
  const int past_store = store.plain(2, {1, 2}, {2}, 5);  // five slots, two in the store
  const int lost = store.plain(2, {1});
  store.build();
  gar_arrayinfopointers(lost) = static_cast<std::int32_t>(gar_arrayinfolist.size()) - 1;  // runs off the list
  struct Case {
    std::int32_t n;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{0, "Invalid array", "(APARS ,   1)"}, Case{-1, "Invalid array", "(APARS ,   1)"},
                        Case{lost + 1, "Invalid array", "(APARS ,   1)"}, Case{lost, "Invalid array", "(APARS ,   1)"},
                        Case{too_many, "Invalid array size", "(APARS ,   2)"},
                        Case{zero_extent, "Invalid array size", "(APARS ,   2)"},
                        Case{past_store, "Invalid array size", "(APARS ,   2)"}}) {
    unit_capture(kStdoutUnit);
    UserArray a;
    std::int32_t status = 0;
    EXPECT_EQ(testing::exit_code_of([&] { APARS(c.n, a, status); }), 1) << c.n;
    EXPECT_EQ(status, std::string(c.text) == "Invalid array" ? 402 : 401) << c.n;
    testing::expect_one_box(printed(), c.text, "FATAL ERROR", c.reference);
  }
  unit_capture(kStdoutUnit);
  EXPECT_EQ(descriptor_of(good).elements, 4);
}

TEST_F(UserArrays, OnlyRealAndTableArraysHoldReals) {
  const int ints = store.plain(1, {1});
  const int reals = store.plain(2, {1});
  const int steps = store.plain(5, {1});
  const int outputs = store.plain(6, {1});
  const int table = store.table1({1, 2}, {3, 4});
  store.build();
  for (const auto& [n, accepted] : {std::pair{ints, false}, std::pair{reals, true}, std::pair{steps, false},
                                    std::pair{outputs, false}, std::pair{table, true}}) {
    unit_capture(kStdoutUnit);
    UserArray a;
    std::int32_t status = -1;
    ATYPR(n, a, status);
    EXPECT_EQ(status, accepted ? 0 : 303) << n;
    if (!accepted) testing::expect_one_box(printed(), "Wrong arithmetic type", "FAILURE", "(ATYPR ,   1)");
  }
}

// N1 = 2, N2 = 3: reals 1-6 the data rows, 7-8 variable 1, 9-11 variable 2.
TEST_F(UserArrays, LocatorFindsTheAxesAndRowsOfAnAcdTable) {
  const int t = store.table2({1, 2}, {1, 2, 3}, [](double, double) { return 0.0; });
  store.build();
  const UserArray a = descriptor_of(t);
  struct Case {
    std::array<std::int32_t, 3> indices;
    std::int32_t first, count;
  };
  for (const Case& c : {Case{{0, 0, 0}, 7, 2}, Case{{1, 0, 0}, 9, 3}, Case{{2, 0, 0}, 9, 3}, Case{{1, 1, 0}, 1, 3},
                        Case{{2, 1, 0}, 4, 3}, Case{{2, 3, 0}, 6, 1}}) {
    const Located r = locate(a, c.indices);
    EXPECT_EQ(r.exit, -1);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.first, c.first) << c.indices[0] << "," << c.indices[1];
    EXPECT_EQ(r.count, c.count) << c.indices[0] << "," << c.indices[1];
  }
  EXPECT_EQ(printed(), "");
}

// A single shared row triple: the row of index i of variable 1 starts
// (i - 1) N2 values after the first row.
TEST_F(UserArrays, SharedRowTripleLocatesEveryRowFromTheFirst) {
  const int t = store.table(2, {2, 1, 2, 2, 2, 7, -3, 9, 1}, std::vector<double>(11, 0.0));
  store.build();
  const UserArray a = descriptor_of(t);
  EXPECT_EQ(locate(a, {2, 2, 0}).first, 5);
  EXPECT_EQ(locate(a, {2, 2, 0}).count, 2);
  EXPECT_EQ(locate(a, {1, 3, 0}).first, 3);
  EXPECT_EQ(locate(a, {2, 0, 0}).first, 9);
  EXPECT_EQ(locate(a, {2, 0, 0}).count, 3);
}

// The ACD layout of three variables, N1 = N2 = N3 = 2 (header of 25 words):
// reals 1-8 the data, 9-10, 11-12, 13-14 the axes of variables 1, 2, 3.
TEST_F(UserArrays, LocatorWalksTheVariableBlocksOfAThreeVariableTable) {
  const std::vector<std::int32_t> header = {3, 1, 2, 3, 18, 2, 11, 2, 13, 1, 2, 13, 3, 2, 11, 2, 13, 5, 2, 13, 7,
                                            2, 9, 2, 10};
  const int t = store.table(3, header, std::vector<double>(14, 0.0));
  store.build();
  const UserArray a = descriptor_of(t);
  struct Case {
    std::array<std::int32_t, 3> indices;
    std::int32_t first, count;
  };
  for (const Case& c : {Case{{0, 0, 0}, 9, 2}, Case{{2, 0, 0}, 11, 2}, Case{{2, 1, 0}, 13, 2}, Case{{2, 1, 2}, 6, 1},
                        Case{{1, 2, 1}, 3, 2}}) {
    const Located r = locate(a, c.indices);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.first, c.first) << c.indices[0] << c.indices[1] << c.indices[2];
    EXPECT_EQ(r.count, c.count) << c.indices[0] << c.indices[1] << c.indices[2];
  }
}

// Every failure of the locator with its text, severity, message number and
// status; the last two are header words and rows beyond the table, which are
// refused before anything outside it is read.
TEST_F(UserArrays, LocatorFailuresCarryTheirOwnNumbers) {
  const auto acd = [](std::int32_t n1, std::int32_t n2) { return testing::UserArrayStore::acd_header2(n1, n2); };
  struct Case {
    const char* what;
    std::vector<std::int32_t> header;
    std::int32_t reals;
    std::array<std::int32_t, 3> indices;
    const char* text;
    const char* banner;
    int number;
    std::int32_t status;
    std::int32_t header_length = 0;  // when not 0, the descriptor's (the store holding fewer words)
  };
  std::vector<std::int32_t> zero_count = acd(2, 3);
  zero_count[4] = 0;
  std::vector<std::int32_t> no_row_triples = acd(2, 3);
  no_row_triples[8] = 0;
  no_row_triples[6] = 0;
  std::vector<std::int32_t> far_block = acd(2, 3);
  far_block[3] = 100;
  std::vector<std::int32_t> repeated_order = acd(2, 3);
  repeated_order[2] = 1;
  std::vector<std::int32_t> short_header = acd(2, 3);
  short_header.pop_back();
  std::vector<std::int32_t> long_row = acd(2, 3);
  long_row[11] = 10;  // row 2 from real 10: its three values pass real 11
  const Case cases[] = {
      {"out of order", acd(2, 3), 11, {0, 1, 0}, "Table parameters out of order", "FAILURE", 1, 308},
      {"impossible", acd(2, 3), 11, {1, 4, 0}, "Impossible value", "FAILURE", 3, 309},
      {"zero count", zero_count, 11, {0, 0, 0}, "Wrong entry in table", "FATAL ERROR", 2, 403},
      {"no row triples", no_row_triples, 11, {1, 0, 0}, "Wrong entry in table", "FATAL ERROR", 5, 403},
      {"block past the header", far_block, 11, {0, 0, 0}, "Wrong entry in table", "FATAL ERROR", 6, 403},
      {"order words", repeated_order, 11, {0, 0, 0}, "Wrong entry in table", "FATAL ERROR", 7, 403},
      {"single point of variable 2", acd(2, 1), 5, {1, 0, 0}, "Wrong entry in table", "FATAL ERROR", 8, 403},
      {"header past its store", short_header, 11, {2, 1, 0}, "Wrong entry in table", "FATAL ERROR", 6, 403, 12},
      {"row past the reals", long_row, 11, {2, 1, 0}, "Wrong entry in table", "FATAL ERROR", 8, 403},
  };
  for (const Case& c : cases) {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    testing::UserArrayStore s;
    const int t = s.table(2, c.header, std::vector<double>(static_cast<std::size_t>(c.reals), 0.0));
    s.build();
    if (c.header_length != 0) gar_arrayinfolist(s.descriptor(t, 2)) = c.header_length;
    const UserArray a = descriptor_of(t);
    const Located r = locate(a, c.indices);
    EXPECT_EQ(r.exit, std::string(c.banner) == "FATAL ERROR" ? 1 : -1) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    char reference[16];
    std::snprintf(reference, sizeof reference, "(LADTAB, %3d)", c.number);
    const auto boxes = testing::boxes_in(printed());
    ASSERT_FALSE(boxes.empty()) << c.what;
    EXPECT_EQ(boxes[0].text(), c.text) << c.what;
    EXPECT_EQ(boxes[0].banner, c.banner) << c.what;
    EXPECT_EQ(boxes[0].reference, reference) << c.what;
  }
}

// The time-event walk reads its arrays through the descriptor checks: an
// event array whose extents pass its allocated size ends the run.
TEST_F(UserArrays, TimeEventsAreReadThroughTheDescriptorChecks) {
  const int series = store.plain(5, {2.0, 3.0});
  const int broken = store.plain(6, {4.0});
  store.build();
  Array1<std::int32_t> list(2);
  list(1) = series;
  list(2) = broken;
  double tc = 10.0;
  LEVTIM(list.all(), "TIMESTEP", 1, 3.0, tc);
  EXPECT_EQ(tc, 5.0);
  gar_arrayinfolist(store.descriptor(broken, 5)) = 2;  // two values in one slot
  EXPECT_EQ(testing::exit_code_of([&] { LEVTIM(list.all(), "OUTPUT", 2, 0.0, tc); }), 1);
  testing::expect_one_box(printed(), "Invalid array size", "FATAL ERROR", "(APARS ,   2)");
}

}  // namespace
}  // namespace tna
