// Node-entity columns of the parameter-case CSV file: which nodes get a
// heading for which entity, headings of nodes of submodels, value cells that
// stand under their headings, user-defined entities, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/node_columns.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Runs the heading writer PRHNOD and the value writer PRCNOD on one small model and compares the
// text that reaches the captured CSV unit. The two are separate calls that must pick the same
// nodes in the same order, so a heading and its value meet in one column. The helpers restart the
// CSV capture before each call, while messages collect on the standard output unit until a test
// captures it again. TearDown resets the run state, because the arrays and FLAGS are global.
constexpr int kCsv = 11;
// PRCNOD takes these codes where PRHNOD takes the mnemonic, so a test that compares both has to
// pair code and mnemonic itself.
constexpr std::int32_t kL = 1, kT = 2, kQI = 6, kP = 17, kD = 49;

// Main model: thermal nodes 1 and 2, fluid nodes 20 and 21; SUB1 below it:
// thermal nodes 5 and 7. Internal order: 1, 2, SUB1:5, SUB1:7, 20, 21.
class NodeColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    unit_capture(kCsv);
    model.submodel("MAIN", 0).thermal_nodes(1, 2).fluid_nodes(20, 21);
    auto& sub = model.submodel("SUB1", 1);
    // Node 5 has a label and node 7 an empty one, which lets the label test see both a filled and
    // an empty text cell.
    sub.thermal = {{5, "ABC"}, {7, ""}};
    // One user entity of each type: code -1 is the real one, -2 the integer one and -3 the
    // character one, so -4 lies past the end.
    model.dynamic_core(100).user_entities({"HEAT"}, {"COUNT"}, {"NAME"});
    model.build();
  }
  void TearDown() override { testing::reset_run_state(); }

  static std::string headings(const char* mnemonic, const char* reference, std::int32_t& status) {
    unit_capture(kCsv);
    PRHNOD(padded(mnemonic, 18), padded(reference, 256), 1, kCsv, status);
    return unit_captured(kCsv);
  }
  static std::string values(std::int32_t code, const char* reference, std::int32_t& status) {
    unit_capture(kCsv);
    PRCNOD(code, padded(reference, 256), "item", 1, kCsv, status);
    return unit_captured(kCsv);
  }
  // A comma stands before each cell, the first included, so the number of commas is the number of
  // cells. This holds only for rows whose texts contain no comma.
  static std::size_t cells(const std::string& line) { return static_cast<std::size_t>(std::count(line.begin(), line.end(), ',')); }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  testing::ModelBuilder model;
};

