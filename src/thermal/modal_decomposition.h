// The modal decomposition of SLMODE: the diffusion nodes are numbered as
// modal nodes (S8PTST), each one's row of the conductance matrix K with its
// capacitance and heat input is formed at the current temperatures (S8RCLC),
// and the generalised eigenproblem K v = lambda C v is solved in place
// (LEIGEN: Householder reduction to tridiagonal form by LTRIDG, then QL
// sweeps of plane rotations with implicit Wilkinson shifts by LDIAGN). S8PMLT
// projects a vector onto the modes, S8CSVL gives the modal coordinates of the
// temperatures. They read the network and the temperatures and write only
// the work blocks they are given.
//
// Matrices are m x m words of the dynamic core: K one row of m words per
// modal node; the eigen-solver matrix A and the eigenvectors V column-major,
// V(r, k) the entry of mode k at modal node r.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/thermal_network.h"

namespace tna {

// An m x m matrix on work words, column-major: (i, k) is word (k - 1) m + i.
class ColumnMajor {
 public:
  ColumnMajor(Slice1<double> words, std::int64_t m) : w_(words), m_(m) {}
  double& operator()(std::int64_t i, std::int64_t k) const { return w_((k - 1) * m_ + i); }

 private:
  Slice1<double> w_;
  std::int64_t m_;
};

// The heat input of node i as the modal kernels add it: QS + (QA + QE + QI +
// QR).
inline double modal_heat_load(const ThermalNetwork& net, std::int64_t i) { return net.corrector_heat_load(i); }

// Sweeps allowed per modal node before the eigen-solution is given up: with
// the shifts an eigenvalue converges to rounding in about two sweeps.
inline constexpr std::int64_t kSweepsPerNode = 30;

// m := the number of modal nodes (status D, |C| at least 1e-37); map(i) := the
// position 1 to m of node i among them in node order, 0 for every other
// node. status := 0.
void S8PTST(const ThermalNetwork& net, std::int32_t& m, Slice1<std::int32_t> map, std::int32_t& status);

// The row of modal node i at the temperatures T: cap := its capacitance, row
// (m words) := its conductances, rhs := its five heat loads plus G (Tj + TABS)
// of every conductor to a partner that is not a modal node and of every GF
// conductor. Over the chained list (partners of status X or C passed over,
// GF only with a positive conductor number, inactive conductors 0; partners
// above N, fluid nodes, take no part): row(k) += G, row(l) -= G for a GL or GR
// conductor to modal node l. A GR conductor counts as STEFAN GR (Ti + Tj)
// (Ti^2 + Tj^2) on absolute temperatures. unmatched, when given, := the sum
// of the G that enter rhs rather than another modal node's word: row(k) less
// the opposite of the off-diagonal words, summed without their cancellation.
void S8RCLC(const ThermalNetwork& net, Slice1<std::int32_t> map, std::int32_t i, Slice1<double> T, double STEFAN,
            double TABS, double& cap, Slice1<double> row, double& rhs, double* unmatched = nullptr);

// Solves A v = lambda cap v for the m modal nodes. A (m x m, destroyed) holds
// the eigenvalues in its first m words afterwards, in the order in which the
// sweeps leave them on the diagonal; V gets the eigenvectors, orthonormal with
// respect to the capacitances. m below 2 is FATAL (number 2, "LEIGEN") with
// status 2. A scaled matrix with a word that is not finite fails at once,
// before the reduction, with the FATAL of LDIAGN's sweep limit (number 1,
// "LDIAGN") and status 1; so does a word that overflows in the reduction, as
// soon as the sweeps begin, and so do the sweeps when they reach that limit.
// Status 0 otherwise.
void LEIGEN(Slice1<double> cap, std::int32_t m, Slice1<double> A, Slice1<double> V, std::int32_t& status);

// Householder reduction of the symmetric A (m >= 2; its lower triangle is
// read) to tridiagonal form T = V^T A V, V orthogonal: afterwards words 1 to m
// of A hold the diagonal of T and words m + 1 to 2m - 1 its off-diagonal.
void LTRIDG(Slice1<double> A, std::int32_t m, Slice1<double> V);

// QL sweeps with implicit Wilkinson shifts on the tridiagonal form that
// LTRIDG leaves in A, the plane rotations accumulated in V, until every
// off-diagonal word is negligible against its two diagonal words (|e|^2 at
// most eps^2 |d(k) d(k + 1)| plus the smallest normal double, eps half the
// spacing of doubles at 1): words 1 to m of A then hold the eigenvalues. A
// needing more than sweep_limit sweeps in all is FATAL "SLMODE: Failed in
// Eigen value solution" (number 1, "LDIAGN") with status 1; so is a word of
// the tridiagonal form that is not finite (one that overflowed in the
// reduction, or in a sweep), at once, before its rotations reach V. The words
// of A after the first 2m keep the rotations until they are applied to V.
void LDIAGN(std::int64_t sweep_limit, Slice1<double> A, std::int32_t m, Slice1<double> V, std::int32_t& status);

// x := V^T x, formed in scratch (m words).
void S8PMLT(std::int32_t m, Slice1<double> scratch, Slice1<double> V, Slice1<double> x);

// y := V^T cap (T + TABS) over the modal nodes: the modal coordinates of the
// temperatures.
void S8CSVL(Slice1<double> cap, std::int32_t m, Slice1<std::int32_t> map, std::int32_t N, Slice1<double> T,
            double TABS, Slice1<double> V, Slice1<double> y);

}  // namespace tna
