// The supernodal factor of a block of nodes' balances: the pattern ordered
// and analysed once (CHOLMOD's symbolic analysis), the words factorised
// supernode by supernode, each taking the updates of the supernodes below it
// as dense products, then its own columns in turn.
#include "thermal/balance_factor.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "thermal/dense_kernels.h"
#include "thermal/sparse_cholesky.h"

namespace tna {
namespace {

// The widest supernode factorised as one.
constexpr std::int64_t kWidest = 32;

}  // namespace

bool BalanceFactor::analyse(std::int64_t n, const std::vector<std::int64_t>& start,
                            const std::vector<std::int64_t>& neighbour) {
  factored_ = false;
  n_ = n;
  SupernodalPattern pattern;
  columns_ = n < kSupernodalFrom;
  if (!supernodal_pattern(n, start, neighbour, pattern, !columns_)) return false;
  order_ = std::move(pattern.order);
  if (columns_) return analyse_columns(n, start, neighbour);
  // A wide supernode is taken as several of at most kWidest columns, each
  // with the rows of the one before less its columns: their updates of one
  // another are then dense products too, where a column at a time would
  // pass over the words of every later column of the supernode.
  first_.assign(1, 0);
  row_start_.assign(1, 0);
  row_.clear();
  for (std::size_t s = 0; s + 1 < pattern.first.size(); ++s) {
    // Its own columns first (the pattern the elimination relies on).
    for (std::int64_t k = pattern.first[s]; k < pattern.first[s + 1]; ++k) {
      const std::int64_t at = pattern.row_start[s] + (k - pattern.first[s]);
      if (at >= pattern.row_start[s + 1] || pattern.row[at] != k) return false;
    }
    for (std::int64_t k = pattern.first[s]; k < pattern.first[s + 1]; k += kWidest) {
      const std::int64_t columns = std::min(kWidest, pattern.first[s + 1] - k);
      first_.push_back(k + columns);
      row_.insert(row_.end(), pattern.row.begin() + pattern.row_start[s] + (k - pattern.first[s]),
                  pattern.row.begin() + pattern.row_start[s + 1]);
      row_start_.push_back(static_cast<std::int64_t>(row_.size()));
    }
  }
  const std::int64_t supernodes = static_cast<std::int64_t>(first_.size()) - 1;
  std::vector<std::int64_t> position(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) position[order_[k]] = k;
  super_of_.assign(static_cast<std::size_t>(n), 0);
  value_start_.assign(static_cast<std::size_t>(supernodes) + 1, 0);
  std::int64_t widest = 1, below = 1, tallest = 1;
  for (std::int64_t s = 0; s < supernodes; ++s) {
    const std::int64_t columns = first_[s + 1] - first_[s], rows = row_start_[s + 1] - row_start_[s];
    for (std::int64_t k = first_[s]; k < first_[s + 1]; ++k) super_of_[k] = s;
    value_start_[s + 1] = value_start_[s] + columns * rows;
    widest = std::max(widest, columns);
    below = std::max(below, rows - columns);
    tallest = std::max(tallest, rows);
  }
  // The pairs, each once whichever end lists it, numbered in the order of
  // their words' places (so that each supernode's pairs follow each other),
  // and the word of each neighbour entry.
  struct Entry {
    std::int64_t at, e, r;  // the place of the pair's word, the neighbour entry and its unknown
  };
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(start[n]));
  for (std::int64_t r = 0; r < n; ++r) {
    for (std::int64_t e = start[r]; e < start[r + 1]; ++e) {
      const std::int64_t column = std::min(position[r], position[neighbour[e]]);
      const std::int64_t row = std::max(position[r], position[neighbour[e]]);
      const std::int64_t s = super_of_[column];
      const auto first = row_.begin() + row_start_[s], last = row_.begin() + row_start_[s + 1];
      const std::int64_t at = std::lower_bound(first, last, row) - first;
      entries.push_back({value_start_[s] + (column - first_[s]) * (row_start_[s + 1] - row_start_[s]) + at, e, r});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const Entry& x, const Entry& y) { return x.at < y.at || (x.at == y.at && x.e < y.e); });
  word_of_.assign(static_cast<std::size_t>(start[n]), 0);
  word_at_.clear();
  pair_start_.assign(static_cast<std::size_t>(supernodes) + 1, 0);
  for (std::size_t k = 0; k < entries.size(); ++k) {
    const auto [at, e, r] = entries[k];
    if (k == 0 || at != entries[k - 1].at) {
      word_at_.push_back(at);
      ++pair_start_[static_cast<std::size_t>(std::upper_bound(value_start_.begin(), value_start_.end(), at) -
                                             value_start_.begin())];
    }
    const std::int64_t p = static_cast<std::int64_t>(word_at_.size()) - 1;
    // The word (neighbour, r) of entry e of r: below the diagonal where the
    // neighbour is eliminated after r.
    word_of_[e] = 2 * p + (position[neighbour[e]] > position[r] ? 0 : 1);
  }
  for (std::int64_t s = 0; s < supernodes; ++s) pair_start_[s + 1] += pair_start_[s];
  pairs_ = static_cast<std::int64_t>(word_at_.size());
  lower_.assign(static_cast<std::size_t>(value_start_[supernodes]), 0.0);
  upper_.clear();  // made at the first factorisation whose words are not symmetric
  pivot_.assign(static_cast<std::size_t>(n), 0.0);
  inverse_.assign(static_cast<std::size_t>(n), 0.0);
  held_.assign(static_cast<std::size_t>(n), 0.0);
  factored_words_.clear();
  factored_held_.clear();
  head_.assign(static_cast<std::size_t>(supernodes), -1);
  next_.assign(static_cast<std::size_t>(supernodes), -1);
  next_row_.assign(static_cast<std::size_t>(supernodes), 0);
  local_.assign(static_cast<std::size_t>(n), 0);
  relative_.assign(static_cast<std::size_t>(tallest), 0);
  // An update's products: at most the rows below a supernode's columns by
  // the columns of another.
  product_lower_.assign(static_cast<std::size_t>(below * widest), 0.0);
  product_upper_.assign(static_cast<std::size_t>(below * widest), 0.0);
  scaled_.assign(static_cast<std::size_t>(widest * std::max<std::int64_t>(widest, 2)), 0.0);
  widest_ = widest;
  work_.assign(static_cast<std::size_t>(2 * n + widest + tallest), 0.0);
  return true;
}

