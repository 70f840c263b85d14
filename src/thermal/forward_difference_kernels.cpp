// The forward-difference step kernels: the explicit update of the diffusion
// nodes, the sweeps of the arithmetic nodes and the close of the step.
#include "thermal/forward_difference_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr double kLimit = 1.0e10;  // the temperature limit

}  // namespace

MaskSizes mask_sizes(const ThermalNetwork& net) {
  MaskSizes m;
  m.N = net.N;
  m.nGF = std::max<std::int64_t>(1, net.GF.size());
  m.nGL = std::max<std::int64_t>(1, net.GL.size());
  m.nGR = std::max<std::int64_t>(1, net.GR.size());
  return m;
}

Array1<std::int32_t> nodes_with_gr(const ThermalNetwork& net) {
  std::vector<char> with(static_cast<std::size_t>(std::max<std::int32_t>(net.N, 0)), 0);
  for (std::int32_t i = 1; i <= net.N; ++i) {
    net.for_each_pair(i, kGR, [&](std::int32_t p, std::int32_t) {
      with[static_cast<std::size_t>(i - 1)] = 1;
      if (p >= 1 && p <= net.N) with[static_cast<std::size_t>(p - 1)] = 1;
    });
  }
  std::int64_t count = 0;
  for (const char c : with) count += c;
  Array1<std::int32_t> nodes(count);
  std::int64_t n = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (with[static_cast<std::size_t>(i - 1)] != 0) nodes(++n) = i;
  }
  return nodes;
}

void refresh_masks(const ThermalNetwork& net, ForwardDifferenceWork& w) {
  if (update_status_masks(net, w.masks) || !w.pairs_taken) {
    w.pairs.take(net, w.masks);
    w.pairs_taken = true;
  }
}

StatusMasks take_status_masks(TransientFrame& frame, const MaskSizes& sizes) {
  StatusMasks masks;
  frame.take_int(1);
  masks.gf = frame.int_words(sizes.nGF);
  masks.gl = frame.int_words(sizes.nGL);
  masks.gr = frame.int_words(sizes.nGR);
  masks.node = frame.int_words(sizes.N);
  frame.take_int(1);
  return masks;
}

void S7NEWT(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T) {
  std::copy_n(T.data(), net.N, w.Tstart.data());
  S7DIFF(net, w, T);
  if (w.retake_node != 0) return;
  w.held_node = 0;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { for_each_masked_link(net, w.masks, i, f); };
  // The method's own test of the sweeps, converged(RELXCC, RELXCA), is the
  // block's first: a change within RELXCA.
  const double ceiling = w.block != nullptr ? joint_balance_ceiling(T, net.N, TABS) : 1.0e3;
  w.unbalanced = !balance_arithmetic_nodes(
      w.block, std::max<std::int64_t>(GLOI.NLOOP, 1), [&] { S7ARTH(net, w, T); }, T, TABS, STEFAN, load, links,
      ceiling, GLOR.RELXCA);
  S7SPAN(net, w, T);
}

