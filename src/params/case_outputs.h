// The outputs of the parameter cases: PARFIL prepares the files of a case
// when it starts, PARWRT writes the running case's outputs from the VARIABLES2
// and OUTPUTS blocks. Neither writes anything yet: no case output is
// available in this release, so PARFIL always succeeds and PARWRT does nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// Builds the case file base name of the case and opens its printed-output and
// CSV files as the options ask; status 0 or the status of a failed open.
void PARFIL(std::int32_t parmonly, std::string_view model_name, std::int32_t csv_multiple, std::int32_t case_number,
            std::int32_t csv_output, std::string_view csv_entities, TextRef case_base_name, std::string_view parnam,
            std::int32_t printed_multiple, std::int32_t print_unit, std::int32_t csv_unit, std::int32_t& status);

// The output call of an operation block: "VARIABLES2" or "OUTPUTS".
void PARWRT(std::string_view block);

}  // namespace tna
