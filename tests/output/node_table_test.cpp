#include "output/node_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output/node_table_rows.h"
#include "output/print_fixture.h"
#include "platform/clock.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::ModelBuilder;
using testing::message_shown;
using Lines = std::vector<std::string>;

// A request as the model program makes it: the print state on a captured
// unit 6, the job record of a fixed clock, default control constants.
class NodeTable : public testing::PrintedOutput {
 protected:
  void SetUp() override {
    PrintedOutput::SetUp();
    clock_fix(DateTime{2026, 3, 14, 15, 9, 26});
    SLDINA("RADIATOR");
    SLDINC();
    GLOR.TIMEN = 100.0;
  }

  // The printout of the model program's request on the small model, from
  // its first title line on.
  Lines outputs_list_at(std::int32_t width);
};

// A line of `width` blanks with the pieces placed from their columns.
std::string placed(std::size_t width, std::initializer_list<std::pair<std::size_t, std::string_view>> pieces) {
  std::string line(width, ' ');
  for (const auto& [col, piece] : pieces) line.replace(col - 1, piece.size(), piece);
  return line;
}

// The lines of the printout from the first title line of the request on.
Lines from_title(const Lines& lines) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind(" TABLE OUTPUT", 0) == 0) return Lines(lines.begin() + static_cast<std::ptrdiff_t>(i), lines.end());
  }
  return {};
}

// MAIN: thermal nodes 1 (PANEL_A), 2 (PANEL_B, status X), fluid node 10 (PIPE).
void make_small_model() {
  ModelBuilder b;
  auto& main = b.submodel("MAIN", 0).thermal_nodes(1, 2).fluid_nodes(10, 10);
  main.thermal[0].label = "PANEL_A";
  main.thermal[1].label = "PANEL_B";
  main.thermal[1].status = 'X';
  main.fluid[0].label = "PIPE";
  main.thermal_temperatures({20.5, -3.25}).fluid_temperatures({55.0});
  b.dynamic_core(100);
  b.build();
  gar_thermalnodeheatsourcessolar(1) = 1.25;
  gar_thermalnodeheatsourcesinternal(2) = 3.0;
  gar_thermalnodecapacitances(1) = 450.0;
  gar_thermalnodecapacitances(2) = 1234567.0;
}

// MAIN: thermal nodes 1..6, fluid nodes 101..104; SUB below it: thermal
// nodes 1..3 (2 of status X), fluid node 7. Equal temperatures in both.
void make_two_submodel_model() {
  ModelBuilder b;
  auto& main = b.submodel("MAIN", 0).thermal_nodes(1, 6).fluid_nodes(101, 104);
  const char* main_labels[] = {"PANEL_TOP", "PANEL_BOTTOM", "STRUT_1", "RADIATOR", "BATTERY", "HEATER"};
  for (int k = 0; k < 6; ++k) main.thermal[k].label = main_labels[k];
  const char* loop_labels[] = {"LOOP_IN", "LOOP_OUT", "PUMP", "TANK"};
  for (int k = 0; k < 4; ++k) main.fluid[k].label = loop_labels[k];
  main.thermal_temperatures({15.0, 42.5, 15.0, -7.25, 42.5, 100.0}).fluid_temperatures({20.0, 35.0, 20.0, 35.0});
  auto& sub = b.submodel("SUB", 1).thermal_nodes(1, 3).fluid_nodes(7, 7);
  sub.thermal[0].label = "SENSOR_A";
  sub.thermal[1].label = "SENSOR_B";
  sub.thermal[1].status = 'X';
  sub.thermal[2].label = "SENSOR_C";
  sub.fluid[0].label = "COOLANT";
  sub.thermal_temperatures({5.0, 1234.5, 5.0}).fluid_temperatures({60.0});
  b.dynamic_core(100);
  b.build();
  gar_thermalnodeheatsourcesinternal(5) = 12.5;
  gar_thermalnodeheatsourcesinternal(6) = 250.0;
  gar_thermalnodeheatsourcesinternal(8) = 2.75;
  gar_thermalnodeheatsourcesinternal(9) = 1.0e9;  // too wide for F10.2
}

TEST_F(NodeTable, SortedTableBreaksPagesAndRepeatsItsHeading) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  PRTINF.PageLength = 27;
  PRNDTB(" ", "L, T, QI, T-DEC", 1);
  EXPECT_EQ(unit_captured(6), testing::read_file(std::string(TNA_TEST_DATA) + "/node_table_sorted_pages.txt"));
  EXPECT_EQ(PRTINF.LineCount, 17);
  EXPECT_EQ(PRTINF.PageNumber, 4);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
}

// The request's lines of the OUTPUTS list up to the table of MAIN: the two
// title lines, the separator, the path and the line holding one blank before
// the first part's heading.
Lines request_head(std::size_t width) {
  return {" TABLE OUTPUT WITH ZENTS = 'L,T,QS,QE,QA,QI,C'",
          " FOR NODES OF ZLABEL = ' '",
          "",
          " " + std::string(width, '='),
          "",
          "",
          placed(width + 1, {{1, "+MAIN"}}),
          " ",
          " "};
}

