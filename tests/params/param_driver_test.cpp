// Whole parameter-case runs of the heat-pipe model through start-up, with the
// operation blocks of the test executable: what runs in which case, the case
// titles and numbers, and every way a run of cases stops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "params/case_runs.h"
#include "params/param_driver.h"
#include "platform/clock.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

const std::string kFailureLine = "\n\n *** PROGRAM FAILS IN READING PARAMETERS FILE ***\n\n\n";

class ParameterCases : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::prepare_bundled_run("heatpipe"));
    clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
    unit_capture(kStdoutUnit);
    testing::test_blocks().initial = [this] { ++initial; };
    testing::test_blocks().execution = [this] {
      titles.push_back(std::string(GLOC.PARNAM.trimmed()));
      numbers.push_back(PARNUM.CaseNumber);
    };
  }
  void TearDown() override { testing::reset_run_state(); }

  // The state of a new process, for the next run within one test.
  void fresh() {
    testing::reset_run_state();
    initial = 0;
    titles.clear();
    numbers.clear();
    SetUp();
  }
  static void par_file(const std::string& text) { std::ofstream("HEATPIPE.PAR") << text; }
  int run() {
    const int code = testing::exit_code_of([] {
      MAINA("HEATPIPE");
      SUCCES();
    });
    printed = unit_captured(kStdoutUnit);
    return code;
  }
  std::vector<std::string> references() const {
    std::vector<std::string> r;
    for (const auto& b : testing::boxes_in(printed)) r.push_back(b.reference);
    return r;
  }
  static bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  std::size_t count(const std::string& text) const {
    std::size_t n = 0;
    for (std::size_t p = printed.find(text); p != std::string::npos; p = printed.find(text, p + 1)) ++n;
    return n;
  }

  testing::ScratchDir dir{"param_driver"};
  int initial = 0;
  std::vector<std::string> titles;
  std::vector<std::int32_t> numbers;
  std::string printed;
};

TEST_F(ParameterCases, WithoutAParameterFileOnlyTheBaseCaseRuns) {
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(initial, 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL"}));
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{0}));
}

TEST_F(ParameterCases, CasesRunInFileOrderWithTheirTitlesAndNumbers) {
  par_file("# options first\n$PARAMETERS\n!INITIALX = 'A'\n!FINAL\n!FINAL = 'with # inside'  # comment\n"
           "!INITIAL='A title longer than twenty-four'\n");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(initial, 3);  // base case, and the two !INITIAL cases
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL", "A", "", "with # inside", "A title longer than twen"}));
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
  EXPECT_NE(printed.find(" # Type: !INITIAL                       #\n"), std::string::npos);
  EXPECT_NE(printed.find(" # Title: " + std::string(30, ' ') + "#\n"), std::string::npos);
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
}

// The cases run under the previous title; the run reaches its end after the
// two FAILURE messages, exit code 2.
TEST_F(ParameterCases, ATitleWithoutQuotesIsReportedAndThePreviousTitleKept) {
  par_file("$PARAMETERS\n!FINAL = Hot\n!FINAL = 'Warm'\n!FINAL = Cold\n");
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL", "ORIGINAL", "Warm", "Warm"}));
  EXPECT_EQ(references(), (std::vector<std::string>{"(PARZVL,   1)", "(PARZVL,   1)"}));
}

TEST_F(ParameterCases, EachCaseStartsWithItsMessageBufferWordsCleared) {
  par_file("$PARAMETERS\n!FINAL\n");
  std::vector<std::int32_t> seen;
  testing::test_blocks().execution = [&] {
    seen.push_back(EBUFFI[3] + EBUFFI[4] + EBUFFI[5]);
    EBUFFI[3] = EBUFFI[4] = EBUFFI[5] = 7;
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 0}));
}

