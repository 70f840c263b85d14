// The SLGEAR corrector and its dense linear algebra: history term, Jacobian
// rows, Crout factorisation without pivoting, substitution and the
// convergence test.
#include "thermal/gear_corrector.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/edit.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Element (row, column) of the packed nD x nD matrix at W(12N + 1), row-major.
double& matrix(const GearState& g, std::int64_t nD, std::int64_t row, std::int64_t column) {
  return g.W(12 * std::int64_t{g.N} + nD * (row - 1) + column);
}

// The node of status-D row r.
std::int32_t status_d_node(const ThermalNetwork& net, std::int64_t r) {
  std::int64_t row = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (net.has_status(i, 'D') && ++row == r) return i;
  }
  return 0;
}

}  // namespace

void gear_convergence_fails(std::string_view driver, std::string_view routine) {
  SETERX(std::string(driver) + ": Failed to converge within NLOOP iterations", 4, 1, routine);
}

void gear_singular_matrix(std::string_view driver, std::string_view routine, std::int32_t node) {
  std::string text(driver);
  text +=
      ": Singular submatrix encountered - run aborted@A group of nodes without capacitance has no conductance to a "
      "boundary or to a node with capacitance - including node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 1, routine);
}

bool gear_isolated_group(const ThermalNetwork& net, std::int32_t node) {
  const auto cold = [&](std::int32_t i) { return net.has_status(i, 'D') && SMINDL(net.C(i)); };
  if (!cold(node)) return false;
  // The nodes without capacitance that conductors join to node, walked until
  // one of them is joined to any other node.
  std::vector<char> seen(static_cast<std::size_t>(net.N) + 1, 0);
  std::vector<std::int32_t> open{node};
  seen[static_cast<std::size_t>(node)] = 1;
  bool held = false;
  while (!open.empty() && !held) {
    const std::int32_t i = open.back();
    open.pop_back();
    for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
      if (held || j > net.N || j == i) return;
      double G = 0.0;
      if (kind == kGL && net.GL_act(c) == "A") G = net.GL(c);
      if (kind == kGR && net.GR_act(c) == "A") G = net.GR(c);
      if (kind == kGF && net.GF_act(c) == "A") G = net.GF(c < 0 ? -c : c);
      if (G == 0.0) return;
      if (!cold(j)) {
        held = true;
      } else if (seen[static_cast<std::size_t>(j)] == 0) {
        seen[static_cast<std::size_t>(j)] = 1;
        open.push_back(j);
      }
    });
  }
  return !held;
}

void gear_singular_iterate(std::int32_t node) {
  std::string text =
      "SLGEAR: Singular submatrix encountered - run aborted@The corrector's matrix has no pivot at the temperatures "
      "its iterations reached, in a step of DTMIN - node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 1, "S5FACT");
}

void gear_no_step_length(double step) {
  SETERX("SLGEAR: Corrector converges at no step length@Its iterations did not converge in a step of " +
             edit_1PE(step, 9, 3) + " s from " + edit_1PE(GLOR.TIMEO, 9, 3) + " s, nor in any longer one tried",
         4, 1, "S5CHCK");
}

void gear_no_balance(std::string_view driver, std::string_view routine, std::int32_t node) {
  std::string text(driver);
  text +=
      ": No temperature balances a node without capacitance@Its heat load is negative and every node it radiates "
      "to is at absolute zero - node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 1, routine);
}

GearOwnBalance gear_own_balance(const GearBalance& b, double Q, double Ti) {
  GearOwnBalance own;
  if (!(b.sumR >= 1.0e-37)) return own;
  own.joined = true;
  const double q = (Q + b.sumRT4) / b.sumR;
  if (q < 0.0) return own;
  own.balanced = true;  // a right side that is not a number gives a correction that is not one
  own.correction = std::sqrt(std::sqrt(q)) - Ti;
  return own;
}

