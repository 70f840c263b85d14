#include "fluidloop/fltntf_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "fluidloop/loop_model.h"
#include "platform/units.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::LoopModel;

class FltntfKernels : public testing::LoopKernelTest {
 protected:
  void SetUp() override {
    LoopKernelTest::SetUp();
    GLOR.DTCOUR = 1.0e38;
  }
};

double rho_cp(std::int32_t k, double T) {
  return XRHO(gar_fluidnodepressures(k), T, 1.0, 3, 2 + k) * XCP(gar_fluidnodepressures(k), T, 1.0, 3, 2 + k);
}

// A D node (C 1000, 400 K) with GL 10 to an R fluid node at 300 K, and an F
// node (rho cp VOL 1000 J/K at 300 K) with GL 20 to a boundary at 299 K: one
// explicit step of 10 s takes 1 - G dt / C of each gap off. CSGMIN is the
// least of C / G and the fluid node's ratio at its new temperature, and the
// next step 0.95 CSGMIN unless RLCOUR DTCOUR is smaller. With NLOOPT 1 the
// arithmetic and H-node passes make one each.
TEST_F(FltntfKernels, ExplicitStepsAndTheirStabilityLimit) {
  struct Case {
    double dtcour, rlcour, next;  // next < 0: 0.95 CSGMIN
  };
  for (const Case c : {Case{1.0e38, 1.0, -1.0}, Case{10.0, 2.0, 20.0}, Case{1.0e38, 0.0, -1.0}}) {
    SCOPED_TRACE(c.dtcour);
    LoopModel m(2, 2);
    testing::build_decays(m, 20.0);
    GLOR.DTIMEU = 10.0;
    GLOR.DTCOUR = c.dtcour;
    GLOR.RLCOUR = c.rlcour;
    GLOI.NLOOPT = 1;
    NodeTemperatureWork w = m.work();
    std::int32_t passes = 0;
    double largest = 0.0;
    FLTNEX(fluid_loop_network(), w, passes, largest);
    EXPECT_NEAR(w.Tend(1), 390.0, 1e-10);
    EXPECT_NEAR(w.fluid.Tend(2), 299.8, 1e-10);
    EXPECT_EQ(w.fluid.Tend(1), 300.0);
    EXPECT_EQ(w.Tend(2), 299.0);
    EXPECT_NEAR(largest, 10.0, 1e-10);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(variables1, 2);
    const double fluid_ratio = rho_cp(2, w.fluid.Tend(2)) * gar_fluidnodelengths(2) / 20.0;
    EXPECT_NEAR(GLOR.CSGMIN, fluid_ratio, 1e-12 * fluid_ratio);
    EXPECT_EQ(GLOI.NCSGMN, 2 + 2);
    EXPECT_EQ(GLOR.DTIMEI, c.next < 0.0 ? 0.95 * GLOR.CSGMIN : c.next);
    EXPECT_EQ(GLOC.SOLTYP, "");
    restart();
  }
}

// |C| of exactly 1e-37 counts as a capacitance for the step (the node is
// not an arithmetic node, whose load without conductors would stop the run)
// but not for the largest change.
TEST_F(FltntfKernels, CapacitanceAtTheLimitIsSteppedButNotCounted) {
  LoopModel m(2, 0);
  m.build();
  gar_thermalnodecapacitances(1) = 1.0e-37;
  gar_thermalnodeheatsourcesinternal(1) = 1.0e-36;
  gar_thermalnodestatuses(2) = "B";
  GLOR.DTIMEU = 0.1;
  NodeTemperatureWork w = m.work();
  std::int32_t passes = 0;
  double largest = -1.0;
  FLTNEX(fluid_loop_network(), w, passes, largest);
  EXPECT_NEAR(w.Tend(1), 1.0, 1e-12);
  EXPECT_EQ(largest, 0.0);
  EXPECT_EQ(GLOR.CSGMIN, 1.0e38);
}

// Nodes without capacitance (GL 2 to an R node at 300 and GL 3 to a
// boundary at 400 with 5 W; GR 1 to the boundary only with 100 W) and an H
// node (GL 4 to the boundary, 8 W) reach their balances in one pass each; the
// second pass of each finds nothing to change.
TEST_F(FltntfKernels, NodesWithoutStorageReachTheirBalance) {
  LoopModel m(3, 2);
  m.gl(LoopModel::th(1), LoopModel::th(2), 3.0);
  m.gl(LoopModel::th(1), LoopModel::fl(1), 2.0);
  m.gr(LoopModel::th(3), LoopModel::th(2), 1.0);
  m.gl(LoopModel::fl(2), LoopModel::th(2), 4.0);
  m.build();
  gar_thermalnodeheatsourcessolar(3) = 100.0;
  GLOR.TABS = 273.15;
  gar_thermalnodeheatsourcessolar(1) = 5.0;
  gar_thermalnodestatuses(2) = "B";
  gar_thermalnodetemps(2) = 400.0;
  gar_fluidnodestatuses(1) = "R";
  gar_fluidnodetemps(1) = 300.0;
  gar_fluidnodestatuses(2) = "H";
  gar_fluidnodeheatsources(2) = 8.0;
  GLOR.DTIMEU = 1.0;
  NodeTemperatureWork w = m.work();
  std::int32_t passes = 0;
  double largest = -1.0;
  FLTNEX(fluid_loop_network(), w, passes, largest);
  EXPECT_NEAR(w.Tend(1), 361.0, 1e-10);
  EXPECT_NEAR(w.Tend(3), std::pow(std::pow(673.15, 4) + 100.0 / testing::kStefan, 0.25) - 273.15, 1e-10);
  EXPECT_NEAR(w.fluid.Tend(2), 402.0, 1e-10);
  EXPECT_EQ(passes, 4);
  EXPECT_EQ(largest, 0.0);
}

