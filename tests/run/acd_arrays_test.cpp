// The ACD arrays load over files written by the ACD writer: the walk over
// the submodel groups, the Table headers it builds, the descriptors it writes
// and the groups whose counts do not fit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "run/acd_arrays.h"
#include "store/global_arrays.h"
#include "support/acd_writer.h"
#include "support/captured_messages.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::AcdArray;
using testing::AcdModelGroup;

class AcdArrays : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override {
    acda_close();
    testing::reset_run_state();
  }
  // The current submodel's arrays: counts, reals and Table header words.
  struct Data {
    std::int32_t na = 0, nr = 0, ni = 0, status = 0;
    std::vector<double> reals;
    std::vector<std::int32_t> ints;
  };
  static Data data() {
    Data d;
    acda_getarraydata(d.na, d.nr, d.ni, d.reals, d.ints, d.status);
    return d;
  }
  testing::ScratchDir dir{"acd_arrays"};
};

AcdArray real_array(std::string name, std::vector<double> values) {
  return AcdArray{.name = std::move(name), .type = 2, .values = std::move(values)};
}

TEST_F(AcdArrays, TableHeadersFollowTheRealArraysInRowOrder) {
  AcdModelGroup root;
  root.arrays = {real_array("R", {1, 2, 3}),
                 {.name = "T2", .type = 4, .values = std::vector<double>(11, 0.5), .dimensions = 2,
                  .dimension1 = 2, .dimension2 = 3},
                 {.name = "T3", .type = 4, .values = std::vector<double>(14, 0.25), .dimensions = 3,
                  .dimension1 = 2, .dimension2 = 2, .dimension3 = 2}};
  root.array_index_values = 12 + 25;
  ASSERT_TRUE(testing::write_acd("ORBIT.acd", root));
  acda_open("ORBIT");
  std::int32_t ints = 0, reals = 0;
  acda_getnumberofarrayvalues(ints, reals);
  EXPECT_EQ(ints, 37);
  EXPECT_EQ(reals, 28);
  acda_movenextsubmodel("ORBIT", 0);
  const Data d = data();
  ASSERT_EQ(d.status, 0);
  EXPECT_EQ(d.na, 3);
  EXPECT_EQ(d.nr, 28);
  ASSERT_EQ(d.ni, 37);
  EXPECT_EQ(d.reals[2], 3.0);
  EXPECT_EQ(d.reals[3], 0.5);
  // Two variables, N1 = 2, N2 = 3.
  EXPECT_EQ(std::vector<std::int32_t>(d.ints.begin(), d.ints.begin() + 12),
            (std::vector<std::int32_t>{2, 1, 2, 2, 2, 7, 3, 9, 1, 3, 9, 4}));
  // Three variables, N1 = N2 = N3 = 2: 25 words, variable 1's block at word 22.
  const std::vector<std::int32_t> t3(d.ints.begin() + 12, d.ints.end());
  EXPECT_EQ(t3[4], 18);
  EXPECT_EQ(std::vector<std::int32_t>(t3.begin() + 5, t3.begin() + 13),
            (std::vector<std::int32_t>{2, 11, 2, 13, 1, 2, 13, 3}));
  EXPECT_EQ(std::vector<std::int32_t>(t3.begin() + 21, t3.end()), (std::vector<std::int32_t>{2, 9, 2, 10}));

  // Descriptors: the real array, then each table after the reals and header
  // words before it, all counted from the block's own values (4 integers, 10
  // reals). Information records of 6 words each from element 2.
  Array1<Text<18>> names(3);
  names(1) = "T3";
  names(2) = "R";
  names(3) = "T2";
  Array1<std::int32_t> pointers(3);
  for (int i = 1; i <= 3; ++i) pointers(i) = 6 * (i - 1) + 1;
  Array1<std::int32_t> info(19);
  std::int32_t status = -1;
  acda_updatearraypointers(d.na, 4, 10, pointers.all(), info.all(), names.all(), 1, 0, 3, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(info(2 + 7), 3);    // R: size
  EXPECT_EQ(info(2 + 8), 11);   // R: first real
  EXPECT_EQ(info(2 + 13), 12);  // T2: header words
  EXPECT_EQ(info(2 + 14), 5);   // T2: first header word
  EXPECT_EQ(info(2 + 15), 11);  // T2: reals
  EXPECT_EQ(info(2 + 16), 14);  // T2: first real
  EXPECT_EQ(info(2 + 1), 25);   // T3
  EXPECT_EQ(info(2 + 2), 17);
  EXPECT_EQ(info(2 + 3), 14);
  EXPECT_EQ(info(2 + 4), 25);
}

TEST_F(AcdArrays, NamesMatchOverEighteenCharactersWithTheNineteenthBlank) {
  AcdModelGroup root;
  root.arrays = {real_array("abc", {1}), real_array("ABC", {2}), real_array("ABCDEFGHIJKLMNOPQRS", {3}),
                 real_array("ABCDEFGHIJKLMNOPQR", {4})};
  ASSERT_TRUE(testing::write_acd("NAMES.acd", root));
  acda_open("NAMES");
  acda_movenextsubmodel("NAMES", 0);
  const Data d = data();
  ASSERT_EQ(d.na, 4);
  Array1<Text<18>> names(2);
  names(1) = "ABC";
  names(2) = "ABCDEFGHIJKLMNOPQR";
  Array1<std::int32_t> pointers(2);
  pointers(1) = 1;
  pointers(2) = 4;
  Array1<std::int32_t> info(6);
  std::int32_t status = -1;
  acda_updatearraypointers(d.na, 0, 0, pointers.all(), info.all(), names.all(), 0, 0, 2, status);
  EXPECT_EQ(info(3), 2);  // "ABC" took the second ACD array, not "abc"
  EXPECT_EQ(info(6), 4);  // the 19-letter name matched nothing; the 18-letter one did
}

TEST_F(AcdArrays, WalkFollowsTheSubmodelTreeInDepthFirstOrder) {
  AcdModelGroup b, c, d, a;
  b.arrays = {real_array("XB", {1})};
  c.arrays = {real_array("XC", {2, 2})};
  d.arrays = {real_array("XD", {3, 3, 3})};
  a.submodels = {{"B", b}, {"C", c}};
  AcdModelGroup root;
  root.submodels = {{"A", a}, {"D", d}, {"GHOST", d}};
  ASSERT_TRUE(testing::write_acd("TREE.acd", root));
  acda_open("TREE");
  std::int32_t ints = 0, reals = 0;
  acda_getnumberofarrayvalues(ints, reals);
  EXPECT_EQ(reals, 1 + 2 + 3 + 3);  // every group of the file counts
  const std::pair<const char*, std::int32_t> walk[] = {{"TREE", 0}, {"A", 1}, {"B", 2}, {"C", 2},
                                                       {"E", 2},    {"D", 1}, {"d", 1}};
  std::vector<std::int32_t> found;
  for (const auto& [name, level] : walk) {
    acda_movenextsubmodel(name, level);
    found.push_back(data().nr);
  }
  // E is not in the file and names compare case included.
  EXPECT_EQ(found, (std::vector<std::int32_t>{0, 0, 1, 2, 0, 3, 0}));
}

TEST_F(AcdArrays, GroupWhoseCountsDoNotFitItsArraysIsRefused) {
  struct Case {
    const char* what;
    AcdModelGroup group;
  };
  AcdModelGroup short_header;
  short_header.arrays = {{.name = "T", .type = 4, .values = std::vector<double>(11, 0.0), .dimensions = 2,
                          .dimension1 = 2, .dimension2 = 3}};
  short_header.array_index_values = 11;
  AcdModelGroup short_table = short_header;
  short_table.arrays[0].values.resize(10);
  short_table.array_index_values = 12;
  AcdModelGroup bad_extent = short_header;
  bad_extent.arrays[0].dimension1 = 0;
  bad_extent.array_index_values = 12;
  for (const Case& c : {Case{"header words", short_header}, Case{"table reals", short_table},
                        Case{"extent", bad_extent}}) {
    SCOPED_TRACE(c.what);
    unit_capture(kStdoutUnit);
    ASSERT_TRUE(testing::write_acd("BAD.acd", c.group));
    acda_open("BAD");
    acda_movenextsubmodel("BAD", 0);
    const Data d = data();
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.na + d.nr + d.ni, 0);
    EXPECT_TRUE(d.reals.empty() && d.ints.empty());
    EXPECT_TRUE(testing::message_shown(unit_captured(kStdoutUnit), "ACD arrays do not match their counts"));
    acda_close();
  }
}