bool BalanceFactor::factorise(const std::vector<double>& words, const std::vector<double>& held) {
  if (factored_ && words == factored_words_ && held == factored_held_) return true;
  factored_words_ = words;
  factored_held_ = held;
  factored_ = false;
  if (columns_) {
    for (std::int64_t k = 0; k < n_; ++k) held_[k] = held[order_[k]];
    factored_ = factorise_columns(words);
    return factored_;
  }
  const std::int64_t pairs = static_cast<std::int64_t>(word_at_.size());
  symmetric_ = true;
  for (std::int64_t p = 0; p < pairs && symmetric_; ++p) symmetric_ = words[2 * p] == words[2 * p + 1];
  if (!symmetric_ && upper_.size() != lower_.size()) upper_.assign(lower_.size(), 0.0);
  for (std::int64_t k = 0; k < n_; ++k) held_[k] = held[order_[k]];
  const std::int64_t supernodes = static_cast<std::int64_t>(first_.size()) - 1;
  std::fill(head_.begin(), head_.end(), -1);
  // Each supernode once factorised joins the list of the supernode of its
  // first row beyond its own columns; taking its update there moves it on to
  // that of its next row beyond those columns.
  const auto link = [&](std::int64_t d, std::int64_t at) {
    next_row_[d] = at;
    if (at >= row_start_[d + 1]) return;
    const std::int64_t s = super_of_[row_[at]];
    next_[d] = head_[s];
    head_[s] = d;
  };
  for (std::int64_t s = 0; s < supernodes; ++s) {
    // The supernode's words (below the diagonal of each column: no word
    // above it is read), then its updates.
    const std::int64_t rows = row_start_[s + 1] - row_start_[s];
    for (std::int64_t j = 0, at = value_start_[s]; at < value_start_[s + 1]; ++j, at += rows) {
      std::fill(lower_.begin() + at + j + 1, lower_.begin() + at + rows, 0.0);
      if (!symmetric_) std::fill(upper_.begin() + at + j + 1, upper_.begin() + at + rows, 0.0);
    }
    for (std::int64_t p = pair_start_[s]; p < pair_start_[s + 1]; ++p) {
      lower_[word_at_[p]] = words[2 * p];
      if (!symmetric_) upper_[word_at_[p]] = words[2 * p + 1];
    }
    for (std::int64_t i = row_start_[s]; i < row_start_[s + 1]; ++i) local_[row_[i]] = i - row_start_[s];
    for (std::int64_t d = head_[s]; d != -1;) {
      const std::int64_t later = next_[d];
      const std::int64_t from = next_row_[d];
      std::int64_t to = from;
      while (to < row_start_[d + 1] && row_[to] < first_[s + 1]) ++to;
      update_from(d, s, from, to);
      link(d, to);
      d = later;
    }
    if (!factorise_supernode(s)) return false;
    link(s, row_start_[s] + first_[s + 1] - first_[s]);
  }
  factored_ = true;
  return true;
}

