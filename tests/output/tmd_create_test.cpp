#include "output/tmd_create.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "output/tmd_conductor_lists.h"
#include "output/tmd_layout.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "output/tmd_fixture.h"
#include "platform/hdf5_handles.h"
#include "platform/units.h"
#include "store/model_sizes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::build_sample_model;
using testing::create_file;

constexpr const char* kSampleEntities =
    "NODES(T, C, QI, FE, P, L, FT, HEATFLUX, ZONE, MATERIAL), CONDUCTORS(GL, GR, GF, M)";

using testing::output_of;

// The header dump without what depends on the deflate library's output: the
// stored sizes and compression ratios of chunked datasets.
std::string header_dump(const std::string& file) {
  const std::string dump = output_of("h5dump -H -p " + file);
  return std::regex_replace(dump, std::regex(R"(SIZE \d+ \([0-9.]+:1 COMPRESSION\))"), "SIZE *");
}

class TmdFile : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_run_state(); }
  void TearDown() override { testing::reset_run_state(); }
};

// Every group, attribute and dataset of a file with nodes of both kinds,
// user entities of the three kinds and conductors of every kind listed, as
// Debian's h5dump shows them: types (blank-padded strings), shapes, maximum
// shapes, chunks, deflate level 1 and fill time.
TEST_F(TmdFile, HeaderDumpShowsTheFileLayout) {
  testing::ScratchDir dir("tmd_header");
  build_sample_model();
  ASSERT_EQ(create_file("SAMPLE.TMD", kSampleEntities), 0);
  const std::string dump = header_dump("SAMPLE.TMD");
  const std::string golden = testing::read_file(std::string(TNA_TEST_DATA) + "/tmd_sample_header.txt");
  EXPECT_EQ(dump, golden);
  if (dump != golden) {
    // The dump as it came, beside the scratch folder, for a diff.
    std::ofstream(std::filesystem::temp_directory_path() / "tmd_sample_header.actual") << dump;
  }
}

// The same file read back by h5py, from a script that knows only the layout.
TEST_F(TmdFile, H5pyReadsNodesConductorsAndModels) {
  testing::ScratchDir dir("tmd_h5py");
  build_sample_model();
  ASSERT_EQ(create_file("SAMPLE.TMD", kSampleEntities), 0);
  const std::string script = std::string(TNA_TEST_DATA) + "/../output/tmd_check.py";
  const std::string out = output_of("/usr/bin/python3 " + script + " SAMPLE.TMD 2>&1; echo exit=$?");
  EXPECT_NE(out.find("exit=0"), std::string::npos) << out;
}