namespace {

// The longest step tau within 0.95 of the limit of the temperatures it spans
// for a radiating node of capacitance C, conductance A (GL and GF) and R =
// STEFAN sum GR, from the absolute temperature Ta at the rate r (K/s): the
// root of tau (A + 4 R max(Ta, Ta + tau r)^3) = 0.95 C, at most `longest`
// (a step known to be beyond it). Rising, the left side is convex and
// increasing in tau, so Newton's method from above comes down to the root
// without passing it.
double longest_step_within(double C, double A, double R, double Ta, double r, double longest) {
  const double target = 0.95 * C;
  double tau = std::min(longest, target / (A + 4.0 * R * Ta * Ta * Ta));
  if (!(r > 0.0)) return tau;
  // tau^4 4 R r^3 alone passes the target beyond this
  tau = std::min(tau, std::sqrt(std::sqrt(target / (4.0 * R * r * r * r))));
  for (int pass = 0; pass < 100; ++pass) {
    const double T = Ta + tau * r;
    const double G = A + 4.0 * R * T * T * T;
    const double slope = G + 12.0 * R * tau * r * T * T;
    const double next = tau - (tau * G - target) / slope;
    if (!(next < tau)) break;
    tau = next;
  }
  return tau;
}

// Raw views of the active pairs and the conductor values they read, taken
// once per kernel call: nothing within a call changes them.
struct PairValues {
  const ActivePair* pair;
  const NodePairs* at;  // node i's at at[i - 1]; at[N].first ends node N's
  const double *GL, *GF, *GR;
  PairValues(const ThermalNetwork& net, const ForwardDifferenceWork& w)
      : pair(w.pairs.active.data()),
        at(w.pairs.node.data()),
        GL(net.GL.data()),
        GF(net.GF.data()),
        GR(net.GR.data()) {}
};

// S4GSUM's sums (sumG, sumGT: radiation in its secant form) and S1GSUM's
// A (GL and GF) and R (STEFAN sum GR) of node i at the temperatures T (t[j]
// the temperature of node j + 1) in one walk of its active pairs: each sum
// takes the same terms in the same order as in those routines, so the values
// are theirs. GR is the sum of GR itself, and GR_signed whether one of them
// is negative or not a number.
struct BothSums {
  double sumG = 0.0, sumGT = 0.0, A = 0.0, R = 0.0, GR = 0.0;
  bool GR_signed = false;
};
BothSums both_sums(const PairValues& v, std::int32_t i, double STEFAN, const double* t, double TABS) {
  BothSums s;
  const NodePairs at = v.at[i - 1];
  const std::int32_t end = v.at[i].first;
  const double Ti = t[i - 1] + TABS;
  for (std::int32_t k = at.gr; k < end; ++k) {
    const ActivePair e = v.pair[k];
    const double gr = v.GR[e.conductor];
    const double Tj = t[e.partner] + TABS;
    const double g = (Ti + Tj) * (Ti * Ti + Tj * Tj) * gr * STEFAN;
    s.sumG += g;
    s.sumGT += g * t[e.partner];
    s.R += gr;
    if (!(gr >= 0.0)) s.GR_signed = true;
  }
  const auto linear = [&](std::int32_t first, std::int32_t last, const double* values) {
    for (std::int32_t k = first; k < last; ++k) {
      const ActivePair e = v.pair[k];
      const double g = values[e.conductor], Tp = t[e.partner];
      s.sumG += g;
      s.sumGT += g * (Tp + 0.0);
      s.A += g;
    }
  };
  linear(at.first, at.gf, v.GL);
  linear(at.gf, at.gr, v.GF);
  s.GR = s.R;
  s.R *= STEFAN;
  return s;
}

// S1GSUM's four sums of node i at the temperatures t (t[j] that of node
// j + 1) over its active pairs, the same terms in the same order.
void separated_sums(const PairValues& v, std::int32_t i, double STEFAN, const double* t, double TABS, double& sumG,
                    double& sumGTabs, double& sumR, double& sumRT4) {
  sumG = sumGTabs = sumR = sumRT4 = 0.0;
  const NodePairs at = v.at[i - 1];
  const std::int32_t end = v.at[i].first;
  for (std::int32_t k = at.gr; k < end; ++k) {
    const ActivePair e = v.pair[k];
    const double gr = v.GR[e.conductor];
    const double Tj = t[e.partner] + TABS;
    const double Tj2 = Tj * Tj;
    sumR += gr;
    sumRT4 += gr * (Tj2 * Tj2);
  }
  const auto linear = [&](std::int32_t first, std::int32_t last, const double* values) {
    for (std::int32_t k = first; k < last; ++k) {
      const ActivePair e = v.pair[k];
      sumG += values[e.conductor];
      sumGTabs += values[e.conductor] * (t[e.partner] + TABS);
    }
  };
  linear(at.first, at.gf, v.GL);
  linear(at.gf, at.gr, v.GF);
  sumR *= STEFAN;
  sumRT4 *= STEFAN;
}

}  // namespace

