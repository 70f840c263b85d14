// The GFF file writer of the parameter cases: PARGFF turns each output point
// of a case into one time record of a GFF file, starting a numbered file when
// a case begins or its output time does not increase; GZBLKS selects the
// record blocks from the entity list; GRECDB writes one time record. Keeps the
// current file's state from call to call; borrows integer dynamic core only
// while it runs.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "output/gff_format.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The state of PARGFF, kept for the whole run.
struct GffFileState {
  bool first = true;             // no call made yet
  std::int32_t parnumold = -1;   // case number of the previous call
  double prvtim = -1.0e20;       // TIMEN at the previous call
  std::int32_t fcnt = 0;         // number of the current file within its case
  GffBlockFlags lblks{};         // block flags of the current file
};
inline GffFileState gff_file_state;

// One output point: ents the GFF entity list, base the case file base name,
// case_number the parameter-case number (0 for the base case), unit the GFF
// unit. Writes the time record, after a new file's header when one starts;
// the file is flushed after every time record. Ends the run when the dynamic
// core lacks the work space (PARGFF, 1) or the file cannot be opened
// (PARGFF, 2).
void PARGFF(std::string_view ents, std::string_view base, std::int32_t case_number, std::int32_t unit);

// lblks(i) := 1 when block word i (trailing blanks dropped) names a block of
// text(1:len), case-sensitively, else 0; a blank text sets every flag. The
// blocks are separated by commas, each a name with an optional bracketed
// list. ierr 1 when a block names no block word or a bracket is not closed
// or is followed by more than blanks before the next comma, else 0.
void GZBLKS(std::string_view text, std::int32_t len, std::span<const Text<10>> blks, std::span<std::int32_t> lblks,
            std::int32_t& ierr);

// Writes one time record on unit for the block flags; counts is the integer
// work space of the conductor writers.
void GRECDB(std::int32_t unit, const GffBlockFlags& flags, Slice1<std::int32_t> counts);

}  // namespace tna
