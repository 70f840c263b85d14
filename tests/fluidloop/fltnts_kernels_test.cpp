#include "fluidloop/fltnts_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "fluidloop/loop_model.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::LoopModel;

class FltntsKernels : public testing::LoopKernelTest {
 protected:

  // The step's flags and the fluid order 1, 2, ...
  SweepFlags flags(std::int32_t nt, std::int32_t nf) {
    thermal_flags.allocate(nt);
    fluid_flags.allocate(nf);
    order.allocate(nf);
    for (std::int32_t k = 1; k <= nf; ++k) order(k) = k;
    return {thermal_flags.all(), fluid_flags.all(), order.all()};
  }
  // One step: FLTNIM, the results committed; returns the sweeps.
  static std::int32_t step(NodeTemperatureWork& w, SweepFlags& f, double* largest = nullptr) {
    std::int32_t sweeps = 0;
    double change = 0.0;
    FLTNIM(fluid_loop_network(), w, f, sweeps, change);
    testing::commit(w);
    if (largest != nullptr) *largest = change;
    return sweeps;
  }

  Array1<std::int32_t> thermal_flags, fluid_flags, order;
};

// A D node (C 1000, 400 K) with GL 10 to an R node at 300 K, and an F node
// without links (rho cp VOL 1000 J/K) with GL 5 to a wall 1 K colder: steps
// of 10 s are trapezoidal, each gap shrinking by (1 - x) / (1 + x), x = G dt
// / (2 C). T(500) = 300 + 100 (0.95 / 1.05)^50. The D node sets CSGMIN.
TEST_F(FltntsKernels, ImplicitStepsAreTrapezoidal) {
  LoopModel m(2, 2);
  testing::build_decays(m, 5.0);
  GLOR.DTIMEU = 10.0;
  NodeTemperatureWork w = m.work();
  SweepFlags f = flags(2, 2);
  for (int n = 1; n <= 50; ++n) step(w, f);
  EXPECT_NEAR(gar_thermalnodetemps(1), 300.67098886159, 1e-9);
  EXPECT_NEAR(gar_fluidnodetemps(2) - 299.0, std::pow(0.975 / 1.025, 50), 1e-9);
  EXPECT_EQ(gar_fluidnodetemps(1), 300.0);
  EXPECT_EQ(GLOR.CSGMIN, 100.0);
  EXPECT_EQ(GLOI.NCSGMN, 1);
}

// Node 1 sits at balance with its wall (converged in the first sweep) until
// VARIABLES1 of the second sweep loads it; node 3, stepped from 400 K
// towards its wall at 300 K, needs a second sweep. METHOD 1 skips node 1 in
// the rest of its first series and then starts series until one converges
// in its first sweep; METHOD 0 makes one series; another METHOD repeats
// series without skipping. NLOOPT 1 allows one sweep.
TEST_F(FltntsKernels, SweepSeriesFollowMethod) {
  struct Case {
    std::int32_t method, nloopt;
    int sweeps;
    bool skipped;  // node 1 unchanged by the second sweep
  };
  for (const Case c : {Case{1, 100, 5, true}, Case{0, 100, 3, false}, Case{2, 100, 4, false}, Case{1, 1, 1, true}}) {
    SCOPED_TRACE(c.method);
    SCOPED_TRACE(c.nloopt);
    LoopModel m(4, 0);
    m.gl(LoopModel::th(1), LoopModel::th(2), 10.0);
    m.gl(LoopModel::th(3), LoopModel::th(4), 10.0);
    m.build();
    for (const std::int32_t k : {1, 2, 4}) gar_thermalnodetemps(k) = 300.0;
    gar_thermalnodetemps(3) = 400.0;
    gar_thermalnodecapacitances(1) = gar_thermalnodecapacitances(3) = 1000.0;
    gar_thermalnodestatuses(2) = gar_thermalnodestatuses(4) = "B";
    GLOI.METHOD = c.method;
    GLOI.NLOOPT = c.nloopt;
    GLOR.RELXCA = 1.0e-9;
    GLOR.DTIMEU = 10.0;
    NodeTemperatureWork w = m.work();
    SweepFlags f = flags(4, 0);
    std::vector<double> node1;  // node 1's step-end temperature before each sweep
    variables1 = 0;
    on_variables1 = [&] {
      node1.push_back(w.Tend(1));
      if (variables1 == 2) gar_thermalnodeheatsourcesinternal(1) = 50.0;
    };
    const std::int32_t sweeps = step(w, f);
    EXPECT_EQ(sweeps, c.sweeps);
    EXPECT_EQ(variables1, c.sweeps);
    if (c.sweeps >= 3) {
      EXPECT_EQ(node1[2] == 300.0, c.skipped);
    }
    if (c.sweeps > 1) {
      EXPECT_GT(gar_thermalnodetemps(1), 300.0);
    }
    restart();
  }
}

// STSTAB's first estimate of a node that only radiates and loses more than
// it receives has no value: the run stops.
TEST_F(FltntsKernels, RadiatingNodeWithoutBalanceStopsTheRun) {
  LoopModel m(2, 0);
  m.gr(LoopModel::th(1), LoopModel::th(2), 1.0);
  m.build();
  GLOR.TABS = 273.15;
  GLOR.STEFAN = testing::kStefan;
  GLOR.DTIMEU = 1.0;
  gar_thermalnodeheatsourcesinternal(1) = -1.0e3;
  gar_thermalnodestatuses(2) = "B";
  gar_thermalnodetemps(2) = -273.15;
  NodeTemperatureWork w = m.work();
  SweepFlags f = flags(2, 0);
  EXPECT_EQ(testing::exit_code_of([&] { step(w, f); }), 1);
  testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 1 in main model", "FATAL ERROR",
                          "(STSTAB,   1)");
}

// Implicit steps bring the heated channel to its steady state: each wall 1 K
// above its fluid node, and the links carry off the 3 W.
TEST_F(FltntsKernels, HeatedChannelCarriesOffItsHeat) {
  LoopModel m(3, 5);
  testing::build_heated_channel(m);
  GLOR.DTIMEU = 0.005;
  NodeTemperatureWork w = m.work();
  SweepFlags f = flags(3, 5);
  for (int n = 1; n <= 1000; ++n) step(w, f);
  for (std::int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(gar_thermalnodetemps(k) - gar_fluidnodetemps(k + 1), 1.0, 1e-6);
  EXPECT_NEAR(testing::heat_carried(), 3.0, 1e-5);
}

}  // namespace
}  // namespace tna
