// The elimination of the block of nodes without capacitance.
#include "thermal/forward_difference_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/edit.h"
#include "thermal/sparse_cholesky.h"

namespace tna {
namespace {

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace


bool ArithmeticBlock::analyse_pattern() {
  const std::int64_t m = static_cast<std::int64_t>(node_.size());
  // The symmetric pattern, each pair once each way.
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
  pairs.reserve(2 * met_.size());
  for (const auto& [r, q] : met_) {
    pairs.push_back({r, q});
    pairs.push_back({q, r});
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  met_.clear();
  for (const auto& [r, q] : pairs) {
    if (r < q) met_.push_back({r, q});
  }
  neighbour_start_.assign(static_cast<std::size_t>(m) + 1, 0);
  neighbour_.resize(pairs.size());
  for (const auto& pair : pairs) ++neighbour_start_[static_cast<std::size_t>(pair.first) + 1];
  for (std::int64_t r = 0; r < m; ++r) neighbour_start_[r + 1] += neighbour_start_[r];
  for (std::size_t e = 0; e < pairs.size(); ++e) neighbour_[e] = pairs[e].second;  // sorted by row

  if (!fill_reducing_order(m, neighbour_start_, neighbour_, order_)) return false;
  position_.assign(static_cast<std::size_t>(m), 0);
  for (std::int64_t k = 0; k < m; ++k) position_[order_[k]] = k;

  // The elimination tree and the rows of the factor: row k's pattern is
  // every position reached from a neighbour before k by climbing the tree
  // until a position already met for k.
  std::vector<std::int64_t> parent(m, -1), ancestor(m, -1), mark(m, -1), count(m, 0);
  std::vector<std::int64_t> row_pattern_start(m + 1, 0), row_pattern;
  for (std::int64_t k = 0; k < m; ++k) {
    const std::int64_t r = order_[k];
    for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) {
      std::int64_t i = position_[neighbour_[e]];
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
  for (std::int64_t k = 0; k < m; ++k) {
    mark[k] = k;
    const std::int64_t r = order_[k];
    for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) {
      for (std::int64_t i = position_[neighbour_[e]]; i >= 0 && i < k && mark[i] != k; i = parent[i]) {
        mark[i] = k;
        row_pattern.push_back(i);
        ++count[i];
      }
    }
    row_pattern_start[k + 1] = static_cast<std::int64_t>(row_pattern.size());
  }
  column_start_.assign(static_cast<std::size_t>(m) + 1, 0);
  for (std::int64_t k = 0; k < m; ++k) column_start_[k + 1] = column_start_[k] + count[k];
  const std::int64_t words = column_start_[m];
  column_row_.resize(static_cast<std::size_t>(words));
  row_start_.assign(row_pattern_start.begin(), row_pattern_start.end());
  row_column_.resize(static_cast<std::size_t>(words));
  row_at_.resize(static_cast<std::size_t>(words));
  std::vector<std::int64_t> next(column_start_.begin(), column_start_.end() - 1);
  // Rows in ascending order fill each column in ascending order.
  for (std::int64_t k = 0; k < m; ++k) {
    std::sort(row_pattern.begin() + row_pattern_start[k], row_pattern.begin() + row_pattern_start[k + 1]);
    for (std::int64_t e = row_pattern_start[k]; e < row_pattern_start[k + 1]; ++e) {
      const std::int64_t column = row_pattern[e];
      const std::int64_t at = next[column]++;
      column_row_[at] = k;
      row_column_[e] = column;
      row_at_[e] = at;
    }
  }
  // Where each neighbour's word sits.
  neighbour_at_.resize(neighbour_.size());
  neighbour_lower_.resize(neighbour_.size());
  for (std::int64_t r = 0; r < m; ++r) {
    for (std::int64_t e = neighbour_start_[r]; e < neighbour_start_[r + 1]; ++e) {
      // The word (neighbour, r): row a, column b.
      const std::int64_t a = position_[neighbour_[e]], b = position_[r];
      const std::int64_t column = std::min(a, b), row = std::max(a, b);
      const auto first = column_row_.begin() + column_start_[column];
      const auto last = column_row_.begin() + column_start_[column + 1];
      neighbour_at_[e] = std::lower_bound(first, last, row) - column_row_.begin();
      neighbour_lower_[e] = a > b ? 1 : 0;
    }
  }
  slot_.assign(static_cast<std::size_t>(m), -1);
  for (auto* v : {&lower_, &upper_, &factor_lower_, &factor_upper_}) v->assign(static_cast<std::size_t>(words), 0.0);
  factored_lower_.clear();
  factored_upper_.clear();
  factored_held_.clear();
  pivot_.assign(static_cast<std::size_t>(m), 0.0);
  factor_held_.assign(static_cast<std::size_t>(m), 0.0);
  work_lower_.assign(static_cast<std::size_t>(m), 0.0);
  work_upper_.assign(static_cast<std::size_t>(m), 0.0);
  work_b_.assign(static_cast<std::size_t>(m), 0.0);
  factored_ = false;
  analysed_ = true;
  return true;
}

bool ArithmeticBlock::factorise() {
  const std::int64_t m = static_cast<std::int64_t>(node_.size());
  factored_ = false;
  // Column k, left-looking: each earlier column p whose row k holds a word
  // joins each later pair through p in series, passing to column k its share
  // of p's held conductance. Column k's pivot is then its held conductance
  // and its remaining words.
  for (std::int64_t k = 0; k < m; ++k) {
    const std::int64_t r = order_[k];
    double held = held_[r];
    for (std::int64_t e = row_start_[k]; e < row_start_[k + 1]; ++e) {
      const std::int64_t p = row_column_[e];
      const double d = pivot_[p];
      if (d == 0.0) continue;
      const std::int64_t at = row_at_[e];
      const double to_k = factor_lower_[at] / d;    // (k, p) over the pivot
      const double from_k = factor_upper_[at] / d;  // (p, k) over the pivot
      held += from_k * factor_held_[p];
      for (std::int64_t f = at + 1; f < column_start_[p + 1]; ++f) {
        const std::int64_t i = column_row_[f];
        work_lower_[i] += factor_lower_[f] * from_k;
        work_upper_[i] += factor_upper_[f] * to_k;
      }
    }
    double d = held;
    for (std::int64_t f = column_start_[k]; f < column_start_[k + 1]; ++f) {
      const std::int64_t i = column_row_[f];
      factor_lower_[f] = lower_[f] + work_lower_[i];
      factor_upper_[f] = upper_[f] + work_upper_[i];
      work_lower_[i] = 0.0;
      work_upper_[i] = 0.0;
      d += factor_lower_[f];
    }
    factor_held_[k] = held;
    // A column without words (a node whose flows do not change with it:
    // radiation only, at absolute zero, to partners there) is left
    // uncorrected; its row's balance is then measured again.
    if (d == 0.0) {
      pivot_[k] = 0.0;
      continue;
    }
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    pivot_[k] = d;
  }
  factored_ = true;
  return true;
}


double bounded_newton_change(double sumG, double sumGTabs, double sumR, double sumRT4, double Q, double T,
                             double TABS) {
  const double Ti = T + TABS;
  const double U = sumR * Ti * Ti * Ti;
  double S = (sumRT4 + sumGTabs + Q - (sumG + U) * Ti) / (sumG + 4.0 * U);
  const double inflow = sumRT4 + sumGTabs + Q;  // at absolute zero
  const double above = std::min(inflow / sumG, std::sqrt(std::sqrt(inflow / sumR)));
  if (Ti + S > above) S = above - Ti;
  // From a start below absolute zero (a state given from outside) the
  // Newton step may stay there: the balance lies at or above it.
  if (T + S + TABS < 0.0) S = -TABS - T;
  return S;
}

std::string unbalanced_text(std::string_view driver, double left, double RELXCA) {
  return std::string(driver) + ": Nodes without capacitance not in balance within NLOOP passes@Their last correction "
         "was " + trimmed(edit_1PE(left, 10, 3)) + " K against RELXCA " + trimmed(edit_1PE(RELXCA, 10, 3)) +
         " K; raise NLOOP@";
}

bool ArithmeticBlock::eliminate() {
  const std::int64_t m = static_cast<std::int64_t>(node_.size());
  // The factor of the last call serves where the words are the same (a
  // block of linear conductors from step to step).
  const bool same = factored_ && lower_ == factored_lower_ && upper_ == factored_upper_ && held_ == factored_held_;
  if (!same) {
    factored_lower_ = lower_;
    factored_upper_ = upper_;
    factored_held_ = held_;
    if (!factorise()) return false;
  }
  // Each pivot passes to each later row its share of the flow, then the
  // rows are solved from the last.
  double* b = work_b_.data();
  for (std::int64_t k = 0; k < m; ++k) b[k] = b_[order_[k]];
  for (std::int64_t p = 0; p < m; ++p) {
    const double d = pivot_[p];
    if (d == 0.0 || b[p] == 0.0) continue;
    const double share = b[p] / d;
    for (std::int64_t f = column_start_[p]; f < column_start_[p + 1]; ++f) b[column_row_[f]] += factor_lower_[f] * share;
  }
  for (std::int64_t p = m; p-- > 0;) {
    double sum = b[p];
    for (std::int64_t f = column_start_[p]; f < column_start_[p + 1]; ++f) sum += factor_upper_[f] * b[column_row_[f]];
    b[p] = pivot_[p] == 0.0 ? 0.0 : sum / pivot_[p];
    if (!std::isfinite(b[p])) return false;
  }
  for (std::int64_t k = 0; k < m; ++k) x_[order_[k]] = b[k];
  return true;
}

}  // namespace tna
