// The Crank-Nicolson step kernels: first pass, Newton iterations of the
// diffusion nodes, sweeps of the arithmetic nodes, extrapolation and the
// judgement of the step.
#include "thermal/crank_nicolson_kernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "output/solution_reports.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

constexpr std::string_view kDriver = "SLCRNC";
constexpr double kLimit = 1.0e10;      // the temperature limit
constexpr double kUnlimited = 1.0e10;  // a criterion or step candidate that does not limit

// Optional constants read without a definedness test.
double arith() { return defined_or(GLOR.ARITH, 0.0); }
double dampt() { return defined_or(GLOR.DAMPT, 1.0); }
double dtpmax() { return defined_or(GLOR.DTPMAX, 1.0e38); }
double dtroca() { return defined_or(GLOR.DTROCA, 1.0e38); }

void set_powers(CrankNicolsonWork& w, std::int32_t i, double T) {
  const double Ta = T + GLOR.TABS;
  w.t3(i) = Ta * Ta * Ta;
  w.t4(i) = w.t3(i) * Ta;
}

// Whether two runs of words differ in any bit; when they do, `saved` takes
// the words of `now`.
template <class V>
bool differs_then_take(Slice1<V> now, Array1<V>& saved) {
  const std::size_t bytes = static_cast<std::size_t>(now.size()) * sizeof(V);
  if (bytes == 0 || std::memcmp(now.data(), saved.data(), bytes) == 0) return false;
  std::memcpy(saved.data(), now.data(), bytes);
  return true;
}

// The conductance of a pair's source as the active lists hold it.
double conduction_value(const SweepLists& L, std::int32_t source) {
  return source > 0 ? L.gl_values(source) : L.gf_values(-source);
}

// Takes the active pairs of `all` (flag of the source and node flag of the
// partner set) with their conductances.
template <class Flag, class Value>
void take_active(const SweepLists& L, std::int32_t N, const PairList& all, PairList& active, Flag&& flag,
                 Value&& value) {
  const std::int32_t* first = all.first.data();
  const std::int32_t* partner = all.partner.data();
  const std::int32_t* source = all.source.data();
  const Logical* node_flags = L.node_flags.data();
  std::int32_t* active_first = active.first.data();
  std::int32_t* active_partner = active.partner.data();
  std::int32_t* active_source = active.source.data();
  double* active_value = active.value.data();
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < N; ++i) {
    active_first[i] = n;
    for (std::int32_t e = first[i]; e < first[i + 1]; ++e) {
      if (!flag(source[e]) || node_flags[partner[e]] == 0) continue;
      active_partner[n] = partner[e];
      active_source[n] = source[e];
      active_value[n] = value(source[e]);
      ++n;
    }
  }
  active_first[N] = n;
}

// The active lists after the masks or the conductor values may have changed
// (VARIABLES1 and SLOGST have run): the GR rule of copying only changed
// values, the GL and GF values and every flag as they are now. Where no flag
// changed the lists stay and only their conductances are taken again, and
// only when a value changed.
void refresh_lists(const ThermalNetwork& net, CrankNicolsonWork& w) {
  SweepLists& L = *w.lists;
  bool flags_changed = !L.taken;
  flags_changed |= differs_then_take(w.masks.gl.slice(1, net.GL.size()), L.gl_flags);
  flags_changed |= differs_then_take(w.masks.gr.slice(1, net.GR.size()), L.gr_flags);
  flags_changed |= differs_then_take(w.masks.gf.slice(1, net.GF.size()), L.gf_flags);
  flags_changed |= differs_then_take(w.masks.node.slice(1, net.N), L.node_flags);
  bool values_changed = differs_then_take(net.GL, L.gl_values);
  values_changed |= differs_then_take(net.GF, L.gf_values);
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) {
    if (!(net.GR(k) == L.grold(k))) {
      L.grold(k) = net.GR(k);
      values_changed = true;
    }
  }
  const std::int32_t N = net.N;
  if (flags_changed) {
    const Logical* gl = L.gl_flags.data();
    const Logical* gf = L.gf_flags.data();
    const Logical* gr = L.gr_flags.data();
    take_active(
        L, N, L.conduction, L.active_conduction,
        [&](std::int32_t c) { return (c > 0 ? gl[c - 1] : gf[-c - 1]) != 0; },
        [&](std::int32_t c) { return conduction_value(L, c); });
    take_active(
        L, N, L.radiation, L.active_radiation, [&](std::int32_t c) { return gr[c - 1] != 0; },
        [&](std::int32_t c) { return L.grold(c); });
    L.taken = true;
  } else if (values_changed) {
    PairList& c = L.active_conduction;
    for (std::int32_t e = 0; e < c.first(N + 1); ++e) c.value.data()[e] = conduction_value(L, c.source.data()[e]);
    PairList& r = L.active_radiation;
    for (std::int32_t e = 0; e < r.first(N + 1); ++e) r.value.data()[e] = L.grold(r.source.data()[e]);
  }
}

