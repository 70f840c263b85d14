// The ACD dataset readers and the read failure of the ACD routines. A reader
// selects the leading part of one dataset (a time row, the first n values,
// one member of the first n records) and reads it into the caller's buffer;
// the file's dataspace is checked for its rank before a selection is made.
// Reads the open ACD file; leaves only the count of row reads.
#include "boundary/acd_readers.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "boundary/acd_model_tree.h"
#include "platform/hdf5_handles.h"
#include "platform/process.h"
#include "store/messages.h"

namespace tna {
namespace {

std::int64_t row_reads = 0;

// Closes an HDF5 identifier of one kind when it goes out of scope.
template <herr_t (*Close)(hid_t)>
class Handle {
 public:
  explicit Handle(hid_t id = -1) : id_(id) {}
  ~Handle() {
    if (id_ >= 0) Close(id_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  hid_t get() const { return id_; }
  bool ok() const { return id_ >= 0; }

 private:
  hid_t id_;
};
using Space = Handle<H5Sclose>;
using Dataset = Handle<H5Dclose>;
using Type = Handle<H5Tclose>;

[[noreturn]] void dataset_failure(std::string_view routine, std::string_view path) {
  acd_read_failure(routine, "dataset", path);
}

// The file dataspace of dataset, which must have the given rank and at least
// `rows` elements in its first dimension.
hid_t file_space(hid_t dataset, int rank, hsize_t rows, std::string_view routine) {
  const hid_t space = H5Dget_space(dataset);
  hsize_t dims[H5S_MAX_RANK] = {};
  if (space < 0 || H5Sget_simple_extent_ndims(space) != rank || H5Sget_simple_extent_dims(space, dims, nullptr) != rank ||
      dims[0] < rows) {
    if (space >= 0) H5Sclose(space);
    dataset_failure(routine, acd_object_path(dataset));
  }
  return space;
}

// Reads the hyperslab start/count (rank entries) of dataset as mem_type into
// buffer, whose memory dataspace is `mem_rank` extents of count's tail.
void read_block(hid_t dataset, hid_t mem_type, int rank, const hsize_t* start, const hsize_t* count, void* buffer,
                std::string_view routine) {
  const Space file(file_space(dataset, rank, start[0] + count[0], routine));
  const Space memory(H5Screate_simple(rank, count, nullptr));
  hsize_t elements = 1;
  for (int k = 0; k < rank; ++k) elements *= count[k];
  const H5PropertyList transfer = transfer_for(dataset, mem_type, elements);
  if (!memory.ok() || H5Sselect_hyperslab(file.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(dataset, mem_type, memory.get(), file.get(), transfer.get(), buffer) < 0) {
    dataset_failure(routine, acd_object_path(dataset));
  }
}

hid_t open_dataset(hid_t location, std::string_view name, std::string_view routine) {
  const std::string n(name);
  const hid_t set = H5Dopen2(location, n.c_str(), H5P_DEFAULT);
  if (set < 0) dataset_failure(routine, acd_item_path(location, name));
  return set;
}

// The first n records of member `member` of a compound dataset through a
// memory type of that one member, so that only it is converted.
void read_member(hid_t location, std::string_view name, std::string_view member, hid_t member_type, std::int32_t n,
                 void* buffer, std::string_view routine) {
  const Dataset set(open_dataset(location, name, routine));
  const std::string m(member);
  // A member the file's records lack would leave the buffer as it was.
  const Type stored(H5Dget_type(set.get()));
  if (!stored.ok() || H5Tget_class(stored.get()) != H5T_COMPOUND || H5Tget_member_index(stored.get(), m.c_str()) < 0) {
    dataset_failure(routine, acd_item_path(location, name) + " member " + m);
  }
  const Type compound(H5Tcreate(H5T_COMPOUND, H5Tget_size(member_type)));
  if (!compound.ok() || H5Tinsert(compound.get(), m.c_str(), 0, member_type) < 0) {
    dataset_failure(routine, acd_item_path(location, name) + " member " + m);
  }
  const hsize_t start[1] = {0}, count[1] = {static_cast<hsize_t>(n)};
  const Space file(file_space(set.get(), 1, count[0], routine));
  const Space memory(H5Screate_simple(1, count, nullptr));
  const H5PropertyList transfer = transfer_for(set.get(), compound.get(), count[0]);
  if (!memory.ok() || H5Sselect_hyperslab(file.get(), H5S_SELECT_SET, start, nullptr, count, nullptr) < 0 ||
      H5Dread(set.get(), compound.get(), memory.get(), file.get(), transfer.get(), buffer) < 0) {
    dataset_failure(routine, acd_item_path(location, name) + " member " + m);
  }
}

}  // namespace

std::string acd_object_path(hid_t object) {
  char name[1024] = {};
  const ssize_t n = H5Iget_name(object, name, sizeof name);
  if (n <= 0) return "?";
  return std::string(name, static_cast<std::size_t>(std::min<ssize_t>(n, sizeof name - 1)));
}

std::string acd_item_path(hid_t location, std::string_view item) {
  std::string path = acd_object_path(location);
  if (path.empty() || path.back() != '/') path += '/';
  return path + std::string(item);
}

void acd_read_failure(std::string_view routine, std::string_view kind, std::string_view path) {
  std::string heading(kind);
  if (!heading.empty()) heading[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(heading[0])));
  SETERX("Cannot read ACD " + std::string(kind) + "@@" + heading + ": " + std::string(path) +
             "<NL>ACD file: " + acds::mfilename + "@",
         4, 1, routine);
  end_process(1);  // not reached: a FATAL ERROR ends the run
}

void Load3DDatasetRowDble(hid_t dataset, std::int64_t r, std::int32_t n1, std::int32_t n2, Slice1<double> buffer) {
  if (n1 <= 0 || n2 <= 0) return;
  ++row_reads;
  const hsize_t start[3] = {static_cast<hsize_t>(r), 0, 0};
  const hsize_t count[3] = {1, static_cast<hsize_t>(n1), static_cast<hsize_t>(n2)};
  if (r < 0 || buffer.size() < std::int64_t{n1} * n2) dataset_failure("(acds)Load3DTdDatasetRowDble", acd_object_path(dataset));
  read_block(dataset, H5T_NATIVE_DOUBLE, 3, start, count, buffer.data(), "(acds)Load3DTdDatasetRowDble");
}

void Load2DDatasetRowDble(hid_t dataset, std::int64_t r, std::int32_t n, Slice1<double> buffer) {
  if (n <= 0) return;
  ++row_reads;
  const hsize_t start[2] = {static_cast<hsize_t>(r), 0};
  const hsize_t count[2] = {1, static_cast<hsize_t>(n)};
  if (r < 0 || buffer.size() < n) dataset_failure("(acds)Load2DDatasetRowDble", acd_object_path(dataset));
  read_block(dataset, H5T_NATIVE_DOUBLE, 2, start, count, buffer.data(), "(acds)Load2DDatasetRowDble");
}

void Load1DDatasetDble(hid_t dataset, std::int32_t n, Slice1<double> buffer) {
  if (n <= 0) return;
  const hsize_t start[1] = {0}, count[1] = {static_cast<hsize_t>(n)};
  if (buffer.size() < n) dataset_failure("(acds)Load1DDatasetDble", acd_object_path(dataset));
  read_block(dataset, H5T_NATIVE_DOUBLE, 1, start, count, buffer.data(), "(acds)Load1DDatasetDble");
}

void Load1DDatasetByNameDble(hid_t location, std::string_view name, std::int32_t n, Slice1<double> buffer) {
  if (n <= 0) return;
  const Dataset set(open_dataset(location, name, "(acds)Load1DDatasetByNameDble"));
  Load1DDatasetDble(set.get(), n, buffer);
}

void Load1DDatasetByNameInt(hid_t location, std::string_view name, std::int32_t n, Slice1<std::int32_t> buffer) {
  if (n <= 0) return;
  const Dataset set(open_dataset(location, name, "(acds)Load1DDatasetByNameInt"));
  const hsize_t start[1] = {0}, count[1] = {static_cast<hsize_t>(n)};
  if (buffer.size() < n) dataset_failure("(acds)Load1DDatasetByNameInt", acd_object_path(set.get()));
  read_block(set.get(), H5T_NATIVE_INT32, 1, start, count, buffer.data(), "(acds)Load1DDatasetByNameInt");
}

void Load2DCompoundDatasetColInt(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                 Slice1<std::int32_t> buffer) {
  if (n <= 0) return;
  if (buffer.size() < n) dataset_failure("(acds)Load2DCompoundDatasetColInt", acd_item_path(location, name));
  read_member(location, name, member, H5T_NATIVE_INT32, n, buffer.data(), "(acds)Load2DCompoundDatasetColInt");
}

void Load2DCompoundDatasetColDble(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                  Slice1<double> buffer) {
  // A record count of zero reads nothing: there is no record to convert.
  if (n <= 0) return;
  if (buffer.size() < n) dataset_failure("(acds)Load2DCompoundDatasetColDble", acd_item_path(location, name));
  read_member(location, name, member, H5T_NATIVE_DOUBLE, n, buffer.data(), "(acds)Load2DCompoundDatasetColDble");
}

void Load2DCompoundDatasetColChar(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                  std::size_t length, std::string& buffer) {
  if (n <= 0 || length == 0) return;
  buffer.assign(static_cast<std::size_t>(n) * length, ' ');
  const Type text(H5Tcopy(H5T_C_S1));
  if (!text.ok() || H5Tset_size(text.get(), length) < 0 || H5Tset_strpad(text.get(), H5T_STR_SPACEPAD) < 0) {
    dataset_failure("(acds)Load2DCompoundDatasetColChar", acd_item_path(location, name));
  }
  read_member(location, name, member, text.get(), n, buffer.data(), "(acds)Load2DCompoundDatasetColChar");
  // A text that filled its field with a terminating zero, or held zeros of
  // its own, reads blank there.
  for (char& c : buffer) {
    if (c == '\0') c = ' ';
  }
}

void acd_require_rows(hid_t location, std::string_view name, std::int64_t rows, std::string_view routine) {
  if (rows <= 0) return;
  const Dataset set(open_dataset(location, name, routine));
  const Space space(H5Dget_space(set.get()));
  hsize_t dims[H5S_MAX_RANK] = {};
  if (!space.ok() || H5Sget_simple_extent_ndims(space.get()) < 1 ||
      H5Sget_simple_extent_dims(space.get(), dims, nullptr) < 1 || dims[0] < static_cast<hsize_t>(rows)) {
    dataset_failure(routine, acd_object_path(set.get()));
  }
}

std::int64_t acd_row_reads() { return row_reads; }

}  // namespace tna
