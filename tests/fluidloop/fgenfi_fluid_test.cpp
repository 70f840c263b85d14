// FGENFI on fluid models loaded from data bases written by the test writer:
// the fluid connection lists the writer's lists give, the work-space
// messages, the step from the links' Courant time, and a water pipe at
// short steps, and its stop where the outlet node reaches its vapour
// pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/loaded_network.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "support/steady_hydraulics.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

class FgenfiFluid : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // Writes and loads the data base of m as start-up does, then completes the
  // fluid states as the models' INITIAL does.
  void load(const testing::MdbModel& m) {
    ASSERT_TRUE(testing::load_model(m)) << printed();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    FINITS(" ", 1);
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  testing::ScratchDir dir{"fgenfi_fluid"};
};

testing::MdbModel pipe() { return *testing::bundled_model("fgpipe"); }

// The connections of fluid node n in walk order: (section, conductor, partner).
std::vector<std::vector<std::int32_t>> connections(std::int32_t n) {
  std::vector<std::vector<std::int32_t>> out;
  std::int32_t section = 0, conductor = 0, partner = 0;
  std::int64_t cursor = 0;
  for (;;) {
    SFUNPK(0, n, gar_thermalnodestatuses.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), section, cursor, conductor,
           partner);
    if (section > 4) return out;
    out.push_back({section, conductor, partner});
  }
}

// The writer's lists give every pipe node its two links and its wall
// conductor, and the list's length in FLAGS covers them all.
TEST_F(FgenfiFluid, WrittenPipeHoldsItsLinksAndWallCoupling) {
  load(pipe());
  EXPECT_EQ(FLAGS.NumFluidNodes, 6);
  EXPECT_EQ(FLAGS.NumMassFlowLinks, 5);
  EXPECT_EQ(FLAGS.LenPcsFluid, 5 * 6 + 4 * 5 + 2 * 4);
  using C = std::vector<std::vector<std::int32_t>>;
  EXPECT_EQ(connections(1), (C{{1, 1, 2}}));
  EXPECT_EQ(connections(3), (C{{1, 2, 2}, {1, 3, 4}, {2, 2, 1}}));
  EXPECT_EQ(connections(6), (C{{1, 5, 5}}));
  EXPECT_EQ(gar_massflowlinkfittinglosses(3), 1.0e12);
  EXPECT_EQ(gar_massflowlinkstatuses(3).trimmed(), "A");
  EXPECT_EQ(gar_fluidnodestatuses(6).trimmed(), "R");
  EXPECT_EQ(gar_fluidnodefluidtypes(2).trimmed(), "AIR");
  EXPECT_NEAR(gar_fluidnodeflowareas(2), 0.004 * 0.004 * 3.1415927 / 4.0, 1e-18);
}

// Radiative and fluidic wall conductors reach the fluid list as well, each
// in its own section.
TEST_F(FgenfiFluid, WrittenWallConductorsOfEveryKindReachTheFluidList) {
  testing::MdbModel m = pipe();
  m.main.gr = {{100, 3, 0.5}};
  m.main.gf = {{100, 4, 0.02}};
  load(m);
  EXPECT_EQ(FLAGS.LenPcsFluid, 5 * 6 + 4 * 5 + 2 * 6);
  using C = std::vector<std::vector<std::int32_t>>;
  EXPECT_EQ(connections(3), (C{{1, 2, 2}, {1, 3, 4}, {2, 2, 1}, {3, 1, 1}}));
  const auto gf = connections(4);
  ASSERT_EQ(gf.size(), 4u);
  EXPECT_EQ(gf[3][0], 4);
  EXPECT_EQ(std::abs(gf[3][1]), 1);
  EXPECT_EQ(gf[3][2], 1);
}

// Without lists 222 and 223 the links have GP 0 and blank statuses.
TEST_F(FgenfiFluid, LinksWithoutGpAndStatusListsAreClosedAndBlank) {
  testing::MdbModel m = pipe();
  m.edits = {{.list = 222, .remove = true}, {.list = 223, .remove = true}};
  load(m);
  for (std::int32_t l = 1; l <= 5; ++l) {
    EXPECT_EQ(gar_massflowlinkfittinglosses(l), 0.0) << l;
    EXPECT_TRUE(gar_massflowlinkstatuses(l).blank()) << l;
  }
}