double gear_secant_diagonal(const ThermalNetwork& net, std::int32_t i, double aC, Slice1<double> T) {
  const auto none = [](std::int32_t, double) {};
  return aC + gear_node_balance(net, i, T, GLOR.TABS, GLOR.STEFAN, "SDGSUM", none, true, true).diagonal;
}

void gear_history_term(const ThermalNetwork& net, GearState& g, bool all_nodes) {
  for (std::int32_t i = 1; i <= g.N; ++i) g.history_term(i) = 0.0;
  double alpha = 0.0;
  LoopGuard guard(all_nodes ? "S6JINT" : "S5JINT");
  // k runs downwards, so the alpha used at k is the sum over orders k to K.
  for (std::int32_t k = g.order; k >= 1; --k) {
    alpha += 1.0 / (GLOR.TIMEN - g.time_back(k - 1));
    const std::int32_t lev = g.level(k - 1);
    for (std::int32_t i = 1; i <= g.N; ++i) {
      guard.tick();
      if (all_nodes || net.has_status(i, 'D')) g.history_term(i) += g.beta(k) * alpha * g.ring_word(lev, i);
    }
  }
  for (std::int32_t i = 1; i <= g.N; ++i) g.history_term(i) = g.history_term(i) / alpha;
  g.alpha = alpha;
}

std::int64_t S5JINT(const ThermalNetwork& net, GearState& g, std::int32_t& status) {
  std::int64_t nD = 0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (net.has_status(i, 'D')) ++nD;
  }
  status = 0;
  const std::int64_t N = g.N;
  if (g.capacity() < 12 * N + (nD - 1) * nD + N) {
    for (std::int32_t i = 1; i <= g.N; ++i) g.history_term(i) = 0.0;
    status = 1;
    SETERX(
        "SLGEAR: Insufficient double precision work space@Increase DYSTOR on $EXECUTION record, see User Manual "
        "description of $EXECUTION block",
        4, 1, "S5JINT");
    return nD;
  }
  gear_history_term(net, g, false);
  return nD;
}

void S5JCLC(const ThermalNetwork& net, GearState& g, std::int64_t nD, Slice1<double> T) {
  const std::int64_t N = g.N;
  std::int64_t r = 0;
  g.unbalanced = 0;
  gear_cold_groups(net, g, T);
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    ++r;
    const std::int64_t start = 12 * N + nD * (r - 1);
    for (std::int64_t j = 1; j <= N; ++j) g.W(start + j) = 0.0;
    if (g.joint_group(i) == i) {
      gear_joint_row(net, g, i, r, start, T);
    } else {
      S5JROW(net, g, i, r, start, T);
    }
    // Pack the status-D columns, in node order, to the row's first nD words.
    std::int64_t c = 0;
    for (std::int32_t j = 1; j <= g.N; ++j) {
      if (net.has_status(j, 'D')) g.W(start + ++c) = g.W(start + j);
    }
  }
}

void S5JROW(const ThermalNetwork& net, GearState& g, std::int32_t i, std::int64_t r, std::int64_t start,
            Slice1<double> T) {
  const double Ti = T(i) + GLOR.TABS;
  const double aC = g.alpha * net.C(i);
  g.W(start + i) = aC;
  const auto add = [&](std::int32_t j, double slope) { g.W(start + j) += slope; };
  const GearBalance b = gear_node_balance(net, i, T, GLOR.TABS, GLOR.STEFAN, "S5JROW", add);
  g.W(start + i) += b.diagonal;
  const double Q = gear_heat_load(net, i);
  g.shortfall(r) = gear_newton_shortfall(aC, b);
  if (SMINDL(g.W(start + i))) {
    // The whole row in the secant form, its partners' words too: a secant
    // diagonal beside Newton slopes would not be the linearisation of any
    // flow, and moves the node far past its balance when a partner moves.
    for (std::int64_t j = 1; j <= g.N; ++j) g.W(start + j) = 0.0;
    g.W(start + i) = aC + gear_node_balance(net, i, T, GLOR.TABS, GLOR.STEFAN, "S5JROW", add, true).diagonal;
  }
  if (SMINDL(g.W(start + i))) {
    // Radiation alone to partners at absolute zero: the row is the node's
    // own balance, solved exactly (its partners' slopes are zero there).
    const GearOwnBalance own = gear_own_balance(b, Q, Ti);
    if (own.joined) {
      for (std::int64_t j = 1; j <= g.N; ++j) g.W(start + j) = 0.0;
      g.W(start + i) = 1.0;
      g.correction(r) = own.correction;
      g.shortfall(r) = 0.0;  // the root itself
      if (!own.balanced && g.unbalanced == 0) g.unbalanced = i;
      return;
    }
  }
  g.correction(r) = (g.history_term(i) - Ti) * aC + Q + b.flows_by_difference(Ti);
}

