// One-variable interpolation in user arrays (INTRP1) over pair tables and
// one-variable Table arrays, and the machinery the cyclic and two-variable
// interpolation share: LS1INT, the window search, the Lagrange evaluation and
// LSINT1. They read the user arrays, change nothing and never extrapolate.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

struct UserArray;

inline constexpr std::int32_t kOutOfRange = 204;
inline constexpr std::int32_t kDivisionByZero = 301;
inline constexpr std::int32_t kWrongVariables = 304;

// Window codes of LSPNT1 and LSPNT2.
inline constexpr std::int32_t kWindowBadOrder = 1;
inline constexpr std::int32_t kWindowOutOfRange = 2;
inline constexpr std::int32_t kWindowUndefined = 10;  // the first x is undefined: the window is point 1 alone

// The value of user array n at x, interpolated with order p.
double INTRP1(double x, std::int32_t n, std::int32_t p);

// Linear interpolation in N pairs (x_i at pairs(2i-1), y_i at pairs(2i)); the
// first x holding the undefined marker ends the table. status 0, or 204 with a
// WARNING when x lies at or below x1 (value y1) or beyond the last pair (its y).
void LS1INT(Slice1<double> pairs, std::int64_t N, double x, double& value, std::int32_t& status);

// The window of k points from point `first` for Lagrange interpolation of
// order p at x, on N axis values (LSPNT1) or on the x values of N pairs
// (LSPNT2). Trailing points whose x holds the undefined marker lie above
// every x: order 0 steps up to the last defined point, and a window of two
// or more points lies among the defined ones, with nothing beyond the last.
void LSPNT1(Slice1<double> axis, std::int64_t N, std::int32_t p, double x, std::int64_t& first, std::int32_t& k,
            std::int32_t& code);
void LSPNT2(Slice1<double> pairs, std::int64_t N, std::int32_t p, double x, std::int64_t& first, std::int32_t& k,
            std::int32_t& code);

// The Lagrange polynomial through k points at x: y values and x values apart
// (LSLGN1) or k consecutive pairs (LSLGN2). code 1 when two x values coincide
// (their factors are skipped).
void LSLGN1(Slice1<double> y, Slice1<double> xs, std::int32_t k, double x, double& value, std::int32_t& code);
void LSLGN2(Slice1<double> pairs, std::int32_t k, double x, double& value, std::int32_t& code);

// Reads the descriptor of user array n for a one-variable interpolation: a
// pair table (a real array of extents (2, N)) or a one-variable Table array.
// Any other array is refused, false, with the routine's message: "Failed in
// FETCH routine" (1, after the descriptor reader's own), "Wrong number of
// dimensions" (2), "Wrong dimensions" (3), "Wrong number of dimensions" of a
// Table (7), "Wrong arithmetic type" (8).
bool one_variable_array(std::int32_t n, std::string_view routine, UserArray& a);

// The routine name and message numbers under which an interpolation function
// reports the window codes and a division by zero.
struct InterpolationMessages {
  std::string_view routine;
  std::int32_t bad_order, out_of_range, division_by_zero;
};
// Reports window code 1 as "Bad order for interpolation", 2 and 10 as "Value
// out of range of data" (WARNINGs).
void report_window_code(std::int32_t code, const InterpolationMessages& messages);
// The value at x of a pair table of N pairs with order p: LS1INT for order 1,
// else the window search and the Lagrange evaluation, whose codes are
// reported under the messages given.
double pair_table_value(Slice1<double> pairs, std::int64_t N, std::int32_t p, double x,
                        const InterpolationMessages& messages);

// Interpolation at x along the last variable V of a Table array (reals from
// real_offset in the real store, header as table_header gives it), the
// earlier variables held at grid indices: V = 2 takes index i2 for variable 1,
// V = 3 takes i1 and i2 for variables 1 and 2. status 0, 304 wrong number of
// variables, 401 the locator failed, 301 division by zero.
void LSINT1(std::int32_t real_offset, Slice1<std::int32_t> header, std::int32_t V, std::int32_t p, std::int32_t i1,
            std::int32_t i2, std::int32_t header_length, std::int64_t reals, double x, double& value,
            std::int32_t& status);

}  // namespace tna
