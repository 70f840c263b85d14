// The whole-run-time reset and what HDF5 holds after it.
#include "params/runtime_reset.h"

#include <gtest/gtest.h>
#include <hdf5.h>

#include <filesystem>
#include <string>

#include "platform/hdf5_handles.h"

namespace tna {
namespace {

// A file with a group holding a dataset with an attribute, all of them left
// open as a routine stopped half-way leaves them.
struct OpenObjects {
  hid_t file, group, dataset, attribute;
};

OpenObjects leave_open(const std::string& path) {
  OpenObjects o{};
  o.file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  o.group = H5Gcreate2(o.file, "G", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  const hsize_t n = 3;
  const hid_t space = H5Screate_simple(1, &n, nullptr);
  o.dataset = H5Dcreate2(o.group, "D", H5T_NATIVE_DOUBLE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  o.attribute = H5Acreate2(o.dataset, "A", H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT);
  H5Sclose(space);
  return o;
}

TEST(RuntimeReset, ClosesWhatARoutineLeftOpenAndKeepsTheLibraryUp) {
  const std::string path = (std::filesystem::temp_directory_path() / "runtime_reset_test.h5").string();
  // A property list made before: the library's own close would invalidate it.
  const hid_t kept = H5Pcreate(H5P_FILE_ACCESS);
  const OpenObjects o = leave_open(path);
  ASSERT_GE(o.attribute, 0);
  ASSERT_TRUE(hdf5_holds_objects());

  reset_runtime_state();

  EXPECT_FALSE(hdf5_holds_objects());
  for (hid_t id : {o.file, o.group, o.dataset, o.attribute}) EXPECT_LE(H5Iis_valid(id), 0) << id;
  EXPECT_GT(H5Iis_valid(kept), 0);
  // The file was closed whole: it opens again, with what was written.
  const hid_t again = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  ASSERT_GE(again, 0);
  EXPECT_GT(H5Lexists(again, "G/D", H5P_DEFAULT), 0);
  H5Fclose(again);
  H5Pclose(kept);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace tna
