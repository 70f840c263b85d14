#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "fluidloop/fluid_step_control.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two thermal nodes (D with capacitance, B) and two fluid nodes, with the
// work temperatures of one step; VARIABLES2 and OUTPUTS record their times.
class FluidStepControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::NetworkBuilder b;
    b.node(1, 'D', 10.0, 5.0);
    b.node(2, 'B', 20.0);
    b.build();
    FLAGS.NumFluidNodes = 2;
    gar_fluidnodetemps.allocate(2);
    gar_fluidnodetemps(1) = 300.0;
    gar_fluidnodetemps(2) = 310.0;
    for (Array1<double>* a : {&thermal_start, &thermal_substep, &thermal_end, &fluid_start, &fluid_end}) a->allocate(2);
    temps = {thermal_start.all(), thermal_substep.all(), thermal_end.all(), fluid_start.all(), fluid_end.all()};
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = 10.0;
    GLOR.DTMIN = 0.1;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTPMAX = 1.0;
    GLOR.DTIMEI = 4.0;
    GLOR.DTIMIF = 1.0;
    GLOR.RELXCA = 0.01;
    GLOR.FRLXCA = 0.01;
    testing::test_blocks().variables2 = [this] { variables2.push_back(GLOR.TIMEN); };
    testing::test_blocks().outputs = [this] { outputs.push_back(GLOR.TIMEN); };
    frame = std::make_unique<TransientFrame>("FLTMTS", "TRFL1P");
    frame->list_time_events();
    frame->first_output_times();
  }
  void TearDown() override {
    frame.reset();
    testing::reset_run_state();
  }
  // A sub-step from t0 to t1 inside the thermal step ending at TIMENT.
  void sub_step(double t0, double t1, double timent) {
    GLOR.TIMEO = t0;
    GLOR.TIMEN = t1;
    GLOR.TIMEM = (t0 + t1) / 2.0;
    GLOR.DTIMEU = t1 - t0;
    GLOR.TIMENT = timent;
  }
  std::int32_t fmtime(double change, std::int32_t converged = 1) {
    std::int32_t accepted = -1;
    FMTIME(*frame, kinds, change, converged, temps, counts, complete, accepted);
    return accepted;
  }
  std::int32_t fstime(double change, std::int32_t converged = 1) {
    std::int32_t accepted = -1;
    FSTIME(*frame, kinds, change, converged, temps, counts, accepted);
    return accepted;
  }

  Array1<double> thermal_start, thermal_substep, thermal_end, fluid_start, fluid_end;
  StepTemperatures temps;
  NodeKinds kinds{true, true};
  FluidExceedances counts;
  std::int32_t complete = -1;
  std::vector<double> variables2, outputs;
  std::unique_ptr<TransientFrame> frame;
};

TEST_F(FluidStepControlTest, NextSubStepIsOneDtimifTheRestOrHalfTheRest) {
  for (const auto& [t1, expected] : {std::pair{0.0, 1.0}, std::pair{3.5, 4.0}, std::pair{2.5, 3.25}}) {
    sub_step(t1 - 0.5, t1, 4.0);
    ASSERT_EQ(fmtime(0.0), 1);
    EXPECT_EQ(complete, 0) << t1;
    EXPECT_DOUBLE_EQ(GLOR.TIMEO, t1);
    EXPECT_DOUBLE_EQ(GLOR.TIMEN, expected) << "from " << t1;
    EXPECT_DOUBLE_EQ(GLOR.TIMEM, (t1 + expected) / 2.0);
    EXPECT_DOUBLE_EQ(GLOR.DTIMEU, expected - t1);
  }
}

