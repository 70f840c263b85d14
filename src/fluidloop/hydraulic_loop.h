// The hydraulic layer of the fluid-loop transients: passes of VARIABLES1,
// link momentum equations, the pressure matrix in FPNTRS's envelope, its
// solution, compliant volumes and new link flows until the flows settle.
// Rewrites fluid node pressures and geometry, link flows, RELXMC, NRLXMC.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "fluidloop/fluid_network.h"
#include "fluidloop/fluid_ordering.h"
#include "fluidloop/link_bridges.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// What the hydraulic solutions of one fluid-loop solution carry from pass to
// pass and, with one pass per step, from step to step: the relaxation of the
// link flows, the record of their last changes and the verdict on the last
// loop. A solution owns one, so every solution (and every parameter case)
// starts afresh; its words are taken at the first loop and kept, so that the
// passes allocate nothing.
//
// The relaxation: a link whose loss grows with its flow (a fitting loss,
// turbulent friction) is linearised as a M_new = dP with a proportional to
// |M|: unrelaxed, a pass maps M to about dP / (K M) and the next maps it
// back, a cycle of two that never settles. Such a cycle swings the link back
// by the same share of its last change pass after pass (all of it for a
// proportional loss, more for one that grows faster). When a link swings
// back by nearly all of its last change (kSwing) kSwings times in a row, by
// shares that agree within kSteady, the relaxation of every link is halved:
// at half of a proportional loss's swing such a map lands on its fixed
// point. Noise in the proposals (properties near a critical point, links
// that change mode from pass to pass) swings either way by shares that do
// not repeat: it is no cycle, and the loop takes the passes DAMPM alone gives
// it. Nor is the relaxation ever halved below kFloor of DAMPM.
//
// The verdict on a loop is taken on the flows' remaining distance from the
// flows the current network gives, not on their last change. A link that
// follows its momentum equation is within about its unrelaxed proposal's
// distance of them (between half of it and all of it for a loss growing
// with the flow up to its square): the relative change each pass records is
// that distance. A link in balance mode (its drop below MINDP) is grown by a
// share of its flow that has nothing to do with how far it is from its
// answer: its distance shows in its momentum residual, the drop across it G
// less the drop a M it carries at its flow. While |G| is MINDP or more the
// pass records |G - a M| / |G| as its relative change (a link that carries
// less than MINDP under a drop of MINDP or more is off by a fair share of its
// flow), so the loop meets RELXMA only when every link carries the drop
// across it; such a link off by more than kSettled is driven. That holds
// only for a link whose flow the pressures can move: one on a closed path
// of open links, the held-pressure nodes counting as one node (a pipe
// between two reservoirs, a branch beside another, a loop). A link on no
// such path (a feed line from a mass source to its outlet, a dead end)
// carries what continuity gives it, whatever the drop: its balance-mode
// pressures are those of the balance rows, which the balance flows' own
// sweeps do not see (they leave out what the nodes store), so its G can stay
// at MINDP or more pass after pass with its flow settled. Its distance is
// its continuity change, as the sweeps record it.
//
// A loop cut short of RELXMA has settled (the WARNING only) when no link is
// driven and its flows follow their answer: what its last pass leaves of
// each link's distance is within about one step's move of the answer, or
// the passes to come would move it by no more than kLag RELXMA. With many
// passes a step the answer's move is taken between the last proposals of
// the loop before (the step before) and of this one, and a loop whose
// distances stayed within kSettled over the last kWindow passes (noise,
// rounding) has settled too. A loop of one pass per step iterates from step
// to step while its network changes: its proposals differ from its flows by
// what the network moved since, and the answer's move is taken between its
// last two passes. A step whose given quantities (held pressures, node
// temperatures, sources, geometry, GP, pump curves, statuses) are those of
// the step before has an answer that moves only with what the passes solve
// for (a gas's densities with its pressures): no lag excuses it, and it is
// unsettled too where its relaxed flows leave a free node's continuity off
// by more than its links' flows can be within kLag RELXMA. With relaxation
// r a link whose proposal is off by D is left off by at most max(1 - r,
// |1 - 2 r| / 2) D; a loop lagging a network that moves its answer by d a
// step is off by D = d / r, and is left off by (1 - r) d / r, within d at
// r = 1/2 and above. How far the answer moved
// is taken from the last two proposals, less what the flow's own move
// explains of their change, at the least the link's loss law allows: a loop
// that closes on an answer that stands still (its proposal moving back by
// no more than its flow moved on, as when a flow halves down from a restart)
// shows none. A link is behind its answer by less than kLag of that move
// also where, for every loss law it may have, what the pass leaves of its
// distance at that law is within kLag of the answer's move at the same law
// (at r = 1/2 a fitting loss lands on its answer). It is unsettled when a
// link not within RELXMA is left off by more than kLag of that (unless it
// closes on its answer so fast that the passes to come would move it by no
// more than kLag RELXMA), a link is driven, a link's last three changes
// still swing to and fro, the last by more than kSettled of its flow (a
// cycle the halving has not broken, riding on whatever drift the network
// gives it), or a flow is not a number.
class HydraulicLoopState {
 public:
  // Starts the relaxation of NL links at DAMPM.
  void start(std::int32_t NL, double DAMPM);