namespace {

bool without_capacitance(const ThermalNetwork& net, std::int32_t i) {
  return net.has_status(i, 'D') && SMINDL(net.C(i));
}

// The conductance of an active GL from i to another node, 0 for any other entry.
double linear_tie(const ThermalNetwork& net, std::int32_t kind, std::int32_t c, std::int32_t i, std::int32_t j) {
  if (kind != kGL || j == i || !(net.GL_act(c) == "A")) return 0.0;
  return net.GL(c);
}

}  // namespace

void gear_cold_groups(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  Array1<std::int32_t>& parent = g.joint_group;  // the forest, then the result
  const auto root = [&](std::int32_t i) {
    while (parent(i) != i) {
      parent(i) = parent(parent(i));
      i = parent(i);
    }
    return i;
  };
  for (std::int32_t i = 1; i <= g.N; ++i) parent(i) = i;
  bool any = false;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!without_capacitance(net, i)) continue;
    for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
      if (j > net.N || linear_tie(net, kind, c, i, j) == 0.0 || !without_capacitance(net, j)) return;
      const std::int32_t a = root(i), b = root(j);
      if (a != b) parent(a < b ? b : a) = a < b ? a : b;  // the least node is the root
      any = true;
    });
  }
  if (!any) {
    parent.fill(0);
    return;
  }
  for (std::int32_t i = 1; i <= g.N; ++i) {
    parent(i) = root(i);
    g.group_size(i) = 0;
    g.group_inner(i) = 0.0;
    g.group_leak(i) = 0.0;
  }
  // Per group, at its root: its size, its last node, the conductance within
  // and the slope of its flows to the rest.
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!without_capacitance(net, i)) continue;
    const std::int32_t group = parent(i);
    ++g.group_size(group);
    g.group_last(group) = i;
    const double Ti = T(i) + GLOR.TABS;
    for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
      if (j > net.N || j == i) return;
      const bool within = without_capacitance(net, j) && parent(j) == group;
      if (kind == kGR) {
        // Its magnitude: an iterate below absolute zero has a slope too.
        if (net.GR_act(c) == "A" && !within) g.group_leak(group) += std::fabs(4.0 * net.GR(c) * GLOR.STEFAN * Ti * Ti * Ti);
        return;
      }
      double G = linear_tie(net, kind, c, i, j);
      if (G != 0.0 && within) {
        g.group_inner(group) += G;
        return;
      }
      if (kind == kGF && c > 0 && net.GF_act(c) == "A") G = net.GF(c);
      g.group_leak(group) += std::fabs(G);
    });
  }
  // Downwards, so that each root is rewritten after its group's other nodes.
  for (std::int32_t i = g.N; i >= 1; --i) {
    const std::int32_t group = parent(i);
    const bool cold = without_capacitance(net, i) && g.group_size(group) >= 2 &&
                      !(g.group_leak(group) > 1.0e-8 * g.group_inner(group));
    parent(i) = cold ? g.group_last(group) : 0;
  }
}

