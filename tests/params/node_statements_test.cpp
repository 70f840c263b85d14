// Node-entity CHANGE and SCALE: which arrays each entity writes for thermal
// and fluid nodes, the undefined-value messages, the status letters kept
// within their group, user-defined entities, the refusals and the node list
// borrowed from the dynamic core.
#include <gtest/gtest.h>

#include <string>

#include "params/node_statements.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Applies CHANGE and SCALE statements through PARNOD and reads the result back from the global
// node arrays. A statement carries an entity code, a node reference, a value text and the current
// submodel; the reference picks the nodes, and the code decides which thermal and fluid arrays are
// written. Thermal and fluid nodes are handled by separate setters, so one kind can succeed while
// the other is refused. The tests therefore check the status, the stored values and the printed
// boxes together.
constexpr std::int32_t kL = 1, kT = 2, kC = 3, kFT = 24, kFRG = 29, kD = 49, kB = 50, kZX = 40, kGL = 42;

class NodeStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::SubmodelSpec& main = model.submodel("MAIN", 0).thermal_nodes(1, 3).fluid_nodes(20, 21);
    // Gives thermal node 3 the status C, which the status test needs as a node that cannot be
    // switched.
    main.thermal[2].status = 'C';
    model.submodel("SUB1", 1).thermal_nodes(1, 2);
    model.dynamic_core(100).user_entities({"HEAT"}, {"COUNT"}, {"NAME"});
    model.build();
    // The copy starts equal to the statuses, so a new letter found in it later was put there by
    // the statement.
    for (std::int32_t i = 1; i <= 5; ++i) gar_thermalnodestatusescopy(i) = gar_thermalnodestatuses(i);
    // Thermal indices 1 to 3 are MAIN's nodes and 4 and 5 are SUB1's. The values differ from node
    // to node, so a write to the wrong node shows.
    for (std::int32_t i = 1; i <= 5; ++i) gar_thermalnodetemps(i) = 10.0 * i;
    for (std::int32_t f = 1; f <= 2; ++f) gar_fluidnodetemps(f) = 100.0 * f;
  }
  void TearDown() override { testing::reset_run_state(); }

  // Returns the status of a single statement; it starts at -1 so that a status left unset is not
  // taken for success.
  static std::int32_t apply(const char* command, std::int32_t code, const char* reference, const char* value,
                            std::int32_t current = 1) {
    std::int32_t status = -1;
    PARNOD(command, code, reference, value, current, status);
    return status;
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  testing::ModelBuilder model;
};

TEST_F(NodeStatements, RealEntitiesAreSetOnTheArraysOfEachKindOfNode) {
  // The value is an expression, 2*(3+4) = 14, and "*" reaches all seven nodes of both submodels.
  EXPECT_EQ(apply("CHANGE", kT, "*", "2*(3+4)"), 0);
  for (std::int32_t i = 1; i <= 5; ++i) EXPECT_EQ(gar_thermalnodetemps(i), 14.0);
  EXPECT_EQ(gar_fluidnodetemps(1), 14.0);
  EXPECT_EQ(gar_fluidnodetemps(2), 14.0);
  EXPECT_EQ(apply("SCALE", kT, "'#2,21'", "0.5"), 0);
  EXPECT_EQ(gar_thermalnodetemps(2), 7.0);
  EXPECT_EQ(gar_fluidnodetemps(2), 7.0);
  EXPECT_EQ(gar_thermalnodetemps(1), 14.0);
  // The same number 2 means another node here: with submodel 2 as the current one it is thermal
  // index 5.
  EXPECT_EQ(apply("CHANGE", kT, "2", "-1", 2), 0);  // node 2 of SUB1
  EXPECT_EQ(gar_thermalnodetemps(model.thermal_index(2, 2)), -1.0);
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);
  // A label selection that matches no node changes nothing and succeeds.
  EXPECT_EQ(apply("CHANGE", kT, "'no such label'", "1"), 0);
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);
}

