// The modal decomposition kernels: modal nodes, conductance rows, the
// eigen-solution (Householder reduction, then QL sweeps of plane rotations
// with implicit shifts), projection and modal coordinates.
#include "thermal/modal_decomposition.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"

// The eigen-solution's loops are compiled also for the wider vector units of
// the machine they run on, chosen when the program starts. Without fused
// multiply-adds (-ffp-contract=off) and with the sums in the order written,
// every version computes the same words.
#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define TNA_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
#ifndef TNA_VECTOR_CLONES
#define TNA_VECTOR_CLONES
#endif

namespace tna {
namespace {

bool active(const Text<1>& letter) { return letter[0] == 'A'; }

// x . y over n words, as eight interleaved partial sums added pairwise at the
// end: the sums do not wait on each other's additions, and a vector unit
// forms them side by side. Inlined into the vector versions below.
__attribute__((always_inline)) inline double dot(const double* x, const double* y, std::int64_t n) {
  double s[8] = {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};
  std::int64_t r = 0;
  for (; r + 8 <= n; r += 8) {
    for (int j = 0; j < 8; ++j) s[j] += x[r + j] * y[r + j];
  }
  for (; r < n; ++r) s[0] += x[r] * y[r];
  return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// (x, y) := (x c + y s, y c - x s) over n words of two columns.
__attribute__((always_inline)) inline void rotate_columns(double* __restrict x, double* __restrict y, std::int64_t n,
                                                          double c, double s) {
  for (std::int64_t r = 0; r < n; ++r) {
    const double x0 = x[r];
    x[r] = x0 * c + y[r] * s;
    y[r] = y[r] * c - x0 * s;
  }
}

// One rotation of a sweep on a few rows: the column above the pair, carried
// from the rotation before, and column lo; column hi (the one above lo) takes
// its final value, the carry the new value of lo.
__attribute__((always_inline)) inline void rotate_carried(double* __restrict carry, double* __restrict hi,
                                                          const double* __restrict lo, std::int64_t rows, double c,
                                                          double s) {
  for (std::int64_t r = 0; r < rows; ++r) {
    const double x0 = carry[r];
    hi[r] = x0 * c + lo[r] * s;
    carry[r] = lo[r] * c - x0 * s;
  }
}

// Applies the kept sweeps of a RotationLog (below) to the m x m V, 128 rows at
// a time. Within a sweep the column shared by two successive rotations is
// carried from one to the next rather than stored and read again.
TNA_VECTOR_CLONES void apply_rotations(const double* log, std::int64_t used, double* v, std::int64_t m) {
  constexpr std::int64_t kRows = 128;
  double carry[kRows];
  for (std::int64_t r0 = 0; r0 < m; r0 += kRows) {
    const std::int64_t rows = m - r0 < kRows ? m - r0 : kRows;
    for (std::int64_t at = 0; at < used;) {
      const auto top = static_cast<std::int64_t>(log[at]);
      const auto n = static_cast<std::int64_t>(log[at + 1]);
      const double* cs = log + at + 2;
      at += 2 + 2 * n;
      if (n == 0) continue;
      double* hi = v + (top + 1) * m + r0;
      for (std::int64_t r = 0; r < rows; ++r) carry[r] = hi[r];
      for (std::int64_t t = 0; t < n; ++t) {
        double* lo = hi - m;
        rotate_carried(carry, hi, lo, rows, cs[2 * t], cs[2 * t + 1]);
        hi = lo;
      }
      for (std::int64_t r = 0; r < rows; ++r) hi[r] = carry[r];
    }
  }
}

// The plane rotations of the QL sweeps, kept in the free words of the
// eigen-solver matrix and applied to the eigenvectors a block of rows at a
// time: each block stays in the cache while every kept sweep passes over it.
// Each entry of the eigenvectors takes the same rotations in the same order
// as when every rotation is applied at once. A sweep is kept as its first
// column pair, its count and its (c, s) pairs; a matrix too small to keep a
// whole sweep (m < 4) has its rotations applied at once.
class RotationLog {
 public:
  RotationLog(double* words, std::int64_t capacity, double* V, std::int64_t m)
      : log_(words), capacity_(capacity), v_(V), m_(m) {}
  // Before a sweep of up to n rotations.
  void begin(std::int64_t top, std::int64_t n) {
    direct_ = 2 * n + 2 > capacity_;
    if (direct_) {
      top_ = top;
      return;
    }
    if (used_ + 2 * n + 2 > capacity_) flush();
    head_ = used_;
    log_[used_] = static_cast<double>(top);
    log_[used_ + 1] = 0.0;
    used_ += 2;
  }
  // The next rotation of the sweep, on the column pair one before the last.
  void add(double c, double s) {
    if (direct_) {
      double* vi = v_ + top_ * m_;
      rotate_columns(vi + m_, vi, m_, c, s);
      --top_;
      return;
    }
    log_[used_] = c;
    log_[used_ + 1] = s;
    used_ += 2;
    log_[head_ + 1] += 1.0;
  }
  void flush() {
    apply_rotations(log_, used_, v_, m_);
    used_ = 0;
  }

 private:
  double* log_;
  std::int64_t capacity_;
  double* v_;
  std::int64_t m_;
  std::int64_t used_ = 0, head_ = 0, top_ = 0;
  bool direct_ = false;
};

// The work of LTRIDG on the n x n words a and q (V).
TNA_VECTOR_CLONES void tridiagonalise(double* const a, double* const q, const std::int64_t n) {
  const auto col = [&](std::int64_t k) { return a + k * n; };  // column k, from 0
  // Column i's reflector H = I - tau u u^T, u = (1, x(i + 2), ..., x(n - 1)),
  // turns x(i + 1 ...) into (beta, 0, ...). Kept: u below the sub-diagonal,
  // beta above the diagonal at (i, i + 1), tau in the last column at (i, n -
  // 1). Returns tau (0: nothing to turn).
  const auto reflect = [&](std::int64_t i) {
    double* const x = col(i);
    const double alpha = x[i + 1];
    const double sigma = dot(x + i + 2, x + i + 2, n - i - 2);
    double beta = alpha, tau = 0.0;
    if (sigma > 0.0) {
      beta = -std::copysign(std::sqrt(alpha * alpha + sigma), alpha);
      tau = (beta - alpha) / beta;
      const double scale = 1.0 / (alpha - beta);
      for (std::int64_t r = i + 2; r < n; ++r) x[r] *= scale;
      x[i + 1] = 1.0;
    }
    col(i + 1)[i] = beta;
    col(n - 1)[i] = tau;
    return tau;
  };
  // w(k ...) += B(k ..., k) u(k), and w(k) += B(k + 1 ..., k) . u(k + 1 ...):
  // column k's share of w = B u over the lower triangle.
  const auto multiply = [&](std::int64_t k, const double* u, double* w) {
    const double* const b = col(k);
    const double uk = u[k];
    for (std::int64_t r = k + 1; r < n; ++r) w[r] += b[r] * uk;
    w[k] += b[k] * uk + dot(b + k + 1, u + k + 1, n - k - 1);
  };
  // The trailing block B is updated in its lower triangle, B := B - u w^T -
  // w u^T with w = tau B u - (tau / 2)(tau u^T B u) u. Each of its columns,
  // once updated, at once takes its share of the next reflector's B u, so the
  // block is read once a step; the two products take turns in V's first two
  // columns, scratch until V is formed.
  double* w = q;
  double* w_next = q + n;
  double tau = n > 2 ? reflect(0) : 0.0;
  if (tau != 0.0) {
    for (std::int64_t r = 1; r < n; ++r) w[r] = 0.0;
    for (std::int64_t k = 1; k < n; ++k) multiply(k, col(0), w);
  }
  for (std::int64_t i = 0; i + 2 < n; ++i) {
    const double* const u = col(i);
    const auto update = [&](std::int64_t k) {
      double* const b = col(k);
      const double uk = u[k], wk = w[k];
      for (std::int64_t r = k; r < n; ++r) b[r] -= u[r] * wk + w[r] * uk;
    };
    if (tau != 0.0) {
      for (std::int64_t r = i + 1; r < n; ++r) w[r] *= tau;
      const double half = 0.5 * tau * dot(w + i + 1, u + i + 1, n - i - 1);
      for (std::int64_t r = i + 1; r < n; ++r) w[r] -= half * u[r];
      update(i + 1);
    }
    const double tau_next = i + 3 < n ? reflect(i + 1) : 0.0;
    if (tau_next != 0.0) {
      for (std::int64_t r = i + 2; r < n; ++r) w_next[r] = 0.0;
    }
    for (std::int64_t k = i + 2; k < n; ++k) {
      if (tau != 0.0) update(k);
      if (tau_next != 0.0) multiply(k, col(i + 1), w_next);
    }
    std::swap(w, w_next);
    tau = tau_next;
  }
  col(n - 1)[n - 2] = col(n - 2)[n - 1];
  // V := H(0) H(1) ... H(n - 3), formed from the last reflector back, a few
  // reflectors on each column in turn: column k takes H(j) only for j < k,
  // the columns before being unit vectors that the reflector leaves alone.
  for (std::int64_t k = 0; k < n; ++k) {
    double* const qk = q + k * n;
    for (std::int64_t r = 0; r < n; ++r) qk[r] = r == k ? 1.0 : 0.0;
  }
  constexpr std::int64_t kReflectors = 8;
  for (std::int64_t hi = n - 3; hi >= 0; hi -= kReflectors) {
    const std::int64_t lo = hi - kReflectors + 1 > 0 ? hi - kReflectors + 1 : 0;
    for (std::int64_t k = lo + 1; k < n; ++k) {
      double* const qk = q + k * n;
      for (std::int64_t j = hi < k - 1 ? hi : k - 1; j >= lo; --j) {
        const double tau = col(n - 1)[j];
        if (tau == 0.0) continue;
        const double* const u = col(j);
        const double s = tau * (qk[j + 1] + dot(u + j + 2, qk + j + 2, n - j - 2));
        qk[j + 1] -= s;
        for (std::int64_t r = j + 2; r < n; ++r) qk[r] -= s * u[r];
      }
    }
  }
  // The tridiagonal form: the diagonal into words 1 to m, the off-diagonal
  // into words m + 1 to 2m - 1 (each word read before it is written over).
  for (std::int64_t i = 0; i < n; ++i) a[i] = col(i)[i];
  for (std::int64_t i = 0; i + 1 < n; ++i) a[n + i] = col(i + 1)[i];
}

}  // namespace

void S8PTST(const ThermalNetwork& net, std::int32_t& m, Slice1<std::int32_t> map, std::int32_t& status) {
  status = 0;
  m = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    map(i) = net.has_status(i, 'D') && !SMINRL(net.C(i)) ? ++m : 0;
  }
}

void S8RCLC(const ThermalNetwork& net, Slice1<std::int32_t> map, std::int32_t i, Slice1<double> T, double STEFAN,
            double TABS, double& cap, Slice1<double> row, double& rhs, double* unmatched) {
  for (std::int64_t k = 1; k <= row.size(); ++k) row(k) = 0.0;
  const std::int32_t k = map(i);
  cap = net.C(i);
  rhs = modal_heat_load(net, i);
  double outward = 0.0;
  const double Ti = T(i) + TABS;
  LoopGuard guard("S8RCLC");
  for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    guard.tick();
    if (p > net.N) return;
    const double Tj = T(p) + TABS;
    double G = 0.0;
    if (kind == kGL) {
      if (active(net.GL_act(c))) G = net.GL(c);
    } else if (kind == kGR) {
      if (active(net.GR_act(c))) G = STEFAN * net.GR(c) * (Ti + Tj) * (Ti * Ti + Tj * Tj);
    } else if (c > 0 && active(net.GF_act(c))) {
      G = net.GF(c);
    }
    row(k) += G;
    const std::int32_t l = map(p);
    if (l != 0 && kind != kGF) {
      row(l) -= G;
    } else {
      rhs += Tj * G;
      outward += G;
    }
  });
  if (unmatched != nullptr) *unmatched = outward;
}

