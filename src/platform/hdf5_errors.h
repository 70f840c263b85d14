// The system error behind a failed HDF5 call: the library tells it only in
// the text of its error stack ("errno = 28, error message = ..."), which the
// next call clears. hdf5_status notes it at every failure it sees, so that
// the caller's message can give the system's reason.
#pragma once

namespace tna {

// Reads the error stack of the call that has just failed: the last system
// error it names, 0 when it names none (a failure within the library).
void hdf5_note_failure();
// The system error noted at the last failure; 0 when none was named.
int hdf5_failure_errno();

}  // namespace tna
