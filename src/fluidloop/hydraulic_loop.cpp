// The hydraulic pass loop: link equations, pressure matrix, solve, flows.
#include "fluidloop/hydraulic_loop.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/envelope_solver.h"
#include "fluidloop/fgenfi_link_start.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_network.h"
#include "fluidloop/link_friction.h"
#include "fluidloop/mass_flow_update.h"
#include "fluidloop/pass_limits.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "platform/text.h"
#include "run/model_program.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

std::int32_t fluid_type(const FluidNetwork& net, std::int32_t node) { return FTYPEI(net.fluid(node).view()); }

// Density and viscosity of every fluid node at its current state.
void refresh_properties(const HydraulicArrays& a, const FluidNetwork& net, std::int32_t NT) {
  LoopGuard guard("FLHYSL");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    guard.tick();
    const std::int32_t ft = fluid_type(net, i);
    a.viscosity(i) = XVISC(net.P(i), net.T(i), net.VQ(i), ft, NT + i);
    a.density(i) = XRHO(net.P(i), net.T(i), net.VQ(i), ft, NT + i);
  }
}

using State = HydraulicLoopState;

// The least drop a link's momentum row can carry: MINDP, and no less than
// the rounding of the pressures at its ends, kRounding ulp of the larger (a
// drop below that leaves them equal, and the row proposes no flow at all);
// never 0, so that a link at rest without a pump (a M = 0) has no momentum
// row to make its flow 0 / 0.
double least_drop(const FluidNetwork& net, std::int32_t j, double MINDP) {
  constexpr double kRounding = 8.0;
  const double P = std::fmax(std::fabs(net.P(net.end1(j))), std::fabs(net.P(net.end2(j))));
  const double rounding = kRounding * std::numeric_limits<double>::epsilon() * P;
  return std::fmax(std::fmax(MINDP, rounding), std::numeric_limits<double>::min());
}

// The part of link j's linearised coefficient that its losses give at flow
// M (wall friction of both ends and the fitting loss, the fluid taken from
// the upstream end), drop over flow: (Kf + Kfit) |M|, for a link whose GP is
// defined.
double loss_per_flow(const FluidNetwork& net, const HydraulicArrays& a, std::int32_t j, double M) {
  const std::int32_t e1 = net.end1(j), e2 = net.end2(j);
  const double A1 = net.FLA(e1), A2 = net.FLA(e2);
  const double D1 = net.FD(e1), D2 = net.FD(e2);
  const double rho1 = a.density(e1), rho2 = a.density(e2);
  double f1 = 0.0, f2 = 0.0;
  FLFRLS(A1, D1, M, net.FF(e1), a.viscosity(e1), f1);
  FLFRLS(A2, D2, M, net.FF(e2), a.viscosity(e2), f2);
  const double Kf = net.FL(e1) * f1 / (D1 * rho1 * (A1 * A1)) + net.FL(e2) * f2 / (D2 * rho2 * (A2 * A2));
  const bool from_end1 = M > 0.0;
  const double rho_u = from_end1 ? rho1 : rho2;
  const double A_u = from_end1 ? A1 : A2;
  const double Kfit = 1.0 / (2.0 * net.GP(j) * rho_u * (A_u * A_u));
  return (Kf + Kfit) * std::fabs(M);
}

// The flow a momentum link's pass proposes, P, from flow M. A link whose
// losses grow with the flow, linearised at a flow far below its answer, has
// so little resistance that P lies far beyond the answer: from near rest
// under a large drive a fitting loss proposes F^2 / M, a million times its
// answer F and more, and the passes (or, one a step, the steps) that follow
// halve it down at best. When P is more than kLeap times M in size, the
// flow taken is the answer of the loss law through the two flows for the
// drop that gave P: loss per flow growing as the flow to the power s
// between |M| and |P|, the answer is P's sign times |M| |P / M|^(1 / (1 +
// s)), exact for a laminar link (s = 0, P itself) and a fitting loss (s =
// 1, the geometric mean), between |M| and |P| for any law whose loss grows
// with the flow. The loss depends on the size of the flow, not its sign: a
// link linearised near rest the wrong way (a branch of a tee held there by
// continuity, or a link at the balance mode's start flow, its momentum flux
// outweighing its losses there) proposes as far beyond its answer on the
// other side, and is limited alike.
double leap_limited(const FluidNetwork& net, const HydraulicArrays& a, std::int32_t j, double M, double P) {
  constexpr double kLeap = 10.0;
  const double q = std::fabs(P / M);
  if (!(q > kLeap) || !std::isfinite(q)) return P;
  const double M_along = std::copysign(std::fabs(M), P);
  const double at_M = loss_per_flow(net, a, j, M_along), at_P = loss_per_flow(net, a, j, P);
  if (!(at_M > 0.0) || !(at_P > at_M) || !std::isfinite(at_P)) return P;
  const double s = std::log(at_P / at_M) / std::log(q);
  return M_along * std::pow(q, 1.0 / (1.0 + s));
}

// One pass per step with leaps limited: while the solved pressures give a
// momentum link a flow leaping past kLeap times the flow it was linearised
// at, that link is linearised again at its loss law's answer through the
// two (`leap_limited`) and the pressures are solved again, at most
// kResolves times. The pass's flows are then those of the last solve, so
// that a limited leap keeps continuity: each link taking its own answer
// after the solve would leave links in series carrying different flows.
// The flows go back to those the pass began with; the linearisation of the
// last solve stays in the work space. failing_node as FHSKSV leaves it.
void solve_without_leaps(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t volume_flag, State& s,
                         std::int32_t& failing_node, std::string& routine) {
  constexpr int kResolves = 20;
  const FluidNetwork net = fluid_network();
  bool moved = false;
  for (int k = 1; k <= kResolves; ++k) {
    bool leapt = false;
    for (std::int32_t j = 1; j <= net.NM; ++j) {
      if (a.modes(j) != 1 || net.link_status(j) == "I") continue;
      const double proposed =
          w.offsets(j) + w.coefficients(j) * (w.pressures(net.end1(j)) - w.pressures(net.end2(j)));
      const double limited = leap_limited(net, a, j, net.M(j), proposed);
      if (limited == proposed || !std::isfinite(limited)) continue;
      if (!moved) {
        for (std::int32_t i = 1; i <= net.NM; ++i) s.pass_flow(i) = net.M(i);
        moved = true;
      }
      net.M(j) = limited;
      leapt = true;
    }
    if (!leapt) break;
    FLHYCF(a, w, volume_flag);
    FHSKSV(a.ordering, net.NF, a.E, w.matrix, w.rhs, w.pressures, failing_node, routine);
    if (failing_node != 0) break;
  }
  if (moved) {
    for (std::int32_t i = 1; i <= net.NM; ++i) net.M(i) = s.pass_flow(i);
  }
}

