// The FLTMTS node kernels: the thermal step (explicit step and CSGMIN, then
// passes of S4TCLC) and the fluid sub-step (implicit step and FCSGMN, then
// passes of SFCALC). They write the time loop's step-end temperatures, explicit
// heat flows, change records and pass counters; QR is left as they found it.
#pragma once

#include <array>
#include <cstdint>

#include "fluidloop/fluid_conductance_sums.h"
#include "fluidloop/fluid_time_lag.h"
#include "platform/array1.h"

namespace tna {

class TiedThermalNodes;

// The node temperature work arrays of a fluid-loop time loop.
struct NodeTemperatureWork {
  Slice1<double> Tstart;        // thermal step-start temperatures (NT)
  Slice1<double> Tend;          // thermal step-end temperatures (NT)
  Slice1<double> Tsub;          // thermal sub-step temperatures (FLTMTS; NT)
  Slice1<double> Qexplicit;     // thermal explicit heat flows (NT)
  Slice1<double> condensation;  // condensation heat of each thermal node (NT)
  FluidStepState fluid;         // fluid step arrays (NF each)
  FluidTimeLag lag;
  // The groups of thermal nodes tied beyond their capacitance, solved
  // together after each thermal pass (none: not solved so).
  TiedThermalNodes* tied = nullptr;
};

// The largest fluid changes of the last full sweeps (every fluid node
// corrected) in a row. Round a loop a sweep takes each node towards its
// answer from neighbours that are still off, and the sweeps close on the
// answer by a share q of their change each, near 1 where little heat leaves
// the loop: a change c leaves about c q / (1 - q) still to come. The change
// travels round the loop, so the largest change of one sweep against the
// one before shows q only over as many sweeps as a round takes: q is taken
// from the largest change of the last four sweeps against that of the four
// before.
class FluidSweepRecord {
 public:
  void full(double change);
  // A sweep that skipped nodes: the next full sweep starts a new row.
  void broken() { count_ = 0; }
  // What the sweeps to come would still move the fluid temperatures: none
  // where the last sweep moved them by no more than their rounding; not a
  // number while fewer than eight full sweeps in a row show how they close;
  // infinite where they did not shrink over the row.
  double remaining(double rounding) const;

