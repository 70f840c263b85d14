// Exit interception, state reset, scratch folders and the test executable's
// operation blocks.
#include "support/run_state.h"

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "params/param_driver.h"
#include "params/runtime_reset.h"
#include "platform/units.h"
#include "run/model_program.h"
#include "run/progress_monitor.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna::testing {

ExitTrap::ExitTrap() {
  // The throw unwinds the caller's stack to whoever catches ProcessEnded, so code after the
  // intercepted exit does not run.
  set_process_end_interceptor([](int code) { throw ProcessEnded{code}; });
}
// Clears the interceptor instead of putting an earlier one back, so traps do not nest: the end of
// an inner one disarms the outer.
ExitTrap::~ExitTrap() { set_process_end_interceptor(nullptr); }

int exit_code_of(const std::function<void()>& f) {
  ExitTrap trap;
  try {
    f();
  } catch (const ProcessEnded& e) {
    return e.code;
  }
  // Exceptions other than ProcessEnded pass through to the caller.
  return -1;
}

void reset_run_state() {
  reset_runtime_state();
  // Also destroys the old callbacks with their captures, so none that refers to a finished test's
  // locals can run later.
  test_blocks() = TestBlocks{};
}

TestBlocks& test_blocks() {
  static TestBlocks b;
  return b;
}

ScratchDir::ScratchDir(const std::string& name) {
  namespace fs = std::filesystem;
  // Must be read before the working directory changes below, as the destructor returns there.
  previous_ = fs::current_path().string();
  path_ = (fs::temp_directory_path() / ("tna_test_" + std::to_string(::getpid()) + "_" + name)).string();
  fs::remove_all(path_);
  fs::create_directories(path_);
  fs::current_path(path_);
}

ScratchDir::~ScratchDir() {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Leaves the folder before deleting it; the error_code overloads keep filesystem errors from
  // throwing out of a destructor.
  fs::current_path(previous_, ec);
  fs::remove_all(path_, ec);
}

FileSizeLimit::FileSizeLimit(unsigned long long bytes) {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  saved_current_ = limit.rlim_cur;
  saved_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit drops, so the destructor can raise it again without privileges. The signal
  // is ignored first because its default action ends the process.
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = saved_current_;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, saved_handler_);
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // "a\n\nb\n" gives "a", "" and "b": a final line end adds no empty line, and empty text gives no
  // lines.
  while (start < text.size()) {
    const std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace tna::testing

namespace tna {
using testing::test_blocks;
void EXECTN() {
  // Calling an empty std::function would throw, so an unset block does nothing.
  if (test_blocks().execution) test_blocks().execution();
}
void IN0001() {
  if (test_blocks().initial) test_blocks().initial();
}
void V10001() {
  if (test_blocks().variables1) test_blocks().variables1();
}
void V20001() {
  if (test_blocks().variables2) test_blocks().variables2();
}
void OUTPUT() {
  if (test_blocks().outputs) test_blocks().outputs();
}
void GM0001(bool) {}
}  // namespace tna