// The paths of every group and dataset of a file, sorted.
std::vector<std::string> objects_of(const std::string& file) {
  std::vector<std::string> names;
  const H5File f(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
  H5Ovisit(
      f.get(), H5_INDEX_NAME, H5_ITER_INC,
      [](hid_t, const char* name, const H5O_info_t*, void* data) -> herr_t {
        if (std::string(name) != ".") static_cast<std::vector<std::string>*>(data)->push_back(name);
        return 0;
      },
      &names);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<hsize_t> chunk_of(const std::string& file, const std::string& dataset) {
  const H5File f(H5Fopen(file.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT));
  const H5DataSet d(H5Dopen2(f.get(), dataset.c_str(), H5P_DEFAULT));
  const H5PropertyList create(H5Dget_create_plist(d.get()));
  hsize_t dims[3] = {0, 0, 0};
  const int rank = H5Pget_chunk(create.get(), 3, dims);
  return std::vector<hsize_t>(dims, dims + (rank > 0 ? rank : 0));
}

// Which objects a request makes: lists only with rows, column lists only
// with columns, record datasets only beside their lists.
TEST_F(TmdFile, ObjectsExistOnlyWhenTheRequestSelectsThem) {
  testing::ScratchDir dir("tmd_objects");
  build_sample_model();
  const std::string A = "AnalysisSet1", D = "AnalysisSet1/DataGroup1";
  const std::vector<std::string> always = {A, D, A + "/models", D + "/times"};
  struct Case {
    std::string entities, nodesel;
    std::vector<std::string> more;
  };
  const std::vector<Case> cases = {
      {"CONSTANTS", "", {}},
      {"CONDUCTORS(GV)", "", {}},
      {"CONDUCTORS(GP)", "", {A + "/conductorsM_GP", D + "/conductorDataGP"}},
      // Nodes requested, none selected.
      {"NODES(T), CONDUCTORS(GL)", "NO SUCH LABEL", {}},
      // No real column; user integer entities defined but not selected.
      {"NODES(L)",
       "",
       {A + "/thermalNodes", A + "/thermalNodesStringAttributes", A + "/fluidNodes", A + "/fluidNodesStringAttributes",
        D + "/thermalNodesStringData", D + "/fluidNodesStringData"}},
      // A column of the thermal list only.
      {"NODES(QS)",
       "",
       {A + "/thermalNodes", A + "/thermalNodesRealAttributes", A + "/thermalNodesStringAttributes",
        A + "/fluidNodes", A + "/fluidNodesStringAttributes", D + "/thermalNodesRealData",
        D + "/thermalNodesStringData", D + "/fluidNodesStringData"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(create_file("CASE.TMD", c.entities, 1, c.nodesel), 0) << c.entities;
    std::vector<std::string> expected = always;
    expected.insert(expected.end(), c.more.begin(), c.more.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(objects_of("CASE.TMD"), expected) << c.entities;
  }
  // The last file: the integer list lengths were set to 0.
  EXPECT_EQ(tmd_slot(1).numintegerthermalattributes, 0);
  EXPECT_EQ(tmd_slot(1).numrealfluidattributes, 0);
  EXPECT_EQ(tmd_slot(1).numrealthermalattributes, 1);
}

// Along the node axis a chunk holds at most 1000 rows.
TEST_F(TmdFile, ChunksHoldAtMostAThousandRows) {
  testing::ScratchDir dir("tmd_chunks");
  for (const std::int32_t n : {1000, 1001}) {
    testing::reset_run_state();
    testing::ModelBuilder b;
    b.submodel("BIG", 0).thermal_nodes(1, n);
    b.build();
    testing::TmdNetwork network;
    network.build();
    ASSERT_EQ(create_file("BIG.TMD", "NODES(T, C)"), 0);
    const hsize_t rows = n > 1000 ? 1000 : static_cast<hsize_t>(n);
    EXPECT_EQ(chunk_of("BIG.TMD", "AnalysisSet1/thermalNodes"), (std::vector<hsize_t>{rows, 2}));
    EXPECT_EQ(chunk_of("BIG.TMD", "AnalysisSet1/DataGroup1/thermalNodesRealData"),
              (std::vector<hsize_t>{10, rows, 2}));
  }
}

TEST_F(TmdFile, CreationFailuresReturnTheirStatusAndLeaveTheSlotFree) {
  testing::ScratchDir dir("tmd_failures");
  build_sample_model();
  std::int32_t status = 0;
  H5E_auto2_t report = nullptr;
  void* report_data = nullptr;
  H5Eget_auto2(H5E_DEFAULT, &report, &report_data);
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);  // the error stack is expected
  tmdcreatefile("no/such/folder/X.TMD", 1, status);
  H5Eset_auto2(H5E_DEFAULT, report, report_data);
  EXPECT_NE(status, 0);
  EXPECT_EQ(tmd_slot(1).fileid, -1);
  for (const std::int32_t slot : {0, 101}) {
    status = 0;
    tmdcreatefile("X.TMD", slot, status);
    EXPECT_EQ(status, -1);
  }
  // The name is used without its trailing blanks.
  tmdcreatefile("BLANKS.TMD    ", 100, status);
  EXPECT_EQ(status, 0);
  tmdclosefile(100, status);
  EXPECT_TRUE(std::filesystem::exists("BLANKS.TMD"));
}

}  // namespace
}  // namespace tna
