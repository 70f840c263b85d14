// Mass-balance rows of the fluid nodes and the group-mass rows of closed
// fluid blocks.
#include "fluidloop/pressure_equation.h"

#include "platform/text.h"
#include "store/control_constants.h"
#include "store/messages.h"

namespace tna {
namespace {

// The part of node n's trial density that does not depend on its new
// pressure: rho' = RL + drdP P'.
double density_rest(const FluidNetwork& net, const FluidIterationWork& w, std::int32_t n) {
  return w.rho(n) - w.drdP(n) * net.P(n) + w.drdh(n) * (w.h_trial(n) - net.FE(n));
}

}  // namespace

void FSUMGP(const FluidNetwork& net, const FluidIterationWork& w, const EnvelopeIndex& index, std::int32_t n,
            Slice1<double> store, Slice1<double> rhs) {
  const double dt = GLOR.DTIMEU;
  const std::int32_t r = index.node_row(n);
  const std::int64_t dg = index.diagonal(r);
  const double RLn = density_rest(net, w, n);
  // The compliance stores rho_old VOLB CMP (P' - P_old): the mass the
  // start-of-step density takes into the volume the pressure adds, which with
  // the density storage VOL (rho' - rho_old) is the node's whole change of
  // mass, the compliant volume being VOLB (1 + CMP (P' - P_old)).
  const double compliance = net.CMP(n) * w.rho0(n) * w.VOLB(n) / dt;
  if (net.status(n) == "H" || w.group_mass == 1) {
    store(dg) = compliance;
    rhs(r) = net.FM(n) + store(dg) * w.P0(n) - net.VDT(n) * w.rho(n);
  } else {
    store(dg) = compliance + w.drdP(n) * net.VOL(n) / dt;
    rhs(r) = net.FM(n) + (net.VOL(n) / dt) * (w.rho0(n) - RLn) + compliance * w.P0(n) - net.VDT(n) * w.rho(n);
  }

  net.for_each_link(n, "FSUMGP", [&](std::int32_t L, std::int32_t m) {
    if (net.link_status(L) != "A") return;
    double& E = store(dg + index.node_row(m) - r);
    const bool enters = net.end2(L) == n;  // a positive flow enters n at end 2
    if (net.type(L) == 1) {
      const double RLm = density_rest(net, w, m);
      if (enters) {
        store(dg) += w.kp(L) - w.k2(L) * w.drdP(n);
        rhs(r) += w.k0(L) + w.k2(L) * RLn + w.k1(L) * RLm;
        if (net.fixed_pressure(m)) {
          rhs(r) += (w.k1(L) * w.drdP(m) + w.kp(L)) * net.P(m);
        } else {
          E -= w.kp(L) + w.k1(L) * w.drdP(m);
        }
        // A link without losses to speak of (flag -1) passes its flow, which
        // continuity gives it, and its momentum residual y at 1 kg/s per Pa:
        // the row balances with y = 0 once its flow carries what the node
        // needs, so its ends' pressures meet its own balance. (Counted
        // against its flow, y would settle at twice the flow, as Pa, and a
        // junction without friction would stand off its balance by that,
        // shifting the drive of every branch behind it.)
        if (w.link_flag(L) == -1) rhs(r) += net.M(L);
      } else {
        store(dg) += w.kp(L) + w.k1(L) * w.drdP(n);
        rhs(r) -= w.k0(L) + w.k2(L) * RLm + w.k1(L) * RLn;
        if (net.fixed_pressure(m)) {
          rhs(r) += (w.kp(L) - w.k2(L) * w.drdP(m)) * net.P(m);
        } else {
          E += -w.kp(L) + w.k2(L) * w.drdP(m);
        }
        if (w.link_flag(L) == -1) rhs(r) -= net.M(L);
      }
    } else if (net.type(L) == 2) {
      if (enters) {
        store(dg) += w.kp(L);
        rhs(r) += w.k0(L);
      } else {
        E -= w.kp(L);
        rhs(r) -= w.k0(L);
      }
    } else {
      SETERX(padded(kUnrecognisedLinkType, 100), 4, 1, "FSUMGP");
    }
  });

  // Where the density the fluid properties give rises with the pressure by
  // less than half of what drdP says (slope_shortfall, from
  // stored_density_slopes), the row's slope as the properties make it falls
  // short of the one the pass solves with by VOL / dt times the shortfall.
  // Where that is more than half of the row's slope, its correction would
  // overshoot by as much or more, so the node stores besides
  // added (P' - P_old), which keeps the properties' slope of the row at half
  // of the pass's. Nothing once the pressure holds, as in a steady state;
  // nothing where the links outweigh the shortfall.
  if (net.status(n) != "H" && w.group_mass != 1 && w.slope_shortfall.size() >= n && w.slope_shortfall(n) > 0.0) {
    const double added = 2.0 * w.slope_shortfall(n) * net.VOL(n) / dt - store(dg);
    if (added > 0.0) {
      store(dg) += added;
      rhs(r) += added * w.P0(n);
    }
  }
}

void FGFIPS(const FluidNetwork& net, const FluidIterationWork& w, const EnvelopeIndex& index, std::int32_t NBLK,
            Slice1<double> store, Slice1<double> rhs) {
  for (std::int32_t j = 1; j <= net.NF; ++j) {
    if (net.fixed_pressure(j)) {
      const std::int32_t r = index.node_row(j);
      store(index.diagonal(r)) = 1.0;
      rhs(r) = net.P(j);
    } else {
      FSUMGP(net, w, index, j, store, rhs);
    }
  }
  if (w.group_mass != 1 || net.NF == 0) return;

  // A block without a node of fixed pressure balances its mass in the row of
  // its last node, which is stored from the block's first column.
  LoopGuard guard("FGFIPS");
  std::int32_t first = 1;
  for (std::int32_t b = 1; b <= NBLK; ++b) {
    guard.tick();
    const std::int32_t last = index.block_end(b);
    bool fixed = false;
    for (std::int32_t row = first; row <= last && !fixed; ++row) {
      guard.tick();
      fixed = net.fixed_pressure(index.row_node(row));
    }
    first = last + 1;
    if (fixed || last < 1) continue;
    const std::int32_t r = last;
    const std::int64_t dg = index.diagonal(r);
    rhs(r) = 0.0;
    for (std::int32_t j = index.row_start(r); j <= r; ++j) {
      const std::int32_t u = index.row_node(j);
      store(dg + j - r) = -(w.drdP(u) * net.VOL(u));
      rhs(r) += (w.rho(u) - w.drdP(u) * net.P(u) + (w.h_trial(u) - net.FE(u)) * w.drdh(u)) * net.VOL(u);
    }
    rhs(r) -= w.block_mass(b);
  }
}

}  // namespace tna