void gear_joint_row(const ThermalNetwork& net, GearState& g, std::int32_t L, std::int64_t r, std::int64_t start,
                    Slice1<double> T) {
  double residual = 0.0, Q = 0.0;
  GearBalance outside;  // the radiation to the rest, for the group's own balance
  for (std::int32_t k = 1; k <= g.N; ++k) {
    if (g.joint_group(k) != L) continue;
    const double Tk = T(k) + GLOR.TABS;
    const double aC = g.alpha * net.C(k);
    g.W(start + k) += aC;
    Q += gear_heat_load(net, k);
    residual += (g.history_term(k) - Tk) * aC + gear_heat_load(net, k);
    for_each_chained_entry(net, k, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
      if (j > net.N || j == k) return;
      const bool within = g.joint_group(j) == L && net.has_status(j, 'D');
      const double Tj = T(j) + GLOR.TABS;
      if (kind == kGR) {
        if (!(net.GR_act(c) == "A") || within) return;
        const double s = net.GR(c) * GLOR.STEFAN;
        g.W(start + k) += std::fmax(4.0 * s * Tk * Tk * Tk, s * (Tk * Tk + Tj * Tj) * (Tk + Tj));
        g.W(start + j) -= 4.0 * s * Tj * Tj * Tj;
        residual += s * ((Tj * Tj) * (Tj * Tj) - (Tk * Tk) * (Tk * Tk));
        outside.sumR += s;
        outside.sumRT4 += s * (Tj * Tj) * (Tj * Tj);
        return;
      }
      double G = 0.0;
      if (kind == kGL && net.GL_act(c) == "A" && !within) G = net.GL(c);
      if (kind == kGF && c > 0 && net.GF_act(c) == "A") G = net.GF(c);  // one way: it does not cancel
      if (G == 0.0) return;
      g.W(start + k) += G;
      g.W(start + j) -= G;
      residual += G * (Tj - Tk);
    });
  }
  g.shortfall(r) = std::numeric_limits<double>::infinity();
  bool slope = false;
  for (std::int32_t k = 1; k <= g.N; ++k) {
    if (g.joint_group(k) == L && !SMINDL(g.W(start + k))) slope = true;
  }
  if (!slope) {
    const GearOwnBalance own = gear_own_balance(outside, Q, T(L) + GLOR.TABS);
    if (own.joined) {
      for (std::int64_t j = 1; j <= g.N; ++j) g.W(start + j) = 0.0;
      g.W(start + L) = 1.0;
      g.correction(r) = own.correction;
      g.shortfall(r) = 0.0;
      if (!own.balanced && g.unbalanced == 0) g.unbalanced = L;
      return;
    }
  }
  g.correction(r) = residual;
}

std::int64_t S5FACT(const GearState& g, std::int64_t nD) {
  if (nD >= 1 && matrix(g, nD, 1, 1) == 0.0) return 1;
  if (nD <= 1) return 0;
  // Column i is worked on in W(1 .. nD), words the work area leaves unused,
  // so that both factors of every product are read in storage order. Every
  // element's products are summed in ascending k as in the plain loops; the
  // rows of L are reduced four at a time as independent sums.
  const Slice1<double> col = g.W.slice(1, nD);
  const auto row = [&](std::int64_t j) { return g.W.slice(12 * std::int64_t{g.N} + nD * (j - 1) + 1, nD); };
  for (std::int64_t i = 2; i <= nD; ++i) {
    for (std::int64_t k = 1; k <= nD; ++k) col(k) = matrix(g, nD, k, i);
    for (std::int64_t j = 1; j < i; ++j) {
      const Slice1<double> a = row(j);
      double sum = 0.0;
      for (std::int64_t k = 1; k <= j - 1; ++k) sum += a(k) * col(k);
      col(j) = (col(j) - sum) / a(j);
    }
    std::int64_t j = i;
    for (; j + 3 <= nD; j += 4) {
      const Slice1<double> a0 = row(j), a1 = row(j + 1), a2 = row(j + 2), a3 = row(j + 3);
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
      for (std::int64_t k = 1; k <= i - 1; ++k) {
        s0 += a0(k) * col(k);
        s1 += a1(k) * col(k);
        s2 += a2(k) * col(k);
        s3 += a3(k) * col(k);
      }
      col(j) = col(j) - s0;
      col(j + 1) = col(j + 1) - s1;
      col(j + 2) = col(j + 2) - s2;
      col(j + 3) = col(j + 3) - s3;
    }
    for (; j <= nD; ++j) {
      const Slice1<double> a = row(j);
      double sum = 0.0;
      for (std::int64_t k = 1; k <= i - 1; ++k) sum += a(k) * col(k);
      col(j) = col(j) - sum;
    }
    for (std::int64_t k = 1; k <= nD; ++k) matrix(g, nD, k, i) = col(k);
    // L(i, i) is final now and divides the rest of row i of U.
    if (col(i) == 0.0) return i;
  }
  return 0;
}

