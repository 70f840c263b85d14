// GFF files of parameter cases written by whole runs: the base case's file
// equals the hand-written file, each case writes its own, a second solution
// in one EXECUTION starts a numbered file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/gff_writer.h"
#include "params/case_outputs.h"
#include "platform/clock.h"
#include "platform/units.h"
#include "run/startup.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "case_runs.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> golden() {
  return testing::lines_of(testing::read_file(std::string(TNA_TEST_DATA) + "/gff_heatpipe_original.gff"));
}
std::vector<std::string> file(const std::string& name) { return testing::lines_of(testing::read_file(name)); }

class CaseGffRuns : public testing::CaseRuns {
 protected:
  void SetUp() override { prepare(*testing::bundled_model("hotplate")); }
};

TEST_F(CaseGffRuns, EveryCaseWritesItsOwnFileFromItsBaseName) {
  par_file("$PARAMETERS,GFF_ENTITIES=''\n!FINAL = 'Cold case'\n!FINAL = 'Wide'\nCHANGE FORMAT = '1PE13.6'\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF"), golden());
  std::vector<std::string> cold = golden();
  cold[4] = "Description: Parameter case    1 Cold case";
  EXPECT_EQ(file("HEATPIPE_PAR0001_Cold-case.GFF"), cold);
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0000_ORIGINAL.GFF2"));
  // The real format the case sets; zero stays short.
  const std::vector<std::string> wide = file("HEATPIPE_PAR0002_Wide.GFF");
  ASSERT_EQ(wide.size(), 84u);
  EXPECT_EQ(wide[78],
            "1 0.000000E+00 1 1 1 \"HOT PLATE\" 5.000000E+01 1.000000E+03 0.0 0.0 5.500000E+01 5.000000E+00 0.0 0.0 "
            "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0");
}

TEST_F(CaseGffRuns, ASecondSolutionAtTheSameTimeStartsANumberedFile) {
  par_file("$PARAMETERS,GFF_ENTITIES=''\n");
  testing::test_blocks().execution = [] {
    SOLVFM();
    SOLVFM();
  };
  EXPECT_EQ(run(), 1);  // the .PAR file holds no case: its read failure ends the run
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF"), golden());
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF2"), golden());
}

TEST_F(CaseGffRuns, OutputsFromTheOtherBlockWriteNothing) {
  par_file("$PARAMETERS,GFF_ENTITIES='',OUTPUT_FROM=VARIABLES2\n!FINAL\n");
  testing::test_blocks().variables2 = nullptr;  // output calls from OUTPUTS only
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0000_ORIGINAL.GFF"));
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0001.GFF"));
}

}  // namespace
}  // namespace tna
