// One-variable interpolation. Nothing is cached and nothing allocated: each
// call reads the descriptor and the values afresh, the pair scan runs from
// the first pair, the window search halves the range and the Lagrange
// evaluation touches at most ten points.
#include "boundary/interpolation.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "boundary/user_arrays.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// The window search on X(1..N), whichever way the x values are stored. A
// first x that is undefined gives the window of point 1 alone (code 10).
// The range test and the bracket run over all N points, an undefined x
// counting as lying above x, so reserved pairs at the end of a pair table
// leave the step of its last defined point in place. A window of two or
// more points is placed among the defined points 1..n alone; beyond X(n)
// there is none, and the end value comes back as out of range.
template <class XAt>
void window_search(XAt X, std::int64_t N, std::int32_t p, double x, std::int64_t& first, std::int32_t& k,
                   std::int32_t& code) {
  code = 0;
  first = 1;
  k = 1;
  if (N < 1 || SLUNDF(X(1))) {
    code = kWindowUndefined;
    return;
  }
  // Both searches halve their range at every pass: they need no pass counter.
  std::int64_t n = N;
  if (SLUNDF(X(N))) {
    // The last defined point, X(1) being defined and X(N) not.
    std::int64_t lo = 1, hi = N;
    while (hi - lo > 1) {
      const std::int64_t mid = (lo + hi) / 2;
      (SLUNDF(X(mid)) ? hi : lo) = mid;
    }
    n = lo;
  }
  if (p < 0) {
    code = kWindowBadOrder;
  } else {
    const std::int64_t m = std::min<std::int64_t>(n, 10);
    if (p >= m) {
      k = static_cast<std::int32_t>(m);
      code = kWindowBadOrder;
    } else {
      k = p + 1;
    }
  }
  if (x < X(1)) {
    k = 1;
    code = kWindowOutOfRange;
    return;
  }
  if (!SLUNDF(X(N)) && x > X(N)) {
    k = 1;
    first = N;
    code = kWindowOutOfRange;
    return;
  }
  // The bracket: the last point at or below x among 1..N-1. An undefined x
  // bounds the search from above like a larger one; lowering the bound past
  // it could skip the defined point just below.
  std::int64_t lo = 1, hi = N;
  do {
    const std::int64_t mid = (lo + hi) / 2;
    if (SLUNDF(X(mid)) || X(mid) > x) {
      hi = mid;
    } else {
      lo = mid;
    }
  } while (hi - lo > 1);
  if (k <= 1) {
    first = lo;
    return;
  }
  if (x > X(n)) {
    k = 1;
    first = n;
    code = kWindowOutOfRange;
    return;
  }
  const double half = k / 2.0;
  if (half > static_cast<double>(lo)) {
    first = 1;
  } else if (half > static_cast<double>(n - lo)) {
    first = n - k + 1;
  } else {
    first = lo - k / 2 + 1;
    // An odd window has one point more above the bracket than below; the
    // upper one stays only when its extra point is strictly nearer.
    if (k % 2 == 1 && std::fabs(x - X(first + k - 1)) >= std::fabs(x - X(first - 1))) --first;
  }
}

template <class XAt, class YAt>
void lagrange(XAt X, YAt Y, std::int32_t k, double x, double& value, std::int32_t& code) {
  value = 0.0;
  code = 0;
  if (k == 1) {
    value = Y(1);
    return;
  }
  for (std::int32_t i = 1; i <= k; ++i) {
    double L = 1.0;
    for (std::int32_t j = 1; j <= k; ++j) {
      if (j == i) continue;
      const double d = X(i) - X(j);
      if (std::fabs(d) <= 1.0e-37) {
        code = 1;
        continue;
      }
      L = L * (x - X(j));
      L = L / d;
    }
    value = value + L * Y(i);
  }
}

}  // namespace

void LSPNT1(Slice1<double> axis, std::int64_t N, std::int32_t p, double x, std::int64_t& first, std::int32_t& k,
            std::int32_t& code) {
  window_search([&](std::int64_t i) { return axis(i); }, N, p, x, first, k, code);
}

void LSPNT2(Slice1<double> pairs, std::int64_t N, std::int32_t p, double x, std::int64_t& first, std::int32_t& k,
            std::int32_t& code) {
  window_search([&](std::int64_t i) { return pairs(2 * i - 1); }, N, p, x, first, k, code);
}

void LSLGN1(Slice1<double> y, Slice1<double> xs, std::int32_t k, double x, double& value, std::int32_t& code) {
  lagrange([&](std::int32_t i) { return xs(i); }, [&](std::int32_t i) { return y(i); }, k, x, value, code);
}

void LSLGN2(Slice1<double> pairs, std::int32_t k, double x, double& value, std::int32_t& code) {
  lagrange([&](std::int32_t i) { return pairs(2 * i - 1); }, [&](std::int32_t i) { return pairs(2 * i); }, k, x,
           value, code);
}

