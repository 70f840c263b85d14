// Owned HDF5 identifiers: a file, group, dataset, dataspace, datatype,
// attribute or property list that closes itself with its own close routine
// when its owner goes out of scope, on every path. Status values of HDF5
// calls become the 32-bit statuses the run-time passes around.
#pragma once

#include <hdf5.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/hdf5_errors.h"
#include "platform/units.h"

namespace tna {

template <herr_t (*Close)(hid_t)>
class H5Owned {
 public:
  H5Owned() = default;
  explicit H5Owned(hid_t id) : id_(id) {}
  H5Owned(const H5Owned&) = delete;
  H5Owned& operator=(const H5Owned&) = delete;
  H5Owned(H5Owned&& other) noexcept : id_(other.release()) {}
  H5Owned& operator=(H5Owned&& other) noexcept {
    if (this != &other) {
      close();
      id_ = other.release();
    }
    return *this;
  }
  ~H5Owned() { close(); }

  hid_t get() const { return id_; }
  bool valid() const { return id_ >= 0; }
  // Hands the identifier over to the caller, who closes it.
  hid_t release() { return std::exchange(id_, H5I_INVALID_HID); }
  // Closes the object now: the close routine's status, 0 when nothing was
  // open (or the library, closed at the end of a run, closed it already).
  herr_t close() {
    const hid_t id = release();
    return id >= 0 && H5Iis_valid(id) > 0 ? Close(id) : 0;
  }

 private:
  hid_t id_ = H5I_INVALID_HID;
};

using H5File = H5Owned<H5Fclose>;
using H5Group = H5Owned<H5Gclose>;
using H5DataSet = H5Owned<H5Dclose>;
using H5Space = H5Owned<H5Sclose>;
using H5Type = H5Owned<H5Tclose>;
using H5Attribute = H5Owned<H5Aclose>;
using H5PropertyList = H5Owned<H5Pclose>;

// A transfer property list for reading `elements` elements of dataset as
// mem_type: its conversion buffer holds just those elements (at most the
// library's default 1 MiB). The library allocates and clears the whole
// buffer for every read that converts, so reads of a few rows with the
// default list spend their time clearing memory. Holds the default list
// (H5P_DEFAULT) when a size cannot be found.
inline H5PropertyList transfer_for(hid_t dataset, hid_t mem_type, hsize_t elements) {
  constexpr hsize_t kDefault = 1024 * 1024;
  const hid_t stored = H5Dget_type(dataset);
  const std::size_t file_size = stored >= 0 ? H5Tget_size(stored) : 0;
  if (stored >= 0) H5Tclose(stored);
  const std::size_t element = std::max(file_size, H5Tget_size(mem_type));
  if (file_size == 0 || element == 0) return H5PropertyList(H5P_DEFAULT);
  const hsize_t size = std::max<hsize_t>(element, std::min<hsize_t>(kDefault, elements * element));
  if (size >= kDefault) return H5PropertyList(H5P_DEFAULT);
  H5PropertyList list(H5Pcreate(H5P_DATASET_XFER));
  if (!list.valid() || H5Pset_buffer(list.get(), size, nullptr, nullptr) < 0) return H5PropertyList(H5P_DEFAULT);
  return list;
}

// Starts the HDF5 library with its automatic error printing off: every
// failed call is reported by its caller, in a box that names the file, and
// the library's own error stack would only repeat it on standard error. A
// library closed and started again prints again, so each start says so.
inline herr_t hdf5_start() {
  const herr_t opened = H5open();
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  return opened;
}

// Opens an existing HDF5 file read-only: the file's identifier, negative when
// it cannot be opened. A file that is not of a kind to read is not opened at
// all (an HDF5 open of a named pipe waits for ever); refused then holds
// file_use_refusal's status, else 0.
inline hid_t hdf5_open_input(const std::string& name, int& refused) {
  refused = file_use_refusal(name, FileUse::Read);
  return refused == 0 ? H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT) : H5I_INVALID_HID;
}

// Creates an HDF5 file, emptying one of that name: the file's identifier,
// negative when it cannot be created. What the library began of a file it
// could not create (a full disk, a file-size limit) is no HDF5 file: the
// regular file the name reaches (through a link, the file it points to; the
// link stays) is removed when it was not there before or the create emptied
// it, and removed := true. Anything else stays: a file the create did not
// reach, what is not a regular file.
inline hid_t hdf5_create_output(const std::string& name, hid_t access, bool& removed) {
  removed = false;
  struct stat before {};
  const bool existed = ::stat(name.c_str(), &before) == 0;
  const hid_t file = H5Fcreate(name.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
  if (file >= 0) return file;
  const std::string written = file_reached(name);
  struct stat after {};
  if (written.empty() || ::lstat(written.c_str(), &after) != 0 || !S_ISREG(after.st_mode)) return file;
  const bool same = existed && before.st_dev == after.st_dev && before.st_ino == after.st_ino;
  const bool emptied = same && S_ISREG(before.st_mode) && before.st_size > 0 && after.st_size == 0;
  if (!existed || emptied) removed = file_remove(written) == 0;
  return file;
}

// Whether HDF5 still holds a file, or an object of one. Closing the library
// when it holds nothing gains nothing, and starting it again costs more than
// reading a small file.
inline bool hdf5_holds_objects() { return H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL) != 0; }

// Closes every object and file HDF5 still holds, objects before their files,
// and leaves the library up: for a reset after a routine that was stopped
// with objects open. Closing the library instead would do the same at the
// cost of starting it again.
inline void hdf5_close_objects() {
  const auto close_all = [](unsigned type, herr_t (*close)(hid_t)) {
    const ssize_t count = H5Fget_obj_count(H5F_OBJ_ALL, type);
    if (count <= 0) return;
    std::vector<hid_t> ids(static_cast<std::size_t>(count));
    const ssize_t got = H5Fget_obj_ids(H5F_OBJ_ALL, type, ids.size(), ids.data());
    for (ssize_t i = 0; i < got && i < count; ++i) {
      if (H5Iis_valid(ids[static_cast<std::size_t>(i)]) > 0) close(ids[static_cast<std::size_t>(i)]);
    }
  };
  close_all(H5F_OBJ_ATTR, H5Aclose);
  close_all(H5F_OBJ_DATASET, H5Dclose);
  close_all(H5F_OBJ_GROUP, H5Gclose);
  close_all(H5F_OBJ_DATATYPE, H5Tclose);
  close_all(H5F_OBJ_FILE, H5Fclose);
}

// While alive, HDF5 prints no error stack: for calls whose failure the
// caller reports itself.
class H5QuietErrors {
 public:
  H5QuietErrors() {
    H5Eget_auto2(H5E_DEFAULT, &report_, &data_);
    H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  }
  H5QuietErrors(const H5QuietErrors&) = delete;
  H5QuietErrors& operator=(const H5QuietErrors&) = delete;
  ~H5QuietErrors() { H5Eset_auto2(H5E_DEFAULT, report_, data_); }

 private:
  H5E_auto2_t report_ = nullptr;
  void* data_ = nullptr;
};

// The status of an HDF5 call as a 32-bit status: 0 for success (any
// non-negative result), the call's own negative value otherwise (-1 when it
// does not fit). A failure's system error is noted (hdf5_failure_errno).
inline std::int32_t hdf5_status(std::int64_t result) {
  if (result >= 0) return 0;
  hdf5_note_failure();
  return result >= std::numeric_limits<std::int32_t>::min() ? static_cast<std::int32_t>(result) : -1;
}

}  // namespace tna