// The constants a sweep reads, taken once per sweep: nothing in a sweep
// changes them.
struct SweepConstants {
  double STEFAN, TABS, dt, damp, RELXCA;
  SweepConstants()
      : STEFAN(GLOR.STEFAN), TABS(GLOR.TABS), dt(GLOR.DTIMEU), damp(dampt()), RELXCA(GLOR.RELXCA) {}
};

// Raw views of the active lists for the sweeps.
struct ActivePairs {
  const std::int32_t *c_first, *c_partner, *r_first, *r_partner;
  const double *c_value, *r_value;
  explicit ActivePairs(const SweepLists& L)
      : c_first(L.active_conduction.first.data()),
        c_partner(L.active_conduction.partner.data()),
        r_first(L.active_radiation.first.data()),
        r_partner(L.active_radiation.partner.data()),
        c_value(L.active_conduction.value.data()),
        r_value(L.active_radiation.value.data()) {}
};

// The sums of SCondSumsAbsTempGrT4 for node i (index i0 = i - 1) from the
// active lists: the same terms in the same order (GL, GR, GF; the GR terms go
// to their own sums). T and t4 are raw storage.
[[gnu::always_inline]] inline NodeSums sums_of(const ActivePairs& a, std::int32_t i0, const double* T,
                                               const double* t4, const SweepConstants& k) {
  NodeSums s;
  for (std::int32_t e = a.c_first[i0], end = a.c_first[i0 + 1]; e < end; ++e) {
    const double g = a.c_value[e];
    s.G += g;
    s.GTabs += g * (T[a.c_partner[e]] + k.TABS);
  }
  for (std::int32_t e = a.r_first[i0], end = a.r_first[i0 + 1]; e < end; ++e) {
    const double g = a.r_value[e];
    s.R += g;
    s.RT4 += g * t4[a.r_partner[e]];
  }
  s.R *= k.STEFAN;
  s.RT4 *= k.STEFAN;
  return s;
}

// The Newton correction of an arithmetic node's heat balance
// Q + GTabs + RT4 - Ta (G + R Ta^3) = 0.
double balance_correction(const NodeSums& s, double Q, double T, double t3) {
  const double TABS = GLOR.TABS;
  const bool with_g = !SMINRL(s.G);
  const bool with_r = !SMINRL(s.R);
  if (with_g && !with_r) return (Q + s.GTabs) / s.G - TABS - T;
  if (with_g) {
    const double U = s.R * t3;
    return (Q + s.GTabs + s.RT4 - (T + TABS) * (s.G + U)) / (s.G + 4.0 * U);
  }
  if (with_r) return std::sqrt(std::sqrt((Q + s.RT4) / s.R)) - TABS - T;
  return std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
}

// The largest rate change and correction of an iteration and their nodes,
// kept in the sweep and stored back into DTROCC, NDTROC, RELXCC, NRLXCC.
struct IterationLargest {
  double DTROCC, RELXCC;
  std::int32_t NDTROC, NRLXCC;
  IterationLargest() : DTROCC(GLOR.DTROCC), RELXCC(GLOR.RELXCC), NDTROC(GLOI.NDTROC), NRLXCC(GLOI.NRLXCC) {}
  void store() const {
    GLOR.DTROCC = DTROCC;
    GLOR.RELXCC = RELXCC;
    GLOI.NDTROC = NDTROC;
    GLOI.NRLXCC = NRLXCC;
  }
};

