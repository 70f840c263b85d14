// Viscosity lookups over the tables of viscosity_data.h (written by
// tools/propdata); the liquid members warn of a liquid, the vapour members of
// a vapour viscosity.
#include "fluidprops/viscosity.h"

#include <string_view>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/viscosity_data.h"

namespace tna {
namespace {

// The two sentences differ only in the phase, so the routine name passed beside them is what tells
// the fluids apart in a warning. Both are views of string literals, which last for the whole run,
// so a warning object may hold them without a copy.
constexpr std::string_view kLiquid = "Temperature out of range for liquid viscosity function@";
constexpr std::string_view kVapour = "Temperature out of range for vapour viscosity function@";

// A template because the value type V is taken from the table passed in; the result is double
// whatever V is. The caller also chooses the sentence, since nothing in the table argument is used
// here to tell a liquid from a vapour.
template <class V>
double viscosity(const LinearTable<V>& table, std::string_view sentence, std::string_view routine,
                 std::int32_t node, double T, double TABS) {
  // Only the sum T + TABS reaches the table: T = 300 with TABS = 0 and T = 26.85 with TABS =
  // 273.15 both mean 300 K.
  return linear_table_lookup(table, T + TABS, node, RangeWarning{sentence, routine});
}

}  // namespace

namespace data = viscosity_data;

// Odd sets pass kLiquid and even sets kVapour. The compiler does not check this, so a new member
// must match table, sentence and name itself; a wrong sentence would leave the value right but
// mislead the reader of the warning.
double PVSC01(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc01, kLiquid, "PVSC01", NODE, T, TABS);
}
double PVSC02(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc02, kVapour, "PVSC02", NODE, T, TABS);
}
double PVSC03(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc03, kLiquid, "PVSC03", NODE, T, TABS);
}
double PVSC04(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc04, kVapour, "PVSC04", NODE, T, TABS);
}
double PVSC05(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc05, kLiquid, "PVSC05", NODE, T, TABS);
}
double PVSC06(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc06, kVapour, "PVSC06", NODE, T, TABS);
}
double PVSC07(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc07, kLiquid, "PVSC07", NODE, T, TABS);
}
double PVSC08(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc08, kVapour, "PVSC08", NODE, T, TABS);
}
double PVSC09(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc09, kLiquid, "PVSC09", NODE, T, TABS);
}
double PVSC10(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc10, kVapour, "PVSC10", NODE, T, TABS);
}
double PVSC11(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc11, kLiquid, "PVSC11", NODE, T, TABS);
}
double PVSC12(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc12, kVapour, "PVSC12", NODE, T, TABS);
}
double PVSC13(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc13, kLiquid, "PVSC13", NODE, T, TABS);
}
double PVSC14(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc14, kVapour, "PVSC14", NODE, T, TABS);
}
double PVSC15(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc15, kLiquid, "PVSC15", NODE, T, TABS);
}
double PVSC16(std::int32_t NODE, double T, double TABS) {
  return viscosity(data::kPvsc16, kVapour, "PVSC16", NODE, T, TABS);
}

}  // namespace tna
