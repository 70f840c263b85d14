#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_ordering.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/global_arrays.h"
#include "support/run_state.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

class FluidOrderingTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

std::vector<std::int32_t> values(const Array1<std::int32_t>& a) {
  std::vector<std::int32_t> v;
  for (std::int64_t i = 1; i <= a.size(); ++i) v.push_back(a(i));
  return v;
}

struct Layout {
  const char* name;
  std::int32_t NF;
  std::vector<std::pair<int, int>> links;
  std::vector<std::int32_t> order, start, end, diagonal;
  std::int64_t E;
};

// The breadth-first order along the links and the envelope pointers, word
// for word; the fluid position is the inverse of the order.
TEST_F(FluidOrderingTest, BreadthFirstOrderAndEnvelopeOfTheLinks) {
  const Layout layouts[] = {
      {"chain 1-2-3", 3, {{1, 2}, {2, 3}}, {1, 2, 3}, {1, 1, 2}, {2, 3, 3}, {1, 4, 7}, 7},
      {"triangle and a pair",
       5,
       {{1, 2}, {2, 3}, {1, 3}, {4, 5}},
       {1, 2, 3, 4, 5},
       {1, 1, 1, 4, 4},
       {3, 3, 3, 5, 5},
       {1, 5, 9, 10, 13},
       13},
      {"node 2 without links", 3, {{1, 3}}, {1, 3, 2}, {1, 1, 3}, {2, 2, 3}, {1, 4, 5}, 5},
      {"a part reached from its lowest node", 4, {{4, 2}, {1, 3}}, {1, 3, 2, 4}, {1, 1, 3, 3}, {2, 2, 4, 4},
       {1, 4, 5, 8}, 8},
  };
  for (const Layout& c : layouts) {
    SCOPED_TRACE(c.name);
    testing::reset_run_state();
    testing::FluidLoopModel net;
    for (std::int32_t k = 1; k <= c.NF; ++k) net.node();
    for (const auto& [a, b] : c.links) net.link(a, b);
    net.build();
    testing::OrderedFluidNodes x;
    EXPECT_EQ(values(x.order), c.order);
    EXPECT_EQ(values(x.start), c.start);
    EXPECT_EQ(values(x.end), c.end);
    EXPECT_EQ(values(x.diagonal), c.diagonal);
    EXPECT_EQ(x.E, c.E);
    for (std::int32_t k = 1; k <= c.NF; ++k) EXPECT_EQ(x.position(x.order(k)), k);
  }
}

// The links alone decide the order: a node's conductors are never taken
// for links.
TEST_F(FluidOrderingTest, ConductorsOfAFluidNodeAreNotLinks) {
  testing::FluidLoopModel net;
  net.thermal_node('D', 20.0, 1.0);
  for (int k = 0; k < 3; ++k) net.node();
  net.link(1, 3);
  net.conductor(testing::FluidLoopModel::GL, testing::fluid(1), testing::thermal(1), 1.0);
  net.conductor(testing::FluidLoopModel::GF, testing::fluid(3), testing::thermal(1), 1.0);
  net.build();
  testing::OrderedFluidNodes x;
  EXPECT_EQ(values(x.order), (std::vector<std::int32_t>{1, 3, 2}));
  EXPECT_EQ(x.E, 5);
}

// A hub linked to every other node fills the whole matrix: NF^2 words. At
// NF = 46341 that is past the largest word an integer pointer reaches; the
// length comes back whole, so that no dynamic core is taken to hold it.
TEST_F(FluidOrderingTest, EnvelopeTooLongForItsPointersKeepsItsLength) {
  constexpr std::int32_t NF = 46341;
  testing::FluidLoopModel net;
  for (std::int32_t k = 1; k <= NF; ++k) net.node();
  for (std::int32_t k = 2; k <= NF; ++k) net.link(1, k);
  net.build();
  testing::OrderedFluidNodes x;
  EXPECT_EQ(x.E, std::int64_t{NF} * NF);
  EXPECT_EQ(x.diagonal(2), NF + 2);
}

TEST_F(FluidOrderingTest, NoFluidNodesGiveAnEmptyEnvelope) {
  testing::FluidLoopModel net;
  net.thermal_node('D', 20.0, 1.0);
  net.build();
  testing::OrderedFluidNodes x;
  EXPECT_EQ(x.E, 0);
}

// |M| (cp1 + cp2) / 2 with the specific heats of the two ends at their own
// states, the same for either flow direction.
TEST_F(FluidOrderingTest, LinkConductanceFromTheFlowAndBothEndsSpecificHeats) {
  testing::FluidLoopModel net;
  net.node().T = 300.0;
  net.node().T = 400.0;
  for (const double T : {310.0, 350.0}) {
    testing::FluidNodeSpec& w = net.node();
    w.fluid = "WATER";
    w.T = T;
    w.VQ = 0.0;
    w.P = T < 320.0 ? 3.0e5 : 2.0e5;
  }
  net.link(1, 2, 0.02);
  net.link(2, 1, -0.02);
  net.link(1, 2, 0.0);
  net.link(3, 4, -0.5);
  net.build();
  SGMCAL();
  const double cp1 = XCP(1.0e5, 300.0, 1.0, FTYPEI("AIR"), 1);
  const double cp2 = XCP(1.0e5, 400.0, 1.0, FTYPEI("AIR"), 2);
  EXPECT_GT(std::fabs(cp2 - cp1), 1.0);
  EXPECT_DOUBLE_EQ(gar_massflowlinkconds(1), 0.02 * (cp1 + cp2) / 2.0);
  EXPECT_EQ(gar_massflowlinkconds(2), gar_massflowlinkconds(1));
  EXPECT_EQ(gar_massflowlinkconds(3), 0.0);
  const double cp3 = XCP(3.0e5, 310.0, 0.0, FTYPEI("WATER"), 3);
  const double cp4 = XCP(2.0e5, 350.0, 0.0, FTYPEI("WATER"), 4);
  EXPECT_NEAR(cp3, 4180.0, 20.0);
  EXPECT_DOUBLE_EQ(gar_massflowlinkconds(4), 0.5 * (cp3 + cp4) / 2.0);
}

TEST_F(FluidOrderingTest, CyclicSolutionSetsTheLinkConductancesThroughSGMCAL) {
  cyclic_fluid_services().SGMCAL = nullptr;
  install_link_conductance();
  EXPECT_EQ(cyclic_fluid_services().SGMCAL, &SGMCAL);
}

TEST_F(FluidOrderingTest, HumidAirIsFoundByItsExactName) {
  Array1<Text<24>> names(4);
  names(1) = "WATER";
  names(2) = "AIR";
  names(3) = "AIRWX";
  names(4) = "AIRW";
  EXPECT_EQ(FTAIRW(names.all(), 4), 1);
  EXPECT_EQ(FTAIRW(names.all(), 3), 0) << "AIRWX is not humid air";
  names(1) = " AIRW";
  EXPECT_EQ(FTAIRW(names.all(), 3), 0);
  EXPECT_EQ(FTAIRW(names.all(), 0), 0);
}

}  // namespace
}  // namespace tna
