// FLSITM: the thermal steps of FLTMTS and their fluid sub-steps (hydraulics,
// fluid properties, the fluid kernel and FMTIME), and the exceedance report.
// Its work arrays are borrowed from the real dynamic core and given back; it
// leaves the model's temperatures, pressures and flows of the last accepted
// sub-step, SUMFLL and SUMTHL of that sub-step, and the frame's failure
// indicator.
#include "fluidloop/fltmts_time_loop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fltmts_kernels.h"
#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/fluid_conductance_sums.h"
#include "fluidloop/fluid_node_properties.h"
#include "fluidloop/humid_air.h"
#include "fluidloop/hydraulic_loop.h"
#include "fluidloop/pass_limits.h"
#include "fluidloop/step_loop_work.h"
#include "fluidloop/step_start_limits.h"
#include "fluidloop/tied_thermal_nodes.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/array1.h"
#include "run/model_program.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "thermal/joint_balance.h"
#include "thermal/joint_step.h"

namespace tna {
namespace {

// The loop's work arrays, in the order they are taken from the real dynamic
// core.
struct LoopArrays {
  NodeTemperatureWork nodes;
  Slice1<double> viscosity;
  HydraulicArrays hydraulic;
  HydraulicWorkSpace hydraulic_space;
  Slice1<double> quality;
  Slice1<double> humid_start, humid_new;  // vapour mass fractions of the humid-air balance
};

Slice1<double> zeroed(CoreLoan& loan, std::int64_t words) {
  Slice1<double> a = loan.real_slice(loan.take_real(words), words);
  for (std::int64_t k = 1; k <= words; ++k) a(k) = 0.0;
  return a;
}

void copy(Slice1<double> from, std::int32_t n, Slice1<double> to) {
  std::int32_t status = 0;
  SCOPYD(from, n, status, to);
}

LoopArrays take_arrays(CoreLoan& loan, const FluidLoopWork& work, bool hydraulics) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  LoopArrays a;
  NodeTemperatureWork& w = a.nodes;
  w.Tstart = zeroed(loan, NT);
  w.Qexplicit = zeroed(loan, NT);
  w.Tsub = zeroed(loan, NT);
  w.Tend = zeroed(loan, NT);
  w.condensation = work.condensation_heats;
  FluidStepState& f = w.fluid;
  f.cp = zeroed(loan, NF);
  f.rho = zeroed(loan, NF);
  a.viscosity = zeroed(loan, NF);
  f.Qexplicit = zeroed(loan, NF);
  f.Tstart = zeroed(loan, NF);
  f.Tend = zeroed(loan, NF);
  f.Vd = zeroed(loan, NF);
  w.lag.length = work.history_length;
  if (work.history_length > 1) {
    w.lag.history = zeroed(loan, static_cast<std::int64_t>(NF + 1) * work.history_length);
  }
  if (hydraulics) {
    a.hydraulic = {work.arrays.ordering, work.arrays.E, work.arrays.modes, f.rho, a.viscosity, f.Vd,
                   work.arrays.hydraulics};
    HydraulicOffsets offsets;
    std::int32_t saved = 0;
    FHDYAR(NL, NF, work.arrays.E, FLAGS.NextFreeRealCore, offsets, saved);
    a.hydraulic_space = hydraulic_work_space(offsets, NF, NL, work.arrays.E);
    for (std::int64_t k = 1; k <= work.arrays.E; ++k) a.hydraulic_space.matrix(k) = 0.0;
  }
  a.quality = zeroed(loan, NF);
  if (hydraulics || work.humid_air != 0) {
    a.humid_start = zeroed(loan, NF);
    a.humid_new = zeroed(loan, NF);
  }
  return a;
}

void variables1() {
  STSOLT("");
  V10001();
}

void refresh_enthalpies(Slice1<double> quality) {
  SNFE(gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), FLAGS.NumFluidNodes, FLAGS.NumThermalNodes,
       gar_fluidnodetemps.all(), gar_fluidnodespecenthalpies.all(), quality);
  stop_at_saturation(quality);
}

void refresh_specific_heats_and_densities(const FluidStepState& f) {
  SCPRHO(FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, f.rho, f.cp, gar_fluidnodepressures.all(),
         gar_fluidnodefluidtypes.all(), gar_fluidnodevapourqualities.all(), gar_fluidnodetemps.all());
}

