// Constant columns of the parameter-case CSV file: headings as written, the
// cells of user and control constants of each kind, user constants winning
// over control constants of the same name, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/constant_columns.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"
#include "user_constant_store.h"

namespace tna {
namespace {

// Unit for the CSV text, kept apart from standard output so that cells and message boxes can be
// checked separately.
constexpr int kCsv = 11;

// Fixture with MAIN and SUB1, user constants of each type, and control constants in the global
// records. TIMEND exists twice on purpose: 9 as a user constant of SUB1 and 100 as a control
// constant.
class ConstantColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::ModelBuilder model;
    model.submodel("MAIN", 0).thermal_nodes(1, 1);
    model.submodel("SUB1", 1).thermal_nodes(1, 1);
    model.build();
    testing::UserConstantStore constants;
    constants.submodel(1).real = {{"PRES", 1.5}, {"UNDEF", undefined_real()}};
    constants.submodel(1).integer = {{"NI", 7}};
    constants.submodel(1).text = {{"CC", "AB CD  "}, {"EMPTY", ""}};
    constants.submodel(2).real = {{"TIMEND", 9.0}};
    constants.build();
    // Each submodel has two words in LOCI, NODES first. Submodel s starts at 2(s-1)+1, which is
    // word 3 for SUB1, and two submodels need four words.
    FLAGS.NumCCLocalInt = 2;
    LOCI.allocate(4);
    LOCI(1) = 1;
    LOCI(3) = 12;  // NODES of SUB1
    GLOR.TIMEN = 7200.0;
    GLOR.TIMEND = 100.0;
    make_undefined(GLOR.DTMIN);
    GLOI.NLOOP = 50;
  }
  void TearDown() override { testing::reset_run_state(); }

  // Writes one heading from the main model to a fresh capture and returns the text; the status
  // comes back through the argument. The item is padded to 256 characters.
  static std::string heading(const char* item, std::int32_t& status) {
    unit_capture(kCsv);
    PRHCST(padded(item, 256), 1, kCsv, status);
    return unit_captured(kCsv);
  }
  // The same for the cell, so that heading and cell of one item can be checked separately.
  static std::string cell(const char* item, std::int32_t& status) {
    unit_capture(kCsv);
    PRCCST(padded(item, 256), 1, kCsv, status);
    return unit_captured(kCsv);
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
};

TEST_F(ConstantColumns, EachConstantHasItsHeadingAndItsCell) {
  struct Case {
    const char* item;
    const char* cell;
  };
  // Integers are right-justified in ten places, an undefined real is written as U, and texts stand
  // in quotes without their trailing blanks: "AB CD  " becomes "AB CD". A text without content
  // still gives a pair of quotes.
  const std::vector<Case> cases = {
      {"TIMEN", ", 7.200000E+03"},   {"NLOOP", ",        50"}, {"SOLVER", ",\"\""},
      {"DTMIN", ",U"},               {"SUB1:NODES", ",        12"},
      {"PRES", ", 1.500000E+00"},    {"UNDEF", ",U"},      {"NI", ",         7"},
      {"CC", ",\"AB CD\""},          {"EMPTY", ",\"\""},
      {"SUB1:TIMEND", ", 9.000000E+00"},  // the submodel's user constant before the control constant
      {"TIMEND", ", 1.000000E+02"},
  };
  for (const Case& c : cases) {
    std::int32_t hs = -1, cs = -1;
    // The heading repeats the item as written, with its path, even where the value comes from
    // elsewhere.
    EXPECT_EQ(heading(c.item, hs), "," + std::string(c.item));
    EXPECT_EQ(hs, 0) << c.item;
    EXPECT_EQ(cell(c.item, cs), c.cell) << c.item;
    EXPECT_EQ(cs, 0) << c.item;
  }
  // SOLVER was blank in the table above; a filled one shows that the text itself is written.
  GLOC.SOLVER = "TRTH";
  std::int32_t status = -1;
  EXPECT_EQ(cell("SOLVER", status), ",\"TRTH\"");
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

TEST_F(ConstantColumns, NamesOutsideTheTableAndUnknownPathsAreRefused) {
  std::int32_t status = -1;
  // A refused item writes nothing to the CSV unit.
  EXPECT_EQ(heading("ENBNDM", status), "");
  EXPECT_EQ(status, 4);
  testing::expect_one_box(printed(), "Unrecognised entity reference@ENBNDM", "FAILURE", "(PRHCST,   4)");

  unit_capture(kStdoutUnit);
  // The same unknown name gives status 4 for the heading but status 1 for the cell, where the box
  // is signed by PRCCCT. An unknown submodel gives status 1 in both.
  EXPECT_EQ(cell("ENBNDM", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Unrecognised constant name - ENBNDM", "FAILURE", "(PRCCCT,   1)");

  unit_capture(kStdoutUnit);
  EXPECT_EQ(heading("NOSUCH:PRES", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Unrecognised submodel name@NOSUCH:PRES", "FAILURE", "(PRHCST,   1)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(cell("NOSUCH:PRES", status), "");
  EXPECT_EQ(status, 1);
  testing::expect_one_box(printed(), "Unrecognised submodel name@NOSUCH:PRES", "FAILURE", "(PRCCST,   1)");
}

}  // namespace
}  // namespace tna
