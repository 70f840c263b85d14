// The single exit path of the run-time, and the standard streams a run
// starts with.
#include "platform/process.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/units.h"

namespace tna {
namespace {
std::function<void(int)>& interceptor() {
  static std::function<void(int)> f;
  return f;
}
}  // namespace

void standard_streams_fill() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free slot is this one, the ones below being open.
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null > fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void set_process_end_interceptor(std::function<void(int)> f) { interceptor() = std::move(f); }

void end_process(int code) {
  if (interceptor()) {
    interceptor()(code);
  }
  // Text that could not be written at the very end makes a finished run a
  // stopped one: its output is incomplete.
  const std::string lost = units_close_all_at_exit();
  if (!lost.empty() && code != 1) {
    std::fprintf(stderr, " *** OUTPUT LOST: %s could not be written ***\n", lost.c_str());
    code = 1;
  }
  std::exit(code);
}

}  // namespace tna
