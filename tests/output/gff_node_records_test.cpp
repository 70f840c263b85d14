/*
 * Checks the lines written for thermal and fluid nodes, from the fixed fields to the user-defined
 * entities that follow them. A test builds its models with ModelBuilder, changes single values in
 * the global arrays and runs GTNODA or GFNODA through thermal_lines or fluid_lines. Both writers
 * work in a buffer supplied by the caller, one 26-character element per field, so its size limits
 * how many entities a node can have. The array changes must follow b.build, which lays out the
 * nodes.
 */
#include "output/gff_node_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/gff_fixture.h"
#include "output/gff_header.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::kGffUnit;

class GffNodeRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    GLOR.TIMEN = 0.0;
  }
  void TearDown() override { testing::reset_run_state(); }

  // The default types 1 here and 3 for fluid nodes are the numbers these records get in a file
  // that holds nodes and conductors of both sorts.
  std::vector<std::string> thermal_lines(std::int32_t type = 1) {
    return testing::gff_lines([&] { GTNODA(testing::default_real_format(), buffer_, kGffUnit, type); });
  }
  std::vector<std::string> fluid_lines(std::int32_t type = 3) {
    return testing::gff_lines([&] { GFNODA(testing::default_real_format(), buffer_, kGffUnit, type); });
  }

  // Room for the longest line tested: 29 fixed fluid fields plus 99 entities of each of three
  // kinds, 29 + 297 = 326.
  Array1<Text<26>> buffer_{326};
};

// The fifteen values after the temperature of a thermal node when all are zero, with a leading
// blank so that it can be appended directly.
const std::string kZeros15 = " 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0";

// Status letters D, B, X and C give codes 1, 2, 3 and 4, and the unknown Q gives 0. The empty
// model writes nothing but still counts, so node 7 is listed under model 3. The negative zero
// capacitance of node 1 comes out as plain 0.0, the marked value of node 2 as NULL.
TEST_F(GffNodeRecords, ThermalNodesComeModelByModelWithTypeCodesAndValueRules) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal = {{1, "  A  B  ", 'D', 50.0}, {2, "", 'B', 20.0}, {3, "T", 'C'}, {4, "X", 'X'}};
  b.submodel("EMPTY", 1);
  b.submodel("SUB", 1).thermal = {{7, "ODD", 'Q', 1.0e-5}};
  b.build();
  gar_thermalnodecapacitances(1) = -0.0;
  make_undefined(gar_thermalnodeheatsourcesalbedo(2));
  gar_thermalnodecoordsz(4) = 0.5;
  EXPECT_EQ(thermal_lines(),
            (std::vector<std::string>{
                "1 0.00000 1 1 1 \"A  B\" 50.0000" + kZeros15,
                "1 0.00000 1 2 2 \" \" 20.0000 0.0 NULL 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0",
                "1 0.00000 1 3 4 \"T\" 0.0" + kZeros15,
                "1 0.00000 1 4 3 \"X\" 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.500000",
                "1 0.00000 3 7 0 \"ODD\" 0.100000E-04" + kZeros15,
            }));
}

