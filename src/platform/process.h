// The end of the process. Every way out of a run passes through
// end_process, so tests can intercept it and look at the exit code instead of
// losing the test runner.
#pragma once

#include <functional>

namespace tna {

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
