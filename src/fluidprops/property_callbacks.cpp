// The table of fluid property functions that the correlations call back,
// filled by the property-function area at start-up.
#include "fluidprops/property_callbacks.h"

#include <string>

#include "platform/format.h"
#include "store/messages.h"

namespace tna {

// Keeps two pieces of process-wide state, a table of function pointers and a count of live probes,
// each a local static created on first use. Correlations reach the table through a null check,
// while the stop text reads it unchecked.
FluidPropertyCallbacks& fluid_property_callbacks() {
  static FluidPropertyCallbacks callbacks;
  return callbacks;
}

const FluidPropertyCallbacks& installed_property_callbacks(std::string_view routine) {
  const FluidPropertyCallbacks& c = fluid_property_callbacks();
  // asked_call is left out of this test because property_stop_detail copes with its absence.
  if (c.FTYPEI == nullptr || c.FTYPEC == nullptr || c.XTEMPS == nullptr || c.XENTHS == nullptr ||
      c.XCP == nullptr || c.XCPS == nullptr || c.XRHO == nullptr || c.XRHOS == nullptr || c.XJT == nullptr ||
      c.XKT == nullptr) {
    ERROR(routine);
  }
  return c;
}

std::string asked_value(double x) {
  const std::string field = edit_G(x, 13, 6);
  // G editing can leave blanks after the number as well as before it, so both ends are trimmed.
  const std::size_t first = field.find_first_not_of(' ');
  if (first == std::string::npos) return field;
  return field.substr(first, field.find_last_not_of(' ') - first + 1);
}

std::string property_stop_detail(std::string_view what, std::string_view state) {
  const FluidPropertyCallbacks& c = fluid_property_callbacks();
  const std::string call = c.asked_call != nullptr ? c.asked_call() : std::string();
  if (call.empty()) {
    std::string line(what);
    if (!line.empty() && line[0] >= 'a' && line[0] <= 'z') line[0] = static_cast<char>(line[0] - 'a' + 'A');
    return line + " asked at " + std::string(state);
  }
  // The match is textual, so a state counts as shown only if it appears in the call verbatim, with
  // the same order and formatting.
  if (call.find(state) != std::string::npos) return call + ": " + std::string(what);
  return call + ": " + std::string(what) + " asked at " + std::string(state);
}

namespace {
// A count rather than a flag lets probes nest: when the inner of two ends, 2 drops to 1 and the
// state is still held.
int& probes_held() {
  static int held = 0;
  return held;
}
}  // namespace

StateProbe::StateProbe() { ++probes_held(); }
StateProbe::~StateProbe() { --probes_held(); }
bool state_probe_held() { return probes_held() > 0; }

}  // namespace tna