TEST_F(NodeStatements, ThermalOnlyEntityOnFluidNodesWarnsOrFails) {
  // The selection holds three thermal and two fluid nodes. The thermal ones are set, so the
  // statement succeeds and the fluid ones cause just a warning.
  EXPECT_EQ(apply("CHANGE", kC, "*-ONLY", "5"), 0);
  for (std::int32_t i = 1; i <= 3; ++i) EXPECT_EQ(gar_thermalnodecapacitances(i), 5.0);
  testing::expect_one_box(printed(), "Fluid nodes selected for thermal only entity or vice versa", "WARNING",
                          "(PARNOD,   7)");
  unit_capture(kStdoutUnit);
  // With fluid nodes alone nothing can be set, so the same message becomes a failure with status
  // 7.
  EXPECT_EQ(apply("CHANGE", kC, "'#20-21'", "5"), 7);
  testing::expect_one_box(printed(), "Fluid nodes selected for thermal only entity or vice versa", "FAILURE",
                          "(PARNOD,   7)");
}

TEST_F(NodeStatements, UndefinedValuesAreReportedSetButNotScaled) {
  make_undefined(gar_thermalnodetemps(2));
  const std::string message =
      "Entity undefined - possibly defined with model code@Value may be overwritten by model code expression during "
      "solution. Node          2 in sub-model MAIN";
  // The undefined node is left undefined and gives status 1, but the nodes after it are still
  // scaled: 30 becomes 60, and fluid node 21 goes from 200 to 400.
  EXPECT_EQ(apply("SCALE", kT, "*-ONLY", "2"), 1);
  EXPECT_EQ(gar_thermalnodetemps(1), 20.0);
  EXPECT_TRUE(SLUNDF(gar_thermalnodetemps(2)));
  EXPECT_EQ(gar_thermalnodetemps(3), 60.0);
  EXPECT_EQ(gar_fluidnodetemps(2), 400.0);
  testing::expect_one_box(printed(), message, "FAILURE", "(PARSNR,   1)");
  unit_capture(kStdoutUnit);
  make_undefined(gar_fluidnodetemps(1));
  // CHANGE needs no old value, so it stores 3 and returns 0, although it prints a FAILURE box for
  // each undefined node.
  EXPECT_EQ(apply("CHANGE", kT, "'#2,20'", "3"), 0);
  EXPECT_EQ(gar_thermalnodetemps(2), 3.0);
  EXPECT_EQ(gar_fluidnodetemps(1), 3.0);
  testing::expect_one_box(printed(), message, "FAILURE", "(PARCNR,   1)");
  testing::expect_one_box(printed(), "Node         20 in sub-model MAIN", "FAILURE", "(PARCFR,   1)");
}

// A SCALE product that is not finite is not stored: the node keeps its value
// and is not counted, the other nodes are scaled, and each setter reports
// once however many nodes it refused.
TEST_F(NodeStatements, ScaledValuesThatAreNotFiniteAreLeft) {
  // For this node the product is about 1e8 and is stored. For the others, such as 20 * 1e308, it
  // passes the largest double of about 1.8e308.
  gar_thermalnodetemps(1) = 1e-300;
  EXPECT_EQ(apply("SCALE", kT, "*", "1e308"), 4);
  EXPECT_EQ(gar_thermalnodetemps(1), 1e-300 * 1e308);
  EXPECT_EQ(gar_thermalnodetemps(2), 20.0);
  EXPECT_EQ(gar_thermalnodetemps(3), 30.0);
  EXPECT_EQ(gar_fluidnodetemps(1), 100.0);
  EXPECT_EQ(gar_fluidnodetemps(2), 200.0);
  const auto boxes = testing::boxes_with(printed(), "Scaled value is not a finite real@Factor 1e+308");
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].reference, "(PARSNR,   2)");
  EXPECT_EQ(boxes[1].reference, "(PARSFR,   2)");
  // Six nodes were refused, four thermal and two fluid, yet there are just two boxes.
  EXPECT_EQ(testing::boxes_in(printed()).size(), 2u);
}

