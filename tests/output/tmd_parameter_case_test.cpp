#include "output/tmd_parameter_case.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "output/tmd_fixture.h"
#include "output/tmd_slots.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::output_of;

// What h5py reads back of each case file, a line each: its times, its
// description as stored (quoted), the number of thermal and fluid node rows
// and the temperature of thermal node 2 in the last record.
std::string read_back(const std::string& files) {
  return output_of(
      "/usr/bin/python3 -c \"import h5py, numpy as np\n"
      "def description(d):\n"
      "    a = d.attrs.get_id('Description'); b = np.empty(a.shape, a.dtype); a.read(b, mtype=a.get_type())\n"
      "    return b[0].decode()\n"
      "for name in '" + files + "'.split():\n"
      "    f = h5py.File(name, 'r'); d = f['AnalysisSet1/DataGroup1']\n"
      "    print(list(d['times'][()]), repr(description(d)), len(f['AnalysisSet1/thermalNodes']),"
      " len(f['AnalysisSet1/fluidNodes']), d['thermalNodesRealData'][-1, 1, 0])\" 2>&1");
}

std::string description(const std::string& text) { return "'" + text + std::string(100 - text.size(), ' ') + "'"; }

class ParameterCaseTmd : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    partmd_reset();
    testing::build_sample_model();
    testing::allocate_sample_conductors();
    JOBINF.JobName = "SAMPLE";
    JOBINF.JobDate = "13-DEC-2026";
    JOBINF.JobTime = "22:30:00";
    GLOC.PARNAM = "ORIGINAL";
    GLOI.MODEL = 1;
    unit_capture(6);
  }
  void TearDown() override {
    std::int32_t status = 0;
    tmdclosefile(kTmdParameterCaseSlot, status);
    partmd_reset();
    testing::reset_run_state();
  }
  // One output of case `ncase` titled `title` at time t, thermal node 2 at
  // 100 + t.
  static void output(std::int32_t ncase, const char* title, double t, std::string_view entities = "NODES(T)") {
    GLOC.PARNAM = title;
    GLOR.TIMEN = t;
    gar_thermalnodetemps(2) = 100 + t;
    PARTMD(entities, ncase == 0 ? "SAMPLE_PAR0000_ORIGINAL" : "SAMPLE_PAR0001_Cold-case", ncase);
  }
};

// Outputs of one case with increasing times share its file; a time that does
// not increase starts .TMD2, then .TMD3; the next case starts its own file,
// and a call for an earlier case number continues the current file.
TEST_F(ParameterCaseTmd, EachCaseAndEachRestartOfItsTimeGetsAFile) {
  testing::ScratchDir dir("partmd_files");
  output(0, "ORIGINAL", 0.0);
  output(0, "ORIGINAL", 10.0);
  output(0, "ORIGINAL", 10.0);
  output(0, "ORIGINAL", 5.0);
  output(0, "ORIGINAL", 7.0);
  output(1, "Cold case", 20.0);
  output(1, "Cold case", 30.0);
  output(0, "Cold case", 0.0);
  std::int32_t status = 0;
  tmdclosefile(kTmdParameterCaseSlot, status);
  EXPECT_EQ(unit_captured(6), "");
  const std::string original = description("Parameter case 0 ORIGINAL");
  EXPECT_EQ(read_back("SAMPLE_PAR0000_ORIGINAL.TMD SAMPLE_PAR0000_ORIGINAL.TMD2 SAMPLE_PAR0000_ORIGINAL.TMD3 "
                      "SAMPLE_PAR0001_Cold-case.TMD"),
            "[0.0, 10.0] " + original + " 8 3 110.0\n" +         //
                "[10.0] " + original + " 8 3 110.0\n" +          //
                "[5.0, 7.0] " + original + " 8 3 107.0\n" +      //
                "[20.0, 30.0, 0.0] " + description("Parameter case 1 Cold case") + " 8 3 100.0\n");
  EXPECT_FALSE(std::filesystem::exists("SAMPLE_PAR0001_Cold-case.TMD2"));
}

// The first file of a run is the one of its first output's case, whatever the
// case number; the description carries the number and the whole title.
TEST_F(ParameterCaseTmd, TheFirstOutputOfARunCreatesItsCaseFile) {
  testing::ScratchDir dir("partmd_first");
  GLOC.PARNAM = "MYCASE";
  GLOR.TIMEN = 0.0;
  PARTMD(" ", "SAMPLE_PAR0003_MYCASE", 3);
  std::int32_t status = 0;
  tmdclosefile(kTmdParameterCaseSlot, status);
  EXPECT_EQ(unit_captured(6), "");
  EXPECT_EQ(read_back("SAMPLE_PAR0003_MYCASE.TMD"), "[0.0] " + description("Parameter case 3 MYCASE") + " 8 3 0.0\n");
}