void S7DIFF(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T) {
  const double dt = GLOR.DTIMEU;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  const Slice1<double> Tstart = w.Tstart;
  GLOR.CSGMIN = SRLMAX();
  w.retake = std::numeric_limits<double>::infinity();
  w.retake_node = 0;
  w.below_zero_node = 0;
  w.radiating_count = 0;
  const PairValues v(net, w);
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_diffusion_node(net, i)) continue;
    const bool radiates = net.section_count(i, kGR) > 0;
    // Without GR pairs the sums are S4GSUM's.
    const BothSums s = both_sums(v, i, STEFAN, Tstart.data(), TABS);
    const double sumG = s.sumG, sumGT = s.sumGT, A = s.A, R = s.R;
    if (radiates) {
      w.start_sums(i) = {s.A, s.GR_signed ? -1.0 : s.GR};
      w.radiating(++w.radiating_count) = i;
    }
    const double C = net.C(i);
    const double a = C / dt;
    const double Q = net.heat_load(i);
    T(i) = (sumGT + (a - sumG) * Tstart(i) + Q) / a;
    // The conductance sum of the limit: without radiation the sum itself;
    // with it, first GL and GF and the derivative of the node's own radiated
    // flow at the higher of its start and end (S7SPAN adds its partners'
    // temperatures once every node has moved).
    double G_span = sumG;
    if (radiates) {
      const double span = std::max({Tstart(i) + TABS, T(i) + TABS, 0.0});
      G_span = A + 4.0 * R * span * span * span;
    }
    // Beyond the limit (not a number included): the step is taken again.
    if (C > 0.0 && !(dt * G_span <= C)) {
      const double rate = (Q + sumGT - sumG * Tstart(i)) / C;
      const double tau = radiates ? longest_step_within(C, A, R, std::max(Tstart(i) + TABS, 0.0), rate, dt)
                                  : 0.95 * C / sumG;
      if (!(tau >= w.retake) || w.retake_node == 0) {
        w.retake = tau;
        w.retake_node = i;
      }
      continue;
    }
    if (exceeds(T(i), kLimit)) node_message_stops("SLFRWD: Temperature > 1.0E10 detected@", i, 1, "S7DIFF");
    if (!radiates && !SMINRL(sumG) && C / sumG < GLOR.CSGMIN) {
      GLOR.CSGMIN = C / sumG;
      GLOI.NCSGMN = i;
    }
  }
}