TEST_F(NodeStatements, StatusLettersStayWithinTheirGroup) {
  EXPECT_EQ(apply("CHANGE", kD, "1", "B"), 0);
  EXPECT_EQ(gar_thermalnodestatuses(1), "B");
  // The copy must follow the status array, so a status change has to write both.
  EXPECT_EQ(gar_thermalnodestatusescopy(1), "B");
  // The mnemonic only says that a status changes; the letter is the value.
  EXPECT_EQ(apply("CHANGE", kB, "'#20-21'", "H"), 0);
  EXPECT_EQ(gar_fluidnodestatuses(1), "H");
  EXPECT_EQ(gar_fluidnodestatuses(2), "H");
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);

  // The fluid letter F is refused for the two thermal nodes, but this does not stop fluid node 20
  // from taking it.
  EXPECT_EQ(apply("CHANGE", kD, "'#1-2,20'", "F"), 1);
  EXPECT_EQ(gar_thermalnodestatuses(2), "D");
  EXPECT_EQ(gar_fluidnodestatuses(1), "F");  // the fluid node of the list is switched
  const auto refused = testing::boxes_with(printed(), "Attempt to switch from thermal to fluid status@");
  ASSERT_EQ(refused.size(), 2u);  // one for each thermal node
  EXPECT_EQ(refused[0].reference, "(PARCNS,   2)");
  unit_capture(kStdoutUnit);
  // The status is a code and not a count of refusals: the two refused nodes of the statement
  // before gave 1.
  EXPECT_EQ(apply("CHANGE", kD, "'#1-3,20'", "X"), 2);  // a tied node (C) and a fluid node refused
  EXPECT_EQ(gar_thermalnodestatuses(1), "X");
  EXPECT_EQ(gar_thermalnodestatuses(3), "C");
  EXPECT_EQ(testing::boxes_with(printed(), "Attempt to switch from thermal to fluid status").size(), 1u);
  EXPECT_EQ(testing::boxes_with(printed(), "Attempt to switch from fluid to thermal status").size(), 1u);

  // The letter must stand alone and without quotes. C is refused as a new value, although a node
  // can have it from the model.
  for (const char* bad : {"'B'", "BD", "C"}) {
    unit_capture(kStdoutUnit);
    EXPECT_EQ(apply("CHANGE", kD, "1", bad), 2) << bad;
    testing::expect_one_box(printed(),
                            std::string("Invalid definition of node status@<<") + bad +
                                ">> is an invalid node status. Please refer to VARNOK User Manual.",
                            "FAILURE", "(PARCNS,   1)");
  }
  // Status letters cannot be scaled; the X set above must remain.
  EXPECT_EQ(apply("SCALE", kB, "1", "2"), 8);
  EXPECT_EQ(gar_thermalnodestatuses(1), "X");
}

TEST_F(NodeStatements, TextEntitiesAreCutToTheirWidthAndNeverScaled) {
  // The text is cut after 24 characters, in the middle of a word, for thermal and fluid labels
  // alike.
  EXPECT_EQ(apply("CHANGE", kL, "*-ONLY", "'A label longer than twenty-four'"), 0);
  EXPECT_EQ(gar_thermalnodelabels(1).view(), "A label longer than twen");
  EXPECT_EQ(gar_fluidnodelabels(2).view(), "A label longer than twen");
  // Flow regimes keep four characters, so LIQUID is stored as LIQU.
  EXPECT_EQ(apply("CHANGE", kFRG, "21", "'LIQUID'"), 0);
  EXPECT_EQ(gar_fluidnodeflowregimes(2).view(), "LIQU");
  // The mirror case of a thermal-only entity: fluid node 20 is set, and the thermal node in the
  // list gives a warning with status 0.
  EXPECT_EQ(apply("CHANGE", kFT, "'#1,20'", "'WATER'"), 0);  // thermal node 1 has no fluid type
  EXPECT_EQ(gar_fluidnodefluidtypes(1), "WATER");
  testing::expect_one_box(printed(), "Fluid nodes selected for thermal only entity or vice versa", "WARNING",
                          "(PARNOD,   7)");

  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("SCALE", kL, "1", "2"), 1);  // the value is unquoted before the command is looked at
  testing::expect_one_box(printed(), "String is not delimited with single quotes", "FAILURE", "(PARZVL,   1)");
  // With quotes the value passes the first check and the command itself is refused. The status
  // tells the entities apart, since the message is the same.
  EXPECT_EQ(apply("SCALE", kL, "1", "'2'"), 2);
  EXPECT_EQ(apply("SCALE", kFT, "20", "'2'"), 3);
  EXPECT_EQ(apply("SCALE", kFRG, "20", "'2'"), 4);
  EXPECT_EQ(apply("SCALE", 36, "20", "'2'"), 5);
  // The unquoted attempt above is not among the four, because it failed before SCALE was
  // considered.
  EXPECT_EQ(testing::boxes_with(printed(), "Cannot SCALE character data").size(), 4u);
  // A NUL would end the text early in a packed store: refused.
  EXPECT_EQ(apply("CHANGE", kL, "1", std::string("'A\0B'", 5).c_str()), 1);
  EXPECT_EQ(gar_thermalnodelabels(1).view(), "A label longer than twen");
}

