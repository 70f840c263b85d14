// Profile assembly, Cholesky factorisation and substitution of the
// steady-state system.
#include "thermal/steady_state_matrix.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/edit.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

double cube(double x) { return x * x * x; }
double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

void report_zero_diagonal(const ThermalNetwork& net, std::int32_t node) {
  std::string text = "SOLVFM: Zero diagonal element in conductance matrix@Check for unconnected node, Node=";
  text += edit_I(net.node_numbers(node), 9);
  text += ", Model=";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 2, 1, "S3COND");
}

}  // namespace

std::int32_t S3COND(const ThermalNetwork& net, const StatusMasks& masks, ProfileLayout& layout, double STEFAN,
                    Slice1<double> T, double TABS, Slice1<double> profile, Slice1<double> rhs) {
  const std::int64_t N = net.N;
  for (std::int64_t r = 1; r <= rhs.size() && r <= N; ++r) rhs(r) = 0.0;
  if (layout.P < 1) return 1;
  for (std::int64_t k = 1; k <= layout.P; ++k) profile(k) = 0.0;
  if (N < 1) return 0;
  for (std::int32_t r = 1; r <= N; ++r) layout.skyln(r) = r;

  for (std::int32_t r = 1; r <= N; ++r) {
    const std::int32_t n = layout.rownd(r);
    const std::int64_t d = layout.diagnl(r);
    const double Ti = T(n) + TABS;
    if (!net.has_status(n, 'D')) {
      profile(d) = 1.0;
      rhs(r) = Ti;
      continue;
    }
    double b = net.heat_load(n);
    double diag = 0.0;
    const auto counted = [&](std::int32_t p) { return p != n && masks.counts(p); };
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t c) {
      if (!counted(p) || masks.gl(c) == 0) return;
      const double G = net.GL(c);
      diag += G;
      if (net.has_status(p, 'D')) {
        const std::int32_t k = layout.ndrow(p);
        if (k < r) {
          profile(d - (r - k)) -= G;
          layout.skyln(r) = std::min(layout.skyln(r), k);
        }
      } else {
        b += G * (T(p) + TABS);
      }
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
      if (!counted(p) || masks.gr(c) == 0) return;
      const double g = net.GR(c) * STEFAN;
      diag += 4.0 * g * cube(Ti);
      b += g * (fourth_power(T(p) + TABS) + 3.0 * fourth_power(Ti));
    });
    net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
      if (c <= 0 || !counted(p) || masks.gf(c) == 0) return;
      diag += net.GF(c);
      b += net.GF(c) * (T(p) + TABS);
    });
    if (SMINDL(diag)) {
      diag = 1.0;
      b = Ti;
      report_zero_diagonal(net, n);
    }
    profile(d) = diag;
    rhs(r) = b;
  }
  return 0;
}

std::int32_t S3SFCT(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile) {
  std::int32_t status = 0;
  const auto at = [&](std::int64_t row, std::int64_t col) -> double& {
    return profile(layout.diagnl(row) - (row - col));
  };
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t a = layout.skyln(i);
    for (std::int32_t j = a; j < i; ++j) {
      double sum = 0.0;
      for (std::int32_t k = std::max(layout.skyln(j), a); k < j; ++k) sum += at(i, k) * at(j, k);
      at(i, j) = (at(i, j) - sum) / at(j, j);
    }
    double sum = 0.0;
    for (std::int32_t k = a; k < i; ++k) sum += at(i, k) * at(i, k);
    const double diagonal = at(i, i);
    const double c = diagonal - sum;
    // A pivot that is not positive fails as well as a small one: the square
    // root of a negative reduced diagonal is never taken.
    if (!(c > 0.0) || !(c / diagonal >= 1.0e-8)) {
      status = i;
    } else {
      at(i, i) = std::sqrt(c);
    }
  }
  return status;
}

void S3SSUB(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile, Slice1<double> rhs) {
  const auto at = [&](std::int64_t row, std::int64_t col) { return profile(layout.diagnl(row) - (row - col)); };
  for (std::int32_t i = 1; i <= N; ++i) {
    double sum = 0.0;
    for (std::int32_t j = layout.skyln(i); j < i; ++j) sum += at(i, j) * rhs(j);
    rhs(i) = (rhs(i) - sum) / at(i, i);
  }
  // Backward: row i gathers from the rows below it whose profile reaches
  // column i; the last such row only moves up as i decreases.
  std::int64_t last = N;
  for (std::int64_t i = N; i >= 1; --i) {
    while (last > i && layout.skyln(last) > i) --last;
    double sum = 0.0;
    for (std::int64_t j = i + 1; j <= last; ++j) {
      if (layout.skyln(j) <= i) sum += at(j, i) * rhs(j);
    }
    rhs(i) = (rhs(i) - sum) / at(i, i);
  }
}

}  // namespace tna