// The update of supernode s by supernode d, whose rows from .. to - 1 are
// columns of s: each word (i, j) of s below the diagonal gains the sum over
// d's columns p of the word (i, p) times the word (p, j) over p's pivot,
// and likewise (j, i); j's held conductance gains p's held conductance times
// the word (p, j) over the pivot.
void BalanceFactor::update_from(std::int64_t d, std::int64_t s, std::int64_t from, std::int64_t to) {
  const std::int64_t rows = row_start_[d + 1] - row_start_[d], columns = first_[d + 1] - first_[d];
  const std::int64_t a = from - row_start_[d];
  const std::int64_t m = rows - a, n = to - from;
  const double* L = lower_.data() + value_start_[d] + a;
  const double* U = upper_.data() + value_start_[d] + a;
  const double* held = held_.data() + first_[d];
  double* held_to = work_.data();
  if (symmetric_) {
    // The words (p, j) over p's pivot: the words (j, p) scaled.
    double* scaled = scaled_.data();
    for (std::int64_t p = 0; p < columns; ++p) {
      const double inverse = inverse_[first_[d] + p];
      for (std::int64_t j = 0; j < n; ++j) scaled[j + p * n] = L[j + p * rows] * inverse;
    }
    multiply_transposed_below(m, n, columns, L, rows, scaled, n, product_lower_.data());
    std::fill(held_to, held_to + n, 0.0);
    add_product(n, columns, scaled, n, held, held_to);
  } else {
    multiply_transposed_below(m, n, columns, L, rows, U, rows, product_lower_.data());
    multiply_transposed_below(m, n, columns, U, rows, L, rows, product_upper_.data());
    std::fill(held_to, held_to + n, 0.0);
    add_product(n, columns, U, rows, held, held_to);
  }
  const std::int64_t rows_s = row_start_[s + 1] - row_start_[s];
  std::int64_t* to_row = relative_.data();
  for (std::int64_t i = 0; i < m; ++i) to_row[i] = local_[row_[from + i]];
  // Rows of d that are rows of s in a run (the next part of a wide
  // supernode) take the products as they stand.
  const bool run = to_row[m - 1] - to_row[0] == m - 1;
  for (std::int64_t j = 0; j < n; ++j) {
    held_[row_[from + j]] += held_to[j];
    for (int half = 0; half < (symmetric_ ? 1 : 2); ++half) {
      double* words = (half == 0 ? lower_ : upper_).data() + value_start_[s] + (row_[from + j] - first_[s]) * rows_s;
      const double* product = (half == 0 ? product_lower_ : product_upper_).data() + j * m;
      if (run) {
        double* at = words + to_row[0];
        for (std::int64_t i = j + 1; i < m; ++i) at[i] += product[i];
      } else {
        for (std::int64_t i = j + 1; i < m; ++i) words[to_row[i]] += product[i];
      }
    }
  }
}

