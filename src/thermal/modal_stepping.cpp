// The modal step loop and its kernels: exact modal steps, arithmetic sweeps,
// the judgement of a step and the renewed right side.
#include "thermal/modal_stepping.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "thermal/conductance_sums.h"
#include "thermal/modal_decomposition.h"

namespace tna {
namespace {

constexpr std::string_view kDriver = "SLMODE";
constexpr double kLimit = 1.0e10;  // the temperature limit

double dtpmax() { return defined_or(GLOR.DTPMAX, 1.0e38); }

bool active(const Text<1>& letter) { return letter[0] == 'A'; }
double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

// The change that brings an arithmetic node to its heat balance
// Q + sumGTabs + sumRT4 - Ti (sumG + sumR Ti^3) = 0: direct without
// radiation, the fourth root without conductance, else one Newton step.
double balance_change(double sumG, double sumGTabs, double sumR, double sumRT4, double Q, double T, double TABS) {
  const bool no_g = SMINRL(sumG);
  const bool no_r = SMINRL(sumR);
  if (no_g && no_r) return std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
  if (no_g) return std::sqrt(std::sqrt((sumRT4 + Q) / sumR)) - TABS - T;
  if (no_r) return (sumGTabs + Q) / sumG - TABS - T;
  return bounded_newton_change(sumG, sumGTabs, sumR, sumRT4, Q, T, TABS);
}

// The modal nodes that the step's end has taken up to absolute zero (their
// sums over the modes, still in the scratch words, lie below it) take their
// modal coordinates with them: y += V^T C dT, V being orthonormal with
// respect to the capacitances. Left as they were, the coordinates would
// carry the undershoot on from step to step, and a node held at absolute
// zero would drift below it by more than any step's own.
void follow_absolute_zero(const ModalWork& w, std::int32_t N, Slice1<double> T) {
  const double TABS = GLOR.TABS;
  if (SDUNDF(TABS)) return;
  const ColumnMajor v(w.V, w.m);
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t r = w.map(j);
    if (r == 0 || T(j) != -TABS || !(w.scratch(r) < 0.0)) continue;
    const double raised = -w.scratch(r) * w.cap(r);
    for (std::int32_t k = 1; k <= w.m; ++k) w.Y(k) += v(r, k) * raised;
  }
}

}  // namespace

double modal_drift(const ThermalNetwork& net, const ModalWork& w, Slice1<double> T) {
  double drift = 0.0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t k = w.map(i);
    if (k == 0) continue;
    double cap_now = 0.0, rhs_now = 0.0;
    S8RCLC(net, w.map, i, T, GLOR.STEFAN, GLOR.TABS, cap_now, w.row, rhs_now);
    const std::int64_t at = static_cast<std::int64_t>(k - 1) * w.m;
    double sum = 0.0;
    for (std::int32_t l = 1; l <= w.m; ++l) sum += std::fabs(w.row(l) - w.K(at + l));
    const double rate = sum / std::fabs(w.cap(k));
    if (!(rate <= drift)) drift = rate;
  }
  return drift;
}

bool S8TMST(TransientFrame& frame, const ThermalNetwork& net, const ModalWork& w, ModalCounts& counts,
            Slice1<double> T, bool& done) {
  const std::int32_t N = net.N;
  done = false;
  // Whether the modes were formed at the state the step starts from.
  bool fresh = true;
  LoopGuard guard("S8TMST");
  while (!done) {
    guard.tick();
    for (std::int32_t i = 1; i <= N; ++i) w.T_start(i) = T(i);
    for (std::int32_t k = 1; k <= w.m; ++k) w.y_start(k) = w.Y(k);
    double completed_step = 0.0;
    bool accepted = false;
    while (!accepted) {
      guard.tick();
      completed_step = GLOR.DTIMEU;
      S8CTMP(w, N, GLOR.DTIMEU, GLOR.TABS, T);
      const bool balanced = S8ARTH(net, w.map, T, w.block);
      // The change of the conductances over the step is carried explicitly:
      // beyond kModalDriftLimit the step would amplify it.
      const double drift = GLOR.DTIMEU * modal_drift(net, w, T);
      if (drift > kModalDriftLimit && TransientFrame::step_may_be_rejected()) {
        for (std::int32_t i = 1; i <= N; ++i) T(i) = w.T_start(i);
        for (std::int32_t k = 1; k <= w.m; ++k) w.Y(k) = w.y_start(k);
        if (!fresh) {
          // The modes are formed again at the start of the step, and the
          // steps start from that state's 0.95 CSGMIN where it is shorter
          // (a network that starts at absolute zero has none of its own).
          GLOR.DTIMEI = std::min(GLOR.DTIMEI, 0.95 * GLOR.CSGMIN);
          if (GLOR.DTIMEU > GLOR.DTIMEI) {
            frame.reject_step(GLOR.DTIMEI);
            GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
          }
          return false;
        }
        frame.reject_step(0.95 * GLOR.DTIMEU * kModalDriftLimit / drift);
        GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
        continue;
      }
      double change = 0.0;
      SRCOMP(T, w.T_start, N, change);
      accepted = S8TIME(frame, w, N, change, counts, T, done);
      if (accepted && !balanced && !counts.unbalanced) {
        std::string message = padded(unbalanced_text(kDriver, GLOR.RELXCC, GLOR.RELXCA), 1024);
        MESBLD(GLOI.NRLXCC, message);
        SETERX(message, 3, 10, "S8ARTH");
        counts.unbalanced = true;
      }
    }
    fresh = false;
    S5CSGM(net, T, GLOR.STEFAN, GLOR.TABS);
    ++counts.steps;
    S8RHSV(net, w, completed_step, T);
  }
  return true;
}

