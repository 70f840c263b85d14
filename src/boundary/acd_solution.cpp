// The ACD solution manager's file. The ACD file is required: a file that does
// not open ends the run. The static and time-dependent loads are not applied yet.
#include "boundary/acd_solution.h"

#include <hdf5.h>

#include <string>

#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {
hid_t acds_file = -1;
}

void acds_open(std::string_view model_name) {
  acds_close();
  const std::string name = std::string(trim_right(model_name)) + ".acd";
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  acds_file = H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (acds_file < 0) {
    acds_file = -1;
    SETERX("Cannot open ACD file@Initialising ACD Solution Manager@ACD file name: " + name + "@", 4, 2,
           "(acds)Open");
  }
}

void acds_staticload() {}

void acds_close() {
  if (acds_file >= 0) H5Fclose(acds_file);
  acds_file = -1;
}

void ACDDYU() {}
void HEATER_UPDATE() {}

}  // namespace tna