void S5MATS(const GearState& g, std::int64_t nD) {
  LoopGuard guard("S5MATS");
  for (std::int64_t i = 1; i <= nD; ++i) {
    guard.tick();
    double sum = 0.0;
    for (std::int64_t j = 1; j <= i - 1; ++j) sum += g.correction(j) * matrix(g, nD, i, j);
    g.correction(i) = (g.correction(i) - sum) / matrix(g, nD, i, i);
  }
  for (std::int64_t r = nD; r >= 1; --r) {
    guard.tick();
    double sum = 0.0;
    for (std::int64_t l = r + 1; l <= nD; ++l) sum += matrix(g, nD, r, l) * g.correction(l);
    g.correction(r) = g.correction(r) - sum;
  }
}

void gear_apply_corrections(const ThermalNetwork& net, const GearState& g, bool per_node, Slice1<double> T) {
  double largest = 0.0;
  bool finite = true;
  std::int64_t r = 0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    const double b = g.correction(per_node ? i : ++r);
    if (!std::isfinite(b)) {
      if (finite) GLOI.NRLXCC = i;
      finite = false;
      continue;
    }
    T(i) += b;
    if (finite && std::fabs(b) > largest) {
      largest = std::fabs(b);
      GLOI.NRLXCC = i;
    }
  }
  GLOR.RELXCC = finite ? largest : std::numeric_limits<double>::infinity();
}

double gear_newton_shortfall(double aC, const GearBalance& b) {
  const double R = std::fabs(b.diagonal - b.sumG);
  const double secant = aC + b.sumG + 0.25 * R;
  if (!(secant > 0.0)) return 0.0;
  return 0.75 * R / secant;
}

double gear_remaining_error(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  double remaining = 0.0;
  // The largest absolute temperature of the network, found where a joint
  // row needs it (negative until then).
  double hottest = -1.0;
  std::int64_t r = 0;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    ++r;
    const double b = g.correction(r), c = std::fabs(b);
    const double before = g.previous_correction(r);
    g.previous_correction(r) = b;
    double scale = std::fabs(T(i) + GLOR.TABS);
    if (!(g.shortfall(r) < std::numeric_limits<double>::infinity())) {
      // A group's joint row sums the flows from the rest of the network,
      // whose rounding is that of their temperatures: a group near
      // absolute zero joined to warm nodes has corrections of that
      // rounding, which neither shrink nor say anything, for good.
      if (hottest < 0.0) {
        hottest = 0.0;
        for (std::int32_t k = 1; k <= g.N; ++k) hottest = std::fmax(hottest, std::fabs(T(k) + GLOR.TABS));
      }
      scale = std::fmax(scale, hottest);
    }
    if (c <= 64.0 * std::numeric_limits<double>::epsilon() * scale) continue;
    double factor = g.shortfall(r);
    // Only two corrections that move the node the same way are terms of one
    // series: the first step back after a pass that overshot the balance (a
    // radiating node from below its root) says nothing of the rest.
    const double ratio = c / std::fabs(before);
    if (ratio < 1.0 && (b < 0.0) == (before < 0.0)) factor = std::fmin(factor, ratio / (1.0 - ratio));
    const double rest = c * factor;
    if (!(rest <= remaining)) remaining = rest;
  }
  return remaining;
}

