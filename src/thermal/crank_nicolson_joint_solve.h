// The step of SLCRNC measured and solved for several nodes at once: the
// nodes without capacitance brought to the balance they reach together after
// the sweeps (settle_block), how far the arithmetic nodes are from that
// balance (arithmetic_distance, arithmetic_group_distance, which SLFWBK
// shares), and the step's balances solved for all its nodes where the passes
// end far from their solution (solve_step_jointly). They change the
// temperatures and the result constants the kernels keep.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "store/control_constants.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/joint_step.h"
#include "thermal/thermal_network.h"

namespace tna {

// Work arrays of arithmetic_group_distance, N each (node i at i - 1).
struct GroupArrays {
  double *v, *rhs, *diagonal, *row;
};

// How far the arithmetic nodes (rows, node numbers from 1) are from the
// balance they reach together with every other node held, in K; infinite
// where no bound within margin is found. A node's distance from its own
// balance with its partners held is not this: two arithmetic nodes joined
// to each other far more strongly than to the rest each sit near their own
// balance while the pair is far from its own. The rows are the heat
// balances Q + GTabs + RT4 - X (G + R X^3); their Jacobian over a box of
// half-width margin is an M-matrix wherever a weight vector v > 0 gives
// (J v) > 0 in every row, and then no node is further from the group's
// balance than s max v, s = max |F_j| / (J v)_j (see ResidualBound). The
// weights solve J v = |F| (a little more) approximately by Gauss-Seidel
// sweeps from 0 (they rise monotonically towards J^-1 |F|, where the bound
// is close to the true distance): sweeps go on until the bound is within
// margin or stops improving. pairs(j, visit) calls visit(k, value,
// radiative) for each of node j's conductors that count (k the partner's
// number from 1; value GL or GF, or GR without STEFAN). A node without
// conductors or load has no row, nor one whose flows have no slope.
template <class Pairs>
double arithmetic_group_distance(const ThermalNetwork& net, const std::int32_t* rows, std::int64_t count,
                                 const double* T, Pairs&& pairs, GroupArrays a, double margin) {
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  constexpr double eps = std::numeric_limits<double>::epsilon();
  constexpr std::int32_t kSweeps = 1000;
  if (count == 0) return 0.0;
  if (!(margin > 0.0) || !(margin < kInfinite)) return kInfinite;
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  // row: the rounding scale of each row's sums (from its number of terms),
  // 0 for a node that is no row. rhs: the residual with the rounding its
  // sums may leave; diagonal: the least own derivative over the box.
  const auto unmark = [&](double result) {
    for (std::int64_t n = 0; n < count; ++n) a.row[rows[n] - 1] = 0.0;
    return result;
  };
  double largest = 0.0;
  for (std::int64_t n = 0; n < count; ++n) {
    const std::int32_t j = rows[n];
    double G = 0.0, GTabs = 0.0, R = 0.0, RT4 = 0.0, magnitude = 0.0;
    std::int32_t terms = 0;
    pairs(j, [&](std::int32_t k, double value, bool radiative) {
      const double X = T[k - 1] + TABS;
      if (radiative) {
        R += value;
        RT4 += value * (X * X) * (X * X);
      } else {
        G += value;
        GTabs += value * X;
        magnitude += std::fabs(value * X);
      }
      ++terms;
    });
    const double Q = net.heat_load(j);
    a.v[j - 1] = 0.0;
    if (terms == 0 && Q == 0.0) continue;
    R *= STEFAN;
    RT4 *= STEFAN;
    const double X = T[j - 1] + TABS;
    const double loss = X * (G + R * X * X * X);
    magnitude += std::fabs(Q) + RT4 + std::fabs(loss);
    const double scale = (terms + 8) * eps;
    const double residual = std::fabs(Q + GTabs + RT4 - loss) + scale * magnitude;
    const double diagonal = G + 4.0 * R * least_cube(X, margin);
    if (!(residual < kInfinite)) return unmark(kInfinite);
    // A node whose flows have no slope over the box (one that only radiates,
    // at absolute zero or within margin of it) has no linear bound: it is
    // held with the rest, left to its own balance.
    if (!(diagonal > 0.0)) continue;
    a.row[j - 1] = scale;
    a.rhs[j - 1] = residual;
    a.diagonal[j - 1] = diagonal;
    largest = residual > largest ? residual : largest;
  }
  if (largest == 0.0) return unmark(0.0);
  // Each row's right-hand side a little above its residual (and above
  // nothing where it has none): s then stays near 1, and no row with a
  // small slope takes a weight from another row's residual.
  const auto target = [&](std::int32_t j0) {
    return (1.0 + 1.0e-3) * a.rhs[j0] + std::numeric_limits<double>::min();
  };
  // The weighted sum over a row's arithmetic partners, their derivatives
  // taken at their largest over the box.
  const auto coupled = [&](std::int32_t j) {
    double sum = 0.0;
    pairs(j, [&](std::int32_t k, double value, bool radiative) {
      if (a.row[k - 1] == 0.0) return;
      sum += (radiative ? 4.0 * STEFAN * value * largest_cube(T[k - 1] + TABS, margin) : value) * a.v[k - 1];
    });
    return sum;
  };
  double best = kInfinite;
  for (std::int32_t sweep = 0; sweep < kSweeps; ++sweep) {
    for (std::int64_t n = 0; n < count; ++n) {
      const std::int32_t j0 = rows[n] - 1;
      if (a.row[j0] != 0.0) a.v[j0] = (target(j0) + coupled(j0 + 1)) / a.diagonal[j0];
    }
    double s = 0.0, vmax = 0.0;
    bool held = true;
    for (std::int64_t n = 0; n < count && held; ++n) {
      const std::int32_t j0 = rows[n] - 1;
      if (a.row[j0] == 0.0) continue;
      const double own = a.diagonal[j0] * a.v[j0], off = coupled(j0 + 1);
      const double jv = own - off - a.row[j0] * (own + off);
      held = jv > 0.0;
      s = a.rhs[j0] / jv > s ? a.rhs[j0] / jv : s;
      vmax = a.v[j0] > vmax ? a.v[j0] : vmax;
    }
    if (!held) continue;
    const double bound = s * vmax;
    if (bound <= margin) return unmark(bound);
    if (!(bound < 0.999 * best)) break;
    best = bound;
  }
  return unmark(kInfinite);
}

// The nodes without capacitance to the balance they reach together, after
// the sweeps of S9ARTH; false where an iterate beyond the limit ends the
// attempt.
bool settle_block(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

// The step's balances solved for all its nodes at once (JointStep) from
// the state the passes left at NLOOP (solve_jointly). Stands: RELXCC and
// the remaining error the distance measured. Solved or rounded: RELXCC,
// DTROCC and the remaining error of the state reached, LOOPCT counting
// each correction. Failed: the passes' state put back. Without a block (no
// status-D node) the passes' state stands.
JointStepResult solve_step_jointly(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

// The distance of the arithmetic nodes from their joint balance: the block's
// where it measured it and it and the nodes settled on their own beside it
// hold every arithmetic node, otherwise
// arithmetic_group_distance over the arithmetic nodes and their active pairs.
double arithmetic_distance(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T);

}  // namespace tna
