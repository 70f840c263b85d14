// Link coefficients of the momentum and evaporative links, and the slope of
// the saturated-vapour enthalpy.
#include "fluidloop/momentum_equation.h"

#include <cmath>

#include "fluidloop/fgenfi_link_start.h"
#include "fluidloop/link_friction.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

double square(double x) { return x * x; }

void clear(const FluidIterationWork& w, std::int32_t i) { w.kp(i) = w.k1(i) = w.k2(i) = w.k0(i) = 0.0; }

// What one end of a link contributes: its node, geometry, density and the
// terms that depend on the node's status and volume control.
struct LinkEnd {
  std::int32_t n = 0;
  double A = 0.0, L = 0.0, rho = 0.0, mu = 0.0;
  double m = 0.0;          // momentum flux per unit density
  double q = 1.0, e = 1.0;  // 0 for a Q end; 0 for an H end
  double rA = 0.0, rL = 0.0;  // flow-area and length change rates
};

// Friction of one end: f L / (D rho A^2); an end without friction (a
// smooth wall) adds nothing, whatever its diameter.
double friction_term(double f, double L, double D, double rho, double A) {
  return f == 0.0 ? 0.0 : f * L / (D * rho * square(A));
}

// 1 + dln f / dln M of an end's Fanning factor f at the flow M0, within
// [0, 1]: 0 for laminar flow (f M constant) and a smooth wall, 1 for a
// fully rough one (within kSnap of either, the rounding of the difference,
// it is that end).
double newton_share(const LinkEnd& end, double D, double eps, double f, double M0) {
  if (f == 0.0 || M0 == 0.0) return 0.0;
  constexpr double kStep = 1.0e-6;
  double g = f;
  FLFRLS(end.A, D, M0 * (1.0 + kStep), eps, end.mu, g);
  constexpr double kSnap = 1.0e-6;
  const double share = 1.0 + std::log(g / f) / std::log1p(kStep);
  return share > kSnap ? (share < 1.0 - kSnap ? share : 1.0) : 0.0;
}

// The Mach number at which a fluid of isentropic exponent n flows in a
// section 1 / `ratio` times its throat's when the throat is sonic: the
// subsonic root of A / A* = (1 / Ma) ((2 / (n + 1)) (1 + (n - 1) Ma^2 / 2))
// ^ ((n + 1) / (2 (n - 1))), by bisection on log Ma (A / A* falls from
// infinity to 1 as Ma rises to 1); 1 for a ratio of 1 or less. For a liquid
// (n large) it is ratio sqrt(2 / (n (1 - ratio^2))), the throat's flow at
// zero pressure.
double throat_sonic_mach(double n, double ratio) {
  if (!(ratio < 1.0)) return 1.0;
  const double target = -std::log(ratio);
  auto log_area = [n](double log_Ma) {
    const double Ma2 = std::exp(2.0 * log_Ma);
    constexpr double kNearOne = 1.0e-6;
    const double expansion = std::fabs(n - 1.0) < kNearOne
                                 ? 0.5 * (Ma2 - 1.0)
                                 : (n + 1.0) / (2.0 * (n - 1.0)) *
                                       (std::log(2.0 / (n + 1.0)) + std::log1p(0.5 * (n - 1.0) * Ma2));
    return -log_Ma + expansion;
  };
  double lo = -60.0, hi = 0.0;  // log Ma: the area ratio falls as it rises
  for (int k = 0; k < 100; ++k) {
    const double mid = 0.5 * (lo + hi);
    (log_area(mid) > target ? lo : hi) = mid;
  }
  return std::exp(0.5 * (lo + hi));
}

// What of an end's density term W rho' the link keeps on the coming density.
// The pressure row of a free end (one whose pressure is solved) sees the
// link's conductance kp less the slope of that term, kp (1 + side W drdP)
// with side +1 at end 1 (the flow leaves it) and -1 at end 2; the momentum
// flux in W makes it about kp (1 - Ma^2) at the end's Mach number. At flows far
// from the answer (a guess, twice the steady flows of a gas link) that
// conductance shrinks through zero, and the rows of nodes between such links
// lose their sign: the constant terms of the first passes then act as
// sources and drive the nodes' pressures far from anything the links could
// carry, whatever the step. Where the conductance would fall below 1/20 of
// kp, the part of W beyond it is returned for the caller to take at the
// node's current density on the constant term: the same equation at the
// current state, and so the same answer, with a row that keeps its sign.
double keep_conductance(double W, double side, double drdP, double& lagged) {
  constexpr double kConductanceFloor = 1.0 / 20.0;
  lagged = 0.0;
  if (!(drdP > 0.0) || !std::isfinite(drdP) || !std::isfinite(W)) return W;
  if (1.0 + side * W * drdP >= kConductanceFloor) return W;
  const double kept = side * (kConductanceFloor - 1.0) / drdP;
  lagged = W - kept;
  return kept;
}

// Records the correction rows of link i's ends at the flow M (FCMOMK's
// friction_row), from each end's viscosity at its own state (mu1, mu2).
void record_friction_rows(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double M, double mu1,
                          double mu2) {
  if (w.friction_row.size() == 0) return;
  const std::int64_t k = 2 * static_cast<std::int64_t>(i);
  w.friction_row(k - 1) = end_friction_row(net, net.end1(i), M, mu1);
  w.friction_row(k) = end_friction_row(net, net.end2(i), M, mu2);
}

