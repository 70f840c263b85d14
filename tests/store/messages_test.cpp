/*
 * Checks the message boxes of SETERX and ERRNEW, the closing banner of ERROR, and the exit and
 * flush services. The tests set the global print controls, send a message and compare the rows
 * captured from standard output. Message numbers, failure counts and page lines carry on from one
 * call to the next within a test, so later expectations depend on the earlier calls. The fixture
 * resets this state before and after each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/units.h"
#include "run/progress_monitor.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "store/run_files.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

// The label cells are 27 characters wide, so that texts line up under one another whichever label
// precedes them.
const std::string kBlank = "@                          ";
const std::string kProblem = "@     Problem............: ";
const std::string kAction = "@     Current action.....: ";
const std::string kInfo = "@     Info...............: ";
const std::string kContext = "@     Context............: ";
const std::string kReference = "@     Reference..........: ";

using testing::lines_of;

class Messages : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    // The page line count starts from a known 1, and the tests write their expectations as 1 plus
    // the number of rows printed.
    PRTINF.LineCount = 1;
  }
  void TearDown() override { testing::reset_run_state(); }

  static std::vector<std::string> printed() { return lines_of(unit_captured(kStdoutUnit)); }
  // The text rows of the one SETERX box printed: rows 6 to 9, however many
  // lines they take.
  static std::vector<std::string> text_rows_of(std::string_view text) {
    unit_capture(kStdoutUnit);
    SETERX(text, 1, 1, "TEST");
    std::vector<std::string> all = printed();
    // Five rows come before the text (blank, rule, blank, severity, blank) and five after it
    // (blank, reference, blank, rule, blank). A box with one text row thus has 11 rows, a number
    // the other tests rely on.
    return std::vector<std::string>(all.begin() + 5, all.end() - 5);
  }
};

TEST_F(Messages, FailureBoxIsDrawnRowByRow) {
  static_assert(sizeof("@                          ") == 28);
  // Each @ starts a new part of the text. The first part is too long for one row and breaks after
  // "is ", its 44th character, so three parts fill four rows and the box has 14.
  SETERX("LSMINT: Node number 12 of submodel PANEL is not found in the node list of the model"
         "@The reference is skipped@See the node list of the model",
         3, 2, "LSMINT");
  const std::vector<std::string> expected = {
      kBlank,
      "@" + std::string(52, '-') + " | MESSAGE    1 |-",
      kBlank,
      "@@@@  FAILURE              ",
      kBlank,
      kProblem + "LSMINT: Node number 12 of submodel PANEL is ",
      kBlank + "not found in the node list of the model",
      kAction + "The reference is skipped",
      kInfo + "See the node list of the model",
      kBlank,
      kReference + "(LSMINT,   2)",
      kBlank,
      "@" + std::string(70, '-'),
      kBlank,
  };
  EXPECT_EQ(printed(), expected);
  // 1 + 52 dashes + 18 characters of number field give 71, the same width as the bottom rule of 1
  // + 70.
  EXPECT_EQ(expected[1].size(), 71u);
  EXPECT_EQ(PRTINF.LineCount, 1 + 14);
}

TEST_F(Messages, MessageLevelDecidesWhatPrintsButEveryCallTakesANumber) {
  // A box prints when its severity is above MLEVEL: at 2 the warning (2) is held back and the
  // failure (3) prints. The failure carries number 2 because the silent warning used up number 1.
  GLOI.MLEVEL = 2;
  SETERX("a warning", 2, 1, "SLCRNC");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  SETERX("a failure", 3, 1, "SLCRNC");
  // 53 skips the @ and the 52 dashes, leaving the number field alone.
  EXPECT_EQ(printed()[1].substr(53), " | MESSAGE    2 |-");
  unit_capture(kStdoutUnit);
  GLOI.MLEVEL = 3;
  SETERX("a failure", 3, 1, "SLCRNC");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  EXPECT_EQ(PRTINF.LineCount, 1 + 11);  // one box of a one-part text

  // An undefined or negative level becomes 0 for good: diagnostics print.
  for (std::int32_t level : {kUndefined, -1, 4}) {
    // 4 is out of range too: taken as it stands it would silence even the highest ordinary
    // severity, yet it is replaced by 0 like the others.
    unit_capture(kStdoutUnit);
    GLOI.MLEVEL = level;
    SETERX("a diagnostic", 1, 1, "SLCRNC");
    EXPECT_EQ(GLOI.MLEVEL, 0);
    EXPECT_EQ(printed()[3], "@@@@  DIAGNOSTIC           ");
  }
}

// A hold keeps the boxes SETERX would print: printed, they come out in their
// order, numbered as they print (page lines counted then); dropped, they
// never print, use up no number, and the FAILUREs among them (also those
// MLEVEL kept from printing) no longer count. Past kHeldMessages boxes a hold
// counts instead of keeping: dropped, they are among the dropped; kept, one
// WARNING after the held boxes gives their number and FAILUREs, which count.
// A FATAL ERROR prints what was held first.
TEST_F(Messages, HeldBoxesPrintInTheirOrderOrAreDropped) {
  hold_messages();
  SETERX("first", 2, 1, "FLTSIT");
  SETERX("second", 3, 2, "FLTSIT");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  EXPECT_EQ(PRTINF.LineCount, 1);
  // The failure count rises as soon as SETERX is called, whereas the page lines wait until the box
  // is printed.
  EXPECT_EQ(failure_count(), 1);
  print_held_messages();
  std::vector<std::string> lines = printed();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1].substr(53), " | MESSAGE    1 |-");
  EXPECT_EQ(lines[5], kProblem + "first");
  EXPECT_EQ(lines[12].substr(53), " | MESSAGE    2 |-");
  EXPECT_EQ(lines[16], kProblem + "second");
  EXPECT_EQ(PRTINF.LineCount, 1 + 22);

  unit_capture(kStdoutUnit);
  hold_messages();
  SETERX("dropped", 2, 3, "FLTSIT");
  GLOI.MLEVEL = 3;
  SETERX("not printed", 3, 4, "FLTSIT");
  GLOI.MLEVEL = 0;
  SETERX("dropped too", 3, 5, "FLTSIT");
  // One failure remains from the first hold and two are new, one of them suppressed by MLEVEL. The
  // drop reports 2 boxes, because the suppressed one was never held, but takes back both failures,
  // which brings the count to 1 again.
  EXPECT_EQ(failure_count(), 3);
  DroppedMessages dropped = drop_held_messages();
  EXPECT_EQ(dropped.boxes, 2);
  EXPECT_EQ(dropped.failures, 2);
  EXPECT_EQ(failure_count(), 1);
  SETERX("after", 2, 6, "FLTSIT");
  lines = printed();
  ASSERT_EQ(lines.size(), 11u);
  // Number 3 follows directly on the two boxes printed earlier, since the dropped ones took none.
  EXPECT_EQ(lines[1].substr(53), " | MESSAGE    3 |-");
  EXPECT_EQ(PRTINF.LineCount, 1 + 33);

  unit_capture(kStdoutUnit);
  hold_messages();
  // The loop includes its upper bound and so sends kHeldMessages + 1 boxes. The last of them and
  // the failure after it find no room, and both are only counted.
  for (std::int64_t k = 0; k <= kHeldMessages; ++k) SETERX("many", 2, 7, "FLTSIT");
  SETERX("past the room", 3, 8, "FLTSIT");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  EXPECT_EQ(failure_count(), 2);
  dropped = drop_held_messages();
  EXPECT_EQ(dropped.boxes, kHeldMessages + 2);
  EXPECT_EQ(dropped.failures, 1);
  EXPECT_EQ(failure_count(), 1);
  EXPECT_EQ(unit_captured(kStdoutUnit), "");

  hold_messages();
  for (std::int64_t k = 0; k <= kHeldMessages; ++k) SETERX("many", 2, 7, "FLTSIT");
  SETERX("past the room", 3, 8, "FLTSIT");
  print_held_messages();
  lines = printed();
  // This must hold before the rows of the closing warning are indexed; the highest index used
  // below is 11 * kHeldMessages + 5.
  ASSERT_GT(lines.size(), static_cast<std::size_t>(11 * kHeldMessages + 5));
  EXPECT_EQ(lines[1].substr(53), " | MESSAGE    4 |-");
  // The held boxes take 11 rows each, so this is the index of the first row of the closing
  // warning. Its severity is at offset 3 and its problem text at offset 5.
  const std::size_t last = 11 * static_cast<std::size_t>(kHeldMessages);
  EXPECT_EQ(lines[last + 3], "@@@@  WARNING              ");
  EXPECT_EQ(lines[last + 5], kProblem + "Messages not printed: 2");
  EXPECT_EQ(failure_count(), 2);

  unit_capture(kStdoutUnit);
  hold_messages();
  SETERX("held", 2, 9, "FLTSIT");
  EXPECT_EQ(testing::exit_code_of([] { SETERX("fatal", 4, 1, "HMDIPT"); }), 1);
  lines = printed();
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[3], "@@@@  WARNING              ");
  // Row 14 is 11 + 3, the severity row of the second box: the held warning came out before the
  // fatal one.
  EXPECT_EQ(lines[14], "@@@@  FATAL ERROR          ");
}

TEST_F(Messages, ShortBoxShowsTheProblemOnly) {
  // With MSHORT set, the parts after the first are left out and the box shrinks to the 11 rows of
  // a one-part text.
  GLOI.MSHORT = 1;
  SETERX("first@second@third@fourth", 2, 7, "SOLVFM");
  const std::vector<std::string> lines = printed();
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[3], "@@@@  WARNING              ");
  EXPECT_EQ(lines[5], kProblem + "first");
  EXPECT_EQ(lines[6], kBlank);
  EXPECT_EQ(lines[7], kReference + "(SOLVFM,   7)");
  EXPECT_EQ(PRTINF.LineCount, 1 + 11);
}

TEST_F(Messages, TraceSendsBoxesToTheTraceFileAndStillCountsLines) {
  GLOI.TRACE = 1;
  // Unit 13 is the trace file. Capturing it makes it count as available, and releasing the capture
  // below takes it away again.
  unit_capture(13);
  SETERX("traced", 2, 1, "SLFRWD");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  EXPECT_EQ(lines_of(unit_captured(13)).size(), 11u);
  EXPECT_EQ(PRTINF.LineCount, 1 + 11);

  // No trace file open yet: the box is not lost, it goes to standard output.
  unit_release_capture(13);
  SETERX("traced", 2, 1, "SLFRWD");
  EXPECT_EQ(printed().size(), 11u);
}

TEST_F(Messages, SeverityOutsideOneToFourIsFatalAndClosesTheRunFirst) {
  testing::ScratchDir dir("fatal_message");
  clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
  // 0 and -1 lie below every message level, so comparing the raw severity with MLEVEL would
  // suppress them. They have to be turned into a fatal error before that decision.
  for (std::int32_t severity : {0, 5, -1, 4}) {
    unit_capture(kStdoutUnit);
    std::int32_t status = 0;
    SOPSQ("RUN.DMP", "UNFORMATTED", "UNKNOWN", 4, status);
    ASSERT_EQ(status, 0);
    prm_open("RUN.MON");
    GLOI.MLEVEL = 3;  // a fatal message prints whatever the level
    EXPECT_EQ(testing::exit_code_of([&] { SETERX("fatal", severity, 1, "SLGEAR"); }), 1);
    EXPECT_EQ(printed()[3], "@@@@  FATAL ERROR          ");
    // Ending the run removes the file opened on unit 4 and writes a last line to the monitor file.
    // That line, "09:05:07,  EXIT" with its line end, is 16 characters long and takes its time
    // from the fixed clock.
    EXPECT_FALSE(fs::exists("RUN.DMP"));
    const std::string mon = testing::read_file("RUN.MON");
    EXPECT_EQ(mon.substr(mon.size() - 16), "09:05:07,  EXIT\n");
  }
}

TEST_F(Messages, TextPartsAndLineBreaks) {
  // 45 characters is the exact width of a text row, so one more character forces a cut.
  const std::string a45 = std::string(45, 'a');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
  };
  // Two parts are read as one problem continued on the next row; from three parts on, the labels
  // are problem, action, info and context. Wrapping starts at 45 characters, not above: 44 stay
  // whole, while a text of 45 whose last blank is the 44th character sends its final letter to the
  // next row, although it would have fitted. The blank at the break stays at the end of the upper
  // row.
  const std::vector<Case> cases = {
      {"one @ continues the problem under the blank cell", "problem@more", {kProblem + "problem", kBlank + "more"}},
      {"two @ side by side leave out the current action",
       "problem@@info@context",
       {kProblem + "problem", kInfo + "info", kContext + "context"}},
      {"a fifth part is not shown", "p@a@i@c@hidden", {kProblem + "p", kAction + "a", kInfo + "i", kContext + "c"}},
      {"a blank part keeps its label and its blanks", "p@   @i", {kProblem + "p", kAction + "   ", kInfo + "i"}},
      {"trailing blanks of the text are dropped", "p@a   ", {kProblem + "p", kBlank + "a"}},
      {"<NL> breaks the line, twice gives no empty line",
       "one<NL>two<NL><NL>three@<NL>act@i",
       {kProblem + "one", kBlank + "two", kBlank + "three", kAction + "act", kInfo + "i"}},
      {"45 characters split after the last blank among the 2nd to 44th",
       "abcdefghij klmnopqrst uvwxyzabcd efghijklmn o",
       {kProblem + "abcdefghij klmnopqrst uvwxyzabcd efghijklmn ", kBlank + "o"}},
      {"45 characters ending in a blank are one line", std::string(44, 'b') + " @x",
       {kProblem + std::string(44, 'b') + " ", kBlank + "x"}},
      {"a blank-free word is cut after its 45th character", a45 + "bcd", {kProblem + a45, kBlank + "bcd"}},
      {"44 characters stay whole", std::string(20, 'c') + " " + std::string(23, 'c'),
       {kProblem + std::string(20, 'c') + " " + std::string(23, 'c')}},
      {"leading blanks of a wrapped line stay", std::string(45, 'd') + "  e",
       {kProblem + std::string(45, 'd'), kBlank + "  e"}},
  };
  for (const Case& c : cases) EXPECT_EQ(text_rows_of(c.text), c.rows) << c.name;
}

TEST_F(Messages, NumbersThatDoNotFitShowAsterisks) {
  GLOI.MLEVEL = 3;
  // These 9999 calls print nothing but take a number each, so the next box would be 10000, one
  // digit too many for its four places. The error number has three places: 1000 turns into
  // asterisks, -99 still fits.
  for (int i = 1; i < 10000; ++i) SETERX("quiet", 1, 1, "SLMODE");
  GLOI.MLEVEL = 0;
  SETERX("loud", 1, 1000, "(acds)Load3DTdDatasetRowDble");
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(lines[1].substr(53), " | MESSAGE **** |-");
  // The reference is the fourth row from the end, before a blank row, the rule and another blank
  // row.
  EXPECT_EQ(lines[lines.size() - 4], kReference + "((acds)Load3DTdDatasetRowDble, ***)");
  unit_capture(kStdoutUnit);
  SETERX("loud", 1, -99, "SLMODE");
  EXPECT_EQ(printed()[printed().size() - 4], kReference + "(SLMODE, -99)");
}

TEST_F(Messages, ControlBytesOfATextPrintAsQuestionMarks) {
  // The length 15 is given explicitly because the text holds a zero byte, where a plain C string
  // would end. The zero, 01, 1b and 7f bytes turn into question marks, while the printable "[2J"
  // after 1b remains.
  SETERX(std::string("Title A\0B\x01\x1b[2J\x7f", 15) + "@caf\xc3\xa9", 3, 1, "PARZVL");
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(lines[5], kProblem + "Title A?B??[2J?");
  EXPECT_EQ(lines[6], kBlank + "caf\xc3\xa9");  // bytes of a UTF-8 text stay as they are
  ERRNEW("line\tone", 1, 1, "SOPSQ");
  EXPECT_NE(unit_captured(kStdoutUnit).find("Problem............: line?one\n"), std::string::npos);
}

TEST_F(Messages, FileBoxHasItsOwnBannersLabelsAndWidth) {
  GLOI.MLEVEL = 3;  // not read by this reporter
  GLOI.TRACE = 1;   // nor this one
  std::int32_t severity = 0;
  ERRNEW("Error reading record@Record 3 is short@check the file@rebuild it", severity, 4, "DBRDRC");
  // A severity of 0 is treated as 1, and the caller's variable is changed to match.
  EXPECT_EQ(severity, 1);
  const std::vector<std::string> expected = {
      kBlank,
      "@" + std::string(60, '-') + " | MESSAGE    1 |-",
      kBlank,
      "@@@@  SYSTEM ERROR         ",
      kBlank,
      kProblem + "Error reading record",
      kAction + "Record 3 is short",
      "@     Comment............: check the file",
      "@     Additional info....: rebuild it",
      kBlank,
      kReference + "(DBRDRC,   4)",
      kBlank,
      "@" + std::string(78, '-'),
      kBlank,
  };
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(expected[1].size(), 79u);
  // Boxes of this reporter leave the page line count alone, unlike those of SETERX.
  EXPECT_EQ(PRTINF.LineCount, 1);

  unit_capture(kStdoutUnit);
  // The severity scale is not the one of SETERX: 4 is a mere warning here and a fatal error there.
  // One-part boxes have 11 rows, so the second and third start at rows 11 and 22.
  for (std::int32_t s : {2, 3, 4}) ERRNEW("x", s, 1, "DBRDRC");
  const std::vector<std::string> lines = printed();
  EXPECT_EQ(lines[3], "@@@@  SYNTAX ERROR         ");
  EXPECT_EQ(lines[11 + 3], "@@@@  SEMANTIC ERROR       ");
  EXPECT_EQ(lines[22 + 3], "@@@@  WARNING              ");
  EXPECT_EQ(lines[22 + 1].substr(61), " | MESSAGE    4 |-");
}

TEST_F(Messages, UnrecoverableErrorPrintsItsBannerClosesStandardOutputAndFails) {
  testing::ScratchDir dir("unrecoverable");
  // The capture has to go first so that the banner reaches a real file, which can be read back
  // once ERROR has closed the unit.
  unit_release_capture(kStdoutUnit);
  ASSERT_EQ(unit_open(kStdoutUnit, "out.txt", "FORMATTED", "REPLACE"), 0);
  ASSERT_EQ(unit_open(1, "one.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(testing::exit_code_of([] { ERROR("SLNLEN"); }), 1);
  EXPECT_FALSE(unit_is_open(1));
  EXPECT_EQ(testing::read_file("out.txt"),
            "\n\n\n"
            " @@@@ Unrecoverable error condition in module SLNLEN @@@@\n"
            "\n"
            "             @@@@ Program will terminate @@@@\n"
            "\n\n"
            "    @@@@ Check log file for further messages and @@@@\n"
            "\n"
            "  @@@@ Consult Varnok Program Central Support if required @@@@ \n");

  // A detail goes on a line of its own after the routine's, the banner as it
  // stands; control bytes in it are shown as "?".
  ASSERT_EQ(unit_open(kStdoutUnit, "detail.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(testing::exit_code_of([] { ERROR("PFRHOV", "Vapour density of R114 asked at P = 1.\t"); }), 1);
  EXPECT_EQ(testing::read_file("detail.txt"),
            "\n\n\n"
            " @@@@ Unrecoverable error condition in module PFRHOV @@@@\n"
            " @@@@ Vapour density of R114 asked at P = 1.? @@@@\n"
            "\n"
            "             @@@@ Program will terminate @@@@\n"
            "\n\n"
            "    @@@@ Check log file for further messages and @@@@\n"
            "\n"
            "  @@@@ Consult Varnok Program Central Support if required @@@@ \n");
}

TEST_F(Messages, ExitAndFlushServices) {
  EXPECT_EQ(testing::exit_code_of([] { EEXIT(0); }), 0);
  EXPECT_EQ(testing::exit_code_of([] { EEXIT(1); }), 1);
  testing::ScratchDir dir("flush");
  ASSERT_EQ(unit_open(20, "f.txt", "FORMATTED", "REPLACE"), 0);
  unit_write_line(20, "row");
  EFLUSH(20);
  // The unit is still open here, so the row can be read back because of the flush and not because
  // of a close.
  EXPECT_EQ(testing::read_file("f.txt"), "row\n");
}

}  // namespace
}  // namespace tna