// The integer need 7 NF + NM, then the real need, against DYSTOR; the
// shortage right-justified in 9 characters.
TEST_F(FgenfiFluid, ShortDynamicCoreIsReportedByItsWords) {
  load(pipe());
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = 0.1;
  FLAGS.LenDynamicCore = 7 * 6 + 5;  // one word short of 1 + 47
  ASSERT_EQ(testing::exit_code_of(FGENFI), 1);
  testing::expect_one_box(printed(),
                          "FGENFI: Insufficient work space@An extra         1 words needed, increase DYSTOR on "
                          "$EXECUTION record, see User Manual description of $EXECUTION block",
                          "FATAL ERROR", "(FGENFI,   7)");
  EXPECT_EQ(testing::boxes_in(printed()).size(), 1u);

  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  load(pipe());
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = 0.1;
  FLAGS.LenDynamicCore = 7 * 6 + 5 + 1;
  ASSERT_EQ(testing::exit_code_of(FGENFI), 1);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_TRUE(boxes[0].shows("words needed: increase DYSTOR on $EXECUTION record. See User Manual description of "
                             "$EXECUTION block"));
  EXPECT_EQ(boxes[0].reference, "(FGENFI,   8)");
}

// Without DTIMEI a model with links steps at RLCOUR times DTCOUR, the
// shortest link transit mean L x mean rho x mean A / |M|; without RLCOUR too
// it cannot run.
TEST_F(FgenfiFluid, WithoutDtimeiTheLinksCourantTimeSetsTheStep) {
  load(pipe());
  for (std::int32_t c = 1; c <= 4; ++c) gar_linearconds(c) = 0.0;
  GLOC.QTRSOL = "YES";
  GLOR.TIMEND = 2.0;
  GLOR.OUTINT = 2.0;
  GLOR.DTIMEI = 0.05;
  ASSERT_EQ(testing::exit_code_of(FGENFI), -1) << printed();

  GLOR.DTIMEI = undefined_real();
  GLOR.RLCOUR = 2.0;
  GLOR.TIMEND = 3.0;
  GLOR.OUTINT = 1.0;
  std::vector<double> steps;
  testing::test_blocks().variables2 = [&] { steps.push_back(GLOR.DTIMEU); };
  ASSERT_EQ(testing::exit_code_of(FGENFI), -1) << printed();
  const std::int32_t air = FTYPEI("AIR");
  auto rho = [&](std::int32_t k) {
    return XRHO(gar_fluidnodepressures(k), gar_fluidnodetemps(k), gar_fluidnodevapourqualities(k), air, 1 + k);
  };
  double shortest = 1.0e38;
  for (std::int32_t l = 1; l <= 5; ++l) {
    const double t = 0.25 * (rho(l) + rho(l + 1)) / 2.0 * gar_fluidnodeflowareas(l) / gar_massflowlinkflowrates(l);
    shortest = t < shortest ? t : shortest;
  }
  EXPECT_NEAR(GLOR.DTCOUR, shortest, 1e-12 * shortest);
  ASSERT_GE(steps.size(), 10u);
  EXPECT_NEAR(steps[1], 2.0 * shortest, 1e-6 * shortest);

  GLOR.RLCOUR = undefined_real();
  ASSERT_EQ(testing::exit_code_of(FGENFI), 1);
  testing::expect_one_box(printed(),
                          "FGENFI: Control constant rlcour not specified@See User Manual description of Fgenfi for a "
                          "list of required control constants",
                          "FATAL ERROR", "(FGENFI,   9)");
}

