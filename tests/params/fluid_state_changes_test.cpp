// Fluid node states completed where a later statement reads them and after
// a case's statements: the pair each change defines, kept as the node's
// descriptor, the later of two changes that cannot both hold deciding, the
// mass source, and nodes no statement touched left as they are. Water
// at 101325 Pa absolute; values from the steam tables.
#include <gtest/gtest.h>

#include <string>

#include "fluidloop/fluid_initial_state.h"
#include "params/fluid_state_changes.h"
#include "params/node_statements.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr std::int32_t kT = 2, kP = 17, kFE = 18, kFH = 22, kFR = 23, kFT = 24, kVQ = 28, kPHI = 32, kFST = 36;
constexpr double kLiquidRise = 83.61e3;  // h(313.15 K) - h(293.15 K), J/kg
constexpr double kLatent = 2256.5e3;     // hv - hl at 101325 Pa, J/kg

// Fluid nodes 1 to 5, completed from their descriptors as INITIAL leaves
// them: 1 liquid at 293.15 K (P&T), 2 half evaporated (P&VQ), 3 half
// evaporated at 373.15 K (T&VQ), 4 liquid at 293.15 K with a source of
// 0.1 kg/s entering at 293.15 K, 5 liquid at 293.15 K.
class ChangedFluidStates : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    model.submodel("MAIN", 0).fluid_nodes(1, 5);
    model.dynamic_core(100);
    model.build();
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
    const char* descriptors[] = {"P&T", "P&VQ", "T&VQ", "P&T", "P&T"};
    for (std::int32_t k = 1; k <= 5; ++k) {
      gar_fluidnodefluidtypes(k) = "WATER";
      gar_fluidnodestatedescriptors(k) = descriptors[k - 1];
      gar_fluidnodepressures(k) = 101325.0;
      gar_fluidnodetemps(k) = k == 3 ? 373.15 : 293.15;
      gar_fluidnodevapourqualities(k) = k == 2 || k == 3 ? 0.5 : 0.0;
      gar_fluidnodehydraulicdiameters(k) = 0.02;
      gar_fluidnodelengths(k) = 1.0;
      gar_fluidnodeflowareas(k) = 1e-4;
      gar_fluidnodemassflowsources(k) = k == 4 ? 0.1 : 0.0;
      gar_fluidnodemasssourcetemps(k) = 293.15;
      FGEIND(k, k, 0.0);
    }
    clear_fluid_state_changes(true);
  }
  void TearDown() override { testing::reset_run_state(); }

  static void apply(const char* command, std::int32_t code, const char* node, const std::string& value) {
    std::int32_t status = -1;
    PARNOD(command, code, node, value, 1, status);
    ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);
  }

  testing::ModelBuilder model;
};

TEST_F(ChangedFluidStates, TemperatureOrEnthalpyGivesTheOtherAtTheNodePressure) {
  const double h293 = gar_fluidnodespecenthalpies(1);
  apply("CHANGE", kT, "1", "313.15");
  apply("CHANGE", kFE, "5", std::to_string(h293 + kLiquidRise));
  complete_changed_fluid_states();
  EXPECT_NEAR((gar_fluidnodespecenthalpies(1) - h293) / kLiquidRise, 1.0, 0.005);
  EXPECT_NEAR(gar_fluidnodetemps(5), 313.15, 0.2);
  for (std::int32_t k : {1, 5}) {
    EXPECT_EQ(gar_fluidnodevapourqualities(k), 0.0);
    EXPECT_EQ(gar_fluidnodeflowregimes(k), "LIQ");
  }
}

TEST_F(ChangedFluidStates, TheLaterOfTwoChangesThatCannotBothHoldDecides) {
  const double h293 = gar_fluidnodespecenthalpies(1);
  apply("CHANGE", kFE, "1", "1.0");
  apply("CHANGE", kT, "1", "313.15");
  apply("CHANGE", kT, "5", "350");
  apply("SCALE", kFE, "5", "1.0");
  complete_changed_fluid_states();
  EXPECT_EQ(gar_fluidnodetemps(1), 313.15);
  EXPECT_NEAR((gar_fluidnodespecenthalpies(1) - h293) / kLiquidRise, 1.0, 0.005);
  EXPECT_EQ(gar_fluidnodestatedescriptors(1), "P&T");
  // The scale reads the enthalpy of 350 K, which keeps that temperature;
  // the node is now given by its enthalpy.
  EXPECT_NEAR(gar_fluidnodetemps(5), 350.0, 1e-4);
  EXPECT_EQ(gar_fluidnodestatedescriptors(5), "P&FE");
}

TEST_F(ChangedFluidStates, AStatementReadsTheStateTheStatementsBeforeItLeft) {
  const double h293 = gar_fluidnodespecenthalpies(1);
  apply("CHANGE", kFE, "1", std::to_string(h293 + kLiquidRise));
  apply("SCALE", kT, "1", "1.01");
  // Half evaporated at the pressure of saturation at 120 C: the scale reads
  // that saturation temperature, and the node is given by it.
  apply("CHANGE", kP, "2", "198670");
  apply("SCALE", kT, "2", "1.0");
  complete_changed_fluid_states();
  EXPECT_NEAR(gar_fluidnodetemps(1) / 1.01, 313.15, 0.2);
  EXPECT_EQ(gar_fluidnodestatedescriptors(1), "P&T");
  EXPECT_NEAR(gar_fluidnodetemps(2), 393.15, 0.2);
  EXPECT_EQ(gar_fluidnodestatedescriptors(2), "P&T");
}

