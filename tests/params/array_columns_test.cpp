// Array columns of the parameter-case CSV file: one heading and one cell per
// element an item covers, in storage order (first index fastest), the cells
// of every type, the refusals with their routines and numbers, and a whole
// run whose cases change the elements its columns show.
#include "params/array_columns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/case_outputs.h"
#include "params/case_runs.h"
#include "params/named_user_arrays.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr int kCsv = 11;

// A main model and one submodel, with arrays of the three printable types plus EVENTS, whose type
// is refused. ARR and ZARR exist in both submodels with different contents, so a lookup in the
// wrong one shows in the cells.
class ArrayColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    unit_capture(kCsv);
    testing::ModelBuilder model;
    model.submodel("MAIN", 0).thermal_nodes(1, 1);
    model.submodel("SUB1", 1).thermal_nodes(1, 1);
    model.build();
    testing::NamedUserArrays arrays;
    arrays.add({1, "ARR", 2, {4}, {1.5, 2.5, 0, 4}, {}});
    arrays.add({1, "IARR", 1, {3, 4}, {11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34}, {}});
    arrays.add({1, "CUBE", 2, {2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, {}});
    arrays.add({1, "ZARR", 3, {2, 2}, {}, {"A", "BC", "third  ", ""}});
    arrays.add({1, "EVENTS", 5, {2}, {0, 10}, {}});
    arrays.add({2, "ZARR", 3, {2}, {}, {"AB", "XYZ"}});
    arrays.add({2, "ARR", 1, {2}, {-7, 8}, {}});
    arrays.build();
    // The mark is set after the build, which fills the store with the values given above. ARR is
    // the first real array added, so its element 3 is also element 3 of the real store.
    gar_arrayvaluesreal(3) = undefined_real();  // ARR(3)
  }
  void TearDown() override { testing::reset_run_state(); }

  // Status starts at -1, so an expected 0 shows that the routine set it. The item is padded to 256
  // characters before the call.
  static std::int32_t headings(std::string_view item) {
    std::int32_t status = -1;
    PRHARR(padded(item, 256), 1, kCsv, status);
    return status;
  }
  static std::int32_t cells(std::string_view item) {
    std::int32_t status = -1;
    PRCARR(padded(item, 256), 1, kCsv, status);
    return status;
  }
  // Restarting the capture after reading it makes each call return only what was written since the
  // last one, so headings and cells can be compared separately.
  static std::string written() {
    std::string s = unit_captured(kCsv);
    unit_capture(kCsv);
    return s;
  }
};

TEST_F(ArrayColumns, HeadingsAndCellsFollowTheElementsInStorageOrder) {
  struct Case {
    const char* item;
    std::string headings, cells;
  };
  // A star runs through its whole dimension while the fixed indices stay. IARR is 3 x 4, so
  // IARR(*,2) covers elements 4 to 6 of the array (12, 22, 32); CUBE(1,*,*) covers 1, 3, 5 and 7,
  // with the second index moving before the third. An undefined real prints as U, integers take
  // ten characters, and character cells are quoted without their trailing blanks: "third  " gives
  // "third".
  const std::vector<Case> cases = {
      {"ARR(2)", ",\"ARR(2)\"", ", 2.500000E+00"},
      {"ARR(3)", ",\"ARR(3)\"", ",U"},
      {"IARR(*,2)", ",\"IARR(1,2)\",\"IARR(2,2)\",\"IARR(3,2)\"", ",        12,        22,        32"},
      {"IARR(3,4)", ",\"IARR(3,4)\"", ",        34"},
      {"CUBE(1,*,*)", ",\"CUBE(1,1,1)\",\"CUBE(1,2,1)\",\"CUBE(1,1,2)\",\"CUBE(1,2,2)\"",
       ", 1.000000E+00, 3.000000E+00, 5.000000E+00, 7.000000E+00"},
      {"ARR(*)", ",\"ARR(1)\",\"ARR(2)\",\"ARR(3)\",\"ARR(4)\"",
       ", 1.500000E+00, 2.500000E+00,U, 4.000000E+00"},
      {"SUB1:ZARR(*)", ",\"SUB1:ZARR(1)\",\"SUB1:ZARR(2)\"", ",\"AB\",\"XYZ\""},
      {"SUB1:ARR(2)", ",\"SUB1:ARR(2)\"", ",         8"},
      {"ZARR(1,2)", ",\"ZARR(1,2)\"", ",\"third\""},
      {"ZARR(*,2)", ",\"ZARR(1,2)\",\"ZARR(2,2)\"", ",\"third\",\"\""},
      {"ZARR(2,*)", ",\"ZARR(2,1)\",\"ZARR(2,2)\"", ",\"BC\",\"\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(headings(c.item), 0) << c.item;
    EXPECT_EQ(written(), c.headings) << c.item;
    EXPECT_EQ(cells(c.item), 0) << c.item;
    EXPECT_EQ(written(), c.cells) << c.item;
  }
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty()) << unit_captured(kStdoutUnit);
}