// The columns of supernode s in turn, each taking first the updates of the
// columns of s before it (the sum over j of the word (i, j) times the word
// (j, jj) over j's pivot, and likewise (jj, i)), then its pivot, the sum of
// its held conductance and its words below it, by which its words (jj, i)
// are divided.
bool BalanceFactor::factorise_supernode(std::int64_t s) {
  const std::int64_t k1 = first_[s], columns = first_[s + 1] - k1, rows = row_start_[s + 1] - row_start_[s];
  double* L = lower_.data() + value_start_[s];
  double* U = upper_.data() + value_start_[s];
  double* u = scaled_.data();  // the words (j, jj) over j's pivot
  double* l = u + widest_;     // the words (jj, j)
  for (std::int64_t jj = 0; jj < columns; ++jj) {
    double* Ljj = L + jj * rows;
    double* Ujj = U + jj * rows;
    if (jj > 0) {
      double h = held_[k1 + jj];
      for (std::int64_t j = 0; j < jj; ++j) {
        l[j] = L[jj + j * rows];
        u[j] = symmetric_ ? l[j] * inverse_[k1 + j] : U[jj + j * rows];
        h += held_[k1 + j] * u[j];
      }
      held_[k1 + jj] = h;
      add_product(rows - jj - 1, jj, L + jj + 1, rows, u, Ljj + jj + 1);
      if (!symmetric_) add_product(rows - jj - 1, jj, U + jj + 1, rows, l, Ujj + jj + 1);
    }
    const double d = held_[k1 + jj] + sum_of_products(Ljj + jj + 1, nullptr, rows - jj - 1);
    if (d == 0.0) {
      // No words (none is negative): the column's unknown is left
      // uncorrected, and it passes nothing on.
      pivot_[k1 + jj] = 0.0;
      inverse_[k1 + jj] = 0.0;
      if (!symmetric_) std::fill(Ujj + jj + 1, Ujj + rows, 0.0);
      continue;
    }
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    pivot_[k1 + jj] = d;
    inverse_[k1 + jj] = 1.0 / d;
    if (!symmetric_) {
      for (std::int64_t i = jj + 1; i < rows; ++i) Ujj[i] *= inverse_[k1 + jj];
    }
  }
  return true;
}

bool BalanceFactor::solve(const std::vector<double>& b, std::vector<double>& x, const std::vector<double>* b2,
                          std::vector<double>* x2, bool* finite2) {
  if (!factored_) return false;
  if (columns_) return solve_columns(b, x, b2, x2, finite2);
  const int sides = b2 != nullptr && x2 != nullptr ? 2 : 1;
  // By position, for each right-hand side: the values; then each column's
  // share of a supernode and its rows below its own columns.
  double* values[2] = {work_.data(), work_.data() + n_};
  double* share = work_.data() + 2 * n_;
  double* below = share + widest_;
  const std::int64_t supernodes = static_cast<std::int64_t>(first_.size()) - 1;
  for (std::int64_t k = 0; k < n_; ++k) values[0][k] = b[order_[k]];
  if (sides == 2) {
    for (std::int64_t k = 0; k < n_; ++k) values[1][k] = (*b2)[order_[k]];
  }
  // Each pivot passes to each later row its share of the flow.
  for (std::int64_t s = 0; s < supernodes; ++s) {
    const std::int64_t k1 = first_[s], columns = first_[s + 1] - k1, rows = row_start_[s + 1] - row_start_[s];
    const double* L = lower_.data() + value_start_[s];
    const std::int64_t* row = row_.data() + row_start_[s] + columns;
    for (int side = 0; side < sides; ++side) {
      double* w = values[side];
      bool any = false;
      for (std::int64_t j = 0; j < columns; ++j) {
        const double v = w[k1 + j], d = pivot_[k1 + j];
        share[j] = 0.0;
        if (d == 0.0 || v == 0.0) continue;
        share[j] = v / d;
        any = true;
        const double* Lj = L + j * rows;
        for (std::int64_t i = j + 1; i < columns; ++i) w[k1 + i] += Lj[i] * share[j];
      }
      if (!any || rows == columns) continue;
      std::fill(below, below + (rows - columns), 0.0);
      add_product(rows - columns, columns, L + columns, rows, share, below);
      for (std::int64_t i = 0; i < rows - columns; ++i) w[row[i]] += below[i];
    }
  }
  // Then the rows are solved from the last.
  bool finite[2] = {true, true};
  for (std::int64_t s = supernodes; s-- > 0;) {
    const std::int64_t k1 = first_[s], columns = first_[s + 1] - k1, rows = row_start_[s + 1] - row_start_[s];
    const double* F = (symmetric_ ? lower_ : upper_).data() + value_start_[s];
    const std::int64_t* row = row_.data() + row_start_[s] + columns;
    for (int side = 0; side < sides; ++side) {
      double* w = values[side];
      for (std::int64_t i = 0; i < rows - columns; ++i) below[i] = w[row[i]];
      for (std::int64_t j = columns; j-- > 0;) {
        const double d = pivot_[k1 + j];
        if (d == 0.0) {
          w[k1 + j] = 0.0;
          continue;
        }
        const double* Fj = F + j * rows;
        const double sum = sum_of_products(Fj + j + 1, w + k1 + j + 1, columns - j - 1) +
                           sum_of_products(Fj + columns, below, rows - columns);
        // Symmetric: the words (j, i) are those of the lower triangle, not
        // yet over the pivot.
        const double v = symmetric_ ? (w[k1 + j] + sum) / d : w[k1 + j] / d + sum;
        if (!std::isfinite(v)) {
          if (side == 0) return false;
          finite[1] = false;
        }
        w[k1 + j] = v;
      }
    }
  }
  for (std::int64_t k = 0; k < n_; ++k) x[order_[k]] = values[0][k];
  if (sides == 2) {
    for (std::int64_t k = 0; k < n_; ++k) (*x2)[order_[k]] = values[1][k];
    if (finite2 != nullptr) *finite2 = finite[1];
  }
  return true;
}