// The hydraulic layer of a sub-step of DTIMEU: the imposed volume changes,
// pressures and flows, then the properties at the new state, the link
// conductances and the Courant limit. Returns the hydraulic converged flag.
std::int32_t hydraulic_sub_step(const LoopArrays& a, FluidLoopWork& work, const HumidAirBalance* humid) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  const FluidStepState& f = a.nodes.fluid;
  if (humid != nullptr) humid_air_before_hydraulics(*humid);
  CVOLST(NF, NF, GLOR.DTIMEU, gar_fluidnodevolumechangerates.all(), gar_fluidnodevolumecontrolflags.all(),
         gar_fluidnodehydraulicdiameters.all(), gar_fluidnodelengths.all(), gar_fluidnodeflowareas.all(),
         gar_fluidnodevolumes.all(), f.Vd);
  std::int32_t converged = 0, passes = 0;
  FLHYSL(a.hydraulic, a.hydraulic_space, NT, 1, GLOR.DTIMEU, converged, passes, work.failure);
  GLOI.SUMFLL = passes;
  if (humid != nullptr) humid_air_after_hydraulics(*humid);
  refresh_specific_heats_and_densities(f);
  refresh_enthalpies(a.quality);
  variables1();
  SGMCIM(f.cp);
  SGCOIM(f.rho, GLOR.MINFLO, GLOR.DTCOUR);
  return converged;
}

// The nodes a sub-step solves besides its fluid: those without capacitance
// (FSTARH's one pass) and, with humid air, the walls of humid air stepped
// with it. A wall with capacitance is stepped implicitly over the sub-step
// from its temperature at the sub-step's start (w.Tstart) with its partners
// held at their sub-step temperatures (Tsub, the fluid sub-step start), so
// that it condenses at, and takes the heat of, its own sub-step's balance,
// as a wall without capacitance does: the thermal step interpolated it with
// the heat of the balance before, to which a wall near its air's dew point
// answers with the opposite of the next. A wall is stepped so where its
// conductances outweigh its capacitance over the sub-step (C below DTIMEU
// times its conductance: it keeps too little of its heat from sub-step to
// sub-step to follow the thermal step's line), and where it condenses or
// may: it has been given a condensation heat, or the vapour pressure of its
// air lies above the saturation pressure at its temperature at the
// sub-step's start or at the end of the thermal step's line, or it was
// stepped in an earlier take of the same sub-step. Any other wall has no
// heat to take and follows the thermal step's line, as every node with
// capacitance does in a model without humid air.
//
// Where such nodes are joined to each other (a node without capacitance to
// another, or a stepped wall to another stepped wall or to a node without
// capacitance, and on through those), one pass over them leaves each at
// the balance of neighbours that have not yet moved: a chain of walls
// without capacitance tied to each other far more strongly than to their air
// and sink then closes on its balance by a part in a hundred a sub-step, and
// printed its walls kelvins off it. A stepped wall would take a neighbour's
// value from the thermal step's line (Crank-Nicolson over a step that may be
// many times the wall's time constant, so far outside the range of what
// drives it). Each such group is solved together instead, as the thermal
// transients solve their nodes without capacitance: its stepped walls start
// from their sub-step-start temperatures, and Gauss-Seidel sweeps, judged
// by the group's joint correction (a Newton step on all its balances, every
// other node held; for linear conductors the remaining error itself) and
// taking that correction where they close slowly, go on until it is within
// RELXCA, at most NLOOPT passes. A sub-step left further off counts towards
// "RELXCA exceeded".
class SubStepWalls {
 public:
  // Room for the model's nodes and, with humid air, the marks of the walls
  // of humid air.
  void reserve(const FluidLoopNetwork& net, bool humid);
  bool on() const { return on_; }
  // Before FSTARH's pass: chooses the walls stepped with the sub-step (h:
  // the humid-air balance, null without humid air; first: the first take of
  // a sub-step) and the groups solved together, whose stepped walls start
  // from w.Tstart.
  void choose(const HumidAirBalance* h, const FluidLoopNetwork& net, NodeTemperatureWork& w, bool first);
  // After FSTARH's pass: steps the chosen walls and solves the groups.
  // Returns false where a group was left beyond RELXCA of its balance.
  bool solve(const FluidLoopNetwork& net, NodeTemperatureWork& w);