TEST_F(ParameterCases, AFailureStopsTheCasesAndEndsTheRunWithItsFailureLine) {
  struct Case {
    const char* name;
    std::string par;
    std::vector<std::string> refs;
    std::vector<std::string> titles;  // of the EXECUTION runs
    int initial;
  };
  const Case cases[] = {
      {"comments only", "# nothing\n\n   # here\n", {"(PARAMX,   1)"}, {}, 0},
      {"bad options", "$PARAMETERS,OUTPUTX=SINGLE,\n!FINAL\n", {"(PAROPT,   2)", "(PAROPT,   7)"}, {}, 0},
      {"a header first", "!FINAL\n", {"(PAROPT,   8)"}, {}, 0},
      {"no case", "$PARAMETERS\n# no case\n", {"(PARAMX,   3)"}, {"ORIGINAL"}, 1},
      {"bad case type", "$PARAMETERS\n!FINALX\n!FINAL\n", {"(PARAMX,   5)"}, {"ORIGINAL"}, 1},
      {"unrecognised command", "$PARAMETERS\n!FINAL='Hot'\nCHANGES T1=2\n!FINAL='Next'\n", {"(PARRD,   2)"},
       {"ORIGINAL"}, 1},
      {"statement not applied", "$PARAMETERS\n!INITIAL='Hot'\nOFF GL(1,2,2)\nGET 0\n!FINAL='Next'\n",
       {"(PARCND,  11)"}, {"ORIGINAL"}, 2},
      // Entity lists that no writer can use stop the run before any case.
      {"TMD list of no block", "$PARAMETERS,TMD_ENTITIES='XYZ'\n!FINAL\n",
       {"(ParseGffEntityList,   5)", "(PAROPT,   6)"}, {}, 0},
      {"TMD list of entities", "$PARAMETERS,TMD_ENTITIES='T(*),GL(*)'\n!FINAL\n",
       {"(ParseGffEntityList,   5)", "(ParseGffEntityList,   5)", "(PAROPT,   6)"}, {}, 0},
      {"GFF block word in a longer name", "$PARAMETERS,GFF_ENTITIES='NODESX'\n!FINAL\n", {"(PAROPT,   3)"}, {},
       0},
      {"CSV node entity without values", "$PARAMETERS,CSV_ENTITIES=(T1,D1)\n!FINAL\n",
       {"(PRHNOD,   2)", "(PARHDC,   3)"}, {}, 0},
      // A statement that goes on past the 256 characters kept.
      {"long line", "$PARAMETERS\n!FINAL='Hot'\nCHANGE QI1 = 1" + std::string(250, ' ') + "+ 5\n",
       {"(PARRD,   1)", "(PARRD,   1)"}, {"ORIGINAL"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    par_file(c.par);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(references(), c.refs);
    EXPECT_EQ(titles, c.titles);
    EXPECT_EQ(initial, c.initial);
    EXPECT_TRUE(ends_with(printed, kFailureLine)) << printed;
    EXPECT_FALSE(fs::exists("HEATPIPE.COM"));
    fresh();
  }
  // The texts of the driver's own messages.
  par_file("# nothing\n");
  run();
  testing::expect_one_box(printed, "Error reading from Parameter Case file@ I/O error   -1", "FAILURE",
                          "(PARAMX,   1)");
  fresh();
  par_file("$PARAMETERS\n!FINALX\n");
  run();
  testing::expect_one_box(printed, "Unrecognised Parameter Case type@!FINALX", "FAILURE", "(PARAMX,   5)");
}

TEST_F(ParameterCases, ALineLongerThanItsTextKeepsOnlyBlanksPastTheCut) {
  par_file("$PARAMETERS\n!FINAL='Hot'\nCHANGE QI1 = 7" + std::string(300, ' ') + "\t\n");
  testing::test_blocks().execution = [this] {
    titles.push_back(std::string(GLOC.PARNAM.trimmed()) + " " + std::to_string(gar_thermalnodeheatsourcesinternal(1)));
  };
  EXPECT_EQ(run(), 0);
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1], "Hot 7.000000");
  EXPECT_TRUE(references().empty()) << printed;
}

TEST_F(ParameterCases, ALongLineIsNamedInItsMessage) {
  par_file("$PARAMETERS\n!FINAL='Hot'\n\nCHANGE QI1 = 1" + std::string(250, ' ') + "+ 5\n");
  EXPECT_EQ(run(), 1);
  const auto boxes = testing::boxes_with(printed, "Line 4 of HEATPIPE.PAR goes on past column 256");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_TRUE(boxes[0].shows("Parameter case file line longer than 256 characters@")) << boxes[0].text();
}

TEST_F(ParameterCases, TheStatementsAfterAFailedOneAreStillApplied) {
  par_file("$PARAMETERS\n!FINAL = 'Bad'\nCHANGE NOSUCH = 1\nOFF GL(1,2)\n");
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL"}));
  testing::expect_one_box(printed, "Unrecognised entity reference@NOSUCH", "FAILURE", "(PARCCT,   1)");
  EXPECT_EQ(references().size(), 1u);
  ASSERT_EQ(gar_linearcondacts.size(), 1);
  EXPECT_EQ(gar_linearcondacts(1), "I");
}

// A statement that fails under CHECK is reported and the check goes on to the
// end: exit code 2.
TEST_F(ParameterCases, CheckAppliesEveryCaseAndSolvesNothing) {
  par_file("$PARAMETERS,CHECK\n!INITIAL='One'\nSCALE GL(1,2,2)*2\n!FINAL='Two'\nGET 0\n!FINAL='Three'\n");
  EXPECT_EQ(run(), 2);
  EXPECT_EQ(initial, 0);
  EXPECT_TRUE(titles.empty());
  EXPECT_EQ(count(" ########################################\n"), 6u);
  EXPECT_EQ(references(), (std::vector<std::string>{"(PARCND,  11)"}));
  EXPECT_NE(printed.find(" # Parameter Case No.:     3            #\n # Type: !FINAL                         #\n"
                         " # Title: Three                         #\n"),
            std::string::npos);
}

