#include "fluidloop/fluid_time_lag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "fluidloop/fltntf_kernels.h"
#include "fluidloop/loop_model.h"
#include "fluidloop/step_loop_work.h"
#include "store/control_constants.h"

namespace tna {
namespace {

using testing::LoopModel;

void build_channel(LoopModel& m);

class FluidTimeLagTest : public testing::LoopKernelTest {
 protected:
  void SetUp() override {
    LoopKernelTest::SetUp();
    GLOR.DTCOUR = 1.0e38;
    GLOR.RLCOUR = 1.0;
  }

  // A ring of 100 records for NF fluid nodes, every word `fill`.
  FluidTimeLag ring(std::int32_t NF, double fill) {
    history.allocate(static_cast<std::int64_t>(kTimeLagRecords) * (NF + 1));
    for (std::int64_t k = 1; k <= history.size(); ++k) history(k) = fill;
    FluidTimeLag lag;
    lag.history = history.all();
    lag.length = kTimeLagRecords;
    return lag;
  }
  // The channel below, TIMELA as given, and its step arrays with a ring of
  // -1 words.
  NodeTemperatureWork channel(LoopModel& m, const char* timela) {
    build_channel(m);
    GLOC.TIMELA = timela;
    NodeTemperatureWork w = m.work();
    w.lag = ring(3, -1.0);
    return w;
  }
  // Word k of record r of the ring (NF + 1 words a record).
  double record(std::int32_t NF, std::int32_t r, std::int32_t k) { return history((r - 1) * (NF + 1) + k); }

