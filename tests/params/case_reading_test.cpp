// Reading the statements of a parameter case: command words and their
// prefixes, compaction and echo, the current submodel of GET, the count of
// failed statements and where a case ends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "params/case_reading.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr int kParUnit = 3;
// Passed as the print unit; the echo is read back from the kStdoutUnit capture, so both must name
// the same unit.
constexpr int kPrintUnit = 6;

// Each test writes its statements to CASES.PAR, reads them back through the .PAR unit and checks
// the returned values together with the captured standard output, where echoes and message boxes
// both arrive.
class CaseReading : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // Opens a parameter-case file of these lines on the .PAR unit.
  static void par_file(const std::vector<std::string>& lines) {
    {
      // The inner block closes the stream, so the text is on disk before unit_open opens the file.
      std::ofstream out("CASES.PAR");
      for (const std::string& l : lines) out << l << "\n";
    }
    // A failed ASSERT leaves only this helper, not the calling test, and needs it to return void.
    ASSERT_EQ(unit_open(kParUnit, "CASES.PAR", "FORMATTED", "OLD"), 0);
  }
  testing::ScratchDir dir{"case_reading"};
};

TEST_F(CaseReading, CommandWordsTheirPrefixesAndTheEcho) {
  struct Case {
    const char* line;
    const char* command;
    const char* text;
    std::int32_t status;
  };
  // Blanks go and # starts a comment, except inside quotes: 'a = # b' survives whole. A shortened
  // word such as SCA is accepted, but extra letters (CHANGES), a wrong letter (CX), lower case or
  // a leading tab give status 2.
  const Case cases[] = {
      {"CH T100 = 25.0", "CHANGE", "T100=25.0", 0},
      {"  CHANGE NAME = 'a = # b'  # comment", "CHANGE", "NAME='a = # b'", 0},
      {"S T1 * 2", "SCALE", "T1*2", 0},
      {"SCA GL(*)*2", "SCALE", "GL(*)*2", 0},
      {"G SUB1", "GET", "SUB1", 0},
      {"GET", "GET", "", 0},
      {"ON GL(1, 2)", "ON", "GL(1,2)", 0},
      {"OF GL(1,2)", "OFF", "GL(1,2)", 0},
      {"OFF GL(1,2)", "OFF", "GL(1,2)", 0},
      {"CHANGES T1=2", "", "", 2},
      {"CX T1=2", "", "", 2},
      {"ONGL(1,2)", "", "", 2},
      {"\tGET SUB1", "", "", 2},
      {"change T1=2", "", "", 2},
  };
  std::vector<std::string> lines;
  for (const Case& c : cases) lines.push_back(c.line);
  par_file(lines);
  // One PARRD call consumes one line, refused or not, so the table and the file stay in step.
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    // Stale values on purpose: PARRD has to overwrite them, and a refused line must return a blank
    // command.
    Text<7> command = "junk";
    std::string text(256, ' ');
    std::int32_t io = 99, length = -1, status = 0;
    PARRD(kParUnit, kPrintUnit, command, io, text, length, status);
    // A refused command is reported through status alone; io stays 0 because the read itself
    // worked.
    EXPECT_EQ(io, 0) << c.line;
    EXPECT_EQ(status, c.status) << c.line;
    EXPECT_EQ(command.trimmed(), c.command) << c.line;
    const std::string printed = unit_captured(kStdoutUnit);
    if (c.status == 0) {
      EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), c.text) << c.line;
      EXPECT_EQ(printed, " " + command.str() + " " + c.text + "\n") << c.line;
    } else {
      testing::expect_one_box(printed, "Unrecognised Parameter Case command", "FAILURE", "(PARRD,   2)");
    }
  }
}

