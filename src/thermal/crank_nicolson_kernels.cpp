// The Crank-Nicolson step kernels: first pass, Newton iterations of the
// diffusion nodes, sweeps of the arithmetic nodes, extrapolation and the
// judgement of the step.
#include "thermal/crank_nicolson_kernels.h"
#include "thermal/crank_nicolson_joint_solve.h"
#include "thermal/crank_nicolson_sums.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "output/solution_reports.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {

namespace {

// Optional constants read without a definedness test.
double dtpmax() { return defined_or(GLOR.DTPMAX, 1.0e38); }
double dtroca() { return defined_or(GLOR.DTROCA, 1.0e38); }

// The active pairs after SLOGST has changed a flag.
void take_active_pairs(const ThermalNetwork& net, const StatusMasks& masks, SweepLists& L) {
  L.take(net, masks);
  L.retake = false;
}

// The lists after VARIABLES1 and SLOGST: the pairs taken again when a flag
// has changed, and every GR value that changed copied into grold.
void refresh_lists(const ThermalNetwork& net, CrankNicolsonWork& w) {
  SweepLists& L = *w.lists;
  if (L.retake) take_active_pairs(net, w.masks, L);
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) {
    if (!(net.GR(k) == L.grold(k))) L.grold(k) = net.GR(k);
  }
}

// The powers (T + TABS)^3 and ^4 of every node taken again from T, where T
// moved without them: an extrapolation, or the pull back of a rejected
// step. A node's update reads its own cube and its partners' fourth powers
// from them, and one that read a partner's power from before the partner
// was moved took its balance as far off as that (a node of C 2.4 J/K
// radiating at 1460 K to an arithmetic node an extrapolation had moved 1.5
// K was kept 0.027 K from its step's solution, 2.7 x RELXCA, with exit 0).
void refresh_powers(CrankNicolsonWork& w, Slice1<double> T) {
  for (std::int64_t i = 1; i <= w.t3.size(); ++i) set_powers(w, static_cast<std::int32_t>(i), T(i));
}

// The correction that moves an arithmetic node to its heat balance
// Q + GTabs + RT4 - Ta (G + R Ta^3) = 0 with its partners held.
double balance_correction(const NodeSums& s, double Q, double T) {
  const double TABS = GLOR.TABS;
  const bool with_g = !SMINRL(s.G);
  const bool with_r = !SMINRL(s.R);
  if (with_g && !with_r) return (Q + s.GTabs) / s.G - TABS - T;
  if (with_g) return radiating_balance(Q + s.GTabs + s.RT4, s.G, s.R) - TABS - T;
  if (with_r) return std::sqrt(std::sqrt((Q + s.RT4) / s.R)) - TABS - T;
  return std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
}

// The largest rate change and correction of an iteration and their nodes,
// kept in the sweep and stored back into DTROCC, NDTROC, RELXCC, NRLXCC.
// The largest residual of the step's balance (in K) and the largest coupling
// dt (2 R Ta^3 + G / 2) / C of a diffusion node ride along: they are the
// iteration's own and are stored by the caller.
struct IterationLargest {
  double DTROCC, RELXCC;
  std::int32_t NDTROC, NRLXCC;
  double residual = 0.0, coupling = 0.0, hottest = 0.0;
  IterationLargest() : DTROCC(GLOR.DTROCC), RELXCC(GLOR.RELXCC), NDTROC(GLOI.NDTROC), NRLXCC(GLOI.NRLXCC) {}
  void store() const {
    GLOR.DTROCC = DTROCC;
    GLOR.RELXCC = RELXCC;
    GLOI.NDTROC = NDTROC;
    GLOI.NRLXCC = NRLXCC;
  }
};

// S9TCLC's new temperature of a diffusion node from its sums: the rate r1 at
// the iterate, the Newton correction d, the temperature T, the residual of
// the node's trapezoidal balance at the iterate, in K (the correction times
// 1 + coupling), and its coupling dt (2 R Ta^3 + G / 2) / C. With unit
// damping the correction is added as it is: 1 x d is d.
struct DiffusionStep {
  double r1, d, T, residual, coupling;
};
// A radiating node's step d from Ti kept within its balance over the step,
// lin X + quart X^4 = A (step_within_radiating_balance); inflow is Q + GTabs +
// RT4.
[[gnu::always_inline]] inline double radiating_step(double d, double Ti, double inflow, double C, double r0, double T0,
                                                   double G, double R, const SweepConstants& k) {
  const double half = 0.5 * k.dt / C;
  const double A = 0.5 * k.dt * r0 + T0 + k.TABS + half * inflow;
  return step_within_radiating_balance(Ti, d, A, 1.0 + half * G, half * R);
}
template <bool kUnitDamping>
[[gnu::always_inline]] inline DiffusionStep diffusion_step(double C, double Q, double Tj0, double r0, double t3,
                                                           double T0, const NodeSums& s, const SweepConstants& k) {
  const double Ti = Tj0 + k.TABS;
  const double B = s.R * t3;
  const double inflow = Q + s.GTabs + s.RT4;
  const double r1 = (inflow - Ti * (s.G + B)) / C;
  const double residual = 0.5 * (r0 + r1) * k.dt + T0 - Tj0;
  const double coupling = (2.0 * B + 0.5 * s.G) / C * k.dt;
  double d = residual / (coupling + 1.0);
  if (s.R > 0.0 && (d > 0.0 || Ti < 0.0)) d = radiating_step(d, Ti, inflow, C, r0, T0, s.G, s.R, k);
  return {r1, d, kUnitDamping ? Tj0 + d : Tj0 + k.damp * d, std::fabs(residual), coupling};
}

