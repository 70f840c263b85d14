/*
 * Each test writes a small ACD file, opens it, sets the mission time in the global control block
 * and runs the dynamic update, then reads heat loads and the conductor back from the global
 * arrays. Other tests call the time-mapping functions directly with hand-made tables. Expected
 * values are worked out by hand from the rows around the requested time. Model, control constants
 * and the open file are shared global state, so the fixture builds them before each test and
 * clears them afterwards.
 */
#include <gtest/gtest.h>

#include <hdf5.h>

#include <cmath>
#include <string>
#include <vector>

#include "boundary/acd_readers.h"
#include "boundary/acd_solution.h"
#include "boundary/acd_time_interpolation.h"
#include "boundary/acd_wavebands.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/acd_writer.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::AcdModelGroup;

// The starting loads of -1 and -2 lie outside the data the tests write, so finding one of them
// again proves that an update left that node alone. The solver name "TRTH" selects the transient
// behaviour; the steady-state test overwrites it after opening its file.
class AcdDynamicUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    b.main_model_name("M");
    b.node(1, 'D', 20.0).QS = -1.0;
    b.node(2, 'D', 30.0).QS = -2.0;
    b.node(3, 'B', -270.0);
    gr = b.gr(1, 2, 0.5);
    b.build();
    GLOR.TABS = 273.15;
    GLOC.SOLVER = "TRTH";
  }
  void TearDown() override {
    // The file is closed here, while the fixture's members still exist; the scratch directory
    // object is destroyed only after TearDown has returned.
    acds_close();
    testing::reset_run_state();
  }
  // The ASSERT macros need a function returning void. An exit code of -1 from exit_code_of means
  // the callable returned normally instead of ending the run.
  void open(const AcdModelGroup& root) {
    ASSERT_TRUE(testing::write_acd("M.acd", root));
    ASSERT_EQ(testing::exit_code_of([] {
                acds_open("M");
                acds_staticload();
              }),
              -1);
  }
  static double QS(int n) { return gar_thermalnodeheatsourcessolar(n); }
  // ACDDYU takes no argument and reads the time from GLOR.TIMEM, so the assignment has to come
  // first.
  static void at(double timem) {
    GLOR.TIMEM = timem;
    ACDDYU();
  }
  double GR() const { return gar_radiativeconds(b.number(testing::NetworkBuilder::GR, gr)); }

  testing::ScratchDir dir{"acd_dynamic"};
  testing::NetworkBuilder b;
  int gr = 0;
};

// Times 0, 50, 100 on a period of 100; QS of node 1 is 0, 10, 20 there.
AcdModelGroup periodic_solar() {
  AcdModelGroup g;
  g.case_type = 2;
  g.times = {0.0, 50.0, 100.0};
  g.period = 100.0;
  g.solar.nodes = {1};
  g.solar.values = {0.0, 10.0, 20.0};
  return g;
}

TEST_F(AcdDynamicUpdate, PeriodicCaseWrapsTimeIntoOnePeriod) {
  open(periodic_solar());
  // The end of the first period keeps the last row, while later multiples wrap to the first: 100
  // gives 20 but 200 gives 0. Negative times count back from the end, so -25 acts as 75 and gives
  // 10 + 0.5 x 10 = 15, and -100 acts as 100.
  const struct {
    double timem, qs;
  } cases[] = {{25.0, 5.0}, {100.0, 20.0}, {125.0, 5.0}, {200.0, 0.0}, {-25.0, 15.0}, {-100.0, 20.0}, {150.0, 10.0}};
  for (const auto& c : cases) {
    at(c.timem);
    EXPECT_DOUBLE_EQ(QS(1), c.qs) << "TIMEM " << c.timem;
    EXPECT_EQ(QS(2), -2.0);  // not listed
  }
}

TEST_F(AcdDynamicUpdate, DataTimeEqualToARowTakesTheIntervalBelowItWithFactorOne) {
  AcdModelNode node;
  node.analysisCaseType = 4;
  node.numberOfTimes = 3;
  node.times.allocate(3);
  node.times(1) = 0.0;
  node.times(2) = 50.0;
  node.times(3) = 100.0;
  // The index is the 1-based lower row and the factor the way to the next one: 75 gives row 2 and
  // (75 - 50) / 50 = 0.5. Since 50 is reported as row 1 with factor 1, row index + 1 exists even
  // at the last time. Times outside the table are held at its ends, with factor 0 or 1.
  const struct {
    double timem;
    std::int32_t index;
    double factor;
  } cases[] = {{50.0, 1, 1.0}, {100.0, 2, 1.0}, {0.0, 1, 0.0}, {-5.0, 1, 0.0}, {75.0, 2, 0.5}, {130.0, 2, 1.0}};
  for (const auto& c : cases) {
    GLOR.TIMEM = c.timem;
    std::int32_t index = 0;
    double factor = -1.0;
    GetTimeInterpParams(node, index, factor);
    EXPECT_EQ(index, c.index) << c.timem;
    EXPECT_EQ(factor, c.factor) << c.timem;
  }
}

