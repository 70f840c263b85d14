// Stop requests by signal. SIGTERM (a batch system's stop), SIGINT (Ctrl-C)
// and SIGHUP (a closed terminal) only mark the request; the run looks at the
// mark where it looks for the kill file and ends through its close sequence,
// so that every file it wrote stays whole. The same signal a second time, at
// any moment, ends the process at once: a run blocked in a write to a reader
// that stopped reading never reaches its next kill-file test. SIGPIPE and
// SIGXFSZ are ignored, so that a write to a closed pipe or past a file-size
// limit fails and takes the lost-output end instead of killing the process
// before its close.
#pragma once

namespace tna {

// Installs the handlers for the signals still at their default action, and
// ignores SIGPIPE and SIGXFSZ where they are at their default. One that the process ignores on
// entry (SIGHUP under nohup, SIGINT of a background job) stays ignored, and
// one that the host program handles itself (a fuzzing engine) stays with the
// host.
void stop_signals_install();
// The first stop signal received since the handlers were installed, or 0.
int stop_signal_received();
// "SIGTERM", "SIGINT" or "SIGHUP".
const char* stop_signal_name(int signal);
// Hosts that run the library more than once in one process (the unit tests,
// the fuzz targets): the dispositions found on entry back, the marks cleared.
void stop_signals_reset();

}  // namespace tna