// Nodes whose pressure rows hold nothing (H nodes without compliance or
// active links, no group-mass row) make the pressure system singular: the
// run ends naming the solver routine, the model and the node.
TEST_F(FgenfiFluid, SingularPressureSystemNamesItsNode) {
  testing::MdbModel m = *testing::bundled_model("fgcolumn");
  for (testing::MdbFluidNode& n : m.main.fluid_nodes) n.CMP = 0.0;
  load(m);
  GLOR.TIMEND = 1.0;
  GLOR.OUTINT = 1.0;
  GLOR.DTIMEI = 0.5;
  ASSERT_EQ(testing::exit_code_of(FGENFI), 1);
  const auto boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].text(),
            testing::message_stream("FGENFI : Zero divide in matrix solution for pressure@Error ocurred in routine "
                                    "FHSFCT. Check boundary node definitions: Model = FGCOLUMN                , "
                                    "node =        3"));
  EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
  EXPECT_EQ(boxes[0].reference, "(Fgfitr,   2)");
}

// Without thermal nodes RELXCA is not required and the stability limit is
// left as it was.
TEST_F(FgenfiFluid, FluidModelWithoutThermalNodesNeedsNoThermalCriterion) {
  load(*testing::bundled_model("fgcolumn"));
  GLOR.RELXCA = undefined_real();
  GLOR.CSGMIN = 7.0;
  GLOR.TIMEND = 2.0;
  GLOR.OUTINT = 2.0;
  GLOR.DTIMEI = 1.0;
  ASSERT_EQ(testing::exit_code_of(FGENFI), -1) << printed();
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  EXPECT_EQ(GLOR.CSGMIN, 7.0);
  EXPECT_EQ(GLOR.TIMEO, 2.0);
}

// WATER from a reservoir at 3e5 Pa through five pipe nodes (FD 2 mm, 1 m in
// all, FF 1e-7) into a reservoir at 5e4 or 1e4 Pa, from rest, QTRSOL "NO",
// to 0.3 s. The property routines give the liquid an enthalpy that follows
// the saturation enthalpy of its pressure, so near and below 1 bar its
// density at a fixed enthalpy falls as the pressure rises, where its
// derivatives say it rises; at steps of 0.1 ms from rest the mass the last
// nodes store outweighs what their links carry, and the passes moved away
// from their answer until the steps were halved to nothing. Each run of the
// table ends without a message on the pipe's steady flow: every link
// carries the same flow and holds its steady momentum balance within 1 Pa
// of the drive. At criteria of 1e-9 into 1e4 Pa the steps follow the
// pressures' swings down to the vapour pressure at the outlet node, where
// the liquid flashes; that run stops, and its text names the node at its
// vapour pressure.
struct WaterPipe {
  double T, outlet, step, criterion;
  bool flashes;
};
const WaterPipe kWaterPipes[] = {{300.0, 5.0e4, 1.0e-3, 1.0e-6, false}, {300.0, 5.0e4, 1.0e-4, 1.0e-6, false},
                                 {300.0, 5.0e4, 1.0e-4, 1.0e-9, false}, {323.15, 5.0e4, 1.0e-4, 1.0e-6, false},
                                 {300.0, 1.0e4, 1.0e-4, 1.0e-6, false}, {300.0, 1.0e4, 1.0e-4, 1.0e-9, true}};
// A test a case, so that the cases can run side by side.
class FgenfiWaterPipe : public FgenfiFluid, public ::testing::WithParamInterface<WaterPipe> {};
void PrintTo(const WaterPipe& c, std::ostream* out) {
  *out << c.T << " K into " << c.outlet << " Pa, step " << c.step << " criteria " << c.criterion;
}

