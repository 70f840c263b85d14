// One run of a model per working folder: an exclusive advisory lock on a
// file named from the model's stem. The system releases the lock when the
// process ends, however it ends, so a killed run leaves no stale lock behind.
#pragma once

#include <string>

namespace tna {

// Takes the lock on the file at path, creating the file when it is missing.
// Returns false only when another process holds the lock. When the file
// cannot be made or the file system cannot lock, the run goes on unlocked,
// as it would without this guard. A lock that this process already holds,
// on whatever file, is released first: the lock belongs to the latest run.
bool run_lock_take(const std::string& path);
// Releases the lock (hosts that run the library more than once in a process).
void run_lock_release();

}  // namespace tna
