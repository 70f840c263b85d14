// ACD solution manager: the heat loads and radiative conductors of the ACD
// file, static and over time and wavebands, applied to the model.
#pragma once

#include <string_view>

namespace tna {

// Opens the file of the model name + ".acd" read-only and builds the ACD
// model tree; a file that does not open, or an item that cannot be read, is
// a FATAL ERROR; an inconsistent file stops the run with a stop text.
void acds_open(std::string_view model_name);
// Writes the static heat loads of every ACD model node into QA, QE, QR, QS.
void acds_staticload();
// Frees the tree and closes the file; safe when acds_open never ran.
void acds_close();
// VARIABLES1: the time-dependent heat loads and GR for the current TIMEM
// (transient and cyclic solutions), the waveband GR (every solution).
void ACDDYU();
// The run's stop for the stop texts of the ACD routines (the text on the
// error output, exit code 1), installed at start-up so that this area does
// not reach up into the run. Without a hook the text is printed and the
// process ends with exit code 1.
void set_acd_stop_hook(void (*hook)(std::string_view text));
void HEATER_UPDATE();

}  // namespace tna
