// The run lock: flock on a descriptor that stays open to the end of the
// process. The file is never deleted: a run that deleted it while a second
// run waited on it would let a third lock a new file of the same name.
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace tna {
namespace {
int held = -1;
}  // namespace

RunLock run_lock_take(const std::string& path, int& error) {
  run_lock_release();
  error = 0;
  // Never blocks on a pipe or takes a terminal; a file the run may not write
  // can still be locked through a read-only descriptor.
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
  if (fd < 0) {
    error = errno;
    fd = ::open(path.c_str(), O_RDONLY | kFlags);
  }
  if (fd < 0) return RunLock::Unavailable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? RunLock::InUse : RunLock::Unavailable;
  }
  held = fd;
  error = 0;
  return RunLock::Held;
}

void run_lock_release() {
  if (held < 0) return;
  ::close(held);
  held = -1;
}

}  // namespace tna
