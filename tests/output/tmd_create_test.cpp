#include "output/tmd_create.h"

#include <gtest/gtest.h>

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

constexpr const char* kSampleEntities = "NODES(T, C, QI, FE, P, L, FT, HEATFLUX, ZONE, MATERIAL), CONDUCTORS(GL, GR, GF, M)";

// The standard output of a command.
std::string output_of(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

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

}  // namespace
}  // namespace tna