// DTMIN 0.1, DTPMAX 1: a change beyond DTPMAX is kept only at DTMIN (and
// counted); rejected, the step shrinks to 0.95 DTPMAX / change of itself,
// never below DTMIN. A change that is not a number is never accepted.
TEST_F(FluidStepControlTest, ChangeBeyondDtpmaxIsKeptOnlyAtDtmin) {
  struct Case {
    double dtimeu, change;
    std::int32_t accepted;
    std::int64_t dtpmax_count;
    double next_dtimeu;  // after a rejection
  };
  const Case cases[] = {{0.1, 2.0, 1, 1, 0.0},   {0.2, 2.0, 0, 0, 0.1},  {1.0, 1.0, 1, 0, 0.0},
                        {2.0, 4.0, 0, 0, 0.475}, {0.2, kNaN, 0, 0, 0.1}, {0.2, INFINITY, 0, 0, 0.1}};
  for (const Case& c : cases) {
    counts = {};
    sub_step(1.0, 1.0 + c.dtimeu, 8.0);
    const std::int32_t accepted = fmtime(c.change);
    EXPECT_EQ(accepted, c.accepted) << c.dtimeu << " " << c.change;
    EXPECT_EQ(counts.dtpmax, c.dtpmax_count) << c.dtimeu << " " << c.change;
    if (accepted == 0) {
      // The retaken step is the time it spans.
      EXPECT_EQ(GLOR.DTIMEU, (1.0 + c.next_dtimeu) - 1.0);
      EXPECT_DOUBLE_EQ(GLOR.TIMEO, 1.0);
      EXPECT_DOUBLE_EQ(GLOR.TIMEN, 1.0 + c.next_dtimeu);
      EXPECT_DOUBLE_EQ(GLOR.TIMEM, 1.0 + c.next_dtimeu / 2.0);
    }
  }
}

TEST_F(FluidStepControlTest, ChangeThatIsNotANumberAtDtminStopsTheRun) {
  sub_step(1.0, 1.1, 8.0);
  EXPECT_EQ(testing::exit_code_of([&] { fmtime(kNaN); }), 1);
  const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
  EXPECT_TRUE(boxes[0].shows("FLTMTS: Temperature change of the step is not finite"));
  EXPECT_TRUE(variables2.empty());
}

// FSTIME shares the rule: a change that is not finite is rejected above
// DTMIN (the step shrinks to DTMIN) and stops the run at DTMIN.
TEST_F(FluidStepControlTest, FstimeNeverAcceptsAChangeThatIsNotFinite) {
  for (double change : {kNaN, static_cast<double>(INFINITY)}) {
    sub_step(1.0, 1.2, 0.0);
    EXPECT_EQ(fstime(change), 0) << change;
    EXPECT_EQ(GLOR.DTIMEU, (1.0 + 0.1) - 1.0);
    EXPECT_DOUBLE_EQ(GLOR.TIMEO, 1.0);
  }
  sub_step(1.0, 1.1, 0.0);
  EXPECT_EQ(testing::exit_code_of([&] { fstime(INFINITY); }), 1);
  const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].shows("FLTMTS: Temperature change of the step is not finite"));
  EXPECT_EQ(boxes[0].reference, "(FSTIME,   1)");
  EXPECT_TRUE(variables2.empty());
}

// DTMIN 0.1 above DTMAX 0.05: FMTIME raises to DTMIN and then caps at DTMAX,
// FSTIME caps first and raises after.
TEST_F(FluidStepControlTest, RejectionBoundsTheStepInOppositeOrders) {
  GLOR.DTMAX = 0.05;
  sub_step(1.0, 1.5, 8.0);
  ASSERT_EQ(fmtime(100.0), 0);
  EXPECT_EQ(GLOR.DTIMEU, (1.0 + 0.05) - 1.0);
  sub_step(1.0, 1.5, 8.0);
  ASSERT_EQ(fstime(100.0), 0);
  EXPECT_EQ(GLOR.DTIMEU, (1.0 + 0.1) - 1.0);
}