// Raw views of what a node update reads and writes, node i at i - 1.
struct NodeArrays {
  const double *C, *QA, *QE, *QI, *QR, *QS, *Tstart;
  double *rate0, *t3, *t4, *T;
  NodeArrays(const ThermalNetwork& net, const CrankNicolsonWork& w, Slice1<double> T_)
      : C(net.C.data()),
        QA(net.QA.data()),
        QE(net.QE.data()),
        QI(net.QI.data()),
        QR(net.QR.data()),
        QS(net.QS.data()),
        Tstart(w.Tstart.data()),
        rate0(w.rate0.data()),
        t3(w.t3.data()),
        t4(w.t4.data()),
        T(T_.data()) {}
  // heat_load: the five loads in the order QA, QE, QI, QR, QS.
  double Q(std::int32_t i0) const { return QA[i0] + QE[i0] + QI[i0] + QR[i0] + QS[i0]; }
};

// S9TCLC's update of diffusion node j (index j0 = j - 1) with the sweep's
// constants. With unit damping the correction is added as it is: 1 x d is d.
template <bool kUnitDamping>
[[gnu::always_inline]] inline void update_diffusion_node(const NodeArrays& v, std::int32_t j, const NodeSums& sums,
                                                         const SweepConstants& k, IterationLargest& largest,
                                                         std::int32_t& over_limit) {
  const std::int32_t j0 = j - 1;
  const double C = v.C[j0];
  const double dt = k.dt;
  const double Tj0 = v.T[j0];
  const double Ti = Tj0 + k.TABS;
  const double r0 = v.rate0[j0];
  const double B = sums.R * v.t3[j0];
  const double r1 = (v.Q(j0) + sums.GTabs + sums.RT4 - Ti * (sums.G + B)) / C;
  const double d = (0.5 * (r0 + r1) * dt + v.Tstart[j0] - Tj0) / ((2.0 * B + 0.5 * sums.G) / C * dt + 1.0);
  const double Tj = kUnitDamping ? Tj0 + d : Tj0 + k.damp * d;
  v.T[j0] = Tj;
  const double Ta = Tj + k.TABS;
  const double t3 = Ta * Ta * Ta;
  v.t3[j0] = t3;
  v.t4[j0] = t3 * Ta;
  // The largest values are kept by selection, without branches on them.
  const double rate_change = dt * std::fabs(r1 - r0);
  const bool larger_rate = rate_change > largest.DTROCC;
  largest.DTROCC = larger_rate ? rate_change : largest.DTROCC;
  largest.NDTROC = larger_rate ? j : largest.NDTROC;
  // A correction that is not a number is never small enough.
  const double ad = std::fabs(d);
  const bool larger_correction = exceeds(ad, largest.RELXCC);
  largest.RELXCC = larger_correction ? ad : largest.RELXCC;
  largest.NRLXCC = larger_correction ? j : largest.NRLXCC;
  if (magnitude_exceeds(Tj, kLimit)) [[unlikely]] {
    largest.store();
    PRTWAR(j);
    over_limit = j;
  }
}

// S9TCLC for every diffusion node in index order.
template <bool kUnitDamping>
void diffusion_sweep_with(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T,
                          std::int32_t& over_limit) {
  const SweepConstants k;
  IterationLargest largest;
  const NodeArrays v(net, w, T);
  const ActivePairs a(*w.lists);
  const std::int32_t* nodes = w.diffusion_nodes.data();
  for (std::int64_t n = 0; n < w.diffusion_count; ++n) {
    const std::int32_t j = nodes[n];
    update_diffusion_node<kUnitDamping>(v, j, sums_of(a, j - 1, v.T, v.t4, k), k, largest, over_limit);
  }
  largest.store();
}

void diffusion_sweep(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T, std::int32_t& over_limit) {
  if (dampt() == 1.0) {
    diffusion_sweep_with<true>(net, w, T, over_limit);
  } else {
    diffusion_sweep_with<false>(net, w, T, over_limit);
  }
}

}  // namespace

