// How far a state of SOLVFM lies from the network's steady state at most,
// bounded with the factor of the iterations' own system instead of a
// factorisation of Newton's: where the bound is within RELXCA, Newton's
// method on the network's balances cannot find the state further off, and
// is not taken. Reads the factor in hand and the temperatures it was
// assembled at; leaves the work's bound arrays.
#pragma once

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/steady_state.h"
#include "thermal/thermal_network.h"

namespace tna {

// A bound of the largest distance of the D nodes' temperatures T from the
// solution of their balances that lies within `reach` of T, in K; infinite
// where none is found (or the one found is beyond reach).
//
// K, the derivative of the nodes' net inflows (Newton's matrix), is the
// iterations' matrix A less E, the difference of their words: radiation
// between two D nodes coupled by the smaller slope of the pair, and A
// taken at the state it was factorised at. The distance d of T from the
// solution solves K d = b + R(d), b the nodes' heat residuals at T and R
// what radiation's curvature adds over d. With the conductances not
// negative, A^-1 has no negative word, and where v1 = A^-1 |E| v0 is at
// most q v0, q < 1, for v0 = A^-1 (|b| + its rounding + R over reach), the
// series (A^-1 |E|)^k A^-1 sums to at most v0 / (1 - q): |d| is bounded by
// the largest word of that, two solutions with the factor in hand and three
// walks of the conductors. The bound is found only where the factor is the
// Newton form's with the usual pivots, every node and partner lies above
// absolute zero by more than reach, and A's diagonals are not zero.
double steady_state_distance_bound(const ThermalNetwork& net, SteadyStateWork& work, const StatusMasks& masks,
                                   Slice1<double> T, double TABS, double STEFAN, double reach);

}  // namespace tna
