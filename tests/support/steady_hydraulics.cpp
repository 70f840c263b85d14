// Steady flows of a fluid network by Newton's method in long double: the
// unknowns are the free nodes' pressures and every link's flow, the
// equations the free nodes' mass balances and the links' pressure drops.
#include "support/steady_hydraulics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace tna::testing {

namespace {

using Real = long double;

// The friction law's correction table: the upper edge of each band of a.
constexpr Real kBandEdges[] = {2.0L, 10.0L, 20.0L, 40.0L, 100.0L, 1000.0L};
constexpr Real kCorrections[] = {0.057L, 0.044L, 0.029L, 0.018L, 0.0087L, 0.0013L, 0.00008L};

// The rough-pipe parameter a at Reynolds number Rc (at least 4000).
Real rough_parameter(Real Rc, Real eps, Real D) { return std::log10(Rc / 5.02L) + eps * Rc / (18.57L * D); }

// Solves A x = b (n unknowns, A row-major) by elimination with partial
// pivoting; false when a pivot vanishes.
bool solve_dense(std::vector<Real>& A, std::vector<Real>& b, std::size_t n) {
  for (std::size_t p = 0; p < n; ++p) {
    std::size_t best = p;
    for (std::size_t r = p + 1; r < n; ++r) {
      if (std::fabs(A[r * n + p]) > std::fabs(A[best * n + p])) best = r;
    }
    if (!(std::fabs(A[best * n + p]) > 0.0L)) return false;
    if (best != p) {
      for (std::size_t q = 0; q < n; ++q) std::swap(A[p * n + q], A[best * n + q]);
      std::swap(b[p], b[best]);
    }
    for (std::size_t r = p + 1; r < n; ++r) {
      const Real f = A[r * n + p] / A[p * n + p];
      if (f == 0.0L) continue;
      for (std::size_t q = p; q < n; ++q) A[r * n + q] -= f * A[p * n + q];
      b[r] -= f * b[p];
    }
  }
  for (std::size_t r = n; r-- > 0;) {
    for (std::size_t q = r + 1; q < n; ++q) b[r] -= A[r * n + q] * b[q];
    b[r] /= A[r * n + r];
  }
  return true;
}

// A state of the network: every node's pressure, density and viscosity,
// every link's flow.
struct State {
  std::vector<Real> P, rho, mu, M;
};

// The unknowns (the free nodes' pressures, then the links' flows) and the
// equations (the free nodes' mass balances, then the links' equations).
class Newton {
 public:
  explicit Newton(const SteadyNetwork& net) : net_(net) {
    for (std::size_t i = 0; i < net.nodes.size(); ++i) {
      if (!net.nodes[i].fixed) free_.push_back(static_cast<int>(i));
    }
    n_ = free_.size() + net.links.size();
  }

  std::size_t size() const { return n_; }
  bool is_pressure(std::size_t k) const { return k < free_.size(); }

  // The node's properties at its pressure in s.
  void refresh(State& s, std::size_t i) const {
    const int node = static_cast<int>(i);
    s.rho[i] = net_.density(node, s.P[i]);
    s.mu[i] = net_.viscosity(node, s.P[i]);
  }
  State state(const std::vector<Real>& P, const std::vector<Real>& M) const {
    State s{P, std::vector<Real>(P.size()), std::vector<Real>(P.size()), M};
    for (std::size_t i = 0; i < P.size(); ++i) refresh(s, i);
    return s;
  }
  Real& unknown(State& s, std::size_t k) const {
    return is_pressure(k) ? s.P[static_cast<std::size_t>(free_[k])] : s.M[k - free_.size()];
  }
  // Moves unknown k of s by h, its node's properties following.
  void move(State& s, std::size_t k, Real h) const {
    unknown(s, k) += h;
    if (is_pressure(k)) refresh(s, static_cast<std::size_t>(free_[k]));
  }

