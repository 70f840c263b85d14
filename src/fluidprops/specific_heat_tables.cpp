// Specific-heat lookups over the tables of specific_heat_data.h (written by
// tools/propdata), held in single precision.
#include "fluidprops/specific_heat_tables.h"

#include <string_view>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/specific_heat_data.h"

namespace tna {
namespace {

// Adds TABS to the caller's temperature and reads the linear table at that absolute temperature,
// so T = 20 with TABS = 273.15 reads it at 293.15 K. The PCP members choose the table and the name
// shown in the warning, and one sentence serves liquids and vapours alike.
double specific_heat(const LinearTable<float>& table, std::string_view routine, std::int32_t node, double T,
                     double TABS) {
  return linear_table_lookup(table, T + TABS, node,
                             RangeWarning{"Temperature out of range for specific heat function@", routine});
}

}  // namespace

namespace data = specific_heat_data;

// The trailing blank fills the name to six characters, the length that names such as PETH01 have
// without filling.
double PCP01(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp01, "PCP01 ", NODE, T, TABS);
}
double PCP02(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp02, "PCP02 ", NODE, T, TABS);
}
double PCP03(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp03, "PCP03 ", NODE, T, TABS);
}
// The numbers are not consecutive: sets 04, 06, 10, 12 and 14, the vapours of R11, R12, R22, R114
// and R502, have no table member here.
double PCP05(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp05, "PCP05 ", NODE, T, TABS);
}
double PCP07(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp07, "PCP07 ", NODE, T, TABS);
}
double PCP08(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp08, "PCP08 ", NODE, T, TABS);
}
double PCP09(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp09, "PCP09 ", NODE, T, TABS);
}
double PCP11(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp11, "PCP11 ", NODE, T, TABS);
}
double PCP13(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp13, "PCP13 ", NODE, T, TABS);
}
double PCP15(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp15, "PCP15 ", NODE, T, TABS);
}
double PCP16(std::int32_t NODE, double T, double TABS) {
  return specific_heat(data::kPcp16, "PCP16 ", NODE, T, TABS);
}

}  // namespace tna