TEST_F(ArrayColumns, AnItemThatNamesNoElementGivesNoColumn) {
  struct Case {
    const char* item;
    std::int32_t status;
    std::string message, routine;  // routine empty: the heading and cell writers' own
  };
  // Submodel, syntax and name faults are reported under the name of the routine called, bounds and
  // type faults under PARAIN whichever writer was called. SUB1:IARR(1,1) fails although the main
  // model has an IARR: a prefixed name is not looked for elsewhere.
  const std::vector<Case> cases = {
      {"NOSUCH:ARR(1)", 1, "Unrecognised submodel name@NOSUCH:ARR(1)", ""},
      {"SUB1:ARR", 2, "Invalid array reference syntax@ARR", ""},
      {"NOPE(1)", 3, "Unrecognised array name@NOPE(1)", ""},
      {"SUB1:IARR(1,1)", 3, "Unrecognised array name@SUB1:IARR(1,1)", ""},
      {"ARR(5)", 2, "Array reference out of bounds", "PARAIN"},
      {"EVENTS(1)", 7, "Only Real, Integer and Character arrays supported", "PARAIN"},
  };
  for (const Case& c : cases) {
    // Both writers must refuse an item with the same status and write nothing, or the headings and
    // the cells of a row would no longer line up.
    for (const bool heading : {true, false}) {
      unit_capture(kStdoutUnit);
      EXPECT_EQ(heading ? headings(c.item) : cells(c.item), c.status) << c.item;
      const std::string routine = c.routine.empty() ? (heading ? "PRHARR" : "PRCARR") : c.routine;
      testing::expect_one_box(unit_captured(kStdoutUnit), c.message, "FAILURE",
                              "(" + routine + ",   " + std::to_string(c.status) + ")");
      EXPECT_EQ(written(), "") << c.item;
    }
  }
}

TEST_F(ArrayColumns, AHeadingThatCannotBeWrittenEndsTheHeadings) {
  // Without its capture the unit is not open, so the write of the first heading fails. The item
  // covers three elements, yet one box is expected, because the headings end at the first error.
  unit_release_capture(kCsv);
  EXPECT_EQ(headings("IARR(*,2)"), 1);
  testing::expect_one_box(unit_captured(kStdoutUnit),
                          "Error writing to csv file@I/O error code" + edit_I(kIoNotOpen, 10) + " returned", "FAILURE",
                          "(PRHARR,   1)");
}