TEST_P(FgenfiWaterPipe, WaterPipeReachesItsSteadyFlowAtShortStepsOrSaysItFlashed) {
  {
    const WaterPipe& c = GetParam();
    SCOPED_TRACE(::testing::Message() << c.T << " K into " << c.outlet << " Pa, step " << c.step << " criteria "
                                      << c.criterion);
    testing::MdbModel m;
    m.name = "FGWATER";
    m.main.name = "FGWATER";
    auto node = [&](std::int32_t n, char status, double P, double FD, double FL) {
      return testing::MdbFluidNode{.number = n, .status = status, .FD = FD, .FL = FL, .P = P, .T = c.T,
                                   .FF = FL > 0.0 ? 1.0e-7 : 0.0, .fluid = "WATER", .regime = "LIQ",
                                   .FLA = undefined_real(), .state = "P&T"};
    };
    m.main.fluid_nodes.push_back(node(1, 'R', 3.0e5, 0.002, 0.0));
    for (std::int32_t k = 2; k <= 6; ++k) {
      m.main.fluid_nodes.push_back(node(k, 'F', 3.0e5, 0.002, 0.2));
      m.main.links.push_back({.node1 = k - 1, .node2 = k, .fitting_loss = 1.0e8});
    }
    m.main.fluid_nodes.push_back(node(7, 'R', c.outlet, 0.02, 0.0));
    m.main.links.push_back({.node1 = 6, .node2 = 7, .fitting_loss = 1.0e8});
    const double x = c.criterion;
    m.main.control_constants = {{"TABS", 0},      {"PABS", 0},      {"TIMEO", 0},     {"NLOOP", 100},
                                {"RELXCA", x},    {"FRLXCA", x},    {"RELXMA", x},    {"MINDP", 1e-3},
                                {"MINFLO", 1e-7}, {"DAMPT", 1},     {"DTMIN", 0},     {"DTMAX", 1.0e38},
                                {"STEFAN", 5.670374419e-8}};
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    load(m);
    GLOC.QTRSOL = "NO";
    GLOR.TIMEND = 0.3;
    GLOR.OUTINT = 0.3;
    GLOR.DTIMEI = c.step;
    const int code = testing::exit_code_of(FGENFI);
    if (c.flashes) {
      ASSERT_EQ(code, 1) << printed();
      const auto boxes = testing::boxes_in(printed());
      ASSERT_EQ(boxes.size(), 1u) << printed();
      EXPECT_EQ(boxes[0].reference, "(FFITST,   3)");
      EXPECT_TRUE(boxes[0].shows("FGENFI: FRLXCA cannot be met@")) << boxes[0].text();
      EXPECT_TRUE(boxes[0].shows("with fluid node        6 of model FGWATER at P =")) << boxes[0].text();
      EXPECT_TRUE(boxes[0].shows("its vapour pressure being")) << boxes[0].text();
      EXPECT_FALSE(boxes[0].shows("check FRLXCA, NLOOP and DTMIN")) << boxes[0].text();
      // The node it names is where the text says: at its temperature's
      // saturation pressure, far below the outlet's 1e4 Pa.
      const double Psat = XPRESS(gar_fluidnodetemps(6), FTYPEI("WATER"), 0);
      EXPECT_LE(gar_fluidnodepressures(6), 1.1 * Psat);
      EXPECT_LT(Psat, 5.0e3);
      return;
    }
    ASSERT_EQ(code, -1) << printed();
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    std::vector<long double> P;
    for (std::int32_t k = 1; k <= 7; ++k) P.push_back(gar_fluidnodepressures(k));
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_GT(M, 0.0);
    for (int l = 0; l <= 5; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), M, 1.0e-5 * M) << l;
      EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, M, P)), 0.0, 1.0) << l;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FgenfiWaterPipe, ::testing::ValuesIn(kWaterPipes));

// The same line of five lumped water nodes from 3e5 Pa into 1e4 Pa with
// DTMIN 1e-9 s and NLOOP 200: at FRLXCA 1e-6 it ends on its steady flow; at
// 1e-9 its steps follow the pressures' swings down to the outlet node's
// vapour pressure within two milliseconds (as the lumped line's own
// equations, integrated exactly, do within a fifth of one), where the
// vapour forms and collapses faster than any step meets the criterion. It
// stops there, at the first step of DTMIN that does not converge, naming
// the node; it had gone on for a tenth of a second through thousands of
// steps to a trial pressure below absolute zero.
// A test a criterion, so that the two can run side by side.
class FgenfiWaterLine : public FgenfiFluid, public ::testing::WithParamInterface<double> {};