// The rest of S9TCLC for node j: its powers, and the largest rate change and
// correction, kept by selection without branches on them (a correction that
// is not a number is never small enough).
[[gnu::always_inline]] inline void after_diffusion_step(std::int32_t j, double r0, const DiffusionStep& step,
                                                        double* t3, double* t4, const SweepConstants& k,
                                                        IterationLargest& largest) {
  const double Ta = step.T + k.TABS;
  const double cube = Ta * Ta * Ta;
  t3[j - 1] = cube;
  t4[j - 1] = cube * Ta;
  const double rate_change = k.dt * std::fabs(step.r1 - r0);
  const bool larger_rate = rate_change > largest.DTROCC;
  largest.DTROCC = larger_rate ? rate_change : largest.DTROCC;
  largest.NDTROC = larger_rate ? j : largest.NDTROC;
  const double correction = std::fabs(step.d);
  const bool larger_correction = exceeds(correction, largest.RELXCC);
  largest.RELXCC = larger_correction ? correction : largest.RELXCC;
  largest.NRLXCC = larger_correction ? j : largest.NRLXCC;
  largest.residual = exceeds(step.residual, largest.residual) ? step.residual : largest.residual;
  largest.coupling = exceeds(step.coupling, largest.coupling) ? step.coupling : largest.coupling;
  const double magnitude = std::fabs(Ta);
  largest.hottest = magnitude > largest.hottest ? magnitude : largest.hottest;
}

// What a diffusion sweep reads and writes besides the pairs, as raw storage
// (node i at i - 1). The heat load is the sum of the five loads in the order
// of heat_load.
struct SweepArrays {
  double *T, *t3, *t4;
  const double *rate0, *Tstart, *C, *QA, *QE, *QI, *QR, *QS;
  SweepArrays(const ThermalNetwork& net, const CrankNicolsonWork& w, Slice1<double> T_)
      : T(T_.data()),
        t3(w.t3.data()),
        t4(w.t4.data()),
        rate0(w.rate0.data()),
        Tstart(w.Tstart.data()),
        C(net.C.data()),
        QA(net.QA.data()),
        QE(net.QE.data()),
        QI(net.QI.data()),
        QR(net.QR.data()),
        QS(net.QS.data()) {}
  double Q(std::int32_t j0) const { return QA[j0] + QE[j0] + QI[j0] + QR[j0] + QS[j0]; }
};

// S9TCLC for the diffusion nodes n, n + 1, ... (positions in the list of
// diffusion nodes, from 0) in order, until one ends above the temperature
// limit: returns its position (count when none does). A pair whose partner
// is the node updated just before reads that node's new temperature from the
// register that holds it rather than from memory, where it has only just
// been stored. The views and constants come by value: stores to the
// temperatures then cannot change them, and they stay in registers.
template <bool kUnitDamping>
[[gnu::noinline]] std::int64_t update_diffusion_nodes(const std::int32_t* nodes, std::int64_t n, std::int64_t count,
                                                      const NodePairs* at, const PairValues v, const SweepArrays a,
                                                      const SweepConstants k, IterationLargest& largest_out) {
  IterationLargest largest = largest_out;
  double* const T = a.T;
  std::int32_t last0 = -1;
  double Tlast = 0.0;
  for (; n < count; ++n) {
    const std::int32_t j0 = nodes[n] - 1;
    const NodeSums s = sums_of(v, at[j0], at[j0 + 1].first, a.t4, k,
                               [&](std::int32_t p) { return p == last0 ? Tlast : T[p]; });
    const double r0 = a.rate0[j0];
    const DiffusionStep step = diffusion_step<kUnitDamping>(a.C[j0], a.Q(j0), T[j0], r0, a.t3[j0], a.Tstart[j0], s, k);
    T[j0] = step.T;
    after_diffusion_step(j0 + 1, r0, step, a.t3, a.t4, k, largest);
    last0 = j0;
    Tlast = step.T;
    if (magnitude_exceeds(step.T, kLimit)) [[unlikely]] break;
  }
  largest_out = largest;
  return n;
}

// S9TCLC for every diffusion node in index order. A node above the limit
// has PRTWAR print its warning, with the largest values so far stored, and
// the sweep goes on with the next node.
template <bool kUnitDamping>
void diffusion_sweep_with(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T,
                          std::int32_t& over_limit) {
  const SweepConstants k;
  IterationLargest largest;
  const PairValues v(net, w);
  const SweepArrays a(net, w, T);
  const std::int32_t* nodes = w.diffusion_nodes.data();
  const NodePairs* at = w.lists->node.data();
  for (std::int64_t n = 0; n < w.diffusion_count; ++n) {
    n = update_diffusion_nodes<kUnitDamping>(nodes, n, w.diffusion_count, at, v, a, k, largest);
    if (n == w.diffusion_count) break;
    largest.store();
    if (w.limit.stops()) PRTWAR(nodes[n]);
    over_limit = nodes[n];
  }
  largest.store();
  w.remaining_error = largest.residual;
  w.coupling = largest.coupling;
  w.hottest = largest.hottest;
}

void diffusion_sweep(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T, std::int32_t& over_limit) {
  if (dampt() == 1.0) {
    diffusion_sweep_with<true>(net, w, T, over_limit);
  } else {
    diffusion_sweep_with<false>(net, w, T, over_limit);
  }
}

// One row's sums for the residual bound, over node i0's active pairs at the
// temperatures T with fourth powers taken afresh: G, GTabs, R and RT4 as in
// sums_of (R and RT4 with STEFAN), the magnitudes of the GTabs terms, the
// weighted partners' derivatives sum (g + 4 STEFAN gr |X + margin|^3) v of
// the row, and the number of pairs.
struct WeightedSums {
  NodeSums sums;
  double GTabs_magnitude = 0.0, coupled = 0.0;
  std::int32_t terms = 0;
};
WeightedSums weighted_sums(const PairValues& v, NodePairs at, std::int32_t end, const double* T, const double* weight,
                           const SweepConstants& k, double margin) {
  WeightedSums w;
  const ActivePair* pairs = v.pairs;
  const auto linear = [&](const double* values, std::int32_t from, std::int32_t to) {
    for (std::int32_t e = from; e < to; ++e) {
      const double g = values[pairs[e].conductor];
      const std::int32_t p = pairs[e].partner;
      const double Ta = T[p] + k.TABS;
      w.sums.G += g;
      w.sums.GTabs += g * Ta;
      w.GTabs_magnitude += std::fabs(g * Ta);
      w.coupled += g * weight[p];
    }
  };
  linear(v.GL, at.first, at.gf);
  double radiative = 0.0;
  for (std::int32_t e = at.gr; e < end; ++e) {
    const double g = v.GR[pairs[e].conductor];
    const std::int32_t p = pairs[e].partner;
    const double Ta = T[p] + k.TABS;
    const double square = Ta * Ta;
    w.sums.R += g;
    w.sums.RT4 += g * square * square;
    radiative += g * largest_cube(Ta, margin) * weight[p];
  }
  linear(v.GF, at.gf, at.gr);
  w.sums.R *= k.STEFAN;
  w.sums.RT4 *= k.STEFAN;
  w.coupled += 4.0 * k.STEFAN * radiative;
  w.terms = end - at.first;
  return w;
}