void S7SPAN(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T) {
  const double dt = GLOR.DTIMEU;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  const Slice1<double> Tstart = w.Tstart;
  const auto cube = [](double x) { return x * x * x; };
  // The highest absolute temperature of a node with GR at the step's start
  // or end (not a number where one is not), which bounds every term of a
  // node's sums below from above: a node whose bounds pass both tests
  // passes them with its own sums, and its walk is not needed.
  double highest = 0.0;
  for (std::int64_t n = 1; n <= w.gr_nodes.size(); ++n) {
    const std::int32_t i = w.gr_nodes(n);
    const double a = Tstart(i) + TABS, b = T(i) + TABS;
    if (!(a <= highest)) highest = a;
    if (!(b <= highest)) highest = b;
  }
  const double highest_cube = cube(highest);
  // The sums of node i over its GR pairs (the walk the bounds spare).
  const PairValues v(net, w);
  const double *t0 = Tstart.data(), *t1 = T.data();
  const auto walk = [&](std::int32_t i, double Ti0, double Ti1, double& span, double& end) {
    const std::int32_t last = v.at[i].first;
    for (std::int32_t k = v.at[i - 1].gr; k < last; ++k) {
      const ActivePair e = v.pair[k];
      const double gr = v.GR[e.conductor];
      const double Tj0 = t0[e.partner] + TABS, Tj1 = t1[e.partner] + TABS;
      span += gr * cube(std::max({Ti0, Ti1, Tj0, Tj1, 0.0}));
      end += gr * cube(std::max({Ti1, Tj1, 0.0}));
    }
  };
  for (std::int64_t n = 1; n <= w.radiating_count; ++n) {
    const std::int32_t i = w.radiating(n);
    // GL and GF at the start temperatures, as S7DIFF took it.
    const ForwardDifferenceWork::StartSums& start = w.start_sums(i);
    const double A = start.A;
    const double Ti0 = Tstart(i) + TABS, Ti1 = T(i) + TABS;
    const double C = net.C(i);
    if (start.GR >= 0.0 && A >= 0.0 && C > 0.0 && dt > 0.0 && STEFAN > 0.0 && !(Ti1 < 0.0 && Ti0 >= 0.0)) {
      // With GR >= 0 each sum below rounds to at most GR highest^3, and the
      // margin covers the rounding of the sum of GR; with A >= 0 G is
      // positive and at most G_bound, so C / G is at least C / G_bound.
      const double G_bound = A + 4.0 * STEFAN * (start.GR * highest_cube * (1.0 + 1.0e-6));
      if (dt * G_bound <= C && C > GLOR.CSGMIN * G_bound * (1.0 + 1.0e-6)) continue;
    }
    double span = 0.0, end = 0.0;  // sums of GR max(Ti, Tj)^3
    walk(i, Ti0, Ti1, span, end);
    const double G_span = A + 4.0 * STEFAN * span;
    if (C > 0.0 && !(dt * G_span <= C)) {
      // The limit over the temperatures this step spanned bounds that of a
      // shorter one; at least a tenth of the step, so that a step from a
      // state without a limit comes down in few tries.
      const double tau = std::max(0.95 * C / G_span, 0.1 * dt);
      if (!(tau >= w.retake) || w.retake_node == 0) {
        w.retake = tau;
        w.retake_node = i;
      }
      continue;
    }
    if (Ti1 < 0.0 && Ti0 >= 0.0) {
      // Within the limit a node cools no further than its balance with its
      // neighbours held, which lies at or above absolute zero unless the
      // node loses more than they bring there; otherwise the step only
      // rounded past zero.
      double sumG = 0.0, sumGTabs = 0.0, sumR = 0.0, sumRT4 = 0.0;
      S1GSUM(net, w.masks, i, STEFAN, Tstart, TABS, sumG, sumGTabs, sumR, sumRT4);
      if (net.heat_load(i) + sumGTabs + sumRT4 < 0.0) {
        if (w.below_zero_node == 0) w.below_zero_node = i;
      } else {
        T(i) = -TABS;
      }
    }
    const double G = A + 4.0 * STEFAN * end;
    if (!SMINRL(G) && C / G < GLOR.CSGMIN) {
      GLOR.CSGMIN = C / G;
      GLOI.NCSGMN = i;
    }
  }
}

void S7ARTH(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T) {
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  GLOR.RELXCC = 0.0;
  const PairValues v(net, w);
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_arithmetic_node(net, i)) continue;
    double sumG = 0.0, sumGTabs = 0.0, sumR = 0.0, sumRT4 = 0.0;
    separated_sums(v, i, STEFAN, T.data(), TABS, sumG, sumGTabs, sumR, sumRT4);
    const double Q = net.heat_load(i);
    const bool with_g = !SMINRL(sumG);
    const bool with_r = !SMINRL(sumR);
    double S = 0.0;
    if (!with_g && !with_r) {
      S = std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (with_r && sumRT4 + sumGTabs + Q < 0.0) {
      // The flow its conductors bring at absolute zero does not meet its
      // loss: no temperature at or above absolute zero balances it.
      S = -TABS - T(i);
      if (w.held_node == 0) w.held_node = i;
    } else if (!with_g) {
      S = std::sqrt(std::sqrt((sumRT4 + Q) / sumR)) - TABS - T(i);
    } else if (!with_r) {
      S = (sumGTabs + Q) / sumG - TABS - T(i);
    } else {
      S = bounded_newton_change(sumG, sumGTabs, sumR, sumRT4, Q, T(i), TABS);
    }
    T(i) = T(i) + S;
    if (exceeds(T(i), kLimit)) temperature_limit_stops("SLFRWD", i, 1, "S7ARTH");
    if (std::fabs(S) > GLOR.RELXCC) {
      GLOR.RELXCC = std::fabs(S);
      GLOI.NRLXCC = i;
    }
  }
}

void S7TIME(TransientFrame& frame, std::int32_t& relxca_count) {
  if (GLOR.RELXCC > GLOR.RELXCA) ++relxca_count;
  frame.after_step(GLOR.DTIMEI, Timem::kMidpoint);
}

}  // namespace tna
