// The Crank-Nicolson step kernels: first pass, Newton iterations of the
// diffusion nodes, sweeps of the arithmetic nodes, extrapolation and the
// judgement of the step.
#include "thermal/crank_nicolson_kernels.h"

#include <algorithm>
#include <cmath>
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

// Sets an appearance's entry when the conductor has one there.
template <class V>
void at_appearance(Slice1<V> copy, std::int32_t appearance, V value) {
  if (appearance >= 1) copy(appearance) = value;
}

// The appearance copies from the masks and the conductor values: every GL
// value and flag, the GR flags, and the GR values that changed since their
// last copy (a value that is not a number always counts as changed).
void copy_conductors(const ThermalNetwork& net, CrankNicolsonWork& w) {
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) {
    for (const std::int32_t a : {w.grmap1(k), w.grmap2(k)}) at_appearance(w.copies.gractivefull, a, w.masks.gr(k));
    if (!(net.GR(k) == w.grold(k))) {
      for (const std::int32_t a : {w.grmap1(k), w.grmap2(k)}) at_appearance(w.copies.grfull, a, net.GR(k));
      w.grold(k) = net.GR(k);
    }
  }
  // Every GL appearance that a map names takes its conductor's flag and
  // value: the same words as written through glmap1 and glmap2, in the
  // order of the appearances.
  const Slice1<std::int32_t> source = w.gl_source;
  for (std::int64_t a = 1; a <= source.size(); ++a) {
    const std::int32_t k = source(a);
    if (k == 0) continue;
    w.copies.glactivefull(a) = w.masks.gl(k);
    w.copies.glfull(a) = net.GL(k);
  }
}

// The constants a sweep reads, taken once per sweep: nothing in a sweep
// changes them.
struct SweepConstants {
  double STEFAN, TABS, dt, damp, RELXCA;
  SweepConstants()
      : STEFAN(GLOR.STEFAN), TABS(GLOR.TABS), dt(GLOR.DTIMEU), damp(dampt()), RELXCA(GLOR.RELXCA) {}
};