// The residual bound (ResidualBound) at the end of an iteration, the
// weights from the changes since pass_start, raised up to `lifts` times
// where they do not hold; infinite where it does not hold.
double residual_bound(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T, int lifts) {
  const SweepConstants k;
  const double margin = k.RELXCA;
  constexpr double kInfinite = std::numeric_limits<double>::infinity();
  if (!(margin > 0.0) || !(margin < kInfinite)) return kInfinite;
  SweepLists& L = *w.lists;
  const std::int32_t N = net.N;
  const double* Tp = T.data();
  const double* P = L.pass_start.data();
  double* weight = L.weight.data();
  const std::int32_t* classes[2] = {w.diffusion_nodes.data(), w.arithmetic_nodes.data()};
  const std::int64_t counts[2] = {w.diffusion_count, w.arithmetic_count};
  double largest = 0.0;
  for (int c = 0; c < 2; ++c) {
    for (std::int64_t n = 0; n < counts[c]; ++n) {
      const std::int32_t i0 = classes[c][n] - 1;
      const double change = std::fabs(Tp[i0] - P[i0]);
      if (!(change < kInfinite)) return kInfinite;
      largest = change > largest ? change : largest;
    }
  }
  // Each node's weight: its change and the floor for the nodes of the two
  // classes (the status-D nodes), 0 for the others.
  const double floor = largest > 0.0 ? kWeightFloor * largest : 1.0;
  largest += floor;
  const Text<1>* status = net.status.data();
  const auto weigh = [&](std::int32_t i0) {
    weight[i0] = status[i0][0] == 'D' ? std::fabs(Tp[i0] - P[i0]) + floor : 0.0;
  };
  constexpr double eps = std::numeric_limits<double>::epsilon();
  const PairValues v(net, w);
  const NodePairs* at = L.node.data();
  const SweepArrays a(net, w, T);
  // Row n of class c (0 diffusion, 1 arithmetic): its test added to bound
  // (lift false), or its weight raised (lift true).
  const auto row = [&](int c, std::int64_t n, bool lift, ResidualBound& bound) {
    const std::int32_t j0 = classes[c][n] - 1;
    const WeightedSums s = weighted_sums(v, at[j0], at[j0 + 1].first, Tp, weight, k, margin);
    const double X = Tp[j0] + k.TABS, Q = a.Q(j0);
    const double loss = X * (s.sums.G + s.sums.R * X * X * X);
    const double scale = (s.terms + 8) * eps;
    double residual, magnitude, own, coupled;
    if (c == 0) {
      // Diffusion rows in K: 0.5 dt (r0 + r1) + T0 - T, r1 = (Q + GTabs +
      // RT4 - X (G + R X^3)) / C; the row's own derivative 1 + dt (G + 4 R
      // X^3) / 2C.
      const double C = a.C[j0], r0 = a.rate0[j0], T0 = a.Tstart[j0];
      const double r1 = (Q + s.sums.GTabs + s.sums.RT4 - loss) / C;
      residual = 0.5 * (r0 + r1) * k.dt + T0 - Tp[j0];
      magnitude =
          std::fabs(T0) + std::fabs(Tp[j0]) +
          0.5 * k.dt * (std::fabs(r0) + (std::fabs(Q) + s.GTabs_magnitude + s.sums.RT4 + std::fabs(loss)) / std::fabs(C));
      const double half = 0.5 * k.dt / C;
      own = (1.0 + half * (s.sums.G + 4.0 * s.sums.R * least_cube(X, margin))) * weight[j0];
      coupled = half * s.coupled;
    } else {
      // Arithmetic rows in W: Q + GTabs + RT4 - X (G + R X^3).
      residual = Q + s.sums.GTabs + s.sums.RT4 - loss;
      magnitude = std::fabs(Q) + s.GTabs_magnitude + s.sums.RT4 + std::fabs(loss);
      own = (s.sums.G + 4.0 * s.sums.R * least_cube(X, margin)) * weight[j0];
      coupled = s.coupled;
    }
    const double jvr = scale * (std::fabs(own) + std::fabs(coupled));
    if (lift) {
      weight[j0] = ResidualBound::lifted(weight[j0], residual, scale * magnitude, own, coupled, jvr);
      largest = weight[j0] > largest ? weight[j0] : largest;
    } else {
      bound.add(residual, scale * magnitude, own - coupled, jvr);
    }
  };
  // Every row's test (lift false), or every row's weight raised (lift true).
  // The test is the largest ratio of any row, whatever their order: the row
  // that broke it last time goes first, and the first row that breaks it
  // ends the test, so that a bound that does not hold costs a row or a few.
  const bool hint = L.breaking_class >= 0 && L.breaking_row < counts[L.breaking_class];
  const auto rows = [&](bool lift) {
    ResidualBound bound(margin);
    if (!lift && hint) {
      row(L.breaking_class, L.breaking_row, false, bound);
      if (bound.beyond(largest)) return kInfinite;
    }
    for (int c = 0; c < 2; ++c) {
      for (std::int64_t n = 0; n < counts[c]; ++n) {
        row(c, n, lift, bound);
        if (!lift && bound.beyond(largest)) {
          L.breaking_class = c;
          L.breaking_row = n;
          return kInfinite;
        }
      }
    }
    return bound.bound(largest);
  };
  if (hint && lifts == 0) {
    // Where the row that broke the test last time breaks it again, the
    // weights of that row and its partners are all it needs.
    const std::int32_t j0 = classes[L.breaking_class][L.breaking_row] - 1;
    weigh(j0);
    for (std::int32_t e = at[j0].first; e < at[j0 + 1].first; ++e) weigh(v.pairs[e].partner);
    ResidualBound first(margin);
    row(L.breaking_class, L.breaking_row, false, first);
    if (first.beyond(largest)) return kInfinite;
  }
  std::fill(weight, weight + N, 0.0);
  for (int c = 0; c < 2; ++c) {
    for (std::int64_t n = 0; n < counts[c]; ++n) weigh(classes[c][n] - 1);
  }
  return bound_with_lifts(rows, lifts);
}

