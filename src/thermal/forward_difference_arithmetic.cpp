// The elimination of the block of nodes without capacitance.
#include "thermal/forward_difference_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "platform/edit.h"

namespace tna {
namespace {

std::string trimmed(std::string s) {
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

}  // namespace


void ArithmeticBlock::clear() {
  std::fill(k_.begin(), k_.end(), 0.0);
  std::fill(held_.begin(), held_.end(), 0.0);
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
  const std::size_t m = node_.size();
  // Column p's pivot is its held conductance and the words of the rows not yet
  // eliminated; eliminating it joins each later pair through it in series and
  // passes to each later column its share of the held conductance and to
  // each later row its share of the flow.
  for (std::size_t p = 0; p < m; ++p) {
    double d = held_[p];
    for (std::size_t i = p + 1; i < m; ++i) d += k_[i * m + p];
    // A column without words (a node whose flows do not change with it:
    // radiation only, at absolute zero, to partners there) is left
    // uncorrected; its row's balance is then measured again.
    if (d == 0.0) continue;
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    const double* kp = &k_[p * m];
    for (std::size_t i = p + 1; i < m; ++i) {
      const double share = k_[i * m + p] / d;
      if (share == 0.0) continue;
      double* ki = &k_[i * m];
      for (std::size_t j = p + 1; j < m; ++j) {
        if (j != i) ki[j] += share * kp[j];
      }
      b_[i] += share * b_[p];
    }
    for (std::size_t j = p + 1; j < m; ++j) held_[j] += kp[j] / d * held_[p];
    held_[p] = d;
  }
  for (std::size_t p = m; p-- > 0;) {
    const double* kp = &k_[p * m];
    double sum = b_[p];
    for (std::size_t q = p + 1; q < m; ++q) sum += kp[q] * x_[q];
    x_[p] = held_[p] == 0.0 ? 0.0 : sum / held_[p];
    if (!std::isfinite(x_[p])) return false;
  }
  return true;
}

}  // namespace tna
