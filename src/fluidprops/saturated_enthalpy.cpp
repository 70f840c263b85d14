// Saturated-enthalpy lookups over the tables of saturated_enthalpy_data.h
// (written by tools/propdata), held in single precision. Every member, liquid
// or vapour, warns of the vapour enthalpy function.
#include "fluidprops/saturated_enthalpy.h"

#include <span>
#include <string_view>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/saturated_enthalpy_data.h"

namespace tna {
namespace {

// Forms the absolute pressure from the caller's P and PABS and hands it to the shared quadratic
// lookup; the PETH members below differ only in the table and the routine name they pass in. The
// node number has no effect on the value and travels along for the warning. P and PABS enter only
// as their sum, so P = 0 with PABS = 101325 and P = 101325 with PABS = 0 read the same point.
double saturated_enthalpy(std::span<const QuadraticSegment<float>> segments, std::string_view routine,
                          std::int32_t node, double PABS, double P) {
  // The sum is formed in double before the lookup, although the segments hold float. The table
  // object is a temporary over the caller's segments and lives until the return expression is
  // complete.
  return quadratic_table_lookup(QuadraticTable<float>{segments}, P + PABS, node,
                                RangeWarning{"Pressure out of range for vapour enthalpy function@", routine});
}

}  // namespace

namespace data = saturated_enthalpy_data;

// Table and name are paired by hand in each member. The tables all fit the same span parameter, so
// a wrong pairing would compile and return the enthalpy of another fluid or phase.
double PETH01(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth01Segments, "PETH01", NODE, PABS, P);
}
// At one pressure, PETH02 minus PETH01 is the latent heat of water; the other odd sets pair with
// the next even set in the same way.
double PETH02(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth02Segments, "PETH02", NODE, PABS, P);
}
double PETH03(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth03Segments, "PETH03", NODE, PABS, P);
}
double PETH04(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth04Segments, "PETH04", NODE, PABS, P);
}
double PETH05(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth05Segments, "PETH05", NODE, PABS, P);
}
double PETH06(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth06Segments, "PETH06", NODE, PABS, P);
}
double PETH07(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth07Segments, "PETH07", NODE, PABS, P);
}
double PETH08(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth08Segments, "PETH08", NODE, PABS, P);
}
double PETH09(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth09Segments, "PETH09", NODE, PABS, P);
}
double PETH10(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth10Segments, "PETH10", NODE, PABS, P);
}
double PETH11(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth11Segments, "PETH11", NODE, PABS, P);
}
double PETH12(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth12Segments, "PETH12", NODE, PABS, P);
}
double PETH13(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth13Segments, "PETH13", NODE, PABS, P);
}
double PETH14(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth14Segments, "PETH14", NODE, PABS, P);
}
double PETH15(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth15Segments, "PETH15", NODE, PABS, P);
}
double PETH16(std::int32_t NODE, double PABS, double P) {
  return saturated_enthalpy(data::kPeth16Segments, "PETH16", NODE, PABS, P);
}

}  // namespace tna