// Where a jet into a plenum chokes, from the state of its upstream end (the
// node's absolute pressure P, density rho and speed of sound c from its
// density slopes, 1 / c^2 = drho/dP + (drho/dh) / rho): `critical`, its
// critical pressure per unit of flow, and `throat`, the absolute pressure it
// leaves at when choked. A jet chokes where its narrowest section, the end's
// own or a narrower plenum's (its throat), would pass it at the speed of
// sound. Into a plenum as wide as the end or wider (a free jet) the end's
// mass flux is then sonic at the pressure it leaves at: P |M| / (rho c A)
// per unit flow (for a gas at its temperature, |M| c / (gamma A)). Into a
// narrower plenum the fluid flows on isentropically from the end's state,
// with n = rho c^2 / P the exponent its density slopes give (gamma for a
// perfect gas), and the end then flows at the Mach number of that section
// ratio (throat_sonic_mach) at the state its losses leave; with the
// acceleration to the throat at the end's density, as the link's equation
// has it, the pressure left there is the throat's. Either way the choked
// flow Mc (`flow`) is the one that meets the link's steady drop at the
// end's losses (K_losses |M| at their secant, with the pump and the height,
// `rise`), and the throat pressure is the critical one times Mc. (The sonic
// flux at the end's own density through a narrower plenum's section, with
// the acceleration at that density, passed 6 to 15 % more than the throat
// allows from a plenum at rest into sections of 0.98 to 0.5 of a short
// pipe's.) All 0 where the state gives no speed of sound.
struct JetChoke {
  double critical = 0.0, throat = 0.0, flow = 0.0;
};
JetChoke jet_choke(const FluidNetwork& net, const FluidIterationWork& w, const LinkEnd& up, const LinkEnd& down,
                   bool free_jet, double K_losses, double rise) {
  const double P = net.P(up.n) + GLOR.PABS, rho = w.rho(up.n);
  const double compressibility = w.drdP(up.n) + w.drdh(up.n) / rho;  // 1 / c^2
  if (!(P > 0.0) || !(rho > 0.0) || !(compressibility > 0.0) || !std::isfinite(compressibility)) return {};
  const double c = 1.0 / std::sqrt(compressibility);
  // The flow per unit of exit pressure at which the end's mass flux takes
  // the throat to the speed of sound.
  double per_pressure = rho * c * up.A / P;
  double acceleration = 0.0;  // per unit flow squared
  if (!free_jet) {
    const double n = rho * c * c / P;
    if (!(n > 0.0) || !std::isfinite(n)) return {};
    per_pressure *= throat_sonic_mach(n, down.A / up.A);
    acceleration = 0.5 / up.rho * (1.0 / square(down.A) - 1.0 / square(up.A));
  }
  // Mc = per_pressure (P + rise - K_losses Mc): the losses by their secant
  // at M0, exact once the flow is Mc. (Grown with the square of the flow from
  // a link nearly at rest, laminar friction put the choke at a flow far
  // below the speed of sound.)
  const double head = P + rise;
  const double Mc = per_pressure * head / (1.0 + per_pressure * K_losses);
  const double throat = head - K_losses * Mc - acceleration * Mc * Mc;
  if (!(Mc > 0.0) || !std::isfinite(Mc) || !(throat > 0.0) || !std::isfinite(throat)) return {};
  return {throat / Mc, throat, Mc};
}

// The friction factor f of link i's end `end` where another link's flow is
// held at a jump of the factor at that end's node and link i carries the
// same flow (its Reynolds number at the edge within a thousandth, as a
// series pipe's second link does): the wall of the node has one factor, the
// value between the rows that the held link's equation asks, held within
// the two rows. Taken at its own table row by rounding instead, the second
// link's drop jumped between the rows pass by pass with the node's
// pressure, and the held link's drive with it: a node between two links has
// a band of drives no flow meets twice as wide as one link's, and a drive
// in its upper half released the hold and crossed the jump for ever. Only
// where the nodes store no mass (QTRSOL "YES"), where continuity gives the
// links at the node one flow within each pass: with storage the flows of a
// node's links part in every transient, and a link passing in and out of
// the thousandth about the held flow had its factor jump there, a kink of
// its own (a 20-node R12 pipe started from rest halved its steps to DTMIN).
void shared_hold_factor(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, const LinkEnd& end,
                        double M0, double& f) {
  if (M0 == 0.0 || f == 0.0 || w.group_mass != 1) return;
  for (std::int32_t k = 0; k < w.hold_count; ++k) {
    const FrictionHold& h = w.holds[k];
    if (h.link == i || h.node != end.n || !(h.factor > 0.0) || M0 * h.sign <= 0.0) continue;
    const double Re = std::fabs(M0) * net.FD(end.n) / (end.A * end.mu);
    constexpr double kAtEdge = 1.0e-3;
    if (!(std::fabs(Re - h.Re) <= kAtEdge * h.Re)) continue;
    const double D = net.FD(end.n), eps = net.FF(end.n);
    const double below = friction_factor_of_row(h.Re, D, eps, h.row_below);
    const double above = friction_factor_of_row(h.Re, D, eps, h.row_above);
    const double low = below < above ? below : above, high = below < above ? above : below;
    f = h.factor < low ? low : h.factor > high ? high : h.factor;
    FrictionHold& shared = w.holds[k];
    const double per_factor = std::fabs(M0) * M0 * net.FL(end.n) / (D * w.rho(end.n) * square(end.A));
    shared.shared_per_factor += per_factor;
    shared.shared_drop += f * per_factor;
    return;
  }
}

