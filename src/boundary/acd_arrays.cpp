// The ACD arrays loader's file handling. For now it opens and closes the file
// and reports no ACD arrays.
#include "boundary/acd_arrays.h"

#include <hdf5.h>

#include <string>

#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {
hid_t acd_file = -1;
}

void acda_open(std::string_view model_name) {
  acda_close();
  const std::string name = std::string(trim_right(model_name)) + ".acd";
  if (name.size() > 500) {
    ERRNEW("ACD file name too long@Initialising ACD Arrays Load@Maximum filename length: 500", 1, 1,
           "(acda)OpenFile");
    return;
  }
  acd_file = H5Fopen(name.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
  if (acd_file < 0) {
    acd_file = -1;
    ERRNEW("Cannot open ACD file@Initialising ACD Arrays Load@ACD file name: " + name + "@", 1, 1, "(acda)OpenFile");
  }
}

void acda_close() {
  if (acd_file >= 0) H5Fclose(acd_file);
  acd_file = -1;
}

void acda_getnumberofarrayvalues(std::int32_t& num_index_values, std::int32_t& num_real_values) {
  num_index_values = 0;
  num_real_values = 0;
}

}  // namespace tna
