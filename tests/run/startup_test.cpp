#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "params/param_driver.h"
#include "platform/clock.h"
#include "platform/stop_signals.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "support/acd_writer.h"
#include "support/mdb_writer.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

// Three nodes of one submodel, without conductors.
testing::MdbModel radiator_panel() {
  testing::MdbModel m;
  m.name = "RADIATOR_PANEL";
  m.main.name = "RADIATOR_PANEL";
  m.main.nodes = {{.number = 1, .T = 20, .C = 10}, {.number = 2, .T = 20}, {.number = 3, .status = 'B', .T = -270}};
  m.main.control_constants = {{"LENGTH", 60}, {"WIDTH", 132}, {"MLEVEL", 0}, {"STEPCT", 0}};
  return m;
}

class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::apply_model_sizes(radiator_panel());
    clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { testing::reset_run_state(); }

  static void write_inputs(bool mdb, bool acd) {
    if (mdb) {
      ASSERT_TRUE(testing::write_mdb("RADIATOR.MDB", radiator_panel()));
    }
    if (acd) {
      ASSERT_TRUE(testing::write_acd("RADIATOR_PANEL.acd"));
    }
  }
  static int run() {
    return testing::exit_code_of([] {
      MAINA("RADIATOR_PANEL");
      SUCCES();
    });
  }
  testing::ScratchDir dir{"startup"};
};

TEST_F(StartUp, RunThatReachesItsEndExitsZeroAfterInitialAndExecution) {
  write_inputs(true, true);
  std::string order;
  testing::test_blocks().initial = [&] { order += "I"; };
  testing::test_blocks().execution = [&] {
    order += "E";
    EXPECT_EQ(GLOC.PARNAM.trimmed(), "ORIGINAL");
    EXPECT_TRUE(unit_is_open(4));
    EXPECT_TRUE(fs::exists("RADIATOR.DMP"));
  };
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(order, "IE");
  EXPECT_EQ(JOBINF.JobDate.view(), "03 May       2026");
  EXPECT_EQ(JOBINF.JobTime.view(), "09:05:07");
  EXPECT_EQ(JOBINF.JobName.trimmed(), "RADIATOR_PANEL");
  EXPECT_EQ(PRTINF.PrintUnit, 6);
  EXPECT_EQ(EBUFFI[0], 6);
  EXPECT_EQ(EBUFFI[1], 3);
  EXPECT_EQ(EBUFFI[2], 4);
  EXPECT_EQ(PPLLOT[1], 4);
  // Close: scratch file deleted, monitor's last row written, trace file kept.
  EXPECT_FALSE(fs::exists("RADIATOR.DMP"));
  EXPECT_FALSE(fs::exists("RADIATOR.COM"));
  EXPECT_TRUE(fs::exists("RADIATOR.TRA"));
  const std::string mon = testing::read_file("RADIATOR.MON");
  EXPECT_EQ(mon.substr(mon.size() - 16), "09:05:07,  EXIT\n");
  // The node-pair arrays only loading needs are gone after set-up.
  EXPECT_FALSE(gar_linearcondnodepairs.allocated());
  EXPECT_TRUE(gar_vfaccondnodepairs.allocated());
}

// The exit code tells a script what happened: 0 for a clean run, 2 for a run
// that reached its end after FAILURE messages (also those MLEVEL kept from
// print), 1 for a run that was stopped, whatever came before. A run with
// FAILURE messages ends with their count on the error output, after the
// close sequence has written the monitor's usual last row.
TEST_F(StartUp, ExitCodeTellsACleanRunFromOneWithFailuresOrStopped) {
  struct Case {
    const char* name;
    std::int32_t mlevel;
    std::vector<std::int32_t> severities;
    int code;
    const char* error_output;
  };
  const Case cases[] = {
      {"warnings only", 0, {1, 2, 2}, 0, ""},
      {"one failure", 0, {2, 3}, 2, "1 FAILURE message reported in this run\n"},
      {"failures held back by MLEVEL", 3, {3, 3, 3}, 2, "3 FAILURE messages reported in this run\n"},
      {"failure then fatal", 0, {3, 4}, 1, "1 FAILURE message reported in this run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    fs::remove("RADIATOR.MON");
    write_inputs(true, true);
    testing::test_blocks().execution = [&] {
      GLOI.MLEVEL = c.mlevel;
      for (const std::int32_t severity : c.severities) SETERX("Something happened", severity, 1, "TESTER");
    };
    ::testing::internal::CaptureStderr();
    const int code = run();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error_output);
    EXPECT_EQ(code, c.code);
    const std::string mon = testing::read_file("RADIATOR.MON");
    EXPECT_EQ(mon.substr(mon.size() - 16), "09:05:07,  EXIT\n");
    EXPECT_EQ(testing::boxes_in(unit_captured(kStdoutUnit)).size(),
              c.mlevel == 3 ? 0u : c.severities.size());
  }
}

