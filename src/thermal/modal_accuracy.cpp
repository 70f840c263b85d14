// The accuracy measure of SLMODE's modes: one implicit step over the
// solution's span, solved directly by an elimination that never cancels, and
// through the modes.
#include "thermal/modal_accuracy.h"

#include <cmath>
#include <limits>

#include "platform/format.h"

namespace tna {

bool modal_direct_step(const ModalWork& w, std::int32_t N, Slice1<double> T, double TABS, double h,
                       Slice1<double> work, Slice1<double> x) {
  const std::int64_t m = w.m;
  double* const a = work.slice(1, m * m).data();
  const auto col = [&](std::int64_t k) { return a + k * m; };  // column k, both counted from 0
  // Outward conductance plus C / h on the diagonal, minus the conductances
  // between modal nodes below it.
  for (std::int64_t k = 0; k < m; ++k) {
    double* const c = col(k);
    const double outward = c[k];
    if (!(outward >= 0.0 && std::isfinite(outward) && w.cap(k + 1) > 0.0)) return false;
    c[k] = outward + w.cap(k + 1) / h;
    for (std::int64_t i = k + 1; i < m; ++i) {
      const double g = w.K(i * m + k + 1);
      if (!(g <= 0.0 && std::isfinite(g))) return false;
      c[i] = g;
    }
  }
  double* const b = x.slice(1, m).data();
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t k = w.map(j);
    if (k != 0) b[k - 1] = w.F(k) + w.cap(k) * (T(j) + TABS) / h;
  }
  // Eliminating node k leaves each remaining node's outward conductance (the
  // diagonal word) grown by its share of k's, and its conductances to the
  // others grown by the paths through k: only additions of like signs. The
  // pivot is k's outward conductance plus its conductances to the nodes left.
  for (std::int64_t k = 0; k < m; ++k) {
    double* const ck = col(k);
    const double outward = ck[k];
    double pivot = outward;
    std::int64_t last = k;
    for (std::int64_t i = k + 1; i < m; ++i) {
      pivot -= ck[i];
      if (ck[i] != 0.0) last = i;
    }
    if (!(pivot > 0.0)) return false;
    ck[k] = pivot;
    for (std::int64_t j = k + 1; j <= last; ++j) {
      const double f = ck[j] / pivot;
      if (f == 0.0) continue;
      double* const cj = col(j);
      cj[j] -= f * outward;
      b[j] -= f * b[k];
      for (std::int64_t i = j + 1; i <= last; ++i) cj[i] -= f * ck[i];
    }
  }
  for (std::int64_t k = m - 1; k >= 0; --k) {
    const double* const ck = col(k);
    double sum = b[k];
    for (std::int64_t i = k + 1; i < m; ++i) sum -= ck[i] * b[i];
    b[k] = sum / ck[k];
  }
  return true;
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

}  // namespace tna
