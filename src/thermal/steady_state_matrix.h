// The steady-state system of one iteration: assembly of the symmetric
// conductance matrix in profile (skyline) storage with its right-hand side in
// absolute temperatures (S3COND), its Cholesky factorisation in place (S3SFCT)
// and the forward and backward substitution (S3SSUB). The row order and the
// profile layout come from S3PNTR; the store is assembled afresh every
// iteration because the factorisation destroys it.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/thermal_network.h"

namespace tna {

// Row order and profile layout of the steady-state system. Row r holds the
// columns skyln(r) to r of the lower triangle; element (r, c) lies at
// diagnl(r) - r + c of the profile store, and the profile length is
// diagnl(N). Positions and the length are 64-bit.
struct ProfileLayout {
  Array1<std::int32_t> rownd;   // row -> node
  Array1<std::int32_t> ndrow;   // node -> row
  Array1<std::int32_t> skyln;   // first column of each row
  Array1<std::int64_t> diagnl;  // position of each row's diagonal
  std::int64_t P = 0;           // profile length

  explicit ProfileLayout(std::int64_t n) : rownd(n), ndrow(n), skyln(n), diagnl(n) {}
};

// Zeroes and assembles the profile store and the right-hand side for the
// current temperatures, row by row; rows of nodes not of status D are identity
// rows holding T + TABS. skyln is recomputed from the active linear
// conductors between D nodes. A D row whose diagonal counts as zero becomes an
// identity row after a WARNING. Returns 1 when the profile length is below 1,
// else 0.
std::int32_t S3COND(const ThermalNetwork& net, const StatusMasks& masks, ProfileLayout& layout, double STEFAN,
                    Slice1<double> T, double TABS, Slice1<double> profile, Slice1<double> rhs);

// Cholesky factorisation of the profile store in place. Returns 0, or the last
// row whose reduced pivot c is not positive or is below 1e-8 of its diagonal
// (that row keeps its diagonal and the factorisation goes on).
std::int32_t S3SFCT(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile);

// Forward and backward substitution with the factor; the solution replaces
// the right-hand side.
void S3SSUB(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile, Slice1<double> rhs);

}  // namespace tna
