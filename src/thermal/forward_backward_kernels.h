// The kernels of one forward-backward step of SLFWBK. S4LOP1 starts an
// attempt (start temperatures, each diffusion node's forward flow at the
// start of the step, a one-step implicit estimate, CSGMIN, and the arithmetic
// nodes at balance); S4NEWT iterates every status-D node with S4TCLC to the
// balance C (T1 - T0) / DTIMEU = Q + (forward flow + backward flow) / 2, with
// the periodic extrapolation S9EXTR; S4TIME accepts the step or shortens it
// and restores the start temperatures. They change the temperatures and the
// result constants (CSGMIN, NCSGMN, LOOPCT, RELXCC, NRLXCC) and, through the
// transient frame, the time constants.
//
// Node classes as in the forward-difference kernels: status D with
// capacitance of magnitude at least 1e-37 is a diffusion node, status D
// without it an arithmetic node; there is no ARITH test.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/crank_nicolson_joint_solve.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/forward_difference_kernels.h"
#include "thermal/thermal_network.h"
#include "thermal/transient_frame.h"

namespace tna {

// What the kernels work on, all in the dynamic core: the status masks, the
// start temperatures, the forward flows and the two saved iterates of the
// extrapolation.
struct ForwardBackwardWork {
  StatusMasks masks;
  Slice1<double> Tstart;   // T at the start of the step
  Slice1<double> forward;  // sumGT - sumG T0 of each diffusion node at the start
  Slice1<double> extrap_a, extrap_b;
  // The remaining error of the last pass, in K (remaining_error of the
  // Crank-Nicolson kernels, from RELXCC and the residuals of the nodes, or
  // where that is not within RELXCA their ResidualBound).
  double remaining_error = 0.0;
  // Whether the attempt ended at NLOOP unconverged. Its FAILURE is reported
  // where S4TIME keeps the step: an attempt taken again shorter is not the
  // step's solution, and the shorter one may converge.
  bool unconverged = false;
  // Off the dynamic core, N each: T at the start of the pass, the weights
  // of the residual bound, and each node's move in the last pass.
  Slice1<double> pass_start, weight, last_move;
  // The node whose row last broke the residual bound's test (0 none).
  std::int32_t breaking_row = 0;
  // Off the dynamic core, the work of arithmetic_group_distance.
  GroupArrays group{};
  Slice1<std::int32_t> group_rows;
  // The largest coupling dt (G / 2 + 2 R Ta^3) / C of a node with
  // capacitance in the last pass, and the largest absolute temperature: the
  // nodes without capacitance are settled to their joint balance so much
  // nearer, to rounding (settled_within).
  double coupling = 0.0, hottest = 0.0;
  // Iterates beyond the temperature limit in the current attempt.
  LimitWatch limit;
  // The block of the nodes without capacitance (none when absent), solved
  // jointly after each pass, and its distance from its joint balance there
  // (infinite where it was not measured).
  ArithmeticBlock* block = nullptr;
  double block_distance = std::numeric_limits<double>::infinity();
  // The nodes without capacitance where none is joined to another, settled
  // each on its own in place of the block (settle_lone_nodes); their
  // distance is then block_distance.
  LoneNodes* lone = nullptr;
  // The step solved for all its nodes at once where the passes end at
  // NLOOP far from its solution (none: not tried).
  JointStep* joint = nullptr;
};

// The accepted steps that broke a criterion, for the end report.
struct ForwardBackwardCounts {
  std::int32_t relxca = 0;  // RELXCC or the remaining error > RELXCA at the end of the step
  std::int32_t dtpmax = 0;  // kept at DTMIN with the largest change above DTPMAX
};

// First pass of an attempt (masks already built): LOOPCT := 1, Tstart := T;
// each diffusion node's forward flow and its implicit estimate
// (Q + sumGT + a T0) / (a + sumG), a = C / DTIMEU, from sums at the start
// temperatures; CSGMIN, NCSGMN := the least C / sumG. Then each arithmetic
// node to its balance on the current temperatures. A temperature above 1e10,
// or not a number, goes to w.limit with the text "SLFWBK: Temperature >
// 1.0D10 detected@" under "S4LOP1", number 1 for a diffusion node and 2 for
// an arithmetic node; the call ends there where the attempt is to be taken
// again.
void S4LOP1(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T);

// The iterations of an attempt, LOOPCT going on from its value at entry: each
// pass sets RELXCC := 0 and updates every status-D node with S4TCLC; returns
// when the remaining error (remaining_error) is within RELXCA, or at NLOOP;
// between passes S9EXTR (period 4). Where the passes end at NLOOP
// unconverged, the step's distance from its solution decides, its balances
// measured jointly (solve_jointly): within RELXCA of their solution the
// step stands; further off they are solved jointly; a step kept further
// than RELXCA from its solution where RELXCA is below what the rounding of
// its balances allows stands with the WARNING of JointStep::rounded (number
// 3, "S4NEWT") once a run; where the passes end at NLOOP otherwise
// unconverged, the FAILURE "SLFWBK: Solution failed to converge for this
// time step@NLOOP count exceeded" (number 2, "S4NEWT") where S4TIME keeps
// the step; and where the joint solve fails the attempt goes to w.limit
// as unconverged (LimitWatch::unconverged: number 2, "S4NEWT"). Without
// the joint measure (w.joint none, RELXCA from 1e10 up) such a step is
// unconverged unless the passes stop still contracting steadily and the
// tail of every node's moves (settled_tail) is within RELXCA. A radiating node counts
// as converged only where the tail of its own contracting moves is within
// RELXCA as well (contraction_tail). The nodes without capacitance count
// as converged only within RELXCA of the balance they reach together
// (arithmetic_group_distance). A node above 1e10 (or not a number) goes to
// w.limit with S4TCLC's text and reference, the call ending there where the
// attempt is to be taken again.
void S4NEWT(const ThermalNetwork& net, ForwardBackwardWork& w, Slice1<double> T);

// A node's balance with its neighbours at the current temperatures (S1GSUM).
// For a node with capacitance, T0 is its start temperature and forward its
// forward flow; a node without capacitance reads neither.
struct ForwardBackwardNode {
  std::int32_t node = 0;
  double C = 0.0;
  double Q = 0.0;  // the sum of the five heat loads
  double T0 = 0.0;
  double forward = 0.0;
  NodeSums sums;
};

// One damped update of one node, T(node) += DAMPT v: with capacitance the
// Newton correction v of C (T1 - T0) / DTIMEU = Q + (forward + backward) / 2,
// radiation by fourth powers; without, v moves it to its balance (linear,
// fourth root, or the inner Newton loop when it has both). RELXCC, NRLXCC :=
// |v| and the node when |v| is the largest of the pass. Returns |v|. A new
// temperature above 1e10, or not a number, is FATAL "Temperature > 1.0D10
// detected@" (number 1, "S4TCLC"), the text naming no solution: the fluid-loop
// solutions call it too. Reads DAMPT, DTIMEU, NLOOP, RELXCA, TABS, METHOD.
double S4TCLC(const ForwardBackwardNode& n, Slice1<double> T);
// The same with the step and the inner loop limit given (the fluid-loop
// solutions: their thermal step and NLOOPT).
double S4TCLC(const ForwardBackwardNode& n, double step, std::int32_t loop_limit, Slice1<double> T);

// Judges the step by its largest change over the diffusion nodes. Accepted
// (the change within DTPMAX, or the step at DTMIN already): the frame's
// after-step rule with TIMEM at the midpoint and the counts; returns false.
// Rejected: the shorter step from TIMEO, every temperature back to its start
// value; returns true. The candidate is DTPMAX x 0.95 x DTIMEU / change when
// DTPMAX < 1e9 (without bound when nothing changed), else DTIMEI, and after
// attempts taken again unconverged within LimitWatch::grown. A step that
// leaves a node below absolute zero is rejected at half its length, or
// ends the run (TransientFrame::retake_below_absolute_zero).
bool S4TIME(TransientFrame& frame, ForwardBackwardWork& w, double largest_change, ForwardBackwardCounts& counts,
            Slice1<double> T);

}  // namespace tna
