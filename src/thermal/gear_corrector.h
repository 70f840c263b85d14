// The SLGEAR corrector: Newton iterations of the backward-difference balance
// of every status-D node at TIMEN with the full Jacobian. S5JINT forms the
// history term and the alpha sum and tests the work space, S5JCLC/S5JROW build
// the dense rows and right sides, S5FACT and S5MATS factorise and solve
// without pivoting, S5CONV applies the correction and tests it against RELXCA.
// They change the status-D temperatures, LOOPCT, RELXCC and NRLXCC, and leave
// the last correction at W(10N + r), packed by status-D row r.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "thermal/conductance_sums.h"
#include "thermal/gear_history.h"
#include "thermal/thermal_network.h"

namespace tna {

// One corrector call for the step from TIMEO to TIMEN: VARIABLES1 at every
// pass, then S5JINT, S5JCLC, S5FACT, S5MATS and S5CONV until RELXCC <=
// RELXCA. status 1 after a FATAL message (work space, a singular matrix, no
// convergence). On a step longer than DTMIN the attempt is given up,
// unconverged and without a message, where the passes swing between two
// sets of loads (gear_attempt_swings) or the matrix loses a pivot
// that no isolated group of nodes without capacitance explains.
void S5CORR(const ThermalNetwork& net, GearState& g, Slice1<double> T, std::int32_t& status);

// The history term W(9N + i) of the status-D nodes (0 for the others) and the
// alpha sum of the current order; returns nD. Fewer than 12N + nD (nD - 1) +
// N free words: FATAL (number 1, "S5JINT") and status 1.
std::int64_t S5JINT(const ThermalNetwork& net, GearState& g, std::int32_t& status);

// Every row of the Jacobian, built N words wide at W(12N + nD (r - 1) + 1)
// and packed to the status-D columns, and its right side at W(10N + r): by
// S5JROW, or by gear_joint_row for the last node of a group that
// gear_cold_groups finds.
void S5JCLC(const ThermalNetwork& net, GearState& g, std::int64_t nD, Slice1<double> T);

// Row r of status-D node i at W(start + 1 .. start + N), node columns: the
// Newton linearisation of C alpha (Ti - Zi) = Q + sum G (Tj - Ti) + STEFAN
// sum GR (Tj^4 - Ti^4), absolute temperatures; the residual at W(10N + r).
// Where the diagonal counts as zero (no capacitance, radiation alone at
// absolute zero) the whole row takes the secant form of gear_node_balance;
// where that diagonal is zero too and radiation joins the node, the row is
// its own balance instead (gear_own_balance: 1 on the diagonal, the
// correction on the right), and a node without a root is kept in
// g.unbalanced.
void S5JROW(const ThermalNetwork& net, GearState& g, std::int32_t i, std::int64_t r, std::int64_t start,
            Slice1<double> T);

// The groups of status-D nodes without capacitance joined by active linear
// conductors (GL) whose rows are solved through their joint balance: groups
// of two nodes or more whose conductance to everything outside (radiation by
// its slope 4 STEFAN GR Ti^3) is at most 1e-8 of the conductance within.
// Their Newton matrix is the conductance within, singular, plus that leak:
// eliminated without pivoting it keeps no digit of the leak, and none at
// all at absolute zero, where a group held by radiation alone has no slope
// to the rest. Leaves g.joint_group: each such node's group's last node, 0
// for every other node.
void gear_cold_groups(const ThermalNetwork& net, GearState& g, Slice1<double> T);

// Row r (at W(start + 1 .. start + N)) of the last node L of such a group:
// the sum of the group's balances, in which the flows within the group
// cancel and are left out; the right side the sum of their residuals. Each
// radiative flow to the rest takes on the group's side the larger of its
// slope and its secant conductance STEFAN GR (Tk^2 + Tj^2) (Tk + Tj), which
// is not zero where the partner is warm, and is never less than the slope
// (so that the group's level closes in on its balance from either side
// without passing it); the partner's column its slope. Where nothing outside gives the
// group a slope (it and every node it radiates to at absolute zero), the row
// puts L at the root of the group's own radiative balance (gear_own_balance
// on the summed balance; no root: g.unbalanced), and where nothing outside
// joins the group at all the row stays empty: the matrix is singular. The
// row's shortfall is infinite: such a row is no Newton step, and only the
// ratio of its corrections bounds what is left.
void gear_joint_row(const ThermalNetwork& net, GearState& g, std::int32_t L, std::int64_t r, std::int64_t start,
                    Slice1<double> T);

// Crout factorisation of the nD x nD matrix in place, without pivoting (L
// with its diagonal, U with a unit diagonal). Returns the first row whose
// pivot is zero, or 0; the corrector then stops the run naming that row's
// node.
std::int64_t S5FACT(const GearState& g, std::int64_t nD);

// Forward and back substitution of the right side at W(10N + 1 .. 10N + nD),
// which the correction replaces.
void S5MATS(const GearState& g, std::int64_t nD);

// Adds correction r to the r-th status-D node; RELXCC := the largest magnitude
// (the first node of it in NRLXCC). Returns true when the corrector is done:
// converged (RELXCC and the remaining error gear_remaining_error within
// RELXCA, and no node unbalanced); unconverged at NLOOP passes, or where the
// passes ran away (gear_iterates_ran_away), on a step longer than DTMIN (the
// step judgement shortens it); or FATAL (number 1, "S5CONV", status 1) at
// NLOOP passes on a step of DTMIN (gear_no_balance while a node is
// unbalanced, at any step) or on a correction that is not a number there,
// which is not applied.
bool S5CONV(const ThermalNetwork& net, GearState& g, Slice1<double> T, std::int32_t& status);

// After VARIABLES1 at corrector pass LOOPCT: whether the status-D nodes'
// heat loads are back at those of two passes before (from the third pass on)
// and not those of the pass before: the passes swing between two sets of
// loads. Keeps this pass's loads (GearState::pass_loads) and the answer
// (GearState::loads_swing).
bool gear_loads_swing(const ThermalNetwork& net, GearState& g);

// After VARIABLES1 at every pass of either corrector: whether the attempt is
// given up, unconverged, because its passes swing (GearState::passes_swing:
// the loads back at those of two passes before, or a thermostat switched
// back, the step being too long for its band) on a step that can be
// shortened. No pass converges on such a step; a shorter one does. The step
// judgement (S5CHCK) takes it again shorter under either corrector alike.
// Node by node, a thermostat measuring a node that the passes reach a pass
// late swings every two passes, its loads every four, which the loads' test
// does not see.
bool gear_attempt_swings(const ThermalNetwork& net, GearState& g);

// The remaining error after the pass's corrections (packed by status-D row,
// those of the pass before in g.previous_correction, which then takes this
// pass's): the largest over the rows of the correction times the lesser of
// the row's shortfall and the rest of a geometric series contracting by the
// ratio of its last two corrections (no ratio on the first pass, one of 1 or
// more, or two corrections of opposite signs). A correction within rounding of the node's temperature
// (of a joint row, gear_joint_row: of the network's hottest) leaves none. Where every row's correction at least halves a pass, or its
// shortfall is at most 1, the remaining error is at most RELXCC.
double gear_remaining_error(const ThermalNetwork& net, GearState& g, Slice1<double> T);

// The history term W(9N + i) and alpha: alpha = sum over the order's levels
// of 1 / (TIMEN - level time), Z = sum beta_k (alpha of orders k..K) level /
// alpha. Only status-D nodes, or every node with all_nodes.
void gear_history_term(const ThermalNetwork& net, GearState& g, bool all_nodes);

// The sums of one status-D node's balance over its chained list (partners of
// status X or C and above N passed over, GF only at its receiving end, only
// active conductors), absolute temperatures.
struct GearBalance {
  double sumG = 0.0, sumGT = 0.0, sumR = 0.0, sumRT4 = 0.0;
  double sumGdT = 0.0;    // sum G (Tj - Ti)
  double diagonal = 0.0;  // sum G + 4 STEFAN GR Ti^3
  // The conductance flows into the node at Ti: sumGT - sumG Ti + sumRT4 - Ti^4 sumR.
  double flows(double Ti) const { return sumGT - sumG * Ti + sumRT4 - Ti * Ti * Ti * Ti * sumR; }
  // The same flows with the linear ones summed as differences: their
  // rounding is then that of G (Tj - Ti), not of G Tj. A large conductor
  // ties its two nodes within a few ulps, where G Tj's rounding would be
  // G ulp(T), a heat flow that the rest of the network's conductances turn
  // into a temperature error well above RELXCA.
  double flows_by_difference(double Ti) const { return sumGdT + (sumRT4 - Ti * Ti * Ti * Ti * sumR); }
};

// Walks node i's list; partner(j, slope) receives each partner's derivative
// of the flows (-G, or -4 STEFAN GR Tj^3), in list order. With secant, each
// radiative flow is taken as STEFAN GR (Ti^2 + Tj^2) (Ti + Tj) (Tj - Ti) with
// that conductance held: partner slope and diagonal share it (the sums, and
// so the residual, are the same). With skip_self, a conductor from the node
// to itself (two nodes tied together) is passed over: it carries no heat,
// and its slope on the diagonal would only be cancelled by its partner's
// slope in a full Jacobian row.
template <class F>
GearBalance gear_node_balance(const ThermalNetwork& net, std::int32_t i, Slice1<double> T, double TABS, double STEFAN,
                              const char* routine, F&& partner, bool secant = false, bool skip_self = false) {
  GearBalance b;
  const double Ti = T(i) + TABS;
  LoopGuard guard(routine);
  for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
    guard.tick();
    if (j > net.N || (skip_self && j == i)) return;
    const double Tj = T(j) + TABS;
    if (kind == kGR) {
      if (!(net.GR_act(c) == "A")) return;
      const double s = net.GR(c) * STEFAN;
      b.sumR += s;
      b.sumRT4 += Tj * Tj * Tj * Tj * s;
      if (secant) {
        const double h = s * (Ti * Ti + Tj * Tj) * (Ti + Tj);
        partner(j, -h);
        b.diagonal += h;
        return;
      }
      partner(j, -4.0 * s * Tj * Tj * Tj);
      b.diagonal += 4.0 * s * Ti * Ti * Ti;
      return;
    }
    double G = 0.0;
    if (kind == kGL && net.GL_act(c) == "A") G = net.GL(c);
    if (kind == kGF && c > 0 && net.GF_act(c) == "A") G = net.GF(c);
    if (G == 0.0) return;
    b.sumG += G;
    b.sumGT += G * Tj;
    b.sumGdT += G * (Tj - Ti);
    partner(j, -G);
    b.diagonal += G;
  });
  return b;
}

