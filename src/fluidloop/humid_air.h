// The humid-air balance of the fluid-loop transients: the water vapour of
// AIRW nodes (humidity ratio w, relative humidity PHI) carried by links and
// sources and condensed on walls below the dew point, whose latent heat the
// walls receive. Writes w, PHI, VQ, FM and the condensation rates and heats.
#pragma once

#include <cstdint>
#include <string_view>

#include "fluidloop/fluid_conductance_sums.h"
#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The molar mass of water over that of dry air.
inline constexpr double kVapourMassRatio = 0.6221;

// The humid-air state of the fluid nodes (views of the global arrays) and the
// arrays a time loop lends the balance.
struct HumidAirBalance {
  FluidLoopNetwork net;
  Slice1<double> w;       // humidity ratio of each fluid node
  Slice1<double> PHI;     // relative humidity
  Slice1<double> FW;      // humidity ratio of the mass source's water content
  Slice1<double> sinks;   // water-vapour sink rate (mass per time out of the node)
  Slice1<double> VOL;     // volume
  Slice1<double> rates;   // condensation rate of each fluid node (NF)
  Slice1<double> heats;   // condensation heat of each thermal node (NT)
  Slice1<double> rho;     // fluid node densities (NF)
  Slice1<double> Vd;      // step volume change rates (NF)
  Slice1<double> x0, x;   // vapour mass fractions at the step start and now (NF)
  // The condensation rate of each fluid node that the condensation heats
  // stand for (CNDNSE's total, not blended), and the one that the heats the
  // thermal layer gives the walls over the current step stand for (NF each;
  // empty for the explicit balance, which tests neither).
  Slice1<double> carried, given;
  // The step-end temperatures of the thermal nodes (NT; FLTMTS: those of
  // the fluid sub-step; empty: none). Where given, a wall (status D, of any
  // capacitance) condenses at its step-end temperature, the one its step
  // gives it with the heat of this balance (ArithmeticWallHeats), not at the
  // one the step started from.
  Slice1<double> wall_end;
  // A step that cannot be shortened further (at DTMIN, or halved as often
  // as it may be) whose balance did not settle, or settled on a state the
  // step cannot give, is solved again at its length as a last resort: each
  // node's condensation taken at its new fraction (WVMCON, kOwnCondensation)
  // and its start half relaxed (xs). Set by the time loop for that take.
  bool last_resort = false;
  // The last resort's scratch: the vapour mass fractions the semi-implicit
  // balance takes at the step's start for what leaves each node and what its
  // downstream nodes receive from it (NF), and the saturation pressure of
  // each wall at the temperature it condenses at (NT).
  Slice1<double> xs;
  Slice1<double> wall_ps;
  // The last resort's: the vapour mass fraction at which each fluid node's
  // condensation is taken over the start half of the step (NF); not a
  // number where it is taken at the node's new fraction over the whole step
  // (WVMCON, CNDNSE).
  Slice1<double> xc;
  // The condensation rates the hydraulic layer took out of each fluid
  // node's mass for the step (NF; empty: not kept), and whether it is given
  // these instead of the rates of the balance before: set by the time loop
  // for a step kept as the last resort taken again with its own balance's
  // condensation (condensation_taken_apart).
  Slice1<double> taken;
  bool take_given_condensation = false;
};

// Whether thermal node n condenses at its step-end temperature and is solved
// with the heat of its own step's balance: status D, with h.wall_end given.
// Every wall is, whatever its capacitance: a wall held near its air's dew
// point, given the heat of the balance before, answers a step's heat with
// the opposite of the next whenever the condensation heat falls with its
// temperature faster than its capacitance over the step and its
// conductances hold it (at 0.2 bar by some 37 W/K on a wall joined by GL 3
// W/K, against C/dt + G), and no capacitance below which a threshold could
// switch it keeps it out of that.
bool wall_at_step_end(const HumidAirBalance& h, std::int32_t n);

// The conductance of thermal node n to its partners (GL and GF active, GR
// linearised at its temperature T; partners of status X or C passed over):
// how much heat it takes to move it by 1 K with its partners held; 0 where
// it is not finite.
double wall_conductance(const FluidLoopNetwork& net, std::int32_t n, double T, double STEFAN, double TABS);

// The balance over the global arrays with the time loop's arrays.
HumidAirBalance humid_air_balance(Slice1<double> rates, Slice1<double> heats, Slice1<double> rho, Slice1<double> Vd,
                                  Slice1<double> x0, Slice1<double> x);

