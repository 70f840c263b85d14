// The ring of driving-temperature records, the through-flow of a fluid node
// and its lagged driving temperature.
#include "fluidloop/fluid_time_lag.h"

#include <cmath>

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
  if (time_lag_on(lag) && SMINRL(lag.elapsed)) GHIINI(net, T, TF, GLOR.TABS, net.NF, lag.length, lag.history);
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
  if (t - D < 0.0) return 0;
  std::int32_t k = previous_record(b, length);
  LoopGuard guard("SGTDEL");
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
  d.found = SGTDEL(b, lag.length, t, NF, i, mass / d.W, lag.history, d.L) < lag.length;
  return d;
}

}  // namespace tna
