/*
 * Checks how a run's files are named, found, opened, written and closed, and how the clock is
 * turned into text. The routines report through a status argument, so tests often start it at an
 * odd value that the call has to replace. Messages go to the standard output unit, which the
 * fixture captures for each test and the tests read back as text. Files are made under relative
 * names while the fixture holds a scratch directory, and the run state is reset before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/units.h"
#include "store/messages.h"
#include "store/run_files.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

class RunFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { testing::reset_run_state(); }
  // As a member it is built before SetUp runs and destroyed after TearDown, so the run state is
  // reset while the directory object still exists.
  testing::ScratchDir dir{"run_files"};
};

void touch(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "w");
  std::fputs("first line\nsecond line\n", f);
  std::fclose(f);
}

TEST_F(RunFiles, RunFileNamesComeFromTheFirstEightCharacters) {
  Array1<Text<40>> files(23);
  std::int32_t status = 7;
  // The stem is the first 8 of these 14 characters, RADIATOR, and _PANEL is dropped.
  SFLNAM("RADIATOR_PANEL", 23, files, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(files(1).trimmed(), "RADIATOR.MDB");
  EXPECT_EQ(files(2).trimmed(), "RADIATOR.log");
  EXPECT_EQ(files(15).trimmed(), "RADIATOR.D0");
  EXPECT_EQ(files(20).trimmed(), "RADIATOR.MON");
  EXPECT_EQ(files(22).trimmed(), "RADIATOR.TRA");
  EXPECT_EQ(files(23).view(), padded("RADIATOR.h", 40));

  struct Case {
    const char* name;
    std::int32_t status;
    const char* first;  // entry 1 afterwards; "untouched" when nothing was built
  };
  const Case cases[] = {
      {"PANEL", 0, "PANEL.MDB"},
      {"ABCDEFGH IJ", 0, "ABCDEFGH.MDB"},  // the blank lies past the stem
      {"AB CDE", -1, "untouched"},         // a blank inside the stem
      {" ABC", -1, "untouched"},           // a leading blank
      {"", -1, "untouched"},
      {"        ", -1, "untouched"},
  };
  for (const Case& c : cases) {
    Array1<Text<12>> names(1);
    names(1) = "untouched";
    SFLNAM(c.name, 1, names, status);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(names(1).trimmed(), c.first) << c.name;
  }
}

TEST_F(RunFiles, RunFileNamesRefuseWhatDoesNotFit) {
  std::int32_t status = 0;
  // A stem of 8 characters and an extension of 4 fill 12 exactly, so a field one character shorter
  // must be refused.
  Array1<Text<12>> twelve(23);
  SFLNAM("ABCDEFGHIJ", 23, twelve, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(twelve(1).view(), "ABCDEFGH.MDB");

  Array1<Text<11>> eleven(1);
  eleven(1) = "kept";
  SFLNAM("ABCDEFGHIJ", 1, eleven, status);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(eleven(1).trimmed(), "kept");
  SFLNAM("ABCDEFG", 1, eleven, status);  // a 7-character stem fits 11
  EXPECT_EQ(status, 0);

  // The count is judged before the name: 24 is past the 23 file names and gives 1, although an
  // empty name alone gives -1.
  SFLNAM("", 24, twelve, status);
  EXPECT_EQ(status, 1);
  twelve(1) = "kept";
  for (std::int32_t n : {0, -3}) {
    SFLNAM("PANEL", n, twelve, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(twelve(1).trimmed(), "kept");
  }

  // More names asked for than the array holds: refused, nothing written.
  Array1<Text<12>> two(2);
  SFLNAM("PANEL", 3, two, status);
  EXPECT_EQ(status, -1);
  EXPECT_TRUE(two(1).blank());
}

TEST_F(RunFiles, ExistenceTestStopsAtTheFirstExistingFileOrFailedTest) {
  touch("B.DAT");
  const std::string too_long(256, 'x');  // a name the file system refuses
  bool exists = true;
  std::int32_t status = -7;
  const std::string_view blanks[] = {"", "   "};
  // Blank names count as files that do not exist, not as failures. Here exists starts as true, so
  // the call must clear it.
  SFLXST(blanks, 2, exists, status);
  EXPECT_FALSE(exists);
  EXPECT_EQ(status, 0);

  // The name that cannot be tested stands after B.DAT, so status 0 shows that the scan ended
  // before reaching it.
  const std::string_view found_first[] = {"A.DAT", "B.DAT", too_long};
  SFLXST(found_first, 3, exists, status);
  EXPECT_TRUE(exists);
  EXPECT_EQ(status, 0);

  // B.DAT exists but is not reached: the failed test ends the scan with exists false and the
  // system's error as status.
  const std::string_view failed_first[] = {"A.DAT", too_long, "B.DAT"};
  SFLXST(failed_first, 3, exists, status);
  EXPECT_FALSE(exists);
  EXPECT_EQ(status, ENAMETOOLONG);
}

TEST_F(RunFiles, SequentialOpenRewindsAndSetsBlankAsZero) {
  std::int32_t status = -7;
  SOPSQ("   ", "FORMATTED", "OLD", 20, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(unit_captured(kStdoutUnit), "");

  touch("RUN.PAR");
  SOPSQ("RUN.PAR", "FORMATTED", "OLD", 20, status);
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(unit_blank_as_zero(20));
  std::string line;
  bool cut = false;
  // Getting the first of the two lines shows that the unit stands at the start of the file.
  EXPECT_EQ(unit_read_line(20, line, 256, cut), 0);
  EXPECT_EQ(line, "first line");

  SOPSQ("RUN.COM", "UNFORMATTED", "UNKNOWN", 21, status);
  ASSERT_EQ(status, 0);
  EXPECT_FALSE(unit_blank_as_zero(21));
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
}

TEST_F(RunFiles, FailedOpenPrintsASystemErrorBoxAndReturnsTheStatus) {
  std::int32_t status = 0;
  SOPSQ("NOFILE.DAT", "FORMATTED", "OLD", 10, status);
  EXPECT_EQ(status, ENOENT);
  // The margin alone makes an empty box line; in front of text it indents the continuation lines
  // of a wrapped problem text.
  const std::string blank = "@                          ";
  EXPECT_EQ(unit_captured(kStdoutUnit),
            blank + "\n" +                                                 //
                "@" + std::string(60, '-') + " | MESSAGE    1 |-\n" +       //
                blank + "\n" +                                             //
                "@@@@  SYSTEM ERROR         \n" +                          //
                blank + "\n" +                                             //
                "@     Problem............: Error opening file\n" +        //
                blank + "File name = \"NOFILE.DAT\",  Unit no.= 10,  POSIX I/O \n" +
                blank + "error =   2             For an explanation: see your \n" +
                blank + "POSIX Manual\n" +                                 //
                blank + "\n" +                                             //
                "@     Reference..........: (SOPSQ,   1)\n" +              //
                blank + "\n" +                                             //
                "@" + std::string(78, '-') + "\n" +                        //
                blank + "\n");
}

TEST_F(RunFiles, FailedCloseNamesTheFileAfterItsDirectory) {
  std::int32_t status = 0;
  SOPSQ("[DIR]RUN.OUT", "FORMATTED", "UNKNOWN", 20, status);
  ASSERT_EQ(status, 0);
  // POSIX lets the name of an open file be removed, so the unit stays open and the error appears
  // at the close.
  fs::remove("[DIR]RUN.OUT");  // the delete at close then fails
  SCLFIL("DELETE", 20, status);
  EXPECT_EQ(status, ENOENT);
  const std::string out = unit_captured(kStdoutUnit);
  EXPECT_NE(out.find("@     Problem............: File closing error has occurred\n"), std::string::npos);
  EXPECT_NE(out.find("File name = \"RUN.OUT\",  Unit no.= 20,"), std::string::npos);
  EXPECT_NE(out.find("(SCLFIL,   1)"), std::string::npos);

  unit_capture(kStdoutUnit);
  // The failed close above still released unit 20, so closing it again is a quiet success.
  SCLFIL("KEEP", 20, status);  // not open: nothing to do
  EXPECT_EQ(status, 0);
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
}

TEST_F(RunFiles, OpenRecordWritesContinueTheLine) {
  std::int32_t status = 0;
  SOPSQ("ROWS.CSV", "FORMATTED", "UNKNOWN", 11, status);
  WRITEH(11, "a,", status);
  EXPECT_EQ(status, 0);
  // Trailing blanks are part of the record and must survive; unit_write_line then adds its text to
  // the same line and ends it.
  WRITEH(11, "b  ", status);
  unit_write_line(11, ",c");
  SCLFIL("KEEP", 11, status);
  EXPECT_EQ(testing::read_file("ROWS.CSV"), "a,b  ,c\n");
  WRITEH(11, "x", status);
  EXPECT_NE(status, 0);
}

TEST_F(RunFiles, DateAndTimeTexts) {
  // Month names are padded to the nine characters of September, so May is followed by six blanks
  // and the separator, and the year keeps its column.
  clock_fix(DateTime{2026, 5, 3, 9, 5, 7});
  EXPECT_EQ(ZDAYDT(), "03 May       2026");
  EXPECT_EQ(ZDAYTM(), "09:05:07");
  clock_fix(DateTime{2026, 9, 1, 23, 59, 0});
  EXPECT_EQ(ZDAYDT(), "01 September 2026");
  EXPECT_EQ(ZDAYTM(), "23:59:00");
}

}  // namespace
}  // namespace tna
