/*
 * Checks the routines that read a model data base: a test writes a small file of records, opens it
 * on unit 10, calls a reader and compares target, count and status. A list is a header record
 * (list number, kind, length) followed by a data record, and a split list is a run of such pieces.
 * The position of unit 10 is the state the calls share, so reads must come in the order the
 * records were written. Several tests read the next header to prove where a reader stopped. A
 * refused list comes back as a status, while a failed read ends the run.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/records.h"
#include "platform/units.h"
#include "run/mdb_reader.h"
#include "store/model_sizes.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::MdbFile;

class MdbReaders : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }

  // Opens the written file on unit 10, as loading does.
  static void open() { ASSERT_EQ(unit_open(10, "TEST.MDB", "UNFORMATTED", "OLD"), 0); }
  // Reads the first integer of the next record and leaves the unit at the record after it. On a
  // list header that integer is the list number, so the tests use it to see where a reader
  // stopped.
  static std::int32_t next_int() {
    Array1<std::int32_t> v(1);
    std::int32_t status = 0;
    DBQRII(1, 10, v.all(), status);
    return v(1);
  }
  // Runs a read that must end the run; returns its exit code and leaves what
  // it printed in `printed` (the unrecoverable-error banner closes the
  // printed output, so it goes to a file here).
  static int failing_read(const std::function<void()>& read, std::string& printed) {
    unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE");
    const int code = testing::exit_code_of(read);
    // The unit must be closed before the file is read back, so that the printed text is complete.
    unit_close(kStdoutUnit);
    printed = testing::read_file("printed.txt");
    return code;
  }

  // Each piece stands within one line of the printed box.
  static void expect_pieces(const std::string& out, std::initializer_list<const char*> pieces) {
    // The pieces are looked up one by one, so neither their order nor the line breaks of the box
    // matter.
    for (const char* p : pieces) EXPECT_NE(out.find(p), std::string::npos) << p << "\n" << out;
  }

  testing::ScratchDir dir{"mdb_reader"};
};

TEST_F(MdbReaders, MarkerIsFoundOnlyOnMinusOneAndThreeZeros) {
  struct Case {
    std::vector<std::int32_t> record;
    std::int32_t found, status;
  };
  // When the marker is not found, the status carries the record's first integer. Status 0 alone is
  // therefore ambiguous: the marker and the record of four zeros both give it, and only `found`
  // tells them apart.
  const Case cases[] = {
      {{68, 0, 76, 0}, 0, 68},     // a list header where the marker was expected
      {{0, 0, 0, 0}, 0, 0},        // not a marker, first integer 0
      {{-1, 0, 0, 0, 99}, 1, 0},   // the marker with further bytes in the record
      {{-1, 0, 1, 0}, 0, -1},
  };
  {
    MdbFile f("TEST.MDB");
    for (const Case& c : cases) f.ints(c.record);
  }
  open();
  for (const Case& c : cases) {
    // Both start at 7, a value no case expects, so a result the reader failed to set would show.
    std::int32_t found = 7, status = 7;
    DBQRMK(10, found, status);
    EXPECT_EQ(found, c.found) << c.record[0];
    EXPECT_EQ(status, c.status) << c.record[0];
  }
}

TEST_F(MdbReaders, SplitListPiecesFollowOneAnotherInTheTarget) {
  // The pieces hold 100 + 100 + 37 = 237 values, numbered through from 1 so that a gap or overlap
  // between pieces would show.
  std::vector<std::vector<std::int32_t>> pieces = {std::vector<std::int32_t>(100), std::vector<std::int32_t>(100),
                                                   std::vector<std::int32_t>(37)};
  std::int32_t v = 0;
  for (auto& p : pieces) {
    for (auto& x : p) x = ++v;
  }
  MdbFile("TEST.MDB").split_int_list(59, pieces).int_list(60, {5});
  open();
  Array1<std::int32_t> target(250);
  std::int64_t count = 0;
  std::int32_t status = 0;
  // The first argument is the number of elements to leave before the values: with 10, value 1
  // lands in element 11 and value 237 in element 247. Elements 10 and 248 must stay 0.
  SCOMII(10, 250, 59, 10, target.all(), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 237);
  EXPECT_EQ(target(10), 0);
  for (int i = 1; i <= 237; ++i) ASSERT_EQ(target(10 + i), i);
  EXPECT_EQ(target(248), 0);
  // The reader stopped right after the last piece: the next list follows.
  EXPECT_EQ(next_int(), 60);
}

TEST_F(MdbReaders, SplitRealListCountsHalfTheLengthOfEachPiece) {
  MdbFile("TEST.MDB").split_real_list(60, {{1.5, 2.5}, {3.5}});
  open();
  Array1<double> target(3);
  std::int64_t count = 0;
  std::int32_t status = 0;
  // Two reals and then one give 3, exactly the capacity, so a list that just fills its target is
  // accepted.
  SCOMDD(0, 3, 60, 10, target.all(), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(target(3), 3.5);
}

TEST_F(MdbReaders, PieceOutOfOrderOrWrongListIsStatusOne) {
  {
    MdbFile f("TEST.MDB");
    f.list_header(59, 7, 0).ints({3}).int_list(1, {1}).int_list(3, {3});  // piece 3 where 2 is expected
    f.int_list(14, {1});                                                  // list 14 where 15 is expected
    f.list_header(16, -1, 2).ints({1, 2});                                // a negative kind
    f.list_header(17, 0, -4).ints({1});                                   // a negative length
  }
  open();
  Array1<std::int32_t> target(10);
  std::int64_t count = 0;
  std::int32_t status = 0;
  SCOMII(0, 10, 59, 10, target.all(), count, status);
  EXPECT_EQ(status, 1);
  // Piece 1 was stored before the refused header was met, and the count still includes it.
  EXPECT_EQ(count, 1);
  DBQRSK(1, 10, status);  // the data record of the refused piece
  // A refusal consumes the header but not the data record behind it. The skip at the end of each
  // pass brings the unit to the next header, without which the following call would take data for
  // a header.
  for (std::int32_t list : {15, 16}) {
    SCOMII(0, 10, list, 10, target.all(), count, status);
    EXPECT_EQ(status, 1) << list;
    DBQRSK(1, 10, status);
  }
  SCOMII(0, 10, 17, 10, target.all(), count, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
}

TEST_F(MdbReaders, ValuesEndingBeyondCapacityReadNothingOfThePiece) {
  MdbFile("TEST.MDB").int_list(1, {4, 5, 6});
  open();
  Array1<std::int32_t> target(10);
  std::int64_t count = 0;
  std::int32_t status = 0;
  // 8 elements passed over plus 3 values make 11, one more than the capacity of 10.
  SCOMII(8, 10, 1, 10, target.all(), count, status);  // would end at element 11
  EXPECT_EQ(status, 2);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(target(9), 0);
  EXPECT_EQ(next_int(), 4);  // still positioned on the piece's data record
}

TEST_F(MdbReaders, CapacityNeverExceedsTheTarget) {
  MdbFile("TEST.MDB").int_list(1, {4, 5, 6});
  open();
  Array1<std::int32_t> target(2);
  std::int64_t count = 0;
  std::int32_t status = 0;
  // The stated capacity of 1000 does not help: the target's own 2 elements are the limit, and 3
  // values do not fit.
  SCOMII(0, 1000, 1, 10, target.all(), count, status);
  EXPECT_EQ(status, 2);
}

TEST_F(MdbReaders, PlainListsTakeTheirLengthAndPassOverTheRestOfTheRecord) {
  {
    MdbFile f("TEST.MDB");
    // A real takes two units of length and an odd unit is dropped: 7 / 2 = 3. The fourth real in
    // the record must not reach the target.
    f.list_header(2, 0, 7).reals({1.25, 2.25, 3.25, 4.25});  // length 7: three reals
    f.int_list(3, {});                                       // length 0: its empty record is passed over
    f.list_header(4, 0, 2).ints({8, 9, 10});                 // a data record longer than announced
    f.int_list(5, {11});
  }
  open();
  Array1<double> reals(5);
  Array1<std::int32_t> ints(5);
  std::int64_t count = -1;
  std::int32_t status = -1;
  // One element is passed over, so the three reals fill elements 2 to 4 and element 5 keeps its 0.
  SCOMDD(1, 5, 2, 10, reals.all(), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(reals(4), 3.25);
  EXPECT_EQ(reals(5), 0.0);
  SCOMII(0, 5, 3, 10, ints.all(), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 0);
  SCOMII(0, 5, 4, 10, ints.all(), count, status);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(ints(2), 9);
  EXPECT_EQ(ints(3), 0);
  // Reaching header 5 shows that the surplus value 10 of list 4 was passed over with its record.
  EXPECT_EQ(next_int(), 5);
}

TEST_F(MdbReaders, CharacterListFillsElementsOfItsWidth) {
  {
    MdbFile f("TEST.MDB");
    RecordOut labels;
    labels.text("FIRST", 24).text("SECOND", 24).text("THIRD", 24);
    // Character lengths round up, unlike those of reals: 49 = 2 * 24 + 1 needs a third element.
    f.list_header(12, 0, 49).record(labels);  // 49 characters: 3 elements of 24
    // SCOMII takes a positive kind as a list in pieces; SCOMZZ refuses it with status 1.
    f.list_header(13, 1, 3).ints({0});        // a character list of positive kind
  }
  open();
  Array1<Text<24>> texts(4);
  std::int64_t count = 0;
  std::int32_t status = 0;
  SCOMZZ(1, 4, 12, 10, texts.all(), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(texts(1).blank());
  EXPECT_EQ(texts(2).trimmed(), "FIRST");
  EXPECT_EQ(texts(3).trimmed(), "SECOND");
  EXPECT_EQ(texts(4).trimmed(), "THIRD");
  Array1<Text<1>> letters(3);
  SCOMZZ(0, 3, 13, 10, letters.all(), count, status);
  EXPECT_EQ(status, 1);
}

TEST_F(MdbReaders, CharacterListBeyondCapacityIsStatusTwo) {
  MdbFile("TEST.MDB").text_list(13, 1, {"D", "D", "B"});
  open();
  Array1<Text<1>> letters(3);
  std::int64_t count = 0;
  std::int32_t status = 0;
  // One element passed over plus 3 letters needs 4 places where there are 3. Nothing is stored,
  // not even the letters that would fit.
  SCOMZZ(1, 3, 13, 10, letters.all(), count, status);
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(letters(2).blank());
}

TEST_F(MdbReaders, SkipPassesOverTwoRecordsPerPresentList) {
  {
    MdbFile f("TEST.MDB");
    f.int_list(36, {1, 2}).real_list(40, {3.0}).int_list(45, {77});
  }
  open();
  Array2<std::int32_t> directory;
  directory.allocate(2, 290);
  // A list counts as present when its second integer is not 0, whatever the value: the 5 of list
  // 40 still stands for one header and one data record. Lists 36 and 40 thus make four records to
  // pass. Counting list 41 as well would carry the unit beyond list 45.
  directory(2, 36) = 1;
  directory(2, 40) = 5;
  directory(1, 41) = 1;  // the first integer of a pair says nothing
  std::int32_t status = -1;
  SCOMSK(directory, 36, 44, 10, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(next_int(), 45);
}

// A record shorter than the read, or the end of the file, ends the run with
// the reader's input-failure box and the unrecoverable-error banner.
TEST_F(MdbReaders, ShortRecordEndsTheRunWithTheInputFailureReport) {
  MdbFile("TEST.MDB").ints({1, 2, 3});
  open();
  std::string out;
  const int code = failing_read(
      [] {
        Array1<std::int32_t> v(4);
        std::int32_t status = 0;
        DBQRII(4, 10, v.all(), status);
      },
      out);
  EXPECT_EQ(code, 1);
  expect_pieces(out, {"SYSTEM ERROR", "Problem............: File input error has occurred",
                      "File name = \"TEST.MDB\",  Unit no.= 10,  POSIX I/O", "error =5001",
                      "For an explanation: see your", "POSIX Manual", "(DBQRII,   1)"});
  EXPECT_NE(out.find("SYSTEM ERROR"), std::string::npos);
  EXPECT_NE(out.find("Unrecoverable error condition in module DBQRII"), std::string::npos);
}

TEST_F(MdbReaders, RealReaderReportsInItsOwnWords) {
  // One 4-byte integer is too short for the 8-byte real asked for below.
  MdbFile("TEST.MDB").ints({1});
  open();
  std::string out;
  const int code = failing_read(
      [] {
        Array1<double> v(1);
        std::int32_t status = 0;
        DBQRDD(1, 10, v.all(), status);
      },
      out);
  EXPECT_EQ(code, 1);
  expect_pieces(out, {"Problem............: File input error has occurred",
                      "Current action.....: Reading double precision data from the model data",
                      "Comment............: Try pre-processing again",
                      "Additional info....: File name = \"TEST.MDB\",  Unit no.= 10,  POSIX I/O", "error =5001",
                      "For an explanation: see your POSIX Manual", "(Dbqrdd,   1)"});
  EXPECT_NE(out.find("Unrecoverable error condition in module Dbqrdd"), std::string::npos);
}

TEST_F(MdbReaders, EndOfFileInsideABlockEndsTheRunInTheReaderThatMetIt) {
  // The header announces 3 integers but no data record follows, so whatever is read after it meets
  // the end of the file.
  MdbFile("TEST.MDB").list_header(1, 0, 3);
  open();
  struct Case {
    const char* routine;
    void (*read)();
  };
  const Case cases[] = {
      {"DBQRII", [] { next_int(); }},
      {"DBQRSK", [] {
         std::int32_t s = 0;
         DBQRSK(2, 10, s);
       }},
      {"DBQRMK", [] {
         std::int32_t f = 0, s = 0;
         DBQRMK(10, f, s);
       }},
      {"DBQRZZ", [] {
         Array1<Text<4>> t(1);
         std::int32_t s = 0;
         DBQRZZ(1, 10, t.all(), s);
       }},
  };
  for (const Case& c : cases) {
    // The previous case ran into the end of the file, so the unit goes back to the header before
    // the next reader is tried.
    unit_rewind(10);
    next_int();  // the list header; the file ends after it
    std::string out;
    EXPECT_EQ(failing_read(c.read, out), 1) << c.routine;
    // The end of the file is reported as -1, a short record as 5001; the number is set right in
    // four places, hence the two blanks.
    EXPECT_NE(out.find("error =  -1"), std::string::npos) << c.routine << out;
    EXPECT_NE(out.find(std::string("Unrecoverable error condition in module ") + c.routine), std::string::npos)
        << out;
  }
}

TEST_F(MdbReaders, DataBaseIsFoundAndOpenedByTheModelName) {
  std::int32_t exists = -1, status = -1;
  SMODCH("RADIATOR_PANEL", exists, status);
  // A missing file is an answer, not an error: `exists` is 0 and the status stays 0.
  EXPECT_EQ(exists, 0);
  EXPECT_EQ(status, 0);
  // The file name takes the first 8 characters of the model name, so RADIATOR_PANEL is looked for
  // in RADIATOR.MDB.
  MdbFile("RADIATOR.MDB").header("RADIATOR_PANEL", 1);
  SMODCH("RADIATOR_PANEL", exists, status);
  EXPECT_EQ(exists, 1);
  SOPEXT("RADIATOR_PANEL", 10, status);
  EXPECT_EQ(status, 0);
  // Opening reads nothing: the header is still the next record on the unit.
  RecordIn header(10);
  EXPECT_EQ(header.size(), 73u);
  // No file name can be built from a blank name.
  SMODCH("", exists, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(exists, 0);
  // The two routines report a blank name differently: SMODCH with 1, SOPEXT with -1.
  SOPEXT("", 10, status);
  EXPECT_EQ(status, -1);
}

}  // namespace
}  // namespace tna
