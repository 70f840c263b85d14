// Dispatch of case statements: the entity name at the start of a reference,
// the kinds of node an entity applies to, and which routine a CHANGE, SCALE,
// ON or OFF statement reaches by the form of its left-hand side.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "params/case_dispatch.h"
#include "params/case_reading.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

class CaseDispatch : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    model.submodel("MAIN", 0).thermal_nodes(1, 2).fluid_nodes(101, 102);
    model.submodel("SUB1", 1).thermal_nodes(5, 7);
    model.dynamic_core(100).user_entities({"HEAT", "GLXY"}, {"COUNT"}, {"NAME"});
    model.build();
    for (std::int32_t i = 1; i <= 4; ++i) gar_thermalnodetemps(i) = 10.0 * i;
  }
  void TearDown() override { testing::reset_run_state(); }

  // Applies one compacted CHANGE or SCALE statement; the single message box
  // it printed (banner empty when none).
  static testing::MessageBox apply(const char* command, const char* text, std::int32_t& status,
                                   std::int32_t& error) {
    unit_capture(kStdoutUnit);
    status = 0;
    error = 0;
    apply_change_or_scale(command, text, 1, status, error);
    const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
    EXPECT_LE(boxes.size(), 1u) << text;
    return boxes.empty() ? testing::MessageBox{} : boxes[0];
  }

  testing::ModelBuilder model;
  testing::ScratchDir dir{"case_dispatch"};
};

TEST_F(CaseDispatch, EntityNameSearchTakesTheLongestNameAndUserNamesAsMinusTheirPosition) {
  struct Case {
    const char* reference;
    std::int32_t code;
    std::int32_t length;
    const char* name;
  };
  const Case cases[] = {
      {"QAI5", 12, 3, "QAI"},   {"GLX", 42, 2, "GL"},    {"X1", 51, 1, "X"},       {"T", 2, 1, "T"},
      {"QA  ", 4, 2, "QA"},     {"ZZ", 0, 0, ""},        {"", 0, 0, ""},           {"HEAT3", -1, 4, "HEAT"},
      {"GLXY(1)", -2, 4, "GLXY"}, {"COUNT", -3, 5, "COUNT"}, {"NAME:1", -4, 4, "NAME"}, {"HEA", 53, 1, "H"},
  };
  for (const Case& c : cases) {
    Text<18> name = "junk";
    std::int32_t code = 99, length = 99;
    ENTFND(c.reference, name, code, length);
    EXPECT_EQ(code, c.code) << c.reference;
    EXPECT_EQ(length, c.length) << c.reference;
    EXPECT_EQ(name.trimmed(), c.name) << c.reference;
  }
}

TEST_F(CaseDispatch, EntityKindsOfNode) {
  struct Case {
    const char* name;
    std::int32_t thermal, fluid;
  };
  const Case cases[] = {{"T", 1, 1}, {"C", 1, 0}, {"FD", 0, 1}, {"HEAT", 1, 1}};
  for (const Case& c : cases) {
    std::int32_t thermal = -1, fluid = -1, status = -1;
    ENTNTP(c.name, thermal, fluid, status);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(thermal, c.thermal) << c.name;
    EXPECT_EQ(fluid, c.fluid) << c.name;
  }
  std::int32_t thermal = -1, fluid = -1, status = 0;
  ENTNTP("ZZ", thermal, fluid, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(thermal + fluid, 0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Unrecognised node entity@ZZ", "FAILURE", "(ENTNTP,   1)");
}

TEST_F(CaseDispatch, LeftHandSidesReachTheirRoutine) {
  std::int32_t status = 0, error = 0;
  // Node statements: the entity name followed by digits or by ":".
  EXPECT_EQ(apply("CHANGE", "T1=25.0", status, error).banner, "");
  EXPECT_EQ(gar_thermalnodetemps(1), 25.0);
  EXPECT_EQ(apply("SCALE", "T:2*3", status, error).banner, "");
  EXPECT_EQ(gar_thermalnodetemps(2), 60.0);
  EXPECT_EQ(apply("CHANGE", "T:SUB1:5=7", status, error).banner, "");
  EXPECT_EQ(gar_thermalnodetemps(model.thermal_index(2, 1)), 7.0);
  EXPECT_EQ(status + error, 0);

  // Constant statements: anything else without "(".
  testing::MessageBox box = apply("CHANGE", "SUB:T100=1", status, error);
  EXPECT_EQ(box.reference, "(PARCST,   1)");
  EXPECT_TRUE(box.shows("Unrecognised submodel name@SUB:T100"));
  EXPECT_EQ(status, 1);

  // Array statements: a "(" not right after an entity name (or its ":").
  box = apply("CHANGE", "NOSUCH(1)=1", status, error);
  EXPECT_EQ(box.reference, "(PARARR,   3)");
  box = apply("CHANGE", "HEAT(1)=1", status, error);
  EXPECT_EQ(box.reference, "(PARARR,   3)");
  EXPECT_EQ(error, 0);

  // Conductor statements, the reference from the bracket or after the ":".
  const char* conductor[][2] = {{"GL(1)=2", "Ill-formed node pair reference@(1)"},
                                {"GL:(1)=2", "Ill-formed node pair reference@(1)"},
                                {"GL:SUB1:(5)=2", "Ill-formed node pair reference@SUB1:(5)"}};
  for (const auto& c : conductor) {
    box = apply("CHANGE", c[0], status, error);
    EXPECT_EQ(box.reference, "(PARCNP,   3)") << c[0];
    EXPECT_TRUE(box.shows(c[1])) << c[0];
    EXPECT_EQ(status, 3) << c[0];
  }
  box = apply("CHANGE", "T(1)=2", status, error);
  EXPECT_EQ(box.reference, "(PARCND,   1)");
  EXPECT_TRUE(box.shows("Invalid entity type - not a conductor"));
  box = apply("SCALE", "GL(*)*2", status, error);
  EXPECT_EQ(box.reference, "(PARCND,  11)");
  EXPECT_TRUE(box.shows("No matching conductors found"));
  EXPECT_EQ(error, 0);

  // No operator.
  box = apply("SCALE", "T1=2", status, error);
  EXPECT_EQ(error, 3);
  EXPECT_TRUE(box.shows("Invalid statement@T1=2"));
}

TEST_F(CaseDispatch, ACaseAppliesItsStatementsAndCountsTheFailedOnes) {
  {
    std::ofstream out("CASES.PAR");
    out << "CH T1 = 25.0\nCHANGES T1=2\nONGL(1,2)\nCHANGE NAME = 'a=b'\nOFF GL(1,2)\n";
  }
  ASSERT_EQ(unit_open(3, "CASES.PAR", "FORMATTED", "OLD"), 0);
  std::int32_t status = 0, end_flag = 0, held_length = 0;
  std::string held(256, ' ');
  PARAMC(3, 6, status, end_flag, held, held_length);
  EXPECT_EQ(gar_thermalnodetemps(1), 25.0);
  const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_EQ(boxes[0].reference, "(PARRD,   2)");
  EXPECT_EQ(boxes[1].reference, "(PARRD,   2)");
  // NAME='a=b' splits at the inner "=": there is no constant NAME='a.
  EXPECT_EQ(boxes[2].reference, "(PARCCT,   1)");
  EXPECT_TRUE(boxes[2].shows("Unrecognised entity reference@NAME='a"));
  // OFF reaches the conductor statements; this model has no GL.
  EXPECT_EQ(boxes[3].reference, "(PARCND,  11)");
  EXPECT_EQ(status, 4);
}

}  // namespace
}  // namespace tna
