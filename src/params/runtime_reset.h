// Putting the whole run-time back to what start-up found, for a host that runs
// the library more than once in one process (the unit tests, the fuzz
// targets): the model store and its records, the message counters, the units,
// the GFF and TMD writers, the TMD reader, the ACD files and tree, the
// heaters, the progress monitor, the stop signals and the run lock. Every
// HDF5 object still open is closed with the library, which opens again at its
// next call.
#pragma once

namespace tna {

void reset_runtime_state();

}  // namespace tna