// How many times its Newton correction a node may still be from its balance
// after the correction: (3/4 R) / (aC + sum G + R / 4), R = 4 STEFAN sum GR
// Ti^3 (absolute). The node's inflow less aC (Ti - Z) is concave in Ti and
// falls. From above its root a Newton step stops short of it: the distance
// is the inflow over the secant slope between Ti and the root, at least aC +
// sum G + R / 4 with the root at or above absolute zero, where the step
// divides the inflow by aC + sum G + R. Below its root the step passes it,
// and the rest is within the step. Near 0 with radiation alone the factor is
// 3: the slope vanishes at the root and Newton's method closes only a
// quarter of the distance a pass.
double gear_newton_shortfall(double aC, const GearBalance& b);

// The FATAL "<driver>: Singular submatrix encountered - run aborted" (number
// 1, under routine) naming node: the corrector's matrix has no pivot there.
void gear_singular_matrix(std::string_view driver, std::string_view routine, std::int32_t node);

// The diagonal of node i's row where aC plus the balance's diagonal counts as
// zero (no capacitance, radiation alone at absolute zero): aC + SDGSUM, the
// radiative slopes 4 STEFAN GR Ti^3 replaced by the secant conductances
// STEFAN GR (Ti^2 + Tj^2) (Ti + Tj), a conductor from the node to itself
// left out. The residual is unchanged, so the
// corrector still converges to the node's balance. It stays zero only where
// no conductor with a conductance joins the node, or it and all its radiative
// partners are at absolute zero.
double gear_secant_diagonal(const ThermalNetwork& net, std::int32_t i, double aC, Slice1<double> T);

