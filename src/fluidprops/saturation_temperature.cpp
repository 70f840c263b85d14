// Saturation-temperature lookups. The tables (saturation_temperature_data.h,
// written by tools/propdata) find their point by the reciprocal of the step;
// the lookup gives degrees Celsius, returned in model units.
#include "fluidprops/saturation_temperature.h"

#include <string_view>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/saturation_temperature_data.h"

namespace tna {
namespace {

// Looks up the boiling temperature at the absolute pressure P + PABS and then shifts it to the
// caller's temperature scale. The PTS members supply the table and the name; TABS takes no part in
// the lookup, only in the final shift.
double saturation_temperature(std::span<const QuadraticSegment<float>> segments, std::string_view routine,
                              std::int32_t node, double PABS, double P, double TABS) {
  // The index mode is given explicitly because it belongs to how these tables are read; the
  // enthalpy helper leaves the argument out, so the two helpers cannot be swapped.
  const QuadraticTable<float> table{segments, StepIndex::Reciprocal};
  const double celsius = quadratic_table_lookup(
      table, P + PABS, node, RangeWarning{"Pressure out of range for saturation temperature function@", routine});
  // Goes through kelvin to model units: a table value of 100 gives 373.15 with TABS = 0 and 100
  // with TABS = 273.15. An end value after a warning is shifted in the same way.
  return celsius + 273.15 - TABS;
}

}  // namespace

namespace data = saturation_temperature_data;

double PTS02(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts02, "PTS02 ", NODE, PABS, P, TABS);
}
double PTS04(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts04, "PTS04 ", NODE, PABS, P, TABS);
}
double PTS06(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts06, "PTS06 ", NODE, PABS, P, TABS);
}
double PTS08(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts08, "PTS08 ", NODE, PABS, P, TABS);
}
double PTS10(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts10, "PTS10 ", NODE, PABS, P, TABS);
}
double PTS12(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts12, "PTS12 ", NODE, PABS, P, TABS);
}
double PTS14(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts14, "PTS14 ", NODE, PABS, P, TABS);
}
double PTS16(std::int32_t NODE, double PABS, double P, double TABS) {
  return saturation_temperature(data::kPts16, "PTS16 ", NODE, PABS, P, TABS);
}

}  // namespace tna
