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
  for (std::int64_t k = 1; k <= net.GL.size(); ++k) {
    for (const std::int32_t a : {w.glmap1(k), w.glmap2(k)}) {
      at_appearance(w.copies.glactivefull, a, w.masks.gl(k));
      at_appearance(w.copies.glfull, a, net.GL(k));
    }
  }
}

NodeSums sums_of(const ThermalNetwork& net, const CrankNicolsonWork& w, std::int32_t i, Slice1<double> T) {
  NodeSums s;
  SCondSumsAbsTempGrT4(net, w.masks, w.copies, i, GLOR.STEFAN, T, w.t4, GLOR.TABS, s.G, s.GTabs, s.R, s.RT4);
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
      t4(net.N) {
  for (std::int64_t p = 1; p <= net.pcs.size(); ++p) pcsfull(p) = net.pcs(p);
  std::int32_t gl_count = 0, gr_count = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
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
      }
    };
    number(kGL, gl_count, glmap1, glmap2, glfull, net.GL);
    number(kGR, gr_count, grmap1, grmap2, grfull, net.GR);
  }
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
}

// A node without capacitance stays arithmetic also under a negative ARITH.
bool CrankNicolsonWork::is_diffusion(const ThermalNetwork& net, std::int32_t i) const {
  return net.has_status(i, 'D') && tau(i) > GLOR.DTIMEU * arith() && !SMINRL(net.C(i));
}

bool CrankNicolsonWork::is_arithmetic(const ThermalNetwork& net, std::int32_t i) const {
  return net.has_status(i, 'D') && !is_diffusion(net, i);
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
      for (std::int32_t i = 1; i <= N; ++i) {
        if (net.has_status(i, 'B')) set_powers(w, i, T(i));
      }
    }
    GLOR.RELXCC = 0.0;
    GLOR.DTROCC = 0.0;
    std::int32_t over_limit = 0;
    for (std::int32_t j = 1; j <= N; ++j) {
      if (w.is_diffusion(net, j)) S9TCLC(net, w, j, sums_of(net, w, j, T), T, over_limit);
    }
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
  const double C = net.C(j);
  const double dt = GLOR.DTIMEU;
  const double Ti = T(j) + GLOR.TABS;
  const double r0 = w.rate0(j);
  const double B = sums.R * w.t3(j);
  const double r1 = (net.heat_load(j) + sums.GTabs + sums.RT4 - Ti * (sums.G + B)) / C;
  const double d = (0.5 * (r0 + r1) * dt + w.Tstart(j) - T(j)) / ((2.0 * B + 0.5 * sums.G) / C * dt + 1.0);
  T(j) = T(j) + dampt() * d;
  set_powers(w, j, T(j));
  const double rate_change = dt * std::fabs(r1 - r0);
  if (rate_change > GLOR.DTROCC) {
    GLOR.DTROCC = rate_change;
    GLOI.NDTROC = j;
  }
  // A correction that is not a number is never small enough.
  if (exceeds(std::fabs(d), GLOR.RELXCC)) {
    GLOR.RELXCC = std::fabs(d);
    GLOI.NRLXCC = j;
  }
  if (magnitude_exceeds(T(j), kLimit)) {
    PRTWAR(j);
    over_limit = j;
  }
}

void S9ARTH(const ThermalNetwork& net, CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  const double RELXCA = GLOR.RELXCA;
  const double dt = GLOR.DTIMEU;
  for (std::int32_t i = 1; i <= N; ++i) {
    w.last_change(i) = 1.0 + RELXCA;
    w.before_sweeps(i) = T(i);
  }
  std::int32_t m = 0;
  double largest = 0.0;
  LoopGuard guard("S9Arth");
  do {
    guard.tick();
    ++m;
    largest = 0.0;
    for (std::int32_t j = 1; j <= N; ++j) {
      if (!(w.last_change(j) > RELXCA) || !w.is_arithmetic(net, j)) {
        w.last_change(j) = 0.0;
        continue;
      }
      const double S = balance_correction(sums_of(net, w, j, T), net.heat_load(j), T(j), w.t3(j));
      T(j) = T(j) + dampt() * S;
      set_powers(w, j, T(j));
      w.rate0(j) = (T(j) - w.Tstart(j)) / dt;
      w.last_change(j) = std::fabs(S);
      if (std::fabs(S) > largest) largest = std::fabs(S);
      if (exceeds(T(j), kLimit)) temperature_limit_stops(kDriver, j, 1, "S9Arth");
    }
    if (largest > RELXCA) S9EXTR(4, 1, m, N, RELXCA, w.sweep_a, w.sweep_b, T);
  } while (largest > RELXCA && m < GLOI.NLOOP);
  for (std::int32_t i = 1; i <= N; ++i) {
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