TEST_F(FluidStepControlTest, RejectedSubStepRestoresItsTemperaturesOnly) {
  thermal_start(1) = 11.0;
  thermal_substep(1) = 12.0;
  thermal_end(1) = 13.0;
  fluid_start(1) = 301.0;
  fluid_end(1) = 302.0;
  sub_step(9.0, 10.0, 12.0);
  ASSERT_EQ(fmtime(5.0, 0), 0);
  EXPECT_EQ(thermal_substep(1), 11.0);
  EXPECT_EQ(thermal_end(1), 13.0);
  EXPECT_EQ(fluid_end(1), 301.0);
  EXPECT_EQ(gar_thermalnodetemps(1), 10.0);
  EXPECT_EQ(gar_fluidnodetemps(1), 300.0);
  EXPECT_TRUE(variables2.empty());
  EXPECT_TRUE(outputs.empty());
  EXPECT_EQ(counts.relxma, 0);
  EXPECT_EQ(complete, -1);

  // FSTIME sets back the thermal step-end temperatures.
  sub_step(9.0, 10.0, 12.0);
  ASSERT_EQ(fstime(5.0), 0);
  EXPECT_EQ(thermal_end(1), 11.0);
}

// The accepted sub-step's temperatures become the model's; what VARIABLES2
// changes is carried into the next sub-step's start.
TEST_F(FluidStepControlTest, AcceptedSubStepCommitsAndCarriesVariables2Changes) {
  thermal_substep(1) = 12.0;
  thermal_substep(2) = 20.0;
  fluid_end(1) = 305.0;
  fluid_end(2) = 306.0;
  testing::test_blocks().variables2 = [this] {
    variables2.push_back(GLOR.TIMEN);
    gar_thermalnodetemps(1) += 1.0;
    gar_fluidnodetemps(1) += 1.0;
  };
  sub_step(0.0, 1.0, 4.0);
  ASSERT_EQ(fmtime(0.5), 1);
  EXPECT_EQ(variables2, std::vector<double>{1.0});
  for (const Array1<double>* a : {&thermal_start, &thermal_substep}) EXPECT_EQ((*a)(1), 13.0);
  for (const Array1<double>* a : {&fluid_start, &fluid_end}) EXPECT_EQ((*a)(1), 306.0);
  EXPECT_EQ(gar_fluidnodetemps(1), 306.0);
  EXPECT_EQ(gar_fluidnodetemps(2), 306.0);

  // FSTIME commits the thermal step-end temperatures and copies nothing back.
  thermal_end(1) = 15.0;
  thermal_start(1) = 0.0;
  ASSERT_EQ(fstime(0.5), 1);
  EXPECT_EQ(gar_thermalnodetemps(1), 16.0);
  EXPECT_EQ(thermal_start(1), 0.0);
}

TEST_F(FluidStepControlTest, OutputsWhenTheSubStepReachesTheNextOutputTime) {
  sub_step(9.0, 9.99, 12.0);
  ASSERT_EQ(fmtime(0.0), 1);
  EXPECT_TRUE(outputs.empty());
  sub_step(9.99, 10.0, 12.0);
  ASSERT_EQ(fmtime(0.0), 1);
  EXPECT_EQ(outputs, std::vector<double>{10.0});
  EXPECT_EQ(frame->regular_output_time, 20.0);
  EXPECT_EQ(frame->next_output_time, 20.0);
}

