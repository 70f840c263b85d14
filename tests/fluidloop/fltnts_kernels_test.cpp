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

// A fluid node (no links, rho cp VOL 1000 J/K, 300 K) joined by GL to a wall
// (C 1e6 J/K, 299 K), alone, in steps of 10 s: z = dt GL / (rho cp VOL) of 1
// and 2 are trapezoidal; from z = 2 on the node's start half takes it at the
// balance it turns to within the step's first moments, 1 - 2 / z of the way
// to the wall, and the step ends it at its balance with the wall's step (the
// trapezoidal step turned its departure round: by -2 / 3 at z = 10, -0.98 at
// z = 100). The wall's start half takes the node where the node's does, so
// the pair keeps its heat at every step. With the start half at S the pair's
// steps solve a (f1 - f0) = g (w0 - S + w1 - f1), b (w1 - w0) = g (S - w0 +
// f1 - w1), a and b the capacitances over dt, g = GL / 2.
TEST_F(FltntsKernels, FastFluidNodeEndsItsStepAtItsBalance) {
  for (const double z : {1.0, 2.0, 4.0, 10.0, 100.0}) {
    SCOPED_TRACE(z);
    restart();
    LoopModel m(2, 2);
    testing::build_decays(m, z * 100.0);
    gar_thermalnodestatuses(2) = "D";
    gar_thermalnodecapacitances(2) = 1.0e6;
    GLOR.DTIMEU = 10.0;
    NodeTemperatureWork w = m.work();
    Array1<double> flows(2);
    w.fluid.Tflows = flows.all();
    SweepFlags f = flags(2, 2);
    const double a = 100.0, b = 1.0e5, g = z * 50.0, heat = 1000.0 * 300.0 + 1.0e6 * 299.0;
    for (int n = 1; n <= 3; ++n) {
      const double f0 = gar_fluidnodetemps(2), w0 = gar_thermalnodetemps(2);
      const double S = z > 2.0 ? f0 + (1.0 - 2.0 / z) * (w0 - f0) : f0;
      // (a + g) f1 - g w1 = a f0 + g (w0 - S); -g f1 + (b + g) w1 = b w0 + g (S - w0).
      const double r1 = a * f0 + g * (w0 - S), r2 = b * w0 + g * (S - w0);
      const double det = (a + g) * (b + g) - g * g;
      const double f1 = (r1 * (b + g) + g * r2) / det, w1 = ((a + g) * r2 + g * r1) / det;
      step(w, f);
      EXPECT_NEAR(gar_fluidnodetemps(2), f1, 1e-9) << n;
      EXPECT_NEAR(gar_thermalnodetemps(2), w1, 1e-9) << n;
      if (z > 2.0) {
        EXPECT_NEAR(gar_fluidnodetemps(2), gar_thermalnodetemps(2), 1e-3 * std::fabs(f0 - w0)) << n;
      }
      EXPECT_NEAR(1000.0 * gar_fluidnodetemps(2) + 1.0e6 * gar_thermalnodetemps(2), heat, 1e-6) << n;
    }
  }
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