void S8CTMP(const ModalWork& w, std::int32_t N, double h, double TABS, Slice1<double> T) {
  for (std::int32_t k = 1; k <= w.m; ++k) {
    const double lambda = w.lambda(k);
    if (SMINRL(lambda)) {
      w.Y(k) = w.Y(k) + h * w.F(k);
    } else {
      // 1 - exp(-h lambda) through expm1: a mode whose eigenvalue the
      // rotations leave near zero (a floating group) keeps its growth h F
      // instead of losing every digit of it.
      const double f = std::exp(-h * lambda);
      w.Y(k) = w.Y(k) * f - std::expm1(-h * lambda) * w.F(k) / lambda;
    }
  }
  // V y column by column into the scratch words: each node's sum still adds
  // its modes in ascending order, and V is read in its storage order.
  const ColumnMajor v(w.V, w.m);
  for (std::int32_t r = 1; r <= w.m; ++r) w.scratch(r) = 0.0;
  for (std::int32_t k = 1; k <= w.m; ++k) {
    const double y = w.Y(k);
    for (std::int32_t r = 1; r <= w.m; ++r) w.scratch(r) += v(r, k) * y;
  }
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t r = w.map(j);
    if (r == 0) continue;
    T(j) = w.scratch(r) - TABS;
    if (exceeds(T(j), kLimit)) temperature_limit_stops(kDriver, j, 1, "S8CTMP");
  }
}

void S8GSUM(const ThermalNetwork& net, std::int32_t node, double STEFAN, Slice1<double> T, double TABS, double& sumG,
            double& sumGTabs, double& sumR, double& sumRT4) {
  sumG = sumGTabs = sumR = sumRT4 = 0.0;
  LoopGuard guard("S8GSUM");
  for_each_chained_entry(net, node, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
    guard.tick();
    if (p > net.N) return;
    const double Tj = T(p) + TABS;
    if (kind == kGR) {
      if (!active(net.GR_act(c))) return;
      sumR += net.GR(c);
      sumRT4 += net.GR(c) * fourth_power(Tj);
    } else if (kind == kGL) {
      if (!active(net.GL_act(c))) return;
      sumG += net.GL(c);
      sumGTabs += net.GL(c) * Tj;
    } else if (c > 0 && active(net.GF_act(c))) {
      sumG += net.GF(c);
      sumGTabs += net.GF(c) * Tj;
    }
  });
  sumR *= STEFAN;
  sumRT4 *= STEFAN;
}

bool S8ARTH(const ThermalNetwork& net, Slice1<std::int32_t> map, Slice1<double> T, ArithmeticBlock* block) {
  const double TABS = GLOR.TABS;
  LoopGuard guard("S8ARTH");
  const auto sweep = [&] {
    guard.tick();
    GLOR.RELXCC = 0.0;
    for (std::int32_t i = 1; i <= net.N; ++i) {
      if (!net.has_status(i, 'D') || map(i) != 0) continue;
      double sumG = 0.0, sumGTabs = 0.0, sumR = 0.0, sumRT4 = 0.0;
      S8GSUM(net, i, GLOR.STEFAN, T, TABS, sumG, sumGTabs, sumR, sumRT4);
      const double dT = balance_change(sumG, sumGTabs, sumR, sumRT4, modal_heat_load(net, i), T(i), TABS);
      T(i) = T(i) + dT;
      if (exceeds(T(i), kLimit)) temperature_limit_stops(kDriver, i, 1, "S8ARTH");
      if (std::fabs(dT) > GLOR.RELXCC) {
        GLOR.RELXCC = std::fabs(dT);
        GLOI.NRLXCC = i;
      }
    }
  };
  const auto load = [&](std::int32_t i) { return modal_heat_load(net, i); };
  const auto links = [&](std::int32_t i, auto&& f) {
    for_each_chained_entry(net, i, false, [&](std::int32_t kind, std::int32_t c, std::int32_t p) {
      guard.tick();
      if (p > net.N) return;
      if (kind == kGR) {
        if (active(net.GR_act(c))) f(p, 0.0, net.GR(c));
      } else if (kind == kGL) {
        if (active(net.GL_act(c))) f(p, net.GL(c), 0.0);
      } else if (c > 0 && active(net.GF_act(c))) {
        f(p, net.GF(c), 0.0);
      }
    });
  };
  // The sweeps repeat while LOOPCT <= NLOOP: NLOOP + 1 passes at most.
  const std::int64_t limit = std::max<std::int64_t>(static_cast<std::int64_t>(GLOI.NLOOP) + 1, 1);
  return balance_arithmetic_nodes(block, limit, sweep, T, TABS, GLOR.STEFAN, load, links,
                                  joint_balance_ceiling(T, net.N, TABS), GLOR.RELXCA);
}

