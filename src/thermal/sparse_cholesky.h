// A sparse Cholesky factorisation of one symmetric system (CHOLMOD's
// supernodal LL^T): the fill-reducing ordering and the symbolic analysis are
// done once for a fixed pattern, after which the values may be refactorised
// and solved with as often as they change. Owns its matrix, its factor and
// their work space; touches no model data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/array1.h"

namespace tna {

class SparseCholesky {
 public:
  // The pattern of the upper triangle by columns (1-based): column j holds
  // the rows row(column_start(j)) .. row(column_start(j + 1) - 1), ascending,
  // its diagonal last. column_start has n + 1 entries.
  SparseCholesky(std::int64_t n, const Array1<std::int64_t>& column_start, const Array1<std::int64_t>& row);
  ~SparseCholesky();
  SparseCholesky(const SparseCholesky&) = delete;
  SparseCholesky& operator=(const SparseCholesky&) = delete;

  // False when the ordering or the analysis could not be made (memory).
  bool analysed() const;

  // The matrix values, one per pattern entry in pattern order; the caller
  // writes them before each factorise.
  Slice1<double> values();

  // Factorises the current values into the analysed factor. False when the
  // matrix is not positive definite or a reduced pivot falls below `limit`
  // (kPivotLimit) of its diagonal (the matrix is then left to a
  // factorisation that can name the failing row).
  bool factorise(double limit = kPivotLimit);

  // Solves with the last successful factor; the solution replaces rhs (n
  // values). Allocates nothing after its first call. False when its work
  // space could not be had (rhs is then unchanged).
  bool solve(Slice1<double> rhs);

  // Peak bytes CHOLMOD has held for this system so far.
  std::size_t peak_bytes() const;

  // The smallest reduced pivot, relative to its diagonal, that passes: a
  // hundred times the profile factorisation's own 1e-8, as the two row orders
  // meet different pivots and a network near that limit is better left to
  // the factorisation that names its failing row.
  static constexpr double kPivotLimit = 1.0e-6;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The pattern of the factor of a symmetric pattern of n unknowns, whose
// neighbours of unknown j (0-based) are neighbour[start[j] .. start[j + 1] -
// 1], both directions listed, in a fill-reducing order, its columns grouped
// in supernodes (CHOLMOD's symbolic analysis): order[k] is the unknown
// eliminated k-th (at position k); supernode s holds the positions first[s]
// .. first[s + 1] - 1, and its rows (positions, ascending, its own columns
// first) are row[row_start[s] .. row_start[s + 1] - 1].
struct SupernodalPattern {
  std::vector<std::int64_t> order, first, row_start, row;
};
// Without supernodes, the order alone (AMD's, not postordered). False
// (pattern unchanged) when its work space could not be had.
bool supernodal_pattern(std::int64_t n, const std::vector<std::int64_t>& start,
                        const std::vector<std::int64_t>& neighbour, SupernodalPattern& pattern,
                        bool supernodes = true);

}  // namespace tna
