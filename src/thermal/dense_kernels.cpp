// The dense arithmetic of the supernodal factor. Each kernel is compiled
// twice, for the plain x86-64 instructions and for AVX2 (four doubles a
// register), and the machine's own is taken: the words are the same either
// way, as each lane adds and multiplies in the same order and nothing is
// fused (no FMA is asked for, and contraction is off).
#include "thermal/dense_kernels.h"

#include <cstring>

namespace tna {
namespace {

// Four doubles, added and multiplied lane by lane: the compiler's own
// vectors (two registers where only the plain instructions are at hand).
using Quad = double __attribute__((vector_size(32)));

// (Loaded and stored through memcpy: a column's words need not be aligned.
// Macros, as a function taking or giving such a vector by value would have
// another calling convention in each of the two compilations.)
#define TNA_LOAD(q, p) std::memcpy(&(q), (p), sizeof(Quad))
#define TNA_STORE(p, q) std::memcpy((p), &(q), sizeof(Quad))

// Columns j .. j + NJ - 1 of C := A B^T: four rows at a time, the last four
// taken again where m is no multiple of four (the same words, computed the
// same way), so that only a product of fewer than four rows is left to the
// plain loop.
template <int NJ>
[[gnu::always_inline]] inline void multiply_rows(std::int64_t m, std::int64_t i, std::int64_t j, std::int64_t k,
                                                 const double* A, std::int64_t lda, const double* B, std::int64_t ldb,
                                                 double* C) {
  Quad c[NJ] = {};
  for (std::int64_t p = 0; p < k; ++p) {
    Quad a;
    TNA_LOAD(a, A + i + p * lda);
    const double* b = B + j + p * ldb;
    for (int jj = 0; jj < NJ; ++jj) {
      const Quad bb = {b[jj], b[jj], b[jj], b[jj]};
      c[jj] += a * bb;
    }
  }
  for (int jj = 0; jj < NJ; ++jj) TNA_STORE(C + i + (j + jj) * m, c[jj]);
}
// Rows i0 .. m - 1 of those columns.
template <int NJ>
[[gnu::always_inline]] inline void multiply_columns(std::int64_t m, std::int64_t i0, std::int64_t j, std::int64_t k,
                                                    const double* A, std::int64_t lda, const double* B,
                                                    std::int64_t ldb, double* C) {
  if (m - i0 >= 4) {
    std::int64_t i = i0;
    for (; i + 4 <= m; i += 4) multiply_rows<NJ>(m, i, j, k, A, lda, B, ldb, C);
    if (i < m) multiply_rows<NJ>(m, m - 4, j, k, A, lda, B, ldb, C);
    return;
  }
  for (std::int64_t i = i0; i < m; ++i) {
    double c[NJ] = {};
    for (std::int64_t p = 0; p < k; ++p) {
      const double a = A[i + p * lda];
      for (int jj = 0; jj < NJ; ++jj) c[jj] += a * B[j + jj + p * ldb];
    }
    for (int jj = 0; jj < NJ; ++jj) C[i + (j + jj) * m] = c[jj];
  }
}

// Each block of columns from the row after its first: of the words C(i, j)
// with i <= j only those of the block's later columns are formed (the same
// sums as the others).
[[gnu::always_inline]] inline void multiply_transposed_below_body(std::int64_t m, std::int64_t n, std::int64_t k,
                                                                  const double* A, std::int64_t lda, const double* B,
                                                                  std::int64_t ldb, double* C) {
  std::int64_t j = 0;
  for (; j + 4 <= n; j += 4) multiply_columns<4>(m, j + 1, j, k, A, lda, B, ldb, C);
  switch (n - j) {
    case 3:
      multiply_columns<3>(m, j + 1, j, k, A, lda, B, ldb, C);
      break;
    case 2:
      multiply_columns<2>(m, j + 1, j, k, A, lda, B, ldb, C);
      break;
    case 1:
      multiply_columns<1>(m, j + 1, j, k, A, lda, B, ldb, C);
      break;
    default:
      break;
  }
}

[[gnu::always_inline]] inline void add_product_body(std::int64_t m, std::int64_t k, const double* A, std::int64_t lda,
                                                    const double* x, double* y) {
  std::int64_t i = 0;
  for (; i + 4 <= m; i += 4) {
    Quad c;
    TNA_LOAD(c, y + i);
    for (std::int64_t p = 0; p < k; ++p) {
      Quad a;
      TNA_LOAD(a, A + i + p * lda);
      const Quad xx = {x[p], x[p], x[p], x[p]};
      c += a * xx;
    }
    TNA_STORE(y + i, c);
  }
  for (; i < m; ++i) {
    double c = y[i];
    for (std::int64_t p = 0; p < k; ++p) c += A[i + p * lda] * x[p];
    y[i] = c;
  }
}

[[gnu::always_inline]] inline double sum_of_products_body(const double* a, const double* b, std::int64_t n) {
  Quad s = {};
  std::int64_t i = 0;
  if (b == nullptr) {
    for (; i + 4 <= n; i += 4) {
      Quad x;
      TNA_LOAD(x, a + i);
      s += x;
    }
  } else {
    for (; i + 4 <= n; i += 4) {
      Quad x, y;
      TNA_LOAD(x, a + i);
      TNA_LOAD(y, b + i);
      s += x * y;
    }
  }
  double t = (s[0] + s[1]) + (s[2] + s[3]);
  for (; i < n; ++i) t += b == nullptr ? a[i] : a[i] * b[i];
  return t;
}

[[gnu::target("avx2")]] void multiply_transposed_below_avx2(std::int64_t m, std::int64_t n, std::int64_t k,
                                                            const double* A, std::int64_t lda, const double* B,
                                                            std::int64_t ldb, double* C) {
  multiply_transposed_below_body(m, n, k, A, lda, B, ldb, C);
}
[[gnu::target("avx2")]] void add_product_avx2(std::int64_t m, std::int64_t k, const double* A, std::int64_t lda,
                                              const double* x, double* y) {
  add_product_body(m, k, A, lda, x, y);
}
[[gnu::target("avx2")]] double sum_of_products_avx2(const double* a, const double* b, std::int64_t n) {
  return sum_of_products_body(a, b, n);
}

const bool kAvx2 = __builtin_cpu_supports("avx2");

#undef TNA_LOAD
#undef TNA_STORE

}  // namespace

void multiply_transposed_below(std::int64_t m, std::int64_t n, std::int64_t k, const double* A, std::int64_t lda,
                               const double* B, std::int64_t ldb, double* C) {
  if (kAvx2) {
    multiply_transposed_below_avx2(m, n, k, A, lda, B, ldb, C);
  } else {
    multiply_transposed_below_body(m, n, k, A, lda, B, ldb, C);
  }
}

void add_product(std::int64_t m, std::int64_t k, const double* A, std::int64_t lda, const double* x, double* y) {
  if (kAvx2) {
    add_product_avx2(m, k, A, lda, x, y);
  } else {
    add_product_body(m, k, A, lda, x, y);
  }
}

double sum_of_products(const double* a, const double* b, std::int64_t n) {
  return kAvx2 ? sum_of_products_avx2(a, b, n) : sum_of_products_body(a, b, n);
}

}  // namespace tna
