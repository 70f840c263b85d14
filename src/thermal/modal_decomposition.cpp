// The modal decomposition kernels: modal nodes, conductance rows, the
// eigen-solution by plane rotations, projection and modal coordinates.
#include "thermal/modal_decomposition.h"

#include <cmath>

#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"

namespace tna {
namespace {

bool active(const Text<1>& letter) { return letter[0] == 'A'; }

// The rotation (c, s) that turns b into a: c = 1 / sqrt(1 + (b / a)^2), s =
// c b / a; a rotation of a quarter turn when a is zero.
void rotation(double a, double b, double& c, double& s) {
  if (SMINRL(a)) {
    c = 0.0;
    s = b < 0.0 ? -1.0 : 1.0;
    return;
  }
  const double e = b / a;
  c = 1.0 / std::sqrt(1.0 + e * e);
  s = c * e;
}

// (x, y) := (x c + y s, y c - x s).
void rotate(double& x, double& y, double c, double s) {
  const double x0 = x;
  x = x0 * c + y * s;
  y = y * c - x0 * s;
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
            double TABS, double& cap, Slice1<double> row, double& rhs) {
  for (std::int64_t k = 1; k <= row.size(); ++k) row(k) = 0.0;
  const std::int32_t k = map(i);
  cap = net.C(i);
  rhs = modal_heat_load(net, i);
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
    }
  });
}

void LEIGEN(Slice1<double> cap, std::int32_t m, Slice1<double> A, Slice1<double> V, std::int32_t& status) {
  status = 0;
  if (m < 2) {
    status = 2;
    SETERX("SLMODE: Invalid dimension of conductivity matrix", 4, 2, "LEIGEN");
    return;
  }
  const ColumnMajor a(A, m), v(V, m);
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t i = 1; i <= m; ++i) {
      v(i, k) = i == k ? 1.0 : 0.0;
      a(i, k) = a(i, k) / std::sqrt(cap(i) * cap(k));
    }
  }
  if (m > 2) LTRIDG(A, m, V);
  LDIAGN(kSweepsPerNode * m, kRotationTolerance, A, m, V, status);
  if (status != 0) return;
  LSRTEV(m, A);
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t i = 1; i <= m; ++i) v(i, k) = v(i, k) / std::sqrt(cap(i));
  }
}

void LTRIDG(Slice1<double> A, std::int32_t m, Slice1<double> V) {
  const ColumnMajor a(A, m), v(V, m);
  for (std::int32_t i = 1; i <= m - 2; ++i) {
    const std::int32_t j = i + 1;  // the row that takes A(l, i) into A(j, i)
    for (std::int32_t l = i + 2; l <= m; ++l) {
      if (SMINRL(a(l, i))) continue;
      double c = 0.0, s = 0.0;
      rotation(a(i, j), a(l, i), c, s);
      // Rows j and l; outside the 2 x 2 block each rotated pair is copied to
      // columns j and l at once, which restores the symmetry there.
      for (std::int32_t e = i; e <= m; ++e) {
        rotate(a(j, e), a(l, e), c, s);
        if (e == j || e == l) continue;
        a(e, j) = a(j, e);
        a(e, l) = a(l, e);
      }
      a(l, i) = 0.0;
      a(i, l) = 0.0;
      // The columns of the 2 x 2 block.
      a(j, j) = a(j, j) * c + a(j, l) * s;
      rotate(a(l, j), a(l, l), c, s);
      a(j, l) = a(l, j);
      for (std::int32_t r = 2; r <= m; ++r) rotate(v(r, j), v(r, l), c, s);
    }
  }
}

void S8RCSC(Slice1<double> A, std::int32_t m, std::int32_t q, double tolerance, double& c, double& s,
            std::int32_t& k) {
  const ColumnMajor a(A, m);
  LoopGuard guard("S8RCSC");
  for (k = q; k < m; ++k) {
    guard.tick();
    if (SMINRL(a(k + 1, k))) {
      c = 1.0;
      s = 0.0;
    } else {
      rotation(a(k, k), a(k + 1, k), c, s);
    }
    if (!(std::fabs(c) > tolerance)) return;
  }
}

void LDIAGN(std::int64_t sweep_limit, double tolerance, Slice1<double> A, std::int32_t m, Slice1<double> V,
            std::int32_t& status) {
  status = 0;
  const ColumnMajor a(A, m), v(V, m);
  std::int64_t sweeps = 0;
  LoopGuard guard("LDIAGN");
  for (;;) {
    guard.tick();
    double c = 0.0, s = 0.0;
    std::int32_t p = 0;
    S8RCSC(A, m, 1, tolerance, c, s, p);
    if (p >= m) return;  // diagonal within the tolerance
    // One sweep: each significant rotation on rows p and p + 1 is found on
    // the matrix as the rotation before left it, then applied to the columns.
    for (;;) {
      guard.tick();
      const std::int32_t lo = p - 2 > 1 ? p - 2 : 1;
      const std::int32_t hi = p + 2 < m ? p + 2 : m;
      for (std::int32_t l = lo; l <= hi; ++l) rotate(a(p, l), a(p + 1, l), c, s);
      a(p + 1, p) = 0.0;
      double c_next = 0.0, s_next = 0.0;
      std::int32_t p_next = 0;
      S8RCSC(A, m, p + 1, tolerance, c_next, s_next, p_next);
      a(p, p) = a(p, p) * c + a(p, p + 1) * s;
      a(p + 1, p) = a(p + 1, p + 1) * s;
      a(p + 1, p + 1) = a(p + 1, p + 1) * c;
      for (std::int32_t l = lo; l <= hi; ++l) {
        a(l, p) = a(p, l);
        a(l, p + 1) = a(p + 1, l);
      }
      for (std::int32_t r = 1; r <= m; ++r) rotate(v(r, p), v(r, p + 1), c, s);
      if (p_next >= m) break;
      p = p_next;
      c = c_next;
      s = s_next;
    }
    if (++sweeps >= sweep_limit) {
      status = 1;
      SETERX("SLMODE: Failed in Eigen value solution", 4, 1, "LDIAGN");
      return;
    }
  }
}

void LSRTEV(std::int32_t m, Slice1<double> A) {
  const ColumnMajor a(A, m);
  for (std::int32_t i = 1; i <= m; ++i) A(i) = a(i, i);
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