void SRCOMP(Slice1<double> x, Slice1<double> x0, std::int64_t n, double& d) {
  d = 0.0;
  for (std::int64_t i = 1; i <= n; ++i) {
    const double change = std::fabs(x(i) - x0(i));
    if (!(change <= d)) d = change;
  }
}

bool S8TIME(TransientFrame& frame, const ModalWork& w, std::int32_t N, double largest_change, ModalCounts& counts,
            Slice1<double> T, bool& done) {
  const double DTPMAX = dtpmax();
  done = false;
  if (exceeds(largest_change, DTPMAX)) {
    if (TransientFrame::step_may_be_rejected()) {
      frame.reject_step(0.95 * GLOR.DTIMEU * DTPMAX / largest_change);
      GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
      for (std::int32_t i = 1; i <= N; ++i) T(i) = w.T_start(i);
      for (std::int32_t k = 1; k <= w.m; ++k) w.Y(k) = w.y_start(k);
      return false;
    }
    ++counts.dtpmax;
  }
  if (const std::int32_t node = node_below_absolute_zero(T); node != 0) {
    for (std::int32_t i = 1; i <= N; ++i) T(i) = w.T_start(i);
    for (std::int32_t k = 1; k <= w.m; ++k) w.Y(k) = w.y_start(k);
    // Taken again at half its length: a shorter step follows a network that
    // truly reaches absolute zero up to that time, and carries less of the
    // change of the conductances explicitly.
    if (TransientFrame::step_may_be_rejected() && counts.below_zero_retakes < TransientFrame::kAbsoluteZeroRetakes) {
      ++counts.below_zero_retakes;
      frame.reject_step(0.5 * GLOR.DTIMEU);
      GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
      return false;
    }
    if (!counts.unrepresented) below_absolute_zero_stops(kDriver, node, "S8TIME");
    // The modes are known to be too far off for this network (the FAILURE
    // after the decomposition): its temperatures are not to be trusted, and
    // the solution ends on the last state it kept, the run going on.
    std::string message = padded(std::string(kDriver) +
                                     ": Temperature below absolute zero detected@The modes cannot represent this "
                                     "network: the solution ends at the last state above absolute zero@",
                                 1024);
    MESBLD(node, message);
    SETERX(message, 3, 11, "S8TIME");
    done = true;
    return true;
  }
  take_to_absolute_zero(kDriver, T, "S8TIME");
  follow_absolute_zero(w, N, T);
  counts.below_zero_retakes = 0;
  V20001();
  frame.outputs_when_due();
  if (exceeds(GLOR.RELXCC, GLOR.RELXCA)) ++counts.relxca;
  if (GLOR.TIMEN >= GLOR.TIMEND) {
    done = true;
    return true;
  }
  frame.next_step(GLOR.DTIMEI, Timem::kMidpoint);
  return true;
}

void S8RHSV(const ThermalNetwork& net, const ModalWork& w, double completed_step, Slice1<double> T) {
  V10001();
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t mode = w.map(i);
    if (mode == 0) continue;
    double cap_now = 0.0, rhs_now = 0.0, dC = 0.0;
    S8RCLC(net, w.map, i, T, GLOR.STEFAN, GLOR.TABS, cap_now, w.row, rhs_now);
    S8LCFM(w, mode, cap_now, dC);
    S8CFFN(w, net.N, i, rhs_now, dC, completed_step, GLOR.TABS, T);
  }
  S8PMLT(w.m, w.scratch, w.V, w.F);
}

void S8LCFM(const ModalWork& w, std::int32_t mode, double cap_now, double& dC) {
  dC = cap_now - w.cap(mode);
  // K is symmetric and held row by row: K(k, mode) is word (k - 1) m + mode.
  for (std::int32_t k = 1; k <= w.m; ++k) {
    w.row(k) = w.row(k) - w.K(static_cast<std::int64_t>(k - 1) * w.m + mode);
  }
}

void S8CFFN(const ModalWork& w, std::int32_t N, std::int32_t i, double rhs_now, double dC, double dt, double TABS,
            Slice1<double> T) {
  double sum = 0.0;
  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t l = w.map(j);
    if (l != 0) sum += w.row(l) * (T(j) + TABS);
  }
  w.F(w.map(i)) = rhs_now - dC * (T(i) - w.T_start(i)) / dt - sum;
}

}  // namespace tna
