// Fluid network ordering and the envelope LU solver.
#include "fluidloop/envelope_solver.h"

#include <algorithm>
#include <cmath>

#include "store/array_fills.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {

// Numbers the nodes breadth-first from node 1, so that each connected group gets consecutive rows
// and linked nodes lie close to the diagonal. Each row is stored from row_start to row_end, one
// row after another. With NF = 3 and one link between nodes 1 and 3, the rows hold nodes 1, 3, 2,
// the diagonals sit at words 1, 4, 5, NBLK is 2 and ENV is 5.
void FPNTER(Slice1<std::int32_t> fpcs, Slice1<std::int32_t> fheads, std::int32_t NF,
            Slice1<Text<1>> thermal_statuses, const EnvelopeIndex& x, std::int32_t& NBLK, std::int64_t& ENV) {
  if (NF < 1) {
    ENV = 1;
    NBLK = 1;
    return;
  }
  // A zero node_row marks a node not yet numbered; both the walk and the search for a new block
  // rely on it.
  for (std::int32_t i = 1; i <= NF; ++i) x.node_row(i) = x.row_node(i) = x.block_end(i) = 0;
  x.row_node(1) = 1;
  x.node_row(1) = 1;
  x.column_top(1) = 1;
  x.row_start(1) = 1;
  std::int32_t k = 2;  // the next free row
  std::int32_t m = 1;  // blocks
  std::int32_t f = 1;  // the first row of the current block
  std::int32_t s = 2;  // where the search for a new block's first node goes on
  // Row j's start moves to the block's first column: its diagonal moves by
  // as many words.
  auto widen_to_block_start = [&](std::int32_t j) {
    x.diagonal(j) = x.diagonal(j) + x.row_start(j) - f;
    x.row_start(j) = f;
  };
  LoopGuard guard("FPNTER");
  for (std::int32_t j = 1; j <= NF; ++j) {
    if (j == 1) {
      x.row_end(1) = 1;
      x.diagonal(1) = 1;
    } else {
      x.row_end(j) = std::max(x.row_end(j - 1), j);
    }
    std::int32_t section = 0, link = 0, p = 0;
    std::int64_t cursor = 0;
    for (;;) {
      guard.tick();
      SFUNPK(1, x.row_node(j), thermal_statuses, fpcs, fheads, section, cursor, link, p);
      if (section != 1) break;
      // The first row to reach a node fixes its row start and column top. A further link to a
      // numbered node can only extend row_end.
      if (x.node_row(p) == 0) {
        x.node_row(p) = k;
        x.row_node(k) = p;
        x.column_top(k) = j;
        x.row_start(k) = j;
        ++k;
      }
      x.row_end(j) = std::max(x.row_end(j), x.node_row(p));
    }
    // No numbered node is left to visit, so the block is closed. This must precede the diagonal of
    // row j + 1, which builds on the widened one of row j.
    if (j + 1 == k && j + 1 <= NF) {
      x.block_end(m) = j;
      widen_to_block_start(j);
      f = j + 1;
      x.column_top(j + 1) = k;
      x.row_start(j + 1) = k;
      ++k;
      ++m;
      while (x.node_row(s) != 0) {
        guard.tick();
        ++s;
      }
      x.node_row(s) = j + 1;
      x.row_node(j + 1) = s;
      ++s;
    }
    // Adds the words right of diagonal j, those left of diagonal j + 1, and one for that diagonal
    // itself.
    if (j + 1 <= NF) x.diagonal(j + 1) = x.diagonal(j) + x.row_end(j) - x.row_start(j + 1) + 2;
  }
  x.block_end(m) = NF;
  widen_to_block_start(NF);
  ENV = x.diagonal(NF);
  NBLK = m;
}

