// Assembly of the linear steady-state system from the compact list and its
// solution by Eigen's SimplicialLDLT.
#include "eigen_reference.h"

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>

#include "store/global_arrays.h"
#include "thermal/thermal_network.h"

namespace tna::bench {

std::vector<double> eigen_linear_steady_state() {
  const ThermalNetwork net = thermal_network();
  const Slice1<double> T = gar_thermalnodetemps.all();
  // Unknowns: the D nodes, in index order.
  std::vector<std::int32_t> unknown(static_cast<std::size_t>(net.N) + 1, -1);
  // Rows count from 0 while nodes count from 1: if only nodes 1, 3 and 4 are D, they get rows 0, 1
  // and 2, and the others keep -1.
  std::int32_t n_unknowns = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (net.has_status(i, 'D')) unknown[static_cast<std::size_t>(i)] = n_unknowns++;
  }
  // A partner counts when it is a thermal node of status D or B.
  const auto counts = [&](std::int32_t p) {
    return p >= 1 && p <= net.N && (net.has_status(p, 'D') || net.has_status(p, 'B'));
  };

  std::vector<Eigen::Triplet<double>> entries;
  entries.reserve(static_cast<std::size_t>(n_unknowns) * 3);
  Eigen::VectorXd rhs(n_unknowns);
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t row = unknown[static_cast<std::size_t>(i)];
    if (row < 0) continue;
    // Row of the heat balance: a node with load 5, G 2 to a B node at 300 and G 3 to a D node gets
    // diagonal 5, right side 605 and coupling -3.
    double diag = 0.0;
    double b = net.heat_load(i);
    net.for_each_pair(i, kGL, [&](std::int32_t p, std::int32_t c) {
      if (p == i || !counts(p) || net.GL_act(c)[0] != 'A') return;
      const double G = net.GL(c);
      diag += G;
      const std::int32_t col = unknown[static_cast<std::size_t>(p)];
      // Past counts(), a partner without a row is a B node, so its known temperature moves to the
      // right side.
      if (col < 0) {
        // A partner with a higher row adds to the diagonal only; the coupling is stored once, from
        // that partner's own row.
        b += G * T(p);
      } else if (col < row) {
        entries.emplace_back(row, col, -G);
      }
    });
    entries.emplace_back(row, row, diag);
    rhs(row) = b;
  }
  Eigen::SparseMatrix<double> K(n_unknowns, n_unknowns);
  // Triplets at the same position are summed, so parallel conductors between two nodes add up.
  K.setFromTriplets(entries.begin(), entries.end());
  // Lower matches the half assembled above; the constructor also factorises.
  Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower> solver(K);
  if (solver.info() != Eigen::Success) return {};
  const Eigen::VectorXd x = solver.solve(rhs);

  std::vector<double> result(static_cast<std::size_t>(net.N));
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t row = unknown[static_cast<std::size_t>(i)];
    result[static_cast<std::size_t>(i - 1)] = row < 0 ? T(i) : x(row);
  }
  return result;
}

}  // namespace tna::bench
