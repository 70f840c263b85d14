// The run lock: flock on a descriptor that stays open to the end of the
// process. The file is never deleted: a run that deleted it while a second
// run waited on it would let a third lock a new file of the same name.
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/units.h"

namespace tna {
namespace {
int held = -1;

// Why a lock file that is not a regular file is not used.
std::string not_regular(mode_t mode) { return std::string(file_kind_text(mode)) + ", not a regular file"; }
}  // namespace

RunLock run_lock_take(const std::string& path, std::string& reason) {
  run_lock_release();
  reason.clear();
  // A lock file that is not a regular file (a directory, a named pipe, a
  // device) is not opened, as no other file of the run is.
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    reason = not_regular(st.st_mode);
    return RunLock::Unavailable;
  }
  // Never blocks on a pipe or takes a terminal; a file the run may not write
  // can still be locked through a read-only descriptor.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int error = 0;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0) {
    error = errno;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) {
    reason = std::strerror(error);
    return RunLock::Unavailable;
  }
  // The name may have been given to something else since it was looked at.
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    reason = not_regular(st.st_mode);
    return RunLock::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(fd);
    reason = std::strerror(error);
    return error == EWOULDBLOCK ? RunLock::InUse : RunLock::Unavailable;
  }
  held = fd;
  return RunLock::Held;
}

void run_lock_release() {
  if (held < 0) return;
  ::close(held);
  held = -1;
}

}  // namespace tna