// An entity the parse refuses is reported and the record is still written
// with what it accepted.
TEST_F(ParameterCaseTmd, AFaultyEntityTextStillWritesTheRecord) {
  testing::ScratchDir dir("partmd_entities");
  output(0, "ORIGINAL", 0.0, "NODES(T, NOSUCH)");
  std::int32_t status = 0;
  tmdclosefile(kTmdParameterCaseSlot, status);
  const std::string printed = unit_captured(6);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed);
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_TRUE(boxes[0].shows("ParTmd")) << printed;
  EXPECT_EQ(read_back("SAMPLE_PAR0000_ORIGINAL.TMD"),
            "[0.0] " + description("Parameter case 0 ORIGINAL") + " 8 3 100.0\n");
}

// A file that cannot be created ends the run with a FATAL ERROR naming the
// file, the system's error and the case.
TEST_F(ParameterCaseTmd, AFileThatCannotBeCreatedEndsTheRun) {
  testing::ScratchDir dir("partmd_fatal");
  GLOC.PARNAM = "Cold case";
  GLOR.TIMEN = 0.0;
  EXPECT_EQ(testing::exit_code_of([] { PARTMD(" ", "nowhere/SAMPLE_PAR0001_Cold-case", 1); }), 1);
  const std::string printed = unit_captured(6);
  testing::expect_one_box(printed,
                          "Failed to open file nowhere/SAMPLE_PAR0001_Cold-case.TMD@Writing thermal model data (TMD)"
                          " for parameter case@I/O error 2: No such file or directory@Running parameter case 1: Cold case",
                          "FATAL ERROR", "(ParTmdBase,   2)");
}

// A record the file has no room for ends the run before any of it is
// written: the file opens with the records before it, as they were written.
TEST_F(ParameterCaseTmd, ARecordWithoutRoomLeavesTheRecordsBeforeIt) {
  testing::ScratchDir dir("partmd_no_room");
  output(0, "ORIGINAL", 0.0);
  output(0, "ORIGINAL", 10.0);
  const auto size = std::filesystem::file_size("SAMPLE_PAR0000_ORIGINAL.TMD");
  int code = 0;
  {
    const testing::FileSizeLimit limit(size + 1024);
    code = testing::exit_code_of([] { output(0, "ORIGINAL", 20.0); });
  }
  EXPECT_EQ(code, 1);
  testing::expect_one_box(unit_captured(6),
                          "Failed writing to file SAMPLE_PAR0000_ORIGINAL.TMD@Writing thermal model data (TMD) for"
                          " parameter case@I/O error 27: File too largeThe file keeps the records written before"
                          " this one@Running parameter case 0: ORIGINAL",
                          "FATAL ERROR", "(ParTmdBase,   4)");
  EXPECT_EQ(read_back("SAMPLE_PAR0000_ORIGINAL.TMD"), "[0.0, 10.0] " + description("Parameter case 0 ORIGINAL") +
                                                          " 8 3 110.0\n");
}

// A record whose conductors are no longer those of the case's file (a node
// the model code tied during the case, so that its conductors leave the
// lists and others take their rows) ends the run, says why, and leaves the
// file with the records before it.
TEST_F(ParameterCaseTmd, ARecordThatDoesNotFitEndsTheRunAndKeepsTheFile) {
  testing::ScratchDir dir("partmd_misfit");
  output(0, "ORIGINAL", 0.0, "NODES(T), CONDUCTORS(GL)");
  output(0, "ORIGINAL", 10.0, "NODES(T), CONDUCTORS(GL)");
  gar_thermalnodestatuses(2) = "C";
  EXPECT_EQ(testing::exit_code_of([] { output(0, "ORIGINAL", 20.0, "NODES(T), CONDUCTORS(GL)"); }), 1);
  testing::expect_one_box(unit_captured(6),
                          "Failed writing to file SAMPLE_PAR0000_ORIGINAL.TMD@Writing thermal model data (TMD) for"
                          " parameter case@Nodes, entities or conductors differ from those the file was created"
                          " withThe file keeps the records written before this one@Running parameter case 0: ORIGINAL",
                          "FATAL ERROR", "(ParTmdBase,   4)");
  EXPECT_EQ(read_back("SAMPLE_PAR0000_ORIGINAL.TMD"), "[0.0, 10.0] " + description("Parameter case 0 ORIGINAL") +
                                                          " 8 3 110.0\n");
}

}  // namespace
}  // namespace tna