TEST_F(ParameterCases, TheTenThousandthCaseStopsTheRun) {
  std::string par = "$PARAMETERS,CHECK\n";
  for (int i = 1; i <= 10000; ++i) par += "!FINAL\n";
  par_file(par);
  // Ten thousand pages go to a file rather than into memory.
  unit_release_capture(kStdoutUnit);
  ASSERT_EQ(unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(run(), 1);
  unit_close(kStdoutUnit);
  printed = testing::read_file("printed.txt");
  EXPECT_EQ(count(" ########################################\n"), 2u * 9999u);
  EXPECT_NE(printed.find("# Parameter Case No.:  9999 "), std::string::npos);
  testing::expect_one_box(printed.substr(printed.size() - 2000),
                          "Too many parameter cases in a single run@Only 9999 allowed", "FAILURE", "(PARAMX,   4)");
}

TEST_F(ParameterCases, AFailedSnapshotRestoreIsReportedWithTheSnapshotFile) {
  par_file("$PARAMETERS\n!INITIAL='Cold'\n!FINAL='Never'\n");
  testing::test_blocks().execution = [this] {
    titles.push_back(std::string(GLOC.PARNAM.trimmed()));
    fs::resize_file("HEATPIPE.COM", 100);
  };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(initial, 2);  // INITIAL runs although the restore failed
  EXPECT_EQ(titles, (std::vector<std::string>{"ORIGINAL"}));
  const auto boxes = testing::boxes_with(printed, "HEATPIPE.COM");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  // The I/O status in full (a framing fault, 5003), which the reference
  // column could only show as asterisks.
  EXPECT_TRUE(boxes[0].shows("@I/O status " + std::to_string(kIoBadFraming))) << boxes[0].text();
  EXPECT_EQ(boxes[0].reference, "(PARAMX,   6)");
  EXPECT_TRUE(ends_with(printed, kFailureLine));
}

// The hot plate with an integer user constant NI, an integer array IARR and
// an integer user-defined nodal entity ICOUNT (beside a real and a character
// one) as well as the integer control constants.
class IntegerRefusals : public testing::CaseRuns {
 protected:
  void prepare_model() {
    testing::MdbModel model = *testing::bundled_model("hotplate");
    model.main.arrays = {{.name = "IARR", .type = 1, .dims = {2, 2}, .ints = {1, 2, 3, 4}}};
    prepare(model);
    name_user_entities();
  }
};

// An integer expression refused on each kind of integer value is a FAILURE
// box naming PARIGT and the text. A run stops after it with the reason
// printed before its last line; a CHECK run goes on to the next case and
// ends with exit code 2, as for a refused real expression.
TEST_F(IntegerRefusals, AreReportedAndCountedInBothModes) {
  struct Case {
    const char* statement;
    const char* text;
    const char* reference;
  };
  const Case cases[] = {
      {"CHANGE NLOOP = (2+)*3", "(2+)*3", "(PARIGT,   3)"},
      {"CHANGE PYRO = -*3", "-*3", "(PARIGT,   3)"},
      {"CHANGE NI = 2**-3", "2**-3", "(PARIGT,   1)"},
      {"CHANGE IARR(2,1) = ()()", "()()", "(PARIGT,   1)"},
      {"CHANGE ICOUNT1 = 2(3)", "2(3)", "(PARIGT,   2)"},
  };
  const std::string fails = " *** PROGRAM FAILS IN READING PARAMETERS FILE ***";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string message = std::string("Unable to interpret expression@") + c.text;

    prepare_model();
    par_file(std::string("$PARAMETERS\n!FINAL = 'Bad'\n") + c.statement + "\n!FINAL = 'Never'\n");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(references(), (std::vector<std::string>{c.reference})) << printed;
    testing::expect_one_box(printed, message, "FAILURE", c.reference);
    ASSERT_GE(printed.size(), kFailureLine.size());
    EXPECT_EQ(printed.substr(printed.size() - kFailureLine.size()), kFailureLine);
    EXPECT_LT(printed.find("(PARIGT,"), printed.find(fails));
    EXPECT_EQ(printed.find("Title: Never"), std::string::npos);
    TearDown();

    prepare_model();
    par_file(std::string("$PARAMETERS,CHECK\n!INITIAL = 'Bad'\n") + c.statement + "\n!FINAL = 'Next'\n");
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(references(), (std::vector<std::string>{c.reference})) << printed;
    testing::expect_one_box(printed, message, "FAILURE", c.reference);
    EXPECT_NE(printed.find("# Title: Next "), std::string::npos) << printed;
    EXPECT_EQ(printed.find(fails), std::string::npos);
    TearDown();
  }
}

}  // namespace
}  // namespace tna