// Counts whether `step` swings link j back by nearly its last change while
// the pass still moves the flow by RELXMA or more (`unsettled`), by a share
// that agrees with the link's last swing. True when that makes kSwings in a
// row.
bool swings_back(State& s, std::int32_t j, double step, bool unsettled) {
  const double last = s.change(j);
  const bool swing = unsettled && step * last < 0.0 && !(std::fabs(step) < State::kSwing * std::fabs(last));
  if (!swing) {
    s.swings(j) = 0;
    s.share(j) = 0.0;
    return false;
  }
  const double taken = std::fabs(step) / std::fabs(last);
  const bool repeats = s.swings(j) > 0 && std::fabs(taken - s.share(j)) <= State::kSteady * s.share(j);
  s.swings(j) = repeats ? s.swings(j) + 1 : 1;
  s.share(j) = taken;
  return s.swings(j) >= State::kSwings;
}

// One pass a step with leaps limited (FLTNTF): link j's flow swings to and
// fro from step to step, each swing taking back kSlowSwing or more of the
// one before, three in a row (`step` the change this pass would make). A
// loss growing as the flow to the power 1 + s, linearised at its flow,
// proposes a flow that swings back past its answer by s / (1 + s) of its
// distance: a fitting loss nearly all of it. Such a swing shrinks by 0.8 to
// 0.9 a step, below the kSwing at which `swings_back` halves the
// relaxation, and a run from rest ends its planned steps still swinging in;
// halved, it shrinks by (1 - q) / 2 a step.
bool slow_cycle(const State& s, std::int32_t j, double step) {
  constexpr double kSlowSwing = 0.7;
  const double c[4] = {step, s.change(j), s.earlier(j), s.earliest(j)};
  for (int k = 0; k < 3; ++k) {
    if (!(c[k] * c[k + 1] < 0.0) || std::fabs(c[k]) < kSlowSwing * std::fabs(c[k + 1])) return false;
  }
  return true;
}

// Halves the relaxation, not below its lowest.
void halve(State& s, std::int32_t NL) {
  if (!(s.factor > s.lowest)) return;
  s.factor = std::fmax(s.factor * 0.5, s.lowest);
  for (std::int32_t j = 1; j <= NL; ++j) s.swings(j) = 0;
}

void record_pass(State& s, double relxmc) {
  s.recent[s.next] = relxmc;
  s.next = (s.next + 1) % State::kWindow;
  if (s.filled < State::kWindow) ++s.filled;
}

// The largest relative changes of the last passes are within kSettled.
bool changes_settled(const State& s) {
  for (std::int32_t k = 0; k < s.filled; ++k) {
    if (!(s.recent[k] <= State::kSettled)) return false;
  }
  return true;
}

// A link whose last three changes alternate in sign, the last by more than
// kSettled of its flow: it swings to and fro about where it should be,
// whatever drift it rides on, and its flow is off by about its last change.
bool still_cycling(const State& s, const FluidNetwork& net) {
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    const double c0 = s.change(j), c1 = s.earlier(j), c2 = s.earliest(j);
    if (!(c0 * c1 < 0.0 && c1 * c2 < 0.0)) continue;
    // A link swinging by no more than MINFLO (one at rest, swinging by the
    // rounding of its equation) is off by less than the flow floor, as much
    // as a lagging link may have still to come.
    if (std::fabs(c0) <= GLOR.MINFLO) continue;
    if (!(std::fabs(c0) <= State::kSettled * std::fabs(net.M(j)))) return true;
  }
  return false;
}

// How far the flows of link j's network moved in the last step, at the
// least: the pass before proposed `earlier_proposal` from the flow it began
// with, this pass `proposal` from a flow `moved` further on. A proposal of a
// link whose loss grows as the flow to the power 1 + s lies about the answer
// F as P = F - s (M - F), so F moved by (dP + s dM) / (1 + s). s runs from
// 0 (laminar) through 1 (a fitting loss) to below kSteepest: between
// Reynolds numbers 2000 and 4000 the friction factor rises with the flow, by
// up to twice its own share at 4000, so wall friction there grows as the
// flow to a power of up to 4. The least of that over s in [0, kSteepest] is
// 0 when the proposal moved back by no more than kSteepest times the flow
// moved on (a loop closing on flows that stand still), else the smaller of
// dP and (dP + kSteepest dM) / (1 + kSteepest).
double least_drift(double earlier_proposal, double proposal, double moved) {
  constexpr double kSteepest = 3.0;
  const double dP = proposal - earlier_proposal;
  if (dP * moved < 0.0 && std::fabs(dP) <= kSteepest * std::fabs(moved)) return 0.0;
  return std::fmin(std::fabs(dP), std::fabs(dP + kSteepest * moved) / (1.0 + kSteepest));
}

// Whether a pass that proposed D from its flow, relaxed by r, leaves the
// link behind its answer by no more than kLag of the answer's move, for
// every loss law the link may have: the proposal moved by dP since the
// pass before, the flow by dM. With the loss growing as the flow to the
// power 1 + s the answer is F = (P + s M) / (1 + s): the pass leaves the
// flow |D| |1 - r (1 + s)| / (1 + s) from it, and F moved by (dP + s dM) /
// (1 + s). Both are taken at the same s, over s in [0, kSteepest]; the
// difference of the two is piecewise linear in s, so it is least at an end
// of that range or where either term changes sign. An answer that may have
// stood still (dP + s dM = 0 for some s) leaves no lag to be behind by.
bool behind_its_answer(double dP, double dM, double D, double r) {
  constexpr double kSteepest = 3.0;
  auto holds = [&](double s) {
    return std::fabs(D) * std::fabs(1.0 - r * (1.0 + s)) <= State::kLag * std::fabs(dP + s * dM);
  };
  if (!holds(0.0) || !holds(kSteepest)) return false;
  const double kink = 1.0 / r - 1.0;
  if (kink > 0.0 && kink < kSteepest && !holds(kink)) return false;
  if (dM != 0.0) {
    const double still = -dP / dM;
    if (still > 0.0 && still < kSteepest && !holds(still)) return false;
  }
  return std::isfinite(dP) && std::isfinite(dM) && std::isfinite(D);
}

