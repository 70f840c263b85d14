// One run of a model per working folder: an exclusive advisory lock on a
// file named from the model's stem. The system releases the lock when the
// process ends, however it ends, so a killed run leaves no stale lock behind.
#pragma once

#include <string>

namespace tna {

// What taking the lock came to: held; held by another process; or not to be
// had (the file cannot be made or opened, is not a regular file, or its file
// system cannot lock), in which case the run may go on unlocked, as it would
// without this guard.
enum class RunLock { Held, InUse, Unavailable };

// Takes the lock on the file at path, creating the file when it is missing.
// A file of that name that is not a regular file is not opened: the lock is
// unavailable. When the lock cannot be had, reason says why. A lock that
// this process already holds, on whatever file, is released first: the lock
// belongs to the latest run.
RunLock run_lock_take(const std::string& path, std::string& reason);
// Releases the lock (hosts that run the library more than once in a process).
void run_lock_release();

}  // namespace tna