// Whether a temperature is at half the limit or beyond, or not a number:
// one plain scan without an early exit, which the compiler vectorises.
bool near_limit(Slice1<double> T) {
  const double* t = T.data();
  const std::int64_t n = T.size();
  bool near = false;
  for (std::int64_t i = 0; i < n; ++i) near |= !(std::fabs(t[i]) <= 0.5 * kLimit);
  return near;
}
}  // namespace

void LimitWatch::prepare(Slice1<double> Tstart) {
  node_ = 0;
  if (near_ || near_limit(Tstart)) {
    action_ = Action::kStop;
  } else if (retakes_ >= kRetakes || !TransientFrame::step_may_be_rejected()) {
    action_ = Action::kStopShortest;
  } else {
    action_ = Action::kRetake;
  }
}

bool LimitWatch::reached(std::string_view driver, std::string_view text, std::int32_t node, std::int32_t number,
                         std::string_view routine) {
  if (action_ == Action::kRetake) {
    node_ = node;
    return true;
  }
  if (action_ == Action::kStop) node_message_stops(text, node, number, routine);
  node_message_stops(std::string(driver) + ": Iteration diverged (temperature > 1.0D10) at the shortest time step@",
                     node, number, routine);
}

bool LimitWatch::unconverged(std::string_view driver, std::int32_t below_absolute_zero, std::int32_t node,
                             std::int32_t number, std::string_view routine) {
  if (action_ == Action::kRetake) {
    node_ = below_absolute_zero != 0 ? below_absolute_zero : node;
    shortened_ = true;
    return true;
  }
  if (below_absolute_zero != 0) below_absolute_zero_stops(driver, below_absolute_zero, routine);
  node_message_stops(std::string(driver) + ": Solution failed to converge at the shortest time step@", node, number,
                     routine);
}

double LimitWatch::grown(double dt, double candidate) {
  const double stood = stood_;
  stood_ = dt;
  if (shortened_ && below_zero_ && stood > 0.0) {
    // Back at once to twice the step that stood before the one taken again
    // below absolute zero: its wall lay with the state it started from, and
    // the step taken since may well be many halvings shorter.
    ceiling_ = std::max(2.0 * dt, 2.0 * stood);
  } else if (shortened_) {
    ceiling_ = 2.0 * dt;
  } else if (ceiling_ < std::numeric_limits<double>::infinity()) {
    ceiling_ *= 2.0;
  }
  shortened_ = false;
  below_zero_ = false;
  if (!(candidate > ceiling_)) {
    ceiling_ = std::numeric_limits<double>::infinity();
    return candidate;
  }
  return ceiling_;
}

void LimitWatch::observe(Slice1<double> T) { near_ = near_ || near_limit(T); }

void LimitWatch::retake(TransientFrame& frame) {
  node_ = 0;
  ++retakes_;
  frame.reject_step(0.5 * GLOR.DTIMEU);
}

double radiating_balance(double a, double G, double R) {
  if (!(a > 0.0)) return a == 0.0 ? 0.0 : a / G;
  const double by_g = a / G, by_r = std::sqrt(std::sqrt(a / R));
  double X = by_g < by_r ? by_g : by_r;
  // From above the root every step is positive until rounding ends the fall.
  for (std::int32_t pass = 0; pass < 100; ++pass) {
    const double X3 = X * X * X;
    const double step = (G * X + R * X3 * X - a) / (G + 4.0 * R * X3);
    if (!(step > 0.0) || !(X - step < X)) break;
    X -= step;
  }
  return X;
}

SweepLists::SweepLists(const ThermalNetwork& net)
    : ActivePairLists(net),
      grold(net.GR.size()),
      t3(net.N),
      t4(net.N),
      diffusion_nodes(std::max<std::int32_t>(1, net.N)),
      arithmetic_nodes(std::max<std::int32_t>(1, net.N)),
      boundary_nodes(std::max<std::int32_t>(1, net.N)),
      pass_start(net.N),
      weight(net.N),
      last_move(net.N),
      start_flow(net.N),
      start_flow_rounding(net.N),
      group_v(net.N),
      group_rhs(net.N),
      group_diagonal(net.N),
      group_row(net.N) {
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) grold(k) = net.GR(k);
}

void CrankNicolsonWork::attach(SweepLists& store) {
  lists = &store;
  t3 = store.t3.all();
  t4 = store.t4.all();
  grold = store.grold.all();
  diffusion_nodes = store.diffusion_nodes.all();
  arithmetic_nodes = store.arithmetic_nodes.all();
  boundary_nodes = store.boundary_nodes.all();
}

// A node without capacitance stays arithmetic also under a negative ARITH.
void CrankNicolsonWork::classify(const ThermalNetwork& net) {
  const double limit = GLOR.DTIMEU * arith();
  const Text<1>* status = net.status.data();
  const double* C = net.C.data();
  const double* t = tau.data();
  std::int32_t* d = diffusion_nodes.data();
  std::int32_t* a = arithmetic_nodes.data();
  std::int32_t* b = boundary_nodes.data();
  std::int64_t nd = 0, na = 0, nb = 0;
  for (std::int32_t i0 = 0; i0 < net.N; ++i0) {
    const char s = status[i0][0];
    if (s == 'D' && t[i0] > limit && !SMINRL(C[i0])) {
      d[nd++] = i0 + 1;
    } else if (s == 'D') {
      a[na++] = i0 + 1;
    } else if (s == 'B') {
      b[nb++] = i0 + 1;
    }
  }
  diffusion_count = nd;
  arithmetic_count = na;
  boundary_count = nb;
}

