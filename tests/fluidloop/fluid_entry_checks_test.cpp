// The entry checks of the fluid solutions on models loaded from written data
// bases: a geometry that an equation would divide by zero or by a negative
// value ends each solution at its entry, and so does a transient's DAMPM that
// its links need; the single-phase transients refuse a two-phase node and
// stop a node that crosses its saturation temperature.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluidloop/fluid_transient_frame.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Solution = void (*)();

struct NamedSolution {
  const char* name;
  Solution run;
};

const NamedSolution kTransients[] = {{"FLTMTS", FLTMTS}, {"FLTNTF", FLTNTF}, {"FLTNTS", FLTNTS}};

class FluidEntryChecks : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // Writes and loads the data base of m as start-up does, then completes the
  // fluid states as the models' INITIAL does; FLTMTS gets one fluid sub-step
  // per thermal step where the model gives none.
  void load(const testing::MdbModel& m) {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    ASSERT_TRUE(testing::load_model(m)) << printed();
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    FINITS(" ", 1);
    if (SUNDCK(GLOI.FSTEPS)) GLOI.FSTEPS = 1;
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  static std::vector<testing::MessageBox> boxes() { return testing::boxes_in(printed()); }

  // The run ended with one FATAL box of the solution and reference number
  // that shows every text given.
  static void expect_fatal(int code, const std::string& solution, const char* reference,
                           const std::vector<std::string>& texts) {
    EXPECT_EQ(code, 1) << solution << "\n" << printed();
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << printed();
    EXPECT_EQ(b[0].banner, "FATAL ERROR");
    EXPECT_EQ(b[0].reference, reference);
    EXPECT_TRUE(b[0].shows(solution + ":")) << b[0].rows;
    for (const std::string& t : texts) EXPECT_TRUE(b[0].shows(t)) << t << "\n" << b[0].rows;
  }

  testing::ScratchDir dir{"fluid_entry_checks"};
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Which array of the model a case spoils.
enum class Field { FLA, FD, FL, VOL };

Array1<double>& array_of(Field f) {
  switch (f) {
    case Field::FLA:
      return gar_fluidnodeflowareas;
    case Field::FD:
      return gar_fluidnodehydraulicdiameters;
    case Field::FL:
      return gar_fluidnodelengths;
    case Field::VOL:
      break;
  }
  return gar_fluidnodevolumes;
}

struct BadGeometry {
  const char* model;
  std::int32_t node;  // fluid node index, as loaded
  Field field;
  double value;
  // The message's quantity and value, and its reason.
  const char* shown;
  const char* why;
  const char* node_reference;
  const char* needed = "A finite positive number";
};

// The heated AIR channel R 11 -> F 12 -> F 13 -> F 14 -> J 15, its four
// links active; the lone F node 1 of fltwall has no link.
const BadGeometry kTransientCases[] = {
    {"fltchannel", 3, Field::FLA, 0.0, "flow area FLA = 0.00000E+00",
     "the momentum equation of mass-flow link 2 divides by it", "Model=FLTCHANNEL, Node=13"},
    {"fltchannel", 2, Field::FD, -0.01, "hydraulic diameter FD = -1.00000E-02",
     "the momentum equation of mass-flow link 1 divides by it", "Model=FLTCHANNEL, Node=12"},
    {"fltchannel", 1, Field::FL, -0.1, "length FL = -1.00000E-01",
     "the momentum equation of mass-flow link 1 divides by it", "Model=FLTCHANNEL, Node=11",
     "A finite number of 0 or more"},
    {"fltchannel", 5, Field::FD, kNaN, "hydraulic diameter FD = NaN",
     "the momentum equation of mass-flow link 4 divides by it", "Model=FLTCHANNEL, Node=15"},
    {"fltchannel", 4, Field::VOL, -1.0e-5, "volume VOL = -1.00000E-05",
     "the flow area and diameter of volume control A follow the volume", "Model=FLTCHANNEL, Node=14"},
    {"fltwall", 1, Field::FL, 0.0, "length FL = 0.00000E+00",
     "the node's heat capacity is its length x flow area x density", "Model=FLTWALL, Node=1"},
    {"fltwall", 1, Field::FLA, -0.855, "flow area FLA = -8.55000E-01",
     "the node's heat capacity is its length x flow area x density", "Model=FLTWALL, Node=1"},
};

// Every transient stops at its entry on each spoiled quantity, before any
// step or output, naming itself, the quantity, its use and the node.
TEST_F(FluidEntryChecks, TransientsRefuseGeometryTheyWouldDivideBy) {
  for (const BadGeometry& c : kTransientCases) {
    for (const NamedSolution& s : kTransients) {
      SCOPED_TRACE(std::string(s.name) + " " + c.model + " " + c.shown);
      load(*testing::bundled_model(c.model));
      if (::testing::Test::HasFatalFailure()) return;
      array_of(c.field)(c.node) = c.value;
      std::int32_t outputs = 0;
      testing::test_blocks().outputs = [&outputs] { ++outputs; };
      const int code = testing::exit_code_of(s.run);
      expect_fatal(code, s.name, (std::string("(") + s.name + ",  20)").c_str(),
                   {std::string(s.name) + ": Fluid node geometry not valid: " + c.shown,
                    std::string(c.needed) + " is needed: " + c.why + " : " + c.node_reference});
      EXPECT_EQ(outputs, 0);
      testing::test_blocks().outputs = nullptr;
    }
  }
}

// FGENFI's pipe R 1 -> F 2 .. F 5 -> R 6 of momentum links: the link ends
// need flow area and diameter, the nodes a volume; friction and inertia take
// a link end's length as it stands, and a node of volume control A (fgdnode's
// lone F node 3) gets its flow area as the volume over its length, so a
// length must be finite and not negative. It is not divided by (the link
// point has its own guard), so a zero one passes the check.
TEST_F(FluidEntryChecks, FgenfiRefusesGeometryItWouldDivideBy) {
  const char* kNotNegative = "A finite number of 0 or more";
  const BadGeometry cases[] = {
      {"fgpipe", 2, Field::FD, 0.0, "hydraulic diameter FD = 0.00000E+00",
       "the momentum equation of mass-flow link 1 divides by it", "Model=FGPIPE, Node=2"},
      {"fgpipe", 6, Field::FLA, -1.0e-5, "flow area FLA = -1.00000E-05",
       "the momentum equation of mass-flow link 5 divides by it", "Model=FGPIPE, Node=6"},
      {"fgpipe", 4, Field::VOL, -1.0e-6, "volume VOL = -1.00000E-06",
       "the flow area and diameter of volume control A follow the volume", "Model=FGPIPE, Node=4"},
      {"fgtank", 1, Field::VOL, 0.0, "volume VOL = 0.00000E+00",
       "the flow area and diameter of volume control A follow the volume", "Model=FGTANK, Node=1"},
      {"fgpipe", 3, Field::FL, -0.25, "length FL = -2.50000E-01",
       "the momentum equation of mass-flow link 2 divides by it", "Model=FGPIPE, Node=3", kNotNegative},
      {"fgpipe", 3, Field::FL, -1.0e-5, "length FL = -1.00000E-05",
       "the momentum equation of mass-flow link 2 divides by it", "Model=FGPIPE, Node=3", kNotNegative},
      {"fgpipe", 5, Field::FL, kNaN, "length FL = NaN", "the momentum equation of mass-flow link 4 divides by it",
       "Model=FGPIPE, Node=5", kNotNegative},
      {"fgpipe", 1, Field::FL, kInfinity, "length FL = Infinity",
       "the momentum equation of mass-flow link 1 divides by it", "Model=FGPIPE, Node=1", kNotNegative},
      {"fgdnode", 2, Field::FL, -kInfinity, "length FL = -Infinity",
       "the flow area of volume control A is the volume over the length", "Model=FGDNODE, Node=3", kNotNegative},
      {"fgdnode", 2, Field::FL, kNaN, "length FL = NaN",
       "the flow area of volume control A is the volume over the length", "Model=FGDNODE, Node=3", kNotNegative},
  };
  for (const BadGeometry& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.shown);
    load(*testing::bundled_model(c.model));
    if (::testing::Test::HasFatalFailure()) return;
    array_of(c.field)(c.node) = c.value;
    GLOR.DTIMEI = 0.5;
    GLOR.TIMEND = 1.0;
    GLOR.OUTINT = 1.0;
    std::int32_t outputs = 0;
    testing::test_blocks().outputs = [&outputs] { ++outputs; };
    expect_fatal(testing::exit_code_of(FGENFI), "FGENFI", "(FGENFI,  20)",
                 {std::string("FGENFI: Fluid node geometry not valid: ") + c.shown,
                  std::string(c.needed) + " is needed: " + c.why + " : " + c.node_reference});
    EXPECT_EQ(outputs, 0);
    testing::test_blocks().outputs = nullptr;
  }
}

