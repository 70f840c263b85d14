#include "fluidloop/fltmts_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "fluidloop/loop_model.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::LoopModel;

using FltmtsKernels = testing::LoopKernelTest;

// Fluid nodes at 300 K, each with GL 10 to boundary node 1 at 299 K, with
// rho cp VOL = 1000 J/K (AIR at 300 K, the volume made to fit).
void build_walls(LoopModel& m, std::int32_t nf) {
  for (std::int32_t k = 1; k <= nf; ++k) m.gl(LoopModel::fl(k), LoopModel::th(1), 10.0);
  m.build();
  gar_thermalnodestatuses(1) = "B";
  gar_thermalnodetemps(1) = 299.0;
  for (std::int32_t k = 1; k <= nf; ++k) gar_fluidnodetemps(k) = 300.0;
  m.refresh_properties();
  for (std::int32_t k = 1; k <= nf; ++k) gar_fluidnodelengths(k) = 1000.0 / (m.arrays().rho(k) * m.arrays().cp(k));
}

// One fluid sub-step as the time loop makes it: the step arrays from the
// global temperatures, SNEWTF, the fluid results committed.
double fluid_substep(NodeTemperatureWork& w, std::int32_t& passes) {
  const FluidLoopNetwork net = fluid_loop_network();
  for (std::int32_t k = 1; k <= net.NT(); ++k) w.Tstart(k) = w.Tsub(k) = net.T(k);
  for (std::int32_t k = 1; k <= net.NF; ++k) w.fluid.Tstart(k) = w.fluid.Tend(k) = net.TF(k);
  const double largest = SNEWTF(net, w, passes);
  for (std::int32_t k = 1; k <= net.NF; ++k) net.TF(k) = w.fluid.Tend(k);
  return largest;
}

// The implicit step and the forward-backward passes reach the trapezoidal
// rule: the gap to the wall shrinks by (1 - x) / (1 + x) per sub-step, x =
// GL dt / (2 rho cp VOL). Of two equal nodes the last sets FCSGMN's node.
TEST_F(FltmtsKernels, FluidSubStepsFollowTheTrapezoidalRule) {
  LoopModel m(1, 2);
  build_walls(m, 2);
  GLOR.DTIMEU = 10.0;
  const double x = 10.0 * 10.0 / (2.0 * 1000.0);
  NodeTemperatureWork w = m.work();
  for (int n = 1; n <= 10; ++n) {
    GLOR.FCSGMN = 1.0e38;
    std::int32_t passes = 0;
    const double largest = fluid_substep(w, passes);
    const double gap = std::pow((1.0 - x) / (1.0 + x), n);
    EXPECT_NEAR(gar_fluidnodetemps(1) - 299.0, gap, 1e-12);
    EXPECT_NEAR(gar_fluidnodetemps(2) - 299.0, gap, 1e-12);
    EXPECT_NEAR(largest, gap * (1.0 + x) / (1.0 - x) - gap, 1e-12);
  }
  EXPECT_NEAR(GLOR.FCSGMN, 100.0, 1e-9);
  EXPECT_EQ(GLOI.FNCSGM, 1 + 2);
  EXPECT_NEAR(w.lag.elapsed, 100.0, 1e-12);
}

// The fluid passes stop at NLOOPT counting the implicit step as the first;
// the thermal passes at NLOOPT; each pass runs VARIABLES1 once.
TEST_F(FltmtsKernels, PassesStopAtTheirLimits) {
  struct Case {
    std::int32_t nloopt;
    double criterion;
    int fluid_passes, thermal_passes;
  };
  for (const Case c : {Case{1, -1.0, 1, 1}, Case{3, -1.0, 2, 3}, Case{3, 1.0e30, 1, 1}}) {
    SCOPED_TRACE(c.nloopt);
    LoopModel m(1, 1);
    build_walls(m, 1);
    GLOI.NLOOPT = c.nloopt;
    GLOR.RELXCA = GLOR.FRLXCA = c.criterion;
    GLOR.DTIMEU = GLOR.DTIMUT = 10.0;
    NodeTemperatureWork w = m.work();
    variables1 = 0;
    std::int32_t passes = 0;
    fluid_substep(w, passes);
    EXPECT_EQ(variables1, c.fluid_passes);
    EXPECT_EQ(passes, c.fluid_passes + 1);
    variables1 = 0;
    FLTNMT(fluid_loop_network(), w, passes);
    EXPECT_EQ(variables1, c.thermal_passes);
    EXPECT_EQ(passes, c.thermal_passes);
    restart();
  }
}