// A column at a time: the elimination tree and the rows of the factor, row
// k's pattern every position reached from a neighbour before k by climbing
// the tree until a position already met for k.
bool BalanceFactor::analyse_columns(std::int64_t n, const std::vector<std::int64_t>& start,
                                    const std::vector<std::int64_t>& neighbour) {
  std::vector<std::int64_t> position(static_cast<std::size_t>(n));
  for (std::int64_t k = 0; k < n; ++k) position[order_[k]] = k;
  std::vector<std::int64_t> parent(n, -1), ancestor(n, -1), mark(n, -1), count(n, 0);
  std::vector<std::int64_t> row_pattern_start(n + 1, 0), row_pattern;
  for (std::int64_t k = 0; k < n; ++k) {
    const std::int64_t r = order_[k];
    for (std::int64_t e = start[r]; e < start[r + 1]; ++e) {
      std::int64_t i = position[neighbour[e]];
      while (i != -1 && i < k) {
        const std::int64_t next = ancestor[i];
        ancestor[i] = k;
        if (next == -1) {
          parent[i] = k;
          break;
        }
        i = next;
      }
    }
  }
  for (std::int64_t k = 0; k < n; ++k) {
    mark[k] = k;
    const std::int64_t r = order_[k];
    for (std::int64_t e = start[r]; e < start[r + 1]; ++e) {
      for (std::int64_t i = position[neighbour[e]]; i >= 0 && i < k && mark[i] != k; i = parent[i]) {
        mark[i] = k;
        row_pattern.push_back(i);
        ++count[i];
      }
    }
    row_pattern_start[k + 1] = static_cast<std::int64_t>(row_pattern.size());
  }
  column_start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (std::int64_t k = 0; k < n; ++k) column_start_[k + 1] = column_start_[k] + count[k];
  pairs_ = column_start_[n];
  column_row_.resize(static_cast<std::size_t>(pairs_));
  row_start_.assign(row_pattern_start.begin(), row_pattern_start.end());
  row_column_.resize(static_cast<std::size_t>(pairs_));
  row_at_.resize(static_cast<std::size_t>(pairs_));
  std::vector<std::int64_t> next(column_start_.begin(), column_start_.end() - 1);
  // Rows in ascending order fill each column in ascending order.
  for (std::int64_t k = 0; k < n; ++k) {
    std::sort(row_pattern.begin() + row_pattern_start[k], row_pattern.begin() + row_pattern_start[k + 1]);
    for (std::int64_t e = row_pattern_start[k]; e < row_pattern_start[k + 1]; ++e) {
      const std::int64_t column = row_pattern[e];
      const std::int64_t at = next[column]++;
      column_row_[at] = k;
      row_column_[e] = column;
      row_at_[e] = at;
    }
  }
  // The word (neighbour, r) of entry e of r: (row a, column b), below the
  // diagonal where a > b.
  word_of_.assign(static_cast<std::size_t>(start[n]), 0);
  for (std::int64_t r = 0; r < n; ++r) {
    for (std::int64_t e = start[r]; e < start[r + 1]; ++e) {
      const std::int64_t a = position[neighbour[e]], b = position[r];
      const std::int64_t column = std::min(a, b), row = std::max(a, b);
      const auto first = column_row_.begin() + column_start_[column];
      const auto last = column_row_.begin() + column_start_[column + 1];
      const std::int64_t at = std::lower_bound(first, last, row) - column_row_.begin();
      word_of_[e] = 2 * at + (a > b ? 0 : 1);
    }
  }
  lower_.assign(static_cast<std::size_t>(pairs_), 0.0);
  upper_.assign(static_cast<std::size_t>(pairs_), 0.0);
  pivot_.assign(static_cast<std::size_t>(n), 0.0);
  held_.assign(static_cast<std::size_t>(n), 0.0);
  held_on_.assign(static_cast<std::size_t>(n), 0.0);
  work_lower_.assign(static_cast<std::size_t>(n), 0.0);
  work_upper_.assign(static_cast<std::size_t>(n), 0.0);
  work_.assign(static_cast<std::size_t>(2 * n), 0.0);
  factored_words_.clear();
  factored_held_.clear();
  return true;
}

