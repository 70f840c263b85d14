#include "output/tmd_load.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/tmd_fixture.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

class Loadt : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    testing::build_sample_model();
    unit_capture(6);
  }
  void TearDown() override { testing::reset_run_state(); }

  // The fixture files of the committed h5py script, in the scratch folder.
  static void write_fixtures() {
    const std::string script = std::string(TNA_TEST_DATA) + "/../output/tmd_loadt_fixture.py";
    ASSERT_EQ(std::system(("/usr/bin/python3 " + script + " .").c_str()), 0);
  }

  static std::vector<double> thermal() {
    std::vector<double> t;
    for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) t.push_back(gar_thermalnodetemps(i));
    return t;
  }
  static std::vector<double> fluid() {
    std::vector<double> t;
    for (std::int32_t f = 1; f <= FLAGS.NumFluidNodes; ++f) t.push_back(gar_fluidnodetemps(f));
    return t;
  }
};

// The file's main model is named differently; its submodels match by their
// paths below it. Temperatures come from the column named Temperature.
TEST_F(Loadt, TimesBetweenAndOutsideTheStoredOnesInterpolateOrTakeTheEnds) {
  testing::ScratchDir dir("loadt_times");
  write_fixtures();
  struct Case {
    double time;
    double thermal_base, fluid_base;  // T = base + internal index
  };
  for (const Case& c : std::vector<Case>{{5.0, 150.0, 55.0}, {-1.0, 100.0, 50.0}, {10.0, 200.0, 60.0},
                                         {99.0, 200.0, 60.0}, {2.5, 125.0, 52.5}}) {
    LOADT("LOADT.TMD", c.time, 1);
    std::vector<double> t, f;
    for (std::int32_t i = 1; i <= 8; ++i) t.push_back(c.thermal_base + i);
    for (std::int32_t i = 9; i <= 11; ++i) f.push_back(c.fluid_base + i);
    EXPECT_EQ(thermal(), t) << c.time;
    EXPECT_EQ(fluid(), f) << c.time;
  }
  EXPECT_EQ(unit_captured(6), "");
}

TEST_F(Loadt, ASubmodelRangeSetsOnlyItsNodes) {
  testing::ScratchDir dir("loadt_range");
  write_fixtures();
  LOADT("LOADT.TMD", 10.0, -1);  // the main model's own nodes
  EXPECT_EQ(thermal(), (std::vector<double>{201, 202, 203, 204, 205, 0, 0, 0}));
  EXPECT_EQ(fluid(), (std::vector<double>{69, 70, 0}));
  LOADT("LOADT.TMD", 0.0, 2);  // PANEL and CARD below it
  EXPECT_EQ(thermal(), (std::vector<double>{201, 202, 203, 204, 205, 106, 107, 108}));
  EXPECT_EQ(fluid(), (std::vector<double>{69, 70, 61}));
}

TEST_F(Loadt, FaultsAreFatalAndNameTheFile) {
  testing::ScratchDir dir("loadt_faults");
  write_fixtures();
  struct Case {
    std::string path, text, reference;
  };
  const std::string long_path(501, 'P');
  const std::vector<Case> cases = {
      {long_path, "Supplied file path is too long (limit is 500 characters)Reading TMD fileTMD file name: " +
                      long_path.substr(0, 500), "(tmdl_open"},
      {"NONE.TMD", "Cannot open TMD fileReading TMD fileTMD file name: NONE.TMD", "(tmdl_open"},
      {"NOTEMP.TMD", "No temperatures in AnalysisSet1/thermalNodesRealAttributes of TMD fileReading TMD file",
       "(tmdl_loadtemperatures"},
      {"NODATA.TMD",
       "Cannot find AnalysisSet1/DataGroup1/thermalNodesRealData dataset in TMD fileReading TMD fileTMD file name: "
       "NODATA.TMD",
       "((tmdl)OpenDataset"},
      // A parent row that is not an earlier row would send the walk up the
      // parents round a circle.
      {"SELFPARENT.TMD",
       "Cannot process AnalysisSet1/models dataset in TMD fileReading TMD fileTMD file name: SELFPARENT.TMD",
       "((tmdl)OpenDataset"},
      {"CYCLEPARENT.TMD",
       "Cannot process AnalysisSet1/models dataset in TMD fileReading TMD fileTMD file name: CYCLEPARENT.TMD",
       "((tmdl)OpenDataset"},
      // Times that are not numbers or do not grow pick no sound plane.
      {"NANTIMES.TMD",
       "Cannot process AnalysisSet1/DataGroup1/times dataset in TMD fileReading TMD fileTMD file name: NANTIMES.TMD",
       "((tmdl)OpenDataset"},
      {"FLATTIMES.TMD",
       "Cannot process AnalysisSet1/DataGroup1/times dataset in TMD fileReading TMD fileTMD file name: FLATTIMES.TMD",
       "((tmdl)OpenDataset"},
  };
  for (const Case& c : cases) {
    unit_capture(6);
    EXPECT_EQ(testing::exit_code_of([&] { LOADT(c.path, 0.0, 1); }), 1) << c.path;
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(unit_captured(6));
    ASSERT_EQ(boxes.size(), 1u) << c.path;
    EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
    EXPECT_TRUE(boxes[0].shows(c.text)) << boxes[0].text();
    EXPECT_EQ(boxes[0].reference.substr(0, c.reference.size()), c.reference);
  }
  // Nothing was loaded from the faulty files.
  EXPECT_EQ(thermal(), std::vector<double>(8, 0.0));
}

