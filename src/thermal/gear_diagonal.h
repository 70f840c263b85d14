// The SLGRDJ corrector: the backward-difference balance of every status-D
// node at TIMEN iterated with the Jacobian's diagonal only (each node's
// correction its residual over its own diagonal term), giving up as soon as
// the largest correction grows so that the step is retried shorter. Changes
// the status-D temperatures, LOOPCT, RELXCC and NRLXCC; leaves the last
// correction at W(10N + i), one per node (0 for nodes not of status D).
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/joint_balance.h"
#include "thermal/gear_history.h"
#include "thermal/gear_ties.h"
#include "thermal/thermal_network.h"

namespace tna {

// One corrector call: passes of VARIABLES1, S6JINT, S6JCLC, the corrections
// and S6CONV until converged, or until the largest correction of a node
// with capacitance exceeds the one of the pass before by more than rounding
// while it keeps the pass from converging (the first pass is compared with
// 1e11; the second gives up only where it more than doubles the first,
// later ones where they exceed the last two), which leaves the corrector
// unconverged; unconverged too, as SLGEAR's, where the passes swing between
// two sets of loads on a step that can be shortened (gear_attempt_swings).
// A pass at which a thermostat first switches is not judged by its growth,
// and the next is compared with it afresh. A node whose diagonal counts as
// zero has no conductance at all: the FATAL singular-matrix message (number
// 1, "S6CORR") names it and the run ends. With a block of
// the nodes without capacitance (gear_arithmetic_block) those nodes are
// judged by their joint balance (S6CONV); after the block's correction the
// next pass's corrections are compared with 1e11 again.
void S6CORR(const ThermalNetwork& net, GearState& g, Slice1<double> T, ArithmeticBlock* block = nullptr,
            TieGroups* ties = nullptr);

// Passes an attempt takes node by node before the tie groups are turned on.
inline constexpr std::int32_t kPlainPasses = 20;

// The status-D nodes without capacitance as one block, for S6CORR: built
// once per run, its work taken then.
ArithmeticBlock gear_arithmetic_block(const ThermalNetwork& net);

// Puts the nodes of that block in T at their joint balance with every other
// node held, within kSettled RELXCA, by the block's Newton corrections with
// the correctors' flows (settle_arithmetic_block), and returns their
// distance from it: infinite where it was not measured (no such nodes, no
// tolerance, a correction not trusted, a node below absolute zero), the
// nodes then as far as trusted corrections took them.
double gear_settle_cold_nodes(const ThermalNetwork& net, ArithmeticBlock& block, Slice1<double> T);

// The history term W(9N + i) of every node and the alpha sum, as S5JINT
// forms them, without its work-space test.
void S6JINT(const ThermalNetwork& net, GearState& g);

// For each status-D node: the diagonal W(12N + i) (alpha C, the conductances
// and 4 STEFAN GR Ti^3, or where that counts as zero the secant form of
// gear_secant_diagonal) and the balance residual W(10N + i), as SLGEAR's row;
// a radiating node without capacitance whose partners send it heat (or
// that nothing sends heat: its root is absolute zero) instead takes
// diagonal 1 and the correction to the root of its own balance
// (radiating_balance); where radiation joins a node whose secant diagonal is
// zero too, diagonal 1 and the correction to its own balance
// (gear_own_balance), a node without a root kept in g.unbalanced. Also the
// pass's coupling (GearState::coupling).
void S6JCLC(const ThermalNetwork& net, GearState& g, Slice1<double> T);

// The remaining error of the last corrector pass: RELXCC, times the largest
// coupling of a node with capacitance where that is above 1. Scaled by its
// diagonal, a step's system is diagonally dominant by alpha C in each row of
// a node with capacitance, so that (for linear conductors) no such node is
// further from the step's solution than the next correction times that
// coupling; the next correction is at most the last one.
double gear_diagonal_remaining_error(const GearState& g);

// The remaining error of the nodes without capacitance, whose rows have no
// such margin: the rest of the geometric series of their largest
// corrections, contracting by the larger of the last pass's ratio and the
// square root of the last two passes' (the largest correction may pass
// from node to node); infinite while no ratio below 1 is known, 0 when the
// last correction was within rounding.
double gear_arithmetic_remaining_error(const GearState& g);

// Adds each status-D node's correction; RELXCC := the largest magnitude (a
// correction that is not a number counts as infinitely large and is not
// applied). Returns true when done: converged (both remaining errors within
// RELXCA, no node unbalanced and, with a block, the nodes without
// capacitance within RELXCA of their joint balance with the others held, or
// that distance not known where the block's Newton correction is not
// trusted); unconverged, for a shorter step, where the corrections are
// within RELXCA but the remaining error is not and NLOOP passes (or ten
// times the passes left) cannot contract it to RELXCA; or FATAL (number 1,
// "S6CONV") at NLOOP passes (gear_no_balance while a node is unbalanced;
// the plain text, as SLGEAR gives it, while the passes swing on a step that
// cannot be shortened).
// Where the joint balance is further than RELXCA before NLOOP passes, the
// block's correction is applied and the passes go on.
bool S6CONV(const ThermalNetwork& net, GearState& g, Slice1<double> T, ArithmeticBlock* block = nullptr);

}  // namespace tna
