// The sums a Crank-Nicolson sweep takes over a node's active pairs (the
// terms of SCondSumsAbsTempGrT4, in their order), the constants a sweep
// reads and the limits of SLCRNC: what the step's kernels and its joint
// solve share. Internal to the two.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/control_constants.h"
#include "store/real_tests.h"
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/thermal_network.h"

namespace tna {

inline constexpr std::string_view kDriver = "SLCRNC";
inline constexpr double kLimit = 1.0e10;  // the temperature limit
inline constexpr double kUnlimited = 1.0e10;  // a criterion or step candidate that does not limit

inline std::string limit_text() { return std::string(kDriver) + ": Temperature > 1.0D10 detected@"; }

// Optional constants read without a definedness test.
inline double arith() { return defined_or(GLOR.ARITH, 0.0); }
inline double dampt() { return defined_or(GLOR.DAMPT, 1.0); }

inline void set_powers(CrankNicolsonWork& w, std::int32_t i, double T) {
  const double Ta = T + GLOR.TABS;
  w.t3(i) = Ta * Ta * Ta;
  w.t4(i) = w.t3(i) * Ta;
}

// The constants a sweep reads, taken once per sweep: nothing in a sweep
// changes them.
struct SweepConstants {
  double STEFAN, TABS, dt, damp, RELXCA;
  SweepConstants()
      : STEFAN(GLOR.STEFAN), TABS(GLOR.TABS), dt(GLOR.DTIMEU), damp(dampt()), RELXCA(GLOR.RELXCA) {}
};

// Raw views of the active pairs and the conductances they read.
struct PairValues {
  const ActivePair* pairs;
  const double *GL, *GF, *GR;
  PairValues(const ThermalNetwork& net, const CrankNicolsonWork& w)
      : pairs(w.lists->active.data()), GL(net.GL.data()), GF(net.GF.data()), GR(w.grold.data()) {}

  // Calls f(partner, GL or GF, GR) for each of node i's active pairs (1-based
  // partners): radiative pairs first, then linear and fluid ones.
  template <class F>
  void for_each_link(const NodePairs* at, std::int32_t i, F&& f) const {
    const NodePairs p = at[i - 1];
    const std::int32_t end = at[i].first;
    for (std::int32_t e = p.gr; e < end; ++e) f(pairs[e].partner + 1, 0.0, GR[pairs[e].conductor]);
    for (std::int32_t e = p.first; e < p.gf; ++e) f(pairs[e].partner + 1, GL[pairs[e].conductor], 0.0);
    for (std::int32_t e = p.gf; e < p.gr; ++e) f(pairs[e].partner + 1, GF[pairs[e].conductor], 0.0);
  }
};

// The sums of SCondSumsAbsTempGrT4 over a node's active pairs, at..end, from
// the partners' temperatures that partner_T gives: the same terms in the
// same order. t4 is raw storage.
template <class PartnerT>
[[gnu::always_inline]] inline NodeSums sums_of(const PairValues& v, NodePairs at, std::int32_t end, const double* t4,
                                               const SweepConstants& k, PartnerT&& partner_T) {
  NodeSums s;
  const ActivePair* pairs = v.pairs;
  for (std::int32_t e = at.first; e < at.gf; ++e) {
    const double g = v.GL[pairs[e].conductor];
    s.G += g;
    s.GTabs += g * (partner_T(pairs[e].partner) + k.TABS);
  }
  for (std::int32_t e = at.gr; e < end; ++e) {
    const double g = v.GR[pairs[e].conductor];
    s.R += g;
    s.RT4 += g * t4[pairs[e].partner];
  }
  for (std::int32_t e = at.gf; e < at.gr; ++e) {
    const double g = v.GF[pairs[e].conductor];
    s.G += g;
    s.GTabs += g * (partner_T(pairs[e].partner) + k.TABS);
  }
  s.R *= k.STEFAN;
  s.RT4 *= k.STEFAN;
  return s;
}

// The sums of node i0 + 1 at the temperatures T (raw storage).
inline NodeSums node_sums(const PairValues& v, const SweepLists& L, std::int32_t i0, const double* T,
                   const SweepConstants& k) {
  const NodePairs* at = L.node.data();
  return sums_of(v, at[i0], at[i0 + 1].first, L.t4.data(), k, [T](std::int32_t p) { return T[p]; });
}

}  // namespace tna