bool gear_step_can_shrink() { return GLOR.DTIMEU > 1.0001 * defined_or(GLOR.DTMIN, 0.0); }

bool gear_iterates_ran_away(const ThermalNetwork& net, Slice1<double> T) {
  if (!std::isfinite(GLOR.RELXCC)) return true;
  bool beyond = false;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (net.has_status(i, 'D')) beyond |= magnitude_exceeds(T(i) + GLOR.TABS, 1.0e10);
  }
  return beyond;
}

bool S5CONV(const ThermalNetwork& net, GearState& g, Slice1<double> T, std::int32_t& status) {
  status = 0;
  gear_apply_corrections(net, g, false, T);
  const double remaining = gear_remaining_error(net, g, T);
  if (GLOR.RELXCC <= GLOR.RELXCA && remaining <= GLOR.RELXCA && g.unbalanced == 0) {
    g.converged = 1;
    return true;
  }
  g.converged = 0;
  // Passes that ran away (an iterate beyond 1e10 K, or a correction that is
  // not a number), or NLOOP passes without convergence, on a step that can
  // still be shortened: the step judgement takes it again shorter. Passes
  // that swing between two states for good (a thermostat that each pass's
  // temperatures switch the other way, where the step is too long for its
  // band) settle on a shorter step.
  if (gear_step_can_shrink() && g.unbalanced == 0 &&
      (gear_iterates_ran_away(net, T) || GLOI.LOOPCT >= GLOI.NLOOP)) {
    return true;
  }
  if (std::isfinite(GLOR.RELXCC) && GLOI.LOOPCT < GLOI.NLOOP) return false;
  status = 1;
  if (std::isfinite(GLOR.RELXCC) && g.unbalanced != 0) {
    gear_no_balance("SLGEAR", "S5CONV", g.unbalanced);
  } else {
    gear_convergence_fails("SLGEAR", "S5CONV");
  }
  return true;
}

bool gear_loads_swing(const ThermalNetwork& net, GearState& g) {
  bool changed = false, back = GLOI.LOOPCT >= 3;
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (!net.has_status(i, 'D')) continue;
    const double q = gear_heat_load(net, i);
    if (q != g.pass_loads_before(i)) back = false;
    if (q != g.pass_loads(i)) changed = true;
    g.pass_loads_before(i) = g.pass_loads(i);
    g.pass_loads(i) = q;
  }
  g.loads_swing = back && changed;
  return g.loads_swing;
}

bool gear_attempt_swings(const ThermalNetwork& net, GearState& g) {
  gear_loads_swing(net, g);
  g.thermostats_switched();
  return g.passes_swing() && gear_step_can_shrink();
}

void S5CORR(const ThermalNetwork& net, GearState& g, Slice1<double> T, std::int32_t& status) {
  GLOI.LOOPCT = 0;
  status = 0;
  g.converged = 0;
  g.previous_correction.fill(0.0);
  LoopGuard guard("S5CORR");
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    V10001();
    if (gear_attempt_swings(net, g)) return;
    const std::int64_t nD = S5JINT(net, g, status);
    if (status != 0) return;
    S5JCLC(net, g, nD, T);
    // A zero pivot leaves the correction undefined. Where a group of nodes
    // without capacitance is joined to nothing else, no step can be taken;
    // otherwise the pivot was lost at the temperatures the iterations
    // reached (far beyond the step's solution, from a cold start), and a
    // shorter step is tried where there is one.
    if (const std::int64_t row = S5FACT(g, nD); row != 0) {
      g.converged = 0;
      const std::int32_t node = status_d_node(net, row);
      const bool isolated = gear_isolated_group(net, node);
      if (!isolated && gear_step_can_shrink()) return;
      status = 1;
      if (isolated) {
        gear_singular_matrix("SLGEAR", "S5FACT", node);
      } else {
        gear_singular_iterate(node);
      }
      return;
    }
    S5MATS(g, nD);
    if (S5CONV(net, g, T, status)) return;
  }
}

}  // namespace tna