// The sums of SCondSumsAbsTempGrT4 for node i, from the sweeps' layout: the
// same entries, tests and additions in the same order (GL, GR, GF).
[[gnu::always_inline]] inline NodeSums sums_of(const ThermalNetwork& net, const CrankNicolsonWork& w,
                                               std::int32_t i, const double* T, const SweepConstants& k) {
  const EntryLayout& e = w.entries;
  const Logical* node_flags = w.masks.node.data();
  const std::int64_t N = w.masks.node.size();
  const auto counts = [&](std::int32_t p) { return p >= 1 && p <= N && node_flags[p - 1] != 0; };
  const double* glfull = w.copies.glfull.data();
  const Logical* glactive = w.copies.glactivefull.data();
  const std::int32_t* gl_partner = e.gl_partner.data();
  NodeSums s;
  for (std::int64_t a = e.gl_first(i), end = e.gl_first(i + 1); a < end; ++a) {
    const std::int32_t p = gl_partner[a - 1];
    if (glactive[a - 1] == 0 || !counts(p)) continue;
    s.G += glfull[a - 1];
    s.GTabs += glfull[a - 1] * (T[p - 1] + k.TABS);
  }
  const double* grfull = w.copies.grfull.data();
  const Logical* gractive = w.copies.gractivefull.data();
  const std::int32_t* gr_partner = e.gr_partner.data();
  const double* t4 = w.t4.data();
  for (std::int64_t a = e.gr_first(i), end = e.gr_first(i + 1); a < end; ++a) {
    const std::int32_t p = gr_partner[a - 1];
    if (gractive[a - 1] == 0 || !counts(p)) continue;
    s.R += grfull[a - 1];
    s.RT4 += grfull[a - 1] * t4[p - 1];
  }
  for (std::int64_t f = e.gf_first(i), end = e.gf_first(i + 1); f < end; ++f) {
    const std::int32_t p = e.gf_partner(f);
    const std::int32_t c = e.gf_conductor(f);
    if (c <= 0 || w.masks.gf(c) == 0 || !counts(p)) continue;
    s.G += net.GF(c);
    s.GTabs += net.GF(c) * (T[p - 1] + k.TABS);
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

// S9TCLC's update of diffusion node j with the sweep's constants.
void update_diffusion_node(const ThermalNetwork& net, CrankNicolsonWork& w, std::int32_t j, const NodeSums& sums,
                           Slice1<double> T, const SweepConstants& k, IterationLargest& largest,
                           std::int32_t& over_limit) {
  const double C = net.C(j);
  const double dt = k.dt;
  const double Ti = T(j) + k.TABS;
  const double r0 = w.rate0(j);
  const double B = sums.R * w.t3(j);
  const double r1 = (net.heat_load(j) + sums.GTabs + sums.RT4 - Ti * (sums.G + B)) / C;
  const double d = (0.5 * (r0 + r1) * dt + w.Tstart(j) - T(j)) / ((2.0 * B + 0.5 * sums.G) / C * dt + 1.0);
  const double Tj = T(j) + k.damp * d;
  T(j) = Tj;
  const double Ta = Tj + k.TABS;
  w.t3(j) = Ta * Ta * Ta;
  w.t4(j) = w.t3(j) * Ta;
  const double rate_change = dt * std::fabs(r1 - r0);
  if (rate_change > largest.DTROCC) {
    largest.DTROCC = rate_change;
    largest.NDTROC = j;
  }
  // A correction that is not a number is never small enough.
  if (exceeds(std::fabs(d), largest.RELXCC)) {
    largest.RELXCC = std::fabs(d);
    largest.NRLXCC = j;
  }
  if (magnitude_exceeds(Tj, kLimit)) {
    largest.store();
    PRTWAR(j);
    over_limit = j;
  }
}

// S9TCLC for every diffusion node in index order.
void diffusion_sweep(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T, std::int32_t& over_limit) {
  const SweepConstants k;
  IterationLargest largest;
  const double* Tp = T.data();
  for (std::int64_t n = 1; n <= w.diffusion_count; ++n) {
    const std::int32_t j = w.diffusion_nodes(n);
    update_diffusion_node(net, w, j, sums_of(net, w, j, Tp, k), T, k, largest, over_limit);
  }
  largest.store();
}

}  // namespace

AppearanceStore::AppearanceStore(const ThermalNetwork& net)
    : pcsfull(std::max<std::int64_t>(1, net.pcs.size())),
      glfull(2 * net.GL.size()),
      grfull(2 * net.GR.size()),
      glactivefull(2 * net.GL.size()),
      gractivefull(2 * net.GR.size()),
      glmap1(net.GL.size()),
      glmap2(net.GL.size()),
      grmap1(net.GR.size()),
      grmap2(net.GR.size()),
      grold(net.GR.size()),
      t3(net.N),
      t4(net.N),
      gl_first(net.N + 1),
      gr_first(net.N + 1),
      gf_first(net.N + 1),
      gl_partner(std::max<std::int64_t>(1, 2 * net.GL.size())),
      gr_partner(std::max<std::int64_t>(1, 2 * net.GR.size())),
      gf_partner(std::max<std::int64_t>(1, 2 * net.GF.size())),
      gf_conductor(std::max<std::int64_t>(1, 2 * net.GF.size())),
      diffusion_nodes(std::max<std::int32_t>(1, net.N)),
      arithmetic_nodes(std::max<std::int32_t>(1, net.N)),
      boundary_nodes(std::max<std::int32_t>(1, net.N)) {
  for (std::int64_t p = 1; p <= net.pcs.size(); ++p) pcsfull(p) = net.pcs(p);
  std::int32_t gl_count = 0, gr_count = 0;
  std::int64_t gf_count = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    gl_first(i) = gl_count + 1;
    gr_first(i) = gr_count + 1;
    gf_first(i) = gf_count + 1;
    const auto number = [&](ConductorKind kind, std::int32_t& count, Array1<std::int32_t>& map1,
                            Array1<std::int32_t>& map2, Array1<double>& copy, Slice1<double> values) {
      const std::int64_t first = net.section_start(i, kind);
      for (std::int64_t e = 0; e < net.section_count(i, kind); ++e) {
        const std::int32_t j = net.pcs(first + 2 * e);
        const std::int32_t k = net.pcs(first + 2 * e + 1);
        const std::int32_t a = ++count;
        pcsfull(first + 2 * e + 1) = a;
        if (i <= j) map1(k) = a;
        if (i >= j) map2(k) = a;
        copy(a) = values(k);
        (kind == kGL ? gl_partner : gr_partner)(a) = j;
      }
    };
    number(kGL, gl_count, glmap1, glmap2, glfull, net.GL);
    number(kGR, gr_count, grmap1, grmap2, grfull, net.GR);
    net.for_each_pair(i, kGF, [&](std::int32_t p, std::int32_t c) {
      ++gf_count;
      gf_partner(gf_count) = p;
      gf_conductor(gf_count) = c;
    });
  }
  gl_source.allocate(std::max<std::int32_t>(1, gl_count));
  for (std::int64_t a = 1; a <= gl_source.size(); ++a) gl_source(a) = 0;
  for (std::int64_t k = 1; k <= net.GL.size(); ++k) {
    if (glmap1(k) >= 1) gl_source(glmap1(k)) = static_cast<std::int32_t>(k);
    if (glmap2(k) >= 1) gl_source(glmap2(k)) = static_cast<std::int32_t>(k);
  }
  gl_first(net.N + 1) = gl_count + 1;
  gr_first(net.N + 1) = gr_count + 1;
  gf_first(net.N + 1) = gf_count + 1;
  for (std::int64_t k = 1; k <= net.GR.size(); ++k) grold(k) = net.GR(k);
}