 private:
  bool on_ = false;
  bool humid_ = false;
  Array1<std::int8_t> wall_;     // 1: a wall of humid air
  Array1<std::int8_t> stepped_;  // 1: stepped with the sub-step (kept through its takes)
  Array1<std::int8_t> joined_;   // 1: in a group solved together
  Array1<std::int32_t> queue_;   // the nodes of the groups, each group in the order its joins reach them
  Array1<double> pv_;            // the largest vapour pressure of a wall's humid air
  Array1<double> all_;           // thermal sub-step temperatures, then the fluid sub-step start
  JointStep joint_;              // the groups' block
  std::int32_t joined_count_ = 0;
};

void SubStepWalls::reserve(const FluidLoopNetwork& net, bool humid) {
  const ThermalNetwork& th = net.thermal;
  on_ = th.N > 0;
  humid_ = humid;
  if (!on_) return;
  wall_.allocate(th.N);
  stepped_.allocate(th.N);
  joined_.allocate(th.N);
  queue_.allocate(th.N);
  pv_.allocate(th.N);
  all_.allocate(std::int64_t{th.N} + net.NF);
  for (std::int32_t n = 1; n <= th.N; ++n) {
    wall_(n) = 0;
    stepped_(n) = 0;
    joined_(n) = 0;
  }
  joined_count_ = 0;
  if (!humid) return;
  LoopGuard guard("FLSITM");
  for (std::int32_t i = 1; i <= net.NF; ++i) {
    if (!is_humid_air(net.fluid(i))) continue;
    for_each_fluid_entry(net, i, [&](std::int32_t section, std::int32_t, std::int32_t wall) {
      guard.tick();
      if (section == 2 && wall >= 1 && wall <= th.N) wall_(wall) = 1;
    });
  }
}

void SubStepWalls::choose(const HumidAirBalance* h, const FluidLoopNetwork& net, NodeTemperatureWork& w,
                          bool first) {
  if (!on_) return;
  const ThermalNetwork& th = net.thermal;
  const double dt = GLOR.DTIMEU, PABS = GLOR.PABS;
  const double STEFAN = std::isfinite(GLOR.STEFAN) ? GLOR.STEFAN : 0.0;
  const double TABS = std::isfinite(GLOR.TABS) ? GLOR.TABS : 0.0;
  LoopGuard guard("FLSITM");
  if (h != nullptr) {
    const std::int32_t water = FTYPEI("WATER");
    // The vapour pressure of each wall's humid air (the largest of its nodes).
    for (std::int32_t n = 1; n <= th.N; ++n) pv_(n) = 0.0;
    for (std::int32_t i = 1; i <= net.NF; ++i) {
      if (!is_humid_air(net.fluid(i)) || !(h->w(i) > 0.0)) continue;
      const double P = net.P(i) + PABS;
      const double pv = h->w(i) * P / (h->w(i) + kVapourMassRatio) - PABS;
      for_each_fluid_entry(net, i, [&](std::int32_t section, std::int32_t, std::int32_t wall) {
        guard.tick();
        if (section == 2 && wall >= 1 && wall <= th.N && pv > pv_(wall)) pv_(wall) = pv;
      });
    }
    for (std::int32_t n = 1; n <= th.N; ++n) {
      guard.tick();
      if (first) stepped_(n) = 0;
      if (wall_(n) == 0 || !th.has_status(n, 'D') || SMINRL(th.C(n)) || !(dt > 0.0)) continue;
      if (stepped_(n) != 0) continue;
      bool step = h->heats(n) > 0.0 || std::fabs(th.C(n)) < dt * wall_conductance(net, n, net.T(n), STEFAN, TABS);
      if (!step && pv_(n) > 0.0) {
        const double coldest = std::fmin(w.Tstart(n), w.Tsub(n));
        step = pv_(n) > XPRESS(coldest, water, n);
      }
      stepped_(n) = step ? 1 : 0;
    }
  }
  // The groups: from every node the sub-step solves (a stepped wall or one
  // without capacitance) joined to another such node, all such nodes
  // reached through such joins.
  auto solved = [&](std::int32_t p) {
    return p >= 1 && p <= th.N && (stepped_(p) != 0 || SMINRL(th.C(p))) && th.has_status(p, 'D');
  };
  auto for_each_partner = [&](std::int32_t n, auto&& f) {
    for_each_thermal_entry(*net.thermal_entries, th.status, th.N, n,
                           [&](std::int32_t, std::int32_t, std::int32_t p) { f(p); });
  };
  // Only the nodes of the last groups are marked.
  for (std::int32_t k = 1; k <= joined_count_; ++k) joined_(queue_(k)) = 0;
  joined_count_ = 0;
  std::int32_t count = 0;
  for (std::int32_t n = 1; n <= th.N; ++n) {
    if (joined_(n) != 0 || !solved(n)) continue;
    bool joins = false;
    for_each_partner(n, [&](std::int32_t p) { joins = joins || (p != n && solved(p)); });
    if (!joins) continue;
    joined_(n) = 1;
    queue_(++count) = n;
    for (std::int32_t k = count; k <= count; ++k) {
      guard.tick();
      for_each_partner(queue_(k), [&](std::int32_t p) {
        if (solved(p) && joined_(p) == 0) {
          joined_(p) = 1;
          queue_(++count) = p;
        }
      });
    }
  }
  joined_count_ = count;
  // The groups' stepped walls start from where the sub-step starts them.
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::int32_t n = queue_(k);
    if (stepped_(n) != 0) w.Tsub(n) = w.Tstart(n);
  }
}

