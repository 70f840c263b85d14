// Room on disk for what an open HDF5 file is about to write: blocks the file
// system sets aside for the file before the library writes, and gives back
// afterwards past what was written. A write into reserved blocks cannot meet
// a full disk, so a refusal comes before anything is written.
#pragma once

#include <hdf5.h>

#include <cstdint>

namespace tna {

// The blocks a reservation holds past the file's end (end 0: none held).
struct Hdf5Room {
  std::uint64_t end = 0;
};

// Reserves `bytes` past the end of what the file holds or the library has
// allocated in it, with the holes below that end. 0 when the room is there,
// or when it cannot be reserved on this file system or with this file's
// driver (the writes go on unreserved); else the error a write would meet:
// ENOSPC (a full disk), EFBIG (past the process's file-size limit), EDQUOT.
// A refusal holds nothing past the file's end.
int hdf5_reserve_room(hid_t file, std::uint64_t bytes, Hdf5Room& room);
// Gives back what the file holds on disk past its end once the writes are
// over (after a flush, and before the file is closed): all of it when the
// library has written everything it allocated; else only what `room`
// reserved past the library's end. Failures are ignored.
void hdf5_release_room(hid_t file, const Hdf5Room& room = {});

}  // namespace tna
