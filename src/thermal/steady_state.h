// The steady-state solution SOLVFM: solves the thermal network for the
// temperatures at which every node of status D balances its heat loads and
// its linear, radiative and fluidic conductors. Each iteration assembles and
// solves one symmetric system for the corrections to the temperatures, the
// nodes' heat residuals on its right-hand side (radiation linearised, coupled
// between D nodes; factorised anew only when it changed), moves the
// temperatures by its solution (damped, capped at 50 degrees,
// with a periodic extrapolation) and ends when the state is judged within
// RELXCA of the solution (from the undamped corrections and the ratio of
// successive ones) and the energy balance meets INBALA and INBALR. Leaves the
// temperatures, LOOPCT, RELXCC, NRLXCC, ENBALA and ENBALR; its work arrays
// live for one call, outside the dynamic core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/joint_step.h"
#include "thermal/sparse_cholesky.h"
#include "thermal/steady_state_matrix.h"
#include "thermal/thermal_network.h"

namespace tna {

// The steady-state solution, as the EXECUTION block calls it.
void SOLVFM();

// Row order and profile layout from a greedy front over the linear
// conductors of the compact list; the radiative conductors between D nodes
// widen the layout but take no part in the order.
void S3PNTR(const ThermalNetwork& net, ProfileLayout& layout);

// How SOLVFM factorises. By default each loop factorises with the sparse
// Cholesky factorisation (ordering and symbolic analysis once per call) and
// redoes a loop whose matrix that finds not positive definite through the
// profile store, which names the failing node; a loop whose matrix is word
// for word that of the factor in hand solves with that factor. Tests and
// benchmarks may choose the profile path alone, or a factorisation every
// loop, to compare.
struct SteadyStateOptions {
  bool sparse = true;
  bool reuse_factor = true;
};
SteadyStateOptions& steady_state_options();

// What the factorisations of the last SOLVFM call were: by each path, and
// the loops that solved with the factor in hand; the peak bytes the sparse
// factorisation held.
struct SteadyStateCounts {
  std::int64_t sparse = 0, profile = 0, reused = 0;
  std::size_t sparse_peak_bytes = 0;
};
const SteadyStateCounts& steady_state_counts();

// The work arrays of one SOLVFM call.
struct SteadyStateWork {
  ProfileLayout layout;
  Array1<double> x;       // right-hand side (heat residuals), then the solution (corrections by row)
  Array1<double> T6, T8;  // the saved iterates of the extrapolation
  Array1<double> previous;  // each node's undamped correction of the iteration before
  // Each node's signed correction of the iteration before, when that
  // iteration solved a system of the same radiative form other than Newton's
  // (else a NaN).
  Array1<double> previous_other;
  StatusMaskArrays masks;
  // The sparse factorisation (absent when the options leave it out, or it
  // could not be set up), its pattern, and the matrix words of the factor in
  // hand (by either path).
  std::unique_ptr<SparseLayout> sparse_layout;
  std::unique_ptr<SparseCholesky> sparse;
  Array1<double> matrix, factored;
  enum class Factor { none, sparse, profile } factor = Factor::none;
  bool reuse_factor = true;
  // Whether the factor in hand was accepted with pivots clear of rounding
  // only, short of the usual test.
  bool relaxed = false;
  // Whether radiation joins two nodes whose rows the system couples.
  bool coupled_radiation = false;
  // The block of the D nodes that measures, by Newton's method on the
  // network's own Jacobian, how far a state is from the solution where the
  // iterations' system is not Newton's (joint_balance).
  JointStep joint;
  // The temperatures the words of the factor in hand were assembled at, and
  // in which radiative form.
  Array1<double> factored_at;
  RadiationForm factored_form = RadiationForm::newton;
  // Two right-hand sides by row (steady_state_distance_bound), allocated on
  // first use.
  Array1<double> bound_v0, bound_v1;

  // Runs S3PNTR, and lays out and analyses the sparse system.
  SteadyStateWork(const ThermalNetwork& net, const SteadyStateOptions& options);
  // The profile store, allocated on first use: the profile path may never be
  // needed, and its store grows faster than the sparse factor.
  Slice1<double> profile();
  // Solves with the factor in hand, the solution replacing rhs (by row);
  // false without a factor, or without work space for the sparse solution.
  bool solve_with_factor(Slice1<double> rhs);

 private:
  Array1<double> profile_;
};

// The iteration on temperatures T. Returns the failure flag: 0 after a normal
// end (converged or not), 1 when the profile store is empty.
std::int32_t S3SLVE(const ThermalNetwork& net, SteadyStateWork& work, Slice1<double> T);

}  // namespace tna