TEST_F(AcdDynamicUpdate, SingleDataTimeGivesItsRowAtEveryTime) {
  AcdModelGroup g;
  g.case_type = 4;
  // One time leaves no interval to interpolate in, so row 1 has to serve far before and far after
  // it without a second row being needed.
  g.times = {10.0};
  g.wavebands = {0.0, 1.0};
  g.solar.nodes = {2};
  g.solar.values = {6.5};
  open(g);
  for (double t : {-1.0e6, 10.0, 1.0e6}) {
    at(t);
    EXPECT_EQ(QS(2), 6.5);
  }
}

// Arcs (start, startFirst, endFirst, endAll) (0, 0, 100, 300) and
// (500, 500, 600, 800), data times 0 to 600.
TEST_F(AcdDynamicUpdate, OrbitalArcsMapMissionTimeOntoTheDataTimes) {
  Array2<double> arcs;
  arcs.allocate(4, 2);
  const double rows[2][4] = {{0, 0, 100, 300}, {500, 500, 600, 800}};
  for (int a = 1; a <= 2; ++a) {
    // The literal holds one arc per line, whereas TIMIN1 expects the arc as the second index,
    // hence the swapped subscripts.
    for (int r = 1; r <= 4; ++r) arcs(r, a) = rows[a - 1][r - 1];
  }
  Array1<double> times(7);
  for (int k = 1; k <= 7; ++k) times(k) = 100.0 * (k - 1);
  GLOI.MLEVEL = 0;
  // Inside an arc the time is folded into its first orbit: 250 is 50 into the third orbit of 100,
  // and 650 becomes 500 + 50. Between arcs the data times are stretched over the gap: 400 is
  // halfway from 300 to 500, so it maps halfway from 100 to 500, to 300. Outside the arcs the
  // nearest end is used and a warning is printed.
  const struct {
    double timem, data_time;
    const char* warning;
  } cases[] = {{250, 50, nullptr},   {300, 100, nullptr},
               {400, 300, nullptr},  {650, 550, nullptr},
               {800, 600, nullptr},  {900, 600, "TIMINT: TIMEM exceeded end time of last orbit arc."},
               {-10, 0, "TIMINT: TIMEM before start of first arc."}};
  for (const auto& c : cases) {
    // Capture restarts for each time, so the box count below belongs to this call alone.
    unit_capture(kStdoutUnit);
    EXPECT_DOUBLE_EQ(TIMIN1(arcs, 2, 7, times, c.timem), c.data_time) << c.timem;
    const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
    if (c.warning == nullptr) {
      EXPECT_TRUE(boxes.empty()) << c.timem;
    } else {
      ASSERT_EQ(boxes.size(), 1u) << c.timem;
      EXPECT_EQ(boxes[0].banner, "WARNING");
      EXPECT_TRUE(boxes[0].shows(c.warning));
      EXPECT_EQ(boxes[0].reference, std::string("(TIMIN1,   ") + (c.timem < 0 ? "1)" : "2)"));
    }
  }
}

TEST_F(AcdDynamicUpdate, ArcDataInconsistentWithTheTimesStopsTheRun) {
  Array2<double> arcs;
  arcs.allocate(4, 1);
  arcs(1, 1) = 0;
  arcs(2, 1) = 0;
  // The first orbit lasts until 1000 but the data times stop at 100, so mission time 500 lies
  // within the arc and yet has no data times around it.
  arcs(3, 1) = 1000;
  arcs(4, 1) = 3000;
  Array1<double> times(2);
  times(1) = 0;
  times(2) = 100;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::exit_code_of([&] { TIMIN1(arcs, 1, 2, times, 500.0); }), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "TIMIN1 1\n");
}

