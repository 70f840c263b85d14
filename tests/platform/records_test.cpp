/*
 * Checks how unformatted records are framed and what opening, writing, rewinding and closing a
 * numbered unit do to its file. Records are built by chained put calls, sent with write, and read
 * back through RecordIn after a rewind or a fresh open. Tests that compare file content close the
 * unit first, because text may stay buffered until then.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/records.h"
#include "platform/units.h"
#include "support/run_state.h"

namespace tna {
namespace {

class RecordFiles : public ::testing::Test {
 protected:
  // Runs before dir is destroyed, so the run state is reset while the scratch directory still
  // exists.
  void TearDown() override { testing::reset_run_state(); }
  testing::ScratchDir dir{"records"};
};

TEST_F(RecordFiles, RecordIsFramedByLittleEndianByteCounts) {
  ASSERT_EQ(unit_open(20, "f.unf", "UNFORMATTED", "REPLACE"), 0);
  ASSERT_EQ(RecordOut().put(std::int32_t{1}).put(std::int32_t{2}).write(20), 0);
  ASSERT_EQ(unit_close(20), 0);
  const std::string bytes = testing::read_file("f.unf");
  const std::vector<unsigned char> expected = {8, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 8, 0, 0, 0};
  EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.end()), expected);
}

TEST_F(RecordFiles, ReadTakesValuesFromRecordStartAndPassesOverTheRest) {
  ASSERT_EQ(unit_open(20, "f.unf", "UNFORMATTED", "REPLACE"), 0);
  // The record holds 4 + 8 + 4 = 16 bytes and the first reader takes 12, so the trailing 9 has to
  // be passed over before the next reader starts.
  RecordOut().put(std::int32_t{7}).put(3.5).put(std::int32_t{9}).write(20);
  RecordOut().put(std::int32_t{11}).write(20);
  RecordOut().put(std::int32_t{12}).write(20);
  ASSERT_EQ(unit_rewind(20), 0);

  std::int32_t a = 0;
  double x = 0;
  RecordIn first(20);
  first.get(a).get(x);
  EXPECT_TRUE(first.ok());
  EXPECT_EQ(a, 7);
  EXPECT_EQ(x, 3.5);

  RecordIn skipped(20);  // a read of no values passes over one record
  EXPECT_TRUE(skipped.ok());

  RecordIn third(20);
  third.get(a);
  EXPECT_EQ(a, 12);
  // The three records are used up, so a fourth reader meets the end of the file.
  EXPECT_EQ(RecordIn(20).status(), kIoEnd);
}

TEST_F(RecordFiles, ReadLongerThanTheRecordIsAnInputFailure) {
  ASSERT_EQ(unit_open(20, "f.unf", "UNFORMATTED", "REPLACE"), 0);
  RecordOut().put(std::int32_t{1}).write(20);
  unit_rewind(20);
  RecordIn in(20);
  double x = 0;
  // A double needs 8 bytes and the record has 4.
  in.get(x);
  EXPECT_EQ(in.status(), kIoShortRecord);
}

TEST_F(RecordFiles, BrokenFramingIsRefusedNotTrusted) {
  // A byte count far beyond the end of the file.
  {
    ASSERT_EQ(unit_open(20, "bad.unf", "UNFORMATTED", "REPLACE"), 0);
    ASSERT_EQ(unit_close(20), 0);
    std::FILE* f = std::fopen("bad.unf", "wb");
    // Little-endian, the first four bytes announce a record of 2147483647 bytes, while four bytes
    // follow.
    const unsigned char bytes[] = {0xff, 0xff, 0xff, 0x7f, 1, 2, 3, 4};
    std::fwrite(bytes, 1, sizeof bytes, f);
    std::fclose(f);
  }
  ASSERT_EQ(unit_open(20, "bad.unf", "UNFORMATTED", "OLD"), 0);
  EXPECT_EQ(RecordIn(20).status(), kIoBadFraming);
}

TEST_F(RecordFiles, FormattedWriteCanLeaveTheRecordOpen) {
  ASSERT_EQ(unit_open(21, "t.txt", "FORMATTED", "REPLACE"), 0);
  unit_write_open(21, "a,");
  unit_write_open(21, "b,");
  unit_write_line(21, "c");
  unit_write_line(21, "next");
  unit_close(21);
  EXPECT_EQ(testing::read_file("t.txt"), "a,b,c\nnext\n");
}

TEST_F(RecordFiles, CloseWithDeleteRemovesTheFileAndOldRequiresOne) {
  ASSERT_EQ(unit_open(21, "gone.txt", "FORMATTED", "UNKNOWN"), 0);
  ASSERT_EQ(unit_close(21, "DELETE"), 0);
  bool exists = true;
  EXPECT_EQ(file_exists("gone.txt", exists), 0);
  EXPECT_FALSE(exists);
  EXPECT_NE(unit_open(21, "gone.txt", "FORMATTED", "OLD"), 0);
  EXPECT_EQ(unit_close(33), 0);  // never opened: nothing to do
}

TEST_F(RecordFiles, WritingAfterRewindReplacesTheRestOfTheFile) {
  ASSERT_EQ(unit_open(21, "t.txt", "FORMATTED", "REPLACE"), 0);
  unit_write_line(21, "one");
  unit_write_line(21, "two");
  unit_close(21);
  ASSERT_EQ(unit_open(21, "t.txt", "FORMATTED", "UNKNOWN"), 0);
  // The first write after reopening drops both old lines, not just the one it overlaps.
  unit_write_line(21, "new");
  unit_close(21);
  EXPECT_EQ(testing::read_file("t.txt"), "new\n");
}

}  // namespace
}  // namespace tna