  // Residuals scaled by the flow and pressure scales.
  std::vector<Real> residual(const State& s, Real flow_scale, Real pressure_scale) const {
    std::vector<Real> r(n_, 0.0L);
    std::vector<Real> balance(net_.nodes.size(), 0.0L);
    for (std::size_t j = 0; j < net_.links.size(); ++j) {
      balance[static_cast<std::size_t>(net_.links[j].e1)] -= s.M[j];
      balance[static_cast<std::size_t>(net_.links[j].e2)] += s.M[j];
    }
    for (std::size_t k = 0; k < free_.size(); ++k) r[k] = balance[static_cast<std::size_t>(free_[k])] / flow_scale;
    for (std::size_t j = 0; j < net_.links.size(); ++j) {
      const SteadyLink& l = net_.links[j];
      const auto e1 = static_cast<std::size_t>(l.e1), e2 = static_cast<std::size_t>(l.e2);
      r[free_.size() + j] = l.GP == 0.0L ? s.M[j] / flow_scale
                                         : link_residual_at(net_, static_cast<int>(j), s.M[j], s.P[e1], s.P[e2],
                                                            s.rho[e1], s.rho[e2], s.mu[e1], s.mu[e2], &s.M) /
                                               pressure_scale;
    }
    return r;
  }

