// Texts about one thermal node that the solution messages end with.
// TODO(lead): both come from the node references (SUBMDN and MESBLD, branch
// h-search); until that lands on main the path is blank and no reference is
// appended.
#pragma once

#include <cstdint>
#include <string>

namespace tna {

// The full submodel path of the submodel that owns internal node `node`
// (SUBMDN with option "ALL"), without trailing blanks.
std::string submodel_path_of(std::int32_t node);

// text followed by the node reference of `node` (MESBLD).
std::string with_node_reference(std::string text, std::int32_t node);

}  // namespace tna
