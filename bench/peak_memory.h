// The peak resident memory of one benchmark case: the kernel's high-water
// mark of the process is reset when the case starts, and read when it ends.
#pragma once

#include <fstream>
#include <string>

namespace tna::bench {

// Resident memory of the process in MB: its high-water mark, or the current
// figure.
inline double resident_mb(const char* which = "VmHWM:") {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == which) {
      double kb = 0.0;
      status >> kb;
      return kb / 1024.0;
    }
  }
  return 0.0;
}

// Peak resident memory from construction on, above what the process held at
// construction.
class PeakMemory {
 public:
  PeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";  // resets the high-water mark
    start_ = resident_mb("VmRSS:");
  }
  double mb() const { return resident_mb() - start_; }

 private:
  double start_ = 0.0;
};

}  // namespace tna::bench
