// The tie groups of the SLGRDJ corrector: found from the pass's couplings,
// each solved for the Newton correction of its balances with the rest held.
#include "thermal/gear_ties.h"

#include <cmath>
#include <limits>
#include <utility>

#include "store/control_constants.h"
#include "store/real_tests.h"
#include "store/messages.h"
#include "thermal/conductance_sums.h"
#include "thermal/gear_corrector.h"

namespace tna {
namespace {

bool loose(const ThermalNetwork& net, const GearState& g, std::int32_t i) {
  return net.has_status(i, 'D') && g.row_form(i) >= 0 && g.node_coupling(i) > 1.0;
}

}  // namespace

TieGroups::TieGroups(std::int32_t nodes) : parent_(nodes), row_(nodes) {}

void TieGroups::form(const ThermalNetwork& net, const GearState& g, Slice1<double> T) {
  const std::int32_t N = g.N;
  const auto root = [&](std::int32_t i) {
    while (parent_(i) != i) {
      parent_(i) = parent_(parent_(i));
      i = parent_(i);
    }
    return i;
  };
  for (std::int32_t i = 1; i <= N; ++i) {
    parent_(i) = i;
    row_(i) = 0;
  }
  for (std::int32_t i = 1; i <= N; ++i) {
    if (!loose(net, g, i)) continue;
    gear_node_balance(net, i, T, GLOR.TABS, GLOR.STEFAN, "S6CORR",
                      [&](std::int32_t j, double) {
                        if (j == i || !loose(net, g, j)) return;
                        const std::int32_t a = root(i), b = root(j);
                        if (a != b) parent_(a < b ? b : a) = a < b ? a : b;
                      });
  }
  // Group sizes counted at each root (in row_ for now), then the groups of
  // two to kLargestGroup nodes numbered and laid out in node order.
  for (std::int32_t i = 1; i <= N; ++i) {
    if (loose(net, g, i)) ++row_(root(i));
  }
  std::vector<std::int32_t>& group = root_group_;
  group.assign(static_cast<std::size_t>(N) + 1, 0);
  std::int32_t groups = 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (loose(net, g, i) && root(i) == i && row_(i) >= 2 && row_(i) <= kLargestGroup) group[static_cast<std::size_t>(i)] = ++groups;
  }
  start_.assign(static_cast<std::size_t>(groups) + 1, 0);
  for (std::int32_t i = 1; i <= N; ++i) {
    if (!loose(net, g, i)) continue;
    const std::int32_t k = group[static_cast<std::size_t>(root(i))];
    if (k >= 1) ++start_[static_cast<std::size_t>(k)];
  }
  std::int32_t total = 0;
  for (std::int32_t k = 1; k <= groups; ++k) {
    const std::int32_t count = start_[static_cast<std::size_t>(k)];
    start_[static_cast<std::size_t>(k - 1)] = total;
    total += count;
  }
  start_[static_cast<std::size_t>(groups)] = total;
  member_.assign(static_cast<std::size_t>(total), 0);
  next_.assign(start_.begin(), start_.end());
  for (std::int32_t i = 1; i <= N; ++i) {
    if (!loose(net, g, i)) continue;
    const std::int32_t k = group[static_cast<std::size_t>(root(i))];
    if (k >= 1) member_[static_cast<std::size_t>(next_[static_cast<std::size_t>(k - 1)]++)] = i;
  }
  // From here parent_ holds each node's group (0: none, -1: a loose node
  // alone, which its own correction solves) and row_ its row.
  // (Whether a node stands alone is found for every node before the forest
  // is overwritten.)
  for (std::int32_t i = 1; i <= N; ++i) {
    group[static_cast<std::size_t>(i)] = loose(net, g, i) && row_(root(i)) == 1 ? 1 : 0;
  }
  for (std::int32_t i = 1; i <= N; ++i) {
    parent_(i) = group[static_cast<std::size_t>(i)] == 1 ? -1 : 0;
    row_(i) = 0;
  }
  for (std::int32_t k = 1; k <= groups; ++k) {
    for (std::int32_t p = start_[static_cast<std::size_t>(k - 1)]; p < start_[static_cast<std::size_t>(k)]; ++p) {
      const std::int32_t i = member_[static_cast<std::size_t>(p)];
      parent_(i) = k;
      row_(i) = p - start_[static_cast<std::size_t>(k - 1)] + 1;
    }
  }
}

