// Cyclic and two-variable interpolation in user arrays: INTCY1 folds its
// argument into one period of a pair table or one-variable Table array;
// INTRP2 interpolates in a two-variable Table array row by row through
// LSINT2. They read the user arrays and change nothing.
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// The value of user array n at (x + offset) folded into [0, period), with
// order p. A period that is not positive is a FAILURE with the value 0.
double INTCY1(double x, std::int32_t n, std::int32_t p, double period, double offset);

// The value of the two-variable Table array n at (x1, x2) with order p,
// limited to 0..2; x1 and x2 go to the table variables its order words name.
double INTRP2(double x1, double x2, std::int32_t n, std::int32_t p);

// Interpolation across the rows of a Table of V = 2 variables (reals from
// real_offset, header as table_header gives it) at (v1, v2): along variable 2
// in each row of the window on variable 1, then along variable 1. `row` is the
// index of variable V-2 (unused for two variables). status 0, 401 the locator
// failed, 301 division by zero.
void LSINT2(std::int32_t real_offset, Slice1<std::int32_t> header, std::int32_t V, std::int32_t p, std::int32_t row,
            std::int32_t header_length, std::int64_t reals, double v1, double v2, double& value,
            std::int32_t& status);

}  // namespace tna