  double factor = 1.0;           // DAMPM, halved at each cycle of two
  double earlier_factor = 1.0;   // the factor of the pass before
  double lowest = 1.0;           // kFloor of DAMPM
  Array1<double> change;         // NL: the change of the link's flow in the last pass
  Array1<double> earlier;        // NL: its change in the pass before
  Array1<double> earliest;       // NL: and in the pass before that
  Array1<double> share;          // NL: the share of its last change the link's last swing took back
  Array1<std::int32_t> swings;   // NL: passes in a row that swung it back nearly all the way
  Array1<double> slope;          // NL: the link's linearised loss a of the last pass (drop a M)
  Array1<double> proposal;       // NL: the flow the last pass proposed (a momentum link's; else its flow)
  Array1<double> earlier_proposal;  // NL: and the pass before
  // NL: passes in a row (at most 2) whose proposal was the momentum
  // equation's; minus the passes in a row (at most 2) in balance mode.
  Array1<std::int32_t> proposed;
  double recent[4] = {0.0, 0.0, 0.0, 0.0};  // the largest relative changes of the last kWindow passes
  std::int32_t next = 0;         // the word of `recent` the next pass writes
  std::int32_t filled = 0;       // the words of `recent` written since start
  bool driven = false;           // the last pass found a balance link driven (off by more than kSettled)
  double rounded = 0.0;          // the last pass's largest relative change within the rounding of its link's equation
  // The links on no closed path of the open links (their bridges), found
  // afresh in each pass that needs them.
  LinkBridges bridges;
  bool carried = false;          // one pass per step: the words run on from step to step
  // Many passes a step: the last proposal of the loop before (the step
  // before) and the flow its pass began with, which tell how far the answer
  // moved since; kept from loop to loop.
  Array1<double> answer, answer_flow;
  bool answered = false;
  // One pass per step, a momentum link whose solved flow leaps past tenfold
  // its flow is linearised again at its loss law's answer through the two
  // and the pressures solved again (FLTNTF's, whose steps the flows of a
  // single pass set: a wild pass from near rest would hold them at a
  // millionth of the plan while the relaxation halved it down); a flow
  // swinging back by kSlowSwing or more three steps in a row halves the
  // relaxation too.
  bool limit_leaps = false;
  Array1<double> pass_flow;      // NL: the flows a pass began with, while leaping links are linearised again
  // One pass per step: the quantities the network is given (held
  // pressures, node temperatures and qualities, sources, geometry, link GP
  // and pump curves, statuses, gravity) as the last step's pass saw them,
  // and how many of them its pass found changed since the step before (-1:
  // no step before to compare with since the loop started).
  Array1<double> given;
  bool given_kept = false;
  std::int32_t given_changes = -1;
  bool unsettled = false;        // the verdict on the last loop

  static constexpr double kSwing = 0.9;
  static constexpr double kSteady = 0.1;
  static constexpr std::int32_t kSwings = 3;
  static constexpr double kFloor = 0.125;
  static constexpr std::int32_t kWindow = 4;
  static constexpr double kSettled = 1.0e-4;
  static constexpr double kLag = 1.5;
};

// What the caller lends the hydraulic solution besides its work space.
struct HydraulicArrays {
  FluidOrdering ordering;
  std::int64_t E = 0;             // envelope length
  Slice1<std::int32_t> modes;     // NL: 1 momentum equation, 0 closed, -1 balance flow
  Slice1<double> density;         // NF, written
  Slice1<double> viscosity;       // NF, written
  Slice1<double> volume_rates;    // NF, read and increased by the compliant volume change
  HydraulicLoopState* state = nullptr;  // the solution's, required
};

