// Room on disk for the next writes of an open HDF5 file: the file system is
// asked for the blocks before the library writes, so that a full disk or a
// file-size limit refuses the whole of what was to be written and none of it
// lands in part.
#include "platform/hdf5_room.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/hdf5_handles.h"

namespace tna {
namespace {

// The descriptor of a file open with HDF5's default (POSIX) driver; -1 for
// any other driver, whose bytes this cannot reach.
int descriptor_of(hid_t file) {
  const H5PropertyList access(H5Fget_access_plist(file));
  if (!access.valid() || H5Pget_driver(access.get()) != H5FD_SEC2) return -1;
  void* handle = nullptr;
  if (H5Fget_vfd_handle(file, H5P_DEFAULT, &handle) < 0 || handle == nullptr) return -1;
  return *static_cast<int*>(handle);
}

// The file's size, and the end of what it holds or the library has allocated
// in it, whichever is further: the library writes new space from there on.
bool file_extent(hid_t file, int fd, std::uint64_t& size, std::uint64_t& end) {
  struct stat st {};
  haddr_t eoa = 0;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || H5Fget_eoa(file, &eoa) < 0) return false;
  size = static_cast<std::uint64_t>(st.st_size);
  end = std::max<std::uint64_t>(size, eoa);
  return true;
}

// Gives back every block the file holds past its end: a truncation to its
// own size, which every file system honours (ext4 keeps blocks reserved past
// a file's end through a punched hole). Failures are ignored: the blocks
// then stay with the file, which harms nothing but the room.
void give_back_past_end(int fd, std::uint64_t size) { (void)::ftruncate(fd, static_cast<off_t>(size)); }

}  // namespace

int hdf5_reserve_room(hid_t file, std::uint64_t bytes, Hdf5Room& room) {
  room = Hdf5Room{};
  const int fd = descriptor_of(file);
  std::uint64_t size = 0, end = 0;
  if (fd < 0 || !file_extent(file, fd, size, end)) return 0;
  const auto most = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
  if (end >= most || bytes > most - end) return EFBIG;
  // A reservation past the file's end is not held to the file-size limit;
  // the write that follows would be, so the limit is looked at here.
  struct rlimit size_limit {};
  if (::getrlimit(RLIMIT_FSIZE, &size_limit) == 0 && size_limit.rlim_cur != RLIM_INFINITY &&
      end + bytes > static_cast<std::uint64_t>(size_limit.rlim_cur)) {
    return EFBIG;
  }
  // From the file's size on: space the library allocated below its end and
  // has not written yet is a hole, reserved with the new space.
  if (end + bytes <= size) return 0;
  if (::fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size), static_cast<off_t>(end + bytes - size)) != 0) {
    // A file system that cannot reserve is written unreserved, as before;
    // any other answer is the one the writes would get.
    const int io = errno;
    if (io == EOPNOTSUPP || io == ENOSYS) return 0;
    // A refusal may leave part of the room reserved (ext4 keeps what it
    // found before the disk ran out).
    if (end == size) give_back_past_end(fd, size);
    return io != 0 ? io : EIO;
  }
  room.end = end + bytes;
  return 0;
}

void hdf5_release_room(hid_t file, const Hdf5Room& room) {
  const int fd = descriptor_of(file);
  std::uint64_t size = 0, end = 0;
  if (fd < 0 || !file_extent(file, fd, size, end)) return;
  if (end <= size) {
    give_back_past_end(fd, size);
  } else if (end < room.end) {
    // The library has space below its end still to write (a write or flush
    // failed): that part of the reservation stays, what lies past it goes,
    // where the file system frees a hole past a file's end.
    ::fallocate(fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(end),
                static_cast<off_t>(room.end - end));
  }
}

}  // namespace tna