bool TieGroups::factor_and_solve(std::int32_t m) {
  const auto at = [&](std::int32_t r, std::int32_t c) -> double& {
    return a_[static_cast<std::size_t>(r) * static_cast<std::size_t>(m) + static_cast<std::size_t>(c)];
  };
  for (std::int32_t k = 0; k < m; ++k) {
    std::int32_t best = k;
    for (std::int32_t r = k + 1; r < m; ++r) {
      if (std::fabs(at(r, k)) > std::fabs(at(best, k))) best = r;
    }
    if (!(std::fabs(at(best, k)) >= 1.0e-37) || !std::isfinite(at(best, k))) return false;
    if (best != k) {
      for (std::int32_t c = 0; c < m; ++c) std::swap(at(k, c), at(best, c));
      std::swap(b_[static_cast<std::size_t>(k)], b_[static_cast<std::size_t>(best)]);
    }
    const double pivot = at(k, k);
    for (std::int32_t r = k + 1; r < m; ++r) {
      const double f = at(r, k) / pivot;
      if (f == 0.0) continue;
      for (std::int32_t c = k + 1; c < m; ++c) at(r, c) -= f * at(k, c);
      b_[static_cast<std::size_t>(r)] -= f * b_[static_cast<std::size_t>(k)];
    }
  }
  for (std::int32_t k = m - 1; k >= 0; --k) {
    double sum = b_[static_cast<std::size_t>(k)];
    for (std::int32_t c = k + 1; c < m; ++c) sum -= at(k, c) * b_[static_cast<std::size_t>(c)];
    b_[static_cast<std::size_t>(k)] = sum / at(k, k);
  }
  return true;
}