// Solves thermal node i in T with its partners held at their temperatures
// in T (thermal) and TF (fluid); a node with capacitance implicitly over the
// sub-step from Tstart. Returns its change.
double solve_node(const FluidLoopNetwork& net, Slice1<double> T, Slice1<double> TF, Slice1<double> Tstart,
                  std::int32_t i) {
  const ThermalNetwork& th = net.thermal;
  const double TABS = GLOR.TABS, dt = GLOR.DTIMEU;
  NodeSums s;
  SFGSUM(net, 0, i, T, TF, GLOR.STEFAN, TABS, s);
  if (!SMINRL(th.C(i))) {
    // The capacitance over the sub-step acts as a conductance to the
    // node's start temperature.
    const double k = th.C(i) / dt;
    s.G += k;
    s.GTabs += k * (Tstart(i) + TABS);
  }
  const double before = T(i);
  // Linear conductors settle in one pass; radiation in a few Newton steps.
  for (std::int32_t pass = 0; pass < 50; ++pass) {
    const double d = arithmetic_change(s, th.heat_load(i), T(i) + TABS);
    T(i) += d;
    if (!(std::fabs(d) > 1.0e-12 * std::fmax(1.0, std::fabs(T(i) + TABS)))) break;
  }
  temperature_check(T(i), i, "FSTARH", false);
  return std::fabs(T(i) - before);
}

