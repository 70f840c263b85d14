/*
 * Checks the high-temperature warning from PRTWAR and the cycle report from LPRCYC. Both take
 * internal node numbers, which the model built in SetUp turns into a user node number and a
 * submodel path. The tests compare the captured records and the line count, since that count
 * decides whether a report first starts a new page.
 */
#include "output/solution_reports.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/print_fixture.h"

namespace tna {
namespace {

using testing::blanks;
using Lines = std::vector<std::string>;

const std::string kWarning = " TEMPERATURE GREATER THAN 1.0E10 DETECTED";

class SolutionReports : public testing::PrintedOutput {
 protected:
  void SetUp() override {
    PrintedOutput::SetUp();
    testing::make_main_sub_panel();
    PRTINF.LineCount = 10;
  }
};

TEST_F(SolutionReports, WarningBlockNamesTheNodeAndItsPath) {
  PRTWAR(4);  // user node 12 of PANEL
  EXPECT_EQ(printed(), (Lines{kWarning, "", " AT NODE NUMBER         12 IN SUBMODEL", "",
                              " MAIN:PANEL " + blanks(132 - 11), "", ""}));
  EXPECT_EQ(PRTINF.LineCount, 17);
}

TEST_F(SolutionReports, NodeOfTheMainModelHasTheMainModelAloneOnItsPath) {
  PRTWAR(2);
  EXPECT_EQ(printed().at(4), " MAIN " + blanks(132 - 5));
}

TEST_F(SolutionReports, LongPathIsSplitAtNameBoundaries) {
  // Calls the base version to drop the standard model and return the line count to 1 before
  // another model is built.
  PrintedOutput::SetUp();
  // Seven levels of names that fill all 24 characters.
  testing::ModelBuilder model;
  std::vector<std::string> names;
  for (int level = 0; level < 7; ++level) {
    // Six characters and 18 fillers make 24, so a name with its colon takes 25 columns. Five fit
    // in the 132-column line as 125; a sixth would need 150.
    names.push_back("LEVEL" + std::to_string(level) + std::string(18, 'X'));
    model.submodel(names.back(), level).thermal_nodes(level + 100, level + 100);
  }
  model.build();
  PRTWAR(7);
  std::string first;
  for (int level = 0; level < 5; ++level) first += names[level] + ":";
  const std::string second = names[5] + ":" + names[6] + " ";
  ASSERT_EQ(first.size(), 125u);
  EXPECT_EQ(printed(), (Lines{kWarning, "", " AT NODE NUMBER        106 IN SUBMODEL", "", " " + first + blanks(7),
                              " " + second + blanks(132 - 50), "", ""}));
  // The second path line adds one to the seven lines of a warning with a short path.
  EXPECT_EQ(PRTINF.LineCount, 1 + 4 + 1 + 3);
}

TEST_F(SolutionReports, WarningStartsANewPageWithTheStatusBlockWhenTooFewLinesAreLeft) {
  PRTINF.LineCount = 56;  // 4 left, 5 needed for a path of two names
  PRTWAR(3);
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 7u + 4u + 7u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[7], " ");  // the status block outside a solution
  EXPECT_EQ(lines[11], kWarning);
  // Seven frame lines, four status lines and seven warning lines.
  EXPECT_EQ(PRTINF.LineCount, 7 + 4 + 7);

  SetUp();
  PRTINF.LineCount = 55;
  PRTWAR(3);
  EXPECT_EQ(printed().at(0), kWarning);
}

TEST_F(SolutionReports, CycleReportNamesBothNodes) {
  // The first node belongs to dT/dt and the second to delta T, the reverse of the printed order.
  // Fluid nodes follow the five thermal ones, so 5 + 2 is user node 502.
  LPRCYC(-2.5e-6, 3, 5 + 2, 4, 1.5e-3);
  EXPECT_EQ(printed(), (Lines{"", " SOLCYC cycle number: 3", "   Max delta T =  1.5000E-03", "     at node 12",
                              "     in submodel MAIN:PANEL", "   Max delta dT/dt = -2.5000E-06", "     at node 502",
                              "     in submodel MAIN:SUB"}));
  EXPECT_EQ(PRTINF.LineCount, 16);
}

TEST_F(SolutionReports, CycleWithoutNodesIsNotCalculated) {
  // Zero and a negative node number both mean that there is no node to report.
  LPRCYC(0.0, 12, 0, -1, 0.0);
  EXPECT_EQ(printed(), (Lines{"", " SOLCYC cycle number: 12", "   Max delta T = Not calculated ",
                              "   Max delta dT/dt = Not calculated "}));
  EXPECT_EQ(PRTINF.LineCount, 16);
}

TEST_F(SolutionReports, CycleReportGoesToTheTraceFileWithTrace) {
  GLOI.TRACE = 1;
  unit_capture(13);
  // A full page shows that the trace route neither starts a page nor changes the count.
  PRTINF.LineCount = 60;
  LPRCYC(0.0, 1, 0, 1, 0.5);
  EXPECT_EQ(printed(13), (Lines{"", " SOLCYC cycle number: 1", "   Max delta T =  5.0000E-01", "     at node 1",
                                "     in submodel MAIN", "   Max delta dT/dt = Not calculated "}));
  EXPECT_EQ(unit_captured(6), "");
  EXPECT_EQ(PRTINF.LineCount, 60);
}

TEST_F(SolutionReports, CycleReportStartsANewPageWithoutStatusBlock) {
  PRTINF.LineCount = 55;
  LPRCYC(0.0, 1, 0, 0, 0.0);
  const Lines lines = printed();
  EXPECT_EQ(lines.at(0), "1");
  // Record 7 is the report's leading blank line, directly after the seven frame records.
  EXPECT_EQ(lines.at(8), " SOLCYC cycle number: 1");
  EXPECT_EQ(PRTINF.LineCount, 13);
}

TEST_F(SolutionReports, CycleNodeBeyondTheNodesEndsTheRun) {
  // The model has five thermal and three fluid nodes, so 9 is the first number past the end.
  EXPECT_EQ(testing::exit_code_of([] { LPRCYC(0.0, 1, 0, 9, 0.0); }), 1);
  EXPECT_NE(unit_captured(6).find("Invalid internal node number"), std::string::npos);
}

}  // namespace
}  // namespace tna
