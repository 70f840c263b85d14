// The unit table at the edges of the file system: inputs that are no regular
// files, text records longer than their reader keeps, text that cannot reach
// its file (a full device), records that must reach it whole, and the print
// unit on a file taking the process's standard output.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/units.h"
#include "support/run_state.h"

namespace tna {
namespace {

struct Lost {
  int unit;
  std::string name;
  int io;
};
std::vector<Lost> lost;
void note_lost(int unit, const std::string& name, int io) { lost.push_back({unit, name, io}); }

long fs_size(const char* name) {
  struct stat st {};
  return ::stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

class Units : public ::testing::Test {
 protected:
  void SetUp() override {
    lost.clear();
    set_output_failure_hook(note_lost);
  }
  void TearDown() override {
    set_output_failure_hook(nullptr);
    testing::reset_run_state();
  }
  testing::ScratchDir dir{"units"};
};

TEST_F(Units, AFileOfAKindThatIsNotOpenedIsRefusedAtOpen) {
  // A pipe would block the open or the first read for ever, /dev/zero never
  // end a line; a device takes output (or refuses it with an error).
  ASSERT_EQ(mkfifo("CASES.PAR", 0600), 0);
  ASSERT_EQ(mkdir("folder", 0700), 0);
  struct Case {
    const char* name;
    const char* status;
    int io;
  };
  for (const Case& c : {Case{"CASES.PAR", "OLD", kIoNotRegular}, Case{"/dev/zero", "OLD", kIoNotRegular},
                        Case{"CASES.PAR", "UNKNOWN", kIoNotRegular}, Case{"CASES.PAR", "REPLACE", kIoNotRegular},
                        Case{"CASES.PAR", "NEW", kIoNotRegular}, Case{"folder", "OLD", EISDIR},
                        Case{"folder", "UNKNOWN", EISDIR}, Case{"/dev/null", "UNKNOWN", 0}}) {
    const FileUse use = std::string_view(c.status) == "OLD" ? FileUse::Read : FileUse::Write;
    EXPECT_EQ(file_use_refusal(c.name, use), c.io) << c.name << " " << c.status;
    for (const char* form : {"FORMATTED", "UNFORMATTED"}) {
      EXPECT_EQ(unit_open(20, c.name, form, c.status), c.io) << c.name << " " << c.status;
      EXPECT_EQ(unit_is_open(20), c.io == 0);
      unit_close(20);
    }
  }
  EXPECT_EQ(file_use_refusal("gone.h5", FileUse::Read), 0);  // the opener reports a missing file
}

TEST_F(Units, AFileReadBackMustBeRegularAndARefusalSaysWhatTheFileIs) {
  ASSERT_EQ(mkfifo("CASES.PAR", 0600), 0);
  ASSERT_EQ(mkdir("folder", 0700), 0);
  std::ofstream("RUN.COM") << "snapshot";
  // A device keeps nothing of what the run writes to read back; a regular
  // file does, and is opened without losing its content.
  EXPECT_EQ(unit_open(20, "/dev/null", "UNFORMATTED", "UNKNOWN", false, /*read_back=*/true), kIoNotRegular);
  EXPECT_FALSE(unit_is_open(20));
  EXPECT_EQ(unit_open(20, "RUN.COM", "UNFORMATTED", "UNKNOWN", false, /*read_back=*/true), 0);
  unit_close(20);
  EXPECT_EQ(fs_size("RUN.COM"), 8);
  struct Case {
    const char* name;
    FileUse use;
    const char* text;
  };
  for (const Case& c : {
           Case{"folder", FileUse::Read, "The file is not a regular file (a directory) and is not read"},
           Case{"folder", FileUse::Write, "The file is not a regular file (a directory) and is not written"},
           Case{"CASES.PAR", FileUse::Read, "The file is not a regular file (a named pipe) and is not read"},
           Case{"/dev/zero", FileUse::Read, "The file is not a regular file (a character device) and is not read"},
           Case{"/dev/null", FileUse::ReadBack,
                "The file is not a regular file (a character device) and cannot keep what the run writes to read "
                "it back"},
       }) {
    EXPECT_EQ(file_refusal_text(c.name, file_use_refusal(c.name, c.use), c.use), c.text) << c.name;
  }
  // Other failures are told by the system's own status.
  EXPECT_EQ(file_refusal_text("gone", ENOENT, FileUse::Read), "");
}

TEST_F(Units, ALongRecordIsReadWithABoundAndSaysWhetherTextWasCut) {
  {
    std::ofstream out("long.txt");
    out << std::string(1000000, 'x') << "\n";                // text far past the bound
    out << "abc" << std::string(400, ' ') << "\t \r\n";       // only blanks past it
    out << std::string(10, 'y') << "\r\n";                    // a short line ending in CR LF
    out << std::string(256, 'z') << std::string(44, ' ') << "+ 5\n";  // a statement going on past 256
  }
  ASSERT_EQ(unit_open(20, "long.txt", "FORMATTED", "OLD"), 0);
  std::string line;
  bool cut = false;
  ASSERT_EQ(unit_read_line(20, line, 256, cut), 0);
  EXPECT_EQ(line, std::string(256, 'x'));
  EXPECT_GE(line.capacity(), 256u);
  EXPECT_LT(line.capacity(), 4096u);  // the rest was skipped, never held
  EXPECT_TRUE(cut);
  ASSERT_EQ(unit_read_line(20, line, 256, cut), 0);
  EXPECT_EQ(line, "abc" + std::string(253, ' '));
  EXPECT_FALSE(cut);
  ASSERT_EQ(unit_read_line(20, line, 256, cut), 0);
  EXPECT_EQ(line, std::string(10, 'y'));
  EXPECT_FALSE(cut);
  ASSERT_EQ(unit_read_line(20, line, 256, cut), 0);
  EXPECT_TRUE(cut);
  EXPECT_EQ(unit_records_read(20), 4);
  EXPECT_EQ(unit_read_line(20, line, 256, cut), kIoEnd);
}

TEST_F(Units, TextThatCannotReachItsFileIsToldToTheHook) {
  // Another unit keeps a failed write for its caller; its close tells.
  ASSERT_EQ(unit_open(20, "/dev/full", "FORMATTED", "UNKNOWN"), 0);
  EXPECT_EQ(unit_write_line(20, "buffered"), 0);
  EXPECT_TRUE(lost.empty());
  EXPECT_EQ(unit_close(20), ENOSPC);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].unit, 20);
  EXPECT_EQ(lost[0].name, "/dev/full");
  EXPECT_EQ(lost[0].io, ENOSPC);

