#include "output/node_entity_values.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::ModelBuilder;
using testing::message_shown;

// MAIN: thermal nodes 1..10 (internal 1..10), fluid nodes 1..2 (internal 11,
// 12); 5 GL conductors; user entities: real R1 and R2, integer N1, character
// S1, with room for three names per kind in SPRNOD.
class EntityValues : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    unit_capture(6);
    ModelBuilder b;
    b.submodel("MAIN", 0).thermal_nodes(1, 10).fluid_nodes(1, 2);
    b.conductors(5, 0, 0, 0, 0).user_entities({"R1", "R2"}, {"N1"}, {"S1"}, 3);
    b.build();
    for (int i = 1; i <= 10; ++i) gar_thermalnodetemps(i) = 100.0 + i;
    gar_fluidnodetemps(1) = 501.0;
    gar_thermalnodecapacitances(4) = 7.5;
    gar_fluidnodepressures(2) = 2.0e5;
    for (int i = 1; i <= 5; ++i) gar_linearconds(i) = 0.1 * i;
    for (int e = 1; e <= 20; ++e) gar_thermalnodeuserentityvalsreal(e) = 1000.0 + e;
    gar_fluidnodeuserentityvalsreal(4) = -4.0;
    gar_thermalnodeuserentityvalsint(7) = 77;
    gar_fluidnodeuserentityvalschar(2) = "FLUID-TWO";
  }
  void TearDown() override { testing::reset_run_state(); }

  double real(std::int32_t code, std::int32_t node, std::int32_t* ierr = nullptr) {
    double v = -1.0;
    std::int32_t e = -1;
    LSNTVR(code, node, 2, 10, "LS1TAB", v, e);
    if (ierr != nullptr) *ierr = e;
    return v;
  }
};

TEST_F(EntityValues, BuiltInEntitiesOfThermalAndFluidNodes) {
  std::int32_t ierr = -1;
  EXPECT_EQ(real(2, 3, &ierr), 103.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(real(2, 11), 501.0);  // NODE = NTHERMAL + 1 is fluid node 1
  EXPECT_EQ(real(3, 4), 7.5);
  EXPECT_EQ(real(17, 12), 2.0e5);
  // Entities without a value for the node's kind, and ZZB..ZY, give 0 quietly.
  EXPECT_EQ(real(3, 12, &ierr), 0.0);
  EXPECT_EQ(ierr, 0);
  EXPECT_EQ(real(17, 4, &ierr), 0.0);
  EXPECT_EQ(ierr, 0);
  for (std::int32_t code : {24, 29, 36, 37, 38, 39, 40, 41}) {
    for (std::int32_t node : {4, 12}) {
      EXPECT_EQ(real(code, node, &ierr), 0.0) << code << " " << node;
      EXPECT_EQ(ierr, 0);
    }
  }
  EXPECT_EQ(unit_captured(6), "");
}

TEST_F(EntityValues, ConductorCodesIndexTheConductorArrayDirectly) {
  std::int32_t ierr = -1;
  EXPECT_DOUBLE_EQ(real(42, 5, &ierr), 0.5);
  EXPECT_EQ(ierr, 0);
  // A sort by GL over node indices beyond the conductors reads nothing.
  EXPECT_EQ(real(42, 11, &ierr), 0.0);
  EXPECT_EQ(ierr, 2);
  EXPECT_TRUE(message_shown(unit_captured(6), "LS1TAB: Entity value out of range"));
}

TEST_F(EntityValues, UnrecognisedCodesAreReportedWithTheCallersName) {
  struct Case {
    std::int32_t code, node, ierr;
  };
  for (const Case c : {Case{1, 3, 1}, Case{1, 11, 2}, Case{48, 3, 1}, Case{49, 12, 2}, Case{0, 1, 1},
                       Case{201, 1, 1}, Case{350, 11, 2}}) {
    unit_capture(6);
    std::int32_t ierr = -1;
    EXPECT_EQ(real(c.code, c.node, &ierr), 0.0);
    EXPECT_EQ(ierr, c.ierr) << c.code;
    EXPECT_TRUE(message_shown(unit_captured(6), "LS1TAB: Unrecognised entity code")) << c.code;
  }
  std::int32_t iv = -1, ierr = -1;
  unit_capture(6);
  LSNTVI(150, 1, 2, 10, "PRNDTB", iv, ierr);
  EXPECT_EQ(iv, 0);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(message_shown(unit_captured(6), "PRNDTB: Unrecognised entity code"));
  Text<24> text("junk");
  LSNTVC(250, 1, 2, 10, "PRNDTB", text, ierr);
  EXPECT_TRUE(text.blank());
  EXPECT_EQ(ierr, 1);
}

TEST_F(EntityValues, UserEntityValuesLieEntityAfterEntity) {
  std::int32_t ierr = -1;
  // Second real entity, thermal node 3: element (2 - 1) x 10 + 3.
  EXPECT_EQ(real(102, 3, &ierr), 1013.0);
  EXPECT_EQ(ierr, 0);
  // Fluid node 2 of the second real entity: element (2 - 1) x 2 + 2.
  EXPECT_EQ(real(102, 12), -4.0);
  std::int32_t iv = 0;
  LSNTVI(201, 7, 2, 10, "PRNDTB", iv, ierr);
  EXPECT_EQ(iv, 77);
  Text<24> text;
  LSNTVC(301, 12, 2, 10, "PRNDTB", text, ierr);
  EXPECT_EQ(text, "FLUID-TWO");
  EXPECT_EQ(ierr, 0);
}

TEST_F(EntityValues, UserCodesThatNameNoEntityReadNothing) {
  // 103 and 202 are within the user ranges but not declared: the value
  // index would lie outside the value tables.
  std::int32_t ierr = -1;
  EXPECT_EQ(real(103, 3, &ierr), 0.0);
  EXPECT_EQ(ierr, 1);
  std::int32_t iv = -1;
  LSNTVI(202, 3, 2, 10, "PRNDTB", iv, ierr);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(message_shown(unit_captured(6), "PRNDTB: Unrecognised entity code"));
  // A name in SPRNOD beyond the entities that have values.
  SPRNOD(3) = "R3";
  unit_capture(6);
  EXPECT_EQ(real(103, 3, &ierr), 0.0);
  EXPECT_EQ(ierr, 1);
  EXPECT_TRUE(message_shown(unit_captured(6), "LS1TAB: Entity value out of range"));
}

}  // namespace
}  // namespace tna
