// The state snapshot of the heat-pipe model as start-up writes it: its 85
// records read back byte by byte, and what a restore puts back and what it
// leaves.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "params/case_runs.h"
#include "params/param_driver.h"
#include "platform/units.h"
#include "run/startup.h"
#include "run/state_snapshot.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

constexpr int kComUnit = 2;

struct FramedRecord {
  std::vector<unsigned char> head, data, tail;
};

// The records of a record file, read with nothing but the framing rule: a
// 4-byte little-endian count before and after the data.
std::vector<FramedRecord> framed_records(const std::string& bytes) {
  std::vector<FramedRecord> records;
  std::size_t p = 0;
  while (p + 4 <= bytes.size()) {
    FramedRecord r;
    r.head.assign(bytes.begin() + static_cast<long>(p), bytes.begin() + static_cast<long>(p + 4));
    const std::uint32_t n = r.head[0] | (r.head[1] << 8) | (r.head[2] << 16) | (static_cast<std::uint32_t>(r.head[3]) << 24);
    p += 4;
    if (p + n + 4 > bytes.size()) break;
    r.data.assign(bytes.begin() + static_cast<long>(p), bytes.begin() + static_cast<long>(p + n));
    p += n;
    r.tail.assign(bytes.begin() + static_cast<long>(p), bytes.begin() + static_cast<long>(p + 4));
    p += 4;
    records.push_back(r);
  }
  EXPECT_EQ(p, bytes.size()) << "bytes after the last whole record";
  return records;
}

class StateSnapshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::prepare_bundled_run("heatpipe"));
    std::ofstream("HEATPIPE.PAR") << "$PARAMETERS\n!FINAL\n";
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { testing::reset_run_state(); }

  // Runs the model; `base_case` runs as the EXECUTION block of the base case.
  static int run(const std::function<void()>& base_case) {
    testing::test_blocks().execution = [base_case] {
      if (PARNUM.CaseNumber == 0) base_case();
    };
    return testing::exit_code_of([] {
      MAINA("HEATPIPE");
      SUCCES();
    });
  }
  testing::ScratchDir dir{"state_snapshot"};
};

TEST_F(StateSnapshot, EightyFiveFramedRecordsInTheTablesOrder) {
  std::vector<FramedRecord> records;
  EXPECT_EQ(run([&] {
              unit_flush(kComUnit);
              records = framed_records(testing::read_file("HEATPIPE.COM"));
            }),
            0);
  ASSERT_EQ(records.size(), 85u);
  for (const FramedRecord& r : records) EXPECT_EQ(r.head, r.tail);
  EXPECT_EQ(records[0].head, (std::vector<unsigned char>{0x31, 0, 0, 0}));
  EXPECT_EQ(records[1].head, (std::vector<unsigned char>{0xBE, 0x02, 0, 0}));
  EXPECT_EQ(std::string(records[0].data.begin(), records[0].data.begin() + 8), "HEATPIPE");
  // Record 7: the two node temperatures, 0 and 20.
  ASSERT_EQ(records[6].data.size(), 16u);
  double t[2];
  std::memcpy(t, records[6].data.data(), 16);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[1], 20.0);
  // Records 47 and 48: all 25 integer and 49 real global control constants.
  EXPECT_EQ(records[46].data.size(), 100u);
  EXPECT_EQ(records[47].data.size(), 392u);
  // Empty arrays give empty records: LOCR, and the fluid records of a model
  // without fluid nodes.
  EXPECT_EQ(records[49].head, (std::vector<unsigned char>{0, 0, 0, 0}));
  for (int r = 53; r <= 85; ++r) EXPECT_TRUE(records[r - 1].data.empty()) << "record " << r;
}

TEST_F(StateSnapshot, RestorePutsBackTheModelButNotTheDynamicCore) {
  std::int32_t status = -1;
  double t1 = 0, gl = 0, constant = 0, core = 0;
  std::string outime;
  EXPECT_EQ(run([&] {
              gar_thermalnodetemps(1) = 99;
              gar_linearconds(1) = 7;
              GLOC.OUTIME = "NEVER";
              gar_userconstvaluesreal(1) = -4;
              gar_dynamiccorereal(1) = 123;
              RSTCOM(kComUnit, status);
              t1 = gar_thermalnodetemps(1);
              gl = gar_linearconds(1);
              outime = GLOC.OUTIME.trimmed();
              constant = gar_userconstvaluesreal(1);
              core = gar_dynamiccorereal(1);
            }),
            0);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(t1, 0.0);
  EXPECT_EQ(gl, 2.0);
  EXPECT_EQ(outime, "ALL");
  EXPECT_EQ(constant, 1.5);
  EXPECT_EQ(core, 123.0);
}

