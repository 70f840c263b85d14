// The system error behind a failed HDF5 call, read from the library's error
// stack, where its file drivers write it as "errno = N" in the text of the
// failed system call's entry. Keeps the one of the last failure noted.
#include "platform/hdf5_errors.h"

#include <hdf5.h>

#include <cstdlib>
#include <cstring>

namespace tna {
namespace {

int noted_errno = 0;

// Keeps the first system error an entry names: the walk starts at the most
// specific entry, the failed system call, and goes up to the API call.
herr_t find_errno(unsigned, const H5E_error2_t* entry, void* found) {
  auto& io = *static_cast<int*>(found);
  if (io != 0 || entry == nullptr || entry->desc == nullptr) return 0;
  const char* at = std::strstr(entry->desc, "errno = ");
  if (at == nullptr) return 0;
  const long value = std::strtol(at + 8, nullptr, 10);
  if (value > 0 && value < 4096) io = static_cast<int>(value);
  return 0;
}

}  // namespace

void hdf5_note_failure() {
  int io = 0;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, find_errno, &io);
  noted_errno = io;
}

int hdf5_failure_errno() { return noted_errno; }

}  // namespace tna