void LEIGEN(Slice1<double> cap, std::int32_t m, Slice1<double> A, Slice1<double> V, std::int32_t& status) {
  status = 0;
  if (m < 2) {
    status = 2;
    SETERX("SLMODE: Invalid dimension of conductivity matrix", 4, 2, "LEIGEN");
    return;
  }
  const ColumnMajor a(A, m), v(V, m);
  bool finite = true;
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t i = 1; i <= m; ++i) {
      a(i, k) = a(i, k) / std::sqrt(cap(i) * cap(k));
      finite = finite & std::isfinite(a(i, k));
    }
  }
  // A word that is not finite (a conductance or capacitance that is not, or a
  // capacitance below zero) would never let a sweep converge: the failure
  // that the sweep limit would give after 30 sweeps a node is given now.
  if (!finite) {
    status = 1;
    SETERX("SLMODE: Failed in Eigen value solution", 4, 1, "LDIAGN");
    return;
  }
  LTRIDG(A, m, V);
  LDIAGN(kSweepsPerNode * m, A, m, V, status);
  if (status != 0) return;
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t i = 1; i <= m; ++i) v(i, k) = v(i, k) / std::sqrt(cap(i));
  }
}

void LTRIDG(Slice1<double> A, std::int32_t m, Slice1<double> V) {
  const std::int64_t n = m;
  tridiagonalise(A.slice(1, n * n).data(), V.slice(1, n * n).data(), n);
}

