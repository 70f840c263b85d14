// The accuracy measure of SLMODE's modes: one implicit step over the
// solution's span, solved directly by an elimination that never cancels
// (with conjugate gradients for negative conductances), and through the modes.
#include "thermal/modal_accuracy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/format.h"

namespace tna {

namespace {

// The conjugate gradients that take in negative conductances stop when the
// correction a pass would start from changes no temperature by more than a
// thousandth of the gap judged. In exact arithmetic they end within one pass
// per negative conductance; these passes more allow for rounding.
constexpr std::int64_t kExtraPasses = 50;
constexpr double kNegativeSettled = 1.0e-3 * kModalGapLimit;

// The m x m column-major words from a, column k counted from 0.
struct Columns {
  double* a;
  std::int64_t m;
  double* operator()(std::int64_t k) const { return a + k * m; }
};

// Factors the like-signed matrix in place: afterwards each column holds its
// pivot on the diagonal and, below it, the words its elimination used. Eliminating
// node k leaves each remaining node's outward conductance (the diagonal word)
// grown by its share of k's, and its conductances to the others grown by the
// paths through k: only additions of like signs. The pivot is k's outward
// conductance plus its conductances to the nodes left. False when a pivot is
// not positive (a word overflowed).
bool factor(const Columns& col) {
  const std::int64_t m = col.m;
  // Its pivot and the last row it reaches, from the column as it stands.
  const auto pivot_of = [&](double* c, std::int64_t k, std::int64_t& last) {
    double pivot = c[k];
    last = k;
    for (std::int64_t i = k + 1; i < m; ++i) {
      pivot -= c[i];
      if (c[i] != 0.0) last = i;
    }
    return pivot;
  };
  // Nodes are eliminated two at a time, k and k + 1, so that each remaining
  // column is read and written once for both; its words take the same
  // operations in the same order as they would one node at a time.
  for (std::int64_t k = 0; k < m; k += 2) {
    double* const c0 = col(k);
    const double s0 = c0[k];
    std::int64_t last0 = k;
    const double p0 = pivot_of(c0, k, last0);
    if (!(p0 > 0.0)) return false;
    c0[k] = p0;
    if (k + 1 == m) break;
    double* const c1 = col(k + 1);
    const double f = c0[k + 1] / p0;
    if (f != 0.0) {
      c1[k + 1] -= f * s0;
      for (std::int64_t i = k + 2; i <= last0; ++i) c1[i] -= f * c0[i];
    }
    const double s1 = c1[k + 1];
    std::int64_t last1 = k + 1;
    const double p1 = pivot_of(c1, k + 1, last1);
    if (!(p1 > 0.0)) return false;
    c1[k + 1] = p1;
    const std::int64_t last = std::max(last0, last1);
    for (std::int64_t j = k + 2; j <= last; ++j) {
      const double f0 = c0[j] / p0, f1 = c1[j] / p1;
      if (f0 == 0.0 && f1 == 0.0) continue;
      double* const cj = col(j);
      cj[j] = (cj[j] - f0 * s0) - f1 * s1;
      for (std::int64_t i = j + 1; i <= last; ++i) cj[i] = (cj[i] - f0 * c0[i]) - f1 * c1[i];
    }
  }
  return true;
}

// b := the solution for the right side b, on the factors: the right side is
// eliminated as the columns were, two nodes at a time, then substituted back.
void solve(const Columns& col, double* b) {
  const std::int64_t m = col.m;
  for (std::int64_t k = 0; k + 1 < m; k += 2) {
    const double* const c0 = col(k);
    const double* const c1 = col(k + 1);
    const double f = c0[k + 1] / c0[k];
    if (f != 0.0) b[k + 1] -= f * b[k];
    for (std::int64_t j = k + 2; j < m; ++j) {
      if (c0[j] == 0.0 && c1[j] == 0.0) continue;
      const double f0 = c0[j] / c0[k], f1 = c1[j] / c1[k + 1];
      b[j] = (b[j] - f0 * b[k]) - f1 * b[k + 1];
    }
  }
  for (std::int64_t k = m - 1; k >= 0; --k) {
    const double* const ck = col(k);
    double sum = b[k];
    for (std::int64_t i = k + 1; i < m; ++i) sum -= ck[i] * b[i];
    b[k] = sum / ck[k];
  }
}

bool all_finite(const double* x, std::int64_t n) {
  for (std::int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(x[i])) return false;
  }
  return true;
}

double largest_magnitude(const double* x, std::int64_t n) {
  double largest = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    const double d = std::fabs(x[i]);
    largest = d > largest || std::isnan(d) ? d : largest;
  }
  return largest;
}

