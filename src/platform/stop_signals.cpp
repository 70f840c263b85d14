// The stop-signal handlers and their marks. The handler does nothing but set
// the marks (and end the process when the user insists during the close), so
// that it is safe whatever the run was doing when the signal came.
#include "platform/stop_signals.h"

#include <unistd.h>

#include <csignal>

namespace tna {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kCount = 3;

volatile std::sig_atomic_t first_signal = 0;
volatile std::sig_atomic_t closing = 0;
volatile std::sig_atomic_t received[kCount] = {};
bool installed = false;
struct sigaction previous[kCount];

void on_stop_signal(int signal) {
  for (int k = 0; k < kCount; ++k) {
    if (kSignals[k] != signal) continue;
    if (closing && received[k]) _exit(1);
    received[k] = 1;
  }
  if (first_signal == 0) first_signal = signal;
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
    if ((previous[k].sa_flags & SA_SIGINFO) != 0 || previous[k].sa_handler != SIG_DFL) continue;
    sigaction(kSignals[k], &action, nullptr);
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

void stop_signals_closing() { closing = 1; }

void stop_signals_reset() {
  if (installed) {
    for (int k = 0; k < kCount; ++k) sigaction(kSignals[k], &previous[k], nullptr);
  }
  installed = false;
  closing = 0;
  for (int k = 0; k < kCount; ++k) received[k] = 0;
  first_signal = 0;
}

}  // namespace tna