TEST_F(CaseReading, CommentsAndBlankLinesAreSkippedAndAHeaderIsHandedBack) {
  par_file({"# a comment", "", "    ", " !INITIAL = 'Cold case'  # comment", "# trailing", ""});
  Text<7> command;
  std::string text(256, ' ');
  std::int32_t io = 0, length = 0, status = 0;
  PARRD(kParUnit, kPrintUnit, command, io, text, length, status);
  // A header comes back under the pseudo-command NewCase, its text still starting with the
  // exclamation mark.
  EXPECT_EQ(command.trimmed(), "NewCase");
  EXPECT_EQ(text.substr(0, static_cast<std::size_t>(length)), "!INITIAL='Cold case'");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");  // a header is not echoed
  PARRD(kParUnit, kPrintUnit, command, io, text, length, status);
  // Only a comment and an empty line remain, so the read meets the end of the file: negative io,
  // blank command, and no failure status.
  EXPECT_LT(io, 0);
  EXPECT_EQ(command.trimmed(), "");
  EXPECT_EQ(status, 0);
}

TEST_F(CaseReading, FailedStatementsAreCountedAndTheNextHeaderIsHeld) {
  testing::ModelBuilder model;
  model.submodel("MAIN", 0).thermal_nodes(1, 2);
  model.submodel("SUB1", 1).thermal_nodes(1, 2);
  model.submodel("INNER", 2).thermal_nodes(1, 1);
  model.build();
  // The first three GETs succeed, the next five statements fail, and the header stops the reading
  // before the last GET.
  par_file({"GET SUB1", "GET SUB1:INNER", "GET 0", "GET NOPE", "CHANGE T1", "ON GL", "SCALE T2", "CHANGES T1=2",
            "!FINAL = 'next'", "GET SUB1"});
  std::int32_t status = -1, end_flag = -1, held_length = 0;
  std::string held(256, ' ');
  PARAMC(kParUnit, kPrintUnit, status, end_flag, held, held_length);
  // The status is a count of failures, not a code: reading goes on after each refused statement.
  EXPECT_EQ(status, 5);
  EXPECT_EQ(end_flag, 0);
  // The header line has already been read from the unit, so it is handed back here; the next call
  // starts at the line after it.
  EXPECT_EQ(held.substr(0, static_cast<std::size_t>(held_length)), "!FINAL='next'");
  const std::string out = unit_captured(kStdoutUnit);
  testing::expect_one_box(out, "Unrecognised submodel name@NOPE", "FAILURE", "(PARAMC,   1)");
  testing::expect_one_box(out, "Invalid statement@T1", "FAILURE", "(PARAMC,   3)");
  testing::expect_one_box(out, "Invalid statement@T2", "FAILURE", "(PARAMC,   3)");
  testing::expect_one_box(out, "Invalid conductor reference@GL", "FAILURE", "(PARAMC,   2)");
  testing::expect_one_box(out, "Unrecognised Parameter Case command", "FAILURE", "(PARRD,   2)");
  EXPECT_EQ(testing::boxes_in(out).size(), 5u);

  // The last case of the file: all its statements succeed, the end of the
  // file ends it.
  unit_capture(kStdoutUnit);
  PARAMC(kParUnit, kPrintUnit, status, end_flag, held, held_length);
  // The count starts again with each call: 5 before, 0 now.
  EXPECT_EQ(status, 0);
  EXPECT_LT(end_flag, 0);
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

TEST_F(CaseReading, ConductorStatementsThatSelectNothingCountAsFailed) {
  testing::ModelBuilder model;
  model.submodel("MAIN", 0).thermal_nodes(1, 1);
  model.dynamic_core(100);
  model.build();
  // The model has no conductors, so even GL(*) matches nothing. CHANGE T1 succeeds, leaving three
  // failures out of four.
  par_file({"CHANGE T1 = 5", "SCALE GL(*) * 2", "ON GL(1,1)", "OFF GL(1,1)"});
  std::int32_t status = 0, end_flag = 0, held_length = 0;
  std::string held(256, ' ');
  PARAMC(kParUnit, kPrintUnit, status, end_flag, held, held_length);
  EXPECT_EQ(status, 3);
  EXPECT_LT(end_flag, 0);
  const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  // Fatal, because boxes[0], the box of the SCALE statement, is indexed below.
  ASSERT_EQ(boxes.size(), 3u);
  for (const auto& b : boxes) EXPECT_TRUE(b.shows("No matching conductors found"));
  EXPECT_EQ(boxes[0].reference, "(PARCND,  11)");
  for (const auto& b : boxes) EXPECT_EQ(b.banner, "FAILURE");
}

}  // namespace
}  // namespace tna