double sum_of_products(const double* a, const double* b, std::int64_t n) {
  double sum = 0.0;
  for (std::int64_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// The part of K that the negative conductances make: the outward ones,
// outward[k] <= 0, and those between modal nodes, read from K as positive
// off-diagonal words. Each conductance acts on a temperature difference, so
// a huge tie elsewhere never enters it.
struct NegativePart {
  const ModalWork& w;
  const double* outward;

  // out += f N v: f times the heat the negative conductances carry at v.
  void add(const double* v, double f, double* out) const {
    const std::int64_t m = w.m;
    for (std::int64_t k = 0; k < m; ++k) {
      out[k] += f * outward[k] * v[k];
      for (std::int64_t i = k + 1; i < m; ++i) {
        const double g = w.K(i * m + k + 1);
        if (g > 0.0) {  // a conductance of -g between k and i
          const double d = f * g * (v[k] - v[i]);
          out[k] -= d;
          out[i] += d;
        }
      }
    }
  }
  // v' N v, at most zero.
  double form(const double* v) const {
    const std::int64_t m = w.m;
    double sum = 0.0;
    for (std::int64_t k = 0; k < m; ++k) {
      sum += outward[k] * v[k] * v[k];
      for (std::int64_t i = k + 1; i < m; ++i) {
        const double g = w.K(i * m + k + 1);
        if (g > 0.0) sum -= g * (v[k] - v[i]) * (v[k] - v[i]);
      }
    }
    return sum;
  }
};

// x := the solution of (M + N) x = b from x = M^-1 b, by conjugate gradients
// preconditioned by M, the like-signed matrix factored on col. The residual
// starts as -N x, and M p is carried along as q rather than formed, so no
// product with M (where a huge tie would cancel) is ever made. r is 4m words
// of scratch.
DirectStep take_in_negatives(const Columns& col, const NegativePart& negative, std::int64_t negatives, double* x,
                             double* r) {
  const std::int64_t m = col.m;
  double* const res = r;
  double* const z = r + m;
  double* const p = r + 2 * m;
  double* const q = r + 3 * m;
  std::fill(res, res + m, 0.0);
  negative.add(x, -1.0, res);
  std::copy(res, res + m, z);
  solve(col, z);
  std::copy(z, z + m, p);
  std::copy(res, res + m, q);
  double rz = sum_of_products(res, z, m);
  const std::int64_t passes = std::min(negatives, m) + kExtraPasses;
  for (std::int64_t pass = 1;; ++pass) {
    const double correction = largest_magnitude(z, m);
    if (!std::isfinite(correction)) return DirectStep::kOverflow;
    if (correction <= kNegativeSettled) return DirectStep::kSolved;
    if (pass > passes) return DirectStep::kUnsettled;
    // The curvature p' (M + N) p: M is positive definite, so where it is not
    // positive the negative conductances outweigh the rest.
    const double curvature = sum_of_products(p, q, m) + negative.form(p);
    if (!std::isfinite(curvature)) return DirectStep::kOverflow;
    if (curvature <= 0.0) return DirectStep::kIndefinite;
    const double alpha = rz / curvature;
    for (std::int64_t k = 0; k < m; ++k) {
      x[k] += alpha * p[k];
      res[k] -= alpha * q[k];
    }
    negative.add(p, -alpha, res);
    std::copy(res, res + m, z);
    solve(col, z);
    const double rz_next = sum_of_products(res, z, m);
    const double beta = rz_next / rz;
    rz = rz_next;
    for (std::int64_t k = 0; k < m; ++k) {
      p[k] = z[k] + beta * p[k];
      q[k] = res[k] + beta * q[k];
    }
  }
}

}  // namespace

DirectStep modal_direct_step(const ModalWork& w, std::int32_t N, Slice1<double> T, double TABS, double h,
                             Slice1<double> work, Slice1<double> x, Slice1<double> r) {
  const std::int64_t m = w.m;
  const Columns col{work.slice(1, m * m).data(), m};
  // Outward conductance plus C / h on the diagonal, minus the conductances
  // between modal nodes below it; negative conductances left out, the
  // outward ones kept aside in r's fifth m words when there is room.
  const bool room = r.size() >= 5 * m;
  std::int64_t negatives = 0;
  for (std::int64_t k = 0; k < m; ++k) {
    double* const c = col(k);
    double outward = c[k];
    if (!(std::isfinite(outward) && std::isfinite(w.cap(k + 1)) && w.cap(k + 1) > 0.0)) return DirectStep::kNotFinite;
    if (room) r(4 * m + k + 1) = std::min(outward, 0.0);
    if (outward < 0.0) {
      ++negatives;
      outward = 0.0;
    }
    c[k] = outward + w.cap(k + 1) / h;
    for (std::int64_t i = k + 1; i < m; ++i) {
      double g = w.K(i * m + k + 1);
      if (!std::isfinite(g)) return DirectStep::kNotFinite;
      if (g > 0.0) {
        ++negatives;
        g = 0.0;
      }
      c[i] = g;
    }
  }
  double* const b = x.slice(1, m).data();
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t k = w.map(j);
    if (k != 0) b[k - 1] = w.F(k) + w.cap(k) * (T(j) + TABS) / h;
  }
  if (!all_finite(b, m)) return DirectStep::kNotFinite;
  if (!factor(col)) return DirectStep::kOverflow;
  solve(col, b);
  if (!all_finite(b, m)) return DirectStep::kOverflow;
  if (negatives == 0) return DirectStep::kSolved;
  // Every caller in the run gives the room; a check without it is not made.
  if (!room) return DirectStep::kUnsettled;
  double* const scratch = r.slice(1, 5 * m).data();
  return take_in_negatives(col, NegativePart{w, scratch + 4 * m}, negatives, b, scratch);
}

