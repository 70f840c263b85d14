// The time lag of fluid nodes: with TIMELA "YES" the fluid steps record every
// node's driving temperature (sumGT / sumG) in a ring of time-stamped records
// and drive the node with its value one residence time ago. The ring belongs
// to the time loop of one solution; these routines write only the ring.
#pragma once

#include <cstdint>

#include "fluidloop/fluid_conductance_sums.h"
#include "platform/array1.h"

namespace tna {

// Records of the ring when TIMELA is "YES" (else the ring is one record,
// never written).
inline constexpr std::int32_t kTimeLagRecords = 100;

// The time-lag record keeping of one fluid-loop solution: the ring of
// `length` records of NF + 1 words (word k the driving temperature of fluid
// node k, absolute; word NF + 1 the elapsed fluid time it holds at), the
// fluid time advanced since the solution started and the record being
// written.
struct FluidTimeLag {
  Slice1<double> history;
  std::int32_t length = 1;
  double elapsed = 0.0;
  std::int32_t record = 0;
  // Per fluid node, whether the implicit step of FLTMTS or FLTNTS drove it
  // by its lagged drive (1) in the step last taken: the sweeps leave such a
  // node. Sized at the solution's first step when the lag is on.
  Array1<std::int32_t> lagged;
  // Whether the solution has said that the ring does not span a node's
  // residence time (one WARNING a solution).
  bool short_ring_reported = false;
};

// Whether the fluid steps keep and use the ring: TIMELA is "YES" and the
// solution took a ring of more than one record at its start.
bool time_lag_on(const FluidTimeLag& lag);

// The record keeping of every implicit or explicit fluid step of dt, whether
// or not the step is later accepted: the record index restarts with the
// solution and cycles over the ring; the elapsed fluid time advances.
void advance_time_lag(FluidTimeLag& lag, double dt);

// The same, the ring first filled by GHIINI at the solution's first step
// when the time lag is on (the lagged marks cleared, the WARNING not yet
// given); T and TF are the thermal and fluid step-start temperatures the step
// works from.
void keep_time_lag_records(const FluidLoopNetwork& net, FluidTimeLag& lag, double dt, Slice1<double> T,
                           Slice1<double> TF);

// GHIINI: every record of the ring := time 0 and, for every fluid node k
// whatever its status, FSFGSM's sumGT / sumG with partners from T and TF (the
// node's TF + TABS when sumG counts as zero).
void GHIINI(const FluidLoopNetwork& net, Slice1<double> T, Slice1<double> TF, double TABS, std::int32_t NF,
            std::int32_t length, Slice1<double> history);

// SGNODM: the through-flow W of fluid node i: half the sum of |M| over its
// links of status "A" and half |FM(i)|; of a J node, the sum of |M| over its
// active links that flow into it and half |FM(i)|.
double SGNODM(const FluidLoopNetwork& net, std::int32_t i);

// SGTDEL: the driving temperature L of fluid node i at time t - D, linear in
// time between the two records that bracket it, searched back from the
// record before b. Returns the found count: 0, or `length` when no record of
// the ring is that old (L := record b's value). Before the start of the
// history (t - D < 0) L := the newest record of time 0 or earlier, the drive
// of the start state (found count `length` when the ring holds none). Records
// of equal time give the newer one's value.
std::int32_t SGTDEL(std::int32_t b, std::int32_t length, double t, std::int32_t NF, std::int32_t i, double D,
                    Slice1<double> history, double& L);

// What a lagged fluid step drives node i with.
struct LaggedDrive {
  bool found = false;  // the ring reaches back one residence time
  double L = 0.0;      // the driving temperature then (absolute)
  double W = 0.0;      // the node's through-flow
};

// Records node i's driving temperature for the step of dt that ends at
// lag.elapsed and looks it up one residence time (mass / W) back. The
// implicit step records the step's start and end (the next step overwrites
// the end record), the explicit step its start only; the record index is
// left as it was. found is false for a node without through-flow (no
// residence time to lag by) and for one whose residence time reaches back
// beyond the ring: the first such node of a solution is named in a WARNING
// ("<MODULE>: Time lag not applied to a fluid node", SGTDEL 1).
LaggedDrive record_and_look_back(const FluidLoopNetwork& net, FluidTimeLag& lag, std::int32_t i, double mass,
                                 double drive, double dt, bool end_record);

}  // namespace tna