// What no equation divides by is left alone: a reservoir without volume,
// area or diameter and without links (fltlumped's R node), under every
// solution; and under FGENFI a pipe node of zero length.
TEST_F(FluidEntryChecks, QuantitiesNoEquationDividesByPass) {
  const NamedSolution all[] = {{"FLTMTS", FLTMTS}, {"FLTNTF", FLTNTF}, {"FLTNTS", FLTNTS}, {"FGENFI", FGENFI}};
  for (const NamedSolution& s : all) {
    SCOPED_TRACE(s.name);
    testing::MdbModel m = *testing::bundled_model("fltlumped");
    load(m);
    if (::testing::Test::HasFatalFailure()) return;
    gar_fluidnodevolumes(1) = 0.0;
    gar_fluidnodeflowareas(1) = 0.0;
    gar_fluidnodehydraulicdiameters(1) = 0.0;
    EXPECT_EQ(testing::exit_code_of(s.run), -1) << printed();
    EXPECT_TRUE(boxes().empty()) << printed();
  }
  load(*testing::bundled_model("fgpipe"));
  gar_fluidnodelengths(3) = 0.0;
  GLOR.TIMEND = 0.5;
  GLOR.OUTINT = 0.5;
  GLOR.DTIMEI = 0.5;
  EXPECT_EQ(testing::exit_code_of(FGENFI), -1) << printed();
  for (const testing::MessageBox& b : boxes()) EXPECT_NE(b.banner, "FATAL ERROR") << b.rows;
}