// The word offsets FHDYAR carves: each sub-array's first word is the word
// after its offset in gar_dynamiccorereal.
struct HydraulicOffsets {
  std::int64_t matrix = 0, pressures = 0, offsets = 0, coefficients = 0, rhs = 0;
};

// The hydraulic work space as views of the real dynamic core.
struct HydraulicWorkSpace {
  Slice1<double> matrix;        // E words, zero between passes
  Slice1<double> pressures;     // NF, by fluid node: the solved pressures
  Slice1<double> offsets;       // NL: flow at zero pressure difference
  Slice1<double> coefficients;  // NL: flow per unit P(end 1) - P(end 2)
  Slice1<double> rhs;           // NF, by position
};

// Carves the work space from the real dynamic core at next_free (advanced by
// E + 2 NF + 2 NL); saved := next_free before carving. Not compared with the
// store size: the caller has done so.
void FHDYAR(std::int32_t NL, std::int32_t NF, std::int64_t E, std::int32_t& next_free, HydraulicOffsets& offsets,
            std::int32_t& saved);
HydraulicWorkSpace hydraulic_work_space(const HydraulicOffsets& offsets, std::int32_t NF, std::int32_t NL,
                                        std::int64_t E);

// The hydraulic solution: properties at the current state, then the pass
// loop. volume_flag 1 adds the compliant volume change over `step` to the
// volume rates and makes at least two passes. converged := RELXMC < RELXMA;
// passes := the passes made; failure := 1 after a zero pivot (which ends the
// run), else 0. NT gives the property functions their node indices.
void FLHYSL(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& converged, std::int32_t& passes, std::int32_t& failure);

// The pass loop of FLHYSL.
void FLHYAS(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& passes, std::int32_t& failure);

// One pass's link coefficients, offsets and modes, assembled with the node
// rows into the matrix and right-hand side.
void FLHYCF(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t volume_flag);

// The momentum-flux terms of link j of the fluid loop `net` between e1 and
// e2 (flow areas A1, A2, densities rho1, rho2) for its current flow.
struct MomentumFlux {
  double phi1 = 0.0, psi1 = 0.0, phi2 = 0.0, psi2 = 0.0;
};
MomentumFlux SFMOFL(const FluidNetwork& net, std::int32_t j, std::int32_t e1, std::int32_t e2, double A1, double A2,
                    double rho1, double rho2);

// Adds link j (coefficient k, offset o, its mode) to the matrix and
// right-hand side; J and R ends hold their pressures.
void FAMATY(const FluidNetwork& net, const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t j, double k,
            double o, std::int32_t mode);

// Factorises and solves the pressure matrix; the solution goes into
// `solved` by fluid node. On a zero pivot failing_node := the fluid node of
// its row and routine := "FHSFCT" or "FHSSUB" (solved untouched); else
// failing_node := 0. The matrix is zero afterwards in every case.
void FHSKSV(const FluidOrdering& ordering, std::int32_t NF, std::int64_t E, Slice1<double> matrix,
            Slice1<double> rhs, Slice1<double> solved, std::int32_t& failing_node, std::string& routine);

// New link flows from the solved pressures now in P, each moved the loop's
// relaxation of the way: DAMPM, halved for the rest of the loop (not below
// DAMPM / 8) whenever a link's flow swings back by nearly all of its last
// change three passes in a row, by shares that repeat. RELXMC and NRLXMC :=
// the largest relative change and its link.
void FLMSFL(const HydraulicArrays& a, const HydraulicWorkSpace& w);

// The FAILURE (number 10 of `routine`) that closes a fluid-loop transient
// in `steps` of whose time steps the hydraulic loop ended with unsettled
// flows; nothing when there were none. The flows of those steps are those
// of their last pass. With one pass per step only a run whose last loop
// left its flows unsettled, or whose outputs printed unsettled flows
// (`printed` steps), gets it.
void report_unsettled_hydraulics(std::string_view driver, std::string_view routine, std::int64_t steps,
                                 std::int64_t printed, const HydraulicLoopState& state);

// The zero-pivot message: MODULE, the failing routine, the submodel name
// and user number of the failing fluid node; 170 characters.
std::string hydraulic_zero_pivot_text(std::string_view routine, std::int32_t node);

}  // namespace tna
