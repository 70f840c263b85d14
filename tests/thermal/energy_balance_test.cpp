#include <gtest/gtest.h>

#include <cmath>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/energy_balance.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;
constexpr double kTabs = 273.15;

class EnergyBalance : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// B1 (100) -GL 1- D2 (50, 5 W) <-GF 2- D3 (20); B4 (0) -GR 0.25- D2;
// B5 (80) -GF 3-> D3 and a GL 2 between the boundaries B1 and B5, whose heat
// never passes through the network and is not counted.
TEST_F(EnergyBalance, BoundaryFlowsAndFluidicFlowsAgainstHeatLoads) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 100.0);
  b.node(2, 'D', 50.0).QS = 5.0;
  b.node(3, 'D', 20.0);
  b.node(4, 'B', 0.0);
  b.node(5, 'B', 80.0);
  b.gl(1, 2, 1.0);
  b.gf(3, 2, 2.0);
  b.gr(4, 2, 0.25);
  b.gf(5, 3, 3.0);
  b.gl(1, 5, 2.0);
  b.build();

  const double in = 1.0 * 50.0     // B1 into D2
                    + 3.0 * 60.0;  // GF from B5 into D3, counted at D3
  const double radiated = 0.25 * kStefan * (std::pow(50.0 + kTabs, 4) - std::pow(kTabs, 4));
  const double out = 2.0 * 30.0   // GF: D2 receives from the colder D3
                     + radiated;  // D2 to B4, counted at B4
  SENGBL(thermal_network(), kStefan, gar_thermalnodetemps.all(), kTabs);
  const double expected = std::fabs(5.0 + in - out);
  EXPECT_NEAR(GLOR.ENBALA, expected, 1e-9);
  EXPECT_NEAR(GLOR.ENBALR, expected / std::max(out, in + 5.0), 1e-12);
}

TEST_F(EnergyBalance, NetworkWithoutFlowsHasZeroRelativeImbalance) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 10.0);
  b.node(2, 'D', 10.0);
  b.gl(1, 2, 1.0);
  b.build();
  SENGBL(thermal_network(), kStefan, gar_thermalnodetemps.all(), kTabs);
  EXPECT_EQ(GLOR.ENBALA, 0.0);
  EXPECT_EQ(GLOR.ENBALR, 0.0);
}

// B1 (100) -GL 1- D2 (50, a 20 W sink); D3 (a 5 W and a 3 W source) on its
// own. The sink leaves the network like an outflow: ENBALA = |8 - 20 + 50|
// over max(0 + 20, 50 + 8). With a 20 W source on D2 instead, the divisor is
// the inflow and all loads, max(0, 50 + 28), as without the sink rule.
TEST_F(EnergyBalance, HeatSinksCountWithTheOutflows) {
  struct Case {
    double q2, enbala, enbalr;
  };
  for (const Case& c : {Case{-20.0, 38.0, 38.0 / 58.0}, Case{20.0, 78.0, 1.0}}) {
    testing::NetworkBuilder b;
    b.node(1, 'B', 100.0);
    b.node(2, 'D', 50.0).QI = c.q2;
    testing::NetworkNode& source = b.node(3, 'D', 10.0);
    source.QS = 5.0;
    source.QR = 3.0;
    b.gl(1, 2, 1.0);
    b.build();
    SENGBL(thermal_network(), kStefan, gar_thermalnodetemps.all(), kTabs);
    EXPECT_EQ(GLOR.ENBALA, c.enbala) << c.q2;
    EXPECT_EQ(GLOR.ENBALR, c.enbalr) << c.q2;
    testing::reset_run_state();
  }
}

// Without loads, B1 (300 K) -GL 2- D2 at 300 K + dT: a flow at the rounding
// of its terms (dT a few units in the last place of 300) leaves nothing to
// measure the imbalance against, and ENBALR is 0 with ENBALA the residual; a
// flow of 1e-6 K's worth is no rounding, and all of it is imbalance.
TEST_F(EnergyBalance, FlowsAtRoundingLevelHaveNoRelativeImbalance) {
  const double ulp = std::nextafter(300.0, 400.0) - 300.0;
  const struct {
    double dT, ENBALR;
  } cases[] = {{ulp, 0.0}, {-3.0 * ulp, 0.0}, {1.0e-6, 1.0}, {-1.0e-6, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dT);
    testing::NetworkBuilder b;
    b.node(1, 'B', 300.0);
    b.node(2, 'D', 300.0 + c.dT);
    b.gl(1, 2, 2.0);
    b.build();
    SENGBL(thermal_network(), kStefan, gar_thermalnodetemps.all(), 0.0);
    EXPECT_NEAR(GLOR.ENBALA, std::fabs(2.0 * c.dT), 1e-12);
    EXPECT_EQ(GLOR.ENBALR, c.ENBALR);
    testing::reset_run_state();
  }
}

// D1 (356.95, 0.1 W) -GL 1e-3- B2 (300) is 0.04305 W out of balance against
// its 0.1 W. Conductors that carry no heat (an unloaded D3 at 300 K, or a
// unit in the last place above, joined by GL 1e9 to B4 at 300 K; a GL 1e12
// between B2 and B4) and heat between two boundaries (GL 1000 from B4 at 400
// K to B2) change neither the imbalance nor what it is measured against.
TEST_F(EnergyBalance, ConductorsCarryingNoHeatLeaveTheRelativeImbalance) {
  const double ulp = std::nextafter(300.0, 400.0) - 300.0;
  const struct {
    const char* name;
    double idle_node, idle_gl, mount2, between;
  } cases[] = {{"alone", 0.0, 0.0, 300.0, 0.0},
               {"idle node", 300.0, 1.0e9, 300.0, 0.0},
               {"idle node a unit off", 300.0 + ulp, 1.0e9, 300.0, 0.0},
               {"idle boundary pair", 0.0, 0.0, 300.0, 1.0e12},
               {"heat between boundaries", 0.0, 0.0, 400.0, 1.0e3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::NetworkBuilder b;
    b.node(1, 'D', 356.95).QI = 0.1;
    b.node(2, 'B', 300.0);
    b.node(3, c.idle_gl > 0.0 ? 'D' : 'B', c.idle_node);
    b.node(4, 'B', c.mount2);
    b.gl(1, 2, 1.0e-3);
    if (c.idle_gl > 0.0) b.gl(3, 4, c.idle_gl);
    if (c.between > 0.0) b.gl(2, 4, c.between);
    b.build();
    SENGBL(thermal_network(), kStefan, gar_thermalnodetemps.all(), 0.0);
    const double residual = c.idle_node > 300.0 ? 1.0e9 * ulp : 0.0;
    EXPECT_NEAR(GLOR.ENBALA, 0.04305 - residual, 1e-12);
    EXPECT_NEAR(GLOR.ENBALR, 0.4305, 1e-3);
    testing::reset_run_state();
  }
}

}  // namespace
}  // namespace tna
