#include <gtest/gtest.h>

#include "fluidloop/fluid_node_properties.h"
#include "fluids/property_functions.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "store/control_constants.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr std::int32_t kWater = 2, kAir = 3;

struct FluidNodes {
  Array1<double> P{3}, T{3}, VQ{3}, FE{3}, X{3}, CP{3}, RHO{3};
  Array1<Text<24>> FT{3};
};

class FluidNodeProperties : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// Water at 101325 Pa: at the saturation temperature the enthalpy is the
// liquid's, just above it the vapour's (IAPWS-IF97 latent heat 2256.5 kJ/kg
// within 0.5 %); the nodes' own qualities stay as they were.
TEST_F(FluidNodeProperties, EnthalpyFollowsThePhaseOfPressureAndTemperatureOnly) {
  FluidNodes n;
  const double P = 101325.0;
  const double Tsat = XTEMPS(P, kWater, 0);
  for (int k = 1; k <= 3; ++k) {
    n.FT(k) = "WATER";
    n.P(k) = P;
    n.VQ(k) = 0.5;
  }
  n.T(1) = Tsat;
  n.T(2) = Tsat + 1.0e-3;
  n.T(3) = 293.15;
  SNFE(n.P.all(), n.FT.all(), 3, 7, n.T.all(), n.FE.all(), n.X.all());
  EXPECT_EQ(n.X(1), 0.0);
  EXPECT_EQ(n.X(2), 1.0);
  EXPECT_EQ(n.X(3), 0.0);
  EXPECT_EQ(n.FE(1), XENTH(P, Tsat, 0.0, kWater, 8));
  EXPECT_NEAR(n.FE(2) - n.FE(1), 2256.5e3, 0.005 * 2256.5e3);
  EXPECT_EQ(n.FE(3), XENTH(P, 293.15, 0.0, kWater, 10));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(n.VQ(k), 0.5);
}

// Air at 1e5 Pa and 300 K: the ideal-gas density P / (R T) with R = 287.05
// J/(kg K) within 0.5 %; each value that of the property function at the
// node's own quality.
TEST_F(FluidNodeProperties, SpecificHeatsAndDensitiesAtEachNodesState) {
  FluidNodes n;
  n.FT(1) = "AIR", n.P(1) = 1.0e5, n.T(1) = 300.0, n.VQ(1) = 1.0;
  n.FT(2) = "WATER", n.P(2) = 2.0e5, n.T(2) = 320.0, n.VQ(2) = 0.0;
  n.FT(3) = "WATER", n.P(3) = 101325.0, n.T(3) = XTEMPS(101325.0, kWater, 0), n.VQ(3) = 1.0;
  SCPRHO(3, 4, n.RHO.all(), n.CP.all(), n.P.all(), n.FT.all(), n.VQ.all(), n.T.all());
  EXPECT_NEAR(n.RHO(1), 1.0e5 / (287.05 * 300.0), 0.005 * 1.161);
  EXPECT_EQ(n.CP(1), XCP(1.0e5, 300.0, 1.0, kAir, 5));
  for (int k = 2; k <= 3; ++k) {
    EXPECT_EQ(n.CP(k), XCP(n.P(k), n.T(k), n.VQ(k), kWater, 4 + k));
    EXPECT_EQ(n.RHO(k), XRHO(n.P(k), n.T(k), n.VQ(k), kWater, 4 + k));
  }
  EXPECT_LT(n.RHO(3), 1.0);  // saturated vapour, not liquid
}

}  // namespace
}  // namespace tna
