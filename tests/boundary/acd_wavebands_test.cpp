/*
 * Checks the blackbody fraction table against reference values, the lookup that interpolates in
 * it, and the conductance that weights band values with those fractions at two surface
 * temperatures. The cases concentrate on the ends of the table and on inputs where the conductance
 * formula degenerates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "boundary/acd_wavebands.h"

namespace tna {
namespace {

// The telling rows of the table of blackbody fractions F(0 -> lambda T).
TEST(BlackBodyFraction, TableAgreesWithPlancksSeriesAtTellingRows) {
  // Row r stands for a product of (r - 1) x 1e-4 m K, so row 30 belongs to 2.9e-3. Rows count from
  // 1, the table's index from 0.
  const struct {
    int row;
    double fraction;
  } rows[] = {{1, 0.0},
              {2, 1.5325228209515446e-57},
              {11, 0.0003207745969502554},
              {21, 0.06673032543170347},
              {30, 0.2505609313101264},
              {51, 0.6337266353185393},
              {101, 0.9141572177228262},
              {201, 0.9855538855645204},
              {501, 0.9989038808374237},
              {1001, 0.9998552107561238}};
  const auto& table = blackbody_fraction_table();
  for (const auto& r : rows) EXPECT_NEAR(table[r.row - 1], r.fraction, 5e-8) << "row " << r.row;
}

TEST(BlackBodyFraction, InterpolatesBetweenTablePointsAndIsWholeFromOneTenthMetreKelvin) {
  EXPECT_NEAR(BlackBodyFracPower(2.9e-3), 0.2505609, 5e-8);
  const auto& table = blackbody_fraction_table();
  EXPECT_NEAR(BlackBodyFracPower(0.00295), 0.5 * (table[29] + table[30]), 1e-12);
  // The fraction steps to exactly 1 at 0.1, above the 0.99985 reached just before it. A NaN also
  // gives 1 rather than spreading.
  EXPECT_EQ(BlackBodyFracPower(0.1), 1.0);
  EXPECT_EQ(BlackBodyFracPower(5.0), 1.0);
  EXPECT_NEAR(BlackBodyFracPower(0.09999), 0.99985, 1e-5);
  EXPECT_EQ(BlackBodyFracPower(0.0), 0.0);
  EXPECT_EQ(BlackBodyFracPower(-1.0e-3), 0.0);
  EXPECT_EQ(BlackBodyFracPower(std::nan("")), 1.0);
}

TEST(GreyBodyConductance, BandsOverEveryWavelengthWithOneValueGiveThatValue) {
  double one_band_edges[] = {0.0, 1.0};
  double one_band_values[] = {0.5};
  EXPECT_EQ(RadCondPiecewiseGreyBody(300.0, 400.0, 1, Slice1<double>(one_band_edges, 2),
                                     Slice1<double>(one_band_values, 1)),
            0.5);
  double edges[] = {0.0, 8.0e-6, 1.0};
  double values[] = {0.3, 0.3};
  EXPECT_DOUBLE_EQ(RadCondPiecewiseGreyBody(300.0, 400.0, 2, Slice1<double>(edges, 3), Slice1<double>(values, 2)),
                   0.3);
  // A last edge short of all the power: less than the band value.
  double short_edges[] = {0.0, 8.0e-6, 2.0e-5};
  EXPECT_LT(RadCondPiecewiseGreyBody(300.0, 400.0, 2, Slice1<double>(short_edges, 3), Slice1<double>(values, 2)),
            0.3);
}

TEST(GreyBodyConductance, EqualTemperaturesGiveAFiniteConductance) {
  double edges[] = {0.0, 1.0e-5, 1.0};
  double values[] = {0.2, 0.8};
  // With equal temperatures the difference of fourth powers in the denominator is zero, so the
  // plain quotient would be 0 / 0. Both bands carry power at 300 K, which puts the result strictly
  // between their values.
  const double gr = RadCondPiecewiseGreyBody(300.0, 300.0, 2, Slice1<double>(edges, 3), Slice1<double>(values, 2));
  EXPECT_TRUE(std::isfinite(gr));
  EXPECT_GT(gr, 0.2);
  EXPECT_LT(gr, 0.8);
}

}  // namespace
}  // namespace tna