 private:
  const SteadyNetwork& net_;
  std::vector<int> free_;
  std::size_t n_ = 0;
};

Real largest(const std::vector<Real>& v) {
  Real m = 0.0L;
  for (const Real x : v) m = std::max(m, std::fabs(x));
  return m;
}

// The flow the links other than j carry into node n.
Real inflow_of_others(const SteadyNetwork& net, int j, int n, const std::vector<Real>& flows) {
  Real G = 0.0L;
  for (std::size_t k = 0; k < net.links.size() && k < flows.size(); ++k) {
    if (static_cast<int>(k) == j || net.links[k].GP == 0.0L) continue;
    if (net.links[k].e2 == n && flows[k] > 0.0L) G += flows[k];
    if (net.links[k].e1 == n && flows[k] < 0.0L) G -= flows[k];
  }
  return G;
}

// The subsonic Mach number of a nozzle's section `ratio` times wider than
// its sonic throat, for an isentropic exponent n: the root of (1 / Ma)
// ((2 + (n - 1) Ma^2) / (n + 1))^((n + 1) / (2 (n - 1))) = ratio, by
// bisection on Ma (the left side falls as Ma rises to 1).
Real throat_sonic_mach(Real n, Real ratio_throat_to_section) {
  const Real ratio = 1.0L / ratio_throat_to_section;
  auto area = [n](Real Ma) {
    return std::pow((2.0L + (n - 1.0L) * Ma * Ma) / (n + 1.0L), (n + 1.0L) / (2.0L * (n - 1.0L))) / Ma;
  };
  Real lo = 1.0e-12L, hi = 1.0L;
  for (int k = 0; k < 200; ++k) {
    const Real mid = 0.5L * (lo + hi);
    (area(mid) > ratio ? lo : hi) = mid;
  }
  return 0.5L * (lo + hi);
}

// The flow of link j under the state's pressures alone: a root of its
// residual, which falls as the flow grows, bracketed by doubling and then
// bisected.
Real flow_under(const SteadyNetwork& net, int j, const State& s, Real start) {
  const SteadyLink& l = net.links[static_cast<std::size_t>(j)];
  const auto e1 = static_cast<std::size_t>(l.e1), e2 = static_cast<std::size_t>(l.e2);
  auto r = [&](Real M) {
    return link_residual_at(net, j, M, s.P[e1], s.P[e2], s.rho[e1], s.rho[e2], s.mu[e1], s.mu[e2], &s.M);
  };
  const Real r0 = r(0.0L);
  if (r0 == 0.0L) return 0.0L;
  const Real sign = r0 > 0.0L ? 1.0L : -1.0L;
  Real lo = 0.0L, hi = sign * start;
  for (int k = 0; k < 400 && r(hi) * sign > 0.0L; ++k) {
    lo = hi;
    hi *= 2.0L;
  }
  for (int k = 0; k < 200; ++k) {
    const Real mid = 0.5L * (lo + hi);
    if (r(mid) * sign > 0.0L) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5L * (lo + hi);
}

}  // namespace

long double fanning_friction(long double A, long double D, long double M, long double eps, long double mu) {
  if (std::fabs(eps) < 1.0e-37L || std::fabs(M) < 1.0e-37L) return 0.0L;
  const Real Re = std::fabs(M) / A * D / mu;
  if (Re < 2000.0L) return 16.0L / Re;
  const Real Rc = Re < 4000.0L ? 4000.0L : Re;
  const Real a = rough_parameter(Rc, eps, D);
  Real corr = kCorrections[6];
  for (int b = 0; b < 6; ++b) {
    if (a <= kBandEdges[b]) {
      corr = kCorrections[b];
      break;
    }
  }
  const Real s = std::log10(Rc / (5.02L * a)) + corr;
  Real F = 1.0L / (16.0L * s * s);
  if (Re < 4000.0L) F = 0.008L + (Re / 2000.0L - 1.0L) * (F - 0.008L);
  return F;
}

long double link_residual(const SteadyNetwork& net, int j, long double M, const std::vector<long double>& P,
                          const std::vector<long double>* flows) {
  const SteadyLink& l = net.links[static_cast<std::size_t>(j)];
  const Real P1 = P[static_cast<std::size_t>(l.e1)], P2 = P[static_cast<std::size_t>(l.e2)];
  return link_residual_at(net, j, M, P1, P2, net.density(l.e1, P1), net.density(l.e2, P2), net.viscosity(l.e1, P1),
                          net.viscosity(l.e2, P2), flows);
}

long double link_residual_at(const SteadyNetwork& net, int j, long double M, long double P1, long double P2,
                             long double rho1, long double rho2, long double mu1, long double mu2,
                             const std::vector<long double>* flows) {
  const SteadyLink& l = net.links[static_cast<std::size_t>(j)];
  const SteadyNode& n1 = net.nodes[static_cast<std::size_t>(l.e1)];
  const SteadyNode& n2 = net.nodes[static_cast<std::size_t>(l.e2)];
  const Real A1 = n1.A, A2 = n2.A;
  // Friction over each end's length, times |M| (finite as M goes to 0).
  const Real friction = n1.L * fanning_friction(A1, n1.D, M, n1.eps, mu1) / (n1.D * rho1 * A1 * A1) +
                        n2.L * fanning_friction(A2, n2.D, M, n2.eps, mu2) / (n2.D * rho2 * A2 * A2);
  const bool forward = net.form == MomentumForm::Fgenfi ? M >= 0.0L : M > 0.0L;
  const Real rho_u = forward ? rho1 : rho2, A_u = forward ? A1 : A2;
  const Real fitting = 1.0L / (2.0L * l.GP * rho_u * A_u * A_u);
  const Real loss = (friction + fitting) * std::fabs(M) * M;
  Real momentum = 0.0L;
  if (net.form == MomentumForm::HydraulicLoop) {
    // Momentum flux in at end 1 and out at end 2, and the area change.
    const Real E1 = 1.0L / (rho1 * A1 * A1), E2 = 1.0L / (rho2 * A2 * A2);
    const Real Kmom = (A1 * A1 - A2 * A2) / (2.0L * rho_u * A1 * A1 * A2 * A2);
    momentum = -(E1 + Kmom - E2) * M * M;
  } else {
    const Real sum = n1.L + n2.L;
    // A flow from an end with length into one of none is a jet into a
    // plenum: its fluid keeps the upstream end's density up to the plenum.
    // A flow out of a plenum into an end with length denser than the plenum
    // at a lower pressure, which other flows run into too (a tee), keeps the
    // plenum's density up to that end. Either carries its momentum flux at
    // the downstream end at the upstream density.
    const bool kept = net.link_density == LinkDensity::KeptAtPlenums;
    const Real L_up = forward ? n1.L : n2.L, L_down = forward ? n2.L : n1.L;
    const Real rho_down = forward ? rho2 : rho1;
    const bool jet = kept && L_down == 0.0L && L_up != 0.0L;
    const Real P_from = forward ? P1 : P2, P_to = forward ? P2 : P1;
    const bool out_of_plenum = kept && L_up == 0.0L && L_down != 0.0L && rho_down > rho_u && P_to < P_from &&
                               flows != nullptr && inflow_of_others(net, j, forward ? l.e2 : l.e1, *flows) > 0.0L;
    const Real rhoL = std::fabs(sum) < 1.0e-37L   ? rho1
                      : jet || out_of_plenum ? rho_u
                                             : (rho1 * n2.L + rho2 * n1.L) / sum;
    const Real flux1 = (jet || out_of_plenum) && !forward ? rhoL : rho1;
    const Real flux2 = (jet || out_of_plenum) && forward ? rhoL : rho2;
    const Real Qv = M / rhoL;
    const Real inv = 1.0L / (A2 * A2) - 1.0L / (A1 * A1);
    // A jet into a plenum as wide as its end or wider leaves at the plenum's
    // pressure: its velocity is lost there, and nothing is recovered.
    const bool widens = forward ? !(A2 < A1) : !(A1 < A2);
    momentum = jet && widens ? 0.0L
                             : (2.0L / rhoL) * inv * M * M - 0.5L * Qv * inv * M -
                                   Qv * Qv * (flux2 / (A2 * A2) - flux1 / (A1 * A1));
    // Nor below its critical pressure, at which it is sonic in its narrowest
    // section: into a plenum as wide as its end or wider, the pressure at
    // which the end's mass flux would be sonic; into a narrower plenum, the
    // pressure the throat is left at, the end flowing at the Mach number of
    // the isentropic nozzle from its section to the plenum's (with the
    // exponent n = rho c^2 / P of its state) at the state its losses leave.
    if (jet && net.sound_speed) {
      const int up = forward ? l.e1 : l.e2;
      const Real P_up = forward ? P1 : P2;
      const Real c = net.sound_speed(up, P_up), P_abs = P_up + net.PABS;
      const Real A_down = forward ? A2 : A1;
      const Real Ma = widens ? 1.0L : throat_sonic_mach(rho_u * c * c / P_abs, A_down / A_u);
      const Real acceleration = widens ? 0.0L : M * M / (2.0L * rho_u) * (1.0L / (A_down * A_down) - 1.0L / (A_u * A_u));
      const Real critical = P_abs * std::fabs(M) / (rho_u * c * Ma * A_u) - net.PABS - acceleration;
      if (forward && critical > P2) return P1 - critical + l.Ps - (loss + momentum);
      if (!forward && critical > P1) return critical - P2 + l.Ps - (loss + momentum);
    }
  }
  return P1 - P2 + l.Ps - (loss + momentum);
}

SteadySolution solve_steady(const SteadyNetwork& net, const std::vector<long double>& M_guess) {
  SteadySolution s;
  const std::size_t NN = net.nodes.size(), NL = net.links.size();
  Newton newton(net);

  // The drive: the spread of the held pressures and the pressure sources.
  Real pmin = 0.0L, pmax = 0.0L, drive = 0.0L;
  bool first = true;
  for (const SteadyNode& n : net.nodes) {
    if (!n.fixed) continue;
    pmin = first ? n.P : std::min(pmin, n.P);
    pmax = first ? n.P : std::max(pmax, n.P);
    first = false;
  }
  drive = pmax - pmin;
  for (const SteadyLink& l : net.links) drive = std::max(drive, std::fabs(l.Ps));
  if (!(drive > 0.0L)) {
    s.why = "no drive";
    return s;
  }

  std::vector<Real> P(NN), M(NL, 0.0L);
  for (std::size_t i = 0; i < NN; ++i) P[i] = net.nodes[i].P;
  if (M_guess.size() == NL) {
    M = M_guess;
  } else {
    // Pressures of the same network with unit conductances, each link's
    // pressure source in it; then the flow each link carries under them.
    std::vector<int> index(NN, -1);
    std::size_t nf = 0;
    for (std::size_t i = 0; i < NN; ++i) {
      if (!net.nodes[i].fixed) index[i] = static_cast<int>(nf++);
    }
    std::vector<Real> A(nf * nf, 0.0L), b(nf, 0.0L);
    for (const SteadyLink& l : net.links) {
      if (l.GP == 0.0L) continue;
      const int r1 = index[static_cast<std::size_t>(l.e1)], r2 = index[static_cast<std::size_t>(l.e2)];
      // Flow e1 -> e2: P1 - P2 + Ps.
      if (r1 >= 0) {
        A[static_cast<std::size_t>(r1) * nf + static_cast<std::size_t>(r1)] += 1.0L;
        if (r2 >= 0)
          A[static_cast<std::size_t>(r1) * nf + static_cast<std::size_t>(r2)] -= 1.0L;
        else
          b[static_cast<std::size_t>(r1)] += net.nodes[static_cast<std::size_t>(l.e2)].P;
        b[static_cast<std::size_t>(r1)] -= l.Ps;
      }
      if (r2 >= 0) {
        A[static_cast<std::size_t>(r2) * nf + static_cast<std::size_t>(r2)] += 1.0L;
        if (r1 >= 0)
          A[static_cast<std::size_t>(r2) * nf + static_cast<std::size_t>(r1)] -= 1.0L;
        else
          b[static_cast<std::size_t>(r2)] += net.nodes[static_cast<std::size_t>(l.e1)].P;
        b[static_cast<std::size_t>(r2)] += l.Ps;
      }
    }
    if (nf > 0 && !solve_dense(A, b, nf)) {
      s.why = "free nodes without a held pressure";
      return s;
    }
    for (std::size_t i = 0; i < NN; ++i) {
      if (index[i] >= 0) P[i] = b[static_cast<std::size_t>(index[i])];
    }
    const State under = newton.state(P, M);
    for (std::size_t j = 0; j < NL; ++j) {
      if (net.links[j].GP != 0.0L) M[j] = flow_under(net, static_cast<int>(j), under, 1.0e-12L);
    }
  }

  State x = newton.state(P, M);
  const std::size_t n = newton.size();
  Real flow_scale = largest(M);
  if (!(flow_scale > 0.0L)) flow_scale = 1.0e-12L;
  const Real pressure_scale = drive;
  std::vector<Real> r = newton.residual(x, flow_scale, pressure_scale);
  auto merit = [](const std::vector<Real>& v) {
    Real m = 0.0L;
    for (const Real e : v) m += e * e;
    return m;
  };
  for (s.iterations = 0; s.iterations < 300; ++s.iterations) {
    if (largest(r) < 1.0e-14L) break;
    // The Jacobian by forward differences.
    std::vector<Real> J(n * n);
    for (std::size_t k = 0; k < n; ++k) {
      State xh = x;
      const Real h = newton.is_pressure(k) ? 1.0e-7L * pressure_scale
                                           : 1.0e-7L * std::max(std::fabs(newton.unknown(xh, k)), 1.0e-6L * flow_scale);
      newton.move(xh, k, h);
      const std::vector<Real> rh = newton.residual(xh, flow_scale, pressure_scale);
      for (std::size_t q = 0; q < n; ++q) J[q * n + k] = (rh[q] - r[q]) / h;
    }
    std::vector<Real> dx(n);
    for (std::size_t q = 0; q < n; ++q) dx[q] = -r[q];
    if (!solve_dense(J, dx, n)) {
      s.why = "singular Jacobian";
      return s;
    }
    // Backtracking: a step is kept when it lowers the squared residual and
    // leaves every pressure positive.
    const Real m0 = merit(r);
    Real t = 1.0L;
    bool moved = false;
    for (int k = 0; k < 60; ++k, t *= 0.5L) {
      bool positive = true;
      for (std::size_t q = 0; q < n; ++q) {
        if (newton.is_pressure(q) && !(newton.unknown(x, q) + t * dx[q] > 0.0L)) positive = false;
      }
      if (!positive) continue;
      State xt = x;
      for (std::size_t q = 0; q < n; ++q) newton.unknown(xt, q) += t * dx[q];
      xt = newton.state(xt.P, xt.M);
      const std::vector<Real> rt = newton.residual(xt, flow_scale, pressure_scale);
      if (merit(rt) < (1.0L - 1.0e-4L * t) * m0) {
        x = xt;
        r = rt;
        moved = true;
        break;
      }
    }
    if (!moved) break;
  }
  s.P = x.P;
  s.M = x.M;
  // The residual against the solution's own flows.
  const Real final_scale = largest(s.M) > 0.0L ? largest(s.M) : flow_scale;
  s.residual = largest(newton.residual(x, final_scale, pressure_scale));
  s.solved = s.residual < 1.0e-11L;
  if (!s.solved) s.why = "Newton stalled";

  for (std::size_t j = 0; j < NL; ++j) {
    const SteadyLink& l = net.links[j];
    for (const int e : {l.e1, l.e2}) {
      const SteadyNode& nd = net.nodes[static_cast<std::size_t>(e)];
      if (!(nd.eps > 0.0L) || !(nd.L > 0.0L)) continue;
      const Real Re = std::fabs(s.M[j]) / nd.A * nd.D / net.viscosity(e, s.P[static_cast<std::size_t>(e)]);
      if (Re < 4000.0L) continue;
      const Real a = rough_parameter(Re, nd.eps, nd.D);
      for (const Real edge : kBandEdges) {
        if (std::fabs(a - edge) <= 1.0e-3L * edge) s.near_jump = true;
      }
    }
  }
  return s;
}

}  // namespace tna::testing
