// The two ends of the process. At its start the standard streams are made
// sure of; every way out of a run passes through end_process, so tests can
// intercept it and look at the exit code instead of losing the test runner.
#pragma once

#include <functional>

namespace tna {

// Connects /dev/null in place of each standard stream (input, output, error)
// the process was started without (`model >&-`), before the run opens any
// file: a file opened in a free slot 0 to 2 would take the printed output or
// be read as input.
void standard_streams_fill();

// Flushes and closes the unit table, then ends the process with code, unless
// an interceptor is installed: then the interceptor runs (and must not return).
[[noreturn]] void end_process(int code);

// Installs (or, with an empty function, removes) the interceptor. The
// interceptor typically throws ProcessEnded.
void set_process_end_interceptor(std::function<void(int)> interceptor);

struct ProcessEnded {
  int code;
};

}  // namespace tna
