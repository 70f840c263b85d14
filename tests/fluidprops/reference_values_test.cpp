// The tabulated members against reference values from outside this code:
// IAPWS-95 water and the ammonia reference equation (values computed once
// with python3-iapws), published refrigerant values, and the Martin-Hou
// density of the refrigerant vapours at their saturation temperature.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fluidprops/conductivity.h"
#include "fluidprops/reported_messages.h"
#include "fluidprops/saturated_density.h"
#include "fluidprops/saturated_enthalpy.h"
#include "fluidprops/saturation_pressure.h"
#include "fluidprops/saturation_temperature.h"
#include "fluidprops/specific_heat_tables.h"
#include "fluidprops/viscosity.h"

namespace tna {
namespace {

using ReferenceValues = testing::ReportedMessages;

// One row of a comparison table. It is filled as an aggregate, so the order of the fields is the
// order in every row below: label, computed value, reference, tolerance.
struct Case {
  std::string what;
  double value, reference, relative;  // relative tolerance
};

// The tolerance is a fraction of the reference: 0.001 on a density of 997.00 allows 0.997 either
// way. References must be positive, because a negative one would make the allowed error negative.
// EXPECT_NEAR doesn't stop the test, so one run reports all the rows that miss.
void expect_within(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_NEAR(c.value, c.reference, c.relative * c.reference) << c.what;
}

// Arguments absolute: TABS and PABS 0.
TEST_F(ReferenceValues, WaterAgreesWithIapws95) {
  // The argument order depends on the kind of lookup: by temperature it is T, then TABS; by
  // pressure it is PABS, then the pressure. The latent heats subtract liquid from vapour enthalpy
  // at one pressure, so the zero point shared by the two enthalpies cancels out.
  expect_within({
      {"liquid density at 298.15 K", PRHO01(0, 298.15, 0.0), 997.00, 0.001},
      {"liquid specific heat at 298.15 K", PCP01(0, 298.15, 0.0), 4181.6, 0.006},
      {"liquid conductivity at 298.15 K", PCND01(0, 298.15, 0.0), 0.6065, 0.03},
      {"liquid viscosity at 298.15 K", PVSC01(0, 298.15, 0.0), 890.0e-6, 0.002},
      {"liquid density at 373.15 K", PRHO01(0, 373.15, 0.0), 958.35, 0.001},
      {"vapour conductivity at 373.15 K", PCND02(0, 373.15, 0.0), 0.02457, 0.07},
      {"vapour viscosity at 373.15 K", PVSC02(0, 373.15, 0.0), 12.23e-6, 0.035},
      {"vapour density at 101418 Pa", PRHO02(0, 0.0, 101418.0), 0.59817, 0.003},
      {"latent heat at 101418 Pa", PETH02(0, 0.0, 101418.0) - PETH01(0, 0.0, 101418.0), 2256.40e3, 0.0015},
  });
  // Also requires that none of the calls above printed a box, so no value was accepted along with
  // a range warning.
  expect_none();
}

TEST_F(ReferenceValues, AmmoniaAgreesWithItsReferenceEquation) {
  // Unlike the water vapour density, PRHO16 takes a temperature, so its 273.15 is T and the 0.0 is
  // TABS.
  expect_within({
      {"liquid density at 273.15 K", PRHO15(0, 273.15, 0.0), 638.57, 0.0015},
      {"vapour density at 273.15 K", PRHO16(0, 273.15, 0.0), 3.4567, 0.01},
      {"liquid specific heat at 273.15 K", PCP15(0, 273.15, 0.0), 4616.5, 0.01},
      {"latent heat at 429385 Pa", PETH16(0, 0.0, 429385.0) - PETH15(0, 0.0, 429385.0), 1262.24e3, 0.002},
      {"liquid conductivity at 298.15 K", PCND15(0, 298.15, 0.0), 0.4855, 0.07},
      {"liquid viscosity at 298.15 K", PVSC15(0, 298.15, 0.0), 131.7e-6, 0.10},
  });
  expect_none();
}

TEST_F(ReferenceValues, RefrigerantsAtZeroCelsiusAgreeWithPublishedValues) {
  // PSAT takes PABS, TABS, T. The rows use these computed pressures instead of published ones, so
  // an error in the saturation pressure shows up in the vapour densities too.
  const double p12 = PSAT06(0.0, 0.0, 273.15), p22 = PSAT10(0.0, 0.0, 273.15);
  expect_within({
      {"R12 vapour density", PRHO06(0, 0.0, p12), 18.05, 0.003},
      {"R12 latent heat", PETH06(0, 0.0, p12) - PETH05(0, 0.0, p12), 151.5e3, 0.005},
      {"R22 vapour density", PRHO10(0, 0.0, p22), 21.23, 0.003},
      {"R22 latent heat", PETH10(0, 0.0, p22) - PETH09(0, 0.0, p22), 205.4e3, 0.005},
  });
  expect_none();
}

TEST_F(ReferenceValues, RefrigerantVapourDensitiesFollowTheMartinHouDensityAtSaturation) {
  // The Martin-Hou density (secant iteration on the English-unit constant
  // sets) at each pressure and its saturation temperature, computed once.
  struct Fluid {
    std::string name;
    // All six density routines share this signature, which lets one loop call them with reference
    // 0, PABS 0 and an absolute pressure.
    double (*rho)(std::int32_t, double, double);
    std::vector<std::pair<double, double>> points;  // Pa, kg/m3
  };
  const std::vector<Fluid> fluids = {
      {"R11", PRHO04, {{2000.0, 0.15115}, {20000.0, 1.29692}, {100000.0, 5.7918}, {500000.0, 26.4904}, {1500000.0, 80.421}}},
      {"R12", PRHO06, {{2000.0, 0.162874}, {20000.0, 1.39754}, {100000.0, 6.24874}, {500000.0, 28.7122}, {1500000.0, 88.2784}}},
      {"R21", PRHO08, {{2000.0, 0.117613}, {20000.0, 1.01171}, {100000.0, 4.51294}, {500000.0, 20.5947}, {1500000.0, 62.8053}}},
      {"R22", PRHO10, {{2000.0, 0.120602}, {20000.0, 1.03718}, {100000.0, 4.64458}, {500000.0, 21.309}, {1500000.0, 64.5029}}},
      {"R114", PRHO12, {{2000.0, 0.201213}, {20000.0, 1.72694}, {100000.0, 7.73692}, {500000.0, 35.9953}, {1500000.0, 115.167}}},
      {"R502", PRHO14, {{2000.0, 0.160445}, {20000.0, 1.37276}, {100000.0, 6.1403}, {500000.0, 28.3501}, {1500000.0, 87.7249}}},
  };
  for (const Fluid& f : fluids) {
    // The error allowed is 0.4 % of each density, so it scales over the range: about 0.0006 for
    // R11 at 2000 Pa and 0.32 at 1.5 MPa.
    for (const auto& [p, rho] : f.points) EXPECT_NEAR(f.rho(0, 0.0, p), rho, 0.004 * rho) << f.name << " " << p;
  }
  expect_none();
}

TEST_F(ReferenceValues, ModelUnitsAreHonoured) {
  // Degrees Celsius and bar gauge give the values of the absolute arguments.
  EXPECT_EQ(PCND15(0, 25.0, 273.15), PCND15(0, 298.15, 0.0));
  // The offset and the pressure add up to the absolute value, 101325 + 328060 = 429385 Pa.
  // EXPECT_EQ asks for identical doubles, not merely close ones.
  EXPECT_EQ(PETH16(0, 101325.0, 328060.0), PETH16(0, 0.0, 429385.0));
  // Swapping offset and pressure must change nothing, since only their sum counts.
  EXPECT_EQ(PRHO04(0, 100000.0, 0.0), PRHO04(0, 0.0, 100000.0));
  expect_none();
}

}  // namespace
}  // namespace tna