void LS1INT(Slice1<double> pairs, std::int64_t N, double x, double& value, std::int32_t& status) {
  value = 0.0;
  status = 0;
  if (N < 1) return;
  std::int64_t i = 1;
  LoopGuard guard("LS1INT");
  while (i <= N) {
    guard.tick();
    const double xi = pairs(2 * i - 1);
    if (SLUNDF(xi) || xi >= x) break;
    ++i;
  }
  if (i == 1) {
    value = pairs(2);
    status = kOutOfRange;
    report_array_message("Value out of range of data", 2, 1, "LS1INT");
    return;
  }
  if (i <= N && !SLUNDF(pairs(2 * i - 1))) {
    const double xi = pairs(2 * i - 1), yi = pairs(2 * i);
    const double xl = pairs(2 * i - 3), yl = pairs(2 * i - 2);
    value = SMINRL(xi - xl) ? yl : yi - (yi - yl) * (xi - x) / (xi - xl);
    return;
  }
  value = pairs(2 * (i - 1));
  status = kOutOfRange;
  report_array_message("Value out of range of data", 2, 3, "LS1INT");
}

double pair_table_value(Slice1<double> pairs, std::int64_t N, std::int32_t p, double x,
                        const InterpolationMessages& messages) {
  double value = 0.0;
  std::int32_t status = 0;
  if (p == 1) {
    LS1INT(pairs, N, x, value, status);
    return value;
  }
  std::int64_t first = 1;
  std::int32_t k = 1, code = 0;
  LSPNT2(pairs, N, p, x, first, k, code);
  report_window_code(code, messages);
  std::int32_t lagrange_code = 0;
  LSLGN2(pairs.slice(2 * first - 1, 2 * std::int64_t{k}), k, x, value, lagrange_code);
  if (lagrange_code == 1) report_array_message("Division by zero", 3, messages.division_by_zero, messages.routine);
  return value;
}

void report_window_code(std::int32_t code, const InterpolationMessages& messages) {
  if (code == kWindowBadOrder) {
    report_array_message("Bad order for interpolation", 2, messages.bad_order, messages.routine);
  } else if (code == kWindowOutOfRange || code == kWindowUndefined) {
    report_array_message("Value out of range of data", 2, messages.out_of_range, messages.routine);
  }
}

void LSINT1(std::int32_t real_offset, Slice1<std::int32_t> header, std::int32_t V, std::int32_t p, std::int32_t i1,
            std::int32_t i2, std::int32_t header_length, std::int64_t reals, double x, double& value,
            std::int32_t& status) {
  value = 0.0;
  status = 0;
  std::array<std::int32_t, 3> indices{0, 0, 0};
  if (V == 2) {
    indices = {i2, 0, 0};
  } else if (V == 3) {
    indices = {i1, i2, 0};
  } else if (V != 1) {
    report_array_message("Wrong  number of dimensions", 3, 1, "LSINT1");
    status = kWrongVariables;
    return;
  }
  const Slice1<double> R = table_reals(real_offset, reals);
  const auto in_store = static_cast<std::int32_t>(R.size());
  std::int32_t axis_first = 0, axis_count = 0, data_first = 0, data_count = 0, located = 0;
  LADTAB(header, V, indices, header_length, in_store, axis_first, axis_count, located);
  if (located == 0) {
    indices[static_cast<std::size_t>(V - 1)] = 1;
    LADTAB(header, V, indices, header_length, in_store, data_first, data_count, located);
  }
  // The axis and the row come from one row triple, so they have one count.
  if (located != 0 || data_count < axis_count) {
    report_array_message("Failed in FETCH routine", 4, 2, "LSINT1");
    status = kInvalidArraySize;
    return;
  }
  const Slice1<double> axis = R.slice(axis_first, axis_count);
  std::int64_t first = 1;
  std::int32_t k = 1, code = 0;
  LSPNT1(axis, axis_count, p, x, first, k, code);
  report_window_code(code, {"LSINT1", 3, 4, 5});
  std::int32_t lagrange_code = 0;
  LSLGN1(R.slice(data_first + first - 1, k), axis.slice(first, k), k, x, value, lagrange_code);
  if (lagrange_code == 1) {
    report_array_message("Division by zero", 3, 5, "LSINT1");
    status = kDivisionByZero;
  }
}

bool one_variable_array(std::int32_t n, std::string_view routine, UserArray& a) {
  std::int32_t status = 0;
  APARS(n, a, status);
  if (status != 0) {
    report_array_message("Failed in FETCH routine", 4, 1, routine);
    return false;
  }
  if (a.type == 2) {
    if (a.dimensions != 2) {
      report_array_message("Wrong number of dimensions", 3, 2, routine);
      return false;
    }
    if (a.extents[0] != 2) {
      report_array_message("Wrong dimensions", 3, 3, routine);
      return false;
    }
    return true;
  }
  if (a.type == 4) {
    if (a.dimensions != 1) {
      report_array_message("Wrong number of dimensions", 3, 7, routine);
      return false;
    }
    return true;
  }
  report_array_message("Wrong arithmetic type", 3, 8, routine);
  return false;
}

double INTRP1(double x, std::int32_t n, std::int32_t p) {
  UserArray a;
  if (!one_variable_array(n, "INTRP1", a)) return 0.0;
  if (a.type == 2) {
    // Every allocated pair: reserved pairs whose x is undefined end the table.
    const std::int64_t N = a.allocated / 2;
    return pair_table_value(gar_arrayvaluesreal.slice(a.value_offset, 2 * N), N, p, x, {"INTRP1", 4, 5, 6});
  }
  double value = 0.0;
  std::int32_t status = 0;
  LSINT1(a.value_offset, table_header(a), 1, p, 0, 0, a.allocated, a.elements, x, value, status);
  return value;
}

}  // namespace tna