TEST_F(ChangedFluidStates, QualityAndSaturatedTemperatureKeepTheirTwoPhasePairs) {
  const double h2 = gar_fluidnodespecenthalpies(2), t2 = gar_fluidnodetemps(2);
  apply("CHANGE", kVQ, "2", "0.25");
  apply("CHANGE", kT, "3", "393.15");
  complete_changed_fluid_states();
  EXPECT_EQ(gar_fluidnodetemps(2), t2);
  EXPECT_NEAR((h2 - gar_fluidnodespecenthalpies(2)) / (0.25 * kLatent), 1.0, 0.005);
  EXPECT_EQ(gar_fluidnodeflowregimes(2), "HEM");
  EXPECT_NEAR(gar_fluidnodepressures(3) / 198.67e3, 1.0, 0.005);  // saturation at 120 C
  EXPECT_EQ(gar_fluidnodevapourqualities(3), 0.5);
  // A temperature given to a node held by pressure and quality leaves the
  // saturation line: liquid at the node's pressure.
  apply("CHANGE", kT, "2", "350");
  complete_changed_fluid_states();
  EXPECT_EQ(gar_fluidnodetemps(2), 350.0);
  EXPECT_EQ(gar_fluidnodevapourqualities(2), 0.0);
  EXPECT_EQ(gar_fluidnodeflowregimes(2), "LIQ");
}

TEST_F(ChangedFluidStates, PressureOfASaturatedNodeKeepsItsQuality) {
  apply("CHANGE", kP, "3", "198670");
  complete_changed_fluid_states();
  EXPECT_NEAR(gar_fluidnodetemps(3), 393.15, 0.2);
  EXPECT_EQ(gar_fluidnodevapourqualities(3), 0.5);
}

TEST_F(ChangedFluidStates, DescriptorFluidAndHumidityCompleteTheNodeFromItsDescriptor) {
  // An enthalpy left by model code is taken up once the descriptor names it.
  gar_fluidnodespecenthalpies(4) += kLiquidRise;
  apply("CHANGE", kFST, "4", "'FE&P'");
  apply("CHANGE", kFT, "1", "'AIR'");
  apply("CHANGE", kFT, "5", "'AIRW'");
  apply("CHANGE", kPHI, "5", "1");
  complete_changed_fluid_states();
  EXPECT_NEAR(gar_fluidnodetemps(4), 313.15, 0.2);
  EXPECT_EQ(gar_fluidnodestatedescriptors(4), "FE&P");
  EXPECT_EQ(gar_fluidnodevapourqualities(1), 1.0);
  EXPECT_EQ(gar_fluidnodeflowregimes(1), "VAP");
  // Saturated at 20 C: 0.622 x 2339 Pa / (101325 Pa - 2339 Pa).
  EXPECT_NEAR(gar_fluidnodespechumidities(5) / 0.01470, 1.0, 0.01);
  EXPECT_EQ(gar_fluidnodevapourqualities(5), gar_fluidnodespechumidities(5));
}

TEST_F(ChangedFluidStates, SourceTemperatureOrEnthalpyGivesTheOther) {
  const double fh = gar_fluidnodemasssourcespecenthalpies(4), h4 = gar_fluidnodespecenthalpies(4);
  apply("CHANGE", kFR, "4", "313.15");
  complete_changed_fluid_states();
  EXPECT_NEAR((gar_fluidnodemasssourcespecenthalpies(4) - fh) / kLiquidRise, 1.0, 0.005);
  EXPECT_EQ(gar_fluidnodemasssourcespechumidities(4), 0.0);
  EXPECT_EQ(gar_fluidnodespecenthalpies(4), h4);
  apply("CHANGE", kFH, "4", std::to_string(fh));
  complete_changed_fluid_states();
  EXPECT_NEAR(gar_fluidnodemasssourcetemps(4), 293.15, 1e-4);
}

TEST_F(ChangedFluidStates, NodesNoStatementTouchedKeepEveryBit) {
  // Node 5 made inconsistent by hand, as model code may leave it.
  gar_fluidnodetemps(5) = 350.0;
  gar_fluidnodevolumes(1) = 7.0;
  double before[6];
  for (std::int32_t k = 1; k <= 5; ++k) before[k] = gar_fluidnodespecenthalpies(k);
  apply("CHANGE", kT, "1", "313.15");
  // Entities that define no part of the state complete nothing.
  apply("CHANGE", 20, "2", "5.0");  // FQ
  complete_changed_fluid_states();
  EXPECT_NE(gar_fluidnodespecenthalpies(1), before[1]);
  EXPECT_EQ(gar_fluidnodevolumes(1), 7.0);
  for (std::int32_t k = 2; k <= 5; ++k) EXPECT_EQ(gar_fluidnodespecenthalpies(k), before[k]) << k;
  EXPECT_EQ(gar_fluidnodetemps(5), 350.0);
  // Completed once: a second completion without statements changes nothing.
  gar_fluidnodetemps(1) = 200.0;
  complete_changed_fluid_states();
  EXPECT_EQ(gar_fluidnodetemps(1), 200.0);
}

}  // namespace
}  // namespace tna