SweepLists::SweepLists(const ThermalNetwork& net)
    : gl_flags(net.GL.size()),
      gr_flags(net.GR.size()),
      gf_flags(net.GF.size()),
      node_flags(net.N),
      gl_values(net.GL.size()),
      gf_values(net.GF.size()),
      grold(net.GR.size()),
      t3(net.N),
      t4(net.N),
      diffusion_nodes(std::max<std::int32_t>(1, net.N)),
      arithmetic_nodes(std::max<std::int32_t>(1, net.N)),
      boundary_nodes(std::max<std::int32_t>(1, net.N)) {
  const std::int32_t N = net.N;
  const auto in_network = [&](std::int32_t p) { return p >= 1 && p <= N; };
  std::int64_t conduction_pairs = 0, radiation_pairs = 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    conduction_pairs += net.section_count(i, kGL) + net.section_count(i, kGF);
    radiation_pairs += net.section_count(i, kGR);
  }
  for (PairList* list : {&conduction, &active_conduction}) {
    list->first.allocate(N + 1);
    list->partner.allocate(std::max<std::int64_t>(1, conduction_pairs));
    list->source.allocate(std::max<std::int64_t>(1, conduction_pairs));
  }
  for (PairList* list : {&radiation, &active_radiation}) {
    list->first.allocate(N + 1);
    list->partner.allocate(std::max<std::int64_t>(1, radiation_pairs));
    list->source.allocate(std::max<std::int64_t>(1, radiation_pairs));
  }
  active_conduction.value.allocate(std::max<std::int64_t>(1, conduction_pairs));
  active_radiation.value.allocate(std::max<std::int64_t>(1, radiation_pairs));
  std::int32_t nc = 0, nr = 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    conduction.first(i) = nc;
    radiation.first(i) = nr;
    net.for_each_pair(i, kGL, [&](std::int32_t p, std::int32_t c) {
      if (!in_network(p)) return;
      conduction.partner(++nc) = p - 1;
      conduction.source(nc) = c;
    });
    net.for_each_pair(i, kGF, [&](std::int32_t p, std::int32_t c) {
      if (!in_network(p) || c <= 0) return;
      conduction.partner(++nc) = p - 1;
      conduction.source(nc) = -c;
    });
    net.for_each_pair(i, kGR, [&](std::int32_t p, std::int32_t c) {
      if (!in_network(p)) return;
      radiation.partner(++nr) = p - 1;
      radiation.source(nr) = c;
    });
  }
  conduction.first(N + 1) = nc;
  radiation.first(N + 1) = nr;
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) grold(k) = net.GR(k);
}

void CrankNicolsonWork::attach(SweepLists& store) {
  lists = &store;
  t3 = store.t3.all();
  t4 = store.t4.all();
  diffusion_nodes = store.diffusion_nodes.all();
  arithmetic_nodes = store.arithmetic_nodes.all();
  boundary_nodes = store.boundary_nodes.all();
}

// A node without capacitance stays arithmetic also under a negative ARITH.
bool CrankNicolsonWork::is_diffusion(const ThermalNetwork& net, std::int32_t i) const {
  return net.has_status(i, 'D') && tau(i) > GLOR.DTIMEU * arith() && !SMINRL(net.C(i));
}

bool CrankNicolsonWork::is_arithmetic(const ThermalNetwork& net, std::int32_t i) const {
  return net.has_status(i, 'D') && !is_diffusion(net, i);
}

void CrankNicolsonWork::classify(const ThermalNetwork& net) {
  diffusion_count = arithmetic_count = boundary_count = 0;
  const double limit = GLOR.DTIMEU * arith();
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (net.has_status(i, 'D') && tau(i) > limit && !SMINRL(net.C(i))) {
      diffusion_nodes(++diffusion_count) = i;
    } else if (net.has_status(i, 'D')) {
      arithmetic_nodes(++arithmetic_count) = i;
    } else if (net.has_status(i, 'B')) {
      boundary_nodes(++boundary_count) = i;
    }
  }
}