// A time that is not a number would pick the first plane: it is refused
// with a FAILURE naming it, the run goes on and no temperature moves.
TEST_F(Loadt, ATimeThatIsNotANumberLoadsNothing) {
  testing::ScratchDir dir("loadt_time");
  write_fixtures();
  const struct {
    double time;
    std::string shown;
  } cases[] = {{std::nan(""), "nan"}, {undefined_real(), "undefined"}, {HUGE_VAL, "inf"}, {-HUGE_VAL, "-inf"}};
  for (const auto& c : cases) {
    gar_thermalnodetemps.fill(-7.0);
    gar_fluidnodetemps.fill(-7.0);
    unit_capture(6);
    EXPECT_EQ(testing::exit_code_of([&] { LOADT("LOADT.TMD", c.time, 1); }), -1) << c.shown;
    EXPECT_EQ(thermal(), std::vector<double>(8, -7.0)) << c.shown;
    EXPECT_EQ(fluid(), std::vector<double>(3, -7.0)) << c.shown;
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(unit_captured(6));
    ASSERT_EQ(boxes.size(), 1u) << c.shown;
    EXPECT_EQ(boxes[0].banner, "FAILURE");
    EXPECT_TRUE(boxes[0].shows("LOADT: Time is not a numberTemperatures not loadedTime: " + c.shown +
                               "TMD file name: LOADT.TMD"))
        << boxes[0].text();
    EXPECT_EQ(boxes[0].reference, "(LOADT,   1)");
  }
}

// A model MAIN with submodels SUB, SUB:INNER and OTHER (internal order MAIN 1,
// SUB 1, SUB 4, INNER 7, OTHER 1); the file's values are 10 x its model row +
// the user number.
TEST_F(Loadt, SubmodelsAreFoundWhateverTheirOrderInTheFile) {
  testing::reset_run_state();
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 1);
  b.submodel("SUB", 1).thermal_nodes(1, 1).thermal_nodes(4, 4);
  b.submodel("INNER", 2).thermal_nodes(7, 7);
  b.submodel("OTHER", 1).thermal_nodes(1, 1);
  b.build();
  testing::ScratchDir dir("loadt_order");
  write_fixtures();
  struct Case {
    std::string file;
    std::vector<double> thermal;
  };
  const std::vector<Case> cases = {
      // Rows ROOT, OTHER, SUB, INNER: every node is set.
      {"REORDERED.TMD", {11, 31, 34, 47, 21}},
      // Rows in the model's order, SUB's nodes 4 then 1: within a submodel
      // only nodes in the model's order are found, as before.
      {"MODELORDER.TMD", {11, 0, 24, 37, 41}},
  };
  for (const Case& c : cases) {
    gar_thermalnodetemps.fill(0.0);
    LOADT(c.file, 0.0, 1);
    EXPECT_EQ(thermal(), c.thermal) << c.file;
  }
  EXPECT_EQ(unit_captured(6), "");
}

// Nodes the reader cannot place in one forward pass, submodels whose path
// differs in case and node kinds the file lacks are left as they are.
TEST_F(Loadt, UnmatchedNodesKeepTheirTemperatures) {
  testing::ScratchDir dir("loadt_unmatched");
  write_fixtures();
  struct Case {
    std::string file;
    std::vector<double> thermal, fluid;
  };
  const std::vector<Case> cases = {
      // PANEL's nodes 2 then 1: only the first of them is set.
      {"DESCENDING.TMD", {201, 202, 203, 204, 205, 0, 207, 208}, {69, 70, 71}},
      {"LOWER.TMD", {201, 202, 203, 204, 205, 0, 0, 0}, {69, 70, 0}},
      {"NOFLUID.TMD", {201, 202, 203, 204, 205, 206, 207, 208}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    gar_thermalnodetemps.fill(0.0);
    gar_fluidnodetemps.fill(0.0);
    LOADT(c.file, 10.0, 1);
    EXPECT_EQ(thermal(), c.thermal) << c.file;
    EXPECT_EQ(fluid(), c.fluid) << c.file;
  }
  EXPECT_EQ(unit_captured(6), "");
}

}  // namespace
}  // namespace tna
