// The bound of a SOLVFM state's distance from the steady state, with the
// factor of the iterations' own system.
#include "thermal/steady_state_distance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "store/real_tests.h"

namespace tna {
namespace {

double cube(double x) { return x * x * x; }

}  // namespace

double steady_state_distance_bound(const ThermalNetwork& net, SteadyStateWork& work, const StatusMasks& masks,
                                   Slice1<double> T, double TABS, double STEFAN, double reach) {
  constexpr double kNone = std::numeric_limits<double>::infinity();
  constexpr double kEpsilon = std::numeric_limits<double>::epsilon();
  if (work.factor == SteadyStateWork::Factor::none || work.relaxed || work.factored_form != RadiationForm::newton ||
      !(reach > 0.0) || !std::isfinite(reach)) {
    return kNone;
  }
  const std::int32_t N = net.N;
  const ProfileLayout& layout = work.layout;
  const Slice1<double> Ta = work.factored_at.all();
  if (!work.bound_v0.allocated()) {
    work.bound_v0.allocate(N);
    work.bound_v1.allocate(N);
  }
  Slice1<double> v0 = work.bound_v0.all(), v1 = work.bound_v1.all();
  const auto counted = [&](std::int32_t n, std::int32_t p) { return p != n && masks.counts(p); };

  // Each D row's residual at T into v1, with the rounding of its flows and
  // what radiation's curvature may add over reach; A's diagonal as the
  // iterations assembled it (a zero one was taken in another form).
  for (std::int32_t r = 1; r <= N; ++r) {
    const std::int32_t n = layout.rownd(r);
    v1(r) = 0.0;
    if (!net.has_status(n, 'D')) continue;
    const double Ti = T(n) + TABS, Tai = Ta(n) + TABS;
    if (!(Ti > reach) || !(Tai > 0.0)) return kNone;
    double flow = net.heat_load(n), size = std::fabs(flow), diagonal = 0.0, curvature = 0.0;
    std::int32_t terms = 0;
    bool sound = std::isfinite(flow);
    const auto add = [&](double term) {
      flow += term;
      size += std::fabs(term);
      ++terms;
    };
    const auto linear = [&](std::int32_t p, double G) {
      sound = sound && G >= 0.0;
      diagonal += G;
      add(G * (T(p) - T(n)));
    };
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t c) {
      if (counted(n, p) && masks.gl(c) != 0) linear(p, net.GL(c));
    });
    net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
      if (c > 0 && counted(n, p) && masks.gf(c) != 0) linear(p, net.GF(c));
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
      if (!counted(n, p) || masks.gr(c) == 0) return;
      const double g = net.GR(c) * STEFAN;
      const double Tj = T(p) + TABS;
      // Only a D partner moves with the state.
      const bool moves = net.has_status(p, 'D');
      sound = sound && g >= 0.0 && (moves ? Tj > reach : Tj >= 0.0);
      diagonal += 4.0 * g * cube(Tai);
      add(g * (T(p) - T(n)) * (Ti + Tj) * (Ti * Ti + Tj * Tj));
      // (t + d)^4 - t^4 - 4 t^3 d is at most 6 (t + |d|)^2 d^2 at an end that
      // moves by d.
      curvature += 6.0 * g * ((Ti + reach) * (Ti + reach) + (moves ? (Tj + reach) * (Tj + reach) : 0.0));
    });
    if (!sound || SMINDL(diagonal)) return kNone;
    v1(r) = std::fabs(flow) + static_cast<double>(terms + 8) * kEpsilon * size + curvature * reach * reach;
    if (!std::isfinite(v1(r))) return kNone;
  }
  std::copy(v1.data(), v1.data() + N, v0.data());
  if (!work.solve_with_factor(v0)) return kNone;

  // |E| v0 into v1, where it held A v0. E = A - K word by word: A's diagonal
  // took radiation's slopes at Ta, K's at T; between two D nodes A couples
  // radiation by the smaller slope of the pair at Ta where both are the
  // layout's radiating nodes, K by the partner's at T; A holds a fluidic
  // conductor's partner, K couples a D one.
  double largest = 0.0;
  for (std::int32_t r = 1; r <= N; ++r) {
    if (!net.has_status(layout.rownd(r), 'D')) continue;
    if (!(v0(r) > 0.0) || !std::isfinite(v0(r))) return kNone;
    largest = std::max(largest, v0(r));
  }
  // Where |E| v0 is at most q A v0 word by word, A^-1 |E| v0 is at most q v0
  // without a solution.
  double q = 0.0;
  for (std::int32_t r = 1; r <= N; ++r) {
    const std::int32_t n = layout.rownd(r);
    if (!net.has_status(n, 'D')) continue;
    const double Ti = T(n) + TABS, Tai = Ta(n) + TABS;
    double diagonal = 0.0, coupled = 0.0;
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
      if (!counted(n, p) || masks.gr(c) == 0) return;
      const double g = 4.0 * net.GR(c) * STEFAN;
      diagonal += g * (cube(Tai) - cube(Ti));
      if (!net.has_status(p, 'D')) return;
      const bool in_a = layout.radiating(n) != 0 && layout.radiating(p) != 0;
      const double a_slope = in_a ? cube(std::min(Tai, Ta(p) + TABS)) : 0.0;
      coupled += g * std::fabs(cube(T(p) + TABS) - a_slope) * v0(layout.ndrow(p));
    });
    net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
      if (c > 0 && counted(n, p) && masks.gf(c) != 0 && net.has_status(p, 'D')) {
        coupled += net.GF(c) * v0(layout.ndrow(p));
      }
    });
    const double product = std::fabs(diagonal) * v0(r) + coupled;
    q = std::max(q, product / v1(r));
    v1(r) = product;
  }
  // Well inside 1, so that the rounding of the solutions cannot matter.
  constexpr double kContracting = 0.5;
  if (!(q <= kContracting)) {
    if (!work.solve_with_factor(v1)) return kNone;
    q = 0.0;
    for (std::int32_t r = 1; r <= N; ++r) {
      if (net.has_status(layout.rownd(r), 'D')) q = std::max(q, v1(r) / v0(r));
    }
    if (!(q <= kContracting)) return kNone;
  }
  const double bound = largest / (1.0 - q);
  return bound <= reach ? bound : kNone;
}

}  // namespace tna