// A thermal step is complete when TIMENT is within 1e-4 of the lesser of
// TIMEN's magnitude and DTIMIF (1), for negative times too; the next one is
// planned from DTIMEI (4), while the sub-step still uses the DTIMIF of the
// call. At 1000 s a TIMENT 0.05 ahead is not reached: the next sub-step
// ends there.
TEST_F(FluidStepControlTest, ThermalStepEndsWithinTheAllowanceAndTheNextIsPlanned) {
  GLOR.TIMEND = 2000.0;
  GLOR.OUTINT = 2000.0;
  frame->first_output_times();
  struct Case {
    double t1, timent;
    std::int32_t complete;
    double next_timent, next_timen;
  };
  const Case cases[] = {{1000.0, 1000.00005, 1, 1004.0, 1001.0},
                        {1000.0, 1000.05, 0, 1000.05, 1000.05},
                        {1000.0, 1000.2, 0, 1000.2, 1000.2},
                        {-100.0, -100.0, 1, -96.0, -99.0},
                        {-100.0, -99.99995, 1, -96.0, -99.0},
                        {0.5, 0.50004, 1, 4.5, 1.5},
                        {0.5, 0.5001, 0, 0.5001, 0.5001}};
  for (const Case& c : cases) {
    sub_step(c.t1 - 0.5, c.t1, c.timent);
    ASSERT_EQ(fmtime(0.0), 1);
    EXPECT_EQ(complete, c.complete) << c.t1 << " " << c.timent;
    EXPECT_DOUBLE_EQ(GLOR.TIMENT, c.next_timent) << c.t1 << " " << c.timent;
    EXPECT_DOUBLE_EQ(GLOR.TIMEN, c.next_timen) << c.t1 << " " << c.timent;
    if (c.complete == 1) {
      EXPECT_DOUBLE_EQ(GLOR.TIMEOT, c.t1);
      EXPECT_DOUBLE_EQ(GLOR.DTIMUT, 4.0);
    }
  }
}

TEST_F(FluidStepControlTest, AcceptedStepsCountTheCriteriaTheyBroke) {
  struct Case {
    double relxcc, frlxcc;
    std::int32_t converged;
    FluidExceedances expected;
  };
  const Case cases[] = {{0.01, 0.01, 1, {0, 0, 0, 0}},
                        {0.02, 0.0, 1, {0, 1, 0, 0}},
                        {0.0, 0.02, 0, {0, 0, 1, 1}},
                        {kNaN, 0.0, 1, {0, 1, 0, 0}}};
  for (const Case& c : cases) {
    for (int routine = 0; routine < 2; ++routine) {
      counts = {};
      GLOR.RELXCC = c.relxcc;
      GLOR.FRLXCC = c.frlxcc;
      sub_step(1.0, 2.0, 4.0);
      ASSERT_EQ(routine == 0 ? fmtime(0.0, c.converged) : fstime(0.0, c.converged), 1);
      EXPECT_EQ(counts.relxca, c.expected.relxca) << c.relxcc;
      EXPECT_EQ(counts.frlxca, c.expected.frlxca) << c.frlxcc;
      EXPECT_EQ(counts.relxma, c.expected.relxma) << c.converged;
      EXPECT_EQ(counts.dtpmax, 0);
    }
  }
}

// After an accepted step FSTIME plans from DTIMEI, not from the step it
// shortened: DTIMEI 4 from TIMEO 1 with the next output at 10.
TEST_F(FluidStepControlTest, FstimePlansEveryStepAfterAnAcceptedOneFromDtimei) {
  sub_step(0.5, 1.0, 0.0);
  ASSERT_EQ(fstime(0.0), 1);
  EXPECT_DOUBLE_EQ(GLOR.TIMEO, 1.0);
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 5.0);
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 4.0);
  EXPECT_DOUBLE_EQ(GLOR.TIMEM, 3.0);
  ASSERT_EQ(fstime(0.0), 1);  // 10 is within two steps: two halves
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 7.5);
}

