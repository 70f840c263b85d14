// Test support: one rotation of the cyclic Jacobi method, the independent
// eigen-solution that the modal tests check SLMODE against, in double or in
// quadruple precision (the Real given, with its square root).
#pragma once

#include <cstddef>
#include <vector>

namespace tna::testing {

// Rotates the symmetric n x n row-major a so that a(p, r) becomes zero, and
// the columns p and r of q (row-major, the eigenvectors so far) with it.
template <class Real, class Root>
void jacobi_rotate(std::vector<Real>& a, std::vector<Real>& q, int n, int p, int r, Root root) {
  const auto A = [&](int i, int k) -> Real& { return a[static_cast<std::size_t>(i * n + k)]; };
  const auto Q = [&](int i, int k) -> Real& { return q[static_cast<std::size_t>(i * n + k)]; };
  const Real theta = (A(r, r) - A(p, p)) / (2 * A(p, r));
  const Real t = Real(theta >= 0 ? 1 : -1) / ((theta >= 0 ? theta : -theta) + root(theta * theta + 1));
  const Real c = 1 / root(t * t + 1), s = t * c;
  for (int k = 0; k < n; ++k) {
    const Real akp = A(k, p), akr = A(k, r);
    A(k, p) = c * akp - s * akr;
    A(k, r) = s * akp + c * akr;
  }
  for (int k = 0; k < n; ++k) {
    const Real apk = A(p, k), ark = A(r, k);
    A(p, k) = c * apk - s * ark;
    A(r, k) = s * apk + c * ark;
  }
  for (int k = 0; k < n; ++k) {
    const Real qkp = Q(k, p), qkr = Q(k, r);
    Q(k, p) = c * qkp - s * qkr;
    Q(k, r) = s * qkp + c * qkr;
  }
}

}  // namespace tna::testing
