/*
 * Checks two updates of the fluid loop: how an imposed rate or a pressure change alters a node's
 * volume and geometry, and how new enthalpies become a regime, a temperature and a convergence
 * verdict. The volume tests fill the one-node arrays of Geometry, call an update and read the
 * results from the same arrays, so a second call starts from what the first left. The phase tests
 * set old and new enthalpies of three water nodes, then call update, which passes them to FGUPDT.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluidloop/compliant_volumes.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"

namespace tna {
namespace {

// One node's geometry: area 0.5, length 2, volume 1, diameter 0.4.
struct Geometry {
  Array1<double> VDT{1}, FD{1}, FL{1}, FLA{1}, VOL{1}, VDTE{1}, CMP{1}, PNEW{1}, POLD{1};
  Array1<Text<1>> flag{1};
  Geometry(const char* f, double fla = 0.5, double fl = 2.0) {
    flag(1) = f;
    FD(1) = 0.4;
    FL(1) = fl;
    FLA(1) = fla;
    VOL(1) = fla * fl;
    // A case with zero area or length still needs a volume that can be doubled.
    if (VOL(1) == 0.0) VOL(1) = 1.0;
  }
  void step(double vdt, double dt) {
    VDT(1) = vdt;
    CVOLST(1, 1, dt, VDT.all(), flag.all(), FD.all(), FL.all(), FLA.all(), VOL.all(), VDTE.all());
  }
};

TEST(CompliantVolume, ImposedRateCarriesTheVolumeIntoTheGeometryByItsFlag) {
  // Lower-case columns are the start, capitals the expected end. Doubling the volume at length 2
  // takes the area from 0.5 to 1.0, and the diameter grows by the square root of that ratio.
  struct Case { const char* flag; double fla, fl, FLA, FL, FD; } cases[] = {
      {"A", 0.5, 2.0, 1.0, 2.0, 0.4 * std::sqrt(2.0)},  // area and diameter follow
      {"L", 0.5, 2.0, 0.5, 4.0, 0.4},                   // length follows
      {"N", 0.5, 2.0, 0.5, 2.0, 0.4},                   // volume alone
      {"A", 0.5, 0.0, 0.5, 0.0, 0.4},                   // no length: volume alone
      {"L", 0.0, 2.0, 0.0, 2.0, 0.4},                   // no area: volume alone
  };
  for (const auto& c : cases) {
    Geometry g(c.flag, c.fla, c.fl);
    const double before = g.VOL(1);
    // A quarter of the volume per second over 4 s adds the whole starting volume once.
    g.step(0.25 * before, 4.0);  // doubles the volume
    EXPECT_DOUBLE_EQ(g.VOL(1), 2.0 * before) << c.flag << c.fl;
    EXPECT_DOUBLE_EQ(g.FLA(1), c.FLA) << c.flag << c.fl;
    EXPECT_DOUBLE_EQ(g.FL(1), c.FL) << c.flag << c.fl;
    EXPECT_DOUBLE_EQ(g.FD(1), c.FD) << c.flag << c.fl;
    EXPECT_EQ(g.VDTE(1), 0.25 * before);
  }
}

TEST(CompliantVolume, ZeroOldVolumeKeepsTheGeometry) {
  Geometry g("A");
  g.VOL(1) = 0.0;
  // The volume becomes 0 + 0.5 x 2 = 1, but there is no old volume to scale the geometry by.
  g.step(0.5, 2.0);
  EXPECT_EQ(g.VOL(1), 1.0);
  EXPECT_EQ(g.FLA(1), 0.5);
  EXPECT_EQ(g.FD(1), 0.4);
}

TEST(CompliantVolume, ComplianceFollowsThePressureChangeAndMayAddItsRate) {
  Geometry g("A");
  g.CMP(1) = 1e-5;
  g.POLD(1) = 1e5;
  g.PNEW(1) = 2e5;
  g.VDTE(1) = 0.1;
  CVOLSP(g.CMP.all(), 1, g.PNEW.all(), g.POLD.all(), 1, 0.5, g.flag.all(), g.VDTE.all(), g.FD.all(), g.FL.all(),
         g.FLA.all(), g.VOL.all());
  EXPECT_DOUBLE_EQ(g.VOL(1), 2.0);  // dV = 1e5 Pa x 1 m3 x 1e-5 /Pa
  EXPECT_DOUBLE_EQ(g.FD(1), 0.4 * std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(g.VDTE(1), 0.1 + 1.0 / 0.5);
  // With zero compliance the second call must add neither volume nor rate, so 2.0 and 2.1 stand
  // although the pressures still differ.
  g.CMP(1) = 0.0;
  CVOLSP(g.CMP.all(), 1, g.PNEW.all(), g.POLD.all(), 1, 0.5, g.flag.all(), g.VDTE.all(), g.FD.all(), g.FL.all(),
         g.FLA.all(), g.VOL.all());
  EXPECT_DOUBLE_EQ(g.VOL(1), 2.0);
  EXPECT_DOUBLE_EQ(g.VDTE(1), 2.1);
}

TEST(CompliantVolume, PassesOfAStepTakeTheVolumeFromTheStartOfTheStep) {
  // Passes that swing the pressure down by 5e4 Pa and then up to 1.2e5 Pa
  // end at the volume of the pressure reached, 1 x (1 + 1e-5 x 2e4) = 1.2,
  // with its flow area and diameter, and the rate of the step's whole change.
  Geometry g("A");
  Array1<double> PBASE{1}, VBASE{1};
  PBASE(1) = 1e5;
  VBASE(1) = g.VOL(1);
  g.CMP(1) = 1e-5;
  g.VDTE(1) = 0.0;
  // Compounding each pass on the last would give 0.5, then 0.5 x 2.1 = 1.05, then 1.05 x 0.6 =
  // 0.63 instead of 1.2.
  for (const double p : {0.5e5, 1.6e5, 1.2e5}) {
    g.PNEW(1) = p;
    compliant_volumes_of_step(g.CMP.all(), 1, g.PNEW.all(), PBASE.all(), VBASE.all(), 0.5, g.flag.all(),
                              g.VDTE.all(), g.FD.all(), g.FL.all(), g.FLA.all(), g.VOL.all());
  }
  EXPECT_DOUBLE_EQ(g.VOL(1), 1.2);
  EXPECT_DOUBLE_EQ(g.FLA(1), 0.6);
  EXPECT_DOUBLE_EQ(g.FD(1), 0.4 * std::sqrt(1.2));
  EXPECT_NEAR(g.VDTE(1), 0.2 / 0.5, 1e-14);
  // Without compliance the volume stays the start's.
  g.CMP(1) = 0.0;
  compliant_volumes_of_step(g.CMP.all(), 1, g.PNEW.all(), PBASE.all(), VBASE.all(), 0.5, g.flag.all(), g.VDTE.all(),
                            g.FD.all(), g.FL.all(), g.FLA.all(), g.VOL.all());
  // The volume returns from 1.2 to VBASE rather than staying where the last pass left it.
  EXPECT_EQ(g.VOL(1), 1.0);
}

// Water at 101325 Pa absolute (PABS = TABS = 0).
class PhaseUpdate : public testing::ReportedMessages {
 protected:
  static constexpr std::int32_t NF = 3;
  Array1<double> FE{NF}, HNEW{NF}, PNEW{NF}, DRDH{NF}, DRDP{NF}, VQ{NF}, RHO{NF}, T{NF};
  Array1<Text<24>> FT{NF};
  Array1<Text<4>> FRG{NF};
  // Starting at -1 shows that the values tested later were written by the call.
  std::int32_t CONV = -1, NFRLXC = -1;
  double FRLXCC = -1.0;
  void SetUp() override {
    testing::ReportedMessages::SetUp();
    GLOR.TABS = 0.0;
    GLOR.PABS = 0.0;
    for (std::int32_t k = 1; k <= NF; ++k) {
      FT(k) = "WATER";
      PNEW(k) = 101325.0;
    }
  }
  void update(double criterion) {
    FGUPDT(0.5, FE.all(), HNEW.all(), PNEW.all(), criterion, FT.all(), NF, 10, 0.0, 1e-3, 0.0, 0.0, CONV,
           DRDH.all(), DRDP.all(), FRG.all(), FRLXCC, NFRLXC, VQ.all(), RHO.all(), T.all());
  }
};

TEST_F(PhaseUpdate, RegimeAndTemperatureFromTheNewEnthalpy) {
  const std::int32_t water = FTYPEI("WATER");
  const double hl = XENTHS(101325.0, 0.0, 0.0, water, 0), hv = XENTHS(101325.0, 0.0, 1.0, water, 0);
  HNEW(1) = hl - 1e5;
  HNEW(2) = 0.5 * (hl + hv);
  HNEW(3) = hv + 1e5;
  // Equal old and new enthalpies make the change zero, hence FRLXCC 0 and CONV 1 below.
  for (std::int32_t k = 1; k <= NF; ++k) FE(k) = HNEW(k);
  update(1.0);
  EXPECT_EQ(FRG(1), "LIQ");
  EXPECT_EQ(FRG(2), "HEM");
  EXPECT_EQ(FRG(3), "VAP");
  // The enthalpy midway between saturated liquid and vapour means half the mass is vapour.
  EXPECT_DOUBLE_EQ(VQ(2), 0.5);
  EXPECT_NEAR(T(2), 373.12, 0.1);
  EXPECT_LT(T(1), T(2));
  EXPECT_GT(T(3), T(2));
  EXPECT_GT(RHO(1), 900.0);
  EXPECT_LT(RHO(3), 1.0);
  EXPECT_EQ(FRLXCC, 0.0);
  EXPECT_EQ(CONV, 1);
}

TEST_F(PhaseUpdate, LargestChangeNamesTheLowerNodeOfATieAndEqualityIsNotConverged) {
  for (std::int32_t k = 1; k <= NF; ++k) {
    FE(k) = 1.0e5;
    HNEW(k) = 1.2e5;
  }
  // Node 1 changes by 1e4 J/kg, nodes 2 and 3 both by 2e4, so the tie is between 2 and 3.
  HNEW(1) = 1.1e5;
  update(1.0);
  EXPECT_EQ(NFRLXC, 2);
  // The change measured in kelvin, relaxed by DAMPM 0.5: 2e4 J/kg / (0.5 cp).
  EXPECT_NEAR(FRLXCC, 2.0e4 / (0.5 * 4180.0), 0.5);
  const double largest = FRLXCC;
  update(largest);
  EXPECT_EQ(CONV, 0);
  // The next double above the largest change is enough to converge, which pins the comparison as
  // strictly less than.
  update(std::nextafter(largest, 1e300));
  EXPECT_EQ(CONV, 1);
}

}  // namespace
}  // namespace tna
