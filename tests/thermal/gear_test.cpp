#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/gear.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

struct Solution {
  const char* name;
  void (*run)();
  std::int32_t nloop;
};
const Solution kSolutions[] = {{"SLGEAR", SLGEAR, 10}, {"SLGRDJ", SLGRDJ, 200}};

// An output: its time and the temperatures of the first nodes.
struct Output {
  double t;
  double T1, T2;
};

class Gear : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 5.0;
    GLOR.OUTINT = 0.5;
    GLOR.DTIMEI = 1.0e-3;
    GLOR.DTMIN = 1.0e-9;
    GLOR.DTMAX = 0.25;
    GLOR.RELXCA = 1.0e-8;
    GLOI.NLOOP = 10;
    GLOR.STEFAN = kStefan;
    GLOR.TABS = 0.0;
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
  }
  void TearDown() override { testing::reset_run_state(); }
  void restart() {
    testing::reset_run_state();
    SetUp();
  }

  static std::string printed() { return unit_captured(kStdoutUnit); }
  static double T(std::int32_t i) { return gar_thermalnodetemps(i); }
  // Runs the solution to its end; false when it ended the process.
  static bool run(const Solution& s) { return testing::exit_code_of(s.run) == -1; }
  // Records every OUTPUTS call.
  std::vector<Output>& record_outputs() {
    outputs_.clear();
    testing::test_blocks().outputs = [this] {
      outputs_.push_back({GLOR.TIMEN, T(1), FLAGS.NumThermalNodes >= 2 ? T(2) : 0.0});
    };
    return outputs_;
  }
  // Counts the accepted steps.
  int& count_steps() {
    steps_ = 0;
    testing::test_blocks().variables2 = [this] { ++steps_; };
    return steps_;
  }

 private:
  std::vector<Output> outputs_;
  int steps_ = 0;
};

// C 1, GL 1 to a boundary at 1, from 2: T = 1 + exp(-t).
void build_decay(double T0 = 2.0) {
  testing::NetworkBuilder b;
  b.node(1, 'D', T0, 1.0);
  b.node(2, 'B', 1.0);
  b.gl(1, 2, 1.0);
  b.build();
}

// Outputs at 0, 0.5, ..., 5 (interpolated, not stepped onto), each within
// 1e-4 of 1 + exp(-t); the run ends at TIMEND with the work space given back.
TEST_F(Gear, DecayingNodeFollowsTheExponentialAtEveryOutput) {
  for (const Solution& s : kSolutions) {
    SCOPED_TRACE(s.name);
    restart();
    build_decay();
    FLAGS.NextFreeRealCore = 3;
    GLOI.NLOOP = s.nloop;
    std::vector<Output>& outputs = record_outputs();
    ASSERT_TRUE(run(s)) << printed();
    ASSERT_EQ(outputs.size(), 11u);
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      EXPECT_NEAR(outputs[k].t, 0.5 * k, 1e-12);
      EXPECT_NEAR(outputs[k].T1, 1.0 + std::exp(-outputs[k].t), 1e-4) << "at " << outputs[k].t;
    }
    EXPECT_NEAR(T(1), 1.0 + std::exp(-5.0), 1e-4);
    EXPECT_EQ(T(2), 1.0);
    EXPECT_EQ(GLOR.TIMEO, 5.0);
    EXPECT_EQ(GLOR.TIMEN, 5.0);
    EXPECT_EQ(GLOR.TIMEM, 5.0);
    EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
    EXPECT_EQ(GLOC.MODULE.trimmed(), s.name);
    EXPECT_TRUE(GLOC.SOLVER.blank());
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
}

}  // namespace
}  // namespace tna