void S9LOP1(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const double dt = GLOR.DTIMEU;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  const double limit = dt * arith();
  refresh_lists(net, w);
  if (N > 0) std::memcpy(w.Tstart.data(), T.data(), static_cast<std::size_t>(N) * sizeof(double));
  const SweepLists& L = *w.lists;
  const PairValues v(net, w);
  const SweepArrays a(net, w, T);
  const ActivePair* pairs = v.pairs;
  const NodePairs* at = L.node.data();
  const Text<1>* status = net.status.data();
  double* rate0 = w.rate0.data();
  const double* Ts = w.Tstart.data();
  double* tau = w.tau.data();
  double* start_flow = w.lists->start_flow.data();
  double* start_flow_rounding = w.lists->start_flow_rounding.data();
  std::int32_t* diffusion = w.diffusion_nodes.data();
  std::int32_t* arithmetic = w.arithmetic_nodes.data();
  std::int32_t* boundary = w.boundary_nodes.data();
  std::int64_t nd = 0, na = 0, nb = 0;
  double CSGMIN = SRLMAX();
  std::int32_t NCSGMN = GLOI.NCSGMN;
  // Every sum is taken at the start temperatures, not at the estimates of the
  // nodes before: the start rates are then the rates of the start state, which
  // keeps the trapezoidal rule second order for coupled nodes. The sums are
  // those of S4GSUM: GR linearised, then GL and GF.
  for (std::int32_t i0 = 0; i0 < N; ++i0) {
    double sumG = 0.0, sumGT = 0.0;
    // The start flow summed term by term, each conductance times the
    // difference of the two temperatures, and the magnitude of its terms.
    double flow = 0.0, magnitude = 0.0;
    const double Ti = Ts[i0] + TABS;
    const std::int32_t first = at[i0].first, gf = at[i0].gf, gr = at[i0].gr, end = at[i0 + 1].first;
    const auto add = [&](double g, double Tp) {
      sumG += g;
      sumGT += g * Tp;
      const double term = g * (Tp - Ts[i0]);
      flow += term;
      magnitude += std::fabs(term);
    };
    for (std::int32_t e = gr; e < end; ++e) {
      const double Tp = Ts[pairs[e].partner];
      const double Tj = Tp + TABS;
      add((Ti + Tj) * (Ti * Ti + Tj * Tj) * v.GR[pairs[e].conductor] * STEFAN, Tp);
    }
    for (std::int32_t e = first; e < gf; ++e) add(v.GL[pairs[e].conductor], Ts[pairs[e].partner] + 0.0);
    for (std::int32_t e = gf; e < gr; ++e) add(v.GF[pairs[e].conductor], Ts[pairs[e].partner] + 0.0);
    const double C = a.C[i0];
    double node_tau;
    if (SMINRL(C)) {
      node_tau = 0.0;
    } else if (SMINRL(sumG)) {
      node_tau = SRLMAX();
    } else {
      node_tau = C / sumG;
      if (node_tau < CSGMIN) {
        CSGMIN = node_tau;
        NCSGMN = i0 + 1;
      }
    }
    tau[i0] = node_tau;
    // The classes of classify, fixed here as the nodes pass.
    const char s = status[i0][0];
    double Ti0 = Ts[i0];
    const double Q = a.Q(i0);
    start_flow[i0] = Q + flow;
    start_flow_rounding[i0] = static_cast<double>(end - first + 8) * std::numeric_limits<double>::epsilon() *
                              (std::fabs(Q) + magnitude);
    if (s == 'D' && node_tau > limit && !SMINRL(C)) {
      diffusion[nd++] = i0 + 1;
      Ti0 = (C / dt * Ts[i0] + Q + sumGT) / (C / dt + sumG);
      a.T[i0] = Ti0;
      rate0[i0] = (sumGT + Q - sumG * Ts[i0]) / C;
      if (exceeds(Ti0, kLimit)) {
        GLOR.CSGMIN = CSGMIN;
        GLOI.NCSGMN = NCSGMN;
        if (w.limit.reached(kDriver, limit_text(), i0 + 1, 1, "S9Lop1")) return;
      }
    } else {
      rate0[i0] = 0.0;
      if (s == 'D') {
        arithmetic[na++] = i0 + 1;
      } else if (s == 'B') {
        boundary[nb++] = i0 + 1;
      }
    }
    const double Ta = Ti0 + TABS;
    const double cube = Ta * Ta * Ta;
    a.t3[i0] = cube;
    a.t4[i0] = cube * Ta;
  }
  w.diffusion_count = nd;
  w.arithmetic_count = na;
  w.boundary_count = nb;
  GLOR.CSGMIN = CSGMIN;
  GLOI.NCSGMN = NCSGMN;
  S9ARTH(net, w, T);
}

double remaining_error(double change, double coupling, double residual, double damping, double hottest,
                       bool with_rounding) {
  const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * hottest;
  const double moved = with_rounding ? change + rounding : change > rounding ? change - rounding : 0.0;
  const double left = residual + (with_rounding ? 1.0 : -1.0) * (1.0 + coupling) * rounding;
  const double bound = coupling * moved + std::fabs(1.0 - damping) * (left > 0.0 ? left : 0.0);
  if (!std::isfinite(change) || !std::isfinite(bound)) return std::numeric_limits<double>::infinity();
  return change > bound ? change : bound;
}

double settled_tail(double move, double before, double rounding) {
  if (!(std::fabs(move) > rounding)) return 0.0;
  const double size = std::fabs(move) + rounding;
  const double r = size / (std::fabs(before) - rounding);
  if (!(std::fabs(before) > rounding) || !(r < 1.0)) return std::numeric_limits<double>::infinity();
  return 2.0 * size * r / (1.0 - r);
}