// Whether a fluid name is humid air ("AIRW").
bool is_humid_air(const Text<24>& name);

// The humidity ratio 0.6221 pv / (P + PABS - pv) of AIRW fluid node n at
// pressure P and temperature T with relative humidity PHI, its vapour
// pressure pv = PHI (ps + PABS), ps the saturation pressure of water at T
// (model units). A PHI that is undefined, not finite or negative, or a
// vapour pressure that is not below the total pressure (air at that
// pressure cannot hold it), ends the run with a FATAL message of `routine`
// (numbers 6 to 8) naming the node and the values, the solution in MODULE
// first.
double humidity_ratio_from_phi(std::int32_t n, double P, double T, double PHI, double ps, double PABS,
                               std::string_view routine);

// HUMRSP: for every AIRW node, with ps the saturation pressure of water at
// T(i): mode not 0: w(i) := 0.6221 pv / (P + PABS - pv), pv = PHI (ps + PABS)
// (humidity_ratio_from_phi, which refuses a state no humid air can have);
// mode 0: PHI(i) := w (P + PABS) / ((w + 0.6221) (ps + PABS)). Node index of
// the property functions NT + i.
void HUMRSP(Slice1<double> P, Slice1<Text<24>> fluid, std::int32_t NF, std::int32_t NT, double PABS,
            std::int32_t mode, Slice1<double> T, Slice1<double> PHI, Slice1<double> w);

// HUMFSP: mode 0: x(i) := w / (w + 1) for every fluid node; otherwise w(i) :=
// x / (1 - x), 0 for x not above 0 and 1e15 for x of 1 or more.
void HUMFSP(std::int32_t NF, std::int32_t mode, Slice1<double> x, Slice1<double> w);

// SFMCON: for every AIRW node: mode 1: VQ := w; mode 2: VQ := w and FM :=
// FM - rate - sink, so that the hydraulic layer sees condensing and sinking
// vapour leave the node; any other mode puts FM back.
void SFMCON(Slice1<Text<24>> fluid, Slice1<double> rates, std::int32_t NF, std::int32_t mode, Slice1<double> w,
            Slice1<double> sinks, Slice1<double> FM, Slice1<double> VQ);

// WVMCON: the vapour mass fraction x of every fluid node after a step of dt
// from x0, carried in by the active links from their upstream nodes and by
// the mass sources, carried out with the outflow, less condensation and
// sinks; semi-implicit (Crank-Nicolson in x) when the flag is not 0. R nodes
// keep their fraction. An AIRW source whose FW is not valid ends the run
// first (check_humid_air_sources).
//
// As the last resort (h.last_resort, with h.xs) the semi-implicit balance
// takes each node's start half at h.xs, not at x0: a node whose air the step replaces more than twice (z
// = dt Out / m above 2) is taken there 1 - 2 / z of the way from x0 to the
// balance its start inflows (their own h.xs), source, sinks and condensation
// hold it at, to which it turns within the first moments of the step. Taken
// at x0 the start half would turn its departure from that balance round at
// every step, a swing hardly shrinking (the same as the fluid temperatures'
// over long steps), and leave it beyond what flows in. The node's outflow
// and what its downstream nodes receive from it take the same h.xs, so the
// balance keeps the vapour it carries; within z <= 2 nothing changes.
//
// Flag 2 (with h.wall_ps): each node's condensation is taken at its new
// fraction, the node's balance solved with it (its walls held at the
// temperatures CNDNSE takes), instead of at the rates of the pass before;
// with h.xc as well, half at its new fraction and half at the start the
// node's start half takes (h.xc(i), not a number where the start's would
// take out more than the node holds and receives), a node whose outflow
// and condensation replace its vapour more than twice starting where they
// carry out over the start half what it holds beyond the balance its start
// inflows hold it at (its other start terms as above).
// Where the condensation a fraction gives grows faster than the outflow can
// make up, passes at the rates before swing further and further and settle
// only on steps shorter than the time the condensation takes to change the
// node's vapour; a node's own balance with its condensation falling as its
// vapour falls has one solution at any step.
inline constexpr std::int32_t kOwnCondensation = 2;
void WVMCON(const HumidAirBalance& h, double dt, std::int32_t semi_implicit);

