// Conductivity lookups over the tables of conductivity_data.h (written by
// tools/propdata), held in single precision.
#include "fluidprops/conductivity.h"

#include <string_view>

#include "fluidprops/conductivity_data.h"
#include "fluidprops/lookup_forms.h"

namespace tna {
namespace {

// Gives a conductivity as a function of temperature for sixteen separate tables. Each public
// function hands its own table and its own name to one shared helper, which does the lookup and
// returns the single-precision data's result as a double. The functions keep no state between
// calls, so they may be called in any order.
double conductivity(const LinearTable<float>& table, std::string_view routine, std::int32_t node, double T,
                    double TABS) {
  // The tables are entered with the sum T + TABS, so both must be in the same units as the table's
  // temperatures: T = 20 with TABS = 273 looks up 293. The routine name travels with the warning
  // text.
  return linear_table_lookup(table, T + TABS, node,
                             RangeWarning{"Temperature out of range for conductivity function@", routine});
}

}  // namespace

namespace data = conductivity_data;

// NODE has no part in choosing the table; it is only passed on to the lookup.
double PCND01(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd01, "PCND01", NODE, T, TABS);
}
double PCND02(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd02, "PCND02", NODE, T, TABS);
}
double PCND03(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd03, "PCND03", NODE, T, TABS);
}
double PCND04(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd04, "PCND04", NODE, T, TABS);
}
double PCND05(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd05, "PCND05", NODE, T, TABS);
}
double PCND06(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd06, "PCND06", NODE, T, TABS);
}
double PCND07(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd07, "PCND07", NODE, T, TABS);
}
double PCND08(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd08, "PCND08", NODE, T, TABS);
}
double PCND09(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd09, "PCND09", NODE, T, TABS);
}
double PCND10(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd10, "PCND10", NODE, T, TABS);
}
double PCND11(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd11, "PCND11", NODE, T, TABS);
}
double PCND12(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd12, "PCND12", NODE, T, TABS);
}
double PCND13(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd13, "PCND13", NODE, T, TABS);
}
double PCND14(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd14, "PCND14", NODE, T, TABS);
}
double PCND15(std::int32_t NODE, double T, double TABS) {
  return conductivity(data::kPcnd15, "PCND15", NODE, T, TABS);
}
double PCND16(std::int32_t NODE, double T, double TABS) {
  // Table and name are paired by hand in each function, so a new one must change both, or its
  // range warning would carry another routine's name.
  return conductivity(data::kPcnd16, "PCND16", NODE, T, TABS);
}

}  // namespace tna