void S9NEWT(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  std::int32_t k = 0;
  bool moves_comparable = false;
  // Whether the attempt's passes stalled at rounding, or that left a node
  // below absolute zero, were measured jointly.
  bool measured_at_rounding = false, measured_below_zero = false;
  w.unconverged = false;
  LoopGuard guard("S9NewT");
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    ++k;
    if (k <= 2 || MTDTST(2)) {
      V10001();
      if (update_status_masks(net, w.masks)) w.lists->retake = true;
      refresh_lists(net, w);
      w.classify(net);
      for (std::int64_t b = 1; b <= w.boundary_count; ++b) {
        const std::int32_t i = w.boundary_nodes(b);
        set_powers(w, i, T(i));
      }
    }
    GLOR.RELXCC = 0.0;
    GLOR.DTROCC = 0.0;
    w.remaining_error = 0.0;
    w.coupling = 0.0;
    w.hottest = 0.0;
    std::int32_t over_limit = 0;
    if (N > 0) std::memcpy(w.lists->pass_start.data(), T.data(), static_cast<std::size_t>(N) * sizeof(double));
    diffusion_sweep(net, w, T, over_limit);
    if (over_limit != 0 && !w.limit.stops()) {
      w.limit.reached(kDriver, limit_text(), over_limit, 1, "S9NewT");
      return;
    }
    S9ARTH(net, w, T);
    if (w.limit.node() != 0) return;
    // The distance to the step's solution, not the last change: a node held
    // by conductors much larger than C / dt moves little per pass while its
    // balance is still far off. The coupling bound first; where it is not
    // within RELXCA, the residual bound may be. It never puts the error
    // below RELXCC, so it is formed only where RELXCC itself is within.
    const double largest_residual = w.remaining_error;
    w.remaining_error = remaining_error(GLOR.RELXCC, w.coupling, largest_residual, dampt(), w.hottest);
    // The same with changes and residuals within the rounding of the update
    // read as none: all that passes stalled at rounding can show.
    const double shown =
        std::fmax(remaining_error(GLOR.RELXCC, w.coupling, largest_residual, dampt(), w.hottest, false),
                  w.arithmetic_residual);
    if (!converged(w.remaining_error, GLOR.RELXCA) && over_limit == 0 && !(GLOR.RELXCC > GLOR.RELXCA)) {
      const double by_residuals = residual_bound(net, w, T, lifts_weights(k, GLOI.LOOPCT >= GLOI.NLOOP) ? kWeightLifts : 0);
      if (by_residuals < w.remaining_error) w.remaining_error = std::fmax(by_residuals, GLOR.RELXCC);
    }
    // An arithmetic node is converged only where its own balance is, and
    // the arithmetic nodes only where they are near the balance they reach
    // together.
    if (!(w.arithmetic_residual <= w.remaining_error)) w.remaining_error = w.arithmetic_residual;
    if (converged(w.remaining_error, GLOR.RELXCA) && over_limit == 0 && w.arithmetic_count > 0) {
      w.remaining_error = with_arithmetic_distance(w.remaining_error, arithmetic_distance(net, w, T), w.coupling);
    }

    const double RELXCA = GLOR.RELXCA;
    // The diffusion nodes' moves in the last two passes before NLOOP, and
    // whether the pass before was followed by an extrapolation that moved
    // nodes (a change beyond RELXCA at the fourth pass).
    const bool last_pass = GLOI.LOOPCT >= GLOI.NLOOP;
    double settled = std::numeric_limits<double>::infinity(), largest_move = 0.0, rounding_move = 0.0;
    if (GLOI.LOOPCT + 1 >= GLOI.NLOOP) {
      const bool comparable = last_pass && moves_comparable;
      settled = comparable ? 0.0 : settled;
      const double* P = w.lists->pass_start.data();
      double largest_change = 0.0;
      for (std::int32_t i = 1; i <= N; ++i) {
        const double change = std::fabs(T(i) - P[i - 1]);
        if (!(change <= largest_change)) largest_change = change;
      }
      for (std::int64_t n = 1; n <= w.diffusion_count; ++n) {
        const std::int32_t i = w.diffusion_nodes(n);
        const double move = T(i) - P[i - 1];
        const double rounding = 4.0 * std::numeric_limits<double>::epsilon() * std::fabs(T(i) + GLOR.TABS);
        if (comparable) {
          const double t = settled_tail(move, w.lists->last_move(i), 64.0 * rounding);
          if (!(t <= settled)) settled = t;
        }
        if (!(std::fabs(move) <= largest_move)) largest_move = std::fabs(move);
        if (rounding > rounding_move) rounding_move = rounding;
        w.lists->last_move(i) = move;
      }
      moves_comparable = !(k % 4 == 0 && !(largest_change <= RELXCA));
    }
    const double remaining = w.remaining_error;
    const bool measured_jointly = w.joint != nullptr && RELXCA < kUnlimited;
    // Passes whose bound is within RELXCA only where the rounding of their
    // update reads as none: a node tied far beyond its capacitance may
    // still be its coupling times that rounding from its solution (1.4
    // RELXCA under GL 1e10 at RELXCA 1e-4), or be at it. Measured jointly
    // once an attempt.
    const bool at_rounding = !converged(remaining, RELXCA) && over_limit == 0 && measured_jointly &&
                             !measured_at_rounding && converged(shown, RELXCA);
    // Passes that have left a node below absolute zero (beyond the frame's
    // slack) by their eighth: measured jointly once an attempt, and where
    // the step's balances lie below absolute zero as well the attempt ends
    // there, to be taken again shorter as at NLOOP. Run on to NLOOP, each
    // such attempt took 500 passes, a node cooling onto 0 K halved its
    // steps 16 times over, and the run took 3 to 10 times as long.
    const bool below_zero = !converged(remaining, RELXCA) && over_limit == 0 && measured_jointly &&
                            !measured_below_zero && !last_pass && !at_rounding && k >= kBelowZeroPasses &&
                            node_below_absolute_zero(T) != 0;
    // What the passes alone showed, as the tail of their moves or as
    // rounding: they stand where the joint measure fails, the tail only
    // where no node's own balance is further off than RELXCA. A node tied
    // far beyond its capacitance moves by a part in 1e5 a pass: the tail of
    // its moves read 1e-11 K where its balance was 1.4e-9 K off, and beside
    // a node whose balance lay below absolute zero (which fails the joint
    // measure) steps were kept 14 RELXCA off their solution with exit 0.
    const auto shown_within = [&] {
      if (at_rounding) {
        // Only passes that have stalled at that rounding: where their last
        // change is still several times it, they close in on the solution
        // and the rounding read as none is a real part of their distance
        // (a pair tied 21 times beyond its capacitance moving 1e-11 K a pass
        // at 1000 K read 0.96 RELXCA where it was 1.05 RELXCA off).
        if (GLOR.RELXCC > kStalled * 4.0 * std::numeric_limits<double>::epsilon() * w.hottest) return false;
        const double group = w.arithmetic_count > 0 ? arithmetic_distance(net, w, T) : 0.0;
        w.remaining_error = std::fmax(shown, group);
        return converged(w.remaining_error, RELXCA);
      }
      const double tail =
          std::fmax(std::fmax(std::fmax(settled, GLOR.RELXCC), w.arithmetic_residual), largest_residual);
      if (!(largest_move > rounding_move) || !converged(tail, RELXCA) ||
          !converged(w.arithmetic_count > 0 ? arithmetic_distance(net, w, T) : 0.0, RELXCA)) {
        return false;
      }
      w.remaining_error = tail;
      return true;
    };
    bool done = true;
    if (converged(remaining, RELXCA)) {
      // the attempt has converged
    } else if ((last_pass || at_rounding || below_zero) && over_limit == 0 && measured_jointly) {
      // The step's distance from its solution, its balances measured
      // jointly, decides: within RELXCA the state stands, without a
      // FAILURE; further off the balances are solved jointly (where RELXCA
      // is below what their rounding allows, a WARNING once a run). Where
      // the joint measure fails, the passes' state stands where they
      // showed it within RELXCA as before; otherwise, at NLOOP, the attempt
      // is no state of the model. The tail of the passes' moves alone does
      // not judge a step the joint measure can: its ratio of two moves reads
      // rounding where a node tied far beyond its capacitance moves by a
      // part in 1e8 a pass (kept 142 x RELXCA off without a word).
      measured_at_rounding = measured_at_rounding || at_rounding;
      measured_below_zero = measured_below_zero || below_zero;
      const JointStepResult joint = solve_step_jointly(net, w, T);
      if (joint.outcome == JointOutcome::kRounded) w.joint->rounded(kDriver, joint, 3, "S9NewT");
      if (joint.outcome == JointOutcome::kFailed && !shown_within()) {
        if (last_pass || (below_zero && joint.below_absolute_zero != 0)) {
          w.unconverged = true;
          // Balances that lie below absolute zero from passes that left a
          // node there: S9TIME takes the step again as one that leaves a
          // node below absolute zero.
          if (joint.below_absolute_zero == 0 || node_below_absolute_zero(T) == 0) {
            w.limit.unconverged(kDriver, joint.below_absolute_zero, GLOI.NRLXCC, 2, "S9NewT");
          } else {
            w.limit.below_absolute_zero();
          }
        } else {
          S9EXTR(4, 1, k, N, RELXCA, w.newton_a, w.newton_b, T);
          if (k % 4 == 0) refresh_powers(w, T);
          done = false;
        }
      }
      if (w.limit.node() != 0) return;
    } else if (last_pass && over_limit == 0 && shown_within()) {
      // Without the joint measure the tail of the passes' moves judges.
    } else if (last_pass) {
      w.unconverged = true;
    } else if (GLOR.RELXCC < 10.0 * RELXCA && GLOR.DTROCC > dtroca()) {
      // close enough: the step is judged by its rate of change (and, kept
      // at DTMIN, counted for RELXCA by its remaining error)
    } else {
      S9EXTR(4, 1, k, N, RELXCA, w.newton_a, w.newton_b, T);
      if (k % 4 == 0) refresh_powers(w, T);
      done = false;
    }
    if (over_limit != 0) w.limit.reached(kDriver, limit_text(), over_limit, 1, "S9NewT");
    if (done) return;
  }
}