  // The print unit tells at the write that fails, whose status nobody takes.
  lost.clear();
  ASSERT_EQ(unit_open(kStdoutUnit, "/dev/full", "FORMATTED", "UNKNOWN"), 0);
  const std::string page(1000, '-');
  for (int i = 0; i < 100 && lost.empty(); ++i) unit_write_line(kStdoutUnit, page);
  ASSERT_FALSE(lost.empty());
  EXPECT_EQ(lost[0].unit, kStdoutUnit);
  EXPECT_EQ(lost[0].io, ENOSPC);

  // A flush of every unit at the end tells of buffered text lost.
  lost.clear();
  ASSERT_EQ(unit_open(14, "/dev/full", "FORMATTED", "UNKNOWN"), 0);
  unit_write_line(14, "one record");
  EXPECT_EQ(units_flush_all(), ENOSPC);
  ASSERT_FALSE(lost.empty());
  unit_close(kStdoutUnit);
  lost.clear();
  unit_close(14);
}

// A unit that holds whole records hands them to its file at each flush, in
// one piece: a process that ends abruptly (here _exit, as a second stop
// signal does) leaves every flushed record whole, however long, and no part
// of the record it was writing. A failed hand-over is told at the flush.
// The descriptor standard output is on, as device and inode.
std::pair<dev_t, ino_t> standard_output_file() {
  struct stat st {};
  ::fstat(STDOUT_FILENO, &st);
  return {st.st_dev, st.st_ino};
}

TEST_F(Units, ThePrintUnitOnAFileTakesTheProcessStandardOutputUntilItIsClosed) {
  const auto standard_output = standard_output_file();
  // What a model program prints with printf and std::cout reaches the file
  // among the unit's own lines, in the order written.
  ASSERT_EQ(unit_open(kStdoutUnit, "case.out", "FORMATTED", "UNKNOWN"), 0);
  unit_write_line(kStdoutUnit, " unit 1");
  std::printf("printf 2\n");
  std::cout << "cout 3\n";
  unit_write_line(kStdoutUnit, " unit 4");
  EXPECT_EQ(unit_close(kStdoutUnit), 0);
  EXPECT_EQ(testing::read_file("case.out"), " unit 1\nprintf 2\ncout 3\n unit 4\n");
  EXPECT_EQ(standard_output_file(), standard_output);

  // Opened again, the file starts empty.
  ASSERT_EQ(unit_open(kStdoutUnit, "case.out", "FORMATTED", "UNKNOWN"), 0);
  std::printf("again\n");
  EXPECT_EQ(unit_close(kStdoutUnit), 0);
  EXPECT_EQ(testing::read_file("case.out"), "again\n");

  // A printf that could not reach the file is told as the file is closed,
  // and standard output comes back without its text or its failure.
  ASSERT_EQ(unit_open(kStdoutUnit, "/dev/full", "FORMATTED", "UNKNOWN"), 0);
  std::printf("%s\n", std::string(100000, 'x').c_str());
  EXPECT_NE(unit_close(kStdoutUnit), 0);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].unit, kStdoutUnit);
  EXPECT_EQ(lost[0].name, "/dev/full");
  EXPECT_EQ(standard_output_file(), standard_output);
  EXPECT_EQ(std::ferror(stdout), 0);

  // The end of the process gives standard output back too.
  ASSERT_EQ(unit_open(kStdoutUnit, "end.out", "FORMATTED", "UNKNOWN"), 0);
  std::printf("last\n");
  EXPECT_EQ(units_close_all_at_exit(), "");
  EXPECT_EQ(testing::read_file("end.out"), "last\n");
  EXPECT_EQ(standard_output_file(), standard_output);
}