TEST_F(AcdArrays, MissingFileGivesNoArraysAndASystemErrorBox) {
  acda_open("NOWHERE");
  std::int32_t ints = -1, reals = -1;
  acda_getnumberofarrayvalues(ints, reals);
  EXPECT_EQ(ints + reals, 0);
  acda_movenextsubmodel("NOWHERE", 0);
  acda_movenextsubmodel("SUB", 1);
  EXPECT_EQ(data().na, 0);
  const std::string out = unit_captured(kStdoutUnit);
  EXPECT_NE(out.find("SYSTEM ERROR"), std::string::npos);
  EXPECT_TRUE(testing::message_shown(out, "Cannot open ACD file@Initialising ACD Arrays Load@ACD file name: "
                                          "NOWHERE.acd"));
}

TEST_F(AcdArrays, AFailedOpenIsShownOnceWhenTheLoaderOpensTheSameFileAgain) {
  acda_open("NOWHERE");
  acda_open("NOWHERE", /*repeat_box=*/false);
  EXPECT_EQ(testing::boxes_with(unit_captured(kStdoutUnit), "NOWHERE.acd").size(), 1u);
  // Another file, or a failure no box has shown, is shown.
  acda_open("ELSEWHERE", /*repeat_box=*/false);
  acda_open("NOWHERE", /*repeat_box=*/false);
  EXPECT_EQ(testing::boxes_with(unit_captured(kStdoutUnit), "ELSEWHERE.acd").size(), 1u);
  EXPECT_EQ(testing::boxes_with(unit_captured(kStdoutUnit), "NOWHERE.acd").size(), 2u);
  acda_close();
}

}  // namespace
}  // namespace tna