void S9LOP1(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const double dt = GLOR.DTIMEU;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  const double limit = dt * arith();
  refresh_lists(net, w);
  if (N > 0) std::memcpy(w.Tstart.data(), T.data(), static_cast<std::size_t>(N) * sizeof(double));
  const ActivePairs a(*w.lists);
  const NodeArrays v(net, w, T);
  const double* Ts = w.Tstart.data();
  double* tau = w.tau.data();
  double CSGMIN = SRLMAX();
  std::int32_t NCSGMN = GLOI.NCSGMN;
  w.diffusion_count = w.arithmetic_count = w.boundary_count = 0;
  // Every sum is taken at the start temperatures, not at the estimates of the
  // nodes before: the start rates are then the rates of the start state, which
  // keeps the trapezoidal rule second order for coupled nodes. The sums are
  // those of S4GSUM: GR linearised, then GL and GF.
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t i0 = i - 1;
    double sumG = 0.0, sumGT = 0.0;
    const double Ti = Ts[i0] + TABS;
    for (std::int32_t e = a.r_first[i0], end = a.r_first[i0 + 1]; e < end; ++e) {
      const double Tp = Ts[a.r_partner[e]];
      const double Tj = Tp + TABS;
      const double g = (Ti + Tj) * (Ti * Ti + Tj * Tj) * a.r_value[e] * STEFAN;
      sumG += g;
      sumGT += g * Tp;
    }
    for (std::int32_t e = a.c_first[i0], end = a.c_first[i0 + 1]; e < end; ++e) {
      const double g = a.c_value[e];
      sumG += g;
      sumGT += g * (Ts[a.c_partner[e]] + 0.0);
    }
    const double C = v.C[i0];
    if (SMINRL(C)) {
      tau[i0] = 0.0;
    } else if (SMINRL(sumG)) {
      tau[i0] = SRLMAX();
    } else {
      tau[i0] = C / sumG;
      if (tau[i0] < CSGMIN) {
        CSGMIN = tau[i0];
        NCSGMN = i;
      }
    }
    // The classes of classify, fixed here as the nodes pass.
    const bool D = net.has_status(i, 'D');
    if (D && tau[i0] > limit && !SMINRL(C)) {
      w.diffusion_nodes(++w.diffusion_count) = i;
      const double T0 = Ts[i0];
      const double Q = v.Q(i0);
      T(i) = (C / dt * T0 + Q + sumGT) / (C / dt + sumG);
      v.rate0[i0] = (sumGT + Q - sumG * T0) / C;
      if (exceeds(T(i), kLimit)) {
        GLOR.CSGMIN = CSGMIN;
        GLOI.NCSGMN = NCSGMN;
        temperature_limit_stops(kDriver, i, 1, "S9Lop1");
      }
    } else {
      v.rate0[i0] = 0.0;
      if (D) {
        w.arithmetic_nodes(++w.arithmetic_count) = i;
      } else if (net.has_status(i, 'B')) {
        w.boundary_nodes(++w.boundary_count) = i;
      }
    }
    set_powers(w, i, T(i));
  }
  GLOR.CSGMIN = CSGMIN;
  GLOI.NCSGMN = NCSGMN;
  S9ARTH(net, w, T);
}

void S9NEWT(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  std::int32_t k = 0;
  LoopGuard guard("S9NewT");
  for (;;) {
    guard.tick();
    ++GLOI.LOOPCT;
    ++k;
    if (k <= 2 || MTDTST(2)) {
      V10001();
      SLOGST(net, w.masks);
      refresh_lists(net, w);
      w.classify(net);
      for (std::int64_t b = 1; b <= w.boundary_count; ++b) {
        const std::int32_t i = w.boundary_nodes(b);
        set_powers(w, i, T(i));
      }
    }
    GLOR.RELXCC = 0.0;
    GLOR.DTROCC = 0.0;
    std::int32_t over_limit = 0;
    diffusion_sweep(net, w, T, over_limit);
    S9ARTH(net, w, T);

    const double RELXCA = GLOR.RELXCA;
    bool done = true;
    if (converged(GLOR.RELXCC, RELXCA)) {
      // the attempt has converged
    } else if (GLOI.LOOPCT >= GLOI.NLOOP) {
      SETERX(std::string(kDriver) + ": Solution failed to converge@NLOOP exceeded", 3, 2, "S9NewT");
    } else if (GLOR.RELXCC < 10.0 * RELXCA && GLOR.DTROCC > dtroca()) {
      // close enough: the step is judged by its rate of change
    } else {
      S9EXTR(4, 1, k, N, RELXCA, w.newton_a, w.newton_b, T);
      done = false;
    }
    if (over_limit != 0) temperature_limit_stops(kDriver, over_limit, 1, "S9NewT");
    if (done) return;
  }
}

