// The elimination of the block of nodes without capacitance.
#include "thermal/forward_difference_arithmetic.h"

#include <algorithm>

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

std::string unbalanced_text(std::string_view driver, double left, double RELXCA) {
  return std::string(driver) + ": Nodes without capacitance not in balance within NLOOP passes@A correction of " +
         trimmed(edit_1PE(left, 10, 3)) + " K is still due against RELXCA " + trimmed(edit_1PE(RELXCA, 10, 3)) +
         " K; raise NLOOP@";
}

bool ArithmeticBlock::eliminate() {
  const std::size_t m = node_.size();
  // Row p's pivot is its conductance to the held nodes and to the rows not
  // yet eliminated; eliminating it joins each pair of its later neighbours by
  // their conductances to it in series, and passes to each its share of the
  // held conductance and of the flow.
  for (std::size_t p = 0; p < m; ++p) {
    const double* kp = &k_[p * m];
    double d = held_[p];
    for (std::size_t q = p + 1; q < m; ++q) d += kp[q];
    if (!(d > 0.0) || !std::isfinite(d)) return false;
    for (std::size_t i = p + 1; i < m; ++i) {
      const double share = kp[i] / d;
      if (share == 0.0) continue;
      double* ki = &k_[i * m];
      for (std::size_t j = p + 1; j < m; ++j) {
        if (j != i) ki[j] += share * kp[j];
      }
      held_[i] += share * held_[p];
      b_[i] += share * b_[p];
    }
    held_[p] = d;
  }
  for (std::size_t p = m; p-- > 0;) {
    const double* kp = &k_[p * m];
    double sum = b_[p];
    for (std::size_t q = p + 1; q < m; ++q) sum += kp[q] * x_[q];
    x_[p] = sum / held_[p];
    if (!std::isfinite(x_[p])) return false;
  }
  return true;
}

}  // namespace tna
