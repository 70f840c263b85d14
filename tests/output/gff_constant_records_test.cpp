/*
 * Checks the lines written for integer, real and character user constants. The fixture lays out
 * three models, set_user_constants fills the name table and value arrays, and lines runs one of
 * the three writers, which share a signature, with the record type number the test chooses. A line
 * holds that number, the time, the model number, the quoted name and the value.
 */
#include "output/gff_constant_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/gff_fixture.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Lines = std::vector<std::string>;
using testing::kGffUnit;

class GffConstantRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    testing::ModelBuilder b;
    b.submodel("MAIN", 0);
    b.submodel("EMPTY", 1);
    b.submodel("SUB", 1);
    b.build();
    GLOR.TIMEN = 0.0;
  }
  void TearDown() override { testing::reset_run_state(); }

  Lines lines(void (*writer)(const Format&, std::int32_t, std::int32_t), std::int32_t type) {
    return testing::gff_lines([&] { writer(testing::default_real_format(), kGffUnit, type); });
  }
};

// The order is that of the name table, not alphabetical: ZERO precedes UNSET. The model without
// constants gives no line but keeps its number, so output jumps from 1 to 3. An undefined real
// becomes NULL, whereas an undefined integer is printed as its plain number.
TEST_F(GffConstantRecords, ConstantsComeModelByModelInNameOrder) {
  testing::set_user_constants({
      {{{"ZERO", 0.0}, {"UNSET   ", undefined_real()}}, {{"N", 3}, {"UNSETN", kUndefined}}, {{"A", "alpha"}}},
      {},
      {{{"PI", 3.14159265}}, {{"M", -12}}, {{"EMPTY", ""}, {"PADDED", "  two  words  "}}},
  });
  EXPECT_EQ(lines(GIUCTS, 1), (Lines{"1 0.00000 1 \"N\" 3", "1 0.00000 1 \"UNSETN\" 2147483647",
                                     "1 0.00000 3 \"M\" -12"}));
  EXPECT_EQ(lines(GRUCTS, 2),
            (Lines{"2 0.00000 1 \"ZERO\" 0.0", "2 0.00000 1 \"UNSET\" NULL", "2 0.00000 3 \"PI\" 3.14159"}));
  EXPECT_EQ(lines(GCUCTS, 3), (Lines{"3 0.00000 1 \"A\" \"alpha\"", "3 0.00000 3 \"EMPTY\" \" \"",
                                     "3 0.00000 3 \"PADDED\" \"two  words\""}));
}

TEST_F(GffConstantRecords, ATextOf253CharactersFitsAndOneOf300EndsTheRun) {
  const std::string long_text(253, 'x');
  // Both texts span several 133-character elements: LONG fills characters 1 to 253, in elements 1
  // and 2, and TOOLONG starts at 255 and reaches into element 5.
  testing::set_user_constants({{{}, {}, {{"LONG", long_text}, {"TOOLONG", std::string(300, 'y')}}}});
  FLAGS.NumSubmodels = 1;  // the last model's count comes from the totals
  gar_modeldirectory(2, 1) = 1;
  unit_capture(kStdoutUnit);
  Lines written;
  const int code = testing::exit_code_of([&] {
    // The capture is opened here and read after the run has ended, because gff_lines would not get
    // to its own read and release.
    unit_capture(kGffUnit);
    GCUCTS(testing::default_real_format(), kGffUnit, 1);
  });
  written = testing::lines_of(unit_captured(kGffUnit));
  unit_release_capture(kGffUnit);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(written, (Lines{"1 0.00000 1 \"LONG\" \"" + long_text + "\""}));
  const auto boxes = testing::boxes_with(printed, "Error writing data for VARNOK neutral file : Fortran IO status =");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].reference, "(GCUCTS,   4)");
}

}  // namespace
}  // namespace tna