void CrankNicolsonWork::attach(AppearanceStore& store) {
  copies = {store.pcsfull.all(), store.glfull.all(), store.grfull.all(), store.glactivefull.all(),
            store.gractivefull.all()};
  glmap1 = store.glmap1.all();
  glmap2 = store.glmap2.all();
  grmap1 = store.grmap1.all();
  grmap2 = store.grmap2.all();
  grold = store.grold.all();
  t3 = store.t3.all();
  t4 = store.t4.all();
  entries = {store.gl_first.all(),   store.gr_first.all(),   store.gf_first.all(),    store.gl_partner.all(),
             store.gr_partner.all(), store.gf_partner.all(), store.gf_conductor.all()};
  gl_source = store.gl_source.all();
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
  GLOR.CSGMIN = SRLMAX();
  copy_conductors(net, w);
  for (std::int32_t i = 1; i <= N; ++i) {
    w.Tstart(i) = T(i);
    w.tau(i) = 0.0;
    w.rate0(i) = 0.0;
  }
  // Every sum is taken at the start temperatures, not at the estimates of the
  // nodes before: the start rates are then the rates of the start state, which
  // keeps the trapezoidal rule second order for coupled nodes.
  for (std::int32_t i = 1; i <= N; ++i) {
    double sumG = 0.0, sumGT = 0.0;
    S4GSUM(net, w.masks, i, GLOR.STEFAN, w.Tstart, GLOR.TABS, sumG, sumGT);
    const double C = net.C(i);
    if (SMINRL(C)) {
      w.tau(i) = 0.0;
    } else if (SMINRL(sumG)) {
      w.tau(i) = SRLMAX();
    } else {
      w.tau(i) = C / sumG;
      if (w.tau(i) < GLOR.CSGMIN) {
        GLOR.CSGMIN = w.tau(i);
        GLOI.NCSGMN = i;
      }
    }
    if (w.is_diffusion(net, i)) {
      const double T0 = w.Tstart(i);
      const double Q = net.heat_load(i);
      T(i) = (C / dt * T0 + Q + sumGT) / (C / dt + sumG);
      w.rate0(i) = (sumGT + Q - sumG * T0) / C;
      if (exceeds(T(i), kLimit)) temperature_limit_stops(kDriver, i, 1, "S9Lop1");
    }
    set_powers(w, i, T(i));
  }
  w.classify(net);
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
      copy_conductors(net, w);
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
  update_diffusion_node(net, w, j, sums, T, k, largest, over_limit);
  largest.store();
}

void S9ARTH(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const SweepConstants k;
  const double RELXCA = k.RELXCA;
  const double dt = k.dt;
  // Only the arithmetic nodes are swept: every other node's last change
  // would be set to 0 at its first visit and never read.
  for (std::int32_t i = 1; i <= N; ++i) w.before_sweeps(i) = T(i);
  for (std::int64_t n = 1; n <= w.arithmetic_count; ++n) w.last_change(w.arithmetic_nodes(n)) = 1.0 + RELXCA;
  std::int32_t m = 0;
  double largest = 0.0;
  bool extrapolated = false;
  const double* Tp = T.data();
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
      const double S = balance_correction(sums_of(net, w, j, Tp, k), net.heat_load(j), T(j), w.t3(j));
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
