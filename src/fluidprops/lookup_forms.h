// The two table lookup forms of the tabulated property correlations: the
// two-segment linear table (form 1) and the segmented quadratic table
// (form 2), over tables held in single or double precision, and the
// out-of-range WARNING they share. They read only constant tables and keep
// nothing between calls.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tna {

// A two-segment linear table (form 1): n1 values for s1, s1 + h1, ..., s2 and
// n2 values for s2, ..., e, with h1 = (s2 - s1)/(n1 - 1) and
// h2 = (e - s2)/(n2 - 1); n1 and n2 are at least 2. Arguments absolute.
template <class V>
struct LinearTable {
  double s1;
  std::int32_t n1;
  const V* v1;
  double s2;
  std::int32_t n2;
  const V* v2;
  double e;
};

// One segment of a segmented quadratic table (form 2): n values (at least 3)
// for s, s + h, ..., e with h = (e - s)/(n - 1).
template <class V>
struct QuadraticSegment {
  double s;
  double e;
  std::int32_t n;
  const V* v;
};

// How a quadratic table finds the point below its argument within a segment:
// floor((x - s)/h), or trunc((x - s)·(1/h)) with the reciprocal of the step
// (the saturation-temperature tables). Both give the same point except within
// rounding of a grid point, where either stencil returns the grid value.
enum class StepIndex { Quotient, Reciprocal };

template <class V>
struct QuadraticTable {
  std::span<const QuadraticSegment<V>> segments;  // in increasing order of their ends
  StepIndex index = StepIndex::Quotient;
};

// What an out-of-range lookup reports: the problem sentence, ending in "@",
// and the routine's six-character name ("PTS02 ").
struct RangeWarning {
  std::string_view sentence;
  std::string_view routine;
};

// The value of a form-1 table at the absolute argument x: linear between the
// two points around x. Below s1 the first value, at or above e (or for an x
// that is not a number) the last value, each after the WARNING.
template <class V>
double linear_table_lookup(const LinearTable<V>& table, double x, std::int32_t node, const RangeWarning& warning);

// The value of a form-2 table at the absolute argument x: the quadratic
// through three points of the first segment whose end exceeds x, the stencil
// ending on the segment's last point within its last step. Below the first
// start the first value, at or above the last end (or for an x that is not a
// number) the last value, each after the WARNING.
template <class V>
double quadratic_table_lookup(const QuadraticTable<V>& table, double x, std::int32_t node, const RangeWarning& warning);

// The out-of-range WARNING (severity 2, message number 1): the sentence in a
// 500-character text, the reference of the node (none for node 0) appended
// after it.
void report_out_of_range(std::int32_t node, const RangeWarning& warning);

extern template double linear_table_lookup<float>(const LinearTable<float>&, double, std::int32_t,
                                                  const RangeWarning&);
extern template double linear_table_lookup<double>(const LinearTable<double>&, double, std::int32_t,
                                                   const RangeWarning&);
extern template double quadratic_table_lookup<float>(const QuadraticTable<float>&, double, std::int32_t,
                                                     const RangeWarning&);
extern template double quadratic_table_lookup<double>(const QuadraticTable<double>&, double, std::int32_t,
                                                      const RangeWarning&);

}  // namespace tna
