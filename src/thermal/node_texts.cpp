// Node texts of the solution messages.
#include "thermal/node_texts.h"

namespace tna {

std::string submodel_path_of(std::int32_t /*node*/) {
  // TODO(lead): return std::string(trim_right(SUBMDN(node, "ALL"))) once SUBMDN is on main.
  return std::string();
}

std::string with_node_reference(std::string text, std::int32_t /*node*/) {
  // TODO(lead): MESBLD(node, text) once it is on main.
  return text;
}

}  // namespace tna