bool SubStepWalls::solve(const FluidLoopNetwork& net, NodeTemperatureWork& w) {
  if (!on_ || !(GLOR.DTIMEU > 0.0)) return true;
  const ThermalNetwork& th = net.thermal;
  const std::int32_t NT = th.N;
  if (humid_) {
    for (std::int32_t i = 1; i <= NT; ++i) {
      if (stepped_(i) != 0) solve_node(net, w.Tsub, w.fluid.Tstart, w.Tstart, i);
    }
  }
  if (joined_count_ == 0) return true;
  // The groups are solved in one array of the thermal sub-step temperatures
  // followed by the fluid sub-step start, so that the block reads a fluid
  // partner (internal index NT + its number) where the sums do.
  for (std::int32_t i = 1; i <= NT; ++i) all_(i) = w.Tsub(i);
  for (std::int32_t k = 1; k <= net.NF; ++k) all_(NT + k) = w.fluid.Tstart(k);
  const Slice1<double> T = all_.all();
  const Slice1<double> Tsub = T.slice(1, NT), TF = T.slice(std::int64_t{NT} + 1, net.NF);
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  ArithmeticBlock& block = joint_.block_for(th, [&](std::int32_t i) { return joined_(i) != 0; });
  // A stepped wall's row holds it by C / DTIMEU to its sub-step start, as
  // solve_node does; the others hold no capacitance.
  for (std::int32_t k = 1; k <= joined_count_; ++k) {
    const std::int32_t i = queue_(k);
    if (stepped_(i) != 0) {
      block.hold_to(i, th.C(i) / GLOR.DTIMEU, w.Tstart(i));
    } else {
      block.hold_to(i, 0.0, 0.0);
    }
  }
  LoopGuard guard("FLSITM");
  const auto sweep = [&] {
    GLOR.RELXCC = 0.0;
    for (std::int32_t k = 1; k <= joined_count_; ++k) {
      guard.tick();
      const std::int32_t i = queue_(k);
      const double d = solve_node(net, Tsub, TF, w.Tstart, i);
      if (!(d <= GLOR.RELXCC)) {
        GLOR.RELXCC = d;
        GLOI.NRLXCC = i;
      }
    }
  };
  const auto load = [&](std::int32_t i) { return th.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) {
    guard.tick();
    for_each_thermal_link(net, i, f);
  };
  // The passes count in LOOPCT there; FLTMTS leaves it as it was.
  const std::int32_t loopct = GLOI.LOOPCT;
  const bool settled = balance_arithmetic_nodes(&block, std::max<std::int64_t>(thermal_pass_limit(), 1), sweep, T,
                                                TABS, STEFAN, load, links,
                                                joint_balance_ceiling(T, NT + net.NF, TABS), GLOR.RELXCA);
  GLOI.LOOPCT = loopct;
  // Then to their balance to the rounding of it: the next thermal step takes
  // its start flows from this state, and a chain of sensors left a part of
  // RELXCA off its balance at 1e8 W/K carries a thousand watts into the
  // cell it hangs on (a cell of 1 J/K ran to 73 K off its answer so).
  if (settled) {
    settle_to_rounding(block, T, TABS, STEFAN, load, links, [](std::int32_t) {},
                       joint_balance_ceiling(T, NT + net.NF, TABS), GLOR.RELXCA);
  }
  for (std::int32_t k = 1; k <= joined_count_; ++k) {
    const std::int32_t i = queue_(k);
    temperature_check(Tsub(i), i, "FSTARH", false);
    w.Tsub(i) = Tsub(i);
  }
  return settled;
}

// The pass that sets the nodes without capacitance of a sub-step (in Tsub,
// from their partners there and the fluid sub-step start), the groups of
// such nodes joined to each other solved together, and with humid air the
// walls stepped with the sub-step (SubStepWalls): their loads hold the
// condensation heats, as in FLTNMT. Returns false where a group was left
// beyond RELXCA of its balance.
bool set_arithmetic_nodes(const FluidLoopNetwork& net, NodeTemperatureWork& w, const HumidAirBalance* humid,
                          SubStepWalls& walls, bool first) {
  std::int32_t status = 0;
  const std::int32_t NT = net.NT();
  AADDR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  walls.choose(humid, net, w, first);
  FSTARH(net, w.Tsub, w.fluid.Tstart);
  const bool settled = walls.solve(net, w);
  ASUBR2(net.thermal.QR, w.condensation, NT, net.thermal.QR, status);
  return settled;
}

// The thermal step from TIMEO to the end of the planned sub-step.
void thermal_step_to_sub_step() {
  GLOR.TIMEOT = GLOR.TIMEO;
  GLOR.TIMENT = GLOR.TIMEN;
  GLOR.DTIMUT = GLOR.TIMENT - GLOR.TIMEOT;
}

}  // namespace