void momentum_link(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double M_found, double& f1,
                   double& f2) {
  const double dt = GLOR.DTIMEU, GRAVZ = GLOR.GRAVZ, MINDP = GLOR.MINDP;
  LinkEnd a, b;
  a.n = net.end1(i);
  b.n = net.end2(i);
  a.A = net.FLA(a.n);
  b.A = net.FLA(b.n);
  a.L = net.FL(a.n);
  b.L = net.FL(b.n);
  const double M0 = net.M(i);
  const std::int32_t FT1 = FTYPEI(net.fluid(a.n).view()), FT2 = FTYPEI(net.fluid(b.n).view());
  const std::int32_t node1 = net.NT + a.n, node2 = net.NT + b.n;
  const double xL = net.LINKX(i);

  // A phase-separating upstream end carries the link's quality.
  const Array2<Logical>& psflag = *net.psflag;
  a.mu = XVISC(net.P(a.n), net.T(a.n), net.VQ(a.n), FT1, node1);
  b.mu = XVISC(net.P(b.n), net.T(b.n), net.VQ(b.n), FT2, node2);
  record_friction_rows(net, w, i, M_found, a.mu, b.mu);
  a.rho = w.rho(a.n);
  b.rho = w.rho(b.n);
  if (psflag(1, i) != 0 && M0 >= 0.0 && std::fabs(xL - net.VQ(a.n)) >= 1.0E-37) {
    a.rho = XRHO(net.P(a.n), net.T(a.n), xL, FT1, node1);
    a.mu = XVISC(net.P(a.n), net.T(a.n), xL, FT1, node1);
  } else if (psflag(2, i) != 0 && M0 < 0.0 && std::fabs(xL - net.VQ(b.n)) >= 1.0E-37) {
    b.rho = XRHO(net.P(b.n), net.T(b.n), xL, FT2, node2);
    b.mu = XVISC(net.P(b.n), net.T(b.n), xL, FT2, node2);
  }
  const LinkEnd& up = M0 >= 0.0 ? a : b;

  // The link point divides the centres' distance in the ratio of the lengths,
  // and the link's fluid takes the density there. A link whose flow runs
  // from an end with length into one of none (a plenum: a reservoir, a
  // junction without length) is a jet into that plenum: its fluid is the
  // upstream end's up to the plenum, whose pressure it takes with the loss
  // of its velocity, and it does not take the plenum's density on the way.
  // (The density at the link point would be the plenum's: a gas leaving a
  // pipe into a near vacuum would pass less the lower the back pressure,
  // and a two-phase flow leaving into a liquid reservoir would read its
  // momentum flux at the liquid's density as a pressure recovery hundreds
  // of times its dynamic pressure.)
  const bool Q_end = net.status(a.n) == "Q" || net.status(b.n) == "Q";
  const LinkEnd& down = M0 >= 0.0 ? b : a;
  const bool jet = jet_into_plenum(net, i, M0);
  // Its counterpart: a flow out of a plenum into an end of lower pressure
  // with length expands on its way. The plenum's fluid is held still, the
  // end's moves; where the end's own flow is faster than the link's (a tee
  // that gathers two inflows) its static temperature falls below the
  // plenum's, and its density may rise above the plenum's at a lower
  // pressure. Read against the plenum's density, that rise would be a
  // pressure recovery, Qv^2 (rho2 - rho1) / A^2, that grows with the inflow
  // that cools the end: an air tee near Mach 0.8 drew some 15 kPa from it,
  // its passes drifted at every step length, and the run ended on a
  // pressure below absolute zero. There the link keeps the plenum's density
  // up to that end and carries its momentum flux there at that density; a
  // gas that expands as it leaves, or an end above the plenum's pressure,
  // counts the density change as it is. So does an end that no other flow
  // runs into: its own flow is the link's, and a pipe's first node colder
  // than its reservoir (a guess settling) is no such tee; taken so there,
  // the rule came and went over a pipe's first steps and slowed them.
  // (The link point lies at the plenum already, so rhoL is its density.)
  const bool leaves_plenum = !Q_end && SMINRL(up.L) && !SMINRL(down.L) && down.rho > up.rho &&
                             net.P(down.n) < net.P(up.n) && other_inflow(net.link_flows(), down.n, i) > 0.0;
  double zL = net.FZ(a.n), rhoL = a.rho;
  if (!SMINRL(a.L + b.L)) {
    zL = (net.FZ(a.n) * b.L + net.FZ(b.n) * a.L) / (a.L + b.L);
    rhoL = jet ? up.rho : (a.rho * b.L + b.rho * a.L) / (a.L + b.L);
  }
  // The density whose momentum flux each end carries: the node's, but the
  // link's own at the downstream end of a jet or of a flow out of a plenum
  // (that end's term then goes on the constant term, at that density).
  const bool carried = jet || leaves_plenum;
  const bool jet1 = carried && M0 < 0.0, jet2 = carried && M0 >= 0.0;
  const double flux_rho1 = jet1 ? rhoL : w.rho(a.n), flux_rho2 = jet2 ? rhoL : w.rho(b.n);
  // A jet that opens into a plenum as wide as its end or wider leaves at the
  // plenum's pressure: the velocity it brings is lost in the plenum (the
  // sudden expansion), and no pressure is recovered from it. Its link then
  // carries no momentum-flux or area term; what stays is the friction of the
  // upstream half, the fitting loss and the inertia. (Recovered, some half of
  // the dynamic pressure put the last node of a long gas pipe below the
  // plenum, and beneath a back pressure of some three tenths of the bulk's
  // G^2 / rho no pressure of that node met it: the passes ran to pressures
  // below absolute zero.) A jet into a narrower plenum still accelerates
  // into it at its own density, up to the speed of sound in the plenum's
  // section (below).
  const bool free_jet = jet && !(down.A < up.A);

  // A zero flow leaves f1 and f2 as the previous link left them.
  FLFRLS(a.A, net.FD(a.n), M0, net.FF(a.n), a.mu, f1);
  FLFRLS(b.A, net.FD(b.n), M0, net.FF(b.n), b.mu, f2);
  shared_hold_factor(net, w, i, a, M0, f1);
  shared_hold_factor(net, w, i, b, M0, f2);
  const double Kf = M0 == 0.0 ? 0.0
                              : std::fabs(M0) * (friction_term(f1, a.L, net.FD(a.n), a.rho, a.A) +
                                                 friction_term(f2, b.L, net.FD(b.n), b.rho, b.A));

  if (SMINRL(net.GP(i))) {
    clear(w, i);
    w.link_flag(i) = 0;
    return;
  }
  const double Kgp = 0.5 * std::fabs(M0) / (net.GP(i) * up.rho * square(up.A));

  const bool q1 = net.status(a.n) == "Q", q2 = net.status(b.n) == "Q";
  if (q1 || q2) {
    double mf1 = 0.0, mf2 = 0.0;
    const LinkFlows flows = net.link_flows();
    if (M0 >= 0.0) SMFLX1(flows, i, a.n, b.n, a.A, b.A, a.rho, b.rho, mf1, mf2);
    else SMFLX2(flows, i, a.n, b.n, a.A, b.A, a.rho, b.rho, mf1, mf2);
    a.m = mf1 * a.rho;
    b.m = mf2 * b.rho;
  }
  for (LinkEnd* end : {&a, &b}) {
    if (net.status(end->n) == "Q") {
      end->q = 0.0;
    } else {
      end->m = M0 / square(end->A);
    }
    end->e = net.status(end->n) == "H" ? 0.0 : 1.0;
    const double rate = w.VDTE(end->n);
    if (net.vcflag(end->n) == "A" && !SMINRL(end->L)) {
      end->rA = rate / end->L;
    } else if (net.vcflag(end->n) == "L") {
      end->rL = rate / end->A;
    }
  }
  const double I = 0.5 * (a.e * a.L / a.A + b.e * b.L / b.A);
  const double Qv = M0 / rhoL;
  const double F0 = w.group_mass == 1 ? 0.0 : 1.0;
  // For a link that may choke: whether the pass takes it choked, the pump
  // and the height along it in the flow's direction, and the far end's
  // absolute pressure.
  auto taken_choked = [&] { return w.take_choked.size() >= i && w.take_choked(i) == 1; };
  const double sign = M0 > 0.0 ? 1.0 : -1.0;
  auto rise_along = [&] {
    return sign * (net.Ps(i) + GRAVZ * ((net.FZ(a.n) - zL) * w.rho(a.n) - (net.FZ(b.n) - zL) * w.rho(b.n)));
  };
  auto P_down = [&] { return net.P(down.n) + GLOR.PABS; };

  // The momentum fluxes' slope (the area term -0.5 Qv (1/A2^2 - 1/A1^2) a
  // secant) and their value at M0 over M0: Qv (rho2/A2^2 - rho1/A1^2) / rhoL.
  const double flux_slope = (2.0 / rhoL) * (b.m - a.m) - 0.5 * Qv * (1.0 / square(b.A) - 1.0 / square(a.A));
  auto flux_value = [&] { return Qv * (flux_rho2 / square(b.A) - flux_rho1 / square(a.A)) / rhoL; };
  // A flow from an end narrower than the other recovers pressure as it
  // widens, by its momentum fluxes at their value at M0 less their slope
  // (half the dynamic pressure it loses, Bernoulli's), and that recovery
  // grows with the square of the flow. Where it outweighs the link's losses
  // (a reservoir of 10 mm feeding a pipe of 20 mm: a quarter of its
  // section) no flow balances the link's drive: its steady drop falls as the
  // flow grows, and the passes of either QTRSOL setting ran the flow to
  // 0.5-21 kg/s and the pressures below absolute zero within 5 ms. No flow
  // from the narrow end's state passes its section faster than sound
  // (sonic_flow, Mc): the link chokes there, as a jet chokes in its throat.
  // Choked, the narrow end is the throat and the far end's pressure no
  // longer reaches it: the link carries Mc at any pressure there, its
  // momentum fluxes left out (the far end takes the fluid's velocity loss
  // as a jet's plenum does), its losses at their secant and the pressure
  // left after them, critical |M| = head - K_losses Mc at M = Mc, in place of
  // the far end's. It takes that form where that pressure lies above the
  // far end's pressure with the recovery at M0 (critical |M0| > P_down +
  // (flux slope - value) |M0|: the two forms meet where the choked one
  // starts), or where a pass without inertia carried it past Mc. A link
  // whose flow stays below its choke (a narrow branch opening into a
  // junction at a few metres a second) is not touched. Where the losses at
  // their secant would take more than the end's pressure at Mc (a liquid,
  // whose speed of sound is a thousand times a gas's flow) no choke holds
  // the link: if its drop at M0 is then a gain, which grows with the flow,
  // it is marked (choked_flow -1) for the stop that its runaway ends in.
  bool throat_choked = false, unbounded = false;
  double throat_critical = 0.0, throat_flow = 0.0;
  if (!jet && !q1 && !q2 && M0 != 0.0 && up.A < down.A) {
    throat_flow = sonic_flow(net, w, i, M0);
    const double head = net.P(up.n) + GLOR.PABS + rise_along();
    throat_critical = (head - (Kf + Kgp) * throat_flow) / throat_flow;
    const double recovery = flux_slope - flux_value();  // per unit flow, negative
    const bool gain = Kf + Kgp + recovery < 0.0;
    if (throat_critical > 0.0 && std::isfinite(throat_critical) && std::isfinite(throat_flow)) {
      throat_choked = taken_choked() || (throat_critical - recovery) * std::fabs(M0) > P_down();
      // A liquid whose flow ran past its choke before the choke could hold
      // it (with its inertia, under QTRSOL "NO") is held by nothing the
      // steps can reach either: its far node's pressure has risen with the
      // inflow by orders of magnitude (water from a 10 mm reservoir at 7
      // times its choked flow, 3.9e10 Pa in the 20 mm pipe). A gas comes
      // to its choke from below.
      constexpr double kFarPast = 1.1;
      unbounded = gain && throat_choked && std::fabs(M0) > kFarPast * throat_flow;
    } else {
      throat_flow = 0.0;
      unbounded = gain;
    }
  }

  const double Kflux = free_jet || throat_choked ? 0.0 : flux_slope;
  double K = F0 * I / dt + Kflux + Kf + Kgp - net.dPs(i) / up.rho;
  // A free jet leaves at the plenum's pressure while that lies above its
  // critical pressure, where the jet would leave at the speed of sound; below
  // it the jet leaves at the critical pressure and expands outside, and its
  // flow no longer depends on the plenum (a gas pipe into a near vacuum
  // chokes). The critical pressure is the one at which the upstream node's
  // mass flux would be sonic, P |M| / (rho c A) in absolute pressure, c the
  // node's speed of sound from its density slopes, 1 / c^2 = drho/dP +
  // (drho/dh) / rho (for a gas at its temperature it grows with the flow
  // alone, |M| c / (gamma A)). Its slope goes into K; the plenum's pressure,
  // on the drive, takes back its own term of the pressure difference. A jet
  // into a narrower plenum chokes in the plenum's section A, its throat, and
  // keeps its acceleration into it. (Unchoked, a tee whose outlet jetted into
  // a plenum 2 % narrower ran past the speed of sound; its inflows then read
  // the colder, denser tee as a pressure recovery, and the passes of every
  // step length drifted to pressures below absolute zero.)
  double held = 0.0;
  if (jet && M0 != 0.0) {
    const JetChoke choke = jet_choke(net, w, up, down, free_jet, Kf + Kgp, rise_along());
    if (choke.critical * std::fabs(M0) > P_down() || (taken_choked() && choke.critical > 0.0)) {
      K += choke.critical;
      held = sign * P_down();
    } else if (w.choked_flow.size() >= i && F0 * I / dt == 0.0) {
      // Without the fluid's inertia (QTRSOL "YES") the pass below its choke
      // carries the flow its steady drop gives at once (see FGFITR).
      w.choked_flow(i) = choke.flow;
    }
  } else if (throat_choked) {
    K += throat_critical;
    held = sign * P_down();
  } else if (throat_flow > 0.0 && w.choked_flow.size() >= i && F0 * I / dt == 0.0) {
    w.choked_flow(i) = throat_flow;
  }
  if (unbounded && w.choked_flow.size() >= i) w.choked_flow(i) = -1.0;
  // The momentum fluxes enter K by their slope at M0 and the drive (W1, W2
  // below) by their value at M0, Qv^2 (rho2 / A2^2 - rho1 / A1^2). Where the
  // link widens (a pressure recovery) K falls below the secant, the link's
  // whole drop at M0 (losses less recovery) over M0: the passes close on the
  // answer only while the square of the flows' relaxation stays below K over
  // the secant. With K at or below 0 no relaxation does, and the pressure
  // rows see the link run against its own drop (a tank on a reservoir of
  // smaller flow area fills with the flows swinging ever wider as its steps
  // shorten). Without the fluid's inertia (nothing else in K holds the flow)
  // such a link takes the secant and no momentum-flux drive: the same
  // answer, closed on under any relaxation below 1. A widening whose recovery
  // outweighs its losses (no steady flow) keeps the slope form.
  bool secant = false;
  if (F0 * I / dt == 0.0 && M0 != 0.0 && !q1 && !q2 && !free_jet && !throat_choked) {
    const double whole = K - flux_value();
    if (whole > 0.0 && std::isfinite(whole) && !(K > 0.0)) {
      K = whole;
      secant = true;
    }
  }
  // A flow into a wider end recovers pressure, and the slope of that
  // recovery enters K with a negative sign (half again as steep as the
  // recovery itself: the area term -0.5 Qv (1/A2^2 - 1/A1^2) is a secant).
  // Where it nears the link's losses (a narrow laminar branch opening into
  // a junction at a few metres a second) K passes through zero: the link's
  // conductance 1/K leaps to any size and changes sign as the flow moves,
  // and the pressure rows of the nodes beside it lose their pivots. That
  // slope is taken off K and its value at M0 put on the drive: the equation
  // holds at M0 as before and the answer is the same, while K keeps the
  // link's losses and inertia, which never vanish together. (The passes then
  // close on the recovery as on a lagged drive; the contraction into the
  // branch, whose slope stays in K, carries the branch's own.)
  double lagged = 0.0;
  if (!secant && Kflux < 0.0 && M0 != 0.0 && !q1 && !q2 && std::isfinite(Kflux)) {
    K -= Kflux;
    lagged = -Kflux * M0;
  }
  // The losses enter K as their secant at M0 (the drop over the flow): a
  // pass that takes it proposes the flow at which the secant carries the
  // drive, and for a loss that grows as M^n that proposal moves back past
  // the answer by n - 1 times the flow's distance from it (a fitting loss
  // or rough turbulent friction: as far as it came). The passes then only
  // close on the answer by their relaxation, at a rate no step length
  // changes. The slope of the losses, added to K with its share of the drop
  // at M0 on the drive, leaves the answer where it is and makes the pass
  // Newton's step for the losses: the fitting loss adds Kgp, an end's
  // friction its own term times 1 + dln f / dln M (0 laminar, up to 1 rough).
  // The secant's pass moves back Kslope / K of the distance: a link whose
  // losses are nearly linear in its flow (laminar friction, a fitting loss
  // far below it) closes on the answer by the secant within a few passes,
  // and keeps it.
  const double Kslope = newton_share(a, net.FD(a.n), net.FF(a.n), f1, M0) *
                            friction_term(f1, a.L, net.FD(a.n), a.rho, a.A) * std::fabs(M0) +
                        newton_share(b, net.FD(b.n), net.FF(b.n), f2, M0) *
                            friction_term(f2, b.L, net.FD(b.n), b.rho, b.A) * std::fabs(M0) +
                        Kgp;
  double kp = 1.0;
  // With the fluid's inertia in the balance (QTRSOL "NO") K holds I / dt at
  // any flow, so a link at rest is determined by it: the flow the pressure
  // difference accelerates in one step. Only without inertia does a link
  // whose pressure drop K M0 vanishes become indeterminate.
  const bool inertial = F0 * I / dt > 0.0 && K > 0.0 && std::isfinite(K);
  constexpr double kSecantSwing = 0.25;
  const bool steepened = std::isfinite(Kslope) && K > 0.0 && std::isfinite(K) && Kslope > kSecantSwing * K;
  // A link that took its momentum balance in the last pass keeps it while
  // its drop stays above a tenth of MINDP. Where the steady drop lies below
  // MINDP, the balance carries the flow under the threshold; continuity,
  // with the pressures solved for the link wide open, takes it back above,
  // and the two modes would take turns pass after pass with no step ever
  // converging.
  const double threshold = w.link_flag(i) == 1 ? 0.1 * MINDP : MINDP;
  // The momentum flux of the density change along the link, Qv^2 (rho2 /
  // A2^2 - rho1 / A1^2) through W1 and W2, enters the drive at its value at
  // M0 alone, as does a widening's recovery taken off K above. Between two
  // held pressures nothing else moves the flow (no node's row damps it), and
  // where the two together are a loss that grows faster than the losses in
  // K (a gas that accelerates as it expands, as much as its friction) a pass
  // that lags them overshoots the answer, and at the relaxation the passes
  // reach the flow swings ever wider. There the slope of their sum goes into
  // the coefficient and its share of the drop at M0 onto the drive: the
  // same answer, and the pass is Newton's step for them. (A sum that is a
  // recovery stays lagged: the passes close on it from one side.)
  double Kaccel = 0.0;
  if (net.fixed_pressure(a.n) && net.fixed_pressure(b.n) && !secant && !jet && !throat_choked && !q1 && !q2 &&
      M0 != 0.0) {
    const double accel = Qv * Qv * (flux_rho2 / square(b.A) - flux_rho1 / square(a.A));
    const double slope = -2.0 * accel / M0 + (lagged != 0.0 ? Kflux : 0.0);
    if (slope > 0.0 && std::isfinite(slope)) Kaccel = slope;
  }
  // A link with friction at an end resists at any flow: laminar friction
  // holds K at its laminar value as the flow falls, so the drop K M0
  // vanishes with the flow while the conductance 1 / K stays as it is. Such
  // a link takes its momentum equation wherever FLFRLS gives its factors
  // (a flow of 1e-37 kg/s or more), however far its drop lies below MINDP;
  // MINDP leaves to continuity only the links whose losses vanish with
  // their flow (a fitting loss or momentum fluxes alone) and links at rest.
  // Left to continuity, links with friction nearly at rest closed loops
  // among themselves whose circulation nothing but the order of the
  // continuity sweeps set: a water ladder fed crosswise (rail A's first node
  // and rail B's last from one reservoir, the other ends drained into
  // another) has its middle rungs and rails at some 1e-8 kg/s; listed in one
  // order its middle rung carried 1.76e-8 kg/s, in another -1.5e-10, a
  // neighbouring rung's drop came out either side of MINDP, and one order
  // ran to its end while the other halved its steps to nothing.
  const bool resists = !SMINRL(M0) && K > 0.0 && std::isfinite(K) &&
                       (end_has_friction(net, a.n) || end_has_friction(net, b.n));
  if (std::fabs(K * M0) >= threshold || inertial || resists) {
    kp = 1.0 / ((steepened ? K + Kslope : K) + Kaccel);
    w.link_flag(i) = 1;
  } else {
    w.link_flag(i) = -1;
  }
  const double flux = secant || free_jet || throat_choked ? 0.0 : Qv;
  // The jet's flux at the plenum it enters goes on the constant term at its
  // own density, not on the plenum's.
  const double jet_flux = jet2   ? flux * Qv * flux_rho2 / square(b.A)
                          : jet1 ? -flux * Qv * flux_rho1 / square(a.A)
                                 : 0.0;
  double W2 =
      (F0 * b.e * b.q * net.VOL(b.n) / dt + (jet2 ? 0.0 : flux) + (1.0 - b.q) * b.A * b.rL) * Qv / square(b.A) -
      GRAVZ * (net.FZ(b.n) - zL);
  double W1 =
      (F0 * a.e * a.q * net.VOL(a.n) / dt - (jet1 ? 0.0 : flux) + (1.0 - a.q) * a.A * a.rL) * Qv / square(a.A) +
      GRAVZ * (net.FZ(a.n) - zL);
  // A jet (or a flow out of a plenum) carries the upstream end's density to
  // the far end: its two momentum fluxes are Qv^2 rho (1/A_down^2 -
  // 1/A_up^2) with Qv = M / rho, rho that end's density, which the far
  // end's term above holds at the current density and the upstream end's
  // term takes on the coming one, Qv^2 rho', as though the fluid's volume
  // flow stayed as it is. Their sum at the current density is right, but
  // its slope with the coming density is the whole upstream flux, -Qv^2 /
  // A_up^2, where the sum's own, M^2 / rho falling as rho rises, is -Qv^2
  // (1/A_down^2 - 1/A_up^2): into a plenum nearly as wide as the end, a
  // part in twenty-five of it. Without the fluid's inertia nothing else
  // holds the flow: the pressure rows saw the upstream node's density
  // stand for most of the link's drop, and near the choke, where that slope
  // takes most of the link's conductance with it, each pass's pressure at
  // the node moved 6.4 times as far as the pressure it started from, the
  // other way; the relaxation fell to a fifth, the flows to 4 % of their
  // way a pass, and an air pipe into a plenum at 0.98 of its section just
  // below the choke ran its passes out step after step down to DTMIN. The
  // upstream term takes the sum's slope, and the constant term the rest of
  // its value at the current density: the same equation at the current
  // state, and so the same answer, with Newton's step for the density.
  double carried_rest = 0.0;
  if (carried && flux != 0.0 && F0 * I / dt == 0.0) {
    const double slope = -Qv * Qv * (1.0 / square(b.A) - 1.0 / square(a.A));
    double& W_up = jet2 ? W1 : W2;
    const double taken = jet2 ? -flux * Qv / square(a.A) : flux * Qv / square(b.A);
    W_up += slope - taken;
    carried_rest = (taken - slope) * w.rho(up.n);
  }
  // An end whose flow area changes moves the momentum its length holds: a
  // part of the fluid's inertia, and without it (QTRSOL "YES") no drive. (A
  // compliant tank that fills faster than its steps would otherwise draw in
  // the link's flow by its own growth, against any pressure drop: the growth
  // rate follows the inflow, and its drive M^2 / (rho A^2) outweighs the
  // losses of a link into a wider end.)
  const double W0 = net.Ps(i) + jet_flux + carried_rest +
                    F0 * Qv * (b.rho * b.q * b.L * b.rA / square(b.A) + a.rho * a.q * a.L * a.rA / square(a.A)) +
                    F0 * I * w.M0(i) / dt -
                    F0 * (Qv / dt) * (w.rho0(b.n) * b.q * b.e * b.L / b.A + w.rho0(a.n) * a.q * a.e * a.L / a.A) -
                    net.dPs(i) * M0 / up.rho + (w.link_flag(i) == 1 && steepened ? Kslope * M0 : 0.0) +
                    (w.link_flag(i) == 1 ? Kaccel * M0 : 0.0) + lagged + held;
  // Free ends keep a twentieth of the link's conductance in their rows.
  double W1_kept = W1, W2_kept = W2, W0_kept = W0;
  if (w.link_flag(i) == 1 && kp > 0.0 && std::isfinite(kp)) {
    double lagged1 = 0.0, lagged2 = 0.0;
    if (!net.fixed_pressure(a.n)) W1_kept = keep_conductance(W1, 1.0, w.drdP(a.n), lagged1);
    if (!net.fixed_pressure(b.n)) W2_kept = keep_conductance(W2, -1.0, w.drdP(b.n), lagged2);
    W0_kept += lagged1 * w.rho(a.n) + lagged2 * w.rho(b.n);
  }
  w.kp(i) = kp;
  w.k2(i) = kp * W2_kept;
  w.k1(i) = kp * W1_kept;
  w.k0(i) = kp * W0_kept;
}