// One pass per step: how many of the quantities the network is given
// (everything the pass takes as it stands: held pressures, node
// temperatures, qualities, sources and geometry, link GP, pump curves and
// statuses, gravity) changed since the step before's pass, which keeps them
// for the next; -1 at the first pass of a solution, with nothing to compare.
// A step whose inputs did not move has an answer that moves only with the
// flows and pressures the passes solve for.
std::int32_t count_given_changes(const FluidNetwork& net, State& s) {
  constexpr std::int32_t kNodeWords = 15, kLinkWords = 4, kOtherWords = 3;
  const std::int64_t words =
      kNodeWords * static_cast<std::int64_t>(net.NF) + kLinkWords * static_cast<std::int64_t>(net.NM) + kOtherWords;
  const bool compare = s.given_kept && s.given.size() == words;
  if (s.given.size() != words) s.given.allocate(words);
  s.given_kept = true;
  std::int32_t changes = 0;
  std::int64_t k = 0;
  // A word moved by no more than kRounding ulp (node temperatures solved
  // afresh each step, to their rounding, at a steady state), nor by more
  // than kUnseen RELXMA of itself (temperatures of a gas pipe creeping by
  // 1e-13 of themselves a step, which move no answer by RELXMA), has not
  // moved; one that is not a number never compares: it counts as moved.
  constexpr double kRounding = 64.0 * std::numeric_limits<double>::epsilon(), kUnseen = 1.0e-4;
  const double unmoved = std::fmax(kRounding, kUnseen * GLOR.RELXMA);
  auto keep = [&](double x) {
    ++k;
    const double was = s.given(k);
    if (compare && !(std::fabs(x - was) <= unmoved * std::fmax(std::fabs(x), std::fabs(was)))) ++changes;
    s.given(k) = x;
  };
  auto letter = [](const Text<1>& t) { return static_cast<double>(static_cast<unsigned char>(t.view()[0])); };
  Slice1<double> FX = gar_fluidnodecoordsx.all(), FY = gar_fluidnodecoordsy.all();
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    keep(net.fixed_pressure(i) ? net.P(i) : 0.0);
    keep(net.T(i) + GLOR.TABS);
    keep(net.VQ(i));
    keep(net.FM(i));
    keep(net.VDT(i));
    keep(net.VOL(i));
    keep(net.FLA(i));
    keep(net.FL(i));
    keep(net.FD(i));
    keep(net.FF(i));
    keep(net.FZ(i));
    keep(net.CMP(i));
    keep(FX(i));
    keep(FY(i));
    keep(letter(net.status(i)));
  }
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    keep(net.GP(j));
    keep(net.Ps(j));
    keep(net.dPs(j));
    keep(letter(net.link_status(j)));
  }
  keep(GLOR.GRAVX);
  keep(GLOR.GRAVY);
  keep(GLOR.GRAVZ);
  return compare ? changes : -1;
}

// One pass per step, inputs that did not move: continuity at the free nodes.
// The pass's proposals carry what each node is given (the pressure solve
// imposes it); the relaxed flows leave a node off by the sum of their
// distances from their proposals, as does the answer the loop closes on.
// Flows that leave a node off by more than its links can be off within
// kLag RELXMA of the largest flow there (and MINFLO each) are not yet
// within RELXMA of any answer. Nodes with a link in balance mode (whose
// sweeps take the flows from continuity themselves) are not judged.
bool continuity_off(const State& s, const FluidNetwork& net, const HydraulicArrays& a) {
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (net.fixed_pressure(i)) continue;
    double off = 0.0, largest = 0.0;
    std::int32_t links = 0;
    bool judged = true;
    net.for_each_link(i, "FLHYAS", [&](std::int32_t j, std::int32_t) {
      if (net.link_status(j) != "A" || a.modes(j) == 0) return;
      if (a.modes(j) != 1) judged = false;
      const double distance = net.M(j) - s.proposal(j);
      off += net.end2(j) == i ? distance : -distance;
      largest = std::fmax(largest, std::fmax(std::fabs(net.M(j)), std::fabs(s.proposal(j))));
      ++links;
    });
    if (!judged || links == 0) continue;
    const double allowed = links * (State::kLag * GLOR.RELXMA * largest + GLOR.MINFLO);
    if (!(std::fabs(off) <= allowed)) return true;
  }
  return false;
}

