/*
 * Checks the progress file that prm_open, PRMUPD and prm_close write: one header, rows while a
 * solution runs, and a closing EXIT row. Each test sets the global control constants, calls PRMUPD
 * as if from a named operations block, and compares the lines read back from disk. PRGFBK sets the
 * row interval, while the solver name and the block decide which counter is tested against it and
 * whether a row is SOL or END. These inputs are shared globals, so the fixture resets them before
 * and after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/units.h"
#include "run/progress_monitor.h"
#include "store/control_constants.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

// The header lines exactly as the file format fixes them.
const char* const kHeaderType1 =
    "RealTime,Status,MODULE,SOLVER,                 TIMEN,                TIMEND,                DTIM"
    "EU,    STEPCT,    LOOPCT,     NLOOP,                RELXCC,                RELXCA,              "
    "  ENBNDM,                INBNDM,                ENBALA,                INBALA,                EN"
    "BALR,                INBALR";
// The fluid form adds eight fields to the first one: four integers after NLOOP and four reals
// after RELXCA. At 11 characters an integer and 23 a real, commas included, that is 44 + 92 = 136
// more, so 315 becomes 451.
const char* const kHeaderType2 =
    "RealTime,Status,MODULE,SOLVER,                 TIMEN,                TIMEND,                DTIM"
    "EU,    STEPCT,    LOOPCT,     NLOOP,    SUMTHL,    NLOOPT,    SUMFLL,    NLOOPH,                "
    "RELXCC,                RELXCA,                FRLXCC,                FRLXCA,                RELX"
    "MC,                RELXMA,                ENBNDM,                INBNDM,                ENBALA, "
    "               INBALA,                ENBALR,                INBALR";

std::vector<std::string> lines_of_file(const std::string& path) {
  return testing::lines_of(testing::read_file(path));
}

// The status field of a row: "   SOL", "   END" or "  EXIT".
std::string status_of(const std::string& row) { return row.substr(9, 6); }

class ProgressMonitor : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    // With the clock fixed, the time field is the same in each row, so whole lines can be compared
    // as text.
    clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { testing::reset_run_state(); }

  // PRMUPD reads the calling block from OPBLOK, so the name is set just for the call and blanked
  // afterwards.
  static void call_from(const char* block) {
    GLOC.OPBLOK = block;
    PRMUPD();
    GLOC.OPBLOK = "";
  }
  // Closing adds the EXIT row, so a line count taken from here includes the header and that row as
  // well as the progress rows.
  static std::vector<std::string> closed_file() {
    prm_close();
    return lines_of_file("RUN.MON");
  }
  // As a member it is built before SetUp and destroyed after TearDown, so the run state is reset
  // while the directory still exists.
  testing::ScratchDir dir{"progress_monitor"};
};

TEST_F(ProgressMonitor, HeaderFollowsTheModelType) {
  prm_open("RUN.MON");
  EXPECT_EQ(closed_file(), (std::vector<std::string>{kHeaderType1, "09:05:07,  EXIT"}));
  EXPECT_EQ(std::string(kHeaderType1).size(), 315u);

  FLAGS.NumFluidNodes = 4;
  prm_open("RUN.MON");  // an existing file is replaced
  EXPECT_EQ(closed_file(), (std::vector<std::string>{kHeaderType2, "09:05:07,  EXIT"}));
  EXPECT_EQ(std::string(kHeaderType2).size(), 451u);
}

TEST_F(ProgressMonitor, RowCarriesEveryFieldInItsFormat) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 10;
  GLOC.MODULE = "SOLVFM";
  GLOC.SOLVER = "SSTH";
  GLOR.TIMEN = 5736.6298828125;
  GLOR.TIMEND = 1.0e10;
  GLOR.DTIMEU = -1.0 / 3.0;
  GLOI.STEPCT = 0;
  GLOI.LOOPCT = 10;
  GLOI.NLOOP = kUndefined;  // an undefined integer prints as it is
  GLOR.RELXCC = 0.1;
  // The float 0.01 widened to double keeps its single-precision error, so the row must show
  // 9.999999776482582E-03 and not a tidied 0.01.
  GLOR.RELXCA = static_cast<double>(0.01f);
  GLOR.ENBNDM = 2.0 / 3.0;
  GLOR.INBNDM = 1.0e38;
  GLOR.ENBALA = 273.15;
  GLOR.INBALA = undefined_real();  // an undefined real prints as zero
  GLOR.ENBALR = 1.0e-5;
  GLOR.INBALR = 1.0e-37;
  // LOOPCT is 10 and PRGFBK is 10, so this one call is due to write a row.
  call_from("VARIABLES1");
  const std::string row =
      "09:05:07,   SOL,SOLVFM,  SSTH, 5.736629882812500E+03, 1.000000000000000E+10,-3.333333333333333E-01,"
      "         0,        10,2147483647, 1.000000000000000E-01, 9.999999776482582E-03, 6.666666666666666E-01,"
      " 1.000000000000000E+38, 2.731500000000000E+02, 0.000000000000000E+00, 1.000000000000000E-05,"
      " 1.000000000000000E-37";
  EXPECT_EQ(row.size(), 315u);
  EXPECT_EQ(closed_file(), (std::vector<std::string>{kHeaderType1, row, "09:05:07,  EXIT"}));
}

TEST_F(ProgressMonitor, EveryLineIsOnDiskAsSoonAsItIsWritten) {
  prm_open("RUN.MON");
  // Read while the monitor is still open, so a row held back in a buffer would make the count fall
  // short.
  EXPECT_EQ(lines_of_file("RUN.MON").size(), 1u);
  GLOI.PRGFBK = 1;
  GLOC.SOLVER = "SSTH";
  call_from("VARIABLES2");
  EXPECT_EQ(lines_of_file("RUN.MON").size(), 2u);
}

// A row that a full disk or a file-size limit refuses is not left in part:
// the file ends with the last whole row, and the lost output is told.
TEST_F(ProgressMonitor, ARowTheDiskRefusesLeavesTheRowsBeforeItWhole) {
  // A static local can be set by a lambda that captures nothing. It keeps its value between runs
  // of the test in one process, hence the zeroing on the next line.
  static int told = 0;
  told = 0;
  set_output_failure_hook([](int, const std::string&, int io) { told = io; });
  prm_open("RUN.MON");
  GLOI.PRGFBK = 1;
  GLOC.SOLVER = "SSTH";
  call_from("VARIABLES2");
  const std::string before = testing::read_file("RUN.MON");
  {
    // The row is 309 characters plus a line end, so 100 spare bytes let it start but not finish.
    // The file must still come back equal to its earlier contents.
    const testing::FileSizeLimit limit(before.size() + 100);
    call_from("VARIABLES2");
  }
  set_output_failure_hook(nullptr);
  EXPECT_EQ(told, EFBIG);
  EXPECT_EQ(testing::read_file("RUN.MON"), before);
}

TEST_F(ProgressMonitor, SteadyStateWritesEveryPrgfbkthIterationThenItsEnd) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 10;
  GLOC.MODULE = "SOLVFM";
  GLOC.SOLVER = "SSTH";
  // LOOPCT runs from 0 to 25 with an interval of 10: rows come at 10 and 20, and 0 gives none
  // although it divides evenly.
  for (GLOI.LOOPCT = 0; GLOI.LOOPCT <= 25; ++GLOI.LOOPCT) call_from("VARIABLES1");
  call_from("VARIABLES2");
  const std::vector<std::string> lines = closed_file();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(status_of(lines[1]), "   SOL");
  // STEPCT fills columns 99 to 108, so this slice is the comma at 109 and the ten-wide LOOPCT
  // after it.
  EXPECT_EQ(lines[1].substr(109, 11), ",        10");  // LOOPCT
  EXPECT_EQ(status_of(lines[2]), "   SOL");
  EXPECT_EQ(lines[2].substr(109, 11), ",        20");
  EXPECT_EQ(status_of(lines[3]), "   END");
  EXPECT_EQ(status_of(lines[4]), "  EXIT");
}

TEST_F(ProgressMonitor, TransientWritesEveryPrgfbkthStepAndTheStepThatReachesTheEnd) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 5;
  GLOC.MODULE = "SLCRNC";
  GLOC.SOLVER = "TRTH";
  GLOR.TIMEND = 6.0;
  for (int step = 1; step <= 12; ++step) {
    GLOI.LOOPCT = 5;  // iterations do not count in a transient
    call_from("VARIABLES1");
    GLOI.STEPCT = step;
    // Time reaches TIMEND at step 12 (0.5 * 12 = 6.0). Steps 5 and 10 give SOL rows, and step 12
    // gives the END row though it is no multiple of 5.
    GLOR.TIMEN = 0.5 * step;
    call_from("VARIABLES2");
  }
  const std::vector<std::string> lines = closed_file();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(status_of(lines[1]), "   SOL");
  EXPECT_EQ(lines[1].substr(99, 10), "         5");
  EXPECT_EQ(status_of(lines[2]), "   SOL");
  EXPECT_EQ(lines[2].substr(99, 10), "        10");
  EXPECT_EQ(status_of(lines[3]), "   END");
  EXPECT_EQ(lines[3].substr(99, 10), "        12");
}

TEST_F(ProgressMonitor, FluidModelRowsHaveTwentySixFields) {
  FLAGS.NumFluidNodes = 4;
  prm_open("RUN.MON");
  GLOI.PRGFBK = 5;
  GLOC.MODULE = "FGENFI";
  GLOC.SOLVER = "SSFL";
  struct Counts {
    std::int32_t loopct, sumfll, sumthl;
    bool row;
  };
  // LOOPCT stays at 3, so a row can come only from the fluid counters: SUMFLL 5 gives the first,
  // SUMTHL 10 the second, and two zeros give none.
  for (const Counts c : {Counts{3, 5, 1, true}, Counts{3, 3, 10, true}, Counts{3, 0, 0, false}}) {
    GLOI.LOOPCT = c.loopct;
    GLOI.SUMFLL = c.sumfll;
    GLOI.SUMTHL = c.sumthl;
    call_from("VARIABLES1");
  }
  GLOI.NLOOP = 100;
  GLOI.NLOOPT = 11;
  GLOI.NLOOPH = 13;
  GLOR.FRLXCC = 1.0;
  GLOR.RELXMA = -1.0;
  call_from("VARIABLES2");
  const std::vector<std::string> lines = closed_file();
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(lines[i].size(), 451u);
    EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 25);
  }
  // Six integers of 11 characters with their commas, plus the comma before RELXCC, make 67. The
  // order is LOOPCT, NLOOP, SUMTHL, NLOOPT, SUMFLL, NLOOPH.
  EXPECT_EQ(lines[3].substr(109, 67), ",         3,       100,         0,        11,         0,        13,");
  EXPECT_EQ(lines[3].substr(221, 23), ", 1.000000000000000E+00");
  EXPECT_EQ(lines[3].substr(290, 23), ",-1.000000000000000E+00");

  // Without fluid nodes the fluid counters write no rows.
  testing::reset_run_state();
  clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
  prm_open("RUN.MON");
  GLOI.PRGFBK = 5;
  GLOC.SOLVER = "SSTH";
  GLOI.LOOPCT = 3;
  GLOI.SUMFLL = 5;
  call_from("VARIABLES1");
  EXPECT_EQ(closed_file().size(), 2u);
}

TEST_F(ProgressMonitor, BlankTextFieldsCollapse) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 1;
  GLOC.SOLVER = "SSTH";
  call_from("VARIABLES2");
  const std::vector<std::string> lines = closed_file();
  EXPECT_EQ(lines[1].substr(0, 30), "09:05:07,   END,,  SSTH, 0.000");
  // A blank MODULE is written with no width at all, so the row loses its six characters and later
  // columns shift left.
  EXPECT_EQ(lines[1].size(), 315u - 6u);
}

TEST_F(ProgressMonitor, NoFeedbackLeavesHeaderAndExitOnly) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 0;
  GLOC.SOLVER = "SSTH";
  GLOI.LOOPCT = 10;
  call_from("VARIABLES1");
  call_from("VARIABLES2");
  call_from("OUTPUTS");  // not looked at without feedback
  EXPECT_EQ(closed_file().size(), 2u);
}

TEST_F(ProgressMonitor, UpdateOutsideTheVariablesBlocksStopsTheProcess) {
  prm_open("RUN.MON");
  GLOI.PRGFBK = 1;
  ::testing::internal::CaptureStderr();
  // The same block name passes when PRGFBK is 0; with feedback on it ends the process with code 1.
  EXPECT_EQ(testing::exit_code_of([] { call_from("OUTPUTS"); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "prm_Update\n");
}

TEST_F(ProgressMonitor, FileThatCannotBeOpenedEndsTheRunWithoutALastRow) {
  // A directory under the file's name makes the open fail.
  fs::create_directory("RUN.MON");
  EXPECT_EQ(testing::exit_code_of([] { prm_open("RUN.MON"); }), 1);
  EXPECT_NE(unit_captured(kStdoutUnit).find("@@@@  SYSTEM ERROR"), std::string::npos);
  EXPECT_NE(unit_captured(kStdoutUnit).find("(SOPSQ,   1)"), std::string::npos);
  EXPECT_FALSE(unit_is_open(9));
  prm_close();
  // RUN.MON is still the directory here, so this shows that the close after a failed open put
  // nothing in it.
  EXPECT_TRUE(fs::is_empty("RUN.MON"));
}

TEST_F(ProgressMonitor, MonitorNeverOpenedWritesNothing) {
  GLOI.PRGFBK = 1;
  GLOC.SOLVER = "SSTH";
  call_from("VARIABLES2");
  prm_close();
  EXPECT_FALSE(unit_is_open(9));
  EXPECT_TRUE(fs::is_empty("."));
}

}  // namespace
}  // namespace tna
