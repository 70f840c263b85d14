// The dense arithmetic of the supernodal factor: products of column blocks
// and sums of products, each word summed in a fixed order, so that every
// machine (and either of the two code paths below) gives the same digits.
#pragma once

#include <cstdint>

namespace tna {

// The words C(i, j) with i > j of C (m x n, m >= n, rows running fastest,
// no gap between columns) := A B^T, A m x k and B n x k, their columns lda
// and ldb apart: C(i, j) is the sum over p of A(i, p) B(j, p), in order of
// p. Those with i <= j (the factor's updates read none) are formed only
// where they share a block of four columns with one below: the others are
// left as they were.
void multiply_transposed_below(std::int64_t m, std::int64_t n, std::int64_t k, const double* A, std::int64_t lda,
                               const double* B, std::int64_t ldb, double* C);

// y[i] += the sum over p < k of A[i + p lda] x[p], for i < m, added to y[i]
// in order of p.
void add_product(std::int64_t m, std::int64_t k, const double* A, std::int64_t lda, const double* x, double* y);

// The sum of a[i] b[i] over i < n (of a[i] where b is null): four running
// sums of every fourth term, (s0 + s1) + (s2 + s3), then the last terms.
double sum_of_products(const double* a, const double* b, std::int64_t n);

}  // namespace tna