// A node without capacitance that only radiates and loses more than it
// receives has no balance; one with a load and no conductors jumps by 1e20.
TEST_F(FltntfKernels, ArithmeticNodeWithoutBalanceStopsTheRun) {
  for (const bool radiates : {true, false}) {
    SCOPED_TRACE(radiates);
    LoopModel m(2, 0);
    if (radiates) m.gr(LoopModel::th(1), LoopModel::th(2), 1.0);
    m.build();
    GLOR.TABS = 273.15;
    GLOR.DTIMEU = 1.0;
    gar_thermalnodeheatsourcesinternal(1) = -1.0e3;
    gar_thermalnodestatuses(2) = "B";
    gar_thermalnodetemps(2) = -273.15;
    NodeTemperatureWork w = m.work();
    std::int32_t passes = 0;
    double largest = 0.0;
    EXPECT_EQ(testing::exit_code_of([&] { FLTNEX(fluid_loop_network(), w, passes, largest); }), 1);
    testing::expect_one_box(printed(), "Temperature > 1.0D10 detected@ Node 1 in main model", "FATAL ERROR",
                            "(FSTARH,   1)");
    restart();
  }
}

// A step taken again with other condensation heats in the walls' loads
// (FLTNTF's humid air) gives what the whole step gives from the same state
// with those heats, to the last bit: on the heated channel with wall 2
// without capacitance and fluid node 4 of status H, which the heats reach
// through the walls; the fluid nodes' explicit step does not depend on them.
// QR is as before either way.
TEST_F(FltntfKernels, StepTakenAgainWithOtherHeatsGivesTheWholeStep) {
  struct Result {
    std::vector<double> T, TF, QR;
    std::int32_t passes = 0, ncsgmn = 0;
    double largest = 0.0, csgmin = 0.0, dtimei = 0.0;
  };
  const double first[] = {0.5, 2.0, 0.0}, other[] = {1.5, 0.2, 3.0};
  // again: the step with the first heats, then taken again with the others;
  // else the whole step with `heats`.
  auto run = [&](bool again, const double* heats) {
    restart();
    LoopModel m(3, 5);
    testing::build_heated_channel(m);
    gar_thermalnodecapacitances(2) = 0.0;
    gar_fluidnodestatuses(4) = "H";
    GLOR.DTIMEU = 0.01;
    GLOR.RLCOUR = 1.0;
    NodeTemperatureWork w = m.work();
    Result r;
    const FluidLoopNetwork net = fluid_loop_network();
    for (std::int32_t k = 1; k <= 3; ++k) w.condensation(k) = again ? first[k - 1] : heats[k - 1];
    FLTNEX(net, w, r.passes, r.largest);
    if (again) {
      for (std::int32_t k = 1; k <= 3; ++k) w.condensation(k) = other[k - 1];
      explicit_step_taken_again(net, w, r.passes, r.largest);
    }
    for (std::int32_t k = 1; k <= 3; ++k) r.T.push_back(w.Tend(k));
    for (std::int32_t k = 1; k <= 5; ++k) r.TF.push_back(w.fluid.Tend(k));
    for (std::int32_t k = 1; k <= 3; ++k) r.QR.push_back(gar_thermalnodeheatsourcesother(k));
    r.ncsgmn = GLOI.NCSGMN;
    r.csgmin = GLOR.CSGMIN;
    r.dtimei = GLOR.DTIMEI;
    return r;
  };
  const Result before = run(false, first), whole = run(false, other), again = run(true, other);
  // The heats move both walls and the H node.
  for (std::size_t k : {0, 1}) EXPECT_NE(before.T[k], whole.T[k]);
  EXPECT_NE(before.TF[3], whole.TF[3]);
  EXPECT_EQ(again.T, whole.T);
  EXPECT_EQ(again.TF, whole.TF);
  EXPECT_EQ(again.QR, std::vector<double>(3, 0.0));
  EXPECT_EQ(again.passes, whole.passes);
  EXPECT_EQ(again.largest, whole.largest);
  EXPECT_EQ(again.csgmin, whole.csgmin);
  EXPECT_EQ(again.ncsgmn, whole.ncsgmn);
  EXPECT_EQ(again.dtimei, whole.dtimei);
}

// Explicit steps of 0.95 CSGMIN bring the heated channel to its steady state:
// each wall 1 K above its fluid node, and the links carry off the 3 W.
TEST_F(FltntfKernels, HeatedChannelCarriesOffItsHeat) {
  LoopModel m(3, 5);
  testing::build_heated_channel(m);
  NodeTemperatureWork w = m.work();
  GLOR.DTIMEU = 1.0e-4;
  double time = 0.0;
  while (time < 5.0) {
    std::int32_t passes = 0;
    double largest = 0.0;
    FLTNEX(fluid_loop_network(), w, passes, largest);
    testing::commit(w);
    time += GLOR.DTIMEU;
    ASSERT_LE(GLOR.DTIMEI, 0.95 * GLOR.CSGMIN);
    GLOR.DTIMEU = GLOR.DTIMEI;
  }
  for (std::int32_t k = 1; k <= 3; ++k) EXPECT_NEAR(gar_thermalnodetemps(k) - gar_fluidnodetemps(k + 1), 1.0, 1e-6);
  EXPECT_NEAR(testing::heat_carried(), 3.0, 1e-5);
  EXPECT_GT(gar_fluidnodetemps(4) - gar_fluidnodetemps(1), 1.9);
}

}  // namespace
}  // namespace tna