// CNDNSE: the condensation heats := 0; for every AIRW node, on every wall
// joined by a GL conductor that is colder than the node's dew point (its
// saturation pressure below the node's vapour pressure), a rate
// (pv - ps(wall)) GL / ((P + PABS) cp) and its latent heat into the wall;
// every wall at its step-end temperature where h.wall_end is given, else at
// its temperature T.
// Each node's rate := r^2 (its total) + (1 - r^2) (its rate before). As the
// last resort with h.xc, a node's total and its walls' heats are the means
// of those at its new state and at h.xc(i) where that is a number.
void CNDNSE(double r, const HumidAirBalance& h);

// How an iterated balance ended. Every end but kSettled means that the step
// is to be taken again shorter (or the run ended).
enum class HumidBalanceEnd {
  kSettled,         // the sum of x settled (or is zero) on a state the step can give
  kPassLimit,       // not settled within humid_air_pass_limit() passes
  kNotFinite,       // the sum of x is not finite
  kImpossibleState,  // settled, but a node holds a fraction the step cannot give
  kRescuedFraction,  // settled on a fraction below 0 ("0 or less becomes 0" rescued it)
  kBeyondVapour,     // the heats given to the walls condense more vapour than the air holds and receives
  kOutOfReach,       // damped passes closing in too slowly to settle within the pass limit
  kWallsApart,       // walls not brought to the condensation heat of their balance
  // As the last resort: the condensation the hydraulic layer took out of the
  // nodes' mass is not the one the balance condensed
  // (condensation_taken_apart), or an air node is left outside the
  // temperatures of the step it exchanges heat with.
  kCondensationApart,
  kOutOfRange
};
struct HumidBalanceResult {
  HumidBalanceEnd end = HumidBalanceEnd::kSettled;
  std::int32_t passes = 0;  // passes made
  // kImpossibleState and kRescuedFraction: the first such fluid node, its
  // vapour mass fraction and the most the step could give it (0 for a
  // fraction below 0). kBeyondVapour: the first such node, the vapour (kg)
  // the walls' heats condense from it over the step (x) and the vapour it
  // held and received (most).
  std::int32_t node = 0;
  double x = 0.0, most = 0.0;
  // kCondensationApart: the first node furthest apart, the rate the
  // hydraulic layer took out of it (x) and the one it condensed (most).
  // kOutOfRange: the node, its temperature (x) and the range (lo, hi).
  double lo = 0.0, hi = 0.0;
  // kOutOfReach: the passes the balance would need in all, at the pace it
  // closed in on its fixed point over its last passes.
  double needed = 0.0;
  bool settled() const { return end == HumidBalanceEnd::kSettled; }
};

// The first AIRW fluid node (not R) whose vapour mass fraction x after a
// semi-implicit balance of a step of dt is one the step cannot give it, 0
// when there is none. Only a node whose air the step replaces more than
// twice is tested (dt Out > 2 m0, Out the mass flowing out, m0 the node's
// mass less its volume growth): there the start fraction enters with a
// weight below 0 and the balance overshoots what enters. Its x is then
// impossible below 0 (beyond 1e-12 of the bound below), the rule "0 or less
// becomes 0" having to rescue it, or above the greatest of its start
// fraction, the fractions flowing in (start and new of each upstream node)
// and its mass source's FW / (FW + 1), beyond 1e-9 relative; a node with a
// vapour sink below 0 (vapour given to it) has no bound from above. Within
// dt Out <= 2 m0 the fraction stays between its start value and what enters
// (less what condenses), as the steps have always given it. As the last
// resort the bound from above is raised by the node's mass inflow over its
// outflow where that is above 1: the hydraulic layer took out of the node's
// mass the condensation of the balance before, and where the step condenses
// less the vapour that enters is spread over the lesser outflow. `most` :=
// the bound broken (0 for a fraction below 0).
std::int32_t impossible_vapour_fraction(const HumidAirBalance& h, double dt, double& most);

// The first AIRW fluid node (not R) from which the condensation heats given
// to the walls over a step of dt (h.given, the rates they stand for) take
// more vapour than the node held at the step's start and received over it
// (x0 m0 + dt In, In its vapour inflow from links and source), beyond 1e-9
// relative; 0 when there is none. `taken` and `held` := those two masses.
// The walls are given the latent heat of vapour the air lost, so heats that
// would condense more than the air has give heat no vapour could release.
std::int32_t condensation_beyond_vapour(const HumidAirBalance& h, double dt, double& taken, double& held);