// Four heat-load quantities and one GR over five data times: values k-th
// row = k * (quantity number), so every interpolated value tells the rows
// it came from. Moving on by one interval reads one row per quantity, moving
// back by one reads one, a jump reads two.
TEST_F(AcdDynamicUpdate, TimeSliceCacheReadsOneRowPerQuantityPerIntervalStep) {
  AcdModelGroup g;
  g.case_type = 2;
  g.times = {0.0, 10.0, 20.0, 30.0, 40.0};
  // The period is far longer than the times used, so no step wraps and the read counts depend on
  // the interval changes alone.
  g.period = 1000.0;
  testing::AcdHeatLoad* loads[4] = {&g.albedo, &g.planet, &g.remainder, &g.solar};
  for (int q = 0; q < 4; ++q) {
    loads[q]->nodes = {1};
    for (int k = 1; k <= 5; ++k) loads[q]->values.push_back(k * (q + 1.0));
  }
  g.conductors = {{"", 1, "", 2}};
  for (int k = 1; k <= 5; ++k) g.conductor_values.push_back(k * 5.0);
  open(g);
  // Two rows for five quantities make the first 10 reads. Going from 25 (rows 3 and 4) back to 5
  // (rows 1 and 2) shares no row and costs 10 again, while 25 to 15 would share row 3. Staying
  // within an interval, as from 5 to 7, reads nothing.
  const struct {
    double timem;
    std::int64_t rows;
  } steps[] = {{5.0, 10}, {7.0, 0}, {15.0, 5}, {25.0, 5}, {35.0, 5}, {25.0, 5}, {5.0, 10}, {15.0, 5}};
  for (const auto& s : steps) {
    const std::int64_t before = acd_row_reads();
    at(s.timem);
    EXPECT_EQ(acd_row_reads() - before, s.rows) << "TIMEM " << s.timem;
    // At time 15 this is 2.5, so the solar load must be 10 and the conductor 12.5. A cached row
    // left in the wrong slot after a backward step would show up here.
    const double k = 1.0 + s.timem / 10.0;  // the fractional row
    EXPECT_DOUBLE_EQ(gar_thermalnodeheatsourcesalbedo(1), k);
    EXPECT_DOUBLE_EQ(gar_thermalnodeheatsourcesplanet(1), 2.0 * k);
    EXPECT_DOUBLE_EQ(gar_thermalnodeheatsourcesother(1), 3.0 * k);
    EXPECT_DOUBLE_EQ(QS(1), 4.0 * k);
    EXPECT_DOUBLE_EQ(GR(), 5.0 * k);
  }
}

// A steady-state solution leaves heat loads and the GR of periodic and arc
// cases as they are; it recombines the GR of waveband cases.
TEST_F(AcdDynamicUpdate, SteadyStateUpdatesOnlyWavebandConductors) {
  AcdModelGroup periodic = periodic_solar();
  periodic.conductors = {{"", 1, "", 2}};
  periodic.conductor_values = {1.0, 2.0, 3.0};
  open(periodic);
  GLOC.SOLVER = "SSTH";
  // In a transient this time would give a load of 5 and a conductor of 1.5, so the unchanged
  // values show that the update was held back by the solver name.
  at(25.0);
  EXPECT_EQ(QS(1), -1.0);
  EXPECT_EQ(GR(), 0.5);
  // The second model is written to the same file name, so the first file must be closed before
  // open() replaces it.
  acds_close();

  AcdModelGroup bands;
  bands.case_type = 4;
  bands.times = {0.0, 100.0};
  bands.wavebands = {0.0, 1.0};
  bands.solar.nodes = {1};
  bands.solar.values = {4.0, 8.0};
  bands.conductors = {{"", 1, "", 2}};
  bands.conductor_values = {0.25, 0.75};
  open(bands);
  at(50.0);
  EXPECT_EQ(QS(1), -1.0);
  EXPECT_EQ(GR(), 0.5);  // one band over every wavelength: the band value itself
  GLOC.SOLVER = "TRTH";
  // A quarter of the way through, the load is 4 + 0.25 x 4 = 5 and the band value 0.25 + 0.25 x
  // 0.5 = 0.375. The same open file now updates its loads too, only because the solver name
  // changed.
  at(25.0);
  EXPECT_EQ(QS(1), 5.0);
  EXPECT_DOUBLE_EQ(GR(), 0.375);
}

