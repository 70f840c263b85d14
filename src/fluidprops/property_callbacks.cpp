// The table of fluid property functions that the correlations call back,
// filled by the property-function area at start-up.
#include "fluidprops/property_callbacks.h"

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

}  // namespace tna
