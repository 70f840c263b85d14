// Test support: intercepting the end of the process and putting the
// process-wide state back between tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/process.h"

namespace tna::testing {

// While alive, the end of the process throws ProcessEnded instead of exiting.
class ExitTrap {
 public:
  ExitTrap();
  ~ExitTrap();
};

// Runs f and returns the exit code it ended the process with, or -1 when it
// returned normally.
int exit_code_of(const std::function<void()>& f);

// Puts the whole run-time back as start-up found it (reset_runtime_state)
// and clears the test executable's operation blocks.
void reset_run_state();

// Behaviour of the operation blocks of the test executable; empty by default.
struct TestBlocks {
  std::function<void()> execution, initial, variables1, variables2, outputs;
};
TestBlocks& test_blocks();

// A fresh scratch folder for one test, made the working directory while alive.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_;
};

// While alive, no file of the process can grow past `bytes`: a write past
// the limit fails with EFBIG (SIGXFSZ ignored), as a full disk fails.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(unsigned long long bytes);
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit();

 private:
  unsigned long long saved_current_ = 0;
  void (*saved_handler_)(int) = nullptr;
};

std::string read_file(const std::string& path);
// The lines of a text, without their line ends.
std::vector<std::string> lines_of(const std::string& text);

}  // namespace tna::testing