// One pass per step: a momentum link not within RELXMA whose last pass leaves
// it further from its proposal than kLag of the least its answer moved in
// the last step: it closes on flows the network does not move to, or lags
// them by more than a step. Of a link closing on its answer the passes to
// come would move it by r D (q + q^2 + ...), q the share of its last
// proposal's distance the next keeps (as this one kept of the one before),
// or, swinging about it by ever less (q < 0), leave it within r D |q|;
// within kLag RELXMA of its flow (or MINFLO) that is as near as RELXMA asks.
// One pass per step with inputs that did not move (`inputs_moved` false)
// the answer's move is none: only the passes to come can excuse a link.
bool lagging_behind(const State& s, const FluidNetwork& net, const HydraulicArrays& a, bool one_pass,
                    bool inputs_moved) {
  const double r = s.factor;
  const double left = std::fmax(1.0 - r, std::fabs(1.0 - 2.0 * r) / 2.0);
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (a.modes(j) != 1 || net.link_status(j) == "I") continue;
    // The flow the pass began with and the correction it proposed.
    const double before = net.M(j) - s.change(j);
    const double D = s.proposal(j) - before;
    double distance = 0.0;
    std::int32_t unused = 0;
    MFCHK(j, GLOR.MINFLO, s.proposal(j), before, unused, distance);
    if (distance < GLOR.RELXMA) continue;
    // A link whose pass before did not propose by its momentum equation (it
    // was in balance mode, closed or not yet solved) has no earlier proposal
    // to tell how far its answer moved, nor how fast it closes on it; nor
    // has one whose pass began with its flow against its proposal (off by
    // more than its flow: a proposal so far from the flow it was linearised
    // at tells nothing of the answer's move).
    if (s.proposed(j) < 2) return true;
    if (before * s.proposal(j) < 0.0 && std::fabs(before) > GLOR.MINFLO) return true;
    // The answer's move: one pass per step, between the last two passes;
    // else between the last pass of the loop before (the step before) and
    // this one's.
    double drift = 0.0;
    bool behind = false;
    if (one_pass && inputs_moved) {
      drift = least_drift(s.earlier_proposal(j), s.proposal(j), s.earlier(j));
      behind = behind_its_answer(s.proposal(j) - s.earlier_proposal(j), s.earlier(j), D, r);
    } else if (s.answered) {
      drift = least_drift(s.answer(j), s.proposal(j), before - s.answer_flow(j));
      behind = behind_its_answer(s.proposal(j) - s.answer(j), before - s.answer_flow(j), D, r);
    }
    if (left * std::fabs(D) <= State::kLag * drift || behind) continue;
    const double earlier_D = s.earlier_proposal(j) - (before - s.earlier(j));
    // The share of its proposal's distance a pass keeps, q, is 1 - r k for
    // a link whose proposal moves back by k times its flow's move: a pass
    // that halved the relaxation keeps 1 - (1 - q) / 2 in the next.
    double q = D / earlier_D;
    if (r != s.earlier_factor) q = 1.0 - r / s.earlier_factor * (1.0 - q);
    // A link swinging about its answer (its proposal's distance changing
    // sign) by ever less, its flow's own changes alternating and shrinking
    // with it: moves that alternate in sign and shrink leave the flow within
    // the next of them, r D |q|, of where they end; moves that shrink by the
    // share |q| each (the share taken for a link closing on it, below) sum to
    // r D |q| / (1 + |q|). A swing that does not shrink never settles.
    const bool shrinking_swing = q < 0.0 && q > -1.0 && s.change(j) * s.earlier(j) < 0.0 &&
                                 std::fabs(s.change(j)) < std::fabs(s.earlier(j));
    double to_come = INFINITY;
    if (shrinking_swing) {
      to_come = r * std::fabs(D) * -q / (1.0 - q);
    } else if (q >= 0.0 && q < 1.0) {
      to_come = r * std::fabs(D) * q / (1.0 - q);
    }
    if (!(to_come <= State::kLag * GLOR.RELXMA * std::fabs(net.M(j)) || to_come <= GLOR.MINFLO)) return true;
  }
  return false;
}

static_assert(State::kWindow == sizeof(State::recent) / sizeof(double));

// A loop whose passes leave a solved node at or below absolute zero (or at
// a pressure that is not a number) has reached no state a fluid can have:
// its densities and transit times are then of the wrong sign, and the steps
// after it would carry them on (FLTNTF's would shrink to nothing, as if
// DTMIN were at fault). No shorter step changes what the passes solve for:
// the run stops and says where. Held pressures (J and R nodes) are the
// model's own. A loop of one pass a step carries its flows on from step to
// step: one pass from a guess may leave a node below absolute zero and the
// steps after it close on the answer (FLTNTS and FLTMTS, whose node
// temperatures do not take their step from the densities, go on); FLTNTF's
// stability and Courant limits take the densities as they stand, so its
// steps cannot.
void stop_below_absolute_zero(const FluidNetwork& net) {
  if (hydraulic_pass_limit() < 2 && trim_right(GLOC.MODULE.view()) != "FLTNTF") return;
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (net.fixed_pressure(i) || net.status(i) == "H" || net.P(i) + GLOR.PABS > 0.0) continue;
    SETERX(std::string(trim_right(GLOC.MODULE.view())) + ": Negative absolute pressure@Fluid node" +
               edit_I(gar_fluidnodenums(i), 9) + " of model " + std::string(gar_modelnames(SMODND(i)).view()) +
               " reached a pressure of" + edit_1PE(net.P(i), 12, 4) + " in the hydraulic solution at TIMEO =" +
               edit_1PE(GLOR.TIMEO, 11, 4) + " s; check the links, DAMPM, NLOOPH and PABS",
           4, 4, "FLHYSL");
  }
}

// Whether a pass left a solved node across its saturation line (a liquid
// below its saturation pressure), where the enthalpy refresh ends the run.
// One pass a step from rest may leave a node so on its way to flows that are
// sound. A node at or below absolute zero is left to the rule above.
bool liquid_below_saturation(const FluidNetwork& net) {
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (net.fixed_pressure(i) || net.status(i) == "H" || !(net.P(i) + GLOR.PABS > 0.0)) continue;
    if (past_saturation(i)) return true;
  }
  return false;
}

// The solution's state; the hydraulic solution is never called without one.
State& loop_state(const HydraulicArrays& a) {
  if (a.state == nullptr) {
    SETERX("FLHYSL: Internal error@The hydraulic solution was called without its solution's state", 4, 2, "FLHYSL");
  }
  return *a.state;
}

}  // namespace

void HydraulicLoopState::start(std::int32_t NL, double DAMPM) {
  factor = DAMPM;
  earlier_factor = DAMPM;
  lowest = DAMPM * kFloor;
  if (change.size() < NL) {
    change.allocate(NL);
    earlier.allocate(NL);
    earliest.allocate(NL);
    share.allocate(NL);
    swings.allocate(NL);
    slope.allocate(NL);
    proposal.allocate(NL);
    earlier_proposal.allocate(NL);
    proposed.allocate(NL);
    pass_flow.allocate(NL);
  }
  // The record of the loop before runs on from loop to loop.
  if (answer.size() < NL) {
    answer.allocate(NL);
    answer_flow.allocate(NL);
    answered = false;
  }
  for (std::int32_t j = 1; j <= NL; ++j) {
    change(j) = 0.0;
    earlier(j) = 0.0;
    earliest(j) = 0.0;
    share(j) = 0.0;
    swings(j) = 0;
    slope(j) = 0.0;
    proposal(j) = 0.0;
    earlier_proposal(j) = 0.0;
    proposed(j) = 0;
  }
  next = 0;
  filled = 0;
  driven = false;
  rounded = 0.0;
  given_kept = false;
  given_changes = -1;
}

