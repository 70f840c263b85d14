/*
 * Checks how a fluid node's thermodynamic state is completed from the pair of properties named by
 * its descriptor. STCHEK brings a descriptor to canonical order, FGEIND completes one node in the
 * global arrays, and FINITS does so for the nodes of chosen submodels. The tests write inputs
 * straight into those arrays, call the routine, then read back enthalpy, temperature, flow regime,
 * area and volume. Messages are compared with the expected text, or shown to be absent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluids/property_functions.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "platform/units.h"

namespace tna {
namespace {

TEST(StateDescriptor, ReversedAndSpacedPairsBecomeCanonical) {
  struct Case { const char* given; const char* canonical; } cases[] = {
      {"T&P", "P&T"}, {" P&T", "P&T"}, {"P& T", "P&T"}, {"FE&P", "P&FE"},
      {"VQ&P", "P&VQ"}, {"VQ&T", "T&VQ"}, {"T&VQ", "T&VQ"}};
  for (const auto& c : cases) {
    Text<4> fst = c.given;
    // Neither expected result is -1, so a call that leaves ok unset fails the check.
    std::int32_t ok = -1;
    STCHEK(fst, ok);
    EXPECT_EQ(ok, 1) << c.given;
    EXPECT_EQ(fst, c.canonical) << c.given;
  }
  // Matching is case-sensitive, and a pair can be refused although both its names occur in
  // accepted pairs, as with T&FE. A refused descriptor must come back unchanged.
  for (const char* bad : {"p&t", "    ", "P&H", "T&FE"}) {
    Text<4> fst = bad;
    std::int32_t ok = -1;
    STCHEK(fst, ok);
    EXPECT_EQ(ok, 0) << bad;
    EXPECT_EQ(fst, bad);
  }
}

// Water nodes at 101325 Pa absolute (PABS = TABS = 0).
class FluidNodeState : public testing::ReportedMessages {
 protected:
  void SetUp() override {
    testing::ReportedMessages::SetUp();
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
    const std::int64_t n = 4;
    for (auto* a : {&gar_fluidnodehydraulicdiameters, &gar_fluidnodeflowareas, &gar_fluidnodepressures,
                    &gar_fluidnodetemps, &gar_fluidnodespecenthalpies, &gar_fluidnodevapourqualities,
                    &gar_fluidnodemasssourcespecenthalpies, &gar_fluidnodemasssourcetemps,
                    &gar_fluidnodemasssourcespechumidities, &gar_fluidnodemassflowsources, &gar_fluidnodevolumes,
                    &gar_fluidnodelengths, &gar_fluidnoderelhumidities, &gar_fluidnodespechumidities}) {
      a->allocate(n);
    }
    gar_fluidnodefluidtypes.allocate(n);
    gar_fluidnodestatedescriptors.allocate(n);
    gar_fluidnodeflowregimes.allocate(n);
    for (std::int32_t k = 1; k <= n; ++k) {
      gar_fluidnodefluidtypes(k) = "WATER";
      gar_fluidnodepressures(k) = 101325.0;
      gar_fluidnodehydraulicdiameters(k) = 0.02;
      gar_fluidnodelengths(k) = 3.0;
      // An undefined area makes FGEIND derive one from the hydraulic diameter; a test that wants
      // its own area overwrites this.
      gar_fluidnodeflowareas(k) = undefined_double();
      gar_fluidnodemassflowsources(k) = 0.0;
    }
  }
  static double undefined_double() { return undefined_real(); }
};

TEST_F(FluidNodeState, PressureAndTemperatureGiveLiquidEnthalpiesOfWater) {
  gar_fluidnodestatedescriptors(1) = "P&T";
  gar_fluidnodestatedescriptors(2) = "T&P";
  gar_fluidnodetemps(1) = 293.15;
  gar_fluidnodetemps(2) = 313.15;
  FGEIND(1, 11, 0.0);
  FGEIND(2, 12, 0.0);
  for (std::int32_t k : {1, 2}) {
    EXPECT_EQ(gar_fluidnodevapourqualities(k), 0.0);
    EXPECT_EQ(gar_fluidnodeflowregimes(k), "LIQ");
  }
  // IAPWS-IF97: h(313.15 K) - h(293.15 K) at 0.101325 MPa = 83.61 kJ/kg.
  EXPECT_NEAR((gar_fluidnodespecenthalpies(2) - gar_fluidnodespecenthalpies(1)) / 83.61e3, 1.0, 0.005);
  // Node 2 is completed although its pair is reversed, yet the stored descriptor keeps the user's
  // order, padded to four characters.
  EXPECT_EQ(gar_fluidnodestatedescriptors(2).view(), "T&P ");
  // Undefined area: the circle of the hydraulic diameter; volume area x length.
  EXPECT_EQ(gar_fluidnodeflowareas(1), 0.02 * (0.02 * 3.1415927) / 4.0);
  // With diameter 0.02 the area is about 3.1416e-4, so length 3.0 gives a volume of about
  // 9.425e-4.
  EXPECT_EQ(gar_fluidnodevolumes(1), gar_fluidnodeflowareas(1) * 3.0);
  expect_none();
}

TEST_F(FluidNodeState, PressureAndQualityGiveSaturationOfWater) {
  gar_fluidnodestatedescriptors(1) = "P&VQ";
  gar_fluidnodestatedescriptors(2) = "VQ&P";
  gar_fluidnodevapourqualities(1) = 0.0;
  gar_fluidnodevapourqualities(2) = 1.0;
  gar_fluidnodeflowareas(2) = 1e-3;
  // A deliberately wrong volume: unlike a loaded area it is not kept, but replaced by 1e-3 x 3.0 =
  // 3e-3.
  gar_fluidnodevolumes(2) = 7.0;
  FGEIND(1, 11, 0.0);
  FGEIND(2, 12, 0.0);
  EXPECT_NEAR(gar_fluidnodetemps(1), 373.12, 0.1);
  // Both nodes share one pressure, so the difference is the latent heat, and the zero point of the
  // enthalpy scale cancels out.
  EXPECT_NEAR((gar_fluidnodespecenthalpies(2) - gar_fluidnodespecenthalpies(1)) / 2256.5e3, 1.0, 0.005);
  EXPECT_EQ(gar_fluidnodeflowregimes(1), "LIQ");
  EXPECT_EQ(gar_fluidnodeflowregimes(2), "VAP");
  EXPECT_EQ(gar_fluidnodeflowareas(2), 1e-3);  // a loaded area is kept
  EXPECT_EQ(gar_fluidnodevolumes(2), 3e-3);
  expect_none();
}

TEST_F(FluidNodeState, UnrecognisedDescriptorFailsButSetsGeometryAndRegime) {
  gar_fluidnodestatedescriptors(1) = "p&t";
  gar_fluidnodetemps(1) = 293.15;
  // A quality strictly between 0 and 1 gives regime HEM, where 0 gives LIQ and 1 gives VAP.
  gar_fluidnodevapourqualities(1) = 0.5;
  // A marker value: it must survive, since no enthalpy can be computed without a valid pair.
  gar_fluidnodespecenthalpies(1) = 123.0;
  FGEIND(1, 11, 0.0);
  // The heading and the detail are matched run together with no separator, and the descriptor is
  // quoted with its padding blank.
  expect_one("FAILURE", "(FGEIND,   5)", "Fluid state descriptor not recognisedString given: FST = 'p&t '");
  EXPECT_EQ(gar_fluidnodespecenthalpies(1), 123.0);
  EXPECT_EQ(gar_fluidnodeflowregimes(1), "HEM");
  EXPECT_EQ(gar_fluidnodevolumes(1), gar_fluidnodeflowareas(1) * 3.0);
}

TEST_F(FluidNodeState, MassSourceWithoutItsQualityWarnsAndTakesTheNodeTemperature) {
  gar_fluidnodestatedescriptors(1) = "P&VQ";
  gar_fluidnodevapourqualities(1) = 0.0;
  gar_fluidnodemassflowsources(1) = 0.1;
  // Under P&VQ the source quality is read from this array; leaving it undefined triggers the
  // warning, and the source enthalpy then stays at 5.0.
  gar_fluidnodemasssourcespechumidities(1) = undefined_double();
  gar_fluidnodemasssourcespecenthalpies(1) = 5.0;
  FGEIND(1, 11, 0.0);
  expect_one("WARNING", "(FGEIND,   3)",
             "Initialisation of FH failedMass-source quality FW not defined. FST = 'P&VQ'");
  EXPECT_EQ(gar_fluidnodemasssourcetemps(1), gar_fluidnodetemps(1));
  EXPECT_EQ(gar_fluidnodemasssourcespecenthalpies(1), 5.0);
  // A defined source temperature under "P&T" is completed from the node pressure.
  gar_fluidnodestatedescriptors(2) = "P&T";
  gar_fluidnodetemps(2) = 293.15;
  gar_fluidnodemassflowsources(2) = 0.1;
  gar_fluidnodemasssourcetemps(2) = 293.15;
  FGEIND(2, 12, 0.0);
  // Source and node have the same pressure and temperature, so the enthalpies must agree exactly.
  EXPECT_EQ(gar_fluidnodemasssourcespecenthalpies(2), gar_fluidnodespecenthalpies(2));
  EXPECT_EQ(gar_fluidnodemasssourcespechumidities(2), 0.0);
}

// A main model with two fluid nodes over a submodel with three, every node
// water given by "P&T" at 293.15 K.
class SubmodelRange : public testing::ReportedMessages {
 protected:
  testing::ModelBuilder model;
  void SetUp() override {
    testing::ReportedMessages::SetUp();
    // Fluid nodes 10 and 11 take positions 1 and 2 in the arrays; 20 to 22 of the submodel take 3
    // to 5.
    model.submodel("MAIN", 0).thermal_nodes(1, 2).fluid_nodes(10, 11);
    model.submodel("SUB", 1).fluid_nodes(20, 22);
    model.dynamic_core(100);
    model.build();
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
    for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) {
      gar_fluidnodefluidtypes(k) = "WATER";
      gar_fluidnodestatedescriptors(k) = "P&T";
      gar_fluidnodepressures(k) = 101325.0;
      gar_fluidnodetemps(k) = 293.15;
      gar_fluidnodehydraulicdiameters(k) = 0.01;
      gar_fluidnodelengths(k) = 1.0;
      gar_fluidnodeflowareas(k) = 1e-4;
      gar_fluidnodemassflowsources(k) = 0.0;
      // Blank regimes show which nodes a call has completed, because completion writes LIQ here.
      gar_fluidnodeflowregimes(k) = "    ";
    }
  }
  std::string regimes() {
    std::string r;
    for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) r += std::string(gar_fluidnodeflowregimes(k).trimmed()) + ",";
    return r;
  }
};

TEST_F(SubmodelRange, NegativeNumberCompletesTheSubmodelAlonePositiveItsSubtree) {
  // FINITS must hand back any integer core it takes, so this mark is compared again at the end.
  const std::int32_t mark = FLAGS.NextFreeIntegerCore;
  FINITS(" ", -1);
  EXPECT_EQ(regimes(), "LIQ,LIQ,,,,");
  FINITS(" ", -2);
  // The first two entries remain from the previous call; this call adds the last three.
  EXPECT_EQ(regimes(), "LIQ,LIQ,LIQ,LIQ,LIQ,");
  // Blanked again so that the positive number has to fill all five nodes by itself.
  for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) gar_fluidnodeflowregimes(k) = "    ";
  FINITS(" ", 1);
  EXPECT_EQ(regimes(), "LIQ,LIQ,LIQ,LIQ,LIQ,");
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, mark);
  expect_none();
}

TEST_F(SubmodelRange, NoSubmodelNumberZeroEndsTheRun) {
  testing::ScratchDir dir("finits");
  // The capture must let go of the unit before it can be opened on a file.
  unit_release_capture(kStdoutUnit);
  ASSERT_EQ(unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(testing::exit_code_of([] { FINITS(" ", 0); }), 1);
  // The ending run may already have closed the unit.
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  const std::string printed = testing::read_file("printed.txt");
  EXPECT_TRUE(testing::message_shown(printed, "Invalid submodel reference"));
  EXPECT_TRUE(testing::message_shown(printed, "Failed to initialise fluid state"));
  // Capture is restored for the fixture and later tests.
  unit_capture(kStdoutUnit);
  EXPECT_EQ(regimes(), ",,,,,");
}

}  // namespace
}  // namespace tna
