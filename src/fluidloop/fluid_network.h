// The fluid loop as the equations of the coupled fluid iteration see it:
// views of the global arrays of fluid nodes, mass-flow links, the fluid
// connection list and the wall, and of the iteration's work arrays (density,
// start-of-step copies, trial values, link coefficients). Views only.
#pragma once

#include <cstdint>

#include "fluidloop/link_enthalpy.h"
#include "fluidloop/link_friction.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "thermal/connection_walkers.h"

namespace tna {

class LinkBridges;

struct FluidNetwork {
  std::int32_t NF = 0, NT = 0, NM = 0;

  // Fluid nodes 1..NF.
  Slice1<double> FE, P, T, VQ;       // specific enthalpy, pressure, temperature, quality
  Slice1<double> VOL, FLA, FL, FD;   // volume, flow area, length, hydraulic diameter
  Slice1<double> FF, FZ;             // wall roughness, z coordinate
  Slice1<double> Q, FM, FH;          // heat source, mass-flow source and its enthalpy
  Slice1<double> CMP, VDT;           // compliance, imposed volume change rate
  Slice1<Text<1>> status, vcflag;    // status letter, volume control flag
  Slice1<Text<24>> fluid;            // fluid name

  // Mass-flow links 1..NM; ends holds end 1 then end 2 of every link.
  Slice1<double> M, GP, Ps, dPs, Qe, LINKH, LINKX;
  Slice1<std::int32_t> ends, type;
  Slice1<Text<1>> link_status;
  Array2<Logical>* psflag = nullptr;  // (end, link)
  Array2<double>* psqual = nullptr;   // (end, link)

  // The fluid connection list.
  Slice1<std::int32_t> fpcs, fheads;

  // The wall: thermal nodes and the conductors to fluid nodes.
  Slice1<Text<1>> thermal_status;
  Slice1<double> Tw, GL, GR, GF;
  Slice1<Text<1>> GL_act, GR_act, GF_act;

  std::int32_t end1(std::int32_t k) const { return ends(2 * static_cast<std::int64_t>(k) - 1); }
  std::int32_t end2(std::int32_t k) const { return ends(2 * static_cast<std::int64_t>(k)); }
  bool fixed_pressure(std::int32_t n) const { return status(n) == "J" || status(n) == "R"; }

  // The views the link routines of other families take.
  LinkFlows link_flows() const { return {M, ends, link_status, status, FM, fpcs, fheads, thermal_status}; }
  LinkEnthalpyArrays link_enthalpy() const {
    return {ends, M, type, link_status, psflag, psqual, LINKH, LINKX, fpcs, fheads, thermal_status};
  }

  // Calls f(link, partner) for each mass-flow link of fluid node n, in list
  // order; the walk carries the loop guard of `routine`.
  template <class F>
  void for_each_link(std::int32_t n, const char* routine, F&& f) const;
};

// Calls f(link, partner) for each mass-flow link of fluid node n (section 1
// of its fluid connection list), in list order; the walk carries the loop
// guard of `routine`.
template <class F>
void for_each_mass_flow_link(Slice1<Text<1>> thermal_status, Slice1<std::int32_t> fpcs, Slice1<std::int32_t> fheads,
                             std::int32_t n, const char* routine, F&& f) {
  std::int32_t section = 0, link = 0, partner = 0;
  std::int64_t cursor = 0;
  LoopGuard guard(routine);
  for (;;) {
    guard.tick();
    SFUNPK(0, n, thermal_status, fpcs, fheads, section, cursor, link, partner);
    if (section != 1) return;
    f(link, partner);
  }
}

template <class F>
void FluidNetwork::for_each_link(std::int32_t n, const char* routine, F&& f) const {
  for_each_mass_flow_link(thermal_status, fpcs, fheads, n, routine, f);
}

// The views of the global model arrays (counts from FLAGS).
FluidNetwork fluid_network();

// The work arrays of the coupled iteration that the equations read and
// write. Fluid-node arrays hold NF values, link arrays NM, block_mass NBLK.
struct FluidIterationWork {
  Slice1<double> rho, drdP, drdh;                // density and its derivatives, current iterate
  Slice1<double> rho0, P0, h0, FLA0, FM0, M0;    // start of the step
  Slice1<double> h_trial, P_trial;               // this pass's solutions
  Slice1<double> VDTE;                           // effective volume change rate
  Slice1<double> VOLB;                           // start-of-step volume after the imposed change
  Slice1<double> block_mass;                     // start-of-step mass per fluid block
  // Link coefficients: M = k0 + k1 rho1' + kp (P1' - P2') + k2 rho2' for a
  // momentum link; link_flag 1 determined, -1 indeterminate, 0 closed.
  Slice1<double> kp, k2, k1, k0;
  Slice1<std::int32_t> link_flag;
  // When given (NM words): the change of each momentum link's flow in the
  // pass where FMCALC counts it as none (within the rounding of its
  // equation's terms), else 0.
  Slice1<double> flow_rounding;
  std::int32_t group_mass = 0;  // 1 when QTRSOL is "YES"
  LinkBridges* bridges = nullptr;  // the solution's words for the links on no closed path
  // Scratch of the mass-flow update: each link's flow to come (NM words) and
  // that flow bounded by continuity (NM more), and what the links and source
  // of each fluid node carry (empty: not bounded).
  Slice1<double> link_target, node_carry;
  // Scratch of the mass-flow update (NF words each, empty: none): the
  // groups of fluid nodes that links left to continuity join, and the
  // rounding that enters each group's balance.
  Slice1<std::int32_t> node_group;
  Slice1<double> group_rounding;
  // The link ends held at a jump of their friction factor (hold_count of
  // them).
  FrictionHold* holds = nullptr;
  std::int32_t hold_count = 0;
  // When given (2 words a link, end 1 first): the row of the roughness
  // correction (friction_correction_row) that each link end's friction
  // factor takes at the link's flow and the end's viscosity as FCMOMK finds
  // them, before any hold; 0 for an end without length or roughness and for
  // a link that is no active momentum link.
  Slice1<std::int32_t> friction_row;
  // When given (NM words each): the flow at which each jet into a plenum,
  // or link from an end narrower than the other, that FCMOMK takes below
  // its choke would choke (0 for any other link);
  // and which links FCMOMK takes choked, jets or not at their flow (1), as
  // the pass asks once its flows came out past the choke.
  Slice1<double> choked_flow;
  Slice1<std::int32_t> take_choked;
  // When given (NF words): how far the rise of each node's density with
  // pressure, as the fluid properties give it, falls short of drdP where it
  // falls below half of it (see FSUMGP), else none.
  Slice1<double> slope_shortfall;
};

// The text of the fatal message for a link type other than 1 and 2.
inline constexpr const char* kUnrecognisedLinkType =
    "Unrecognised mass flow link type@Allowed types: momentum, evaporative.";

}  // namespace tna