void FHDYAR(std::int32_t NL, std::int32_t NF, std::int64_t E, std::int32_t& next_free, HydraulicOffsets& o,
            std::int32_t& saved) {
  saved = next_free;
  // Offsets: the word before each sub-array.
  o.matrix = static_cast<std::int64_t>(next_free) - 1;
  o.pressures = o.matrix + E;
  o.offsets = o.pressures + NF;
  o.coefficients = o.offsets + NL;
  o.rhs = o.coefficients + NL;
  next_free = static_cast<std::int32_t>(o.rhs + NF + 1);
}

HydraulicWorkSpace hydraulic_work_space(const HydraulicOffsets& o, std::int32_t NF, std::int32_t NL, std::int64_t E) {
  Slice1<double> core = gar_dynamiccorereal.all();
  HydraulicWorkSpace w;
  w.matrix = core.slice(o.matrix + 1, E);
  w.pressures = core.slice(o.pressures + 1, NF);
  w.offsets = core.slice(o.offsets + 1, NL);
  w.coefficients = core.slice(o.coefficients + 1, NL);
  w.rhs = core.slice(o.rhs + 1, NF);
  return w;
}

std::string hydraulic_zero_pivot_text(std::string_view routine, std::int32_t node) {
  std::string t(GLOC.MODULE.view());
  t += ": Zero divide in matrix solution for ";
  t += "pressure@Error ocurred in routine ";
  t += padded(routine, 6);
  t += " : Check boundary node definitions : Model=";
  t += gar_modelnames(SMODND(node)).view();
  t += ",Node=";
  t += edit_I(gar_fluidnodenums(node), 9);
  return padded(t, 170);
}

void report_unsettled_hydraulics(std::string_view driver, std::string_view routine, std::int64_t steps,
                                 std::int64_t printed, const HydraulicLoopState& state) {
  // A loop of one pass per step iterates from step to step: its flows lag
  // a changing network by what one pass leaves, and settle by its end; a
  // run whose last loop left them unsettled, or whose outputs printed flows
  // neither within RELXMA of their answer nor behind a moving answer by
  // less than its move (from rest, say, or closing on an answer that stands
  // still), gets the FAILURE. With many passes a step every step whose loop
  // left its flows unsettled counts.
  if (hydraulic_pass_limit() < 2 && printed <= 0 && !state.unsettled) steps = 0;
  if (steps <= 0) return;
  std::string t(driver);
  t += ": Link flows not converged@The hydraulic loop ended without meeting RELXMA in ";
  t += std::to_string(steps);
  t += steps == 1 ? " time step" : " time steps";
  t += " with link flows that had not settled (still changing by more than RELXMA =" + edit_1PE(GLOR.RELXMA, 11, 4) +
       " of their value from pass to pass, swinging back from step to step, or short of carrying a pressure drop of"
       " MINDP or more); their link flows and pressures are those of the last pass";
  SETERX(t, 3, 10, routine);
}

void FLHYSL(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& converged, std::int32_t& passes, std::int32_t& failure) {
  const FluidNetwork net = fluid_network();
  for (std::int32_t i = 1; i <= net.NF; ++i) w.pressures(i) = net.P(i);
  refresh_properties(a, net, NT);
  FLHYAS(a, w, NT, volume_flag, step, passes, failure);
  if (failure == 0) stop_below_absolute_zero(net);
  // A loop that ended on changes within the rounding of the links'
  // equations, some of RELXMA or more, has not met RELXMA.
  converged = GLOR.RELXMC < GLOR.RELXMA && !(loop_state(a).rounded >= GLOR.RELXMA) ? 1 : 0;
}

void FLHYAS(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& passes, std::int32_t& failure) {
  const FluidNetwork net = fluid_network();
  const std::int32_t NF = net.NF;
  failure = 0;
  passes = 0;
  STSOLT("FLUID");
  // One pass per step: the relaxation runs on from the run's step-start
  // solution (volume_flag 0) through its steps.
  State& state = loop_state(a);
  const bool one_pass = hydraulic_pass_limit() < 2;
  if (!(one_pass && state.carried && volume_flag != 0)) state.start(net.NM, GLOR.DAMPM);
  state.carried = one_pass;
  state.unsettled = false;
  std::string routine;  // the failing routine's name, held in place
  LoopGuard guard("FLHYAS");
  for (;;) {
    guard.tick();
    ++passes;
    V10001();
    if (one_pass) state.given_changes = count_given_changes(net, state);
    FLHYCF(a, w, volume_flag);
    std::int32_t failing_node = 0;
    FHSKSV(a.ordering, NF, a.E, w.matrix, w.rhs, w.pressures, failing_node, routine);
    if (failing_node == 0 && one_pass && state.limit_leaps) {
      solve_without_leaps(a, w, volume_flag, state, failing_node, routine);
    }
    if (failing_node != 0) {
      failure = 1;
      SETERX(hydraulic_zero_pivot_text(routine, failing_node), 4, failure, "FLHYAS");
      break;
    }
    CVOLSP(net.CMP, NF, w.pressures, net.P, volume_flag, step, net.vcflag, a.volume_rates, net.FD, net.FL, net.FLA,
           net.VOL);
    for (std::int32_t i = 1; i <= NF; ++i) net.P(i) = w.pressures(i);
    FLMSFL(a, w);
    // A relative change that is not a number fails the test: never settled.
    const bool settled = GLOR.RELXMC < GLOR.RELXMA;
    // Passes that took a step's flows past saturation are no settled loop
    // of one pass a step: they closed on the step's answer, not on the flows
    // the steps follow.
    if (one_pass && passes > hydraulic_pass_limit()) state.unsettled = true;
    if (settled && !(volume_flag != 0 && passes == 1)) break;
    // One pass a step that leaves a liquid below its saturation pressure is
    // followed by more passes within the step, at most NLOOP, until none
    // is: the run goes on from flows the later passes have taken past it,
    // and stops only where they do not.
    const bool retake = one_pass && passes < GLOI.NLOOP && liquid_below_saturation(net);
    if (passes >= hydraulic_pass_limit() && !retake) {
      const bool finite = GLOR.RELXMC <= std::numeric_limits<double>::max();
      // Flows cut short of RELXMA have settled when they are within the
      // tolerance of their answer or behind an answer that moves by less
      // than its move; many passes a step may also end on changes that no
      // longer matter (noise, rounding).
      // One pass per step: a step whose inputs did not move since the step
      // before has no moving answer to lag behind, and its flows keep
      // continuity at the free nodes as nearly as RELXMA asks (the
      // solution's first step, with none before it, is taken as moved).
      const bool inputs_moved = state.given_changes != 0;
      const bool following = !still_cycling(state, net) &&
                             !lagging_behind(state, net, a, one_pass, inputs_moved) &&
                             !(one_pass && !inputs_moved && continuity_off(state, net, a));
      const bool moving = !following && (one_pass || !changes_settled(state));
      state.unsettled = state.unsettled || (!settled && (!finite || moving || state.driven));
      break;
    }
    refresh_properties(a, net, NT);
  }
  // Many passes a step: the last proposals, from which the next loop tells
  // how far its answer moved.
  if (!one_pass && failure == 0) {
    for (std::int32_t j = 1; j <= net.NM; ++j) {
      state.answer(j) = state.proposal(j);
      state.answer_flow(j) = net.M(j) - state.change(j);
    }
    state.answered = true;
  }
  STSOLT(" ");
}

