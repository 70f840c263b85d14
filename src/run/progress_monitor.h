// The progress monitor: a CSV file (stem + ".MON") of solution progress that
// a user can watch during the run.
#pragma once

#include <string_view>

namespace tna {

void prm_open(std::string_view file_name);
void prm_close();
void PRMUPD();

}  // namespace tna