TEST_F(NodeColumns, HeadingsNameTheNodesTheEntityAppliesToWithTheirSubmodelPath) {
  struct Case {
    const char* mnemonic;
    const char* reference;
    const char* header;
  };
  const std::vector<Case> cases = {
      {"T", "*", ",T1,T2,T:SUB1:5,T:SUB1:7,T20,T21"},
      {"QI", "*", ",QI1,QI2,QI:SUB1:5,QI:SUB1:7"},  // thermal only
      {"P", "*", ",P20,P21"},                       // fluid only
      {"T", "SUB1:7", ",T:SUB1:7"},
      {"HEAT", "'#2,20'", ",HEAT2,HEAT20"},  // user-defined entities apply to both kinds
      {"T", "'no such label'", ""},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the writer itself sets the status to 0.
    std::int32_t status = -1;
    EXPECT_EQ(headings(c.mnemonic, c.reference, status), c.header) << c.mnemonic << " " << c.reference;
    EXPECT_EQ(status, 0);
  }
  // The label that matches no node gives an empty heading and no message: an empty selection is
  // not an error.
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

TEST_F(NodeColumns, AnEntityWithoutValueCellsHasNoHeadingEither) {
  // A status letter or ZX would head columns that every row then refuses.
  for (const char* mnemonic : {"D", "B", "ZX"}) {
    unit_capture(kStdoutUnit);
    std::int32_t status = -1;
    EXPECT_EQ(headings(mnemonic, "*", status), "") << mnemonic;
    EXPECT_EQ(status, 2) << mnemonic;
    testing::expect_one_box(printed(), std::string("Invalid or unrecognised entity type@") + mnemonic, "FAILURE",
                            "(PRHNOD,   2)");
  }
}

TEST_F(NodeColumns, ValueCellsStandUnderTheirHeadings) {
  for (std::int32_t i = 1; i <= 4; ++i) gar_thermalnodetemps(i) = 273.15 + 10.0 * i;
  // An undefined real is written as a bare U without padding, so cells differ in width and only
  // the commas line them up.
  make_undefined(gar_thermalnodetemps(2));
  // Fluid arrays count from 1 on their own: node 20 is fluid index 1 although its internal number
  // is 5.
  gar_fluidnodetemps(1) = -1.5;
  // With a three-digit exponent the E is dropped, giving 1.000000+100, so the cell keeps its width
  // of 13 characters.
  gar_fluidnodetemps(2) = 1.0e100;
  gar_thermalnodeheatsourcesinternal(3) = 293.15;
  gar_fluidnodepressures(2) = 101325.0;
  struct Case {
    std::int32_t code;
    const char* mnemonic;
    const char* row;
  };
  const std::vector<Case> cases = {
      {kT, "T", ", 2.831500E+02,U, 3.031500E+02, 3.131500E+02,-1.500000E+00, 1.000000+100"},
      {kQI, "QI", ", 0.000000E+00, 0.000000E+00, 2.931500E+02, 0.000000E+00"},
      {kP, "P", ", 0.000000E+00, 1.013250E+05"},
  };
  for (const Case& c : cases) {
    std::int32_t hs = -1, vs = -1;
    const std::string header = headings(c.mnemonic, "*", hs);
    EXPECT_EQ(values(c.code, "*", vs), c.row) << c.mnemonic;
    EXPECT_EQ(vs, 0);
    EXPECT_EQ(cells(header), cells(c.row)) << c.mnemonic;
  }
  std::int32_t status = -1;
  // Texts are written in quotes, and an empty label still gives a quoted empty cell, so the column
  // is not lost.
  EXPECT_EQ(values(kL, "SUB1:*", status), ",\"ABC\",\"\"");
  EXPECT_EQ(status, 0);
}

TEST_F(NodeColumns, UserDefinedEntitiesWriteTheirColumnOfEachKind) {
  // Column 1 of each kind; thermal node 2 and fluid node 20 (fluid index 1).
  gar_thermalnodeuserentityvalsreal(2) = 2.5;
  gar_fluidnodeuserentityvalsreal(1) = 4.0;
  gar_thermalnodeuserentityvalsint(2) = 42;
  // The undefined mark works for integers too; a defined one such as 42 is right-justified in ten
  // characters.
  gar_fluidnodeuserentityvalsint(1) = kUndefined;
  // The trailing blanks are expected to be gone from the cell.
  gar_thermalnodeuserentityvalschar(2) = "PUMP  ";
  gar_fluidnodeuserentityvalschar(1) = "";
  std::int32_t status = -1;
  EXPECT_EQ(values(-1, "'#2,20'", status), ", 2.500000E+00, 4.000000E+00");
  EXPECT_EQ(values(-2, "'#2,20'", status), ",        42,U");
  EXPECT_EQ(values(-3, "'#2,20'", status), ",\"PUMP\",\"\"");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values(-4, "'#2,20'", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Failed to retrieve user defined node entity@Contact Central Support", "FAILURE",
                          "(PRCUDE,   1)");
}

TEST_F(NodeColumns, EntitiesWithoutValuesFailAtEveryRow) {
  std::int32_t status = -1;
  unit_capture(kCsv);
  // The item text D*, not the reference, is what the message repeats.
  PRCNOD(kD, "*", "D*", 1, kCsv, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(unit_captured(kCsv), "");
  testing::expect_one_box(printed(), "Invalid or unrecognised entity type@D*", "FAILURE", "(PRCNOD,   2)");
}

TEST_F(NodeColumns, AShortDynamicCoreIsReportedWithTheMissingWords) {
  // Six nodes need 7 words after the next free one; 10 more than the core holds.
  FLAGS.NextFreeIntegerCore = FLAGS.LenDynamicCore - 7 + 10;
  std::int32_t status = -1;
  EXPECT_EQ(values(kT, "*", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Insufficient dynamic core@Increase DYSTOR - another        10locations required",
                          "FAILURE", "(PRCNOD,   1)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(headings("T", "*", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Insufficient dynamic core@Increase DYSTOR", "FAILURE", "(PRHNOD,   1)");
  // The exact fit, 93 + 7 = 100, must still be accepted.
  FLAGS.NextFreeIntegerCore = FLAGS.LenDynamicCore - 7;
  EXPECT_EQ(headings("T", "1", status), ",T1");
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, FLAGS.LenDynamicCore - 7);  // given back
}

TEST_F(NodeColumns, FailedWritesAreReportedAndTheWriterStops) {
  // Without its capture the unit is not open, so the first write fails with kIoNotOpen.
  unit_release_capture(kCsv);
  std::int32_t status = -1;
  PRCNOD(kT, "*", "T*", 1, kCsv, status);
  EXPECT_EQ(status, 3);
  const auto boxes = testing::boxes_in(printed());
  // Four thermal and two fluid values were due, but each writer stops at its first failed write;
  // the fluid writer still runs after the thermal one has failed.
  ASSERT_EQ(boxes.size(), 2u);  // the thermal writer and the fluid writer, once each
  EXPECT_EQ(boxes[0].reference, "(PRCWNR,   1)");
  EXPECT_EQ(boxes[1].reference, "(PRCWFR,   1)");
  EXPECT_TRUE(boxes[0].shows("Error writing to csv file@I/O error code" + edit_I(kIoNotOpen, 10) +
                             " returned. Possible causes are network error, disc full, or record being written is "
                             "too long."));
  unit_capture(kStdoutUnit);
  PRHNOD("T", "'#1,2'", 1, kCsv, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(testing::boxes_in(printed()).size(), 2u);  // every heading is still attempted
}

}  // namespace
}  // namespace tna
