#include <gtest/gtest.h>

#include <hdf5.h>

#include <string>

#include "boundary/acd_solution.h"
#include "platform/units.h"
#include "support/acd_writer.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::AcdModelGroup;

class AcdSolutionManager : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override {
    acds_close();
    testing::reset_run_state();
  }
  static int open_run(std::string_view name) {
    return testing::exit_code_of([&] { acds_open(name); });
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  testing::ScratchDir dir{"acd_solution"};
};

TEST_F(AcdSolutionManager, TypeZeroFileOpensAndLoadsNothing) {
  AcdModelGroup root;
  root.submodels = {{"PANEL", AcdModelGroup{}}, {"BOOM", AcdModelGroup{}}};
  ASSERT_TRUE(testing::write_acd("RADIATOR_PANEL.acd", root));
  EXPECT_EQ(open_run("RADIATOR_PANEL  "), -1);
  acds_staticload();
  ACDDYU();
  EXPECT_EQ(printed(), "");
}

TEST_F(AcdSolutionManager, MissingFileIsFatal) {
  EXPECT_EQ(open_run("RADIATOR_PANEL"), 1);
  const std::string out = printed();
  EXPECT_NE(out.find("FATAL ERROR"), std::string::npos) << out;
  for (const char* piece : {"Problem............: Cannot open ACD file",
                            "Current action.....: Initialising ACD Solution Manager",
                            "Info...............: ACD file name: RADIATOR_PANEL.acd", "((acds)OpenFile,   2)"}) {
    EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
  }
}

TEST_F(AcdSolutionManager, CaseTypeOutsideZeroToFourStopsTheRun) {
  AcdModelGroup bad;
  bad.case_type = 5;
  AcdModelGroup root;
  root.submodels = {{"PANEL", bad}};
  ASSERT_TRUE(testing::write_acd("M.acd", root));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(open_run("M"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "(acds)SetMissionData\n");
}

// Heat loads and conductors over time are not applied by this manager yet:
// a file that holds them ends the run instead of running without them.
TEST_F(AcdSolutionManager, FileWithHeatLoadsIsRefusedUntilTheyCanBeApplied) {
  AcdModelGroup root;
  root.case_type = 1;
  ASSERT_TRUE(testing::write_acd("M.acd", root));
  EXPECT_EQ(open_run("M"), 1);
  EXPECT_NE(printed().find("ACD analysis case type 1 is not supported"), std::string::npos) << printed();
}

TEST_F(AcdSolutionManager, FileWithoutMissionIsFatal) {
  // An HDF5 file without the Mission group.
  hid_t file = H5Fcreate("N.acd", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  H5Fclose(file);
  EXPECT_EQ(open_run("N"), 1);
  EXPECT_NE(printed().find("Cannot read ACD analysis case type"), std::string::npos) << printed();
}

}  // namespace
}  // namespace tna
