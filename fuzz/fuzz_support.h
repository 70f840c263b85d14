// Fuzz support: each target's input runs as one guarded pass over a reader.
// The end of the process becomes a return (its exit code), the printed output
// goes to a capture that is dropped, the working directory is a scratch
// folder of this process, and the whole run-time is put back afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tna::fuzz {

// Once per process: a scratch folder made the working directory, removed
// when the process ends normally.
void enter_scratch_folder(std::string_view target);

// Runs f with the printed output captured and the process end intercepted;
// returns the exit code f ended the process with, or -1 when it returned.
// The run-time state is reset afterwards.
int guarded(const std::function<void()>& f);

// Writes bytes to a file of the working directory; false when it cannot.
bool write_file(const std::string& name, std::string_view bytes);

// Loads a bundled model in this process (its printed output dropped) and
// writes its state snapshot to `file` on `unit`, which stays open for
// RSTCOM; false when either fails.
bool load_with_snapshot(std::string_view model, int unit, const std::string& file);

// Splits an input into a leading choice word and the rest.
struct Choices {
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  // The next byte (0 once the input is used up).
  std::uint8_t byte();
  // The next value in [0, n) for n > 0.
  std::uint32_t below(std::uint32_t n);
  // The next 8 bytes as a double (any bit pattern, NaN and infinities too).
  double real();
  // What is left, as text.
  std::string_view rest() const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

}  // namespace tna::fuzz