TEST_P(FgenfiWaterLine, ThatFlashesAtTightCriteriaStopsAtOnceSayingSo) {
  {
    const double criterion = GetParam();
    testing::MdbModel m;
    m.name = "FGWATER";
    m.main.name = "FGWATER";
    auto node = [](std::int32_t n, char status, double P, double FD, double FL) {
      return testing::MdbFluidNode{.number = n, .status = status, .FD = FD, .FL = FL, .P = P, .T = 300.0,
                                   .FF = FL > 0.0 ? 1.0e-7 : 0.0, .fluid = "WATER", .regime = "LIQ",
                                   .FLA = undefined_real(), .state = "P&T"};
    };
    m.main.fluid_nodes.push_back(node(1, 'R', 3.0e5, 0.02, 0.0));
    for (std::int32_t k = 2; k <= 6; ++k) {
      m.main.fluid_nodes.push_back(node(k, 'F', 3.0e5, 0.002, 0.2));
      m.main.links.push_back({.node1 = k - 1, .node2 = k, .fitting_loss = 1.0e8});
    }
    m.main.fluid_nodes.push_back(node(7, 'R', 1.0e4, 0.02, 0.0));
    m.main.links.push_back({.node1 = 6, .node2 = 7, .fitting_loss = 1.0e8});
    m.main.control_constants = {{"TABS", 0},      {"PABS", 0},         {"TIMEO", 0},      {"NLOOP", 200},
                                {"RELXCA", 1e-6}, {"FRLXCA", criterion}, {"RELXMA", 1e-6}, {"MINDP", 1e-4},
                                {"MINFLO", 1e-8}, {"DAMPT", 1},        {"DTMIN", 1e-9},   {"DTMAX", 1.0e38},
                                {"STEFAN", 5.670374419e-8}};
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    load(m);
    GLOC.QTRSOL = "NO";
    GLOR.TIMEND = 0.3;
    GLOR.OUTINT = 0.3;
    GLOR.DTIMEI = 1.0e-4;
    const int code = testing::exit_code_of(FGENFI);
    const auto boxes = testing::boxes_in(printed());
    if (criterion < 1.0e-6) {
      ASSERT_EQ(code, 1) << printed();
      ASSERT_FALSE(boxes.empty());
      EXPECT_LT(boxes.size(), 200u);
      EXPECT_LT(GLOR.TIMEO, 0.01);
      const auto& last = boxes.back();
      EXPECT_EQ(last.reference, "(FFITST,   6)") << last.text();
      EXPECT_TRUE(last.shows("FGENFI: Steps at the minimum do not converge@A step of DTMIN")) << last.text();
      EXPECT_TRUE(last.shows("with fluid node        6 of model FGWATER at P =")) << last.text();
      EXPECT_TRUE(last.shows("its vapour pressure being")) << last.text();
      const double Psat = XPRESS(gar_fluidnodetemps(6), FTYPEI("WATER"), 0);
      EXPECT_LE(gar_fluidnodepressures(6), 1.1 * Psat);
      return;
    }
    ASSERT_EQ(code, -1) << printed();
    EXPECT_TRUE(boxes.empty()) << printed();
    // Every link carries the line's steady flow, each holding its momentum
    // balance within 1 Pa of the drive.
    const testing::SteadyNetwork net = testing::loaded_steady_network();
    std::vector<long double> P;
    for (std::int32_t k = 1; k <= 7; ++k) P.push_back(gar_fluidnodepressures(k));
    const double M = gar_massflowlinkflowrates(1);
    EXPECT_NEAR(M, 0.019316, 1.0e-5);
    for (int l = 0; l <= 5; ++l) {
      EXPECT_NEAR(gar_massflowlinkflowrates(l + 1), M, 1.0e-5 * M) << l;
      EXPECT_NEAR(static_cast<double>(testing::link_residual(net, l, M, P)), 0.0, 1.0) << l;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, FgenfiWaterLine, ::testing::Values(1.0e-6, 1.0e-9));

}  // namespace
}  // namespace tna