// A node whose secant diagonal is zero too but which radiation joins (sumR
// of its balance b not zero): every partner it radiates to is at absolute
// zero, where neither linearisation sees the node. Its row is then the
// node's own radiative balance with its partners held, Ti^4 = (Q + sumRT4) /
// sumR: joined is true and, where that has a root, balanced is true and
// correction is the root less Ti. With a negative right side (a heat load
// that nothing at absolute zero can take) no temperature balances the node:
// balanced is false and the correction 0. joined is false where no
// conductor with a conductance joins the node at all.
struct GearOwnBalance {
  bool joined = false, balanced = false;
  double correction = 0.0;
};
GearOwnBalance gear_own_balance(const GearBalance& b, double Q, double Ti);

// Whether status-D node `node` lies in a group of nodes without capacitance
// that no active conductor joins to a boundary or to a node with
// capacitance (a node with capacitance is in no such group): the matrix is
// singular whatever the temperatures.
bool gear_isolated_group(const ThermalNetwork& net, std::int32_t node);

// The FATAL "SLGEAR: Singular submatrix encountered - run aborted" (number 1,
// "S5FACT") naming node, for a pivot lost at the temperatures the iterations
// reached in a step of DTMIN, the node being joined to a boundary or a node
// with capacitance.
void gear_singular_iterate(std::int32_t node);

// The FATAL "SLGEAR: Corrector converges at no step length" (number 1,
// "S5CHCK"): the corrector was given up at every step length from the first
// tried down to one that no longer moves the time, the last `step` long.
void gear_no_step_length(double step);

// Whether the step being attempted can be taken again shorter: DTIMEU above
// 1.0001 DTMIN.
bool gear_step_can_shrink();

// After a pass's corrections: whether they are not a number, or have taken
// a status-D node beyond 1e10 K in magnitude.
bool gear_iterates_ran_away(const ThermalNetwork& net, Slice1<double> T);

// The FATAL "<driver>: No temperature balances a node without capacitance"
// (number 1, under routine) naming node: at NLOOP passes, with the node's
// heat load negative and every node it radiates to still at absolute zero.
void gear_no_balance(std::string_view driver, std::string_view routine, std::int32_t node);

// Q of node i in the correctors' order: QS + (QA + QE + QI + QR).
inline double gear_heat_load(const ThermalNetwork& net, std::int64_t i) { return net.corrector_heat_load(i); }

// Adds each status-D node's correction (W(10N + i) per node, or packed by
// status-D row); RELXCC := the largest magnitude, NRLXCC its first node. A
// correction that is not a number is not applied and makes RELXCC infinite.
void gear_apply_corrections(const ThermalNetwork& net, const GearState& g, bool per_node, Slice1<double> T);

// The FATAL "<driver>: Failed to converge within NLOOP iterations" (number 1).
void gear_convergence_fails(std::string_view driver, std::string_view routine);

}  // namespace tna