// DAMPM relaxes the link flows of the hydraulic passes and, under FLTMTS and
// FLTNTS, the condensation rates of the humid-air passes on walls. Where a
// model needs it, DAMPM left undefined by the data base, or set to NaN or
// infinity, is refused after the required constants, under the solution's
// next reference number, before any VARIABLES1 or output: the liquid channel
// of waterchan_cool ran on, printing nan for every pressure and flow, and
// humidwall's saturated node on its cold wall lost all its vapour. FLTNTF
// takes its condensation unrelaxed, and fltlumped, without links or humid
// air, needs no DAMPM at all: both run.
TEST_F(FluidEntryChecks, TransientsRequireDampmWhereTheyRelaxByIt) {
  struct Case {
    const char* model;
    std::vector<double> values;  // of DAMPM; the undefined marker as loaded first
    bool required[3];            // under FLTMTS, FLTNTF, FLTNTS
  };
  const Case cases[] = {{"waterchan_cool_fltnts", {undefined_real(), kNaN, -kInfinity}, {true, true, true}},
                        {"humidwall", {undefined_real()}, {true, false, true}},
                        {"fltlumped", {undefined_real()}, {false, false, false}}};
  const char* references[] = {"(FLTMTS,  12)", "(FLTNTF,  10)", "(FLTNTS,  10)"};
  for (const Case& c : cases) {
    for (std::size_t k = 0; k < std::size(kTransients); ++k) {
      const std::string name = kTransients[k].name;
      for (const double dampm : c.values) {
        SCOPED_TRACE(name + " " + c.model + " DAMPM " + std::to_string(dampm));
        testing::MdbModel m = *testing::bundled_model(c.model);
        m.main.control_constants.erase("DAMPM");
        load(m);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(SDUNDF(GLOR.DAMPM));
        if (!SDUNDF(dampm)) GLOR.DAMPM = dampm;
        GLOR.TIMEND = 1.0;
        GLOR.OUTINT = 1.0;
        std::int32_t blocks = 0;
        testing::test_blocks().variables1 = [&blocks] { ++blocks; };
        testing::test_blocks().outputs = [&blocks] { ++blocks; };
        const int code = testing::exit_code_of(kTransients[k].run);
        testing::test_blocks() = {};
        if (!c.required[k]) {
          EXPECT_EQ(code, -1) << printed();
          EXPECT_TRUE(boxes().empty()) << printed();
          continue;
        }
        const std::string text = name + ": Control constant DAMPM not specified@See User Manual description of " +
                                 name + " for a list of required control constants";
        expect_fatal(code, name, references[k], {text});
        if (boxes().size() == 1) {
          EXPECT_EQ(boxes()[0].text(), testing::message_stream(text));
        }
        EXPECT_EQ(blocks, 0);
        EXPECT_EQ(printed().find("nan"), std::string::npos);
        EXPECT_EQ(printed().find("NaN"), std::string::npos);
      }
    }
  }
}