Lines NodeTable::outputs_list_at(std::int32_t width) {
  make_small_model();
  GLOI.WIDTH = width;
  PRNDTB(" ", "L, T, QS, QE, QA, QI, C", 1);
  return from_title(printed());
}

TEST_F(NodeTable, OutputsListPrintsOnePartAtWidth132) {
  const Lines printout = outputs_list_at(132);
  Lines expected = request_head(132);
  expected.insert(expected.end(), {
      placed(132, {{11, "NODE"}, {18, "LABEL"}, {53, "T"}, {67, "QS"}, {81, "QE"}, {95, "QA"}, {109, "QI"}, {123, "C"}}),
      "",
      "            1    PANEL_A                          20.50          1.25          0.00          0.00          0.00"
      "        450.00",
      " X          2    PANEL_B                          -3.25          0.00          0.00          0.00          3.00"
      "    1234567.00",
      " ",
      // T is the only entity of a fluid node: the five skips follow it.
      "           10    PIPE                             55.00" + std::string(70, ' '),
  });
  EXPECT_EQ(printout, expected);
  EXPECT_EQ(PRTINF.LineCount, 7 + 4 + 2 + 4 + 1 + 1 + 3 + 2 + 1 + 1);
}

TEST_F(NodeTable, OutputsListContinuesInASecondPartAtWidth80) {
  const Lines printout = outputs_list_at(80);
  Lines expected = request_head(80);
  expected.insert(expected.end(), {
      placed(80, {{11, "NODE"}, {18, "LABEL"}, {53, "T"}, {67, "QS"}}),
      "",
      "            1    PANEL_A                          20.50          1.25",
      " X          2    PANEL_B                          -3.25          0.00",
      " ",
      "           10    PIPE                             55.00" + std::string(14, ' '),
      // The continuation part: the same nodes with QE, QA, QI and C.
      " ",
      " ",
      placed(80, {{11, "NODE"}, {25, "QE"}, {39, "QA"}, {53, "QI"}, {67, "C"}}),
      "",
      "            1          0.00          0.00          0.00        450.00",
      " X          2          0.00          0.00          3.00    1234567.00",
      " ",
      "           10" + std::string(56, ' '),
  });
  EXPECT_EQ(printout, expected);
}

TEST_F(NodeTable, SubmodelRangeAndNodeSelection) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  // SUB alone.
  PRNDTB(" ", "T", -2);
  Lines lines = from_title(printed());
  ASSERT_GE(lines.size(), 7u);
  EXPECT_EQ(lines[6], placed(81, {{1, "+MAIN:SUB"}}));
  EXPECT_EQ(std::count(lines.begin(), lines.end(), placed(81, {{1, "+MAIN"}})), 0);
  // Only SUB has nodes labelled SENSOR: MAIN prints nothing, not even its
  // separator or path.
  unit_capture(6);
  PRNDTB("SENSOR", "L", 1);
  lines = from_title(printed());
  ASSERT_GE(lines.size(), 15u);
  EXPECT_EQ(lines[1], " FOR NODES OF ZLABEL = 'SENSOR'");
  EXPECT_EQ(lines[3], " " + std::string(80, '='));
  EXPECT_EQ(lines[6], placed(81, {{1, "+MAIN:SUB"}}));
  EXPECT_EQ(lines.size(), 15u);  // 11 lines of head, 3 rows, the blank line
}

TEST_F(NodeTable, RequestsThatCannotBePrintedAreRefusedBeforeAnything) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  struct Case {
    std::string zents;
    std::int32_t nsmd;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"T-INC", 1, "PRNDTB: Mistake in ZENTS, no entities to output"},
      {"", 1, "PRNDTB: Mistake in ZENTS, no entities to output"},
      {"GL,T", 1, "PRNDTB: Mistake in ZENTS, only node entities allowed"},
      {"T", 0, "Invalid submodel reference@Getting node list@@PRNDTB called"},
      {"T", 3, "Invalid submodel reference@Getting node list@@PRNDTB called"},
      {"T", -3, "Invalid submodel reference@Getting node list@@PRNDTB called"},
      // 133 characters without blanks: cut at 132, QI would become Q.
      {std::string(120, ' ') + "T," + std::string(64, 'T') + "," + std::string(63, 'C') + ",QI", 1,
       "PRNDTB: Mistake in ZENTS, entity list too long"},
  };
  for (const Case& c : cases) {
    unit_capture(6);
    PRTINF.PageNumber = 1;
    PRNDTB(" ", c.zents, c.nsmd);
    const std::string out = unit_captured(6);
    EXPECT_TRUE(message_shown(out, c.message)) << c.zents << " " << c.nsmd << "\n" << out;
    EXPECT_EQ(out.find("TABLE OUTPUT"), std::string::npos) << c.zents;
    EXPECT_EQ(PRTINF.PageNumber, 1) << c.zents;
  }
  // Blanks do not count: 132 characters without them are taken.
  unit_capture(6);
  PRNDTB(" ", std::string(200, ' ') + "T," + std::string(127, 'X') + ",C", -2);
  // The message text is cut at 100 characters.
  EXPECT_TRUE(message_shown(unit_captured(6), "invalid entity reference@Entity=" + std::string(40, 'X')));
  EXPECT_NE(unit_captured(6).find("TABLE OUTPUT"), std::string::npos);
}