void FLHYCF(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t volume_flag) {
  const FluidNetwork net = fluid_network();
  State& state = loop_state(a);
  // Called outside a pass loop the flows start with DAMPM.
  if (state.slope.size() < net.NM) state.start(net.NM, GLOR.DAMPM);
  const FluidOrdering& x = a.ordering;
  for (std::int32_t r = 1; r <= net.NF; ++r) {
    w.matrix(x.diagonal(r)) = 0.0;
    w.rhs(r) = 0.0;
  }
  const double MINDP = GLOR.MINDP;
  Slice1<double> FX = gar_fluidnodecoordsx.all(), FY = gar_fluidnodecoordsy.all();
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (net.link_status(j) != "A") continue;
    const std::int32_t e1 = net.end1(j), e2 = net.end2(j);
    const double M = net.M(j);
    const double A1 = net.FLA(e1), A2 = net.FLA(e2);
    const double L1 = net.FL(e1), L2 = net.FL(e2);
    const double rho1 = a.density(e1), rho2 = a.density(e2);
    const bool from_end1 = M > 0.0;
    const double rho_u = from_end1 ? rho1 : rho2;
    const double GP = net.GP(j);
    double k = 0.0, o = 0.0;
    std::int32_t mode = 0;
    if (!SMINDL(GP)) {
      const double Kmom = (A1 * A1 - A2 * A2) / (2.0 * rho_u * (A1 * A1) * (A2 * A2));
      const MomentumFlux mf = SFMOFL(net, j, e1, e2, A1, A2, rho1, rho2);
      // The link point: between the two ends in proportion to their lengths;
      // at end 1 where neither end has a length (as the momentum equation
      // takes it).
      const double s = SMINRL(L1 + L2) ? 0.0 : L1 / (L1 + L2);
      const double X1 = FX(e1), Y1 = FY(e1), Z1 = net.FZ(e1);
      const double X2 = FX(e2), Y2 = FY(e2), Z2 = net.FZ(e2);
      const double xl = X1 + (X2 - X1) * s, yl = Y1 + (Y2 - Y1) * s, zl = Z1 + (Z2 - Z1) * s;
      const double Ps = net.Ps(j), dPs = net.dPs(j);
      const double aj = loss_per_flow(net, a, j, M) - (mf.phi1 + Kmom - mf.phi2) * M - dPs / rho_u;
      const double bj = Ps + ((Z1 - zl) * rho1 - (Z2 - zl) * rho2) * GLOR.GRAVZ + (mf.psi1 - mf.psi2) +
                        ((X1 - xl) * rho1 - (X2 - xl) * rho2) * GLOR.GRAVX +
                        ((Y1 - yl) * rho1 - (Y2 - yl) * rho2) * GLOR.GRAVY - dPs * M / rho_u;
      state.slope(j) = aj;
      if (least_drop(net, j, MINDP) <= std::fabs(aj * M)) {
        k = 1.0 / aj;
        mode = 1;
      } else {
        k = -1.0;
        mode = -1;
      }
      o = bj * k;
    }
    w.coefficients(j) = k;
    w.offsets(j) = o;
    a.modes(j) = mode;
    FAMATY(net, a, w, j, k, o, mode);
  }
  for (std::int32_t r = 1; r <= net.NF; ++r) {
    const std::int32_t i = x.order(r);
    double& diagonal = w.matrix(x.diagonal(r));
    if (SMINDL(diagonal)) {
      // No active, open link reaches the node: it keeps its pressure.
      diagonal = 1.0;
      w.rhs(r) = net.P(i);
    } else if (!net.fixed_pressure(i)) {
      w.rhs(r) -= net.FM(i);
      if (volume_flag != 0) w.rhs(r) += a.density(i) * a.volume_rates(i);
    }
  }
}