// Column k, left-looking: each earlier column p whose row k holds a word
// joins each later pair through p in series, passing to column k its share
// of p's held conductance. Column k's pivot is then its held conductance and
// its remaining words.
bool BalanceFactor::factorise_columns(const std::vector<double>& words) {
  for (std::int64_t k = 0; k < n_; ++k) {
    double held = held_[k];
    for (std::int64_t e = row_start_[k]; e < row_start_[k + 1]; ++e) {
      const std::int64_t p = row_column_[e];
      const double d = pivot_[p];
      if (d == 0.0) continue;
      const std::int64_t at = row_at_[e];
      const double to_k = lower_[at] / d;    // (k, p) over the pivot
      const double from_k = upper_[at] / d;  // (p, k) over the pivot
      held += from_k * held_on_[p];
      for (std::int64_t f = at + 1; f < column_start_[p + 1]; ++f) {
        const std::int64_t i = column_row_[f];
        work_lower_[i] += lower_[f] * from_k;
        work_upper_[i] += upper_[f] * to_k;
      }
    }
    double d = held;
    for (std::int64_t f = column_start_[k]; f < column_start_[k + 1]; ++f) {
      const std::int64_t i = column_row_[f];
      lower_[f] = words[2 * f] + work_lower_[i];
      upper_[f] = words[2 * f + 1] + work_upper_[i];
      work_lower_[i] = 0.0;
      work_upper_[i] = 0.0;
      d += lower_[f];
    }
    held_on_[k] = held;
    if (d == 0.0) {
      pivot_[k] = 0.0;
      continue;
    }
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    pivot_[k] = d;
  }
  return true;
}

// Each pivot passes to each later row its share of the flow, then the rows
// are solved from the last; each right-hand side in turn.
bool BalanceFactor::solve_columns(const std::vector<double>& b, std::vector<double>& x,
                                  const std::vector<double>* b2, std::vector<double>* x2, bool* finite2) {
  const int sides = b2 != nullptr && x2 != nullptr ? 2 : 1;
  for (int side = 0; side < sides; ++side) {
    const std::vector<double>& from = side == 0 ? b : *b2;
    double* w = work_.data() + side * n_;
    for (std::int64_t k = 0; k < n_; ++k) w[k] = from[order_[k]];
    for (std::int64_t p = 0; p < n_; ++p) {
      const double d = pivot_[p];
      if (d == 0.0 || w[p] == 0.0) continue;
      const double share = w[p] / d;
      for (std::int64_t f = column_start_[p]; f < column_start_[p + 1]; ++f) w[column_row_[f]] += lower_[f] * share;
    }
    bool finite = true;
    for (std::int64_t p = n_; p-- > 0;) {
      double sum = w[p];
      for (std::int64_t f = column_start_[p]; f < column_start_[p + 1]; ++f) sum += upper_[f] * w[column_row_[f]];
      w[p] = pivot_[p] == 0.0 ? 0.0 : sum / pivot_[p];
      if (!std::isfinite(w[p])) {
        finite = false;
        break;
      }
    }
    if (side == 0) {
      if (!finite) return false;
      for (std::int64_t k = 0; k < n_; ++k) x[order_[k]] = w[k];
    } else {
      if (finite) {
        for (std::int64_t k = 0; k < n_; ++k) (*x2)[order_[k]] = w[k];
      }
      if (finite2 != nullptr) *finite2 = finite;
    }
  }
  return true;
}

}  // namespace tna