// A settled balance of a step kept as the last resort condenses at its own
// new state, and the hydraulic layer, solved before it, took out of the node
// masses the condensation of the balance before (h.taken), for a long step
// far from it: at the start of a condensing channel (humid air at 0.2 bar
// meeting walls 27 K colder) some 4e-3 kg/s over a fixed step of 5 s, the
// condensation of the start state, tens of times what the step condensed;
// the air so lost from the nodes was made up by a flow back out of the
// outlet's reservoir of twelve times the inflow, whose vapour the walls
// then received.
// Whether a node's rate taken out differs from the one its balance condensed
// (h.carried) by more than kCondensationAgreement of the greater, more than
// RELXMA of the mass flowing into the node (the hydraulic layer's own
// tolerance) and more than 1e-5 of the vapour flowing in (the balance's):
// the first node furthest apart, 0 when none (R nodes are not judged); `taken` and `condensed` := its two
// rates. The balance's rates then go into h.taken, for the step to be taken
// again with them; the passes close in as the vapour the lesser inflow
// brings condenses, a fraction of the change per take.
inline constexpr double kCondensationAgreement = 1.0e-4;
std::int32_t condensation_taken_apart(const HumidAirBalance& h, double& taken, double& condensed);

// HMDIPT: the balance of one step of dt iterated: passes of VARIABLES1
// (SOLTYP "HUMID", left so), WVMCON semi-implicit, w from x and PHI from w at
// the fluid temperatures TF of the step's end, and CNDNSE blending by DAMPM,
// until the balance settles or the sum of x is zero, at most
// humid_air_pass_limit() passes. It settles when a pass changes the sum of x
// by at most 1e-5 relative and, for DAMPM below 1 (with h.carried there),
// when every node is within 1e-5 of its fixed point: a blended pass moves the
// condensation rates by DAMPM^2 of their distance to what the state gives,
// so a small change says little of how far a node still is; the distance a
// full (undamped) pass would move its vapour mass fraction, dt |total -
// rate| / m (m its mass), is judged instead, relative to its fraction (or
// to 1e-6 of the largest fraction, for a node nearly dry). So a damped
// balance settles where an undamped one does. Damped passes close in on the
// fixed point by a fraction of some DAMPM^2 per pass: where, at the pace of
// its last passes, a balance would need more passes than the limit, it ends
// at once (kOutOfReach, the passes it would need in `needed`): a shorter
// step would not close in faster. A settled
// balance counts as not settled when it leaves a node a fraction below 0
// (the rule "0 or less becomes 0" would rescue it: more vapour taken out than
// the node holds and receives), a fraction no step can give
// (impossible_vapour_fraction), or when the heats the walls were given over
// the step condense more vapour than a node had (condensation_beyond_vapour,
// when h.given is there). As the last resort (h.last_resort) each pass
// takes each node's condensation at its new fraction, with the start halves
// relaxed (WVMCON, kOwnCondensation), and blends no rates: so solved the
// passes close in at any step. When it ends other than settled it leaves w, PHI
// and the condensation rates and heats of its last pass, which the caller
// puts back with the rest of the step.
//
// The humidity ratio w is what the balance carries from step to step: PHI
// is taken at the temperatures the step ends with, which the next step
// starts from, so that the w the next step takes back from PHI is the same
// (to rounding). Air that warms or cools without condensing keeps its
// vapour; only condensation and the sinks take it out.
HumidBalanceResult HMDIPT(double DAMPM, double DTIMEU, const HumidAirBalance& h, Slice1<double> TF);

// HMDNTF: one explicit pass of the balance (SOLTYP "HUMID", VARIABLES1,
// CNDNSE without blending from the air's state at the step's start, then
// WVMCON with those rates, w from x and PHI from w at the step-end
// temperatures TF). With h.wall_end the walls condense at their step-end
// temperatures: the step's condensation heats and rates belong to the step
// itself, and the walls' heats and the vapour taken out agree step by step.
void HMDNTF(double DTIMEU, const HumidAirBalance& h, Slice1<double> TF);

// VQ := w for every AIRW node, so that the property functions see its
// humidity ratio.
void humidity_into_quality(const HumidAirBalance& h);

// The humid-air state a solution starts from, set by the frame after the
// step-start hydraulics and before any output at the start time: w from PHI
// at the pressures and temperatures the first step starts from, VQ := w. So
// the humidity ratio printed at the start is the one the steps carry on,
// and the PHI printed with it belongs to it.
void humid_air_start_state(Slice1<double> rates);