MomentumFlux SFMOFL(const FluidNetwork& net, std::int32_t j, std::int32_t e1, std::int32_t e2, double A1, double A2,
                    double rho1, double rho2) {
  const double M = net.M(j);
  const double E1 = 1.0 / (rho1 * (A1 * A1));
  const double E2 = 1.0 / (rho2 * (A2 * A2));
  const Text<1>& s1 = net.status(e1);
  const Text<1>& s2 = net.status(e2);
  // The squared flow of the upstream node u's other link when that link
  // flows into u, else 0. The other link is the first of u's links that is
  // not j, or the next one when the first leads to an S node. A node
  // without such a link gets 0: the walk ends with u's link section and
  // never takes a conductor for a link.
  auto inflow_squared = [&](std::int32_t u) {
    std::int32_t others[2] = {0, 0};
    int found = 0;
    net.for_each_link(u, "SFMOFL", [&](std::int32_t L, std::int32_t) {
      if (L != j && found < 2) others[found++] = L;
    });
    std::int32_t L = others[0];
    if (L == 0) return 0.0;
    const std::int32_t far = net.end1(L) == u ? net.end2(L) : net.end1(L);
    if (net.status(far) == "S") L = others[1];
    if (L == 0) return 0.0;
    const double ML = net.M(L);
    const bool into_u = (ML > 0.0 && net.end2(L) == u) || (ML <= 0.0 && net.end1(L) == u);
    return into_u ? ML * ML : 0.0;
  };
  MomentumFlux f{E1, 0.0, E2, 0.0};
  if (M > 0.0) {
    if (s1 == "Q" && s2 == "S") {
      f = {0.0, 0.0, E2, 0.0};
    } else if (s1 == "Q") {
      f = {0.0, inflow_squared(e1) * E1, E2, 0.0};
    } else if (s1 == "S" && s2 == "Q") {
      f = {E1, 0.0, 0.0, 0.0};
    }
  } else {
    if (s2 == "Q" && s1 == "S") {
      f = {E1, 0.0, 0.0, 0.0};
    } else if (s2 == "Q") {
      f = {E1, 0.0, 0.0, inflow_squared(e2) * E2};
    } else if (s2 == "S" && s1 == "Q") {
      f = {0.0, 0.0, E2, 0.0};
    }
  }
  return f;
}

void FAMATY(const FluidNetwork& net, const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t j, double k,
            double o, std::int32_t mode) {
  const FluidOrdering& x = a.ordering;
  const std::int32_t e1 = net.end1(j), e2 = net.end2(j);
  const std::int32_t r1 = x.position(e1), r2 = x.position(e2);
  const std::int64_t d1 = x.diagonal(r1), d2 = x.diagonal(r2);
  const double P1 = net.P(e1), P2 = net.P(e2);
  const double extra = mode == -1 ? net.M(j) : 0.0;
  if (net.fixed_pressure(e1)) {
    w.matrix(d1) = 1.0;
    w.rhs(r1) = P1;
    if (net.fixed_pressure(e2)) {
      w.matrix(d2) = 1.0;
      w.rhs(r2) = P2;
    } else {
      w.matrix(d2) -= k;
      w.rhs(r2) = w.rhs(r2) - o - k * P1 - extra;
    }
  } else if (net.fixed_pressure(e2)) {
    w.matrix(d1) -= k;
    w.rhs(r1) = w.rhs(r1) + o - k * P2 + extra;
    w.matrix(d2) = 1.0;
    w.rhs(r2) = P2;
  } else {
    w.matrix(d1) -= k;
    w.matrix(d1 + (r2 - r1)) = k;
    w.matrix(d2) -= k;
    w.matrix(d2 + (r1 - r2)) = k;
    w.rhs(r1) += o + extra;
    w.rhs(r2) -= o + extra;
  }
}

void FHSKSV(const FluidOrdering& ordering, std::int32_t NF, std::int64_t E, Slice1<double> matrix,
            Slice1<double> rhs, Slice1<double> solved, std::int32_t& failing_node, std::string& routine) {
  // The envelope is symmetric: every column's top is its row's start.
  EnvelopeIndex index;
  index.row_node = ordering.order;
  index.node_row = ordering.position;
  index.column_top = ordering.start;
  index.row_start = ordering.start;
  index.row_end = ordering.end;
  index.diagonal = ordering.diagonal;
  failing_node = 0;
  std::int32_t failing_row = 0;
  FHSFCT(index, NF, matrix, failing_row);
  if (failing_row != 0) {
    routine = "FHSFCT";
  } else {
    FHSSUB(index, NF, matrix, rhs, failing_row);
    if (failing_row != 0) routine = "FHSSUB";
  }
  if (failing_row != 0) {
    failing_node = ordering.order(failing_row);
  } else {
    for (std::int32_t r = 1; r <= NF; ++r) solved(ordering.order(r)) = rhs(r);
  }
  std::int32_t status = 0;
  SZEROD(static_cast<std::int32_t>(E), matrix, status);
}

