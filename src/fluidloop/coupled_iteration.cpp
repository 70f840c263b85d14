// FGFITR: the passes of one step attempt with their adaptive relaxation.
#include "fluidloop/coupled_iteration.h"

#include <cmath>
#include <limits>
#include <string>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/energy_equation.h"
#include "fluidloop/envelope_solver.h"
#include "fluidloop/fgenfi_state_checks.h"
#include "fluidloop/fluid_network.h"
#include "fluidloop/link_friction.h"
#include "fluidloop/mass_flow_update.h"
#include "fluidloop/momentum_equation.h"
#include "fluidloop/pass_limits.h"
#include "fluidloop/pressure_equation.h"
#include "fluidprops/property_callbacks.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"

namespace tna {
namespace {

// A zero pivot of the enthalpy (number 1) or pressure (number 2) solve ends
// the run, naming the solver routine and the fluid node of the failing row.
[[noreturn]] void zero_pivot_stops(std::int32_t number, const std::string& routine, std::int32_t node) {
  std::string text = number == 1 ? "FGENFI: Zero divide in matrix solution for enthalpy@Error ocurred in routine "
                                 : "FGENFI : Zero divide in matrix solution for pressure@Error ocurred in routine ";
  text += routine;
  text += ". Check boundary node definitions: Model = ";
  text += gar_modelnames(SMODND(node)).view();
  text += ", node =";
  text += edit_I(gar_fluidnodenums(node), 9);
  SETERX(padded(text, 250), 4, number, "Fgfitr");
  ERROR("Fgfitr");  // not reached: severity 4 ends the run
}

// What rounding leaves of a solve for values of the size of v(1..n): a
// change within it is no change the passes can remove.
double rounding_of(Slice1<double> v, std::int32_t n) {
  constexpr double kRounding = 8.0;
  double largest = 0.0;
  for (std::int32_t k = 1; k <= n; ++k) largest = std::fabs(v(k)) > largest ? std::fabs(v(k)) : largest;
  return kRounding * std::numeric_limits<double>::epsilon() * largest;
}

// The enthalpy change of each node that rounding leaves (in HFLOOR): that of
// the enthalpy itself, and what the link flows' changes within the rounding
// of their equations (flow_rounding) carry in and out of the node, each at
// its enthalpy's difference from the node's, shared over the flow through
// the node. The flows of a pipe under friction are the small difference of
// large pressures: their rounding moves the energy balance of a heated node
// from pass to pass by far more than a tight FRLXCA, however many passes.
// Flows still changing beyond their rounding leave no such allowance.
void enthalpy_rounding(const FluidNetwork& net, const FluidIterationWork& f, FgenfiWork& w) {
  constexpr double kRounding = 8.0;
  const double eps = std::numeric_limits<double>::epsilon();
  for (std::int32_t k = 1; k <= w.NF; ++k) {
    w.HFLOOR(k) = 0.0;
    w.through(k) = std::fabs(net.FM(k));
  }
  for (std::int32_t i = 1; i <= w.NM; ++i) {
    if (net.link_status(i) != "A") continue;
    for (const std::int32_t n : {net.end1(i), net.end2(i)}) {
      w.through(n) += std::fabs(net.M(i));
      w.HFLOOR(n) += f.flow_rounding(i) * std::fabs(net.LINKH(i) - net.FE(n));
    }
  }
  for (std::int32_t k = 1; k <= w.NF; ++k) {
    const double carried = w.through(k) > 0.0 ? 2.0 * w.HFLOOR(k) / w.through(k) : 0.0;
    w.HFLOOR(k) = kRounding * eps * std::fabs(net.FE(k)) + carried;
  }
}

FluidIterationWork iteration_work(const FgenfiWork& w, bool group_mass) {
  FluidIterationWork f;
  f.rho = w.RHO;
  f.drdP = w.DRDP;
  f.drdh = w.DRDH;
  f.rho0 = w.RHO0;
  f.P0 = w.P0;
  f.h0 = w.H0;
  f.FLA0 = w.FLA0;
  f.FM0 = w.FM0;
  f.M0 = w.M0;
  f.h_trial = w.HTRIAL;
  f.P_trial = w.PTRIAL;
  f.VDTE = w.VDTE;
  f.VOLB = w.VOLB;
  f.block_mass = w.block_mass;
  f.kp = w.kp;
  f.k2 = w.k2;
  f.k1 = w.k1;
  f.k0 = w.k0;
  f.link_flag = w.link_flag;
  f.flow_rounding = w.flow_rounding;
  f.group_mass = group_mass ? 1 : 0;
  f.bridges = w.bridges;
  f.link_target = w.link_target;
  f.node_carry = w.node_carry;
  f.node_group = w.node_group;
  f.group_rounding = w.group_rounding;
  if (!group_mass) f.slope_shortfall = w.slope_shortfall;
  f.choked_flow = w.choked_flow;
  f.take_choked = w.take_choked;
  return f;
}

// Marks in f.take_choked the jets into plenums (and links from an end
// narrower than the other) that FCMOMK took below their choke and whose
// flows the pressures just solved carry past it (the flow
// of each link's equation at the trial state, beyond f.choked_flow in the
// jet's direction); whether there are any. Without the fluid's inertia
// (QTRSOL "YES"), a jet nearly without losses (a short pipe into a plenum)
// linearised at a flow below its choke is wide open: the pressures solved
// with it would carry it several times past the speed of sound, where the
// passes that follow run away. Such a pass is Newton's step across the kink
// of the choke, and is taken again from the choked side. (A link with
// inertia moves by what its drive accelerates in a step.)
bool jets_past_their_choke(const FluidNetwork& net, const FluidIterationWork& f) {
  if (f.choked_flow.size() < net.NM || f.take_choked.size() < net.NM) return false;
  auto trial_density = [&](std::int32_t n) {
    return f.rho(n) + f.drdh(n) * (f.h_trial(n) - net.FE(n)) + f.drdP(n) * (f.P_trial(n) - net.P(n));
  };
  bool any = false;
  for (std::int32_t i = 1; i <= net.NM; ++i) {
    const double choked = f.choked_flow(i);
    if (!(choked > 0.0) || f.link_flag(i) != 1) continue;
    const std::int32_t a = net.end1(i), b = net.end2(i);
    const double flow = f.k0(i) + f.k1(i) * trial_density(a) + f.kp(i) * (f.P_trial(a) - f.P_trial(b)) +
                        f.k2(i) * trial_density(b);
    if (flow * net.M(i) > 0.0 && std::fabs(flow) > choked) {
      f.take_choked(i) = 1;
      any = true;
    }
  }
  return any;
}

// Whether the last pass's pressure and enthalpy changes each reversed the
// change before while leaving 0.7 to all of it (see adapt_relaxation).
struct Swings {
  bool P = false, H = false;
};

// The fluid part of one pass: the energy and pressure solves, the adaptive
// relaxation, the link flows, the compliant volumes and the phase; FE and P
// take the relaxed trial values. Returns the fluid-converged flag.
std::int32_t fluid_pass(const FluidNetwork& net, const FluidIterationWork& f, FgenfiWork& w, StepControl& c,
                        bool first_pass, double& dH, double& dP, double dH_previous, double dP_previous,
                        bool enthalpies_met, Swings& swings) {
  const std::int32_t NF = w.NF;
  std::int32_t failing = 0;
  std::string routine;
  STSOLT("THERMAL");
  V10001();
  FCNGTK(net, f, w.index, w.store, w.rhs);
  FHSKS1(w.store, w.index, NF, w.ENV, w.rhs, w.HTRIAL, dH, failing, routine);
  if (failing != 0) zero_pivot_stops(1, routine, failing);
  STSOLT("FLUID");
  V10001();
  if (w.NM > 0) FCMOMK(net, f);
  if (f.group_mass != 1) stored_density_slopes(w);
  FGFIPS(net, f, w.index, w.NBLK, w.store, w.rhs);
  FHSKS1(w.store, w.index, NF, w.ENV, w.rhs, w.PTRIAL, dP, failing, routine);
  if (failing != 0) zero_pivot_stops(2, routine, failing);
  if (w.NM > 0 && jets_past_their_choke(net, f)) {
    for (std::int32_t k = 1; k <= NF; ++k) w.PTRIAL(k) = net.P(k);  // the change is the pass's
    FCMOMK(net, f);
    FGFIPS(net, f, w.index, w.NBLK, w.store, w.rhs);
    FHSKS1(w.store, w.index, NF, w.ENV, w.rhs, w.PTRIAL, dP, failing, routine);
    if (failing != 0) zero_pivot_stops(2, routine, failing);
    for (std::int32_t i = 1; i <= w.NM; ++i) f.take_choked(i) = 0;
  }

  // A trial pressure at or below absolute zero (or not a number) is no
  // state the fluid can have: the attempt ends here, before the property
  // routines see it, and the step is taken again shorter.
  for (std::int32_t k = 1; k <= NF; ++k) {
    if (!(w.PTRIAL(k) + GLOR.PABS > 0.0)) {
      c.impossible_node = k;
      c.impossible_pressure = w.PTRIAL(k);
      return -1;
    }
  }
  // A pressure change within the rounding of the pressures leaves the
  // pressure factor alone: the flows of links with inertia may still have a
  // way to go when the pressures have settled, and a factor that noise
  // halved to its floor would move them by a hundredth of it a pass. So do
  // enthalpy changes within the enthalpies' rounding once the last pass met
  // FRLXCA (a loop without heat, its flows still settling); while FRLXCA is
  // unmet the enthalpy factor follows its changes down to nothing: a tight
  // FRLXCA is met at the iteration's fixed point, which the shrinking factor
  // reaches.
  if (!first_pass) {
    adapt_relaxation(c.fP, dP, dP_previous, rounding_of(net.P, NF), &swings.P);
    adapt_relaxation(c.fH, dH, dH_previous, enthalpies_met ? rounding_of(net.FE, NF) : 0.0, &swings.H);
  }
  // Away from the minimum step the factors keep a floor of 0.1.
  if (c.at_minimum != 1) {
    c.fP = c.fP > 0.1 ? c.fP : 0.1;
    c.fH = c.fH > 0.1 ? c.fH : 0.1;
  }
  GLOR.DAMPM = c.fH < c.fP ? c.fH : c.fP;
  if (w.NM > 0) FMCALC(net, f);
  enthalpy_rounding(net, f, w);
  for (std::int32_t k = 1; k <= NF; ++k) {
    w.HTRIAL(k) = net.FE(k) + GLOR.DAMPM * (w.HTRIAL(k) - net.FE(k));
    w.PTRIAL(k) = net.P(k) + GLOR.DAMPM * (w.PTRIAL(k) - net.P(k));
  }
  // The compliant volume follows the pressure the step has reached, from the
  // start of the step, as the pressure rows count it; its change counts in
  // the effective volume change rate that the next pass's equations use.
  compliant_volumes_of_step(net.CMP, NF, w.PTRIAL, w.P0, w.VOLB, GLOR.DTIMEU, net.vcflag, w.VDTE, net.FD, net.FL,
                            net.FLA, net.VOL);
  std::int32_t converged = 0;
  // A relaxed trial state the fluid's properties do not have (a gas driven
  // below the enthalpy of its lowest temperature, or above the highest its
  // temperature function reaches) is no state the fluid can have either: the
  // attempt ends, and the step is taken again shorter. A first pass from a
  // guess whose flows break continuity carries kinetic energy out of a node
  // that no inflow brings in, or into one; over a shorter step the heat the
  // node stores outweighs it.
  try {
    const StateProbe probe;
    FGUPDT(GLOR.DAMPM, net.FE, w.HTRIAL, w.PTRIAL, GLOR.FRLXCA, net.fluid, NF, w.NT, GLOR.PABS, GLOR.RELXMA,
           GLOR.RELXMC, GLOR.TABS, converged, w.DRDH, w.DRDP, gar_fluidnodeflowregimes.all(), GLOR.FRLXCC,
           GLOI.NFRLXC, net.VQ, w.RHO, net.T, w.HFLOOR);
  } catch (const NoFluidState& e) {
    c.impossible_node = e.NODE - w.NT >= 1 && e.NODE - w.NT <= NF ? e.NODE - w.NT : 1;
  }
  // Nor is a temperature the routines give at or below absolute zero, or a
  // density not above zero (beyond the enthalpies its specific heat covers,
  // AIR's temperature function answers with any number).
  for (std::int32_t k = 1; k <= NF && c.impossible_node == 0; ++k) {
    if (!(net.T(k) + GLOR.TABS > 0.0) || !(w.RHO(k) > 0.0)) c.impossible_node = k;
  }
  if (c.impossible_node != 0) {
    c.impossible_pressure = w.PTRIAL(c.impossible_node);
    c.impossible_enthalpy = w.HTRIAL(c.impossible_node);
    c.no_state = true;
    return -1;
  }
  for (std::int32_t k = 1; k <= NF; ++k) {
    net.FE(k) = w.HTRIAL(k);
    net.P(k) = w.PTRIAL(k);
  }
  return converged;
}

// The correction row of the friction factor at each end of each momentum
// link at the state the passes have reached, as FCMOMK records it
// (w.friction_row): for the state the last pass of an attempt leaves, which
// no FCMOMK reads.
void friction_rows_of_state(const FluidNetwork& net, FgenfiWork& w) {
  for (std::int32_t i = 1; i <= w.NM; ++i) {
    const bool momentum = net.link_status(i) == "A" && net.type(i) == 1;
    for (std::int32_t e = 0; e < 2; ++e) {
      const std::int32_t n = e == 0 ? net.end1(i) : net.end2(i);
      std::int32_t row = 0;
      if (momentum && end_has_friction(net, n)) {
        const double mu = XVISC(net.P(n), net.T(n), net.VQ(n), FTYPEI(net.fluid(n).view()), net.NT + n);
        row = end_friction_row(net, n, net.M(i), mu);
      }
      w.friction_row(2 * static_cast<std::int64_t>(i) - 1 + e) = row;
    }
  }
}

// Follows the rows of w.friction_row, those of the state one pass of an
// attempt left, in w.friction_rows (6 words a link: per end its row, the
// row it last left and how often it changed). The first pass's state only
// sets the rows.
void follow_friction_rows(FgenfiWork& w, bool first) {
  for (std::int32_t i = 1; i <= w.NM; ++i) {
    const std::int64_t base = 6 * static_cast<std::int64_t>(i - 1);
    for (std::int32_t e = 0; e < 2; ++e) {
      const std::int32_t row = w.friction_row(2 * static_cast<std::int64_t>(i) - 1 + e);
      const std::int64_t k = base + 3 * e;
      if (first) {
        w.friction_rows(k + 1) = row;
        w.friction_rows(k + 2) = 0;
        w.friction_rows(k + 3) = 0;
      } else {
        const std::int32_t last = w.friction_rows(k + 1);
        if (last != 0 && row != 0 && row != last) {
          w.friction_rows(k + 2) = last;
          ++w.friction_rows(k + 3);
        }
        w.friction_rows(k + 1) = row;
      }
    }
  }
}

// The link end whose friction row changed most often in the attempt, when
// twice or more (there and back); none otherwise.
StepControl::FrictionJump most_changed_friction_row(const FluidNetwork& net, const FgenfiWork& w) {
  StepControl::FrictionJump jump;
  for (std::int32_t i = 1; i <= w.NM; ++i) {
    for (std::int32_t e = 0; e < 2; ++e) {
      const std::int64_t k = 6 * static_cast<std::int64_t>(i - 1) + 3 * e;
      const std::int32_t changes = w.friction_rows(k + 3);
      if (changes < 2 || changes <= jump.changes) continue;
      jump = {i, e == 0 ? net.end1(i) : net.end2(i), w.friction_rows(k + 2), w.friction_rows(k + 1), changes};
    }
  }
  return jump;
}

}  // namespace

void adapt_relaxation(double& f, double change, double previous, double rounding, bool* swinging) {
  const bool swung = swinging != nullptr && *swinging;
  if (swinging != nullptr) *swinging = false;
  if (std::fabs(change) < 1.0e-37 || (std::fabs(change) <= rounding && std::fabs(previous) <= rounding)) return;
  double ratio = previous / change;
  if (change * previous < 0.0) {
    ratio = 0.8 * std::fabs(ratio);
    // A reversal that leaves 0.7 to all of the change before it is an
    // overshoot that 0.8 |previous / change| hardly lowers: at a shrink of
    // 0.8 a pass it keeps the factor as it is, and the passes swing about
    // their answer at that rate for ever (five passes a decade: a tight
    // FRLXCA lies out of NLOOP's reach at any step). When the pass before
    // swung so too, the factor takes the value that would have landed on
    // the swing's midpoint, f |previous| / (|previous| + |change|). A single
    // reversal (a change passing its extreme) keeps the rule above.
    const double shrink = std::fabs(change / previous);
    if (shrink >= 0.7 && shrink <= 1.0) {
      if (swinging != nullptr) *swinging = true;
      if (swung) {
        f = f / (1.0 + shrink);
        return;
      }
    }
  }
  const double candidate = f * ratio < 0.9 ? f * ratio : 0.9;  // not a number: 0.9
  f = f + 0.5 * (candidate - f);
}

void FGFITR(const ThermalNetwork& net, FgenfiWork& w, StepControl& c) {
  c.converged = 0;
  c.impossible_node = 0;
  c.no_state = false;
  c.thermal_ran_out = false;
  std::int32_t fluid_converged = 1, thermal_converged = 1;
  double dH = 0.0, dP = 0.0;
  GLOR.FRLXCC = 0.0;
  GLOI.NFRLXC = 0;
  GLOI.NRLXMC = 0;
  GLOR.RELXMC = 0.0;
  GLOI.SUMFLL = 0;
  GLOI.SUMTHL = 0;
  bool first_pass = true;
  Swings swings;
  const bool group_mass = GLOC.QTRSOL == "YES";
  // Each block holds its mass of the start of the step: start-of-step volumes,
  // not those the imposed volume change has already moved, or a closed block
  // that grows would gain mass and keep its pressure.
  if (group_mass) {
    std::int32_t row = 0;
    for (std::int32_t b = 1; b <= w.NBLK; ++b) {
      double mass = 0.0;
      const std::int32_t end = w.NF > 0 ? w.index.block_end(b) : 0;
      for (++row; row <= end; ++row) {
        const std::int32_t n = w.index.row_node(row);
        mass += w.RHO0(n) * w.VOL0(n);
      }
      row = end;
      w.block_mass(b) = mass;
    }
  }

  const double DAMPT = defined_or(GLOR.DAMPT, 1.0);
  const FluidNetwork fluids = fluid_network();
  FluidIterationWork f = iteration_work(w, group_mass);
  f.holds = c.holds.data();
  f.hold_count = c.hold_count;
  f.friction_row = w.friction_row;
  Slice1<double> T = gar_thermalnodetemps.all();
  Slice1<double> TF = gar_fluidnodetemps.all();
  GLOI.LOOPCT = 0;
  c.friction_jump = {};
  const bool follow_rows = w.NM > 0;
  // Fluid passes made, and whether the last ended the attempt on a state
  // the fluid cannot have.
  std::int32_t fluid_passes = 0;
  bool impossible = false;
  LoopGuard guard("FGFITR");
  do {
    guard.tick();
    ++GLOI.LOOPCT;
    std::int32_t thermal_passes = 0;
    const double dH_previous = dH, dP_previous = dP;
    const bool enthalpies_met = GLOR.FRLXCC < GLOR.FRLXCA;
    dH = dP = 0.0;
    STSOLT(" ");
    V10001();
    GLOR.FRLXCC = 0.0;
    GLOI.NFRLXC = 0;
    GLOR.RELXMC = 0.0;
    GLOI.NRLXMC = 0;
    if (w.NF > 0) {
      ++GLOI.SUMFLL;
      ++GLOI.SUMTHL;
      fluid_converged =
          fluid_pass(fluids, f, w, c, first_pass, dH, dP, dH_previous, dP_previous, enthalpies_met, swings);
      ++fluid_passes;
      // FCMOMK read the rows of the state the pass before left.
      if (follow_rows && fluid_passes > 1) follow_friction_rows(w, fluid_passes == 2);
      if (fluid_converged < 0) {
        c.converged = 0;
        impossible = true;
        break;
      }
      // A first pass solves the energy rows with the pressure of the start
      // of the step, so the enthalpy it leaves has not yet felt the pressure
      // it solved (an expanding volume would keep its temperature): with a
      // second pass allowed, it never settles the step by itself.
      if (first_pass && GLOI.NLOOP > 1) fluid_converged = 0;
      first_pass = false;
    }
    if (w.NT > 0) {
      FWBKT3(net, w.masks, DAMPT, GLOR.DTIMEU, thermal_pass_limit(), GLOR.RELXCA, GLOI.LOOPCT > 1 && fluid_converged == 1,
             GLOR.STEFAN, GLOR.TABS, TF, T, w.thermal, thermal_converged, thermal_passes);
      GLOI.SUMTHL += thermal_passes;
      c.thermal_ran_out = thermal_converged != 1;
    }
    c.converged = fluid_converged == 1 && thermal_passes <= 1 && thermal_converged == 1 ? 1 : 0;
  } while (c.converged == 0 && GLOI.LOOPCT < GLOI.NLOOP);
  if (follow_rows && c.converged != 1) {
    if (!impossible && fluid_passes > 0) {
      friction_rows_of_state(fluids, w);
      follow_friction_rows(w, fluid_passes == 1);
    }
    c.friction_jump = most_changed_friction_row(fluids, w);
  }
  STSOLT(" ");
}

}  // namespace tna