// The humid-air steps of a fluid-loop time loop, for models with humid air.
// At the loop's start, after the rates and heats are cleared: the
// condensation of the start state (no blending).
void humid_air_at_loop_start(const HumidAirBalance& h);
// Around the hydraulic solution: w from PHI and the vapour that condenses or
// sinks taken out of the mass sources before it, put back after it. With
// h.taken, the rates taken out are kept there; with
// h.take_given_condensation, they are those h.taken holds.
void humid_air_before_hydraulics(const HumidAirBalance& h);
void humid_air_after_hydraulics(const HumidAirBalance& h);
// Where the thermal layer takes the condensation heats into the walls' loads
// for a step: the rates they stand for become those given over the step
// (whole: a new thermal step), or the greater of those and the ones given
// so far (a further sub-step of FLTMTS's thermal step).
void humid_air_heats_given(const HumidAirBalance& h, bool whole);
// After the node kernel: the balance of the step of DTIMEU, iterated (FLTMTS,
// FLTNTS) or one explicit pass (FLTNTF), with PHI at the fluid step-end
// temperatures TF, then VQ := w. Returns how the iterated balance ended
// (HMDIPT; settled for the explicit pass); a step whose balance did not
// settle is to be taken again shorter, and its VQ is left as it was.
HumidBalanceResult humid_air_after_node_kernel(const HumidAirBalance& h, bool iterated, Slice1<double> TF);

// The walls of humid air (status D, whatever their capacitance; see
// wall_at_step_end) are solved with the condensation heat of the balance of
// their own step (FLTMTS: of their own fluid sub-step), the heat at the
// temperature the step gives them, not the heat of the balance before. Given
// that lagged heat, a wall that condensation holds near its node's dew point
// answers a step's heat with the opposite of the next (more heat, warmer, no
// condensation; none, cold, strong condensation) wherever the heat falls
// with the wall's temperature faster than its capacitance over the step and
// its conductances hold it: at low pressure, where a wall's condensation
// changes most with its temperature, it flips between two temperatures step
// after step. So the step's thermal layer (FLTMTS: the sub-step's pass over
// the nodes without capacitance and the walls, and its fluid kernel; FLTNTF:
// the explicit step) and balance are taken again, the walls given other
// heats, until every wall's heat and that of the balance agree. The
// balance's heat falls as a wall's given heat rises, so the difference
// (balance less given) falls through 0 once: each wall's heat is found by
// bracketing that zero (plain substitution until it is bracketed, then
// regula falsi with the Illinois halving). They agree when the difference,
// as a wall temperature (over the wall's conductance), is within RELXCA, or
// within the 1e-5 to which the balance settles, or when the bracket itself
// is that narrow.
class ArithmeticWallHeats {
 public:
  // Room for the model's nodes, taken once before the time loop; `on` is
  // false for a model without thermal or fluid nodes.
  void reserve(const HumidAirBalance& h);
  bool on() const { return on_; }
  // Before the step's thermal layer: the heats it is given (the balance
  // before's) and the humid-air state the balance starts from.
  void begin(const HumidAirBalance& h);
  enum class Verdict { kAgree, kAgain, kApart };
  // After a settled balance: kAgree when every such wall's given heat agrees
  // with the balance's; kAgain when the step is to be taken again (the next
  // heats set into h.heats, w, PHI and VQ put back as begin() kept them, the
  // blended condensation rates left where the balance ended); kApart when the walls have not agreed within kWallHeatPasses
  // passes.
  Verdict after_balance(const HumidAirBalance& h);
  // after_balance for a step's time loop: true when the step is to be taken
  // again; walls that have not agreed are recorded in the balance's end.
  bool take_again(const HumidAirBalance& h, HumidBalanceResult& end);
  std::int32_t passes() const { return pass_; }
  std::int32_t wall() const { return worst_; }
  static constexpr std::int32_t kWallHeatPasses = 60;

 private:
  bool on_ = false;
  std::int32_t pass_ = 0, worst_ = 0;
  Array1<std::uint8_t> arithmetic_;           // per thermal node: a wall at its step-end temperature, set by begin
  Array1<double> start_heats_, given_;        // per thermal node
  Array1<double> lo_G_, lo_r_, hi_G_, hi_r_;  // the bracket of each wall's heat
  Array1<std::int8_t> sides_;                 // bit 1 lo known, bit 2 hi known, bit 4/8 last side lo/hi
  Array1<double> w_, PHI_, VQ_;               // per fluid node
};

}  // namespace tna