  Array1<double> history;
};

constexpr double kFlow = 0.01;  // kg/s through the channel

// R node 1 at 300 K -> F node 2 (1 m3 of AIR) -> J node 3, every link
// carrying kFlow with the conductance kFlow cp: node 2's through-flow is
// kFlow and its residence time rho VOL / kFlow, about 116 s.
void build_channel(LoopModel& m) {
  const double G = kFlow * XCP(1.0e5, 300.0, 1.0, 3, 1);
  m.link(LoopModel::fl(1), LoopModel::fl(2), kFlow, G);
  m.link(LoopModel::fl(2), LoopModel::fl(3), kFlow, G);
  m.build();
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodestatuses(3) = "J";
  for (std::int32_t k = 1; k <= 3; ++k) gar_fluidnodetemps(k) = 300.0;
}

double residence_time() { return XRHO(1.0e5, 300.0, 1.0, 3, 2) * 1.0 / kFlow; }

// Explicit steps of dt as the FLTNTF loop makes them, each committed; before
// each, `inlet` may change the inlet's temperature; after each, `seen` is
// told the elapsed fluid time.
void explicit_steps(NodeTemperatureWork& w, double dt, std::int32_t steps, const std::function<void(double)>& inlet,
                    const std::function<void(double)>& seen) {
  GLOR.DTIMEU = dt;
  for (std::int32_t s = 1; s <= steps; ++s) {
    inlet(w.lag.elapsed);
    std::int32_t passes = 0;
    double largest = 0.0;
    FLTNEX(fluid_loop_network(), w, passes, largest);
    testing::commit(w);
    seen(w.lag.elapsed);
  }
}

// Of a J node, whose outflow leaves through the pressure it holds, the
// through-flow is its inflow: the 2 of link 1 and the 3 of link 2 flowing
// from node 3 into it, not the 5 leaving by link 4.
TEST_F(FluidTimeLagTest, ThroughFlowIsHalfTheActiveLinkFlowsAndSource) {
  for (const char status : {'F', 'J'}) {
    SCOPED_TRACE(status);
    LoopModel m(0, 5);
    m.link(LoopModel::fl(1), LoopModel::fl(2), 2.0, 0.0);
    m.link(LoopModel::fl(2), LoopModel::fl(3), -3.0, 0.0);
    m.link(LoopModel::fl(2), LoopModel::fl(4), 7.0, 0.0, 'I');
    if (status == 'J') m.link(LoopModel::fl(2), LoopModel::fl(5), 5.0, 0.0);
    m.build();
    gar_fluidnodestatuses(2) = std::string(1, status);
    gar_fluidnodemassflowsources(2) = -1.0;
    EXPECT_EQ(SGNODM(fluid_loop_network(), 2), status == 'F' ? 3.0 : 5.5);
    restart();
  }
}

// Records r = 4..100 at times r, records 1..3 (the newest, b = 3) at times
// 101..103; node 1's value r^2 at time r. The look-up from t = 103
// interpolates linearly in time between the records around t - D, across the
// ring's seam too; further back than the ring reaches it gives record b
// (found count 100), also before the history's start when no record of time
// 0 is left.
TEST_F(FluidTimeLagTest, LaggedValueInterpolatesBetweenTheBracketingRecords) {
  FluidTimeLag lag = ring(1, 0.0);
  for (std::int32_t r = 1; r <= 100; ++r) {
    const double time = r <= 3 ? 100.0 + r : r;
    history(2 * r - 1) = time * time;
    history(2 * r) = time;
  }
  struct Case {
    double D;
    std::int32_t found;
    double L;
  };
  const double v100 = 100.0 * 100.0, v101 = 101.0 * 101.0;
  for (const Case& c : {Case{13.5, 0, 89.0 * 89.0 + (90.0 * 90.0 - 89.0 * 89.0) * 0.5},
                        Case{2.75, 0, v100 + (v101 - v100) * 0.25}, Case{99.5, 100, 103.0 * 103.0},
                        Case{103.5, 100, 103.0 * 103.0}}) {
    SCOPED_TRACE(c.D);
    double L = -1.0;
    EXPECT_EQ(SGTDEL(3, lag.length, 103.0, 1, 1, c.D, lag.history, L), c.found);
    EXPECT_NEAR(L, c.L, 1e-9);
  }
}

// Within the first residence time the node is driven as at the start: by
// the newest record of time 0 (the start state, 300 K), not by the current
// drive (320 K) of record 2, written at 0.5 s.
TEST_F(FluidTimeLagTest, BeforeOneResidenceTimeTheStartStateDrives) {
  FluidTimeLag lag = ring(1, 0.0);
  for (std::int32_t r = 1; r <= 100; ++r) history(2 * r - 1) = 300.0;
  history(3) = 320.0;  // record 2: 320 K at 0.5 s
  history(4) = 0.5;
  double L = 0.0;
  EXPECT_EQ(SGTDEL(2, lag.length, 0.5, 1, 1, 1.0, lag.history, L), 0);
  EXPECT_EQ(L, 300.0);
}

// The ring as first filled holds one time throughout: a look-up bracketed by
// two records of that time takes the newer record's value instead of
// dividing by their zero time span.
TEST_F(FluidTimeLagTest, RecordsOfOneTimeGiveTheNewerValue) {
  FluidTimeLag lag = ring(1, 0.0);
  for (std::int32_t r = 1; r <= 100; ++r) history(2 * r - 1) = 300.0;
  history(1) = 301.0;  // record 1, just written at time 0
  double L = 0.0;
  EXPECT_EQ(SGTDEL(1, lag.length, 2.0, 1, 1, 0.5, lag.history, L), 0);
  EXPECT_EQ(L, 301.0);
}

// Under the explicit steps a 1 K rise of the inlet at t0 reaches the node
// one residence time D later: it keeps its old value until t0 + D - dt and
// has the new one from t0 + D + dt on. The ring (100 records of dt) is
// overwritten from record 1 again after record 100.
TEST_F(FluidTimeLagTest, InletStepReachesTheNodeOneResidenceTimeLater) {
  LoopModel m(0, 3);
  NodeTemperatureWork w = channel(m, "YES");
  const double dt = 2.0, t0 = 150.0, D = residence_time();
  std::int32_t before = 0, after = 0;
  explicit_steps(
      w, dt, 160, [&](double t) { gar_fluidnodetemps(1) = t < t0 - 1e-9 ? 300.0 : 301.0; },
      [&](double t) {
        const double T = gar_fluidnodetemps(2);
        if (t <= t0 + D - dt) {
          EXPECT_NEAR(T, 300.0, 1e-3) << t;
          ++before;
        } else if (t >= t0 + D + dt) {
          EXPECT_NEAR(T, 301.0, 1e-3) << t;
          ++after;
        }
      });
  EXPECT_GT(before, 100);
  EXPECT_GT(after, 10);
  // 160 steps: the 160th wrote record 60 at the start of its step; record
  // 61 still holds the start of step 61.
  EXPECT_EQ(w.lag.record, 60);
  EXPECT_NEAR(record(3, 60, 4), 159.0 * dt, 1e-9);
  EXPECT_NEAR(record(3, 61, 4), 60.0 * dt, 1e-9);
  EXPECT_NEAR(record(3, 1, 4), 100.0 * dt, 1e-9);
  EXPECT_EQ(record(3, 60, 2), 301.0);
}

// A channel node whose wall conductance (30 W/K, wall at 310 K) is three
// times its flow's capacity rate: the lagged explicit steps take it to the
// balance of its lagged drive, (G 300 + 30 310) / (G + 30), and hold it
// there, never past it, where steps of 1 / (W cp) would swing it further
// each step (to negative absolute temperatures within four steps).
TEST_F(FluidTimeLagTest, StrongWallTakesTheNodeToItsLaggedBalance) {
  LoopModel m(1, 3);
  const double G = kFlow * XCP(1.0e5, 300.0, 1.0, 3, 1);
  m.link(LoopModel::fl(1), LoopModel::fl(2), kFlow, G);
  m.link(LoopModel::fl(2), LoopModel::fl(3), kFlow, G);
  m.gl(LoopModel::fl(2), LoopModel::th(1), 30.0);
  m.build();
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodestatuses(3) = "J";
  gar_thermalnodestatuses(1) = "B";
  gar_thermalnodetemps(1) = 310.0;
  for (std::int32_t k = 1; k <= 3; ++k) gar_fluidnodetemps(k) = 300.0;
  GLOC.TIMELA = "YES";
  NodeTemperatureWork w = m.work();
  w.lag = ring(3, -1.0);
  const double balance = (G * 300.0 + 30.0 * 310.0) / (G + 30.0);
  explicit_steps(w, 0.5, 12, [](double) {}, [&](double t) {
    EXPECT_NEAR(gar_fluidnodetemps(2), balance, 1e-9) << t;
  });
}

// With TIMELA other than "YES" the steps write no record and apply no lag
// (the rise reaches the node at once), but the elapsed fluid time advances
// and the record index cycles over the one record such a solution has. The
// same holds when VARIABLES1 sets TIMELA "YES" on the way: the solution
// started without the ring.
TEST_F(FluidTimeLagTest, WithoutTimeLagNoRecordIsWritten) {
  for (const bool set_on_the_way : {false, true}) {
    SCOPED_TRACE(set_on_the_way);
    LoopModel m(0, 3);
    NodeTemperatureWork w = channel(m, "NO");
    w.lag.length = 1;
    explicit_steps(
        w, 2.0, 5,
        [&](double) {
          gar_fluidnodetemps(1) = 301.0;
          if (set_on_the_way) GLOC.TIMELA = "YES";
        },
        [](double) {});
    EXPECT_EQ(w.lag.elapsed, 10.0);
    EXPECT_EQ(w.lag.record, 1);
    EXPECT_GT(gar_fluidnodetemps(2), 300.0 + 0.05);
    for (std::int64_t k = 1; k <= history.size(); ++k) ASSERT_EQ(history(k), -1.0) << k;
    restart();
  }
}

// The implicit step records the start and the end of each sub-step, the end
// record overwritten by the next sub-step's start; the first step fills
// every record with time 0 and the start state (an R node without inflow:
// its own temperature). Before one residence time has passed, the node is
// driven by its current inflow: it takes that drive's balance, 301 K, as the
// explicit lagged step does.
TEST_F(FluidTimeLagTest, ImplicitStepKeepsTwoRecordsPerSubStep) {
  LoopModel m(0, 3);
  NodeTemperatureWork w = channel(m, "YES");
  m.refresh_properties();
  gar_fluidnodetemps(1) = 301.0;
  const double dt = 2.0;
  for (std::int32_t s = 1; s <= 2; ++s) {
    for (std::int32_t k = 1; k <= 3; ++k) w.fluid.Tstart(k) = w.fluid.Tend(k) = gar_fluidnodetemps(k);
    double limit = 1.0e38;
    std::int32_t node = 0, passes = 0;
    SFSTAB(fluid_loop_network(), w, dt, limit, node, w.Tstart, w.Tsub, passes);
    EXPECT_EQ(w.lag.record, s);
    EXPECT_EQ(record(3, s, 4), (s - 1) * dt);
    EXPECT_EQ(record(3, s + 1, 4), s * dt);
    EXPECT_NEAR(record(3, s + 1, 2), 301.0, 1e-9);
    if (s == 1) {
      EXPECT_NEAR(w.fluid.Tend(2), 301.0, 1e-9);
      EXPECT_EQ(record(3, 50, 4), 0.0);
      EXPECT_NEAR(record(3, 50, 2), 301.0, 1e-9);
      EXPECT_EQ(record(3, 50, 1), 301.0);
    }
    testing::commit(w);
  }
  EXPECT_EQ(record(3, 4, 4), 0.0);  // untouched since the first fill
}

// A node without through-flow (a wall conductor only) has no residence time:
// the implicit and the explicit step step it as without lag.
TEST_F(FluidTimeLagTest, NodeWithoutThroughFlowStepsWithoutLag) {
  for (const bool lag : {false, true}) {
    SCOPED_TRACE(lag);
    LoopModel m(1, 1);
    m.gl(LoopModel::fl(1), LoopModel::th(1), 10.0);
    m.build();
    gar_thermalnodestatuses(1) = "B";
    gar_thermalnodetemps(1) = 299.0;
    gar_fluidnodetemps(1) = 300.0;
    m.refresh_properties();
    GLOC.TIMELA = lag ? "YES" : "";
    NodeTemperatureWork w = m.work();
    w.lag = ring(1, 0.0);
    for (std::int32_t k = 1; k <= 1; ++k) w.Tstart(k) = w.Tsub(k) = 299.0;
    w.fluid.Tstart(1) = w.fluid.Tend(1) = 300.0;
    double limit = 1.0e38;
    std::int32_t node = 0, passes = 0;
    SFSTAB(fluid_loop_network(), w, 10.0, limit, node, w.Tstart, w.Tsub, passes);
    const double rho_cp = m.arrays().rho(1) * m.arrays().cp(1);
    const double x = 10.0 * 10.0 / rho_cp;  // GL dt / (rho cp VOL)
    EXPECT_NEAR(w.fluid.Tend(1), 299.0 + 1.0 / (1.0 + x), 1e-9);

    std::int32_t npasses = 0;
    double largest = 0.0;
    GLOR.DTIMEU = 10.0;
    w.lag.elapsed = 0.0;
    FLTNEX(fluid_loop_network(), w, npasses, largest);
    EXPECT_NEAR(w.fluid.Tend(1), 300.0 - x, 1e-9);
    restart();
  }
}

// A step the step control rejects leaves the time lag as at the step's start:
// after a step of 1 s, one of 10 s rejected and one of 1 s again, the lag's
// elapsed time is the 2 s run and its record and ring are those of the two
// steps alone.
TEST_F(FluidTimeLagTest, RejectedStepLeavesTheLagAsItFoundIt) {
  LoopModel m(0, 3);
  NodeTemperatureWork w = channel(m, "YES");
  HydraulicStepStart start;
  start.reserve(false, nullptr, &w.lag);
  auto none = [](double) {};
  explicit_steps(w, 1.0, 1, none, none);
  std::vector<double> ring_after_one;
  for (std::int64_t k = 1; k <= history.size(); ++k) ring_after_one.push_back(history(k));
  const std::int32_t record_after_one = w.lag.record;
  start.keep();
  GLOR.DTIMEU = 10.0;
  std::int32_t passes = 0;
  double largest = 0.0;
  FLTNEX(fluid_loop_network(), w, passes, largest);
  ASSERT_EQ(w.lag.elapsed, 11.0);
  start.restore();
  EXPECT_EQ(w.lag.elapsed, 1.0);
  EXPECT_EQ(w.lag.record, record_after_one);
  for (std::int64_t k = 1; k <= history.size(); ++k) ASSERT_EQ(history(k), ring_after_one[k - 1]) << k;
  explicit_steps(w, 1.0, 1, none, none);
  EXPECT_EQ(w.lag.elapsed, 2.0);
}

}  // namespace
}  // namespace tna
