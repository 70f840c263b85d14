// Scratch folder, guarded passes and input choices of the fuzz targets.
#include "fuzz_support.h"

#include <hdf5.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "output/tmd_slots.h"
#include "params/runtime_reset.h"
#include "platform/process.h"
#include "platform/units.h"
#include "run/startup.h"
#include "run/state_snapshot.h"
#include "support/mdb_models.h"
#include "support/run_state.h"

namespace tna::fuzz {

namespace {
std::filesystem::path scratch_folder;

void remove_scratch_folder() {
  std::error_code ignored;
  std::filesystem::current_path(scratch_folder.parent_path(), ignored);
  std::filesystem::remove_all(scratch_folder, ignored);
}
}  // namespace

void enter_scratch_folder(std::string_view target) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("tna_fuzz_" + std::string(target) + "_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  // The folder goes when the process ends normally; a crash or a sanitizer
  // report leaves it as it was, to be looked at.
  if (scratch_folder.empty()) std::atexit(remove_scratch_folder);
  scratch_folder = dir;
  // HDF5 keeps freed blocks of any size for reuse: a file's metadata cache
  // is half a megabyte, which by default goes back to the system at every
  // close and is mapped and cleared again at the next open.
  H5set_free_list_limits(-1, -1, -1, -1, -1, -1);
  // An end of the run intercepted here closes the result files but leaves
  // the library up (closing it would drop those free blocks, and starting it
  // again costs more than most inputs): what the unwinding leaves open is
  // closed by the reset after it.
  set_result_files_closer(+[] {
    tmd_close_all_files();
    return false;
  });
}

int guarded(const std::function<void()>& f) {
  unit_capture(kStdoutUnit);
  const int code = testing::exit_code_of(f);
  testing::reset_run_state();
  return code;
}

bool write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool load_with_snapshot(std::string_view model, int unit, const std::string& file) {
  unit_capture(kStdoutUnit);
  std::int32_t status = 1;
  const bool loaded = testing::load_model(*testing::bundled_model(model)) &&
                      unit_open(unit, file, "UNFORMATTED", "REPLACE") == 0 && (DMPCOM(unit, status), status == 0);
  unit_captured(kStdoutUnit);
  return loaded;
}

std::uint8_t Choices::byte() { return pos_ < size_ ? data_[pos_++] : 0; }

std::uint32_t Choices::below(std::uint32_t n) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v = (v << 8) | byte();
  return v % n;
}

double Choices::real() {
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = (bits << 8) | byte();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string_view Choices::rest() const {
  return {reinterpret_cast<const char*>(data_ + pos_), size_ - pos_};
}

}  // namespace tna::fuzz
