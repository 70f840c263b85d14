// A model with an active radiative conductor needs STEFAN and TABS before a
// solution starts: the steady state and a transient refuse to run without
// either, and models that do not radiate need neither.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

class RadiationConstants : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 100.0;
    GLOR.OUTINT = 100.0;
    GLOR.DTIMEI = 10.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTPMAX = 1.0e10;
    GLOR.DTROCA = 1.0e10;
    GLOR.RELXCA = 1.0e-10;
    GLOR.DAMPT = 1.0;
    GLOR.INBALA = 1.0e38;
    GLOR.INBALR = 1.0e38;
    GLOI.NLOOP = 200;
    GLOR.STEFAN = kStefan;
    GLOR.TABS = 273.15;
  }
  void TearDown() override { testing::reset_run_state(); }
  void restart() {
    testing::reset_run_state();
    SetUp();
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }

  // D1 (C 1000, 20 W) radiating to B2 at absolute zero, with a GL 1 to B3 at
  // 0; the GR conductor has the given activity letter.
  static void build(char radiation) {
    testing::NetworkBuilder b;
    b.node(1, 'D', 20.0, 1000.0).QI = 20.0;
    b.node(2, 'B', -273.15);
    b.node(3, 'B', 0.0);
    b.gr(1, 2, 0.1, radiation);
    b.gl(1, 3, 1.0);
    b.build();
  }
};

struct Solution {
  const char* name;
  void (*run)();
};
const Solution kSolutions[] = {{"SOLVFM", SOLVFM}, {"SLCRNC", SLCRNC}};

TEST_F(RadiationConstants, RadiatingModelDoesNotStartWithoutStefanOrTabs) {
  struct Case {
    const char* constant;
    double* value;
    const char* reference;
  };
  for (const Solution& s : kSolutions) {
    for (const Case& c : {Case{"STEFAN", &GLOR.STEFAN, "91"}, Case{"TABS", &GLOR.TABS, "92"}}) {
      SCOPED_TRACE(std::string(s.name) + " without " + c.constant);
      restart();
      build('A');
      *c.value = undefined_real();
      int blocks = 0;
      testing::test_blocks().variables1 = [&] { ++blocks; };
      EXPECT_EQ(testing::exit_code_of(s.run), 1);
      const std::string name = s.name;
      testing::expect_one_box(printed(),
                              name + ": Control constant " + c.constant +
                                  " not specified@Required by the active radiative conductors. See User Manual "
                                  "description of " + name + " for a list of control constants",
                              "FATAL ERROR", "(" + name + ",  " + c.reference + ")");
      EXPECT_EQ(blocks, 0);
      EXPECT_EQ(gar_thermalnodetemps(1), 20.0);
    }
  }
}

// Both undefined: STEFAN is named.
TEST_F(RadiationConstants, StefanIsNamedFirst) {
  build('A');
  GLOR.STEFAN = undefined_real();
  GLOR.TABS = undefined_real();
  EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
  EXPECT_TRUE(testing::message_shown(printed(), "SOLVFM: Control constant STEFAN not specified@")) << printed();
  EXPECT_FALSE(testing::message_shown(printed(), "TABS not specified")) << printed();
}

// An inactive GR conductor, or none at all: the solutions run without STEFAN
// and TABS. The node settles at 20 W over GL 1.
TEST_F(RadiationConstants, ModelWithoutActiveRadiationNeedsNeither) {
  for (const Solution& s : kSolutions) {
    for (bool with_gr : {true, false}) {
      SCOPED_TRACE(std::string(s.name) + (with_gr ? " with an inactive GR" : " without GR"));
      restart();
      if (with_gr) {
        build('I');
      } else {
        testing::NetworkBuilder b;
        b.node(1, 'D', 20.0, 1000.0).QI = 20.0;
        b.node(3, 'B', 0.0);
        b.gl(1, 3, 1.0);
        b.build();
      }
      GLOR.STEFAN = undefined_real();
      GLOR.TABS = undefined_real();
      EXPECT_EQ(testing::exit_code_of(s.run), -1);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      EXPECT_NEAR(gar_thermalnodetemps(1), 20.0, 1e-6);
    }
  }
}

}  // namespace
}  // namespace tna
