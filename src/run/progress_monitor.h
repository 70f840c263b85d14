// The progress monitor: a CSV file (stem + ".MON") of solution progress that
// a user can watch during the run. prm_open writes its header at start-up,
// PRMUPD (from VARIABLES1 and VARIABLES2) writes a row when PRGFBK asks for
// one, prm_close writes the "EXIT" row. Every line is flushed at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

// Opens the file on unit 9 with "FORMATTED", "UNKNOWN" and writes the header
// of the model type (1 without fluid nodes, 2 with). A file that cannot be
// opened ends the run through FAILUR.
void prm_open(std::string_view file_name);
// A progress row when the block in OPBLOK and the counters call for one; a
// call from any block but VARIABLES1 and VARIABLES2 stops the process.
void prm_update();
// The last row, time of day and ",  EXIT", then the file is closed and kept.
// Nothing when the file was never opened.
void prm_close();
void PRMUPD();

// List builders: append one field to a blank-padded line (its length is
// line.size()). A blank line becomes the field; otherwise a comma and the
// field follow the last non-blank character, cut at the end of the line.
void addstrtolist(std::string_view text, std::string& line);
// The field 1PE22.15; an undefined real is written as zero.
void addrealdptolist(double value, std::string& line);
// The field I10.
void addinttolist(std::int32_t value, std::string& line);

// Tests: the monitor back in its state before prm_open.
void prm_reset();

}  // namespace tna
