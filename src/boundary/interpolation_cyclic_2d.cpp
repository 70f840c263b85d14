// Cyclic and two-variable interpolation. Like the one-variable routines they
// read every descriptor afresh, allocate nothing and never extrapolate: a
// value outside the data is held at its end with a warning.
#include "boundary/interpolation_cyclic_2d.h"

#include <array>
#include <cmath>

#include "boundary/interpolation.h"
#include "boundary/user_arrays.h"
#include "store/global_arrays.h"
#include "store/messages.h"

namespace tna {

double INTCY1(double x, std::int32_t n, std::int32_t p, double period, double offset) {
  UserArray a;
  if (!one_variable_array(n, "INTCY1", a)) return 0.0;
  // A period that is not positive (or not a number) has no phase.
  if (!(period > 0.0)) {
    report_array_message("Period for cyclic interpolation is not positive", 3, 9, "INTCY1");
    return 0.0;
  }
  double phase = std::fmod(x + offset, period);
  if (phase < 0.0) phase = phase + period;
  if (a.type == 2) {
    // The declared pairs only: reserved pairs past them are not part of the cycle.
    const std::int64_t N = a.extents[1];
    return pair_table_value(gar_arrayvaluesreal.slice(a.value_offset, 2 * N), N, p, phase, {"INTCY1", 4, 5, 6});
  }
  double value = 0.0;
  std::int32_t status = 0;
  LSINT1(a.value_offset, table_header(a), 1, p, 0, 0, a.allocated, a.elements, phase, value, status);
  return value;
}

double INTRP2(double x1, double x2, std::int32_t n, std::int32_t p) {
  if (p < 0) {
    p = 0;
    report_array_message("Bad order for interpolation", 2, 1, "INTRP2");
  } else if (p > 2) {
    p = 2;
    report_array_message("Bad order for interpolation", 2, 2, "INTRP2");
  }
  UserArray a;
  std::int32_t status = 0;
  ATYPR(n, a, status);
  if (status != 0) {
    report_array_message("Failed in FETCH routine", 4, 3, "INTRP2");
    return 0.0;
  }
  if (a.type != 4) {
    report_array_message("Wrong arithmetic type", 3, 4, "INTRP2");
    return 0.0;
  }
  if (a.dimensions != 2) {
    report_array_message("Wrong number of dimensions", 3, 5, "INTRP2");
    return 0.0;
  }
  // The order words place the arguments, so they must be 1 and 2 in either order.
  const Slice1<std::int32_t> header = table_header(a);
  if (header.size() < 3 || !((header(2) == 1 && header(3) == 2) || (header(2) == 2 && header(3) == 1))) {
    report_array_message("Failed in FETCH routine", 4, 3, "INTRP2");
    return 0.0;
  }
  double v[2] = {0.0, 0.0};
  v[header(2) - 1] = x1;
  v[header(3) - 1] = x2;
  double value = 0.0;
  LSINT2(a.value_offset, header, 2, p, 0, a.allocated, a.elements, v[0], v[1], value, status);
  return value;
}

void LSINT2(std::int32_t real_offset, Slice1<std::int32_t> header, std::int32_t V, std::int32_t p, std::int32_t row,
            std::int32_t header_length, std::int64_t reals, double v1, double v2, double& value,
            std::int32_t& status) {
  value = 0.0;
  status = 0;
  const Slice1<double> R = table_reals(real_offset, reals);
  const std::array<std::int32_t, 3> indices = {V == 3 ? row : 0, 0, 0};
  std::int32_t first = 0, count = 0, located = 0;
  LADTAB(header, V, indices, header_length, static_cast<std::int32_t>(R.size()), first, count, located);
  if (located != 0) {
    report_array_message("Failed in FETCH routine", 4, 1, "LSINT2");
    status = kInvalidArraySize;
    return;
  }
  const Slice1<double> axis = R.slice(first, count);
  std::int64_t w = 1;
  std::int32_t k = 1, code = 0;
  LSPNT1(axis, count, p, v1, w, k, code);
  report_window_code(code, {"LSINT2", 2, 3, 4});
  // One value per row of the window (at most ten points, three from INTRP2).
  std::array<double, 10> z{};
  LoopGuard guard("LSINT2");
  for (std::int32_t j = 1; j <= k; ++j) {
    guard.tick();
    std::int32_t row_status = 0;
    LSINT1(real_offset, header, V, p, row, static_cast<std::int32_t>(w + j - 1), header_length, reals, v2,
           z[static_cast<std::size_t>(j - 1)], row_status);
  }
  std::int32_t lagrange_code = 0;
  LSLGN1(Slice1<double>(z.data(), k), axis.slice(w, k), k, v1, value, lagrange_code);
  if (lagrange_code == 1) {
    report_array_message("Division by zero", 3, 4, "LSINT2");
    status = kDivisionByZero;
  }
}

}  // namespace tna