void S9TCLC(const ThermalNetwork& net, CrankNicolsonWork& w, std::int32_t j, const NodeSums& sums, Slice1<double> T,
            std::int32_t& over_limit) {
  const SweepConstants k;
  IterationLargest largest;
  update_diffusion_node<false>(NodeArrays(net, w, T), j, sums, k, largest, over_limit);
  largest.store();
}

void S9ARTH(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const SweepConstants k;
  const double RELXCA = k.RELXCA;
  const double dt = k.dt;
  // Without arithmetic nodes a sweep finds nothing, ends the sweeps unless
  // RELXCA is negative and changes RELXCC only when it is negative.
  if (w.arithmetic_count == 0 && !(0.0 > RELXCA) && !(GLOR.RELXCC < 0.0)) return;
  // Only the arithmetic nodes are swept: every other node's last change
  // would be set to 0 at its first visit and never read.
  for (std::int32_t i = 1; i <= N; ++i) w.before_sweeps(i) = T(i);
  for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) w.last_change(w.arithmetic_nodes(n)) = 1.0 + RELXCA;
  std::int32_t m = 0;
  double largest = 0.0;
  bool extrapolated = false;
  const NodeArrays v(net, w, T);
  const ActivePairs a(*w.lists);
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
      const double S = balance_correction(sums_of(a, j - 1, v.T, v.t4, k), v.Q(j - 1), T(j), w.t3(j));
      T(j) = T(j) + k.damp * S;
      set_powers(w, j, T(j));
      w.rate0(j) = (T(j) - w.Tstart(j)) / dt;
      w.last_change(j) = std::fabs(S);
      if (std::fabs(S) > largest) largest = std::fabs(S);
      if (exceeds(T(j), kLimit)) temperature_limit_stops(kDriver, j, 1, "S9Arth");
    }
    if (largest > RELXCA) {
      S9EXTR(4, 1, m, N, RELXCA, w.sweep_a, w.sweep_b, T);
      if (m % 4 == 0) extrapolated = true;
    }
  } while (largest > RELXCA && m < GLOI.NLOOP);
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

bool S9TIME(TransientFrame& frame, const CrankNicolsonWork& w, double largest_change, ExceedanceCounts& counts,
            Slice1<double> T) {
  const double DTPMAX = dtpmax();
  const double DTROCA = dtroca();
  const double dt = GLOR.DTIMEU;
  const double DTROCC = GLOR.DTROCC;
  const bool relxca_missed = exceeds(GLOR.RELXCC, GLOR.RELXCA);

  // A broken criterion rejects the step unless it is already the smallest.
  const bool at_smallest = !TransientFrame::step_may_be_rejected();
  bool accept = true;
  if (exceeds(largest_change, DTPMAX)) {
    if (at_smallest) {
      ++counts.dtpmax;
    } else {
      accept = false;
    }
  }
  if (exceeds(DTROCC, DTROCA)) {
    if (at_smallest) {
      ++counts.dtroca;
    } else {
      accept = false;
    }
  }

  const double by_change =
      DTPMAX < kUnlimited && !SMINDL(largest_change) ? DTPMAX * 0.95 * dt / largest_change : kUnlimited;
  const double by_rate = DTROCA < kUnlimited && !SMINDL(DTROCC) ? 0.9 * dt * std::sqrt(DTROCA / DTROCC) : kUnlimited;
  double candidate = by_rate < by_change ? by_rate : by_change;

  if (accept) {
    if (!(candidate < kUnlimited)) candidate = GLOR.DTIMEI;
    frame.after_step(candidate, Timem::kUnchanged);
    if (relxca_missed) ++counts.relxca;
    return false;
  }
  frame.reject_step(candidate);
  const double f = GLOR.DTIMEU / dt;
  for (std::int64_t i = 1; i <= w.Tstart.size(); ++i) T(i) = w.Tstart(i) * (1.0 - f) + f * T(i);
  return true;
}

}  // namespace tna