void FLMSFL(const HydraulicArrays& a, const HydraulicWorkSpace& w) {
  constexpr double kRounding = 8.0;
  const FluidNetwork net = fluid_network();
  State& relaxation = loop_state(a);
  // Called outside a pass loop the flows start with DAMPM.
  if (relaxation.change.size() < net.NM) relaxation.start(net.NM, GLOR.DAMPM);
  const LinkFlows flows = net.link_flows();
  const double MINFLO = GLOR.MINFLO, MINDP = GLOR.MINDP;
  Slice1<double> M = net.M, P = net.P;
  auto record = [&](std::int32_t j, double M_new) { MFCHK(j, MINFLO, M_new, M(j), GLOI.NRLXMC, GLOR.RELXMC); };
  auto momentum_flow = [&](std::int32_t j) {
    return w.offsets(j) + w.coefficients(j) * (P(net.end1(j)) - P(net.end2(j)));
  };
  // A proposal within the rounding of its equation's terms (the end
  // pressures times the link's conductance above all) of the flow differs
  // from it by no change the passes can remove: the change counts as none
  // in RELXMC. Near a critical point a link's conductance is so large that
  // the last bits of its end pressures move its proposal by more than RELXMA
  // of its flow, pass after pass, however many; a loop that ends on such
  // changes has not met RELXMA (`rounded`), but has settled.
  auto within_rounding = [&](std::int32_t j, double M_new) {
    const double ends = std::fabs(P(net.end1(j))) + std::fabs(P(net.end2(j)));
    const double terms = std::fabs(w.offsets(j)) + std::fabs(w.coefficients(j)) * ends;
    const double rounding = kRounding * std::numeric_limits<double>::epsilon() * terms;
    return std::fabs(M_new - M(j)) <= rounding;
  };
  auto active = [&](std::int32_t j, std::int32_t mode) { return a.modes(j) == mode && net.link_status(j) != "I"; };
  // A cycle of two halves the relaxation before this pass's flows move.
  relaxation.earlier_factor = relaxation.factor;
  bool cycling = false;
  const bool slow_cycles = relaxation.limit_leaps && relaxation.carried;
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (!active(j, 1)) continue;
    const double M_new = momentum_flow(j);
    double change = 0.0;
    std::int32_t unused = 0;
    MFCHK(j, MINFLO, M_new, M(j), unused, change);
    const bool unsettled = !(change < GLOR.RELXMA);
    const double step = relaxation.factor * (M_new - M(j));
    if (swings_back(relaxation, j, step, unsettled)) cycling = true;
    if (slow_cycles && unsettled && slow_cycle(relaxation, j, step)) cycling = true;
  }
  if (cycling) halve(relaxation, net.NM);
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    relaxation.earliest(j) = relaxation.earlier(j);
    relaxation.earlier(j) = relaxation.change(j);
  }
  const double r = relaxation.factor;
  GLOR.RELXMC = 0.0;
  GLOI.NRLXMC = 0;
  relaxation.rounded = 0.0;
  bool any_balance = false;
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (net.link_status(j) == "I") continue;
    const double before = M(j);
    relaxation.earlier_proposal(j) = relaxation.proposal(j);
    relaxation.proposal(j) = M(j);
    std::int32_t& in_row = relaxation.proposed(j);
    if (a.modes(j) == 1) {
      in_row = std::clamp(in_row + 1, 1, 2);
    } else {
      in_row = a.modes(j) == -1 ? std::max(std::min(in_row, 0) - 1, -2) : 0;
    }
    if (a.modes(j) == 1) {
      const double M_new = momentum_flow(j);
      if (within_rounding(j, M_new)) {
        double rounded = 0.0;
        std::int32_t unused = 0;
        MFCHK(j, MINFLO, M_new, M(j), unused, rounded);
        relaxation.rounded = std::fmax(relaxation.rounded, rounded);
        record(j, M(j));
      } else {
        record(j, M_new);
      }
      relaxation.proposal(j) = M_new;
      M(j) = M(j) + r * (M_new - M(j));
    } else if (a.modes(j) == 0) {
      record(j, 0.0);
      M(j) = 0.0;
      relaxation.swings(j) = 0;
      relaxation.share(j) = 0.0;
    } else {
      any_balance = true;
    }
    relaxation.change(j) = M(j) - before;
  }
  relaxation.driven = false;
  if (!any_balance) {
    record_pass(relaxation, GLOR.RELXMC);
    return;
  }
  auto balance_link = [&](std::int32_t j) { return active(j, -1); };
  // A link between two held pressures carries the flow whose own losses
  // (fitting, wall friction, a pump curve falling with the flow) take up the
  // drive, at the ends' present densities.
  FluidIterationWork ends;
  ends.rho = a.density;
  // The flows these links start the pass with, until the pass's change
  // replaces them.
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (balance_link(j)) relaxation.change(j) = M(j);
  }
  // Links that resist too little take their flows from the balance of their
  // free ends, sweep after sweep.
  constexpr int kSweeps = 10;
  for (int sweep = 1; sweep <= kSweeps; ++sweep) {
    for (std::int32_t j = 1; j <= net.NM; ++j) {
      if (!balance_link(j)) continue;
      const std::int32_t e1 = net.end1(j), e2 = net.end2(j);
      double G1 = 0.0, G2 = 0.0;
      int free_ends = 0;
      if (!net.fixed_pressure(e1)) {
        G1 = MFCONS(flows, e1, j);
        ++free_ends;
      }
      if (!net.fixed_pressure(e2)) {
        G2 = MFCONS(flows, e2, j);
        ++free_ends;
      }
      if (free_ends == 0) continue;  // between held pressures: set below
      const double M_new = (G1 - G2) / free_ends;
      if (sweep == kSweeps) record(j, M_new);
      M(j) = M_new;
    }
  }
  bool bridges_found = false;
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    if (!balance_link(j)) continue;
    const double start = relaxation.change(j);
    const double G = P(net.end1(j)) - P(net.end2(j)) - w.offsets(j);
    const double least = least_drop(net, j, MINDP);
    if (!(std::fabs(G) < least) && !bridges_found) {
      relaxation.bridges.find(net, a.modes);
      bridges_found = true;
    }
    // A link on no closed path carries what continuity gives it: its
    // distance is the sweeps' change.
    if (!(std::fabs(G) < least) && (!relaxation.bridges.bridge(j) || !std::isfinite(G))) {
      // Its momentum residual: the drop across it less the drop it carries
      // at the flow the pass began with, relative to the drop across it.
      double distance = std::fabs(G - relaxation.slope(j) * start) / std::fabs(G);
      if (!std::isfinite(distance)) distance = std::numeric_limits<double>::infinity();
      if (!(distance <= State::kSettled)) relaxation.driven = true;
      if (!(distance <= GLOR.RELXMC)) {
        GLOR.RELXMC = distance;
        GLOI.NRLXMC = j;
      }
    }
    if (std::fabs(G) >= least) {
      double M_new = 0.0;
      const bool held = net.fixed_pressure(net.end1(j)) && net.fixed_pressure(net.end2(j));
      const double matched = held ? flow_for_drop(net, ends, j, G) : 0.0;
      // Without a loss that rises with the flow nothing bounds it.
      if (held && matched == 0.0) M(j) = std::copysign(1.0e10, G);
      if (matched != 0.0) {
        M_new = matched;
      } else if (std::fabs(M(j)) < MINFLO) {
        M_new = M(j) < 0.0 ? -100.0 * MINFLO : 100.0 * MINFLO;
      } else {
        M_new = (1.0 + (std::fabs(G) - MINDP) / 1000.0) * M(j);
      }
      record(j, M_new);
      M(j) = M(j) + r * (M_new - M(j));
    }
    relaxation.change(j) = M(j) - start;
  }
  record_pass(relaxation, GLOR.RELXMC);
}

}  // namespace tna
