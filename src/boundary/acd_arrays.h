// ACD arrays load: the walk over the ACD file's submodel groups that gives the
// user-array stores their ACD arrays.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

void acda_open(std::string_view model_name);
void acda_close();
void acda_getnumberofarrayvalues(std::int32_t& num_index_values, std::int32_t& num_real_values);

}  // namespace tna