TEST_F(Units, AProcessEndedAtAnyMomentLeavesOnlyWholeRecords) {
  const std::string row(700, 'r');  // a few rows fill a stream buffer
  EXPECT_EXIT(
      {
        if (unit_open(20, "records.txt", "FORMATTED", "UNKNOWN") != 0 || unit_hold_records(20) != 0) _exit(3);
        for (int r = 0; r < 20; ++r) {
          for (int k = 0; k < 1 + r % 3; ++k) unit_write_line(20, row);
          unit_flush(20);
        }
        unit_write_open(20, "cut");
        unit_write_line(20, row);
        _exit(1);
      },
      ::testing::ExitedWithCode(1), "");
  std::ifstream in("records.txt");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    EXPECT_EQ(line, row);
    ++lines;
  }
  EXPECT_EQ(lines, 39);  // 20 records of 1, 2, 3, 1, ... rows

  ASSERT_EQ(unit_open(21, "/dev/full", "FORMATTED", "UNKNOWN"), 0);
  ASSERT_EQ(unit_hold_records(21), 0);
  EXPECT_EQ(unit_write_line(21, row), 0);
  EXPECT_EQ(unit_flush(21), ENOSPC);
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0].io, ENOSPC);
  lost.clear();
  unit_close(21);
}

// A hand-over that stops short at the file-size limit leaves part of its
// record in the file: the file is cut back to the records before it, and a
// record written after that follows them with no gap.
TEST_F(Units, AHandOverCutShortLeavesTheFileAtItsLastWholeRecord) {
  const std::string row(700, 'r');
  EXPECT_EXIT(
      {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, nullptr);
        struct rlimit limit {};
        if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        limit.rlim_cur = 10000;  // 13 rows of 701 bytes and part of the next record
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(4);
        if (unit_open(20, "records.txt", "FORMATTED", "UNKNOWN") != 0 || unit_hold_records(20) != 0) _exit(4);
        int rc = 0;
        for (int r = 0; r < 100 && rc == 0; ++r) {
          for (int k = 0; k < 1 + r % 3; ++k) unit_write_line(20, row);
          rc = unit_flush(20);
        }
        unit_write_line(20, "tail");
        unit_flush(20);
        _exit(rc == EFBIG && !lost.empty() && lost[0].io == EFBIG ? 1 : 3);
      },
      ::testing::ExitedWithCode(1), "");
  std::string expected;
  for (int r = 0; r < 13; ++r) expected += row + "\n";
  EXPECT_EQ(testing::read_file("records.txt"), expected + "tail\n");
}

}  // namespace
}  // namespace tna
