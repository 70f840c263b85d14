// Saturated-density lookups over the tables of saturated_density_data.h
// (written by tools/propdata), held in single precision. The ammonia vapour
// member checks its own range and names the temperature in its WARNINGs.
#include "fluidprops/saturated_density.h"

#include <span>
#include <string>
#include <string_view>

#include "fluidprops/lookup_forms.h"
#include "fluidprops/saturated_density_data.h"
#include "platform/array1.h"
#include "platform/format.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/node_references.h"

namespace tna {
namespace {

constexpr std::string_view kLiquid = "Temperature out of range for liquid density function@";
constexpr std::string_view kVapour = "Pressure out of range for saturated vapour density function@";

double liquid(std::span<const QuadraticSegment<float>> segments, std::string_view routine, std::int32_t node,
              double T, double TABS) {
  return quadratic_table_lookup(QuadraticTable<float>{segments}, T + TABS, node, RangeWarning{kLiquid, routine});
}

double vapour(std::span<const QuadraticSegment<float>> segments, std::string_view routine, std::int32_t node,
              double PABS, double P) {
  return quadratic_table_lookup(QuadraticTable<float>{segments}, P + PABS, node, RangeWarning{kVapour, routine});
}

// The WARNING of the ammonia vapour member: the sentence, T as passed in
// F10.2, then the node's reference.
void report_ammonia(std::string_view sentence, double T, std::int32_t number, std::int32_t node) {
  std::string text = padded(std::string(sentence) + edit_F(T, 10, 2), 500);
  MESBLD(node, text);
  SETERX(text, 2, number, "PRHO16");
}

}  // namespace

namespace data = saturated_density_data;

double PRHO01(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho01Segments, "PRHO01", NODE, T, TABS);
}
double PRHO03(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho03Segments, "PRHO03", NODE, T, TABS);
}
double PRHO05(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho05Segments, "PRHO05", NODE, T, TABS);
}
double PRHO07(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho07Segments, "PRHO07", NODE, T, TABS);
}
double PRHO09(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho09Segments, "PRHO09", NODE, T, TABS);
}
double PRHO11(std::int32_t NODE, double T, double TABS) {
  return linear_table_lookup(data::kPrho11, T + TABS, NODE, RangeWarning{kLiquid, "PRHO11"});
}
double PRHO13(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho13Segments, "PRHO13", NODE, T, TABS);
}
double PRHO15(std::int32_t NODE, double T, double TABS) {
  return liquid(data::kPrho15Segments, "PRHO15", NODE, T, TABS);
}
double PRHO02(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho02Segments, "PRHO02", NODE, PABS, P);
}
double PRHO04(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho04Segments, "PRHO04", NODE, PABS, P);
}
double PRHO06(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho06Segments, "PRHO06", NODE, PABS, P);
}
double PRHO08(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho08Segments, "PRHO08", NODE, PABS, P);
}
double PRHO10(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho10Segments, "PRHO10", NODE, PABS, P);
}
double PRHO12(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho12Segments, "PRHO12", NODE, PABS, P);
}
double PRHO14(std::int32_t NODE, double PABS, double P) {
  return vapour(data::kPrho14Segments, "PRHO14", NODE, PABS, P);
}

// Outside its range the member reports with its own texts and takes the end
// value; a temperature that is not a number counts as too high.
double PRHO16(std::int32_t NODE, double T, double TABS) {
  constexpr std::string_view kTooLow = "Temperature too low for saturated vapour density of ammonia@Temperature = ";
  constexpr std::string_view kTooHigh =
      "Temperature too high for saturated vapour density of ammonia@Temperature = ";
  const std::span<const QuadraticSegment<float>> segments = data::kPrho16Segments;
  const double x = T + TABS;
  if (x < segments.front().s) {
    report_ammonia(kTooLow, T, 1, NODE);
    return Slice1<const float>(segments.front().v, segments.front().n)(1);
  }
  if (!(x < segments.back().e)) {
    report_ammonia(kTooHigh, T, 2, NODE);
    return Slice1<const float>(segments.back().v, segments.back().n)(segments.back().n);
  }
  // Within the range the lookup finds a segment and never warns.
  return quadratic_table_lookup(QuadraticTable<float>{segments}, x, NODE, RangeWarning{kTooHigh, "PRHO16"});
}

}  // namespace tna