 private:
  static constexpr int kRow = 8;
  static constexpr int kLeast = 8;
  std::array<double, kRow> changes_{};  // a ring, newest at newest_
  int count_ = 0, newest_ = kRow - 1;
};

// The change a sweep can leave in the fluid temperatures from rounding
// alone: 64 ulp of the largest absolute fluid step-end temperature.
double fluid_rounding(const FluidLoopNetwork& net, const FluidStepState& f);

// Whether fluid sweeps whose last change is within FRLXCA stop: what is
// still to come is within FRLXCA, or the sweeps did not shrink and their
// last change stands. At the sweep limit they stop, FRLXCC := what is still
// to come where the record tells it.
bool fluid_sweeps_closed(const FluidSweepRecord& record, const FluidLoopNetwork& net, const FluidStepState& f,
                         bool at_limit);

// The same for the thermal nodes swept with them, on RELXCA and RELXCC: the
// change a thermal node takes in a sweep follows the fluid's round the loop,
// and its last change tells as little of how far it still is.
bool thermal_sweeps_closed(const FluidSweepRecord& record, const FluidLoopNetwork& net, Slice1<double> T,
                           bool at_limit);

// AADDR2, ASUBR2: result(k) := first(k) + second(k), or first(k) -
// second(k), for k = 1..N; result may be first. status := 0.
void AADDR2(Slice1<double> first, Slice1<double> second, std::int32_t N, Slice1<double> result,
            std::int32_t& status);
void ASUBR2(Slice1<double> first, Slice1<double> second, std::int32_t N, Slice1<double> result,
            std::int32_t& status);

// FLTNMT: the thermal step of DTIMUT from the thermal step-start
// temperatures. Tend := the global temperatures, then FSTSTB and SFWBKT with
// the condensation heats added to QR. passes := the forward-backward passes.
void FLTNMT(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes);

// FSTSTB: the explicit step of every capacitive status-D node from Tstart
// (partners at the fluid step-start temperatures): its explicit heat flow
// and Tend; CSGMIN, NCSGMN := the least C / sumG (1e38 without one).
void FSTSTB(const FluidLoopNetwork& net, NodeTemperatureWork& w);

// SFWBKT: passes of VARIABLES1 and S4TCLC over the status-D nodes (sums from
// Tend, updated in place, and the fluid step-start temperatures), each
// followed by settle_tied_thermal_nodes, until RELXCC <= RELXCA or NLOOPT
// passes; SOLTYP "THERMAL" meanwhile.
void SFWBKT(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes);

// SNEWTF: the fluid sub-step of DTIMEU (SFSTAB lowering FCSGMN, FNCSGM; then
// SFWBKF) from the fluid step-start temperatures, the step-end temperatures
// holding them on entry (a node that is not stepped keeps its value). Returns
// the largest change over the F, J, Q and S nodes.
double SNEWTF(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes);

// The start temperatures of the step's explicit heat flows (w.fluid.Tflows,
// when given): each fluid node's start temperature, but a node whose
// conductances outweigh its capacitance over the step (z = dt sumG / (cp m)
// above 2) is taken 1 - 2 / z of the way to its balance with its partners'
// (thermal partners at T_storage, fluid ones at their own start or, where
// relaxed before them in node order, there).
void relax_fast_fluid_nodes(const FluidLoopNetwork& net, NodeTemperatureWork& w, Slice1<double> T_storage,
                            double dt);

// SFSTAB: passes := 1; the time-lag record keeping; the implicit step of dt
// of every fluid node with storage (not R, K or H) with partners from
// T_storage and the fluid step-start temperatures: its explicit heat flow and
// step-end temperature, and limit, limit_node := cp M / sumG, NT + i when
// not above limit (the last node wins a tie); a node without conductances
// that stores heat is stepped too, outside the limit. With the time lag on,
// a node with through-flow whose residence time the ring spans takes the
// balance of its driving temperature of one residence time ago and is
// marked lagged (two records per call, the second overwritten by the next).
// Then one Newton step of each H node on T_h and the fluid step-end
// temperatures. A temperature that is not a number ends the run ("SFSTAB").
void SFSTAB(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt, double& limit, std::int32_t& limit_node,
            Slice1<double> T_storage, Slice1<double> T_h, std::int32_t& passes);

// SFWBKF: passes of VARIABLES1 and SFCALC over the fluid nodes that are not R
// or K nor lagged (walls at the sub-step temperatures) until FRLXCC <=
// FRLXCA and what the passes to come would still move is within FRLXCA too
// (fluid_sweeps_closed), or the pass counter reaches NLOOPT (at least one
// pass).
void SFWBKF(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t& passes);

// Whether the time lag drove fluid node i in the last SFSTAB: the sweeps
// leave it.
bool lagged_by_step(const FluidTimeLag& lag, std::int32_t i);

// Whether fluid node i stores heat: not H, and cp M (the step's specific heat
// and density, M = FL rho FLA) above 1e-37. Such a node is stepped and swept
// also without conductances, its heat load going into what it stores.
bool stores_heat(const FluidLoopNetwork& net, const FluidStepState& f, std::int32_t i);

// The largest |end - start| over the fluid nodes of status F, J, Q and S
// (not a number when one is not).
double largest_fluid_change(const FluidLoopNetwork& net, const FluidStepState& f);

// The explicit step over dt of every status-D node with |C| not below 1e-37
// from the step-start arrays (FSTGSM sums): Tend := T0 + dt / C (sumGT -
// sumG T0 + Q), its explicit heat flow kept when asked; CSGMIN, NCSGMN :=
// the least C / sumG (1e38 without one). With a routine named, a temperature
// that is not a number ends the run under it.
void explicit_thermal_step(const FluidLoopNetwork& net, NodeTemperatureWork& w, double dt, bool keep_flows,
                           const char* routine);

// CSGMIN, NCSGMN := C / sumG, i when sumG counts and the ratio is below
// CSGMIN (the first node wins a tie).
void lower_csgmin(double C, double sumG, std::int32_t i);

// One S4TCLC update of status-D node i over step, its sums from Tend
// (updated in place) and the fluid array TF; returns the correction.
double thermal_node_correction(const FluidLoopNetwork& net, NodeTemperatureWork& w, std::int32_t i,
                               Slice1<double> TF, double step);

// After a pass of the trapezoidal thermal step (FLTNTS, FLTMTS): the groups
// of thermal nodes w.tied chose for the step brought to their joint balance,
// every other node held (thermal at Tend, fluid at TF); their largest change
// joins RELXCC and NRLXCC. A temperature above 1e10 or not a number ends the
// run as S4TCLC's does.
void settle_tied_thermal_nodes(const FluidLoopNetwork& net, NodeTemperatureWork& w, Slice1<double> TF);

// DAMPT read without a definedness test.
double fluid_loop_dampt();

}  // namespace tna