void LDIAGN(std::int64_t sweep_limit, Slice1<double> A, std::int32_t m, Slice1<double> V, std::int32_t& status) {
  status = 0;
  const std::int64_t n = m;
  double* const d = A.slice(1, n * n).data();
  double* const e = d + n;
  RotationLog log(d + 2 * n, n * n - 2 * n, V.slice(1, n * n).data(), n);
  constexpr double eps = std::numeric_limits<double>::epsilon() / 2.0;
  constexpr double safmin = std::numeric_limits<double>::min();
  constexpr double inf = std::numeric_limits<double>::infinity();
  e[n - 1] = 0.0;
  // A word that overflowed in the reduction or in a sweep (GL of 1e200
  // squared) is not finite and never lets the sweeps converge: the failure
  // that the sweep limit would give is given when the word appears.
  const auto finite = [&](std::int64_t lo, std::int64_t hi) {
    for (std::int64_t k = lo; k <= hi; ++k) {
      if (!(std::isfinite(d[k]) && std::isfinite(e[k]))) return false;
    }
    return true;
  };
  const auto fail = [&] {
    status = 1;
    SETERX("SLMODE: Failed in Eigen value solution", 4, 1, "LDIAGN");
  };
  if (!finite(0, n - 1)) return fail();
  std::int64_t sweeps = 0;
  LoopGuard guard("LDIAGN");
  for (std::int64_t l = 0; l < n; ++l) {
    for (;;) {
      guard.tick();
      // The first negligible off-diagonal word at or after l. A word whose
      // square overflows is never negligible: beside diagonal words whose
      // product overflows too, the test would pass it however large it is.
      std::int64_t top = l;
      for (; top < n - 1; ++top) {
        const double e2 = std::fabs(e[top]) * std::fabs(e[top]);
        if (e2 <= (eps * eps * std::fabs(d[top])) * std::fabs(d[top + 1]) + safmin && e2 < inf) break;
      }
      if (top == l) break;  // d(l) is an eigenvalue
      if (sweeps >= sweep_limit) return fail();
      ++sweeps;
      // The Wilkinson shift from the leading 2 x 2 block of l to top, then the
      // bulge chased up from top to l.
      double g = (d[l + 1] - d[l]) / (2.0 * e[l]);
      double r = std::hypot(g, 1.0);
      g = d[top] - d[l] + e[l] / (g + std::copysign(r, g));
      double s = 1.0, c = 1.0, p = 0.0;
      bool split = false;
      log.begin(top - 1, top - l);
      for (std::int64_t i = top - 1; i >= l; --i) {
        const double f = s * e[i], b = c * e[i];
        r = std::hypot(f, g);
        e[i + 1] = r;
        if (r == 0.0) {  // an off-diagonal word underflowed: the block splits there
          d[i + 1] -= p;
          e[top] = 0.0;
          split = true;
          break;
        }
        s = f / r;
        c = g / r;
        g = d[i + 1] - p;
        r = (d[i] - g) * s + 2.0 * c * b;
        p = s * r;
        d[i + 1] = g + p;
        g = c * r - b;
        log.add(c, s);
      }
      if (!split) {
        d[l] -= p;
        e[l] = g;
        e[top] = 0.0;
      }
      if (!finite(l, top)) return fail();
    }
  }
  log.flush();
}

void S8PMLT(std::int32_t m, Slice1<double> scratch, Slice1<double> V, Slice1<double> x) {
  const ColumnMajor v(V, m);
  for (std::int32_t i = 1; i <= m; ++i) {
    double sum = 0.0;
    for (std::int32_t j = 1; j <= m; ++j) sum += v(j, i) * x(j);
    scratch(i) = sum;
  }
  for (std::int32_t i = 1; i <= m; ++i) x(i) = scratch(i);
}

void S8CSVL(Slice1<double> cap, std::int32_t m, Slice1<std::int32_t> map, std::int32_t N, Slice1<double> T,
            double TABS, Slice1<double> V, Slice1<double> y) {
  const ColumnMajor v(V, m);
  for (std::int32_t i = 1; i <= m; ++i) {
    double sum = 0.0;
    for (std::int32_t j = 1; j <= N; ++j) {
      const std::int32_t l = map(j);
      if (l != 0) sum += v(l, i) * cap(l) * (T(j) + TABS);
    }
    y(i) = sum;
  }
}

}  // namespace tna