TEST_F(StartUp, MissingModelDataBasePrintsTheStatusTextAndExitsOne) {
  write_inputs(false, true);
  bool ran = false;
  testing::test_blocks().initial = [&] { ran = true; };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Model data base RADIATOR.MDB cannot be opened: No such file or directory\n");
  EXPECT_FALSE(ran);
  EXPECT_EQ(unit_captured(kStdoutUnit),
            "\n *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***\n"
            "       *** CONTACT VARNOK CENTRAL SUPPORT ***\n\n\n");
  // The monitor was never opened, so close wrote nothing to it.
  EXPECT_FALSE(fs::exists("RADIATOR.MON"));
  EXPECT_TRUE(gar_linearcondnodepairs.allocated());
}

// A data base that is there but cannot be opened: the error output says why,
// beside the fixed set-up failure text.
TEST_F(StartUp, ModelDataBaseThatCannotBeOpenedIsNamedWithTheReason) {
  struct Case {
    const char* name;
    void (*make)();
    const char* reason;
  };
  const Case cases[] = {
      {"directory", [] { fs::create_directory("RADIATOR.MDB"); },
       "The file is not a regular file (a directory) and is not read"},
      {"named pipe", [] { ::mkfifo("RADIATOR.MDB", 0666); },
       "The file is not a regular file (a named pipe) and is not read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    SetUp();
    write_inputs(false, true);
    fs::remove_all("RADIATOR.MDB");
    c.make();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              std::string("Model data base RADIATOR.MDB cannot be opened: ") + c.reason + "\n");
    EXPECT_NE(unit_captured(kStdoutUnit).find(" *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***"),
              std::string::npos);
  }
}

TEST_F(StartUp, MissingAcdFileIsFatal) {
  write_inputs(true, false);
  EXPECT_EQ(run(), 1);
  EXPECT_NE(unit_captured(kStdoutUnit).find("Cannot open ACD file"), std::string::npos);
  EXPECT_FALSE(fs::exists("RADIATOR.DMP"));
}

TEST_F(StartUp, KillFileEndsTheRunAtVariables1) {
  write_inputs(true, true);
  bool after = false;
  testing::test_blocks().execution = [&] {
    { std::FILE* f = std::fopen("RADIATOR.kill", "w"); std::fclose(f); }
    CHKTRM();
    after = true;
  };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Run stopped by the kill file RADIATOR.kill\n");
  EXPECT_FALSE(after);
  EXPECT_FALSE(fs::exists("RADIATOR.DMP"));
  const std::string mon = testing::read_file("RADIATOR.MON");
  EXPECT_NE(mon.find(",  EXIT\n"), std::string::npos);
}

TEST_F(StartUp, KillFileOfAShortModelNameHasNoPadding) {
  SVMNAM("PANEL");
  { std::FILE* f = std::fopen("PANEL.kill", "w"); std::fclose(f); }
  EXPECT_EQ(testing::exit_code_of(CHKTRM), 1);
  fs::remove("PANEL.kill");
  EXPECT_EQ(testing::exit_code_of(CHKTRM), -1);
}

// The stop signals at their default action for as long as it lives, and back
// as they were after: a process started under nohup, or as a background job,
// ignores SIGHUP or SIGINT on entry, and a run keeps a signal ignored so.
class StopSignalsAtDefault {
 public:
  StopSignalsAtDefault() {
    struct sigaction at_default {};
    at_default.sa_handler = SIG_DFL;
    sigemptyset(&at_default.sa_mask);
    for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &at_default, &entry_[k]);
  }
  ~StopSignalsAtDefault() {
    for (int k = 0; k < 3; ++k) sigaction(kSignals[k], &entry_[k], nullptr);
  }
  StopSignalsAtDefault(const StopSignalsAtDefault&) = delete;
  StopSignalsAtDefault& operator=(const StopSignalsAtDefault&) = delete;

 private:
  static constexpr int kSignals[3] = {SIGTERM, SIGINT, SIGHUP};
  struct sigaction entry_[3];
};

// A stop signal is taken as the kill file: the run goes on to its next
// kill-file test, then closes as for the kill file and names the signal.
// Each signal starts at its default action, whatever the process inherited.
TEST_F(StartUp, StopSignalEndsTheRunAtTheNextKillFileTest) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(stop_signal_name(signal));
    testing::reset_run_state();
    const StopSignalsAtDefault at_default;
    SetUp();
    write_inputs(true, true);
    bool went_on = false, after = false;
    testing::test_blocks().execution = [&] {
      std::raise(signal);
      went_on = true;
      CHKTRM();
      after = true;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Run stopped by " + std::string(stop_signal_name(signal)) + "\n");
    EXPECT_TRUE(went_on);
    EXPECT_FALSE(after);
    EXPECT_FALSE(fs::exists("RADIATOR.DMP"));
    const std::string mon = testing::read_file("RADIATOR.MON");
    EXPECT_NE(mon.find(",  EXIT\n"), std::string::npos);
    // The run's handlers go before the dispositions on entry come back.
    testing::reset_run_state();
  }
}

