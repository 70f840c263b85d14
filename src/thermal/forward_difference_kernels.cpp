// The forward-difference step kernels: the explicit update of the diffusion
// nodes, the sweeps of the arithmetic nodes and the close of the step.
#include "thermal/forward_difference_kernels.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

double S7NEWT(const ThermalNetwork& net, ForwardDifferenceWork& w, Slice1<double> T) {
  const std::int32_t N = net.N;
  LoopGuard guard("S7NEWT");
  for (std::int32_t i = 1; i <= N; ++i) {
    guard.tick();
    w.Tstart(i) = T(i);
  }
  S7DIFF(net, w.masks, w.Tstart, T);
  GLOI.LOOPCT = 0;
  do {
    guard.tick();
    ++GLOI.LOOPCT;
    S7ARTH(net, w.masks, T);
  } while (GLOI.LOOPCT < GLOI.NLOOP && !converged(GLOR.RELXCC, GLOR.RELXCA));
  double largest = 0.0;
  double growth = 1.0;
  const double TABS = GLOR.TABS;
  for (std::int32_t i = 1; i <= N; ++i) {
    guard.tick();
    const double change = std::fabs(T(i) - w.Tstart(i));
    if (change > largest) largest = change;
    // Only growth away from absolute zero can raise a radiative conductance.
    const double before = w.Tstart(i) + TABS, after = T(i) + TABS;
    if (before > 0.0 && after >= 0.0) {
      if (after > growth * before) growth = after / before;
    } else if (before != after) {
      growth = std::numeric_limits<double>::infinity();
    }
  }
  w.growth = growth;
  return largest;
}

void S7DIFF(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> Tstart, Slice1<double> T) {
  const double dt = GLOR.DTIMEU;
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  GLOR.CSGMIN = SRLMAX();
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_diffusion_node(net, i)) continue;
    double sumG = 0.0, sumGT = 0.0;
    S4GSUM(net, masks, i, STEFAN, Tstart, TABS, sumG, sumGT);
    const double C = net.C(i);
    const double a = C / dt;
    T(i) = (sumGT + (a - sumG) * Tstart(i) + net.heat_load(i)) / a;
    if (exceeds(T(i), kLimit)) node_message_stops("SLFRWD: Temperature > 1.0E10 detected@", i, 1, "S7DIFF");
    if (!SMINRL(sumG) && C / sumG < GLOR.CSGMIN) {
      GLOR.CSGMIN = C / sumG;
      GLOI.NCSGMN = i;
    }
  }
}

double S7CSGM(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> T, std::int32_t& node) {
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  double least = SRLMAX();
  node = 0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_diffusion_node(net, i)) continue;
    double sumG = 0.0, sumGT = 0.0;
    S4GSUM(net, masks, i, STEFAN, T, TABS, sumG, sumGT);
    if (sumG >= 1.0e-37 && net.C(i) / sumG < least) {
      least = net.C(i) / sumG;
      node = i;
    }
  }
  return least;
}

void S7ARTH(const ThermalNetwork& net, const StatusMasks& masks, Slice1<double> T) {
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  GLOR.RELXCC = 0.0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_arithmetic_node(net, i)) continue;
    double sumG = 0.0, sumGTabs = 0.0, sumR = 0.0, sumRT4 = 0.0;
    S1GSUM(net, masks, i, STEFAN, T, TABS, sumG, sumGTabs, sumR, sumRT4);
    const double Q = net.heat_load(i);
    const bool with_g = !SMINRL(sumG);
    const bool with_r = !SMINRL(sumR);
    double S = 0.0;
    if (!with_g && !with_r) {
      S = std::fabs(Q) > 1.0e-37 ? 1.0e20 : 0.0;
    } else if (!with_g) {
      S = std::sqrt(std::sqrt((sumRT4 + Q) / sumR)) - TABS - T(i);
    } else if (!with_r) {
      S = (sumGTabs + Q) / sumG - TABS - T(i);
    } else {
      const double Ti = T(i) + TABS;
      const double U = sumR * Ti * Ti * Ti;
      S = (sumRT4 + sumGTabs + Q - (sumG + U) * Ti) / (sumG + 4.0 * U);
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
