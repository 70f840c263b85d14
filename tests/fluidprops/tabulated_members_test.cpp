// The tabulated members against their stated tables: every stated value
// where it is stated, the point counts, every table point returned as stored,
// the shape of each table and the out-of-range WARNING of each member.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "fluidprops/conductivity.h"
#include "fluidprops/conductivity_data.h"
#include "fluidprops/reported_messages.h"
#include "fluidprops/saturated_density.h"
#include "fluidprops/saturated_density_data.h"
#include "fluidprops/saturated_enthalpy.h"
#include "fluidprops/saturated_enthalpy_data.h"
#include "fluidprops/saturation_pressure.h"
#include "fluidprops/specific_heat_data.h"
#include "fluidprops/specific_heat_tables.h"
#include "fluidprops/viscosity.h"
#include "fluidprops/viscosity_data.h"

namespace tna {
namespace {

// One segment as stated: start, end, points and the values at its ends.
struct StatedSegment {
  // The count n includes both end points, so the step is (e - s) / (n - 1): PCND03's second
  // segment runs from 372.75 to 470.75 in 99 points, a step of 1.
  double s, e;
  std::int32_t n;
  double first, last;
};

// Segments stand in ascending order of their argument, and each starts where the one before it
// ends, except PETH16's third, which starts at 3,300,000 while the second ends at 3,328,000.
struct Stated {
  std::string routine;
  std::vector<StatedSegment> segments;
};

// The stated tables.
const std::vector<Stated>& stated() {
  // These figures are typed in apart from the data headers, so an edit to a header's bounds,
  // counts or end values shows up as a mismatch; a deliberate change must be made in both places.
  // A joint's value appears twice, as the last of one segment and the first of the next.
  static const std::vector<Stated> s = {
    {"PCND01", {{273.16, 447.76, 98, 0.5683, 0.6792}, {447.76, 624.16, 99, 0.6792, 0.4375}}},
    {"PCND02", {{273.16, 471.16, 100, 0.0173, 0.0397}, {471.16, 623.76, 110, 0.0397, 0.1362}}},
    {"PCND03", {{199.95, 372.75, 97, 0.1149, 0.0662}, {372.75, 470.75, 99, 0.0662, 0.0246}}},
    {"PCND04", {{288.71, 372.71, 106, 0.01018, 0.0111}, {372.71, 471.71, 111, 0.0111, 0.02235}}},
    {"PCND05", {{177.6, 299.2, 77, 0.1131, 0.0686}, {299.2, 385.2, 87, 0.0686, 0.0242}}},
    {"PCND06", {{244.26, 347.46, 87, 0.00701, 0.01287}, {347.46, 384.66, 63, 0.01287, 0.02088}}},
    {"PCND07", {{188.15, 342.95, 87, 0.1438, 0.085}, {342.95, 451.95, 110, 0.085, 0.0294}}},
    {"PCND08", {{288.15, 412.65, 84, 0.00843, 0.01423}, {412.65, 451.65, 66, 0.01423, 0.02569}}},
    {"PCND09", {{199.85, 304.25, 59, 0.1364, 0.0843}, {304.25, 369.05, 82, 0.0843, 0.0331}}},
    {"PCND10", {{233.15, 342.65, 74, 0.00699, 0.01429}, {342.65, 369.05, 89, 0.01429, 0.02922}}},
    {"PCND11", {{199.85, 311.45, 63, 0.0902, 0.0611}, {311.45, 418.25, 90, 0.0611, 0.0224}}},
    {"PCND12", {{277.15, 342.75, 83, 0.00918, 0.01295}, {342.75, 418.75, 96, 0.01295, 0.01768}}},
    {"PCND13", {{199.15, 312.75, 72, 0.103, 0.0583}, {312.75, 355.35, 72, 0.0583, 0.0251}}},
    {"PCND14", {{221.15, 313.15, 116, 0.01298, 0.01283}, {313.15, 355.15, 85, 0.01283, 0.02366}}},
    {"PCND15", {{195.45, 278.05, 60, 0.6312, 0.5097}, {278.05, 363.45, 62, 0.5097, 0.3292}}},
    {"PCND16", {{195.45, 332.25, 77, 0.01526, 0.03916}, {332.25, 363.05, 78, 0.03916, 0.0635}}},
    {"PVSC01", {{273.16, 447.96, 93, 1.793e-3, 1.55e-4}, {447.96, 624.66, 94, 1.55e-4, 6.497e-5}}},
    {"PVSC02", {{273.16, 475.0, 101, 9.226e-6, 1.577e-5}, {475.0, 623.15, 101, 1.577e-5, 2.382e-5}}},
    {"PVSC03", {{199.95, 372.0, 94, 1.654e-3, 2.376e-4}, {372.0, 471.0, 91, 2.376e-4, 4.216e-5}}},
    {"PVSC04", {{288.71, 372.31, 89, 1.08e-5, 1.337e-5}, {372.31, 471.31, 91, 1.337e-5, 3.243e-5}}},
    {"PVSC05", {{177.6, 299.1, 91, 1.007e-3, 2.115e-4}, {299.1, 386.1, 88, 2.115e-4, 3.648e-5}}},
    {"PVSC06", {{244.26, 347.46, 87, 1.032e-5, 1.641e-5}, {347.46, 385.68, 92, 1.641e-5, 2.987e-5}}},
    {"PVSC07", {{188.15, 342.85, 92, 1.314e-3, 2.259e-4}, {342.85, 452.05, 92, 2.259e-4, 4.25e-5}}},
    {"PVSC08", {{288.15, 412.75, 90, 1.128e-5, 1.762e-5}, {412.75, 451.81, 94, 1.762e-5, 2.992e-5}}},
    {"PVSC09", {{199.85, 304.25, 88, 4.755e-4, 1.896e-4}, {304.25, 370.05, 95, 1.896e-4, 3.422e-5}}},
    {"PVSC10", {{233.15, 342.35, 92, 1.013e-5, 1.633e-5}, {342.35, 369.35, 91, 1.633e-5, 2.952e-5}}},
    {"PVSC11", {{199.85, 312.95, 88, 1.795e-3, 2.877e-4}, {312.95, 419.75, 90, 2.877e-4, 3.578e-5}}},
    {"PVSC12", {{277.15, 343.15, 89, 1.009e-5, 1.289e-5}, {343.15, 419.65, 91, 1.289e-5, 2.983e-5}}},
    {"PVSC13", {{199.15, 312.25, 88, 5.701e-4, 1.503e-4}, {312.25, 355.75, 88, 1.503e-4, 3.331e-5}}},
    {"PVSC14", {{221.15, 312.45, 84, 9.578e-6, 1.478e-5}, {312.45, 355.45, 87, 1.478e-5, 3.037e-5}}},
    {"PVSC15", {{195.45, 278.25, 93, 6.899e-4, 1.736e-4}, {278.25, 364.25, 87, 1.736e-4, 7.6e-5}}},
    {"PVSC16", {{195.45, 331.95, 92, 6.573e-6, 1.189e-5}, {331.95, 363.45, 91, 1.189e-5, 1.351e-5}}},
    {"PCP01", {{273.16, 447.96, 93, 4198.12, 4385.72}, {447.96, 624.66, 94, 4385.72, 10680.53}}},
    {"PCP02", {{273.16, 470.96, 87, 1868.07, 2846.68}, {470.96, 624.41, 94, 2846.68, 16944.59}}},
    {"PCP03", {{199.95, 372.0, 94, 816.76, 965.79}, {372.0, 471.0, 91, 965.79, 1256.88}}},
    {"PCP05", {{177.6, 299.1, 91, 832.42, 975.45}, {299.1, 386.1, 88, 975.45, 1897.43}}},
    {"PCP07", {{188.15, 342.85, 92, 563.15, 654.78}, {342.85, 452.05, 92, 654.78, 5416.11}}},
    {"PCP08", {{288.15, 412.75, 90, 322.3, 564.35}, {412.75, 451.81, 94, 564.35, 914.99}}},
    {"PCP09", {{199.85, 304.25, 88, 1067.64, 1276.7}, {304.25, 370.05, 95, 1276.7, 2112.85}}},
    {"PCP11", {{199.85, 312.95, 88, 786.86, 1046.27}, {312.95, 419.75, 90, 1046.27, 1294.3}}},
    {"PCP13", {{199.15, 312.25, 88, 566.76, 718.75}, {312.25, 355.75, 88, 718.75, 825.5}}},
    {"PCP15", {{195.45, 278.25, 93, 4841.28, 4649.18}, {278.25, 364.25, 87, 4649.18, 6275.14}}},
    {"PCP16", {{195.45, 331.95, 92, 1986.81, 4168.26}, {331.95, 363.45, 91, 4168.26, 6436.2}}},
    {"PRHO01", {{273.16, 497.33, 80, 1000.06, 834.76}, {497.33, 623.45, 83, 834.76, 573.13}}},
    {"PRHO03", {{199.95, 401.4, 80, 1692.15, 1182.3}, {401.4, 469.952, 83, 1182.3, 690.39}}},
    {"PRHO05", {{177.6, 347.845, 80, 1699.059, 1207.598}, {347.845, 384.973, 85, 1207.598, 722.928}}},
    {"PRHO07", {{188.15, 319.29, 80, 1603.68, 1313.16}, {319.29, 451.21, 81, 1313.16, 930.74}}},
    {"PRHO09", {{199.85, 348.123, 80, 1502.03, 935.63}, {348.123, 369.09, 88, 935.63, 582.52}}},
    {"PRHO11", {{199.85, 373.65, 80, 1771.35, 1273.81}, {373.65, 418.47, 84, 1273.81, 765.49}}},
    {"PRHO13", {{199.15, 328.52, 80, 1569.55, 1045.29}, {328.52, 355.064, 85, 1045.29, 643.82}}},
    {"PRHO15", {{195.45, 278.105, 80, 732.71, 632.35}, {278.105, 362.905, 81, 632.35, 482.83}}},
    {"PRHO02", {{610.0, 39616.0, 100, 0.0048, 0.2482}, {39616.0, 999616.0, 101, 0.2482, 5.1476}, {999616.0, 2999616.0, 101, 5.1476, 15.0074}, {2999616.0, 10999616.0, 101, 15.0074, 63.4171}}},
    {"PRHO04", {{610.0, 39616.0, 100, 0.0495, 2.4467}, {39616.0, 999616.0, 101, 2.4467, 52.563}, {999616.0, 2999616.0, 101, 52.563, 186.2457}, {2999616.0, 4199616.0, 101, 186.2457, 365.1137}}},
    {"PRHO06", {{610.0, 39616.0, 100, 0.0533, 2.6385}, {39616.0, 999616.0, 101, 2.6385, 57.2961}, {999616.0, 2999616.0, 101, 57.2961, 212.4724}, {2999616.0, 3999616.0, 101, 212.4724, 416.7801}}},
    {"PRHO08", {{610.0, 40000.0, 101, 0.0384, 1.9261}, {40000.0, 1000000.0, 101, 1.9261, 40.9664}, {1000000.0, 3000000.0, 101, 40.9664, 140.058}, {3000000.0, 5200000.0, 101, 140.058, 230.1676}}},
    {"PRHO10", {{610.0, 39616.0, 100, 0.0395, 1.9589}, {39616.0, 999616.0, 101, 1.9589, 42.2732}, {999616.0, 2999616.0, 101, 42.2732, 145.0651}, {2999616.0, 4799616.0, 101, 145.0651, 356.9586}}},
    {"PRHO12", {{610.0, 39616.0, 100, 0.0659, 3.2604}, {39616.0, 999616.0, 101, 3.2604, 73.1088}, {999616.0, 2799616.0, 101, 73.1088, 284.6924}, {2799616.0, 3199616.0, 101, 284.6924, 433.1685}}},
    {"PRHO14", {{610.0, 39616.0, 100, 0.0527, 2.5902}, {39616.0, 999616.0, 101, 2.5902, 56.8075}, {999616.0, 2999616.0, 101, 56.8075, 210.9728}, {2999616.0, 3999616.0, 101, 210.9728, 414.0651}}},
    {"PRHO16", {{195.45, 300.0, 101, 0.063, 8.248}, {300.0, 370.0, 101, 8.248, 51.672}, {370.0, 395.0, 101, 51.672, 106.464}, {395.0, 405.15, 101, 106.464, 197.996}}},
    {"PETH01", {{610.0, 20810.0, 102, 746.8, 255029.4}, {20810.0, 110810.0, 101, 255029.4, 429689.6}, {110810.0, 2090810.0, 100, 429689.6, 919153.8}, {2090810.0, 20090810.0, 91, 919153.8, 1833800.4}}},
    {"PETH02", {{610.0, 20810.0, 102, 2503786, 2609773}, {20810.0, 110810.0, 101, 2609773, 2681181}, {110810.0, 2090810.0, 100, 2681181, 2798401}, {2090810.0, 20090810.0, 91, 2798401, 2402141.5}}},
    {"PETH03", {{610.0, 9710.0, 92, -24833.2, 9176}, {9710.0, 199710.0, 101, 9176, 72741.1}, {199710.0, 983710.0, 99, 72741.1, 131326}, {983710.0, 4183710.0, 101, 131326, 239503.7}}},
    {"PETH04", {{610.0, 150610.0, 101, 188636.6, 240668}, {150610.0, 4209610.0, 100, 240668, 279611.6}}},
    {"PETH05", {{610.0, 46588.0, 98, -57576.7, -5833.2}, {46588.0, 69908.0, 107, -5833.2, 1584.5}, {69908.0, 491308.0, 99, 1584.5, 49882}, {491308.0, 4091308.0, 101, 49882, 168810}}},
    {"PETH06", {{610.0, 150610.0, 101, 139086, 178705.9}, {150610.0, 4045610.0, 96, 178705.9, 193913.5}}},
    {"PETH07", {{610.0, 20000.0, 101, -36233.7, 12983.2}, {20000.0, 200000.0, 101, 12983.2, 68585.6}, {200000.0, 1000000.0, 101, 68585.6, 135879.6}, {1000000.0, 5200000.0, 101, 135879.6, 224353.2}}},
    {"PETH08", {{610.0, 100000.0, 101, 248732.8, 290824}, {100000.0, 1000000.0, 101, 290824, 326018.7}, {1000000.0, 2000000.0, 101, 326018.7, 334356.9}, {2000000.0, 5200000.0, 101, 334356.9, 334554.5}}},
    {"PETH09", {{610.0, 147610.0, 99, -68476.4, 16343.9}, {147610.0, 4899610.0, 100, 16343.9, 226854.4}}},
    {"PETH10", {{610.0, 150610.0, 101, 200671.9, 245132.4}, {150610.0, 4900610.0, 96, 245132.4, 259511.2}}},
    {"PETH11", {{610.0, 37240.0, 100, -34665.5, 17621.4}, {37240.0, 150240.0, 101, 17621.4, 50240.4}, {150240.0, 1190645.0, 110, 50240.4, 132844}, {1190645.0, 3190645.0, 101, 132844, 206225}}},
    {"PETH12", {{610.0, 150610.0, 101, 124599.4, 182671.3}, {150610.0, 3188610.0, 99, 182671.3, 233736.1}}},
    {"PETH13", {{610.0, 9710.0, 92, -59987.5, -38451.8}, {9710.0, 199710.0, 101, -38451.8, 10384.8}, {199710.0, 983710.0, 99, 10384.8, 63957.4}, {983710.0, 3983710.0, 101, 63957.4, 159439.5}}},
    {"PETH14", {{610.0, 150610.0, 101, 132011.5, 172103.9}, {150610.0, 4070610.0, 99, 172103.9, 180154}}},
    {"PETH15", {{10000.0, 490000.0, 97, -435268.9, -101176.1}, {490000.0, 900000.0, 83, -101176.1, -16877}, {900000.0, 1300000.0, 101, -16877, 41824.4}, {1300000.0, 3300000.0, 101, 41824.4, 227280.4}, {3300000.0, 8400000.0, 103, 227280.4, 485827.1}, {8400000.0, 11000000.0, 53, 485827.1, 449505.9}}},
    {"PETH16", {{10000.0, 598000.0, 99, 1036835.5, 1152691.5}, {598000.0, 3328000.0, 92, 1152691.5, 1166813.2}, {3300000.0, 8400000.0, 103, 1167081.2, 1026618.5}, {8400000.0, 11000000.0, 53, 1026618.5, 655644.7}}},
  };
  return s;
}

// A table as held, widened to double.
struct HeldSegment {
  // The vector owns a copy of the n values, so float and double tables look alike to the tests,
  // and widening a float to double changes nothing.
  double s, e;
  std::int32_t n;
  std::vector<double> v;
};
using Held = std::vector<HeldSegment>;

template <class V>
Held table(const LinearTable<V>& t) {
  // A linear table has exactly two segments, and t.s2 serves both as the end of the first and as
  // the start of the second, so its joint can't have a gap or an overlap.
  return {{t.s1, t.s2, t.n1, std::vector<double>(t.v1, t.v1 + t.n1)},
          {t.s2, t.e, t.n2, std::vector<double>(t.v2, t.v2 + t.n2)}};
}
template <class V>
Held table(std::span<const QuadraticSegment<V>> segments) {
  Held h;
  // The n stored for the segment decides how many values are read from s.v, so it must not exceed
  // the length of that array.
  for (const QuadraticSegment<V>& s : segments) h.push_back({s.s, s.e, s.n, std::vector<double>(s.v, s.v + s.n)});
  return h;
}
template <class V, std::size_t N>
Held table(const QuadraticSegment<V> (&segments)[N]) {
  // Template deduction does not look through the conversion from an array to a span, so segment
  // arrays need this overload, which makes the span explicitly and forwards it.
  return table(std::span<const QuadraticSegment<V>>(segments));
}

using Lookup = std::function<double(double)>;  // value at an absolute argument
Lookup temperature(double (*f)(std::int32_t, double, double)) {
  // The lookup's argument goes in as the temperature with a zero offset, so x is already absolute
  // and no rounding from adding an offset disturbs the exact comparisons at table points and
  // bounds.
  return [f](double x) { return f(0, x, 0.0); };
}
Lookup pressure(double (*f)(std::int32_t, double, double)) {
  // Pressure is the third parameter here, the place where the temperature functions take their
  // offset. Wrapping a function with the wrong one of these two helpers would still compile, since
  // both signatures are the same.
  return [f](double x) { return f(0, 0.0, x); };
}

const std::string kConductivity = "Temperature out of range for conductivity function";
const std::string kLiquidViscosity = "Temperature out of range for liquid viscosity function";
const std::string kVapourViscosity = "Temperature out of range for vapour viscosity function";
const std::string kSpecificHeat = "Temperature out of range for specific heat function";
const std::string kLiquidDensity = "Temperature out of range for liquid density function";
const std::string kVapourDensity = "Pressure out of range for saturated vapour density function";
// The sixteen PETH members, liquid and vapour alike, are expected to report this one text.
const std::string kEnthalpy = "Pressure out of range for vapour enthalpy function";

// Pairs the callable function with the table it should be reading, so that a test can compare
// results with stored values. The other test file has a different Member; the unnamed namespaces
// keep the two apart.
struct Member {
  std::string routine;
  Lookup at;
  Held held;
  std::string sentence;  // of the out-of-range WARNING ("" for PRHO16's own texts)
};

const std::map<std::string, Member>& members() {
  // Built once, on the first call, and kept until the program ends, so references into the map,
  // such as those the tests hold to single segments, stay valid.
  static const std::map<std::string, Member> m = [] {
    std::map<std::string, Member> r;
    // A new member needs a row here and one in stated(), under the same routine name. The wrapper
    // has to match the quantity the table runs over: PRHO16 is the one even-numbered PRHO member
    // wrapped by temperature.
    for (Member e : std::vector<Member>{
      {"PCND01", temperature(PCND01), table(conductivity_data::kPcnd01), kConductivity},
      {"PCND02", temperature(PCND02), table(conductivity_data::kPcnd02), kConductivity},
      {"PCND03", temperature(PCND03), table(conductivity_data::kPcnd03), kConductivity},
      {"PCND04", temperature(PCND04), table(conductivity_data::kPcnd04), kConductivity},
      {"PCND05", temperature(PCND05), table(conductivity_data::kPcnd05), kConductivity},
      {"PCND06", temperature(PCND06), table(conductivity_data::kPcnd06), kConductivity},
      {"PCND07", temperature(PCND07), table(conductivity_data::kPcnd07), kConductivity},
      {"PCND08", temperature(PCND08), table(conductivity_data::kPcnd08), kConductivity},
      {"PCND09", temperature(PCND09), table(conductivity_data::kPcnd09), kConductivity},
      {"PCND10", temperature(PCND10), table(conductivity_data::kPcnd10), kConductivity},
      {"PCND11", temperature(PCND11), table(conductivity_data::kPcnd11), kConductivity},
      {"PCND12", temperature(PCND12), table(conductivity_data::kPcnd12), kConductivity},
      {"PCND13", temperature(PCND13), table(conductivity_data::kPcnd13), kConductivity},
      {"PCND14", temperature(PCND14), table(conductivity_data::kPcnd14), kConductivity},
      {"PCND15", temperature(PCND15), table(conductivity_data::kPcnd15), kConductivity},
      {"PCND16", temperature(PCND16), table(conductivity_data::kPcnd16), kConductivity},
      {"PVSC01", temperature(PVSC01), table(viscosity_data::kPvsc01), kLiquidViscosity},
      {"PVSC02", temperature(PVSC02), table(viscosity_data::kPvsc02), kVapourViscosity},
      {"PVSC03", temperature(PVSC03), table(viscosity_data::kPvsc03), kLiquidViscosity},
      {"PVSC04", temperature(PVSC04), table(viscosity_data::kPvsc04), kVapourViscosity},
      {"PVSC05", temperature(PVSC05), table(viscosity_data::kPvsc05), kLiquidViscosity},
      {"PVSC06", temperature(PVSC06), table(viscosity_data::kPvsc06), kVapourViscosity},
      {"PVSC07", temperature(PVSC07), table(viscosity_data::kPvsc07), kLiquidViscosity},
      {"PVSC08", temperature(PVSC08), table(viscosity_data::kPvsc08), kVapourViscosity},
      {"PVSC09", temperature(PVSC09), table(viscosity_data::kPvsc09), kLiquidViscosity},
      {"PVSC10", temperature(PVSC10), table(viscosity_data::kPvsc10), kVapourViscosity},
      {"PVSC11", temperature(PVSC11), table(viscosity_data::kPvsc11), kLiquidViscosity},
      {"PVSC12", temperature(PVSC12), table(viscosity_data::kPvsc12), kVapourViscosity},
      {"PVSC13", temperature(PVSC13), table(viscosity_data::kPvsc13), kLiquidViscosity},
      {"PVSC14", temperature(PVSC14), table(viscosity_data::kPvsc14), kVapourViscosity},
      {"PVSC15", temperature(PVSC15), table(viscosity_data::kPvsc15), kLiquidViscosity},
      {"PVSC16", temperature(PVSC16), table(viscosity_data::kPvsc16), kVapourViscosity},
      {"PCP01", temperature(PCP01), table(specific_heat_data::kPcp01), kSpecificHeat},
      {"PCP02", temperature(PCP02), table(specific_heat_data::kPcp02), kSpecificHeat},
      {"PCP03", temperature(PCP03), table(specific_heat_data::kPcp03), kSpecificHeat},
      {"PCP05", temperature(PCP05), table(specific_heat_data::kPcp05), kSpecificHeat},
      {"PCP07", temperature(PCP07), table(specific_heat_data::kPcp07), kSpecificHeat},
      {"PCP08", temperature(PCP08), table(specific_heat_data::kPcp08), kSpecificHeat},
      {"PCP09", temperature(PCP09), table(specific_heat_data::kPcp09), kSpecificHeat},
      {"PCP11", temperature(PCP11), table(specific_heat_data::kPcp11), kSpecificHeat},
      {"PCP13", temperature(PCP13), table(specific_heat_data::kPcp13), kSpecificHeat},
      {"PCP15", temperature(PCP15), table(specific_heat_data::kPcp15), kSpecificHeat},
      {"PCP16", temperature(PCP16), table(specific_heat_data::kPcp16), kSpecificHeat},
      {"PRHO01", temperature(PRHO01), table(saturated_density_data::kPrho01Segments), kLiquidDensity},
      {"PRHO03", temperature(PRHO03), table(saturated_density_data::kPrho03Segments), kLiquidDensity},
      {"PRHO05", temperature(PRHO05), table(saturated_density_data::kPrho05Segments), kLiquidDensity},
      {"PRHO07", temperature(PRHO07), table(saturated_density_data::kPrho07Segments), kLiquidDensity},
      {"PRHO09", temperature(PRHO09), table(saturated_density_data::kPrho09Segments), kLiquidDensity},
      {"PRHO11", temperature(PRHO11), table(saturated_density_data::kPrho11), kLiquidDensity},
      {"PRHO13", temperature(PRHO13), table(saturated_density_data::kPrho13Segments), kLiquidDensity},
      {"PRHO15", temperature(PRHO15), table(saturated_density_data::kPrho15Segments), kLiquidDensity},
      {"PRHO02", pressure(PRHO02), table(saturated_density_data::kPrho02Segments), kVapourDensity},
      {"PRHO04", pressure(PRHO04), table(saturated_density_data::kPrho04Segments), kVapourDensity},
      {"PRHO06", pressure(PRHO06), table(saturated_density_data::kPrho06Segments), kVapourDensity},
      {"PRHO08", pressure(PRHO08), table(saturated_density_data::kPrho08Segments), kVapourDensity},
      {"PRHO10", pressure(PRHO10), table(saturated_density_data::kPrho10Segments), kVapourDensity},
      {"PRHO12", pressure(PRHO12), table(saturated_density_data::kPrho12Segments), kVapourDensity},
      {"PRHO14", pressure(PRHO14), table(saturated_density_data::kPrho14Segments), kVapourDensity},
      {"PRHO16", temperature(PRHO16), table(saturated_density_data::kPrho16Segments), ""},
      {"PETH01", pressure(PETH01), table(saturated_enthalpy_data::kPeth01Segments), kEnthalpy},
      {"PETH02", pressure(PETH02), table(saturated_enthalpy_data::kPeth02Segments), kEnthalpy},
      {"PETH03", pressure(PETH03), table(saturated_enthalpy_data::kPeth03Segments), kEnthalpy},
      {"PETH04", pressure(PETH04), table(saturated_enthalpy_data::kPeth04Segments), kEnthalpy},
      {"PETH05", pressure(PETH05), table(saturated_enthalpy_data::kPeth05Segments), kEnthalpy},
      {"PETH06", pressure(PETH06), table(saturated_enthalpy_data::kPeth06Segments), kEnthalpy},
      {"PETH07", pressure(PETH07), table(saturated_enthalpy_data::kPeth07Segments), kEnthalpy},
      {"PETH08", pressure(PETH08), table(saturated_enthalpy_data::kPeth08Segments), kEnthalpy},
      {"PETH09", pressure(PETH09), table(saturated_enthalpy_data::kPeth09Segments), kEnthalpy},
      {"PETH10", pressure(PETH10), table(saturated_enthalpy_data::kPeth10Segments), kEnthalpy},
      {"PETH11", pressure(PETH11), table(saturated_enthalpy_data::kPeth11Segments), kEnthalpy},
      {"PETH12", pressure(PETH12), table(saturated_enthalpy_data::kPeth12Segments), kEnthalpy},
      {"PETH13", pressure(PETH13), table(saturated_enthalpy_data::kPeth13Segments), kEnthalpy},
      {"PETH14", pressure(PETH14), table(saturated_enthalpy_data::kPeth14Segments), kEnthalpy},
      {"PETH15", pressure(PETH15), table(saturated_enthalpy_data::kPeth15Segments), kEnthalpy},
      {"PETH16", pressure(PETH16), table(saturated_enthalpy_data::kPeth16Segments), kEnthalpy},
         }) {
      // emplace keeps the first entry for a name and drops a later one, so a row repeated by
      // mistake makes the map smaller than stated() and fails the size check in the first test.
      r.emplace(e.routine, e);
    }
    return r;
  }();
  return m;
}

// The value a stated decimal is held as.
double held_as(double stated, const Member& m) {
  // All tables but these four viscosity ones hold floats. A decimal such as 0.0173 differs between
  // float and double from about the eighth significant digit, so the stated value must take the
  // same rounding before it can be compared for equality. A table whose element type changes has
  // to be added to or taken from this list.
  const bool single = m.routine != "PVSC02" && m.routine != "PVSC11" && m.routine != "PVSC15" && m.routine != "PVSC16";
  return single ? static_cast<double>(static_cast<float>(stated)) : stated;
}

std::string reference(const std::string& routine) {
  // Pads the name to six characters, so PCP01 gives "(PCP01 ,   1)" and PCND01 gives "(PCND01,
  // 1)". The name must not be longer than six: the subtraction is unsigned and would wrap to a
  // huge count.
  return "(" + routine + std::string(6 - routine.size(), ' ') + ",   1)";
}

using TabulatedMembers = testing::ReportedMessages;

TEST_F(TabulatedMembers, HoldTheStatedPointCountsBoundsAndValues) {
  // Equal sizes, together with the lookup by name below, tie each stated routine to a member; at()
  // throws for a name that members() lacks, which fails the test.
  ASSERT_EQ(stated().size(), members().size());
  std::map<std::string, std::int64_t> family_points;
  for (const Stated& s : stated()) {
    const Member& m = members().at(s.routine);
    // This has to be an ASSERT, because the loop below indexes m.held with the stated segment
    // numbers.
    ASSERT_EQ(m.held.size(), s.segments.size()) << s.routine;
    for (std::size_t k = 0; k < s.segments.size(); ++k) {
      const StatedSegment& st = s.segments[k];
      const HeldSegment& h = m.held[k];
      // Bounds are compared exactly and without held_as, since they are kept as doubles even where
      // the values are floats.
      EXPECT_EQ(h.s, st.s) << s.routine << " segment " << k + 1;
      EXPECT_EQ(h.e, st.e) << s.routine << " segment " << k + 1;
      EXPECT_EQ(h.n, st.n) << s.routine << " segment " << k + 1;
      // front() and back() need a segment with at least one value.
      EXPECT_EQ(h.v.front(), held_as(st.first, m)) << s.routine << " segment " << k + 1;
      EXPECT_EQ(h.v.back(), held_as(st.last, m)) << s.routine << " segment " << k + 1;
      // Dropping the two digits leaves the family, PCND from PCND01 and PCP from PCP01. Points are
      // summed per segment, so a joint counts twice: PCND01 adds 98 + 99 = 197.
      family_points[s.routine.substr(0, s.routine.size() - 2)] += h.n;
    }
  }
  // These totals come from adding the stated counts, so they guard stated() itself against a
  // mistyped n that was copied into both places.
  EXPECT_EQ(family_points["PCND"], 2739);
  EXPECT_EQ(family_points["PVSC"], 2914);
  EXPECT_EQ(family_points["PCP"], 2000);
  EXPECT_EQ(family_points["PETH"], 5278);
  EXPECT_EQ(family_points["PRHO"], 4536);
}

TEST_F(TabulatedMembers, ReturnEveryTablePointAsHeld) {
  // Segment starts from their own segment (PETH16's third segment, starting
  // below the end of the second, excepted), last points of inner segments
  // from the next one; each within the rounding of the argument and of the
  // stencil's arithmetic, 1e-14 of the segment's largest value.
  for (const auto& [name, m] : members()) {
    for (std::size_t k = 0; k < m.held.size(); ++k) {
      const HeldSegment& s = m.held[k];
      // This passes over the whole of PETH16's third segment, as 3,300,000 is below 3,328,000. Its
      // first step is read in ReadTheirTablesByTheirOwnForm instead.
      if (k > 0 && s.s < m.held[k - 1].e) continue;
      const double h = (s.e - s.s) / (s.n - 1);
      double scale = 0.0;
      // The tolerance follows the segment's largest magnitude, not the single value, because some
      // enthalpy tables pass through zero, where a tolerance relative to the value would shrink to
      // nothing.
      for (double v : s.v) scale = std::max(scale, std::fabs(v));
      // The last point is left out. At an inner joint it is the first point of the next segment,
      // and at the end of the table the argument e already counts as out of range and would report
      // a WARNING, breaking the expect_none below.
      for (std::int32_t j = 0; j + 1 < s.n; ++j) {
        const double v = s.v[static_cast<std::size_t>(j)];
        EXPECT_NEAR(m.at(s.s + j * h), v, 1e-14 * scale) << name << " segment " << k + 1 << " point " << j + 1;
      }
    }
  }
  // One check after all the members is enough, since every argument used above lies inside its
  // table.
  expect_none();
}

// The accepted range is half open: the first argument belongs to it and the last does not. PCND01
// is silent at 273.16 but warns at 624.16, although the value it returns there is the table's own
// last value.
TEST_F(TabulatedMembers, OutsideTheirRangeGiveTheEndValueWithTheirWarning) {
  for (const auto& [name, m] : members()) {
    if (m.sentence.empty()) continue;  // PRHO16: its own texts, below
    const double first = m.held.front().v.front(), last = m.held.back().v.back();
    const double s1 = m.held.front().s, e = m.held.back().e;
    // Inside the range the value comes from interpolation, which may round, so a small relative
    // tolerance is used. The clamped results below are stored values handed back, hence EXPECT_EQ.
    EXPECT_NEAR(m.at(s1), first, 1e-15 * std::fabs(first)) << name;
    expect_none();
    // All the starting arguments are positive, so stepping towards zero gives the closest double
    // below the range.
    EXPECT_EQ(m.at(std::nextafter(s1, 0.0)), first) << name;
    expect_one("WARNING", reference(name), m.sentence);
    EXPECT_EQ(m.at(e), last) << name;
    expect_one("WARNING", reference(name), m.sentence);
    // NaN compares false with every bound, yet it must still end in a defined branch: it is
    // expected to act like an argument that is too high and give the last value with the same
    // WARNING.
    EXPECT_EQ(m.at(std::nan("")), last) << name;
    expect_one("WARNING", reference(name), m.sentence);
  }
}

TEST_F(TabulatedMembers, AmmoniaVapourDensityNamesTheTemperatureAsPassed) {
  // 195.0 lies below the table's start at 195.45, so the first value comes back.
  EXPECT_EQ(PRHO16(0, 195.0, 0.0), static_cast<double>(0.063f));
  // The two literals join into one string with no space between "ammonia" and "Temperature". The
  // number fills eleven characters after the equals sign, padded on the left. Too low carries
  // number 1 in the reference, too high number 2.
  expect_one("WARNING", "(PRHO16,   1)", "Temperature too low for saturated vapour density of ammonia"
                                         "Temperature =     195.00");
  // 132.0 + 273.15 gives 405.15, the end of the table, which is already too high. The message
  // shows the 132.00 of the call and not the sum.
  EXPECT_EQ(PRHO16(0, 132.0, 273.15), static_cast<double>(197.996f));
  expect_one("WARNING", "(PRHO16,   2)", "Temperature too high for saturated vapour density of ammonia"
                                         "Temperature =     132.00");
  // NaN takes the too-high branch here as well, and is printed right-aligned in the same eleven
  // characters.
  EXPECT_EQ(PRHO16(0, std::nan(""), 273.15), static_cast<double>(197.996f));
  expect_one("WARNING", "(PRHO16,   2)", "Temperature too high for saturated vapour density of ammonia"
                                         "Temperature =        NaN");
  // -77.7 + 273.15 is the table's start at 195.45, so the same value as in the first call now
  // comes without a message.
  EXPECT_EQ(PRHO16(0, -77.7, 273.15), static_cast<double>(0.063f));
  expect_none();
}

// The number of times a table turns (from rising to falling or back), over
// all its points in order of their argument.
int turning_points(const Held& held) {
  std::vector<double> v;
  for (std::size_t k = 0; k < held.size(); ++k) {
    // Later segments start from their second value, because their first repeats the joint already
    // taken from the segment before.
    std::size_t from = k == 0 ? 0 : 1;
    // Removing one value is enough for PETH16: its second segment steps by 30,000, so the points
    // left end at 3,298,000, just below the 3,300,000 where the third begins. A larger overlap
    // would need more values removed to keep the arguments in order.
    if (k > 0 && held[k].s < held[k - 1].e) {  // PETH16: its overlap read from the later segment
      v.pop_back();
      from = 0;
    }
    v.insert(v.end(), held[k].v.begin() + static_cast<std::ptrdiff_t>(from), held[k].v.end());
  }
  int turns = 0, sense = 0;
  for (std::size_t i = 1; i < v.size(); ++i) {
    // The sign of the step as 1, 0 or -1.
    const int s = (v[i] > v[i - 1]) - (v[i] < v[i - 1]);
    // A flat step neither counts as a turn nor clears the direction. The values 1, 2, 2, 1 give
    // the signs 1, 0, -1 and so one turn, while 1, 2, 2, 3 give none. This matters where
    // neighbouring points round to the same stored value.
    if (s != 0 && sense != 0 && s != sense) ++turns;
    if (s != 0) sense = s;
  }
  return turns;
}

TEST_F(TabulatedMembers, RunAsTheirStatedValuesDoTurningOnlyAtStatedExtremes) {
  // The stated extremes: the maximum of water's liquid conductivity, the
  // stated minima, the maximum of each vapour enthalpy and of PETH15, and
  // the density maximum of liquid water near 4 C.
  const std::map<std::string, int> extremes = {
      {"PCND01", 1}, {"PCND04", 1}, {"PCND14", 1}, {"PCP01", 1}, {"PCP07", 1}, {"PCP15", 1}, {"PRHO01", 1},
      {"PETH02", 1}, {"PETH04", 1}, {"PETH06", 1}, {"PETH08", 1}, {"PETH10", 1}, {"PETH12", 1}, {"PETH14", 1},
      {"PETH15", 1}, {"PETH16", 1}};
  for (const auto& [name, m] : members()) {
    const auto it = extremes.find(name);
    // The limit is an upper bound: a listed table that happens not to turn passes too.
    EXPECT_LE(turning_points(m.held), it == extremes.end() ? 0 : it->second) << name;
  }
}

TEST_F(TabulatedMembers, BendOnlyAsMuchAtAJointAsNextToIt) {
  // The slope change across a joint is at most twice the larger change
  // between the neighbouring intervals, or under 0.5 % of the slope.
  for (const auto& [name, m] : members()) {
    for (std::size_t k = 0; k + 1 < m.held.size(); ++k) {
      const HeldSegment& a = m.held[k];
      const HeldSegment& b = m.held[k + 1];
      // PETH16's second and third segments overlap, so they have no common point at which two
      // slopes could be compared.
      if (b.s < a.e) continue;
      // The steps on the two sides can differ widely, as in PRHO02 with 394 before its first joint
      // and 9,600 after it, so differences must be divided by their own step before they are
      // compared.
      const double ha = (a.e - a.s) / (a.n - 1), hb = (b.e - b.s) / (b.n - 1);
      const std::size_t n = a.v.size();
      // The slopes run in order through the joint: before and in are the last two intervals of a,
      // out and after the first two of b. Both segments therefore need at least three points.
      const double before = (a.v[n - 2] - a.v[n - 3]) / ha, in = (a.v[n - 1] - a.v[n - 2]) / ha;
      const double out = (b.v[1] - b.v[0]) / hb, after = (b.v[2] - b.v[1]) / hb;
      // With slopes 1.0, 1.1, 1.25 and 1.3 the larger neighbouring change is 0.1, so 0.2 is
      // allowed and the 0.15 across the joint passes. The 0.5 % floor serves nearly straight
      // tables, where the neighbouring changes are close to zero and the rounding of stored values
      // would decide the result.
      const double allowed = std::max(2.0 * std::max(std::fabs(in - before), std::fabs(after - out)),
                                      0.005 * std::fabs(in));
      EXPECT_LE(std::fabs(out - in), allowed) << name << " joint " << k + 1;
    }
  }
}

TEST_F(TabulatedMembers, StatedMinimaAreTheLowestValues) {
  // None of these minima is a segment end, so the comparison of first and last values doesn't
  // cover them.
  const std::vector<std::pair<std::string, double>> minima = {
      {"PCP01", 4182.14}, {"PCP07", 544.07}, {"PCP15", 4343.71}, {"PCND04", 0.00791}, {"PCND14", 0.00791}};
  for (const auto& [name, value] : minima) {
    // Starting from infinity lets the first value read replace it, whatever its size.
    double lowest = INFINITY;
    for (const HeldSegment& s : members().at(name).held) {
      lowest = std::min(lowest, *std::min_element(s.v.begin(), s.v.end()));
    }
    // The cast to float can be unconditional because none of the five members is among those that
    // held_as keeps in double. Adding one of those here would call for held_as.
    EXPECT_EQ(lowest, static_cast<double>(static_cast<float>(value))) << name;
  }
}

TEST_F(TabulatedMembers, StatedEnthalpiesInsideTheTables) {
  // Maxima at table points.
  EXPECT_EQ(PETH02(0, 0.0, 3090810.0), static_cast<double>(2801716.0f));
  // The last segment starts at 8,400,000 and steps by 2,600,000 / 52 = 50,000, so 9,900,000 is its
  // 31st point. Only at a table point can the result be compared exactly with the stored float.
  EXPECT_EQ(PETH15(0, 0.0, 9900000.0), static_cast<double>(515995.7f));
  // The second segment steps by 30,000 from 598,000, which makes 2,068,000 its 50th point.
  EXPECT_EQ(PETH16(0, 0.0, 2068000.0), static_cast<double>(1173389.6f));
  // PETH15 falls again beyond its maximum, before the table ends at 11,000,000.
  EXPECT_LT(PETH15(0, 0.0, 10000000.0), PETH15(0, 0.0, 9900000.0));
  for (const auto& [name, at] : std::vector<std::pair<std::string, double>>{
           {"PETH02", 3090810.0}, {"PETH15", 9900000.0}, {"PETH16", 2068000.0}}) {
    // The search runs over stored values alone. Its equality with the lookup shows that the
    // maximum stands at the argument named in the list and not just somewhere in the table.
    double highest = -INFINITY;
    for (const HeldSegment& s : members().at(name).held) {
      highest = std::max(highest, *std::max_element(s.v.begin(), s.v.end()));
    }
    EXPECT_EQ(highest, members().at(name).at(at)) << name;
  }
  // PETH16's third segment meets the end of the second.
  EXPECT_NEAR(PETH16(0, 0.0, 3328000.0), 1166813.2, 0.01);
  // The reference states: saturated liquid at 25 C (ammonia) and -40 C (R22)
  // at the pressures of their saturation-pressure equations.
  EXPECT_NEAR(PETH15(0, 0.0, PSAT16(0.0, 0.0, 298.15)), -264.9, 1.0);
  // The saturation pressure at 233.15, which is -40 + 273.15, is fed straight into the enthalpy
  // table. The tolerance of 1.0 has to cover the error of the pressure equation as well as that of
  // the interpolation.
  EXPECT_NEAR(PETH09(0, 0.0, PSAT10(0.0, 0.0, 233.15)), 7433.1, 1.0);
  expect_none();
}

// The quadratic through the points i, i + 1 and i + 2 (1-based) of a segment,
// at x.
double parabola(const HeldSegment& s, std::int32_t i, double x) {
  // Works the interpolation out separately from the functions under test. The index i must lie
  // between 1 and s.n - 2, since three consecutive values are read and nothing checks the index.
  const double h = (s.e - s.s) / (s.n - 1);
  const double x1 = s.s + (i - 1) * h;
  // Turns the 1-based point number into the vector's 0-based index.
  const auto v = [&](std::int32_t j) { return s.v[static_cast<std::size_t>(j - 1)]; };
  // Distance from point i in steps, so the three points lie at u = 0, 1 and 2.
  const double u = (x - x1) / h;
  // Each term is one at its own point and zero at the other two: at u = 1 the first and last
  // vanish and the middle gives -v(i + 1) * 1 * (-1) = v(i + 1).
  return v(i) * (u - 1) * (u - 2) / 2 - v(i + 1) * u * (u - 2) + v(i + 2) * u * (u - 1) / 2;
}

TEST_F(TabulatedMembers, ReadTheirTablesByTheirOwnForm) {
  const auto& m = members();
  // Linear: R11 liquid conductivity halfway between points 28 and 29 of its
  // second table; R114 liquid density just below its joint.
  const HeldSegment& pcnd03 = m.at("PCND03").held[1];
  // The second segment starts at 372.75 with a step of 1, so point 28 is at 399.75 and point 29 at
  // 400.75, with 400.25 midway. In the vector they are elements 27 and 28.
  EXPECT_NEAR(PCND03(0, 400.25, 0.0), (pcnd03.v[27] + pcnd03.v[28]) / 2, 1e-15);
  const HeldSegment& prho11 = m.at("PRHO11").held[0];
  // The first segment steps by 173.8 / 79 = 2.2, so 1.1 below the joint is the middle of its last
  // step, between elements 78 and 79. A lookup that already used the second segment would give
  // another value.
  EXPECT_NEAR(PRHO11(0, 373.65 - 1.1, 0.0), (prho11.v[78] + prho11.v[79]) / 2, 1e-12);
  // Quadratic, in a segment's last step through its last three points.
  EXPECT_NEAR(PETH15(0, 0.0, 489000.0), parabola(m.at("PETH15").held[0], 95, 489000.0), 1e-6);
  // The step is 394, so 39,500 lies between point 99 at 39,222 and point 100 at 39,616. No point
  // follows the 100th in this segment, so the parabola has to start one step back, at point 98.
  EXPECT_NEAR(PRHO02(0, 0.0, 39500.0), parabola(m.at("PRHO02").held[0], 98, 39500.0), 1e-12);
  // With 80 points, the last possible group of three starts at 78; 278.0 lies in the final step
  // before the joint at 278.105.
  EXPECT_NEAR(PRHO15(0, 278.0, 0.0), parabola(m.at("PRHO15").held[0], 78, 278.0), 1e-9);
  // PETH16 from 3,328,000 Pa reads the first step of its third segment.
  EXPECT_NEAR(PETH16(0, 0.0, 3340000.0), parabola(m.at("PETH16").held[2], 1, 3340000.0), 1e-6);
  expect_none();
}

}  // namespace
}  // namespace tna
