// The table of fluid property functions that the correlations call back,
// filled by the property-function area at start-up.
#include "fluidprops/property_callbacks.h"

#include "platform/format.h"
#include "store/messages.h"

namespace tna {

FluidPropertyCallbacks& fluid_property_callbacks() {
  static FluidPropertyCallbacks callbacks;
  return callbacks;
}

const FluidPropertyCallbacks& installed_property_callbacks(std::string_view routine) {
  const FluidPropertyCallbacks& c = fluid_property_callbacks();
  if (c.FTYPEI == nullptr || c.FTYPEC == nullptr || c.XTEMPS == nullptr || c.XENTHS == nullptr ||
      c.XCP == nullptr || c.XCPS == nullptr || c.XRHO == nullptr || c.XRHOS == nullptr || c.XJT == nullptr ||
      c.XKT == nullptr) {
    ERROR(routine);
  }
  return c;
}

std::string asked_value(double x) {
  const std::string field = edit_G(x, 13, 6);
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return field;
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

}  // namespace tna
