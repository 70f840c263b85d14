/*
 * Runs the ACD dataset readers against a small HDF5 file that the fixture writes anew for each
 * test. Its contents follow simple formulas, so the tests can work out every expected value from
 * the indices. Two tests cover reads that succeed, among them partial and zero-length ones; the
 * last covers reads that end the run with a message box. The file handle is shared by set-up, test
 * bodies and tear-down, so a test that loses the file must also reset the handle.
 */
#include <gtest/gtest.h>

#include <hdf5.h>
#include <hdf5_hl.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "boundary/acd_model_tree.h"
#include "boundary/acd_readers.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

// R.acd: Rows (4, 5, 3) of 100 r + 10 i + j; Table (3, 4) of 10 r + i;
// List (6) of 1.5 k; Pairs, three records of {name (text of 8), number, value}.
class AcdReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    hid_t f = H5Fcreate("R.acd", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<double> rows, table, list;
    // HDF5 stores the last index fastest, so the push order has to match: element (r, i, j) sits
    // at 15 r + 3 i + j. For example (3, 2, 1) is at 52 and holds 321.
    for (int r = 0; r < 4; ++r)
      for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 3; ++j) rows.push_back(100 * r + 10 * i + j);
    for (int r = 0; r < 3; ++r)
      for (int i = 0; i < 4; ++i) table.push_back(10 * r + i);
    for (int k = 0; k < 6; ++k) list.push_back(1.5 * k);
    const hsize_t d3[3] = {4, 5, 3}, d2[2] = {3, 4}, d1[1] = {6};
    H5LTmake_dataset_double(f, "Rows", 3, d3, rows.data());
    H5LTmake_dataset_double(f, "Table", 2, d2, table.data());
    H5LTmake_dataset_double(f, "List", 1, d1, list.data());
    struct Record {
      char name[8];
      int number;
      double value;
    } records[3] = {{"A", 7, 0.5}, {"B:C", 8, 1.5}, {"", 9, 2.5}};
    // Fills all eight bytes and leaves no terminator, which a string literal in the initialiser
    // could not do.
    std::memcpy(records[2].name, "LONGNAME", 8);
    const hid_t text = H5Tcopy(H5T_C_S1);
    H5Tset_size(text, 8);
    // Null padding lets a text use its full 8 bytes without a terminator, as the third record
    // does.
    H5Tset_strpad(text, H5T_STR_NULLPAD);
    const hid_t type = H5Tcreate(H5T_COMPOUND, sizeof(Record));
    H5Tinsert(type, "name", HOFFSET(Record, name), text);
    H5Tinsert(type, "number", HOFFSET(Record, number), H5T_NATIVE_INT);
    H5Tinsert(type, "value", HOFFSET(Record, value), H5T_NATIVE_DOUBLE);
    const hsize_t n[1] = {3};
    const hid_t space = H5Screate_simple(1, n, nullptr);
    const hid_t set = H5Dcreate2(f, "Pairs", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, records);
    H5Dclose(set);
    H5Sclose(space);
    H5Tclose(type);
    H5Tclose(text);
    H5Fclose(f);
    file = H5Fopen("R.acd", H5F_ACC_RDONLY, H5P_DEFAULT);
    // Set by hand because no test here goes through acds_open; the failure boxes are expected to
    // end with this name.
    acds::mfilename = "R.acd";
  }
  void TearDown() override {
    if (file >= 0) H5Fclose(file);
    acds::mfilename.clear();
    testing::reset_run_state();
  }
  // Runs f, which must end the run, and returns the printed output.
  static std::string failure_of(const std::function<void()>& f) {
    ::testing::internal::CaptureStderr();  // the library's error stack
    // A non-fatal check, so a wrong exit code still reaches the end of the stderr capture below.
    EXPECT_EQ(testing::exit_code_of(f), 1);
    ::testing::internal::GetCapturedStderr();
    // Relies on the caller, or SetUp, having started the capture of this unit.
    return unit_captured(kStdoutUnit);
  }
  testing::ScratchDir dir{"acd_readers"};
  hid_t file = -1;
};

