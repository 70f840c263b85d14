// The parameter-case driver: the base case "ORIGINAL" and the cases of the
// .PAR file, and the case outputs taken from the operation blocks.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

void PARAMX(std::int32_t par_flag, std::string_view model_name, std::int32_t& status, std::int32_t com_unit,
            std::int32_t par_unit, std::int32_t csv_unit);
void PARWRT(std::string_view block);

}  // namespace tna
