// The steady-state system of one iteration: assembly of the symmetric
// conductance matrix with the nodes' heat residuals as right-hand side, into
// profile (skyline) storage (S3COND) or into the pattern of a sparse
// factorisation; the profile Cholesky factorisation in place (S3SFCT) and the
// forward and backward substitution (S3SSUB). The row order and the profile
// layout come from S3PNTR; the store is assembled afresh for every
// factorisation because the factorisation destroys it.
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
  Array1<std::int32_t> reaching;  // work list of the backward substitution
  // 1 for a node of status D when the layout was made, else 0: radiation
  // couples two rows only where both nodes were D then, so that the layout
  // holds whatever statuses change during the call.
  Array1<std::int32_t> radiating;

  explicit ProfileLayout(std::int64_t n)
      : rownd(n), ndrow(n), skyln(n), diagnl(n), reaching(n), radiating(n) {
    radiating.fill(0);
  }
};

// How radiation enters the system: by its Newton slopes, coupled between D
// nodes; by the secant form of each flow, coupled alike; by its Newton
// slopes with every partner held (no coupling), the system that always has
// the pivots of its other conductors; or by Newton slopes taken at no less
// than the warmest temperature of the network (at least 1 K), coupled, the
// system of a network at absolute zero whose slopes all vanish.
enum class RadiationForm { newton, secant, held, lifted };

// Zeroes and assembles the profile store and the right-hand side for the
// current temperatures, row by row. The right-hand side is each D row's
// residual (the heat the node gains at the current temperatures), so that
// the solution is the correction to the temperatures; rows of nodes not of
// status D are identity rows with residual 0. skyln is recomputed from the active linear and
// radiative conductors between D nodes. Radiation enters by its Newton slope
// about the current temperatures, coupled between D nodes (the layout's
// radiating nodes) by the smaller slope of the pair; or in the other form
// asked for. A D row whose diagonal then counts as zero (a node
// joined by radiation alone, at absolute zero) takes the secant form of its
// radiative flows instead, or, with its partners at absolute zero too, its
// own radiative balance (an identity row whose residual is the distance to
// it). A D row without any conductance becomes an identity row with residual
// 0 after a WARNING (only when report_zero_diagonals is set: a system
// assembled again for the same iteration warns once). Returns 1 when the
// profile length is below 1, else 0.
std::int32_t S3COND(const ThermalNetwork& net, const StatusMasks& masks, ProfileLayout& layout, double STEFAN,
                    Slice1<double> T, double TABS, Slice1<double> profile, Slice1<double> rhs,
                    bool report_zero_diagonals = true, RadiationForm form = RadiationForm::newton);

// The same system on the pattern of a sparse factorisation: the upper
// triangle by columns in row order (column r of the pattern is row r of the
// lower triangle), with every linear conductor of the network that can
// couple two rows, so that the pattern holds for a whole solution call
// whatever conductors and statuses VARIABLES1 switches, and every radiative
// conductor between two of the layout's radiating nodes. The diagonal is the
// last entry of each column.
struct SparseLayout {
  Array1<std::int64_t> column_start;  // N + 1: column r at column_start(r) .. column_start(r + 1) - 1
  Array1<std::int64_t> row;           // the row of each entry
  // The entry of each GL pair of row r's node, in list order, then of each
  // GR pair, from pair_start(r) (N + 1 entries); 0 for a pair that couples to
  // no earlier row.
  Array1<std::int64_t> pair_start, pair_entry;

  SparseLayout(const ThermalNetwork& net, const ProfileLayout& layout);
  std::int64_t entries() const { return row.size(); }
};

// Zeroes the values and assembles them with the right-hand side, as S3COND
// does (the same operations in the same order, so every word of the matrix
// equals the profile store's), warning of zero diagonals in the Newton form
// only (a system assembled again for the same iteration warns once).
void assemble_sparse(const ThermalNetwork& net, const StatusMasks& masks, const ProfileLayout& layout,
                     const SparseLayout& sparse, double STEFAN, Slice1<double> T, double TABS, Slice1<double> values,
                     Slice1<double> rhs, RadiationForm form = RadiationForm::newton);

// Cholesky factorisation of the profile store in place. Returns 0, or the last
// row whose reduced pivot c is not positive or is below `limit` (1e-8) of its
// diagonal (that row keeps its diagonal and the factorisation goes on).
std::int32_t S3SFCT(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile, double limit = 1.0e-8);

// Forward and backward substitution with the factor; the solution replaces
// the right-hand side. Uses the layout's work list; allocates nothing.
void S3SSUB(ProfileLayout& layout, std::int64_t N, Slice1<double> profile, Slice1<double> rhs);

}  // namespace tna