// A character text without its NUL cannot be read: the cells stop there.
TEST_F(ArrayColumns, ACharacterTextThatCannotBeReadStopsTheCells) {
  // MAIN's ZARR holds "A", "BC", "third  ", "": without the NUL after "BC"
  // the texts from element 2 on run into the next ones.
  const std::string store = testing::NamedUserArrays::packed();
  // "A" and its NUL take positions 0 and 1 and "BC" takes 2 and 3, so the search from 2 finds the
  // NUL at 4. Every later NUL is replaced as well, otherwise the text of element 2 would merely
  // end further on.
  const std::size_t nul = store.find('\0', 2);
  std::string broken = store;
  for (std::size_t p = nul; p < broken.size(); ++p) {
    if (broken[p] == '\0') broken[p] = '.';
  }
  // The packed text goes back in slices of 133 characters, one for each element of the character
  // store.
  for (std::int64_t e = 1; e <= gar_arrayvalueschar.size(); ++e) {
    gar_arrayvalueschar(e) = std::string_view(broken).substr(static_cast<std::size_t>(e - 1) * 133, 133);
  }
  struct Case {
    const char* item;
    std::int32_t status;
    std::string cells, routine;
  };
  // Element 2 starts after a NUL that is still there but has no end, which gives status 2. Element
  // 3, ZARR(1,2), lies past the lost NUL and gives 1. The column ZARR(*,1) writes the cell "A"
  // before it fails at element 2, and that cell stays in the output.
  const std::vector<Case> cases = {
      {"ZARR(2,1)", 2, "", "PRCZA1"},
      {"ZARR(1,2)", 1, "", "PRCZA1"},
      {"ZARR(*,1)", 1, ",\"A\"", "PRCZA2"},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    EXPECT_EQ(cells(c.item), c.status) << c.item;
    EXPECT_EQ(written(), c.cells) << c.item;
    testing::expect_one_box(unit_captured(kStdoutUnit),
                            "Unable to unpack character array from data base@Contact Central Support", "FAILURE",
                            "(" + c.routine + ",   " + std::to_string(c.status) + ")");
  }
}

// The hot plate with user arrays loaded from its data base: IARR 3 x 4, ARR
// and ZARR in the main model, CUBE 2 x 2 x 2 in SUB1.
class ArrayColumnRuns : public testing::CaseRuns {
 protected:
  void SetUp() override {
    testing::MdbModel model = *testing::bundled_model("hotplate");
    model.main.arrays = {
        {.name = "IARR", .type = 1, .dims = {3, 4}, .ints = {11, 21, 31, 12, 22, 32, 13, 23, 33, 14, 24, 34}},
        {.name = "ARR", .reals = {1.5, 2.5}},
        {.name = "ZARR", .type = 3, .texts = {"AB", "XYZ"}}};
    testing::MdbSubmodel sub;
    sub.name = "SUB1";
    sub.nodes = {{.number = 5, .status = 'B', .T = 20, .label = "SUB NODE"}};
    sub.arrays = {{.name = "CUBE", .dims = {2, 2, 2}, .reals = {1, 2, 3, 4, 5, 6, 7, 8}}};
    model.main.children = {sub};
    // The submodel has to be complete before it goes into children, which takes a copy, and the
    // model has to be complete before it is prepared.
    prepare(model);
  }
};

// Case 0 prints the loaded values and case 1 the changed ones, under headings written once. Of the
// changes, IARR(2,2) shows in the second IARR column and CUBE(1,2,2), element 1 + 2 + 4 = 7, in
// the last column. 'QQQ' prints as "QQ" because ZARR(1) was stored as "AB" and keeps its length of
// two.
TEST_F(ArrayColumnRuns, RowsShowTheElementsEachCaseLeaves) {
  par_file("$PARAMETERS, CSV_ENTITIES=(IARR(*,2),ARR(2),ZARR(*),SUB1:CUBE(1,*,*))\n!FINAL = 'Changed'\n"
           "CHANGE IARR(2,2) = 5\nCHANGE ZARR(1) = 'QQQ'\nCHANGE SUB1:CUBE(1,2,2) = 9\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"),
            "VARNOK 2018 sp1;  MODEL HEATPIPE;  TIME 01 September 2026  14:05:33\n\n"
            "Parameter case number,Parameter case name,Time,\"IARR(1,2)\",\"IARR(2,2)\",\"IARR(3,2)\",\"ARR(2)\","
            "\"ZARR(1)\",\"ZARR(2)\",\"SUB1:CUBE(1,1,1)\",\"SUB1:CUBE(1,2,1)\",\"SUB1:CUBE(1,1,2)\","
            "\"SUB1:CUBE(1,2,2)\"\n"
            "0,ORIGINAL, 0.0000E+00,        12,        22,        32, 2.500000E+00,\"AB\",\"XYZ\", 1.000000E+00,"
            " 3.000000E+00, 5.000000E+00, 7.000000E+00\n"
            "1,Changed, 0.0000E+00,        12,         5,        32, 2.500000E+00,\"QQ\",\"XYZ\", 1.000000E+00,"
            " 3.000000E+00, 5.000000E+00, 9.000000E+00\n");
}

}  // namespace
}  // namespace tna