TEST_F(AcdReaders, RowReadersFillOneTimeRowLastIndexFastest) {
  const hid_t rows = H5Dopen2(file, "Rows", H5P_DEFAULT);
  // The filler -1 occurs nowhere in the dataset, so an element left unwritten shows up.
  std::vector<double> block(15, -1.0);
  Load3DDatasetRowDble(rows, 3, 5, 3, Slice1<double>(block.data(), 15));
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(block[3 * i + j], 300 + 10 * i + j);
  H5Dclose(rows);

  const hid_t table = H5Dopen2(file, "Table", H5P_DEFAULT);
  std::vector<double> row(4, -1.0);
  Load2DDatasetRowDble(table, 0, 3, Slice1<double>(row.data(), 4));
  EXPECT_EQ(row, (std::vector<double>{0, 1, 2, -1}));  // only the leading part asked for
  const std::int64_t reads = acd_row_reads();
  // A count of 0 must leave both the read counter and the buffer alone; row 2 starts with 20, so a
  // stray read would be seen.
  Load2DDatasetRowDble(table, 2, 0, Slice1<double>(row.data(), 4));
  EXPECT_EQ(acd_row_reads(), reads);
  EXPECT_EQ(row, (std::vector<double>{0, 1, 2, -1}));
  H5Dclose(table);
}

TEST_F(AcdReaders, OneDimensionalAndMemberReadersTakeTheLeadingRecords) {
  std::vector<double> list(3, -1.0);
  Load1DDatasetByNameDble(file, "List", 3, Slice1<double>(list.data(), 3));
  EXPECT_EQ(list, (std::vector<double>{0.0, 1.5, 3.0}));

  std::vector<std::int32_t> numbers(2, 0);
  Load2DCompoundDatasetColInt(file, "Pairs", "number", 2, Slice1<std::int32_t>(numbers.data(), 2));
  EXPECT_EQ(numbers, (std::vector<std::int32_t>{7, 8}));
  std::vector<double> values(3, 0.0);
  Load2DCompoundDatasetColDble(file, "Pairs", "value", 3, Slice1<double>(values.data(), 3));
  EXPECT_EQ(values, (std::vector<double>{0.5, 1.5, 2.5}));
  std::string names;
  // Names are packed without separators, record k starting at 5 k: here 0, 5 and 10.
  Load2DCompoundDatasetColChar(file, "Pairs", "name", 3, 5, names);
  EXPECT_EQ(names, "A    B:C  LONGN");  // blank padded, cut to 5
}

// A fatal message ends the run and closes the library with it: each case
// opens the file again.
TEST_F(AcdReaders, FailedReadNamesTheDatasetAndTheFile) {
  struct Case {
    const char* text;
    const char* routine;
    std::function<void(hid_t)> read;
  };
  // Holds the largest request below, 6 x 3 = 18 values, so the failures come from the file and not
  // from a short buffer.
  std::vector<double> buffer(20);
  const Slice1<double> reals(buffer.data(), 20);
  // The requests miss in different ways: row 3 where the last is 2, 6 entries of 5, 7 values of 6,
  // an absent member and an absent dataset. The routine is the name printed in the box, which for
  // Rows differs from the function called.
  const Case cases[] = {
      {"Dataset: /Table", "(acds)Load2DDatasetRowDble",
       [&](hid_t f) { Load2DDatasetRowDble(H5Dopen2(f, "Table", H5P_DEFAULT), 3, 4, reals); }},
      {"Dataset: /Rows", "(acds)Load3DTdDatasetRowDble",
       [&](hid_t f) { Load3DDatasetRowDble(H5Dopen2(f, "Rows", H5P_DEFAULT), 0, 6, 3, reals); }},
      {"Dataset: /List", "(acds)Load1DDatasetDble", [&](hid_t f) { Load1DDatasetByNameDble(f, "List", 7, reals); }},
      {"Dataset: /Pairs member mass", "(acds)Load2DCompoundDatasetColDble",
       [&](hid_t f) { Load2DCompoundDatasetColDble(f, "Pairs", "mass", 1, reals); }},
      {"Dataset: /Missing", "(acds)Load1DDatasetByNameInt",
       [&](hid_t f) { Load1DDatasetByNameInt(f, "Missing", 1, Slice1<std::int32_t>(nullptr, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routine);
    // Restarts the capture so that each case sees just its own box.
    unit_capture(kStdoutUnit);
    file = H5Fopen("R.acd", H5F_ACC_RDONLY, H5P_DEFAULT);
    const std::string out = failure_of([&] { c.read(file); });
    testing::expect_one_box(out, std::string("Cannot read ACD dataset") + c.text + "ACD file: R.acd", "FATAL ERROR",
                            std::string("(") + c.routine + ",   1)");
  }
  // The last fatal stop closed the library, so this handle is stale and TearDown must not close
  // it.
  file = -1;
}

}  // namespace
}  // namespace tna