// nohup's SIGHUP and a background job's SIGINT are ignored on entry: the run
// leaves them so.
TEST_F(StartUp, SignalIgnoredOnEntryStaysIgnored) {
  write_inputs(true, true);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGHUP, &ignore, &previous);
  testing::test_blocks().execution = [] {
    std::raise(SIGHUP);
    CHKTRM();
  };
  EXPECT_EQ(run(), 0);
  testing::reset_run_state();
  struct sigaction now {};
  sigaction(SIGHUP, &previous, &now);
  EXPECT_EQ(now.sa_handler, SIG_IGN);
}

// A second signal of the same kind ends the process at once, whatever the
// run is doing, with a line naming it; one of another kind does not.
TEST(StopSignals, SecondSignalOfAKindEndsAtOnce) {
  EXPECT_EXIT(
      {
        const StopSignalsAtDefault at_default;
        stop_signals_install();
        std::raise(SIGTERM);
        std::raise(SIGINT);
        if (stop_signal_received() != SIGTERM) std::_Exit(4);
        std::raise(SIGTERM);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^Run ended at once by a second SIGTERM\n$");
}

// A write to a pipe whose reader has gone, or past the file-size limit
// (`ulimit -f`), fails (EPIPE, EFBIG) instead of killing the process, so that
// the run ends through its close; the reset gives both signals their default
// back.
TEST(StopSignals, AClosedPipeOrAFileSizeLimitFailsTheWriteInsteadOfKillingTheRun) {
  EXPECT_EXIT(
      {
        struct sigaction before {};
        before.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &before, nullptr);
        sigaction(SIGXFSZ, &before, nullptr);
        stop_signals_install();
        int ends[2];
        std::FILE* file = std::tmpfile();
        struct rlimit limit {};
        if (::pipe(ends) != 0 || file == nullptr || getrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(4);
        limit.rlim_cur = 4;
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(4);
        ::close(ends[0]);
        const bool pipe_failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
        const bool limit_failed = ::write(fileno(file), "12345678", 8) == 4 && ::write(fileno(file), "9", 1) < 0 &&
                                  errno == EFBIG;
        stop_signals_reset();
        struct sigaction pipe_after {};
        struct sigaction limit_after {};
        sigaction(SIGPIPE, nullptr, &pipe_after);
        sigaction(SIGXFSZ, nullptr, &limit_after);
        const bool restored = pipe_after.sa_handler == SIG_DFL && limit_after.sa_handler == SIG_DFL;
        std::_Exit(pipe_failed && limit_failed && restored ? 1 : 3);
      },
      ::testing::ExitedWithCode(1), "");
}

// While another process holds the model's lock, a run ends at once with exit
// code 1 and a line saying why, opening none of the model's files; once the
// lock is free, a run goes ahead.
TEST_F(StartUp, SecondRunOfTheModelInTheFolderEndsAtOnce) {
  write_inputs(true, true);
  { std::ofstream("RADIATOR.MON") << "first run's rows\n"; }
  { std::ofstream("RADIATOR.DMP") << ""; }
  const int other = ::open("RADIATOR.lock", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  bool ran = false;
  testing::test_blocks().initial = [&] { ran = true; };
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "The files of model RADIATOR are in use by another run in this folder (it holds RADIATOR.lock): this "
            "run ends without touching them\n");
  EXPECT_FALSE(ran);
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
  EXPECT_EQ(testing::read_file("RADIATOR.MON"), "first run's rows\n");
  EXPECT_TRUE(fs::exists("RADIATOR.DMP"));
  EXPECT_FALSE(fs::exists("RADIATOR.TRA"));
  ::close(other);
  testing::reset_run_state();
  SetUp();
  testing::test_blocks().initial = [&] { ran = true; };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(ran);
}

TEST_F(StartUp, ParameterFilePresentOpensItAndKeepsItAtClose) {
  write_inputs(true, true);
  { std::FILE* f = std::fopen("RADIATOR.PAR", "w"); std::fputs("$PARAMETERS\n!FINAL\n", f); std::fclose(f); }
  testing::test_blocks().execution = [&] {
    EXPECT_TRUE(unit_is_open(3));
    EXPECT_TRUE(unit_is_open(2));
    EXPECT_TRUE(fs::exists("RADIATOR.COM"));
  };
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(fs::exists("RADIATOR.PAR"));
  EXPECT_FALSE(fs::exists("RADIATOR.COM"));
  EXPECT_FALSE(fs::exists("RADIATOR.DMP"));
}

TEST_F(StartUp, WithoutAnInstalledCaseDriverTheRunStopsUnrecoverably) {
  write_inputs(true, true);
  bool ran = false;
  testing::test_blocks().initial = [&] { ran = true; };
  set_case_driver(nullptr);
  const int code = run();
  set_case_driver(&PARAMX);
  EXPECT_EQ(code, 1);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(fs::exists("RADIATOR.DMP"));  // closed through the failing end
}

}  // namespace
}  // namespace tna