// A D node (C 1000, 400 K) with GL 10 to an R fluid node at 300 K steps by the
// trapezoidal rule over DTIMUT with its load and condensation heat, which
// leaves QR as it was; an arithmetic node reaches its balance; a boundary node
// stays.
TEST_F(FltmtsKernels, ThermalStepIsTrapezoidalOverTheThermalStep) {
  LoopModel m(3, 1);
  m.gl(LoopModel::th(1), LoopModel::fl(1), 10.0);
  m.gl(LoopModel::th(2), LoopModel::fl(1), 5.0);
  m.gl(LoopModel::th(3), LoopModel::fl(1), 5.0);
  m.build();
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodetemps(1) = 300.0;
  gar_thermalnodetemps(1) = 400.0;
  gar_thermalnodecapacitances(1) = 1000.0;
  gar_thermalnodeheatsourcesother(1) = 2.0;
  gar_thermalnodeheatsourcesinternal(2) = 10.0;
  gar_thermalnodestatuses(3) = "B";
  gar_thermalnodetemps(3) = 123.0;
  GLOR.DTIMUT = 10.0;
  GLOR.DTIMEU = 1.0;
  NodeTemperatureWork w = m.work();
  m.arrays().condensation(1) = 5.0;
  for (std::int32_t k = 1; k <= 3; ++k) w.Tstart(k) = gar_thermalnodetemps(k);
  w.fluid.Tstart(1) = 300.0;
  std::int32_t passes = 0;
  FLTNMT(fluid_loop_network(), w, passes);
  // 1000 (T1 - 400) / 10 = 2 + 5 + 10 (300 - (400 + T1) / 2)
  EXPECT_NEAR(w.Tend(1), (40000.0 + 7.0 + 3000.0 - 2000.0) / 105.0, 1e-10);
  EXPECT_NEAR(w.Tend(2), 302.0, 1e-12);
  EXPECT_EQ(w.Tend(3), 123.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesother(1), 2.0);
  EXPECT_EQ(GLOR.CSGMIN, 100.0);
  EXPECT_EQ(GLOI.NCSGMN, 1);
  EXPECT_EQ(GLOC.SOLTYP, "");
}

// H nodes take one Newton step (exact for linear conductors) and are not
// in the largest change; R and K nodes keep their temperatures.
TEST_F(FltmtsKernels, OnlyFJQAndSNodesCountInTheLargestChange) {
  LoopModel m(1, 4);
  build_walls(m, 4);
  gar_thermalnodetemps(1) = 310.0;
  gar_fluidnodestatuses(2) = "H";
  gar_fluidnodestatuses(3) = "K";
  gar_fluidnodestatuses(4) = "R";
  GLOR.DTIMEU = 10.0;
  GLOI.NLOOPT = 1;
  NodeTemperatureWork w = m.work();
  std::int32_t passes = 0;
  const double largest = fluid_substep(w, passes);
  EXPECT_NEAR(gar_fluidnodetemps(2), 310.0, 1e-9);
  EXPECT_EQ(gar_fluidnodetemps(3), 300.0);
  EXPECT_EQ(gar_fluidnodetemps(4), 300.0);
  EXPECT_EQ(largest, gar_fluidnodetemps(1) - 300.0);
  EXPECT_LT(largest, 1.0);
}

TEST_F(FltmtsKernels, ImplicitFluidStepRefusesATemperatureThatIsNotANumber) {
  LoopModel m(1, 1);
  build_walls(m, 1);
  gar_fluidnodeheatsources(1) = std::numeric_limits<double>::quiet_NaN();
  GLOR.DTIMEU = 10.0;
  NodeTemperatureWork w = m.work();
  std::int32_t passes = 0;
  EXPECT_EQ(testing::exit_code_of([&] { fluid_substep(w, passes); }), 1);
  testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 101 in main model", "FATAL ERROR",
                          "(SFSTAB,   1)");
}

// The record index starts again with the solution and cycles over the
// records; the elapsed fluid time counts every step.
TEST_F(FltmtsKernels, TimeLagRecordsCycleAndElapsedTimeAdvances) {
  for (const std::int32_t length : {1, 3}) {
    FluidTimeLag lag;
    lag.length = length;
    lag.record = 7;  // left by an earlier solution
    std::vector<std::int32_t> records;
    for (int k = 0; k < 5; ++k) {
      advance_time_lag(lag, 2.0);
      records.push_back(lag.record);
    }
    EXPECT_EQ(lag.elapsed, 10.0);
    const std::vector<std::int32_t> expected =
        length == 1 ? std::vector<std::int32_t>{1, 1, 1, 1, 1} : std::vector<std::int32_t>{1, 2, 3, 1, 2};
    EXPECT_EQ(records, expected);
  }
}

}  // namespace
}  // namespace tna