// A WATER node loaded half evaporated: each single-phase transient refuses
// it at its entry, naming the quality and the solution that takes it.
TEST_F(FluidEntryChecks, TransientsRefuseATwoPhaseNodeAtEntry) {
  for (const NamedSolution& s : kTransients) {
    SCOPED_TRACE(s.name);
    load(*testing::bundled_model("waterchan_cool_fltnts"));
    if (::testing::Test::HasFatalFailure()) return;
    gar_fluidnodevapourqualities(3) = 0.5;
    expect_fatal(testing::exit_code_of(s.run), s.name, (std::string("(") + s.name + ",  21)").c_str(),
                 {std::string(s.name) +
                      ": Fluid node in a two-phase state: two-phase flow is solved by FGENFI@Vapour quality VQ = "
                      "5.00000E-01 at T = 3.53150E+02 and P = ",
                  " : Model=WATERCHAN, Node=3"});
  }
}

// A lone steam node at 1e5 Pa and 400 K cooling through GL 10 W/K to a wall
// at 299 K (fltwall in WATER vapour): some 30 s in it passes below its
// saturation temperature, and each transient stops there, naming both
// temperatures; the steps before were vapour at or above saturation.
TEST_F(FluidEntryChecks, TransientsStopAVapourNodeThatCondenses) {
  for (const NamedSolution& s : kTransients) {
    SCOPED_TRACE(s.name);
    testing::MdbModel m = *testing::bundled_model("fltwall");
    m.main.fluid_nodes[0].fluid = "WATER";
    m.main.fluid_nodes[0].T = 400.0;
    m.main.control_constants["DTMAX"] = 5.0;
    m.main.control_constants["DTIMEI"] = 5.0;
    load(m);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(gar_fluidnodevapourqualities(1), 1.0);
    std::vector<double> temperatures;
    testing::test_blocks().variables2 = [&temperatures] { temperatures.push_back(gar_fluidnodetemps(1)); };
    expect_fatal(testing::exit_code_of(s.run), s.name, (std::string("(") + s.name + ",  22)").c_str(),
                 {std::string(s.name) + ": Fluid node reached saturation: two-phase flow is solved by FGENFI@"
                                        "Vapour at T = ",
                  " at or below its saturation temperature 3.727", "E+02 at P = 1.00000E+05", " : Model=FLTWALL, Node=1"});
    ASSERT_GE(temperatures.size(), 2u);
    EXPECT_LT(temperatures.back(), 372.78);
    EXPECT_GT(temperatures[temperatures.size() - 2], 372.78);
    testing::test_blocks().variables2 = nullptr;
  }
}

}  // namespace
}  // namespace tna
