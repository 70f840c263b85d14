// The work space of one FGENFI run, as views: the arrays the driver carves
// from the dynamic core (in its order), the heap arrays of the time loop, and
// the step-control state carried from pass to pass. The driver, the time loop
// and the coupled iteration share it; it owns nothing.
#pragma once

#include <array>
#include <cstdint>

#include "fluidloop/envelope_solver.h"
#include "fluidloop/fgenfi_state_checks.h"
#include "fluidloop/link_bridges.h"
#include "fluidloop/link_friction.h"
#include "fluidloop/thermal_iteration.h"
#include "platform/array1.h"
#include "thermal/transient_frame.h"

namespace tna {

struct FgenfiWork {
  std::int32_t NT = 0, NF = 0, NM = 0;

  // Integer words: the time-event list, the envelope index, the link
  // solution flags.
  Slice1<std::int32_t> events;
  std::int32_t event_count = 0;
  EnvelopeIndex index;
  Slice1<std::int32_t> link_flag;
  std::int32_t NBLK = 0;
  std::int64_t ENV = 0;

  // Real words, per fluid node unless said.
  Slice1<double> DRDP, DRDH;     // density derivatives (pressure, enthalpy)
  Slice1<double> RHO0, RHO;      // density at the start of the step, now
  Slice1<double> M0;             // link flows at the start of the step
  Slice1<double> P0, PTRIAL;     // pressure at the start, trial pressure
  Slice1<double> H0, HTRIAL;     // enthalpy at the start, trial enthalpy
  Slice1<double> FLA0, FM0;      // flow area and mass source at the start
  Slice1<double> store;          // envelope store, ENV words
  Slice1<double> rhs;            // right-hand side by row
  Slice1<double> block_mass;     // NBLK words
  Slice1<double> LINKH0;         // link enthalpies at the start
  Slice1<double> TF0;            // fluid temperatures at the start
  Slice1<double> DRDP0, DRDH0;   // density derivatives at the start
  Slice1<double> VQ0;            // vapour qualities at the start
  Slice1<double> kp, k2, k1, k0; // link coefficients, NM words each
  Slice1<double> VOL0;           // volumes at the start
  Slice1<double> VDTE;           // effective volume change rates
  ThermalStepArrays thermal;     // T0, F0 and the three per-node arrays

  // Heap arrays of the time loop.
  StatusMasks masks;
  Slice1<double> FD0;            // hydraulic diameters at the start
  Slice1<double> VOLB;           // volumes at the start after the imposed change
  Slice1<double> flow_rounding;  // per link: its flow's change within rounding in the pass, else 0
  Slice1<double> HFLOOR, through;  // per node: the enthalpy change rounding leaves, the flow through it
  Slice1<double> slope_shortfall;  // per node: how far its density's rise falls short of DRDP (pressure rows)
  LinkBridges* bridges = nullptr;  // the links on no closed path, found in each pass that asks
  Slice1<double> link_target, node_carry;  // 2 NM and NF words of the mass-flow update's scratch
  Slice1<std::int32_t> node_group;         // NF words of the mass-flow update's scratch
  Slice1<double> group_rounding;           // NF words of the mass-flow update's scratch
  // Per link, in each attempt: the correction row of the friction factor
  // of end 1 and end 2 in the last pass (friction_correction_row), the row
  // each last left and how often each changed (6 words a link).
  Slice1<std::int32_t> friction_rows;
  // Per link end (2 words a link): the row of the state FCMOMK last read.
  Slice1<std::int32_t> friction_row;
  // Per link: the flow at which a jet into a plenum (or a link from an end
  // narrower than the other) that FCMOMK took below its choke would choke
  // (0 for any other link), and the links it is to
  // take choked (1) when it forms their coefficients again in the pass.
  Slice1<double> choked_flow;
  Slice1<std::int32_t> take_choked;
};

// What the time loop carries from pass to pass.
struct StepControl {
  std::int32_t converged = 1;    // the last attempt converged
  std::int32_t at_minimum = 0;   // the last attempt judged was at DTMIN
  std::int32_t halving = 0;      // a rejection limits the growth of the step
  std::int32_t unconverged_at_minimum = 0;  // steps accepted in a row at DTMIN without converging
  bool rejected_for_frlxca = false;  // the step under way was rejected with FRLXCA unmet
  std::int32_t impossible_node = 0;  // a fluid node whose trial state ended the attempt
  double impossible_pressure = 0.0;  // its trial pressure
  // Its trial enthalpy, where the pressure was above absolute zero but the
  // fluid has no state at the two (`no_state`).
  double impossible_enthalpy = 0.0;
  bool no_state = false;
  // The thermal passes of the attempt's last coupled pass ended at NLOOPT
  // beyond RELXCA.
  bool thermal_ran_out = false;
  IsentropeShortfall isentrope;     // the attempt's node furthest below its isentrope
  double rejected_isentrope_part = 0.0;  // that shortfall of the attempt rejected for it, else 0
  double halved_from = 0.0;  // the first attempt rejected since the last accepted step, else 0
  // The last attempt since the last accepted step that ran its passes out
  // (not one ended by an impossible state): what it missed.
  struct RanOut {
    bool flows = false, enthalpies = false;  // RELXMA, FRLXCA not met
    double RELXMC = 0.0, FRLXCC = 0.0;
    std::int32_t link = 0;                   // NRLXMC
    // The thermal passes of the last coupled pass ended at NLOOPT beyond
    // RELXCA: RELXCC and its node (NRLXCC).
    bool temperatures = false;
    double RELXCC = 0.0;
    std::int32_t node = 0;
  } ran_out;
  // The first attempt since the last accepted step that ended on a trial
  // state the fluid cannot have: its node, that pressure (and enthalpy,
  // where the fluid has no state there), its step.
  struct Impossible {
    std::int32_t node = 0;
    double pressure = 0.0, step = 0.0, enthalpy = 0.0;
    bool no_state = false;
  } impossible_since_accepted;
  // The link end of the last attempt whose friction factor's
  // correction row changed most often between passes, twice or more (there
  // and back): its link, its node, the two rows and the number of changes.
  struct FrictionJump {
    std::int32_t link = 0, node = 0, row_from = 0, row_to = 0, changes = 0;
  } friction_jump;
  // Steps in a row at DTMIN that did not converge, each with the same link
  // end's friction factor taken across its jump (friction_jump), and that end.
  std::int32_t jump_steps = 0, jump_link = 0, jump_node = 0;
  // The link ends whose flows are held at the jump of their friction
  // factor (the first hold_count); whether a hold was let go since the last
  // accepted step; accepted steps in a row held with the flows settled.
  static constexpr std::int32_t kMaxHolds = 8;
  std::array<FrictionHold, kMaxHolds> holds{};
  std::int32_t hold_count = 0;
  bool hold_released = false;
  std::int32_t held_settled_steps = 0;
  double fH = 0.5, fP = 0.5;     // relaxation factors of enthalpy, pressure
  double next_output = 0.0;      // when OUTPUTS is next due
  double regular_output = 0.0;   // the regular output time, on the OUTINT grid
  OutputGrid grid;
};

}  // namespace tna