void evaporative_link(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i) {
  const double Qe = net.Qe(i);
  if (SMINRL(Qe)) {
    clear(w, i);
    return;
  }
  const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
  const std::int32_t FT2 = FTYPEI(net.fluid(N2).view());
  const double Ts = XTEMPS(net.P(N2), FT2, net.NT + N2);
  const double hv = XENTHS(net.P(N2), Ts, 1.0, FT2, net.NT + N2);
  const double k2 = Qe / (hv - net.FE(N1));
  const double kp = LDHSDP(FT2, net.NT + N2, net.P(N2), 1.0) * k2 * k2 / Qe;
  w.k2(i) = k2;
  w.kp(i) = kp;
  w.k1(i) = 0.0;
  w.k0(i) = net.M(i) + net.P(N2) * kp;
}

// The flow of a link end held at a jump of its friction factor: the flow at
// which its end's Reynolds number is the edge's, at the end's viscosity now.
double held_flow(const FluidNetwork& net, const FrictionHold& h) {
  const std::int32_t n = h.node;
  const double mu = XVISC(net.P(n), net.T(n), net.VQ(n), FTYPEI(net.fluid(n).view()), net.NT + n);
  return h.sign * h.Re * net.FLA(n) * mu / net.FD(n);
}

// How far the drive across the held node lies past its drop at the row
// below and at the row above the jump: the held link's drive left at its
// end's factor, less what either row's factor adds to its end's drop and to
// the drops of the ends that share the factor.
void node_excess(const FluidNetwork& net, FrictionHold& h) {
  if (!h.balanced) return;
  const double D = net.FD(h.node), eps = net.FF(h.node);
  const double below = friction_factor_of_row(h.Re, D, eps, h.row_below);
  const double above = friction_factor_of_row(h.Re, D, eps, h.row_above);
  auto excess = [&](double row_factor) {
    return h.sign * (h.left - (row_factor - h.end_factor) * h.per_factor -
                     (row_factor * h.shared_per_factor - h.shared_drop));
  };
  h.excess_below = excess(below);
  h.excess_above = excess(above);
  h.drop = std::fabs(h.end_factor * h.per_factor) + std::fabs(h.shared_drop);
  h.balanced = std::isfinite(h.excess_below) && std::isfinite(h.excess_above);
}

