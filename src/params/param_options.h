// The $PARAMETERS line of the parameter-case file: PAROPT reads its options
// into the mode flags and the PARNUM words and PARCHR lists they set; PARZVL
// takes a single-quoted text apart (case titles, character values).
#pragma once

#include <cstdint>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// Reads the compacted $PARAMETERS line (256 characters). check and parmonly
// are cleared first; every other flag and list is written only by its own
// option. Every faulty option is reported (FAILURE, routine "PAROPT") and the
// scan goes on; status is set only on failure, to the code of the last error
// (1 to 8), so the caller passes 0.
void PAROPT(std::string_view line, std::int32_t& check, std::int32_t& parmonly, std::int32_t& printed_multiple,
            std::int32_t& csv_output, std::int32_t& csv_multiple, std::int32_t& gff_output, std::int32_t& tmd_output,
            std::int32_t& output_from, TextRef csv_entities, TextRef gff_entities, TextRef tmd_entities,
            std::int32_t& status);

// text (its size is its length): when it is a text in single quotes holding
// no NUL, result := what stands between them (blank padded or cut) and
// status 0; otherwise status 1, a FAILURE from "PARZVL", and result
// unchanged.
void PARZVL(std::string_view text, TextRef result, std::int32_t& status);

}  // namespace tna