// Two bands meeting at 10 micrometres; the GR follows the node temperatures.
TEST_F(AcdDynamicUpdate, WavebandConductorIsTheGreyBodyOfItsBandsAtTheNodeTemperatures) {
  AcdModelGroup g;
  g.case_type = 4;
  g.times = {0.0, 10.0};
  g.wavebands = {0.0, 1.0e-5, 1.0};
  g.conductors = {{"", 1, "", 2}};
  g.conductor_values = {0.2, 0.6, 0.4, 0.8};  // (time, conductor, band)
  open(g);
  at(5.0);
  const double T1 = 20.0 + 273.15, T2 = 30.0 + 273.15;
  // The fraction between the two points of the 1e-4 m K grid around x.
  const auto F = [](double x) {
    // The expected value repeats linear interpolation on the grid instead of using the exact
    // series. For node 1, x is 1e-5 x 293.15 = 2.9315e-3, which lies 0.315 of the way from 2.9e-3
    // to 3.0e-3.
    const double lo = std::floor(x / 1e-4) * 1e-4;
    const double a = blackbody_fraction_series(lo), b = blackbody_fraction_series(lo + 1e-4);
    return a + (b - a) * (x - lo) / 1e-4;
  };
  const double f1 = F(1.0e-5 * T1), f2 = F(1.0e-5 * T2);
  // Halfway between the two times, band 1 is the mean of 0.2 and 0.4, and band 2 the mean of 0.6
  // and 0.8.
  const double g1 = 0.3, g2 = 0.7;
  const double expected = ((g1 * f1 + g2 * (1 - f1)) * std::pow(T1, 4) - (g1 * f2 + g2 * (1 - f2)) * std::pow(T2, 4)) /
                          (std::pow(T1, 4) - std::pow(T2, 4));
  EXPECT_NEAR(GR(), expected, 1e-6);
  // The time stays at 5, so the band values are the same and only the temperature differs. An
  // update that skipped the conductor because the time had not moved would fail here.
  gar_thermalnodetemps(2) = 500.0;
  at(5.0);
  EXPECT_GT(std::fabs(GR() - expected), 1e-3);
}

// Node numbers a heat-load list names but the model lacks are skipped after
// INTNOD's warning; the other entries are written.
TEST_F(AcdDynamicUpdate, UnknownNodeOfATimeDependentListIsSkipped) {
  AcdModelGroup g = periodic_solar();
  g.solar.nodes = {77, 1};
  // Each time has one value per listed node, so the second row is 2 for node 77 and 10 for node 1.
  // Skipping the unknown node must not shift the columns, or node 1 would get 2.
  g.solar.values = {1.0, 0.0, 2.0, 10.0, 3.0, 20.0};
  open(g);
  at(50.0);
  EXPECT_EQ(QS(1), 10.0);
  EXPECT_EQ(QS(2), -2.0);
}

TEST_F(AcdDynamicUpdate, RowBeyondAShortValuesDatasetIsFatal) {
  AcdModelGroup g = periodic_solar();
  g.times = {0.0, 50.0, 100.0, 150.0};
  g.period = 200.0;
  g.solar.values = {0.0, 10.0, 20.0, 30.0};
  ASSERT_TRUE(testing::write_acd("M.acd", g));
  // Rewrite SolarFluxes/Values with three rows only.
  {
    const hid_t file = H5Fopen("M.acd", H5F_ACC_RDWR, H5P_DEFAULT);
    // HDF5 refuses to create a dataset under a name that is already linked, so the old link has to
    // go first.
    H5Ldelete(file, "ModelData/TimeDependent/SolarFluxes/Values", H5P_DEFAULT);
    const hsize_t dims[2] = {3, 1};
    const double v[3] = {0.0, 10.0, 20.0};
    const hid_t space = H5Screate_simple(2, dims, nullptr);
    const hid_t set = H5Dcreate2(file, "ModelData/TimeDependent/SolarFluxes/Values", H5T_IEEE_F64LE, space,
                                 H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(set, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, v);
    H5Dclose(set);
    H5Sclose(space);
    H5Fclose(file);
  }
  // The fixture's open() would write the file afresh and undo the shortening, so the file is
  // opened directly. Opening succeeds: the missing row is noticed only when it is needed.
  ASSERT_EQ(testing::exit_code_of([] { acds_open("M"); }), -1);
  // Time 75 uses rows 2 and 3, which exist, and gives 10 + 0.5 x 10 = 15. Time 125 lies between
  // rows 3 and 4 and is below the period of 200, so it does not wrap and has to read the absent
  // fourth row.
  at(75.0);
  EXPECT_EQ(QS(1), 15.0);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::exit_code_of([] { at(125.0); }), 1);
  ::testing::internal::GetCapturedStderr();
  testing::expect_one_box(unit_captured(kStdoutUnit),
                          "Cannot read ACD datasetDataset: /ModelData/TimeDependent/SolarFluxes/ValuesACD file: M.acd",
                          "FATAL ERROR", "((acds)Load2DDatasetRowDble,   1)");
}

}  // namespace
}  // namespace tna
