// The ring of driving-temperature records, the through-flow of a fluid node
// and its lagged driving temperature.
#include "fluidloop/fluid_time_lag.h"

#include <cmath>
#include <string>

#include "fluidloop/fluid_entry_checks.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

// Word k of record r of a ring of records of NF + 1 words.
double& word(Slice1<double> history, std::int32_t NF, std::int32_t r, std::int32_t k) {
  return history((static_cast<std::int64_t>(r) - 1) * (NF + 1) + k);
}

std::int32_t next_record(std::int32_t r, std::int32_t length) { return r == length ? 1 : r + 1; }
std::int32_t previous_record(std::int32_t r, std::int32_t length) { return r == 1 ? length : r - 1; }

// The WARNING that the ring's records, all of them newer than t - D, do not
// reach back the residence time D of fluid node i: it is stepped without lag.
void report_short_ring(const FluidTimeLag& lag, std::int32_t NF, std::int32_t i, double D, double t) {
  double oldest = t;
  for (std::int32_t r = 1; r <= lag.length; ++r) oldest = std::fmin(oldest, word(lag.history, NF, r, NF + 1));
  SETERX(solution_prefix() + "Time lag not applied to a fluid node@Its residence time of " +
             fluid_message_number(D) + " s reaches back beyond the " + std::to_string(lag.length) +
             " records of the time-lag history, which span " + fluid_message_number(t - oldest) +
             " s: the node is stepped without lag while they do. Longer steps (DTIMEI) make them span more" +
             fluid_node_reference(i),
         2, 1, "SGTDEL");
}

}  // namespace

bool time_lag_on(const FluidTimeLag& lag) { return GLOC.TIMELA == "YES" && lag.length > 1; }

void advance_time_lag(FluidTimeLag& lag, double dt) {
  if (SMINRL(lag.elapsed)) lag.record = 0;
  ++lag.record;
  lag.elapsed += dt;
  if (lag.record > lag.length) lag.record = 1;
}

void keep_time_lag_records(const FluidLoopNetwork& net, FluidTimeLag& lag, double dt, Slice1<double> T,
                           Slice1<double> TF) {
  // GHIINI reads neither the record index nor the time, so filling the ring
  // before they move is the same as filling it between.
  if (time_lag_on(lag)) {
    // Sized once (a later solution of the same size keeps the array).
    if (lag.lagged.size() != net.NF) lag.lagged.allocate(net.NF);
    if (SMINRL(lag.elapsed)) {
      GHIINI(net, T, TF, GLOR.TABS, net.NF, lag.length, lag.history);
      for (std::int32_t k = 1; k <= net.NF; ++k) lag.lagged(k) = 0;
      lag.short_ring_reported = false;
    }
  }
  advance_time_lag(lag, dt);
}

void GHIINI(const FluidLoopNetwork& net, Slice1<double> T, Slice1<double> TF, double TABS, std::int32_t NF,
            std::int32_t length, Slice1<double> history) {
  LoopGuard guard("GHIINI");
  for (std::int32_t r = 1; r <= length; ++r) {
    guard.tick();
    word(history, NF, r, NF + 1) = 0.0;
  }
  for (std::int32_t k = 1; k <= NF; ++k) {
    double sumG = 0.0, sumGT = 0.0;
    FSFGSM(net, k, T, TF, GLOR.STEFAN, TABS, sumG, sumGT);
    const double drive = SMINRL(sumG) ? TF(k) + TABS : sumGT / sumG;
    for (std::int32_t r = 1; r <= length; ++r) {
      guard.tick();
      word(history, NF, r, k) = drive;
    }
  }
}

double SGNODM(const FluidLoopNetwork& net, std::int32_t i) {
  // What flows into a J node leaves through the pressure it holds, not
  // through a link: its through-flow is its inflow. Half of it would double
  // its residence time and make its explicit lagged step swing about its
  // driving temperature without settling.
  const bool outlet = net.has_status(i, 'J');
  double W = 0.0;
  std::int32_t section = 0, link = 0, partner = 0;
  std::int64_t cursor = 0;
  LoopGuard guard("SGNODM");
  for (;;) {
    guard.tick();
    SFUNPK(0, i, net.thermal.status, net.fpcs, net.fheads, section, cursor, link, partner);
    if (section != 1) break;
    if (net.link_status(link) != "A") continue;
    if (!outlet) {
      W += std::fabs(net.M(link)) / 2.0;
    } else if (net.flows_into(link, i)) {
      W += std::fabs(net.M(link));
    }
  }
  return W + std::fabs(net.FM(i)) / 2.0;
}

std::int32_t SGTDEL(std::int32_t b, std::int32_t length, double t, std::int32_t NF, std::int32_t i, double D,
                    Slice1<double> history, double& L) {
  if (b == 0) b = length;
  auto time = [&](std::int32_t r) { return word(history, NF, r, NF + 1); };
  auto value = [&](std::int32_t r) { return word(history, NF, r, i); };
  L = value(b);
  std::int32_t k = previous_record(b, length);
  LoopGuard guard("SGTDEL");
  if (t - D < 0.0) {
    // Before the solution's start the node was driven as at its start: the
    // records of time 0 that the first step filled hold that drive. Taking
    // the current one instead would carry a change made within the first
    // residence time through the node, and a chain of such nodes, at once.
    for (std::int32_t pass = 1; pass <= length; ++pass) {
      guard.tick();
      if (time(k) <= 0.0) {
        L = value(k);
        return 0;
      }
      k = previous_record(k, length);
    }
    return length;
  }
  for (std::int32_t pass = 1; pass <= length; ++pass) {
    guard.tick();
    if (time(k) < t - D) {
      const std::int32_t n = next_record(k, length);
      const double span = time(n) - time(k);
      // Records of one time (the ring as first filled) bracket nothing to
      // interpolate: the newer one holds.
      L = SMINRL(span) ? value(n) : value(k) + (value(n) - value(k)) * (t - time(k) - D) / span;
      return 0;
    }
    k = previous_record(k, length);
  }
  return length;
}

LaggedDrive record_and_look_back(const FluidLoopNetwork& net, FluidTimeLag& lag, std::int32_t i, double mass,
                                 double drive, double dt, bool end_record) {
  const std::int32_t NF = net.NF;
  const double t = lag.elapsed;
  LaggedDrive d;
  d.W = SGNODM(net, i);
  std::int32_t b = lag.record;
  word(lag.history, NF, b, NF + 1) = t - dt;
  word(lag.history, NF, b, i) = drive;
  if (end_record) {
    b = next_record(b, lag.length);
    word(lag.history, NF, b, NF + 1) = t;
    word(lag.history, NF, b, i) = drive;
  }
  // Without through-flow nothing is carried through the node to be late.
  if (SMINRL(d.W)) return d;
  const double D = mass / d.W;
  d.found = SGTDEL(b, lag.length, t, NF, i, D, lag.history, d.L) < lag.length;
  if (!d.found && !lag.short_ring_reported) {
    lag.short_ring_reported = true;
    report_short_ring(lag, NF, i, D, t);
  }
  return d;
}

}  // namespace tna
