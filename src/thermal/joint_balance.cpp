// The elimination of the block of nodes without capacitance.
#include "thermal/joint_balance.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/edit.h"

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

  if (!factor_.analyse(m, neighbour_start_, neighbour_)) return false;
  neighbour_at_.resize(neighbour_.size());
  for (std::size_t e = 0; e < neighbour_.size(); ++e) neighbour_at_[e] = factor_.word(static_cast<std::int64_t>(e));
  words_.assign(static_cast<std::size_t>(factor_.words()), 0.0);
  slot_.assign(static_cast<std::size_t>(m), -1);
  analysed_ = true;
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
  // The factor in hand serves where the words are the same (a block of
  // linear conductors from step to step).
  if (!factor_.factorise(words_, held_)) return false;
  if (!rounding_wanted_) return factor_.solve(b_, x_);
  rounding_x_.resize(node_.size());
  return factor_.solve(b_, x_, &rounding_, &rounding_x_, &rounding_finite_);
}

}  // namespace tna