// Link i, linearised at its held flow with the friction factors FLFRLS gave
// its ends (f1, f2), is taken apart and then held. The drive the link is
// left with at the held flow is (its linear flow - M) / kp; the end's
// friction drop is f |M| M L / (D rho A^2), so either row's factor moves it
// by the difference of the factors. The link then carries the held flow
// whatever its drop: its coefficients keep a millionth of its conductance,
// measured from the pressures now, so that no pressure row loses its pivot
// and the flow comes back to the held one as the passes settle. A link
// closed (no fitting-loss conductance) or without a momentum balance at the
// flow is left as it is: the hold does not meet its equation, and the time
// loop lets go of it.
void hold_at_jump(const FluidNetwork& net, const FluidIterationWork& w, FrictionHold& h, std::int32_t i, double f1,
                  double f2) {
  const std::int32_t a = net.end1(i), b = net.end2(i), n = h.node;
  const double M = net.M(i), kp = w.kp(i);
  h.M = M;
  h.balanced = false;
  if (w.link_flag(i) != 1 || !(kp > 0.0) || !std::isfinite(kp) || M == 0.0) return;
  const double linear = w.k0(i) + w.k1(i) * w.rho(a) + w.k2(i) * w.rho(b) + kp * (net.P(a) - net.P(b));
  const double left = (linear - M) / kp;
  const double D = net.FD(n);
  const double f = n == a ? f1 : f2;
  const double per_factor = std::fabs(M) * M * net.FL(n) / (D * w.rho(n) * square(net.FLA(n)));
  h.left = left;
  h.end_factor = f;
  h.per_factor = per_factor;
  const double factor = f + left / per_factor;
  if (std::isfinite(factor) && factor > 0.0) h.factor = factor;
  h.balanced = std::isfinite(left) && std::isfinite(per_factor) && per_factor != 0.0;
  if (!h.balanced) return;
  constexpr double kHeldConductance = 1.0e-6;
  const double kept = kHeldConductance * kp;
  w.kp(i) = kept;
  w.k1(i) = w.k2(i) = 0.0;
  w.k0(i) = M - kept * (net.P(a) - net.P(b));
  w.link_flag(i) = 1;
}

}  // namespace