bool TieGroups::solve(const ThermalNetwork& net, GearState& g, Slice1<double> T) {
  const double TABS = GLOR.TABS;
  const bool absolute_zero = !SDUNDF(TABS);
  bool any = false;
  double coupling = 0.0;
  const std::size_t groups = start_.empty() ? 0 : start_.size() - 1;
  LoopGuard guard("S6CORR");
  for (std::size_t group = 1; group <= groups; ++group) {
    const std::size_t k = group - 1;
    const std::int32_t first = start_[k], m = start_[k + 1] - start_[k];
    const std::size_t mm = static_cast<std::size_t>(m) * static_cast<std::size_t>(m);
    pinned_.assign(static_cast<std::size_t>(m), 0);
    held_.assign(static_cast<std::size_t>(m), 0.0);
    // A radiating node without capacitance at absolute zero whose own
    // balance puts it there (nothing sends it heat) has no slope in the
    // group: the slopes of its radiation vanish, and only its conductors to
    // other group nodes are left, so that with a partner joined to nothing
    // else its column is singular to rounding and the solve sends both to
    // 1e10 K or beyond. It stays at absolute zero, as its own correction
    // says.
    for (std::int32_t p = 0; absolute_zero && p < m; ++p) {
      const std::int32_t i = member_[static_cast<std::size_t>(first + p)];
      if (g.row_form(i) == 1 && T(i) + TABS == 0.0 && g.correction(i) == 0.0) pinned_[static_cast<std::size_t>(p)] = 1;
    }
    bool solved = false;
    // A node the correction would take below absolute zero is held there
    // and the group solved again for the others: clipped after the solve,
    // it would leave its partners balanced against a temperature it does
    // not take, and their next pass (or the joint balance of the nodes
    // without capacitance) would take them back each time.
    for (std::int32_t round = 0; round <= m; ++round) {
      a_.assign(mm, 0.0);
      b_.assign(static_cast<std::size_t>(m), 0.0);
      bool formed = true;
      for (std::int32_t p = 0; p < m; ++p) {
        const std::int32_t i = member_[static_cast<std::size_t>(first + p)];
        const double Ti = T(i) + TABS;
        if (pinned_[static_cast<std::size_t>(p)] != 0) {
          a_[static_cast<std::size_t>(p) * static_cast<std::size_t>(m) + static_cast<std::size_t>(p)] = 1.0;
          b_[static_cast<std::size_t>(p)] = held_[static_cast<std::size_t>(p)];
          continue;
        }
        const double aC = g.alpha * net.C(i);
        const std::size_t row = static_cast<std::size_t>(p) * static_cast<std::size_t>(m);
        const bool own_root = g.row_form(i) == 1;
        const auto entry = [&](std::int32_t j, double k) {
          if (j == i) return;
          if (parent_(j) == static_cast<std::int32_t>(group)) a_[row + static_cast<std::size_t>(row_(j) - 1)] -= k;
        };
        double diagonal = aC, flows = 0.0;
        for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t j) {
          guard.tick();
          if (j > net.N || j == i) return;  // a conductor from the node to itself carries nothing
          const double Tj = T(j) + TABS;
          if (kind == kGR) {
            if (!(net.GR_act(c) == "A")) return;
            const double s = net.GR(c) * GLOR.STEFAN;
            flows += s * ((Tj * Tj) * (Tj * Tj) - (Ti * Ti) * (Ti * Ti));
            diagonal += 4.0 * s * (Ti * Ti * Ti);
            entry(j, 4.0 * s * (Tj * Tj * Tj));
            return;
          }
          double G = 0.0;
          if (kind == kGL && net.GL_act(c) == "A") G = net.GL(c);
          if (kind == kGF && c > 0 && net.GF_act(c) == "A") G = net.GF(c);
          if (G == 0.0) return;
          // Summed as differences: a tie's own flow keeps its digits.
          flows += G * (Tj - Ti);
          diagonal += G;
          entry(j, G);
        });
        const double residual = (g.history_term(i) - Ti) * aC + gear_heat_load(net, i) + flows;
        if (own_root) {
          // The chord of the node's inflow from Ti to the root of its own
          // balance (S6JCLC's correction): alone, the row then puts the node
          // at that root, where its tangent from a cold start sends it far
          // beyond; near the root the chord is the tangent.
          const double to_root = g.correction(i), chord = residual / to_root;
          if (std::fabs(to_root) > 1.0e-9 * std::fmax(1.0, std::fabs(Ti)) && chord > 0.0 && std::isfinite(chord)) {
            diagonal = chord;
          }
        }
        if (!(diagonal > 0.0)) formed = false;
        a_[row + static_cast<std::size_t>(p)] += diagonal;
        b_[static_cast<std::size_t>(p)] = residual;
      }
      solved = formed && factor_and_solve(m);
      for (std::int32_t p = 0; solved && p < m; ++p) {
        if (!std::isfinite(b_[static_cast<std::size_t>(p)])) solved = false;
      }
      if (!solved || !absolute_zero) break;
      bool pinned = false;
      for (std::int32_t p = 0; p < m; ++p) {
        const std::int32_t i = member_[static_cast<std::size_t>(first + p)];
        if (pinned_[static_cast<std::size_t>(p)] == 0 && T(i) + b_[static_cast<std::size_t>(p)] + TABS < 0.0) {
          pinned_[static_cast<std::size_t>(p)] = 1;
          held_[static_cast<std::size_t>(p)] = -(T(i) + TABS);
          pinned = true;
        }
      }
      if (!pinned) break;
    }
    if (!solved) continue;
    any = true;
    for (std::int32_t p = 0; p < m; ++p) {
      // A node the correction would take below absolute zero goes to
      // absolute zero instead.
      const std::int32_t i = member_[static_cast<std::size_t>(first + p)];
      const double x = b_[static_cast<std::size_t>(p)];
      g.correction(i) = absolute_zero && T(i) + x + TABS < 0.0 ? -(T(i) + TABS) : x;
      row_(i) = -row_(i);  // accounted for by the group
    }
  }
  // The nodes with capacitance outside the solved groups; the marks put back.
  for (std::int32_t i = 1; i <= g.N; ++i) {
    if (row_(i) < 0) {
      row_(i) = -row_(i);
      continue;
    }
    if (parent_(i) == -1) {
      any = true;
      continue;
    }
    if (!net.has_status(i, 'D') || SMINDL(net.C(i))) continue;
    const double c = g.node_coupling(i);
    if (!(c <= coupling)) coupling = c;
  }
  g.coupling = coupling;
  return any;
}

}  // namespace tna
