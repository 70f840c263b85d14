// The parameter-case driver. For now it runs the base case only: PARNAM
// "ORIGINAL", then INITIAL and EXECUTION.
#include "params/param_driver.h"

#include "run/model_program.h"
#include "store/control_constants.h"

namespace tna {

void PARAMX(std::int32_t /*par_flag*/, std::string_view /*model_name*/, std::int32_t& status,
            std::int32_t /*com_unit*/, std::int32_t /*par_unit*/, std::int32_t /*csv_unit*/) {
  status = 0;
  GLOC.PARNAM = "ORIGINAL";
  IN0001();
  EXECTN();
}

void PARWRT(std::string_view /*block*/) {}

}  // namespace tna