bool end_has_friction(const FluidNetwork& net, std::int32_t n) { return !SMINRL(net.FF(n)) && !SMINRL(net.FL(n)); }

std::int32_t end_friction_row(const FluidNetwork& net, std::int32_t n, double M, double mu) {
  if (!end_has_friction(net, n)) return 0;
  return friction_correction_row(net.FLA(n), net.FD(n), M, net.FF(n), mu);
}

double LDHSDP(std::int32_t FT, std::int32_t NODE, double P, double X) {
  const double Ts = XTEMPS(P, FT, NODE);
  const double cp = XCPS(P, Ts, X, FT, NODE);
  const double muJT = XJTS(P, Ts, X, FT, NODE);
  const double hl = XENTHS(P, Ts, 0.0, FT, NODE), hv = XENTHS(P, Ts, 1.0, FT, NODE);
  const double rhol = XRHOS(P, Ts, 0.0, FT, NODE), rhov = XRHOS(P, Ts, 1.0, FT, NODE);
  return cp * ((Ts + GLOR.TABS) * (rhol - rhov) / ((hv - hl) * rhol * rhov) - muJT);
}

void FCMOMK(const FluidNetwork& net, const FluidIterationWork& w) {
  double f1 = 0.0, f2 = 0.0;
  for (std::int32_t k = 0; k < w.hold_count; ++k) w.holds[k].shared_per_factor = w.holds[k].shared_drop = 0.0;
  for (std::int32_t i = 1; i <= net.NM; ++i) {
    if (w.choked_flow.size() >= i) w.choked_flow(i) = 0.0;
    if (w.friction_row.size() != 0) {
      w.friction_row(2 * static_cast<std::int64_t>(i) - 1) = 0;
      w.friction_row(2 * static_cast<std::int64_t>(i)) = 0;
    }
    if (net.link_status(i) != "A") {
      clear(w, i);
    } else if (net.type(i) == 1) {
      FrictionHold* held = nullptr;
      for (std::int32_t k = 0; k < w.hold_count; ++k) {
        if (w.holds[k].link == i) held = &w.holds[k];
      }
      const double M_found = net.M(i);
      if (held != nullptr) net.M(i) = held_flow(net, *held);
      momentum_link(net, w, i, M_found, f1, f2);
      if (held != nullptr) hold_at_jump(net, w, *held, i, f1, f2);
    } else if (net.type(i) == 2) {
      evaporative_link(net, w, i);
    } else {
      SETERX(padded(kUnrecognisedLinkType, 100), 4, 1, "FCMOMK");
    }
  }
  for (std::int32_t k = 0; k < w.hold_count; ++k) node_excess(net, w.holds[k]);
}

}  // namespace tna
