// Whether the modes of SLMODE's decomposition can represent its network in
// double precision. A mode's error is about eps lambda_max / lambda of its
// own eigenvalue, so a network whose eigenvalues span too many decades (a
// near-perfect tie written as a huge conductance, tiny nodes beside massive
// ones) has slow modes that are wrong while the decomposition itself is as
// good as rounding allows. The measure: one implicit step over the solution's
// span from the start temperatures, (C / h + K) T = C T0 / h + B, solved once
// directly and once through the modes. They read the work blocks of the
// decomposition and write only the blocks they are given.
#pragma once

#include <cstdint>
#include <string>

#include "platform/array1.h"
#include "thermal/modal_stepping.h"

namespace tna {

// What the direct step found.
enum class DirectStep {
  kSolved,       // x holds the step
  kNotFinite,    // a word of the matrix or of the right side is not finite (or a capacitance not positive)
  kIndefinite,   // negative conductances outweigh the rest: C / h + K is not positive definite
  kUnsettled,    // the conjugate gradients for negative conductances did not settle
  kOverflow,     // the inputs are finite but the step is not
};

// Before the eigen-solution, with K, the capacitances and the unprojected
// right side B in w: x := the absolute temperatures T of the step of length h,
// by elimination on work (m x m words, column-major). On entry work's diagonal
// holds each modal node's outward conductance (the G that S8RCLC puts on the
// right side). Every word stays a sum of terms of one sign (the off-diagonal
// words are minus conductances, each pivot is formed from them and the outward
// conductance rather than from the diagonal of K), so x is right to rounding
// in every node however the conductances and capacitances are graded. A
// negative conductance (between two modal nodes, or outward) is left out of
// the elimination, which then preconditions conjugate gradients on C / h + K:
// the negative conductances change the matrix by one rank each, so these end
// in about one pass per negative conductance. A pass whose curvature is not
// positive shows that C / h + K is not positive definite (kIndefinite). r is
// 5m words of scratch, needed only where there are negative conductances.
DirectStep modal_direct_step(const ModalWork& w, std::int32_t N, Slice1<double> T, double TABS, double h,
                             Slice1<double> work, Slice1<double> x, Slice1<double> r);

// After the eigen-solution, with the projected right side in F and the modal
// coordinates of the start in Y: the largest difference over the modal nodes
// between the same step through the modes and x (infinite when it is not a
// number). z and t are m words of scratch.
double modal_step_gap(const ModalWork& w, double h, Slice1<double> x, Slice1<double> z, Slice1<double> t);

// The largest gap in K that the modes may leave: above it SLMODE reports a
// FAILURE and goes on.
inline constexpr double kModalGapLimit = 1.0e-3;

// The FAILURE of a network its modes cannot represent: gap in K over the
// span h in s.
std::string modal_gap_text(double gap, double h);

// The WARNING of a check that could not be made, for the direct step's
// finding (kIndefinite, kUnsettled or kOverflow; kSolved when the step through the modes is
// what is not finite).
std::string modal_unchecked_text(DirectStep found);

}  // namespace tna