void S9TCLC(const ThermalNetwork& net, CrankNicolsonWork& w, std::int32_t j, const NodeSums& sums, Slice1<double> T,
            std::int32_t& over_limit) {
  const SweepConstants k;
  IterationLargest largest;
  const double r0 = w.rate0(j);
  const DiffusionStep step = diffusion_step<false>(net.C(j), net.heat_load(j), T(j), r0, w.t3(j), w.Tstart(j), sums, k);
  T(j) = step.T;
  after_diffusion_step(j, r0, step, w.t3.data(), w.t4.data(), k, largest);
  largest.store();
  if (exceeds(largest.residual, w.remaining_error)) w.remaining_error = largest.residual;
  if (exceeds(largest.coupling, w.coupling)) w.coupling = largest.coupling;
  if (largest.hottest > w.hottest) w.hottest = largest.hottest;
  if (magnitude_exceeds(step.T, kLimit)) {
    if (w.limit.stops()) PRTWAR(j);
    over_limit = j;
  }
}

void S9ARTH(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const SweepConstants k;
  const double RELXCA = k.RELXCA;
  const double dt = k.dt;
  w.arithmetic_residual = 0.0;
  // Without arithmetic nodes a sweep finds nothing: the sweeps end at once
  // unless RELXCA is negative, and RELXCC changes only when it is negative.
  if (w.arithmetic_count == 0 && !(0.0 > RELXCA) && !(GLOR.RELXCC < 0.0)) return;
  // Only the arithmetic nodes are swept: every other node's last change
  // would be set to 0 at its first visit and never read.
  for (std::int32_t i = 1; i <= N; ++i) w.before_sweeps(i) = T(i);
  for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) w.last_change(w.arithmetic_nodes(n)) = 1.0 + RELXCA;
  std::int32_t m = 0;
  double largest = 0.0;
  bool extrapolated = false;
  const PairValues v(net, w);
  LoopGuard guard("S9Arth");
  do {
    guard.tick();
    ++m;
    largest = 0.0;
    for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) {
      const std::int32_t j = w.arithmetic_nodes(n);
      if (!(w.last_change(j) > RELXCA)) {
        w.last_change(j) = 0.0;
        continue;
      }
      const double S = balance_correction(node_sums(v, *w.lists, j - 1, T.data(), k), net.heat_load(j), T(j));
      T(j) = T(j) + k.damp * S;
      set_powers(w, j, T(j));
      w.rate0(j) = (T(j) - w.Tstart(j)) / dt;
      w.last_change(j) = std::fabs(S);
      if (std::fabs(S) > largest) largest = std::fabs(S);
      if (exceeds(T(j), kLimit) && w.limit.reached(kDriver, limit_text(), j, 1, "S9Arth")) return;
    }
    if (largest > RELXCA) {
      S9EXTR(4, 1, m, N, RELXCA, w.sweep_a, w.sweep_b, T);
      if (m % 4 == 0) refresh_powers(w, T);
      if (m % 4 == 0) extrapolated = true;
    }
  } while (largest > RELXCA && m < GLOI.NLOOP);
  if (!settle_block(net, w, T)) return;
  // Each node's distance from its own balance at the end: a node that left
  // the sweeps early has moved with its neighbours since, and one that the
  // sweeps did not bring to its balance within NLOOP is as far as this.
  double residual = 0.0;
  for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) {
    const std::int32_t j = w.arithmetic_nodes(n);
    const double S = std::fabs(balance_correction(node_sums(v, *w.lists, j - 1, T.data(), k), net.heat_load(j), T(j)));
    if (exceeds(S, residual)) residual = S;
  }
  w.arithmetic_residual = residual;
  // Without an extrapolation only the arithmetic nodes moved; the others'
  // change of 0 (or not a number) never passes a RELXCC of 0 or more.
  const bool every_node = extrapolated || GLOR.RELXCC < 0.0;
  const std::int64_t count = every_node ? N : w.arithmetic_count;
  for (std::int64_t n = 1; n <= count; ++n) {
    const std::int32_t i = every_node ? static_cast<std::int32_t>(n) : w.arithmetic_nodes(n);
    const double change = std::fabs(T(i) - w.before_sweeps(i));
    if (change > GLOR.RELXCC) {
      GLOR.RELXCC = change;
      GLOI.NRLXCC = i;
    }
  }
}

