// The flow whose own losses take up an indeterminate link's driving pressure.
#include "fluidloop/fgenfi_link_start.h"

#include <cmath>

#include "fluidloop/link_friction.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/real_tests.h"

namespace tna {
namespace {

double square(double x) { return x * x; }

struct End {
  double A, L, D, eps, rho, mu;
};

End end_of(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t n) {
  const double mu = XVISC(net.P(n), net.T(n), net.VQ(n), FTYPEI(net.fluid(n).view()), net.NT + n);
  return {net.FLA(n), net.FL(n), net.FD(n), net.FF(n), w.rho(n), mu};
}

// Friction of one end at the flow m: f L / (D rho A^2), 0 for a smooth wall.
double friction(const End& e, double m) {
  double f = 0.0;
  FLFRLS(e.A, e.D, m, e.eps, e.mu, f);
  return f == 0.0 ? 0.0 : f * e.L / (e.D * e.rho * square(e.A));
}

// The losses of link i at the flow m >= 0 in the direction `sign` (fitting
// loss, wall friction of both ends, the slope of a pump curve falling with
// the flow), as a drop in Pa.
struct LinkLosses {
  const FluidNetwork& net;
  std::int32_t i;
  double sign;
  End a, b;
  const End& up() const { return sign > 0.0 ? a : b; }
  double operator()(double m) const {
    const double pump = net.dPs(i) < 0.0 ? -net.dPs(i) / up().rho : 0.0;
    const double K = 0.5 * m / (net.GP(i) * up().rho * square(up().A)) +
                     m * (friction(a, sign * m) + friction(b, sign * m)) + pump;
    return K * m;
  }
};

LinkLosses losses_of(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double sign) {
  return {net, i, sign, end_of(net, w, net.end1(i)), end_of(net, w, net.end2(i))};
}

}  // namespace

double drop_at_flow(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double m) {
  if (m == 0.0 || SMINRL(net.GP(i))) return 0.0;
  const double sign = m > 0.0 ? 1.0 : -1.0;
  return sign * losses_of(net, w, i, sign)(std::fabs(m));
}

double sonic_flow(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double direction) {
  const std::int32_t n = direction >= 0.0 ? net.end1(i) : net.end2(i);
  // The steady hydraulic solutions give densities alone: no speed of sound.
  if (w.drdP.size() < n || w.drdh.size() < n || w.rho.size() < n) return HUGE_VAL;
  const double compressibility = w.drdP(n) + w.drdh(n) / w.rho(n);
  const double A = net.FLA(net.end1(i)) < net.FLA(net.end2(i)) ? net.FLA(net.end1(i)) : net.FLA(net.end2(i));
  const double flow = w.rho(n) * A / std::sqrt(compressibility);
  return compressibility > 0.0 && flow > 0.0 && std::isfinite(flow) ? flow : HUGE_VAL;
}

bool jet_into_plenum(const FluidNetwork& net, std::int32_t i, double direction) {
  const std::int32_t up = direction >= 0.0 ? net.end1(i) : net.end2(i);
  const std::int32_t down = direction >= 0.0 ? net.end2(i) : net.end1(i);
  return net.status(up) != "Q" && net.status(down) != "Q" && SMINRL(net.FL(down)) && !SMINRL(net.FL(up));
}

double flow_for_drop(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double drive) {
  const double target = std::fabs(drive);
  if (!(target > 0.0) || !std::isfinite(target) || SMINRL(net.GP(i))) return 0.0;
  const double sign = drive > 0.0 ? 1.0 : -1.0;
  const LinkLosses loss = losses_of(net, w, i, sign);
  const End& up = loss.up();

  // The fitting loss alone gives the first guess; a link without one starts
  // from 1 g/s. The losses rise with the flow: bracket by decades, then halve
  // the bracket geometrically.
  double m = std::sqrt(2.0 * net.GP(i) * up.rho * square(up.A) * target);
  if (!(m > 1.0e-30 && m < 1.0e30)) m = 1.0e-3;
  double lo = m, hi = m;
  if (loss(m) < target) {
    while (loss(hi) < target) {
      lo = hi;
      hi *= 10.0;
      if (!(hi < 1.0e30)) return 0.0;
    }
  } else {
    while (!(loss(lo) < target)) {
      hi = lo;
      lo /= 10.0;
      if (!(lo > 1.0e-30)) return sign * lo;
    }
  }
  for (int k = 0; k < 60 && hi > lo * (1.0 + 1.0e-12); ++k) {
    const double mid = std::sqrt(lo * hi);
    if (loss(mid) < target) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  // Losses alone say nothing of how fast the fluid can go: a short pipe
  // nearly without friction under a drive of a fifth of its pressure would
  // start several times past the speed of sound, where the passes that
  // follow run away (its pressure rows change sign there). No flow from the
  // end's state passes its narrower section faster than sound.
  const double found = std::sqrt(lo * hi), sonic = sonic_flow(net, w, i, sign);
  return sign * (found < sonic ? found : sonic);
}

}  // namespace tna