TEST_F(NodeStatements, UserDefinedEntitiesWriteTheirOwnColumn) {
  // The expression is evaluated as an integer, 7*6 = 42, and goes to the same entity column of
  // both kinds of node.
  EXPECT_EQ(apply("CHANGE", -2, "'#2,21'", "7*6"), 0);  // COUNT
  EXPECT_EQ(gar_thermalnodeuserentityvalsint(2), 42);
  EXPECT_EQ(gar_fluidnodeuserentityvalsint(2), 42);  // fluid node 21 is the second fluid node
  // Fluid node 20 was not in the list and must keep its 0.
  EXPECT_EQ(gar_fluidnodeuserentityvalsint(1), 0);
  EXPECT_EQ(apply("CHANGE", -1, "20", "1.5"), 0);  // HEAT
  EXPECT_EQ(gar_fluidnodeuserentityvalsreal(1), 1.5);
  EXPECT_EQ(apply("SCALE", -1, "20", "2"), 0);
  EXPECT_EQ(gar_fluidnodeuserentityvalsreal(1), 3.0);
  EXPECT_EQ(apply("CHANGE", -3, "1", "'PUMP'"), 0);  // NAME
  EXPECT_EQ(gar_thermalnodeuserentityvalschar(1), "PUMP");
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);
  // Of the three types only the real entity can be scaled; integer gives status 1 and character 2.
  EXPECT_EQ(apply("SCALE", -2, "1", "2"), 1);
  testing::expect_one_box(printed(), "Cannot SCALE integer data", "FAILURE", "(PARUDE,   1)");
  EXPECT_EQ(apply("SCALE", -3, "1", "'2'"), 2);
  testing::expect_one_box(printed(), "Cannot SCALE character data", "FAILURE", "(PARUDE,   2)");
}

TEST_F(NodeStatements, EntitiesThatAreNoNodeEntitiesAreRefused) {
  // Code 0 lies between the user-defined entities, which are negative, and the built-in ones, and
  // belongs to neither.
  for (std::int32_t code : {kZX, kGL, 0, 59}) {
    unit_capture(kStdoutUnit);
    EXPECT_EQ(apply("CHANGE", code, "1", "1"), 6) << code;
    testing::expect_one_box(printed(), "Invalid or unrecognised entity type", "FAILURE", "(PARNOD,   6)");
  }
  EXPECT_EQ(apply("CHANGE", kT, "99", "1"), 3);  // the reference's own failure
}

TEST_F(NodeStatements, TheNodeListIsBorrowedFromTheIntegerCoreAndGivenBack) {
  // 5 thermal and 2 fluid nodes: the list needs NextFreeIntegerCore + 1 + 7
  // words at most LenDynamicCore.
  FLAGS.NextFreeIntegerCore = 100 - 8;
  EXPECT_EQ(apply("CHANGE", kT, "*", "1"), 0);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 92);
  EXPECT_EQ(apply("CHANGE", kT, "99", "1"), 3);
  // The borrowed words must also be given back when the reference fails, or each refused statement
  // would shrink the core.
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 92);
  // One word more gives 101, which is over the limit.
  FLAGS.NextFreeIntegerCore = 93;
  EXPECT_EQ(apply("CHANGE", kT, "*", "2"), 1);
  testing::expect_one_box(printed(), "Insufficient dynamic core@Increase DYSTOR", "FAILURE", "(PARNOD,   1)");
  // The refusal comes before any node is written, so the value of the earlier CHANGE is still
  // there.
  EXPECT_EQ(gar_thermalnodetemps(1), 1.0);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 93);
}

}  // namespace
}  // namespace tna
