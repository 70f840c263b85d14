// ACD solution manager: the heat loads and radiative conductors of the ACD
// file, static and over time and wavebands, applied to the model.
#pragma once

#include <string_view>

#include "run/startup.h"

namespace tna {

// Opens the file of the model name + ".acd" read-only and builds the ACD
// model tree; a file that does not open, or an item that cannot be read, is
// a FATAL ERROR; an inconsistent file is a consistency stop.
void acds_open(std::string_view model_name);
// Writes the static heat loads of every ACD model node into QA, QE, QR, QS.
void acds_staticload();
// Frees the tree and closes the file; safe when acds_open never ran.
void acds_close();
// VARIABLES1: the time-dependent heat loads and GR for the current TIMEM
// (transient and cyclic solutions), the waveband GR (every solution).
void ACDDYU();

// The manager's entries for the run's set-up and close sequence
// (run/startup.h), installed with the static initialisation of every program
// that includes this header; a model program does through tna.h.
inline const bool acd_solution_installed =
    (set_acd_solution_entries({.open = &acds_open, .staticload = &acds_staticload, .close = &acds_close}), true);

}  // namespace tna
