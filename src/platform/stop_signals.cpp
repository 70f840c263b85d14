// The stop-signal handlers and their marks. The handler does nothing but set
// the marks, or end the process when the same signal comes a second time,
// so that it is safe whatever the run was doing when the signal came.
#include "platform/stop_signals.h"

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace tna {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCount = 3;

volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t received[kCount] = {};
bool installed = false;
struct sigaction previous[kCount];
// Signals that would end the process at a failed write: a closed pipe
// (SIGPIPE) and a file-size limit (SIGXFSZ, `ulimit -f`). Ignored, they make
// the write fail instead, and the run ends through its lost-output path.
constexpr int kWriteSignals[] = {SIGPIPE, SIGXFSZ};
constexpr int kWriteCount = 2;
bool write_ignored[kWriteCount] = {};
struct sigaction previous_write[kWriteCount];

// "Run ended at once by a second SIGTERM" on standard error, only when it
// takes the line without waiting: a reader that stopped reading must not hold
// the process that is asked to end. Plain copies and two system calls, as a
// signal handler allows.
void say_ended_at_once(int signal) {
  char line[64];
  std::size_t n = 0;
  for (const char* part : {"Run ended at once by a second ", stop_signal_name(signal), "\n"}) {
    for (const char* c = part; *c != '\0' && n < sizeof line; ++c) line[n++] = *c;
  }
  struct pollfd p {};
  p.fd = STDERR_FILENO;
  p.events = POLLOUT;
  if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT) != 0) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, n);
  }
}

void on_stop_signal(int signal) {
  for (int k = 0; k < kCount; ++k) {
    if (kSignals[k] != signal) continue;
    if (received[k]) {
      say_ended_at_once(signal);
      _exit(1);
    }
    received[k] = 1;
  }
  if (first_signal == 0) first_signal = signal;
}

bool at_default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

void stop_signals_install() {
  if (installed) return;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  // Interrupted reads and writes carry on: the run sees the request at its
  // next kill-file test, not as a failed write. The three handlers do not
  // interrupt each other.
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int s : kSignals) sigaddset(&action.sa_mask, s);
  for (int k = 0; k < kCount; ++k) {
    sigaction(kSignals[k], nullptr, &previous[k]);
    if (at_default(previous[k])) sigaction(kSignals[k], &action, nullptr);
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int k = 0; k < kWriteCount; ++k) {
    sigaction(kWriteSignals[k], nullptr, &previous_write[k]);
    write_ignored[k] = at_default(previous_write[k]);
    if (write_ignored[k]) sigaction(kWriteSignals[k], &ignore, nullptr);
  }
  installed = true;
}

int stop_signal_received() { return first_signal; }

const char* stop_signal_name(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a stop signal";
  }
}

void stop_signals_reset() {
  if (installed) {
    for (int k = 0; k < kCount; ++k) {
      if (at_default(previous[k])) sigaction(kSignals[k], &previous[k], nullptr);
    }
    for (int k = 0; k < kWriteCount; ++k) {
      if (write_ignored[k]) sigaction(kWriteSignals[k], &previous_write[k], nullptr);
    }
  }
  installed = false;
  for (bool& ignored : write_ignored) ignored = false;
  for (int k = 0; k < kCount; ++k) received[k] = 0;
  first_signal = 0;
}

}  // namespace tna