TEST_F(NodeTable, WorkSpaceIsCheckedAndGivenBack) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  // NT + max(1, NF) = 9 + 5 words from word 1: a core of 15 holds the list.
  FLAGS.LenDynamicCore = 15;
  PRNDTB(" ", "T,T-DEC", 1);
  const Lines lines = printed();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), placed(81, {{1, "+MAIN:SUB"}})), 1);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  // One word less: the first submodel already stops the request.
  unit_capture(6);
  FLAGS.LenDynamicCore = 14;
  PRNDTB(" ", "T", 1);
  std::string out = unit_captured(6);
  EXPECT_TRUE(message_shown(out, "PRNDBL: Insufficient integer work space"));
  EXPECT_TRUE(message_shown(out, "(LS1NTB,   1)"));
  EXPECT_EQ(out.find("+MAIN"), std::string::npos);
  // Real keys: 10 nodes of MAIN need 10 words from the next free one.
  unit_capture(6);
  FLAGS.LenDynamicCore = 30;
  FLAGS.NextFreeRealCore = 22;
  FLAGS.NextFreeIntegerCore = 3;
  PRNDTB(" ", "T,T-INC", 1);
  out = unit_captured(6);
  EXPECT_TRUE(message_shown(out, "PRNDBL: Insufficient real work space"));
  EXPECT_EQ(out.find("+MAIN"), std::string::npos);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 22);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 3);
}

TEST_F(NodeTable, AFailingValueEndsTheTablePart) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  // D (a status letter) is no entity of the list parser...
  PRNDTB(" ", "T,D", -2);
  EXPECT_TRUE(message_shown(unit_captured(6), "PRNDTB: Mistake in ZENTS, invalid entity reference@Entity=D"));
  // ...but as a code it counts as a fluid-node entity: thermal rows skip its
  // column, the first fluid row fails and is not written.
  unit_capture(6);
  Array1<std::int32_t> codes(2), list(3);
  codes(1) = 2;
  codes(2) = 49;
  list(1) = 7;   // SUB thermal node 1
  list(2) = 14;  // SUB fluid node 7
  list(3) = 8;   // SUB thermal node 2
  std::int32_t ierr = 0;
  LS1TAB(codes.all(), 2, "(1X,A,1X,I10,4X,F10.2,4X,F10.2)", "(1X,A,1X,I10,4X,F10.2,4X,10X  )",
         placed(80, {{11, "NODE"}}), list.all(), 3, 80, ierr);
  EXPECT_NE(ierr, 0);
  const std::string out = unit_captured(6);
  EXPECT_TRUE(message_shown(out, "PRNDTB: Unrecognised entity code"));
  const Lines lines = printed();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[3], "            1          5.00" + std::string(14, ' '));
  EXPECT_EQ(lines[4], " X          2       1234.50" + std::string(14, ' '));
  EXPECT_EQ(lines[5], " ");
  EXPECT_EQ(out.find("          7 "), std::string::npos);
}

TEST_F(NodeTable, UserRowFormatMustHoldEveryValue) {
  make_two_submodel_model();
  GLOI.WIDTH = 80;
  GLOC.TFORM = "(I10, 2F10.3)";
  GLOC.THEAD = "      NODE         T        QI";
  PRNDTB(" ", "T,QI,T-DEC", -2);
  Lines lines = from_title(printed());
  ASSERT_GE(lines.size(), 16u);
  EXPECT_EQ(lines[9], "        NODE         T        QI" + std::string(48, ' '));
  EXPECT_EQ(lines[11], " X          2  1234.500     2.750");
  // The fluid rows keep the default layout.
  EXPECT_EQ(lines[15], "            7         60.00" + std::string(14, ' '));

  // Descriptors left over are fine: the row ends before the first of them.
  unit_capture(6);
  GLOC.TFORM = "(I10, 2F10.3, ' W', F10.3)";
  PRNDTB(" ", "T,QI,T-DEC", -2);
  lines = from_title(printed());
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[11], " X          2  1234.500     2.750 W");

  // One descriptor for two values: the row is refused, not continued on a
  // new line, and the request ends.
  unit_capture(6);
  GLOC.TFORM = "(I10, F10.3)";
  PRNDTB(" ", "T,QI", 1);
  std::string out = unit_captured(6);
  EXPECT_TRUE(message_shown(out, "PRNDTB: Row format holds fewer values than the row"));
  lines = printed();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.rfind("            1", 0) == 0; }),
            0);
  EXPECT_EQ(out.find("+MAIN:SUB"), std::string::npos);

  unit_capture(6);
  GLOC.TFORM = "(I10, 2Q10.3)";
  PRNDTB(" ", "T,QI", 1);
  EXPECT_TRUE(message_shown(unit_captured(6), "PRNDTB: Invalid row format"));
}

}  // namespace
}  // namespace tna