TEST_F(StateSnapshot, ARecordShorterThanItsArrayFailsWithoutAPartialCopy) {
  std::int32_t status = 0;
  double temps[3] = {};
  double gl = 0;
  EXPECT_EQ(run([&] {
              // The temperatures grow by one node after the snapshot was taken.
              gar_thermalnodetemps.allocate(3);
              for (int i = 1; i <= 3; ++i) gar_thermalnodetemps(i) = 10.0 * i;
              gar_linearconds(1) = 7;
              RSTCOM(kComUnit, status);
              for (int i = 1; i <= 3; ++i) temps[i - 1] = gar_thermalnodetemps(i);
              gl = gar_linearconds(1);
            }),
            0);
  EXPECT_NE(status, 0);
  EXPECT_EQ(temps[0], 10.0);
  EXPECT_EQ(temps[1], 20.0);
  EXPECT_EQ(temps[2], 30.0);
  EXPECT_EQ(gl, 2.0);  // the other records are still read
}

// The snapshot file with word `word` (1-based, 4 bytes) of record `record`
// replaced by `value`; the framing is kept.
std::string with_word(std::string bytes, int record, std::size_t word, std::int32_t value) {
  std::size_t p = 0;
  for (int r = 1; r < record; ++r) {
    std::uint32_t n = 0;
    std::memcpy(&n, bytes.data() + p, 4);
    p += 8 + n;
  }
  std::memcpy(bytes.data() + p + 4 + 4 * (word - 1), &value, 4);
  return bytes;
}

// Records that hold model-directory words and list positions are compared
// with the loaded model: a snapshot damaged in them is refused and the
// model's own words stay, while the other records are still read back.
TEST_F(StateSnapshot, DamagedDirectoryWordsAndListPositionsFailTheRestore) {
  struct Case {
    const char* what;
    int record;
    std::size_t word;
    std::int32_t value;
  };
  const std::vector<Case> cases = {
      {"thermal nodes before the main model", 3, 3, 0x7FFFFFFF},
      {"subtree size of the main model", 3, 2, -5},
      {"head of node 1's chained list", 51, 1, 0x7FFFFFFF},
      {"link word of the chained list", 52, 3, -5},
  };
  struct Seen {
    std::int32_t status;
    std::int32_t before, subtree, head, link;
    double t1;
  };
  std::vector<Seen> seen;
  EXPECT_EQ(run([&] {
              unit_flush(kComUnit);
              const std::string original = testing::read_file("HEATPIPE.COM");
              for (const Case& c : cases) {
                std::ofstream(unit_file_name(kComUnit), std::ios::binary)
                    << with_word(original, c.record, c.word, c.value);
                gar_thermalnodetemps(1) = 99;
                std::int32_t status = 0;
                RSTCOM(kComUnit, status);
                seen.push_back({status, gar_modeldirectory(3, 1), gar_modeldirectory(2, 1), gar_pcsptrsthermalold(1),
                                gar_pcsthermalold(3), gar_thermalnodetemps(1)});
              }
            }),
            0);
  ASSERT_EQ(seen.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_NE(seen[i].status, 0);
    EXPECT_EQ(seen[i].before, 0);
    EXPECT_EQ(seen[i].subtree, 1);
    EXPECT_EQ(seen[i].head, 1);
    EXPECT_EQ(seen[i].link, -4);
    EXPECT_EQ(seen[i].t1, 0.0);
  }
}

TEST_F(StateSnapshot, AnEmptySnapshotFileFailsToRestore) {
  std::int32_t status = 0;
  EXPECT_EQ(run([&] {
              unit_open(kComUnit, "EMPTY.COM", "UNFORMATTED", "REPLACE");
              RSTCOM(kComUnit, status);
            }),
            0);
  EXPECT_NE(status, 0);
}

// A model with a real, an integer and a character user-defined nodal entity:
// case 1 changes all three, and the !INITIAL case 2 starts from their loaded
// values as it does for QI.
using UserEntitiesOfInitialCases = testing::CaseRuns;

TEST_F(UserEntitiesOfInitialCases, AnInitialCaseStartsFromTheirLoadedValues) {
  testing::MdbModel m = *testing::bundled_model("heatpipe");
  m.main.control_constants["TIMEN"] = 0;
  prepare(m);
  name_user_entities();
  par_file("$PARAMETERS, CSV_ENTITIES=(HFLUX1,ICOUNT1,ZTAG1,QI1)\n"
           "!INITIAL = 'Set'\nCHANGE HFLUX1 = 3\nCHANGE ICOUNT1 = 4\nCHANGE ZTAG1 = 'moved'\nCHANGE QI1 = 45\n"
           "!INITIAL = 'Again'\nCHANGE QI2 = 0\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
  const std::string csv = testing::read_file("HEATPIPE_PAR.csv");
  EXPECT_EQ(csv.substr(csv.find('\n') + 1),
            "\nParameter case number,Parameter case name,Time,HFLUX1,ICOUNT1,ZTAG1,QI1\n"
            "0,ORIGINAL, 0.0000E+00, 0.000000E+00,         0,\"\", 6.000000E+01\n"
            "1,Set, 0.0000E+00, 3.000000E+00,         4,\"moved\", 4.500000E+01\n"
            "2,Again, 0.0000E+00, 0.000000E+00,         0,\"\", 6.000000E+01\n");
}

}  // namespace
}  // namespace tna