TEST_F(GffNodeRecords, FluidNodesCarryTheirTypeCodesAndTexts) {
  testing::ModelBuilder b;
  auto& main = b.submodel("LOOP", 0);
  // The letters stand in the order of their codes, so F is 1 and K is 11. Z is no known type and
  // must give 0.
  const std::string letters = "FJRHUIOQSVKZ";
  for (std::size_t i = 0; i < letters.size(); ++i) {
    main.fluid.push_back({static_cast<std::int32_t>(10 + i), "", letters[i]});
  }
  b.build();
  gar_fluidnodetemps(1) = 20.0;
  gar_fluidnodepressures(1) = 1.0e5;
  gar_fluidnodevolumechangerates(1) = 2.0;
  gar_fluidnodelabels(1) = "INLET";
  gar_fluidnodefluidtypes(1) = "WATER";
  gar_fluidnodeflowregimes(1) = "LIQ";
  gar_fluidnodestatedescriptors(1) = "P&T";
  const std::vector<std::string> lines = fluid_lines();
  ASSERT_EQ(lines.size(), letters.size());
  EXPECT_EQ(lines[0],
            "3 0.00000 1 10 1 \"INLET\" 20.0000 0.0 0.0 0.0 100000. 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 "
            "0.0 0.0 0.0 0.0 2.00000 \"WATER\" \"LIQ\" \"P&T\"");
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const std::vector<std::string> f = testing::fields_of(lines[i]);
    // Blank labels and texts are written as quoted blanks, which fields_of takes as one field
    // each, so the count holds for sparsely filled nodes too.
    ASSERT_EQ(f.size(), 30u);  // the type number and 29 fields
    EXPECT_EQ(f[4], std::to_string(i < 11 ? i + 1 : 0)) << letters[i];
  }
}

TEST_F(GffNodeRecords, UserEntitiesFollowTheFixedFieldsRealsThenIntegersThenTexts) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal = {{1, "A", 'D'}, {2, "B", 'D'}};
  b.user_entities({"FLUX"}, {"ZONE"}, {"MATERIAL"}, 5);
  b.build();
  // With one entity of each kind, index 2 is the value of the second node. Node 1 keeps its unset
  // values and still has all 24 fields: 21 fixed and 3 for the entities.
  gar_thermalnodeuserentityvalsreal(2) = 3.0;
  gar_thermalnodeuserentityvalsint(2) = -4;
  gar_thermalnodeuserentityvalschar(2) = " AL 6061";
  const std::vector<std::string> lines = thermal_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(testing::fields_of(lines[0]).size(), 1u + 24u);
  EXPECT_EQ(lines[1], "1 0.00000 1 2 1 \"B\" 0.0" + kZeros15 + " 3.00000 -4 \"AL 6061\"");

  const std::vector<std::string> header =
      testing::gff_lines([] { GHEADB(kGffUnit, "", GffBlockFlags{0, 1, 0, 0}); });
  // A reader matches data fields to header attributes by position, so the header has to name the
  // entities in the same order: real, integer, text.
  const std::vector<std::string> tail(header.end() - 5, header.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"  Comment: Spare Nodal Entities", "  Attribute: FLUX  FLOAT",
                                            "  Attribute: ZONE  INTEGER", "  Attribute: MATERIAL  STRING",
                                            "End_Header"}));
}

TEST_F(GffNodeRecords, NinetyNineEntitiesOfEachKindFillTheBufferExactly) {
  std::vector<std::string> names[3];
  for (int k = 0; k < 3; ++k) {
    // The hundreds digit keeps names of different kinds apart: E101 to E199, E201 to E299 and E301
    // to E399.
    for (int i = 1; i <= 99; ++i) names[k].push_back("E" + std::to_string(100 * (k + 1) + i));
  }
  testing::ModelBuilder b;
  auto& main = b.submodel("MAIN", 0);
  main.thermal = {{1, "A", 'D'}};
  main.fluid = {{2, "F", 'F'}};
  b.user_entities(names[0], names[1], names[2]);
  b.build();
  EXPECT_EQ(testing::fields_of(thermal_lines().at(0)).size(), 1u + 318u);
  EXPECT_EQ(testing::fields_of(fluid_lines().at(0)).size(), 1u + 326u);
}

TEST_F(GffNodeRecords, ABufferShortOfTheNeedEndsTheRun) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal = {{1, "A", 'D'}};
  b.build();
  // A thermal node without entities needs 21 elements, the time included but not the record type
  // number, so 20 is one too few.
  Array1<Text<26>> small(20);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([&] { GTNODA(testing::default_real_format(), small, kGffUnit, 1); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  testing::expect_one_box(printed, " Size of BUFFER in GRECDB is    20:, need   21 for thermal nodes.", "FATAL ERROR",
                          "(GTNODA,   1)");
}

}  // namespace
}  // namespace tna
