// The header of a GFF file: GHEADB writes the Description and Format lines,
// the block of every record type present (its Record line, record-type
// comment, attributes and maps) and the End line; MODNAM builds the submodel
// paths of the model maps. Reads JOBINF, FLAGS, SPRSIZ, SPRNOD, the model
// directory and the model names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "output/gff_format.h"

namespace tna {

// The paths of models 1 .. NumSubmodels, each maxlen characters: the names
// from the main model down, joined by ":". More than maxmod models, a nesting
// that is not depth-first, or a path longer than maxlen ends the run
// (MODNAM, 1 to 4).
std::vector<std::string> MODNAM(std::int32_t maxlen, std::int32_t maxmod);

// Writes the header on unit for the block flags; case_text is the case
// description (left out when blank). A header line that cannot be written
// ends the run as an unrecoverable error of GHEADB.
void GHEADB(std::int32_t unit, std::string_view case_text, const GffBlockFlags& flags);

}  // namespace tna
