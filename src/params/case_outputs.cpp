// The outputs of the parameter cases. No case output is written yet: PARFIL
// reports success without opening a file and PARWRT returns at once.
#include "params/case_outputs.h"

namespace tna {

void PARFIL(std::int32_t /*parmonly*/, std::string_view /*model_name*/, std::int32_t /*csv_multiple*/,
            std::int32_t /*case_number*/, std::int32_t /*csv_output*/, std::string_view /*csv_entities*/,
            TextRef /*case_base_name*/, std::string_view /*parnam*/, std::int32_t /*printed_multiple*/,
            std::int32_t /*print_unit*/, std::int32_t /*csv_unit*/, std::int32_t& status) {
  status = 0;
}

void PARWRT(std::string_view /*block*/) {}

}  // namespace tna
