// The two table lookup forms and their out-of-range WARNING. Values are held
// as float or double and widened on reading; the arithmetic is double
// throughout. Nothing is kept between calls: every call outside a table's
// range reports again.
#include "fluidprops/lookup_forms.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/node_references.h"

namespace tna {

void report_out_of_range(std::int32_t node, const RangeWarning& warning) {
  std::string text = padded(warning.sentence, 500);
  MESBLD(node, text);
  SETERX(text, 2, 1, warning.routine);
}

template <class V>
double linear_table_lookup(const LinearTable<V>& table, double x, std::int32_t node, const RangeWarning& warning) {
  const Slice1<const V> v1(table.v1, table.n1);
  const Slice1<const V> v2(table.v2, table.n2);
  double s = 0.0, h = 0.0;
  Slice1<const V> v;
  // The comparisons are written so that an x that is not a number fails
  // them all and takes the last value.
  if (x < table.s1) {
    report_out_of_range(node, warning);
    return v1(1);
  } else if (x < table.s2) {
    s = table.s1;
    h = (table.s2 - table.s1) / (table.n1 - 1);
    v = v1;
  } else if (x < table.e) {
    s = table.s2;
    h = (table.e - table.s2) / (table.n2 - 1);
    v = v2;
  } else {
    report_out_of_range(node, warning);
    return v2(table.n2);
  }
  const std::int64_t n = v.size();
  const std::int64_t i = std::min(static_cast<std::int64_t>(std::floor((x - s) / h)) + 1, n - 1);
  const double xi = s + static_cast<double>(i - 1) * h;
  const double vi = v(i);
  return vi + (static_cast<double>(v(i + 1)) - vi) * (x - xi) / h;
}

template <class V>
double quadratic_table_lookup(const QuadraticTable<V>& table, double x, std::int32_t node,
                              const RangeWarning& warning) {
  const QuadraticSegment<V>& first = table.segments.front();
  if (x < first.s) {
    report_out_of_range(node, warning);
    return Slice1<const V>(first.v, first.n)(1);
  }
  for (const QuadraticSegment<V>& segment : table.segments) {
    if (!(x < segment.e)) continue;
    const Slice1<const V> v(segment.v, segment.n);
    const std::int64_t n = segment.n;
    const double h = (segment.e - segment.s) / (n - 1);
    const double q = table.index == StepIndex::Reciprocal ? std::trunc((x - segment.s) * (1.0 / h))
                                                          : std::floor((x - segment.s) / h);
    std::int64_t i = static_cast<std::int64_t>(q);
    // Within the segment's last step the stencil starts one point earlier,
    // so that it ends on the segment's last point.
    if (x < segment.e - h) i += 1;
    // A segment that starts below the end of the one before may take an x
    // below its own start: its first stencil then applies.
    i = std::clamp<std::int64_t>(i, 1, n - 2);
    const double y1 = v(i), y2 = v(i + 1), y3 = v(i + 2);
    const double u = x - (segment.s + static_cast<double>(i - 1) * h);
    const double u1 = u - h;
    const double u2 = table.index == StepIndex::Reciprocal ? u1 - h : u - 2.0 * h;
    return ((y1 * u1 - 2.0 * u * y2) * u2 + u * u1 * y3) * (1.0 / (2.0 * h * h));
  }
  const QuadraticSegment<V>& last = table.segments.back();
  report_out_of_range(node, warning);
  return Slice1<const V>(last.v, last.n)(last.n);
}

template double linear_table_lookup<float>(const LinearTable<float>&, double, std::int32_t, const RangeWarning&);
template double linear_table_lookup<double>(const LinearTable<double>&, double, std::int32_t, const RangeWarning&);
template double quadratic_table_lookup<float>(const QuadraticTable<float>&, double, std::int32_t,
                                              const RangeWarning&);
template double quadratic_table_lookup<double>(const QuadraticTable<double>&, double, std::int32_t,
                                               const RangeWarning&);

}  // namespace tna