// Factors in place without row exchanges: the multipliers of L replace the words left of the
// diagonal, its unit diagonal is not stored, and U takes the rest. Rows 2 1 and 4 5 become 2 1 and
// 2 3. failing_row must be zero on entry, or nothing is factored.
void FHSFCT(const EnvelopeIndex& x, std::int32_t NF, Slice1<double> a, std::int32_t& failing_row) {
  auto at = [&](std::int32_t r, std::int32_t j) -> double& { return a(static_cast<std::int64_t>(x.diagonal(r)) + j - r); };
  for (std::int32_t i = 1; i <= NF && failing_row == 0; ++i) {
    for (std::int32_t j = x.row_start(i); j <= i - 1; ++j) {
      double sum = at(i, j);
      for (std::int32_t q = std::max(x.row_start(i), x.column_top(j)); q <= j - 1; ++q) sum -= at(i, q) * at(q, j);
      at(i, j) = sum / at(j, j);
    }
    // Column i of U needs row i of L, finished just above, for its last element, the pivot.
    for (std::int32_t q = x.column_top(i); q <= i; ++q) {
      double sum = at(q, i);
      for (std::int32_t l = std::max(x.column_top(i), x.row_start(q)); l <= q - 1; ++l) sum -= at(q, l) * at(l, i);
      at(q, i) = sum;
      if (q == i && SMINDL(sum)) {
        failing_row = i;
        return;
      }
    }
  }
}

void FHSSUB(const EnvelopeIndex& x, std::int32_t NF, Slice1<double> a, Slice1<double> b, std::int32_t& failing_row) {
  auto at = [&](std::int32_t r, std::int32_t j) { return a(static_cast<std::int64_t>(x.diagonal(r)) + j - r); };
  for (std::int32_t r = 1; r <= NF; ++r) {
    // Pivots are tested before b is touched, so a failure leaves it unchanged; the last failing
    // row is reported.
    if (SMINDL(at(r, r))) failing_row = r;
  }
  if (failing_row != 0) return;
  for (std::int32_t r = 1; r <= NF; ++r) {
    double sum = b(r);
    for (std::int32_t j = x.row_start(r); j <= r - 1; ++j) sum -= at(r, j) * b(j);
    b(r) = sum;
  }
  // Runs upwards because each row needs the solved values to its right.
  for (std::int32_t r = NF; r >= 1; --r) {
    double sum = b(r);
    for (std::int32_t j = r + 1; j <= x.row_end(r); ++j) sum -= at(r, j) * b(j);
    b(r) = sum / at(r, r);
  }
}

// Solves for new node values, taking b by row and writing node_values by node. largest_change
// keeps its sign; after a failure it is zero and node_values are untouched.
void FHSKS1(Slice1<double> store, const EnvelopeIndex& x, std::int32_t NF, std::int64_t ENV, Slice1<double> b,
            Slice1<double> node_values, double& largest_change, std::int32_t& failing_node, std::string& routine) {
  failing_node = 0;
  largest_change = 0.0;
  std::int32_t failing_row = 0;
  FHSFCT(x, NF, store, failing_row);
  if (failing_row != 0) {
    failing_node = x.row_node(failing_row);
    routine = "FHSFCT";
  } else {
    FHSSUB(x, NF, store, b, failing_row);
    if (failing_row != 0) {
      failing_node = x.row_node(failing_row);
      routine = "FHSSUB";
    } else {
      for (std::int32_t r = 1; r <= NF; ++r) {
        const std::int32_t node = x.row_node(r);
        const double change = b(r) - node_values(node);
        // A change that is not a number is kept once found: it must never
        // pass for a small one.
        if (!std::isnan(largest_change) && !(std::fabs(change) <= std::fabs(largest_change))) largest_change = change;
        node_values(node) = b(r);
      }
    }
  }
  std::int32_t status = 0;
  // Runs after failures too, since the factors have overwritten the matrix and FCNGTK subtracts
  // link terms into a store it expects to be zero.
  SZEROD(static_cast<std::int32_t>(std::min<std::int64_t>(ENV, store.size())), store, status);
}

}  // namespace tna
