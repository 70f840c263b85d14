// New link flows of a pass, the largest relative flow change, and the
// continuity values of fluid nodes.
#include "fluidloop/mass_flow_update.h"

#include <cmath>
#include <limits>

#include "fluidloop/fgenfi_link_start.h"
#include "fluidloop/link_bridges.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"

namespace tna {

void MFCHK(std::int32_t LINK, double FLOOR, double NEW, double OLD, std::int32_t& LINKMAX, double& CHANGEMAX) {
  double change = 0.0;
  if (std::fabs(OLD) <= FLOOR) {
    if (!(std::fabs(NEW) <= FLOOR)) change = std::fabs((NEW - OLD) / NEW);
  } else {
    change = std::fabs((NEW - OLD) / OLD);
  }
  // A flow that is not finite is never convergence: its change tops any criterion.
  if (!std::isfinite(change)) change = std::numeric_limits<double>::infinity();
  if (change > CHANGEMAX) {
    CHANGEMAX = change;
    LINKMAX = LINK;
  }
}

double MFCONS(const LinkFlows& links, std::int32_t n, std::int32_t i) {
  double S = 0.0;
  for_each_mass_flow_link(links.thermal_statuses, links.fpcs, links.fheads, n, "MFCONS",
                          [&](std::int32_t L, std::int32_t /*partner*/) {
                            if (L == i || links.link_status(L) != "A") return;
                            const std::int64_t k = L;
                            if (links.ends(2 * k) == n) S += links.M(L);
                            if (links.ends(2 * k - 1) == n) S -= links.M(L);
                          });
  return links.FM(n) + S;
}

double MFCONT(const LinkFlows& links, std::int32_t n, std::int32_t i, Slice1<double> DRDH, Slice1<double> DRDP,
              Slice1<double> HNEW, Slice1<double> HOLD, Slice1<double> PNEW, Slice1<double> POLD,
              Slice1<double> VOL, double DT) {
  return MFCONS(links, n, i) - VOL(n) * (DRDH(n) * (HNEW(n) - HOLD(n)) + DRDP(n) * (PNEW(n) - POLD(n))) / DT;
}

std::int32_t SMODND(std::int32_t n) { return gar_fluidnodemodelnums(n); }

namespace {

// The density of node n at the trial pressure and enthalpy, linearised
// about the current iterate.
double trial_density(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t n) {
  return w.rho(n) + w.drdh(n) * (w.h_trial(n) - net.FE(n)) + w.drdP(n) * (w.P_trial(n) - net.P(n));
}

// The momentum balance residual of an indeterminate link (kp = 1).
double indeterminate_residual(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i) {
  const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
  return w.k0(i) + w.k1(i) * trial_density(net, w, N1) + (w.P_trial(N1) - w.P_trial(N2)) +
         w.k2(i) * trial_density(net, w, N2);
}

// Whether the drive y of indeterminate link i lies below MINDP, its terms
// taken at the end densities rho1, rho2 and pressures P1, P2. A drive within
// the rounding of its terms of MINDP is at MINDP, not below it: the
// pressures of a chain of links at rest, solved with each passing 1 kg/s per
// Pa, share a drive out among the links only to within that rounding (50 Pa
// over five links of air left one at 9.99999999998 Pa against MINDP 10 Pa,
// and at rest it held the rest of the chain at rest with it).
bool below_mindp(const FluidIterationWork& w, std::int32_t i, double y, double rho1, double rho2, double P1,
                 double P2) {
  const double MINDP = GLOR.MINDP;
  if (!(std::fabs(y) < MINDP)) return false;
  constexpr double kRounding = 8.0;
  const double rounding = kRounding * std::numeric_limits<double>::epsilon() *
                          (std::fabs(w.k0(i)) + std::fabs(w.k1(i) * rho1) + std::fabs(w.k2(i) * rho2) +
                           std::fabs(P1) + std::fabs(P2));
  return MINDP - std::fabs(y) > rounding;
}

// The same for the drive at the trial state (indeterminate_residual).
bool residual_below_mindp(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double y) {
  const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
  return below_mindp(w, i, y, trial_density(net, w, N1), trial_density(net, w, N2), w.P_trial(N1), w.P_trial(N2));
}

bool indeterminate(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i) {
  return net.link_status(i) == "A" && net.type(i) == 1 && w.link_flag(i) == -1;
}

constexpr double kRounding = 8.0;

// The rounding of the terms of link i's flow equation (the end pressures
// times its conductance above all): no pass removes a change within it.
double momentum_flow_rounding(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i) {
  const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
  return kRounding * std::numeric_limits<double>::epsilon() *
         (std::fabs(w.k0(i)) + std::fabs(w.k1(i) * trial_density(net, w, N1)) +
          std::fabs(w.k2(i) * trial_density(net, w, N2)) +
          std::fabs(w.kp(i)) * (std::fabs(w.P_trial(N1)) + std::fabs(w.P_trial(N2))));
}

// Moves indeterminate link i towards `flow` by DAMPM and counts the change.
// A free link whose flow answers its drive y also counts its remaining
// distance: the drive less the drop its losses take at its flow, relative to
// the drive. Its change from pass to pass (a share of a thousandth of the
// drive) says nothing of it: a link crawling far below its answer would pass
// for settled. (Continuity sets the flow of the others: the pressures, not
// their flows, answer their drives.)
void move_free_link(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t i, double y, double flow,
                    bool answers_drive, double& worst, std::int32_t& worst_link) {
  const double m = net.M(i);
  if (answers_drive) {
    double distance = std::fabs(y - drop_at_flow(net, w, i, m)) / std::fabs(y);
    if (!std::isfinite(distance)) distance = std::numeric_limits<double>::infinity();
    if (distance > worst) {
      worst = distance;
      worst_link = i;
    }
  }
  MFCHK(i, GLOR.MINFLO, flow, m, worst_link, worst);
  net.M(i) = m + GLOR.DAMPM * (flow - m);
}

}  // namespace

void FMCALC(const FluidNetwork& net, const FluidIterationWork& w) {
  const double DAMPM = GLOR.DAMPM, MINDP = GLOR.MINDP, MINFLO = GLOR.MINFLO, dt = GLOR.DTIMEU;
  GLOR.RELXMC = 0.0;
  GLOI.NRLXMC = 0;
  double& worst = GLOR.RELXMC;
  std::int32_t& worst_link = GLOI.NRLXMC;
  const double relax2 = DAMPM * DAMPM;

  bool any_indeterminate = false;
  const bool keep_rounding = w.flow_rounding.size() >= net.NM;
  for (std::int32_t i = 1; i <= net.NM; ++i) {
    if (keep_rounding) w.flow_rounding(i) = 0.0;
    if (net.link_status(i) != "A") continue;
    const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
    if (net.type(i) == 1) {
      if (w.link_flag(i) == 1) {
        const double t1 = w.k1(i) * trial_density(net, w, N1), t2 = w.k2(i) * trial_density(net, w, N2);
        const double flow = w.k0(i) + t1 + w.kp(i) * (w.P_trial(N1) - w.P_trial(N2)) + t2;
        // A change within the rounding of the equation's terms (the
        // pressures' above all) is no change the passes can remove: it
        // counts as none. A link whose flow is the small difference of large
        // terms (a branch near rest beside a loop, its conductance growing
        // with the step) would otherwise change by more than RELXMA of its
        // own flow in every pass, however many.
        const double rounding = momentum_flow_rounding(net, w, i);
        const bool noise = std::fabs(flow - net.M(i)) <= rounding;
        if (keep_rounding && noise) w.flow_rounding(i) = std::fabs(flow - net.M(i));
        MFCHK(i, MINFLO, noise ? net.M(i) : flow, net.M(i), worst_link, worst);
        net.M(i) = net.M(i) + relax2 * (flow - net.M(i));
      } else if (w.link_flag(i) == 0) {
        MFCHK(i, MINFLO, 0.0, net.M(i), worst_link, worst);
        net.M(i) = 0.0;
      } else if (w.link_flag(i) == -1) {
        any_indeterminate = true;
      }
    } else if (net.type(i) == 2) {
      const double flow = w.k2(i);
      MFCHK(i, MINFLO, flow, net.M(i), worst_link, worst);
      net.M(i) = net.M(i) + relax2 * (flow - net.M(i));
    } else {
      SETERX(padded(kUnrecognisedLinkType, 100), 4, 1, "FMCALC");
    }
  }
  if (!any_indeterminate) return;

  const LinkFlows flows = net.link_flows();
  // What the node's volume change displaces, as its pressure row counts it:
  // the imposed rate and the compliance. Without it an indeterminate link
  // would never carry what a shrinking node pushes out, and the mass would
  // vanish with the volume.
  auto displaced = [&](std::int32_t n) {
    return net.VDT(n) * w.rho(n) + net.CMP(n) * w.rho0(n) * w.VOLB(n) * (w.P_trial(n) - w.P0(n)) / dt;
  };
  auto continuity = [&](std::int32_t n, std::int32_t i) {
    if (w.group_mass == 1) return MFCONS(flows, n, i) - displaced(n);
    return MFCONT(flows, n, i, w.drdh, w.drdP, w.h_trial, w.h0, w.P_trial, w.P0, net.VOL, dt) - displaced(n);
  };
  // What passes through fluid node n: half of all its active links carry
  // (link i carrying `flow`), its source and its volume change.
  auto throughput = [&](std::int32_t n, std::int32_t i, double flow) {
    double carried = std::fabs(net.FM(n)) + std::fabs(displaced(n)) + std::fabs(flow);
    net.for_each_link(n, "FMCALC", [&](std::int32_t L, std::int32_t /*partner*/) {
      if (L != i && net.link_status(L) == "A") carried += std::fabs(net.M(L));
    });
    return 0.5 * carried;
  };
  // The rounding that enters fluid node n's balance, less what links left
  // to continuity carry (their flows come from the balances): each other
  // link's flow within the rounding of its equation's terms (a momentum
  // link's the rounding of its end pressures times its conductance), the
  // source, the volume change and, with storage, the rounding of its
  // density change.
  auto entering_rounding = [&](std::int32_t n) {
    constexpr double eps = std::numeric_limits<double>::epsilon();
    double r = kRounding * eps * (std::fabs(net.FM(n)) + std::fabs(displaced(n)));
    if (w.group_mass != 1) {
      r += kRounding * eps * net.VOL(n) *
           (std::fabs(w.drdh(n)) * (std::fabs(w.h_trial(n)) + std::fabs(w.h0(n))) +
            std::fabs(w.drdP(n)) * (std::fabs(w.P_trial(n)) + std::fabs(w.P0(n)))) /
           dt;
    }
    net.for_each_link(n, "FMCALC", [&](std::int32_t L, std::int32_t /*partner*/) {
      if (net.link_status(L) != "A" || indeterminate(net, w, L)) return;
      r += net.type(L) == 1 && w.link_flag(L) == 1 ? momentum_flow_rounding(net, w, L)
                                                   : kRounding * eps * std::fabs(net.M(L));
    });
    return r;
  };
  // Links left to continuity between free nodes join them into groups whose
  // flows the balances alone set: what rounding brings into a group's
  // balance from outside no pass removes, and it may lie at any node of the
  // group. Each group's rounding is the sum of its nodes' (summed at one
  // node of the group; only the free ends of such links are counted).
  const bool grouped = w.node_group.size() >= net.NF && w.group_rounding.size() >= net.NF;
  bool groups_found = false;
  auto group_of = [&](std::int32_t n) {
    for (std::int32_t hop = 0; hop < net.NF && w.node_group(n) != n; ++hop) {
      w.node_group(n) = w.node_group(w.node_group(n));
      n = w.node_group(n);
    }
    return n;
  };
  auto find_groups = [&] {
    for (std::int32_t n = 1; n <= net.NF; ++n) {
      w.node_group(n) = n;
      w.group_rounding(n) = -1.0;
    }
    for (std::int32_t i = 1; i <= net.NM; ++i) {
      if (!indeterminate(net, w, i)) continue;
      const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
      for (const std::int32_t n : {N1, N2}) {
        if (!net.fixed_pressure(n) && w.group_rounding(n) < 0.0) w.group_rounding(n) = entering_rounding(n);
      }
      if (net.fixed_pressure(N1) || net.fixed_pressure(N2)) continue;
      const std::int32_t g1 = group_of(N1), g2 = group_of(N2);
      if (g1 != g2) w.node_group(g2) = g1;
    }
    for (std::int32_t n = 1; n <= net.NF; ++n) {
      const std::int32_t g = group_of(n);
      if (g != n && w.group_rounding(n) > 0.0) w.group_rounding(g) += w.group_rounding(n);
    }
  };
  // Found in the last sweep, once a distance would count.
  auto balance_rounding = [&](std::int32_t n) {
    if (!grouped) return entering_rounding(n);
    if (!groups_found) {
      find_groups();
      groups_found = true;
    }
    return std::fmax(w.group_rounding(group_of(n)), 0.0);
  };
  for (int sweep = 1; sweep <= 10; ++sweep) {
    for (std::int32_t i = 1; i <= net.NM; ++i) {
      if (!indeterminate(net, w, i)) continue;
      const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
      const double w1 = net.fixed_pressure(N1) ? 0.0 : 1.0;
      const double w2 = net.fixed_pressure(N2) ? 0.0 : 1.0;
      const double G1 = w1 > 0.0 ? continuity(N1, i) : 0.0;
      const double G2 = w2 > 0.0 ? continuity(N2, i) : 0.0;
      double flow = 0.0;
      if (w1 + w2 > 0.0) {
        flow = (w1 * G1 - w2 * G2) / (w1 + w2);
      } else {
        // Between two held pressures the link carries what its own losses
        // let the difference drive.
        const double y = indeterminate_residual(net, w, i);
        const bool below = residual_below_mindp(net, w, i, y);
        const double matched = below ? 0.0 : flow_for_drop(net, w, i, y);
        flow = below ? net.M(i) : matched != 0.0 ? matched : std::copysign(1.0E10, y);
      }
      // The sweeps' last change says little of what is left: a chain of
      // such links (junctions without friction in series) takes each the
      // mean of its ends' continuity, and its flows close on the flow of
      // the links beside it like heat along a rod, a few parts in a
      // hundred a sweep; the run ended on ten of them off continuity by
      // 35 times RELXMA. What counts is how far the flow lies from either
      // end's continuity: a mass balance of that end's node, measured
      // against what passes through the node. (Measured against the link's
      // own flow, a rung of a water ladder nearly at rest, a few parts in a
      // million of its rails' flows off either end's balance, counted as
      // unsettled in every pass, and the steps halved to nothing.) Only the
      // distance beyond the rounding that enters the node's group counts:
      // no pass removes that. (In a water ladder fed crosswise the middle
      // rungs and rails, all left to continuity, carry some 1e-8 kg/s; their
      // nodes' balances, off by the rounding of pressures of 1e5 Pa times
      // the conductance of the rails that pass 3e-3 kg/s per Pa into the
      // group, some 1e-12 kg/s, were a ten-thousandth of what passes
      // through, and the first step halved to nothing at 30 rungs and more.)
      if (sweep == 10) {
        const bool first_far = w1 > 0.0 && (w2 == 0.0 || std::fabs(G1 - flow) > std::fabs(-G2 - flow));
        const std::int32_t far_node = first_far ? N1 : N2;
        const double far = first_far ? G1 : w2 > 0.0 ? -G2 : flow;
        if (far != flow) {
          const double scale = std::fmax(std::fabs(flow), throughput(far_node, i, flow));
          const double base = scale > MINFLO ? scale : std::fabs(far) > MINFLO ? std::fabs(far) : 0.0;
          const double distance = std::fabs(far - flow);
          double off = base > 0.0 ? distance / base : 0.0;
          if (!std::isfinite(off)) off = std::numeric_limits<double>::infinity();
          if (off > worst) {
            const double rounding = balance_rounding(far_node);
            if (distance <= rounding) off = 0.0;
            else if (std::isfinite(off)) off = (distance - rounding) / base;
          }
          if (off > worst) {
            worst = off;
            worst_link = i;
          }
        }
        MFCHK(i, MINFLO, flow, net.M(i), worst_link, worst);
      }
      net.M(i) = flow;
    }
  }

  bool bridges_found = false;
  // Under QTRSOL "YES" the flows to come of the free links are first
  // gathered, then bounded by continuity and moved (see below).
  const bool bounded = w.group_mass == 1 && w.link_target.size() >= 2 * static_cast<std::int64_t>(net.NM) &&
                       w.node_carry.size() >= net.NF;
  for (std::int32_t i = 1; i <= net.NM; ++i) {
    if (!indeterminate(net, w, i)) continue;
    // Without storage in the nodes (QTRSOL "YES") the first pass of an
    // attempt solves the pressures with such a link passing 1 kg/s per Pa,
    // so continuity then gives it the flow that brings a compliant end to
    // its partner's pressure within the step: many times what its losses
    // let it pass when the step is short. It starts at no more than the flow
    // whose losses take up the drive across it at the start of the pass.
    if (w.group_mass == 1 && GLOI.LOOPCT <= 1) {
      const std::int32_t N1 = net.end1(i), N2 = net.end2(i);
      const double drive = w.k0(i) + w.k1(i) * w.rho(N1) + (net.P(N1) - net.P(N2)) + w.k2(i) * w.rho(N2);
      const double most = below_mindp(w, i, drive, w.rho(N1), w.rho(N2), net.P(N1), net.P(N2))
                              ? 0.0
                              : flow_for_drop(net, w, i, drive);
      if (most != 0.0 && net.M(i) * most > 0.0 && std::fabs(net.M(i)) > std::fabs(most)) net.M(i) = most;
    }
    const double y = indeterminate_residual(net, w, i);
    if (residual_below_mindp(net, w, i, y)) continue;
    // The drive y is at least MINDP while the link's loss at its flow is
    // below it. Without storage in the nodes (QTRSOL "YES") a link whose flow
    // continuity leaves free follows y: each pass moves it towards the flow
    // whose losses take up y (growing a flow by (|y| - MINDP) / 1000 a pass
    // never starts a link at rest without MINFLO, and crawls at small drives
    // for a million passes). Other links grow in their own sign.
    const double m = net.M(i);
    // Continuity leaves a link's flow free when the nodes store no mass and
    // it lies on a closed path of active links (the held pressures one node);
    // otherwise one side's sources alone set it (a dead end carries none).
    if (w.group_mass == 1 && !bridges_found) {
      if (w.bridges == nullptr) {
        SETERX("FMCALC: Internal error@The link flows were asked for without the solution's words", 4, 2, "FMCALC");
      }
      w.bridges->find(net);
      bridges_found = true;
    }
    const bool free = w.group_mass == 1 && !w.bridges->bridge(i);
    const double matched = free ? flow_for_drop(net, w, i, y) : 0.0;
    const double sign = free ? y : (m >= 0.0 ? 1.0 : -1.0);
    const double flow = matched != 0.0          ? matched
                        : std::fabs(m) < MINFLO ? std::copysign(100.0 * MINFLO, sign)
                        : free                  ? m + std::copysign((std::fabs(y) - MINDP) / 1000.0 * std::fabs(m), y)
                                                : (1.0 + (std::fabs(y) - MINDP) / 1000.0) * m;
    if (bounded) {
      w.link_target(i) = flow;
    } else {
      move_free_link(net, w, i, y, flow, free, worst, worst_link);
    }
  }
  if (!bounded) return;

  // Without storage a node passes on what enters it: no link carries more
  // than the source, the volume change and the other links at either of its
  // free ends carry. A free link's matched flow comes from the drive the
  // pressures, solved with every balance link passing 1 kg/s per Pa, left
  // across it; where the link is far more open than the rest of its path (a
  // short, wide junction beside narrow branches) that drive is the solve's,
  // not one its losses answer, and its matched flow can be a hundred
  // thousand times what the path passes. Its flow to come is bounded by its
  // ends' continuity, and only the bounded ones are moved.
  // A free link's bound is what the other links at its ends carry, each as
  // bounded in its turn: along a chain of such links (junctions without
  // friction in series) the bound of the link beside the narrow branch
  // passes to the next, sweep by sweep. (Bounded once by the others' flows
  // to come, the second junction link from a laminar branch kept the flow
  // its fitting loss passes under the first pressures, some 0.3 kg/s against
  // the branch's 4e-5, and the passes that followed ran to pressures below
  // absolute zero.) A bound passes one link a sweep, so the sweeps end after
  // as many as there are links, or once no bound falls by more than the
  // rounding of the sums.
  const std::int64_t NM = net.NM;
  auto free_and_driven = [&](std::int32_t L) {
    return indeterminate(net, w, L) && !residual_below_mindp(net, w, L, indeterminate_residual(net, w, L)) &&
           !w.bridges->bridge(L);
  };
  for (std::int32_t L = 1; L <= net.NM; ++L) {
    const bool moves = indeterminate(net, w, L) && !residual_below_mindp(net, w, L, indeterminate_residual(net, w, L));
    w.link_target(NM + L) = moves ? w.link_target(L) : net.M(L);
  }
  constexpr double kSumRounding = 1.0e-12;
  bool lowered = true;
  for (std::int32_t sweep = 0; lowered && sweep <= net.NM; ++sweep) {
    lowered = false;
    for (std::int32_t n = 1; n <= net.NF; ++n) w.node_carry(n) = std::fabs(net.FM(n)) + std::fabs(displaced(n));
    for (std::int32_t L = 1; L <= net.NM; ++L) {
      if (net.link_status(L) != "A") continue;
      const double carried = std::fabs(w.link_target(NM + L));
      w.node_carry(net.end1(L)) += carried;
      w.node_carry(net.end2(L)) += carried;
    }
    for (std::int32_t i = 1; i <= net.NM; ++i) {
      if (!free_and_driven(i)) continue;
      double& flow = w.link_target(NM + i);
      // The others at an end carry the end's sum less what the sum
      // counted for this link; a bound taken off at its first end leaves
      // that count as it was. (Less the bounded flow, the second end's
      // bound came out above what the others there carry, and the rungs of
      // a water ladder took 1.4 times the passes of the build before.)
      const double own = std::fabs(flow);
      for (const std::int32_t n : {net.end1(i), net.end2(i)}) {
        if (net.fixed_pressure(n)) continue;
        const double most = w.node_carry(n) - own;
        if (std::fabs(flow) > most) {
          lowered = lowered || std::fabs(flow) - most > kSumRounding * w.node_carry(n);
          flow = std::copysign(most > 0.0 ? most : 0.0, flow);
        }
      }
    }
  }
  for (std::int32_t i = 1; i <= net.NM; ++i) {
    if (!indeterminate(net, w, i)) continue;
    const double y = indeterminate_residual(net, w, i);
    if (residual_below_mindp(net, w, i, y)) continue;
    const bool free = !w.bridges->bridge(i);
    const double flow = w.link_target(NM + i);
    const bool within = flow == w.link_target(i);
    move_free_link(net, w, i, y, flow, free && within, worst, worst_link);
  }
}

}  // namespace tna