void FLSITM(TransientFrame& frame, FluidLoopWork& work) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes, NL = FLAGS.NumMassFlowLinks;
  const bool hydraulics = NF > 0 && NL > 0;
  work.failure = 0;
  GLOR.FCSGMN = SRLMAX();

  CoreLoan loan;
  LoopArrays a = take_arrays(loan, work, hydraulics);
  NodeTemperatureWork& w = a.nodes;
  const FluidLoopNetwork net = fluid_loop_network();
  TiedThermalNodes tied;
  tied.reserve(net.NT(), net.NF);
  w.tied = &tied;
  copy(gar_thermalnodetemps.all(), NT, w.Tstart);
  copy(gar_thermalnodetemps.all(), NT, w.Tsub);
  copy(gar_fluidnodetemps.all(), NF, w.fluid.Tstart);
  copy(gar_fluidnodetemps.all(), NF, w.fluid.Tend);
  for (std::int32_t k = 1; k <= NF; ++k) work.condensation_rates(k) = 0.0;
  for (std::int32_t k = 1; k <= NT; ++k) work.condensation_heats(k) = 0.0;
  Array1<double> flows;
  if (NF > 0) {
    flows.allocate(NF);
    w.fluid.Tflows = flows.all();
  }
  HumidAirBalance balance;
  const HumidAirBalance* humid = nullptr;
  Array1<double> carried, given, starts, saturation, taken, condensing;
  ArithmeticWallHeats walls;
  if (work.humid_air != 0) {
    balance = humid_air_balance(work.condensation_rates, work.condensation_heats, w.fluid.rho, w.fluid.Vd,
                                a.humid_start, a.humid_new);
    carried.allocate(NF);
    given.allocate(NF);
    balance.carried = carried.all();
    balance.given = given.all();
    starts.allocate(NF);
    saturation.allocate(NT);
    taken.allocate(NF);
    condensing.allocate(NF);
    balance.xs = starts.all();
    balance.xc = condensing.all();
    balance.wall_ps = saturation.all();
    balance.taken = taken.all();
    humid = &balance;
    humid_air_at_loop_start(balance);
    // From here on the walls condense at the temperatures each sub-step
    // gives them.
    balance.wall_end = w.Tsub;
    walls.reserve(balance);
  }
  // Per thermal node, the sub-step temperature before the pass that sets the
  // nodes without capacitance: a take again of the sub-step starts there.
  Array1<double> before_arithmetic;
  if (walls.on()) before_arithmetic.allocate(NT);
  // The walls of humid-air nodes stepped with each sub-step, and the
  // groups of nodes each sub-step solves together.
  SubStepWalls sub_step_walls;
  sub_step_walls.reserve(net, humid != nullptr);

  HydraulicStepStart step_start;
  step_start.reserve(hydraulics, humid, &w.lag);
  const StepTemperatures temps{w.Tstart, w.Tsub, w.Tend, w.fluid.Tstart, w.fluid.Tend};
  FluidExceedances counts;
  counts.hydraulics = work.arrays.hydraulics;
  counts.supersonic.density = w.fluid.rho;
  std::int64_t steps = 1;
  std::int32_t thermal_passes = 0, fluid_passes = 0;
  std::int32_t complete = 1, accepted = 0;
  HumidRetakes retakes;
  double largest_change = 0.0;
  LoopGuard thermal_steps("FLSITM"), sub_steps("FLSITM");
  for (;;) {
    thermal_steps.tick();
    // The thermal step TIMEOT to TIMENT; again after its first sub-step was
    // rejected.
    GLOI.SUMFLL = 0;
    GLOI.SUMTHL = 0;
    thermal_passes = 0;
    // A sub-step whose humid-air balance does not settle is thrown away with
    // the messages it gave (the first one of a thermal step with those of
    // the thermal step, computed again): they are held until it is closed.
    if (humid != nullptr) {
      hold_messages();
      humid_air_heats_given(*humid, true);
    }
    // RELXCA speaks of the thermal step's iteration: its last pass's change,
    // not that of the one pass that brings the nodes without capacitance to
    // each sub-step's balance.
    bool thermal_unconverged = false;
    if (NT > 0) {
      variables1();
      FLTNMT(net, w, thermal_passes);
      thermal_unconverged = exceeds(GLOR.RELXCC, GLOR.RELXCA);
    }
    do {
      sub_steps.tick();
      if (humid != nullptr) {
        hold_messages();
        humid_air_heats_given(*humid, false);
      }
      GLOI.SUMFLL = 0;
      GLOI.SUMTHL = thermal_passes;
      bool walls_settled = true;
      if (NT > 0) {
        variables1();
        SETTMP(NT, gar_thermalnodecapacitances.all(), gar_thermalnodestatuses.all(), gar_thermalnodetemps.all(), temps);
        if (walls.on()) copy(w.Tsub, NT, before_arithmetic.all());
        walls_settled = set_arithmetic_nodes(net, w, humid, sub_step_walls, true);
      }
      GLOR.DTCOUR = SRLMAX();
      refresh_enthalpies(a.quality);
      variables1();
      step_start.keep();
      if (humid != nullptr) balance.take_given_condensation = retakes.condensation_takes > 0;
      std::int32_t hydraulic_converged = 1;
      if (hydraulics) {
        hydraulic_converged = hydraulic_sub_step(a, work, humid);
      } else if (NF > 0) {
        // Without links the fluid kernel still needs the specific heats and
        // densities of the current state.
        refresh_specific_heats_and_densities(w.fluid);
      }
      HumidBalanceResult balance_end;
      if (humid != nullptr) balance.last_resort = retakes.last_resort;
      walls.begin(balance);
      const double lag_elapsed = w.lag.elapsed;
      const std::int32_t lag_record = w.lag.record;
      // The fluid sub-step and its balance are taken again, the walls set
      // anew with other heats, until those agree with the balance's (as
      // FLTNTS does with its steps).
      for (std::int32_t take = 1;; ++take) {
        if (take > 1) {
          copy(before_arithmetic.all(), NT, w.Tsub);
          walls_settled = set_arithmetic_nodes(net, w, humid, sub_step_walls, false);
          // The time-lag ring records the sub-step once.
          w.lag.elapsed = lag_elapsed;
          w.lag.record = lag_record;
        }
        copy(gar_fluidnodetemps.all(), NF, w.fluid.Tend);
        if (NF > 0) {
          largest_change = SNEWTF(net, w, fluid_passes);
          GLOI.SUMTHL += fluid_passes;
        }
        if (humid == nullptr) break;
        balance_end = humid_air_after_node_kernel(*humid, true, w.fluid.Tend);
        if (!balance_end.settled()) break;
        if (walls.take_again(*humid, balance_end)) continue;
        break;
      }
      if (humid != nullptr) judge_last_resort_state(*humid, temps, true, hydraulics, retakes, balance_end);
      if (balance_end.settled()) {
        print_held_messages();
        const double length = GLOR.DTIMEU;
        const std::int64_t relxca_counted = counts.relxca;
        FMTIME(frame, work.kinds, largest_change, hydraulic_converged, temps, counts, complete, accepted);
        // Every accepted sub-step of a thermal step left unconverged counts,
        // and every one whose joined walls ended their sweeps so.
        counts.relxca = relxca_counted + (accepted == 1 && (thermal_unconverged || !walls_settled) ? 1 : 0);
        if (accepted == 1) {
          grow_back_after_retakes(frame, retakes, length, GLOR.DTIMIF);
          // While the sub-steps grow back, each thermal step is one sub-step
          // long, so that the walls take the heats of a balance only for a
          // length at which the balances settle.
          if (complete == 1 && retakes.ceiling > 0.0) thermal_step_to_sub_step();
        }
      } else {
        retry_unsettled_humid_step(frame, work.kinds, temps, true, balance_end, retakes);
        accepted = 0;
        // The thermal step gave the walls the heats of the step's start over
        // its whole length: it is computed again from TIMEO over the shorter
        // sub-step.
        complete = 1;
        thermal_step_to_sub_step();
      }
      if (accepted == 1) {
        ++steps;
        thermal_passes = 0;
      } else {
        step_start.restore();
      }
      // A rejected first sub-step leaves complete as it was (1): its thermal
      // step is computed again before the shorter sub-step.
    } while (complete == 0);
    GLOR.DTIMIF = first_step_length(GLOR.DTIMEI) / GLOI.FSTEPS;
    // Only TIMEND itself ends the loop: a thermal step closed within the
    // allowance of 1e-4 TIMEN (for a late time more than a sub-step) is
    // followed by the short one that reaches TIMEND and its outputs.
    if (TransientFrame::run_ended()) break;
  }
  fltmts_exceedance_report(frame, steps, counts, work.failure);
  report_humid_retakes(frame, "FLSITM", retakes);
}

void fltmts_exceedance_report(const TransientFrame& frame, std::int64_t steps, const FluidExceedances& counts,
                              std::int32_t& failure) {
  const std::int32_t last = frame.end_report("FLSITM", steps,
                                             {{"RELXCA", counts.relxca, 1, 2},
                                              {"FRLXCA", counts.frlxca, 3, 4},
                                              {"RELXMA", counts.relxma, 5, 6},
                                              {"DTPMAX", counts.dtpmax, 7, 8}});
  if (last != 0) failure = last;
  if (counts.hydraulics != nullptr) {
    report_unsettled_hydraulics(frame.driver(), "FLSITM", counts.unsettled_flows, counts.printed_unsettled,
                                *counts.hydraulics);
  }
  report_supersonic_links(frame.driver(), "FLSITM", counts.supersonic);
}

}  // namespace tna