// A sub-step whose humid-air balance did not settle at DTMIN is taken again
// once at its length as the balance's last resort: its temperatures set
// back, TIMEN kept, nothing printed. Kept so, it is counted in the WARNING
// at the end; a last resort that does not settle either ends the run with
// the FATAL of the balance. A longer one is halved, and an undamped one
// that did not settle within its passes has the WARNING name DAMPM below 1.
TEST_F(FluidStepControlTest, HumidStepAtDtminIsSolvedAgainAtItsLengthOnce) {
  GLOR.DAMPM = 1.0;
  GLOI.NLOOP = 200;
  HumidBalanceResult unsettled;
  unsettled.end = HumidBalanceEnd::kPassLimit;
  unsettled.passes = 200;
  HumidRetakes retakes;
  sub_step(1.0, 1.4, 8.0);
  thermal_substep(1) = fluid_end(1) = 50.0;
  thermal_start(1) = fluid_start(1) = 10.0;
  retry_unsettled_humid_step(*frame, kinds, temps, true, unsettled, retakes);
  EXPECT_DOUBLE_EQ(GLOR.DTIMEU, 0.2);
  EXPECT_EQ(retakes.steps, 1);
  EXPECT_EQ(retakes.undamped, 1);
  EXPECT_FALSE(retakes.last_resort);
  sub_step(1.0, 1.1, 8.0);
  thermal_substep(1) = fluid_end(1) = 50.0;
  retry_unsettled_humid_step(*frame, kinds, temps, true, unsettled, retakes);
  EXPECT_TRUE(retakes.last_resort);
  EXPECT_DOUBLE_EQ(GLOR.TIMEN, 1.1);
  EXPECT_EQ(thermal_substep(1), 10.0);
  EXPECT_EQ(fluid_end(1), 10.0);
  EXPECT_EQ(retakes.steps, 1);
  grow_back_after_retakes(*frame, retakes, 0.1, 1.0);
  EXPECT_FALSE(retakes.last_resort);
  EXPECT_EQ(retakes.last_resorts, 1);
  report_humid_retakes(*frame, "FLSITM", retakes);
  auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].shows("FLTMTS: Steps taken again shorter: 1"));
  EXPECT_TRUE(boxes[0].shows("1 steps that could not be shortened further were kept with each node's condensation "
                             "taken at its new vapour fraction"));
  EXPECT_TRUE(boxes[0].shows("Blend the condensation rates with DAMPM below 1 (0.5, say) to keep the planned steps"));
  // A last resort that does not settle either.
  retry_unsettled_humid_step(*frame, kinds, temps, true, unsettled, retakes);
  EXPECT_TRUE(retakes.last_resort);
  EXPECT_EQ(testing::exit_code_of([&] { retry_unsettled_humid_step(*frame, kinds, temps, true, unsettled, retakes); }),
            1);
  boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].banner, "FATAL ERROR");
  EXPECT_TRUE(boxes[1].shows("FLTMTS: Humid-air balance did not settle"));
  EXPECT_TRUE(boxes[1].shows("and the step cannot be shortened further (DTMIN)"));
  EXPECT_EQ(boxes[1].reference, "(HMDIPT,   1)");
}