void S9EXTR(std::int32_t P, std::int32_t q, std::int32_t k, std::int32_t N, double threshold, Slice1<double> A,
            Slice1<double> B, Slice1<double> T) {
  const std::int32_t r = k % P;
  if (r == P - 2 * q) {
    for (std::int32_t i = 1; i <= N; ++i) A(i) = T(i);
  } else if (r == P - q) {
    for (std::int32_t i = 1; i <= N; ++i) B(i) = T(i);
  } else if (r == 0) {
    for (std::int32_t i = 1; i <= N; ++i) {
      const double c = T(i) - B(i);
      const double d = B(i) - A(i);
      if (!(std::fabs(c) > threshold) || !(std::fabs(d) >= 1.0e-37)) continue;
      if (c / d >= 1.0) {
        T(i) = T(i) + 10.0 * c;
      } else if (d * c > 0.0) {
        const double e = (A(i) * T(i) - B(i) * B(i)) / (A(i) + T(i) - 2.0 * B(i));
        T(i) = 10.0 * std::fabs(c) > std::fabs(e - T(i)) ? e : T(i) + 10.0 * c;
      }
    }
  }
}

void take_step_again(TransientFrame& frame, CrankNicolsonWork& w, Slice1<double> T) {
  for (std::int64_t i = 1; i <= w.Tstart.size(); ++i) {
    T(i) = w.Tstart(i);
    set_powers(w, static_cast<std::int32_t>(i), T(i));
  }
  w.limit.retake(frame);
}

bool S9TIME(TransientFrame& frame, CrankNicolsonWork& w, double largest_change, ExceedanceCounts& counts,
            Slice1<double> T) {
  const double DTPMAX = dtpmax();
  const double DTROCA = dtroca();
  const double dt = GLOR.DTIMEU;
  const double DTROCC = GLOR.DTROCC;
  const bool relxca_missed = exceeds(GLOR.RELXCC, GLOR.RELXCA) || exceeds(w.remaining_error, GLOR.RELXCA);

  // A broken criterion rejects the step unless it is already the smallest.
  const bool at_smallest = !TransientFrame::step_may_be_rejected();
  const bool change_broken = exceeds(largest_change, DTPMAX);
  const bool rate_broken = exceeds(DTROCC, DTROCA);
  bool accept = true;
  if (change_broken) {
    if (at_smallest) {
      ++counts.dtpmax;
    } else {
      accept = false;
    }
  }
  if (rate_broken) {
    if (at_smallest) {
      ++counts.dtroca;
    } else {
      accept = false;
    }
  }

  // From 1e10 up a criterion sets no bound for the next step. One that
  // rejects this step still shortens it by its own ratio (below 1, as it is
  // broken): the same step at the same length would be rejected for ever.
  const bool change_limits = DTPMAX < kUnlimited || (!accept && change_broken);
  const bool rate_limits = DTROCA < kUnlimited || (!accept && rate_broken);
  const double by_change =
      change_limits && !SMINDL(largest_change) ? DTPMAX * 0.95 * dt / largest_change : kUnlimited;
  const double by_rate = rate_limits && !SMINDL(DTROCC) ? 0.9 * dt * std::sqrt(DTROCA / DTROCC) : kUnlimited;
  double candidate = by_rate < by_change ? by_rate : by_change;
  // A ratio that is not a number (a negative criterion) shortens to nothing:
  // the frame then ends the run, naming DTPMAX, DTROCA and DTMIN.
  if (!accept && !(candidate < dt)) candidate = 0.0;

  // A step that leaves a node below absolute zero is taken again at half
  // its length from its start temperatures, or ends the run.
  if (accept && frame.retake_below_absolute_zero(T, "S9Time")) {
    frame.reject_step(0.5 * dt);
    for (std::int64_t i = 1; i <= w.Tstart.size(); ++i) {
      T(i) = w.Tstart(i);
      const double Ta = T(i) + GLOR.TABS;
      w.t3(i) = Ta * Ta * Ta;
      w.t4(i) = w.t3(i) * Ta;
    }
    return true;
  }
  if (accept) {
    if (w.unconverged) SETERX(std::string(kDriver) + ": Solution failed to converge@NLOOP exceeded", 3, 2, "S9NewT");
    if (!(candidate < kUnlimited)) candidate = GLOR.DTIMEI;
    frame.after_step(w.limit.grown(dt, candidate), Timem::kUnchanged);
    if (relxca_missed) ++counts.relxca;
    return false;
  }
  frame.reject_step(candidate);
  const double f = GLOR.DTIMEU / dt;
  for (std::int64_t i = 1; i <= w.Tstart.size(); ++i) T(i) = w.Tstart(i) * (1.0 - f) + f * T(i);
  refresh_powers(w, T);
  return true;
}

}  // namespace tna
