// ACD solution manager: the time-dependent heat loads and radiative
// conductors of the ACD file.
#pragma once

#include <string_view>

namespace tna {

void acds_open(std::string_view model_name);
void acds_staticload();
void acds_close();
void ACDDYU();
void HEATER_UPDATE();

}  // namespace tna