// A step kept as the balance's last resort whose hydraulic layer took out
// other condensation than its balance found is taken again at its length
// (TIMEN kept, its temperatures set back) with the balance's, at most
// kCondensationTakes times, and the WARNING at the end counts those takes;
// one more ends the run with the FATAL naming both rates. A last-resort
// step that leaves an air node outside its range ends it at once.
TEST_F(FluidStepControlTest, LastResortStepIsKeptOnlyOnAStateTheStepCanGive) {
  gar_modelnames.allocate(1);
  gar_modelnames(1) = "CHAN";
  gar_fluidnodemodelnums.allocate(2);
  gar_fluidnodenums.allocate(2);
  gar_fluidnodemodelnums(1) = 1;
  gar_fluidnodenums(1) = 7;
  HumidRetakes retakes;
  retakes.last_resort = true;
  HumidBalanceResult apart;
  apart.end = HumidBalanceEnd::kCondensationApart;
  apart.node = 1;
  apart.x = 4.0e-3;
  apart.most = 1.0e-4;
  sub_step(1.0, 1.1, 8.0);
  for (std::int32_t take = 1; take <= kCondensationTakes; ++take) {
    thermal_substep(1) = fluid_end(1) = 50.0;
    thermal_start(1) = fluid_start(1) = 10.0;
    retry_unsettled_humid_step(*frame, kinds, temps, true, apart, retakes);
    ASSERT_EQ(retakes.condensation_takes, take);
    EXPECT_DOUBLE_EQ(GLOR.TIMEN, 1.1);
    EXPECT_EQ(thermal_substep(1), 10.0);
    EXPECT_EQ(fluid_end(1), 10.0);
  }
  EXPECT_EQ(testing::exit_code_of([&] { retry_unsettled_humid_step(*frame, kinds, temps, true, apart, retakes); }), 1);
  auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].shows("FLTMTS: Humid-air balance: the condensation taken out of the air did not settle"));
  EXPECT_TRUE(boxes[0].shows("the rate it took out of the node named, 4.00000E-03 kg/s, still differs from the "
                             "1.00000E-04 kg/s the node condensed"));
  EXPECT_TRUE(boxes[0].shows("Model=CHAN, Node=7"));
  EXPECT_EQ(boxes[0].reference, "(HMDIPT,   6)");
  grow_back_after_retakes(*frame, retakes, 0.1, 1.0);
  EXPECT_EQ(retakes.condensation_takes, 0);
  EXPECT_EQ(retakes.last_resorts, 1);
  report_humid_retakes(*frame, "FLSITM", retakes);
  boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_TRUE(boxes[1].shows("their hydraulic layer was solved again 30 times with the condensation their balance "
                             "found"));

  retakes.last_resort = true;
  HumidBalanceResult outside;
  outside.end = HumidBalanceEnd::kOutOfRange;
  outside.node = 1;
  outside.x = 250.0;
  outside.lo = 260.0;
  outside.hi = 300.0;
  EXPECT_EQ(testing::exit_code_of([&] { retry_unsettled_humid_step(*frame, kinds, temps, true, outside, retakes); }),
            1);
  boxes = testing::boxes_in(unit_captured(kStdoutUnit));
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_TRUE(boxes[2].shows("FLTMTS: Humid-air balance: a node left outside the temperatures it exchanges heat "
                             "with"));
  EXPECT_TRUE(boxes[2].shows("ends with the node at T = 2.50000E+02, outside 2.60000E+02 to 3.00000E+02"));
  EXPECT_EQ(boxes[2].reference, "(HMDIPT,   7)");
}

// SETTMP: D nodes with capacitance follow the straight line to the thermal
// step's end; boundary nodes and nodes without capacitance keep T.
TEST_F(FluidStepControlTest, SubStepTemperaturesInterpolateInTime) {
  Array1<double> C(3);
  Array1<Text<1>> status(3);
  Array1<double> T(3);
  C(1) = 5.0, C(2) = 5.0, C(3) = 0.0;
  status(1) = "D", status(2) = "B", status(3) = "D";
  T(1) = 10.0, T(2) = 20.0, T(3) = 30.0;
  Array1<double> start(3), sub(3), end(3);
  end(1) = 18.0, end(2) = 99.0, end(3) = 99.0;
  const StepTemperatures t{start.all(), sub.all(), end.all(), {}, {}};
  for (const auto& [timen, timent, expected] :
       {std::tuple{3.0, 4.0, 14.0}, std::tuple{4.0, 4.0, 18.0}, std::tuple{2.0, 2.0, 18.0}}) {
    GLOR.TIMEO = 2.0;
    GLOR.TIMEN = timen;
    GLOR.TIMENT = timent;
    SETTMP(3, C.all(), status.all(), T.all(), t);
    EXPECT_DOUBLE_EQ(sub(1), expected) << timen << " " << timent;
    EXPECT_EQ(sub(2), 20.0);
    EXPECT_EQ(sub(3), 30.0);
    EXPECT_EQ(start(1), 10.0);
    EXPECT_EQ(start(3), 30.0);
  }
}

}  // namespace
}  // namespace tna