double modal_step_gap(const ModalWork& w, double h, Slice1<double> x, Slice1<double> z, Slice1<double> t) {
  const std::int64_t m = w.m;
  for (std::int64_t k = 1; k <= m; ++k) z(k) = (w.Y(k) + h * w.F(k)) / (1.0 + h * w.lambda(k));
  for (std::int64_t i = 1; i <= m; ++i) t(i) = 0.0;
  for (std::int64_t k = 1; k <= m; ++k) {
    const double zk = z(k);
    const double* const v = w.V.slice((k - 1) * m + 1, m).data();
    for (std::int64_t i = 1; i <= m; ++i) t(i) += v[i - 1] * zk;
  }
  double gap = 0.0;
  for (std::int64_t i = 1; i <= m; ++i) {
    const double d = std::fabs(t(i) - x(i));
    if (!(d <= std::numeric_limits<double>::max())) return std::numeric_limits<double>::infinity();
    if (d > gap) gap = d;
  }
  return gap;
}

std::string modal_gap_text(double gap, double h) {
  const auto number = [](double x, int d) {
    const std::string field = edit_ES(x, d + 8, d);
    return field.substr(field.find_first_not_of(' '));
  };
  return "SLMODE: Modes cannot represent this network in double precision@Solution continues: use another "
         "transient solution, such as SLCRNC, SLFWBK or SLGEAR@A step of " +
         number(h, 3) + " s (TIMEND - TIMEO) through the modes ends " + number(gap, 3) +
         " K from the same step solved directly (limit " + number(kModalGapLimit, 2) +
         " K): the eigenvalues span too many decades (huge conductances, very different capacitances)";
}

std::string modal_unchecked_text(DirectStep found) {
  std::string why;
  switch (found) {
    case DirectStep::kIndefinite:
      why = "Negative conductances outweigh the rest of the network over a step of TIMEND - TIMEO (C / (TIMEND - "
            "TIMEO) + K is not positive definite), so the step cannot be solved directly and the step through the "
            "modes cannot be compared with it";
      break;
    case DirectStep::kUnsettled:
      why = "The step of TIMEND - TIMEO solved directly with its negative conductances does not settle, so the step "
            "through the modes cannot be compared with it";
      break;
    case DirectStep::kOverflow:
      why = "The step of TIMEND - TIMEO solved directly overflows, so the step through the modes cannot be "
            "compared with it";
      break;
    default:
      why = "The step of TIMEND - TIMEO through the modes is not finite, so it cannot be compared with the step "
            "solved directly";
      break;
  }
  return "SLMODE: Accuracy of the modes not checked@Solution continues@" + why;
}

}  // namespace tna
