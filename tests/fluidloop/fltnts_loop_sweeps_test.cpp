// FLTNTS and FLTMTS on a pumped water loop: a cold plate, six radiator
// channels and a return node with no conductor. Round such a loop the sweeps
// pass each correction on from node to node and close on the step's answer
// slowly, so that a sweep's last change tells little of how far the fluid
// temperatures still are from it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_loop_start.h"
#include "fluidloop/fluid_transient_frame.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The plate (D, 2000 J/K, 500 W) on fluid node 1 through GL 50; radiator
// channels 2 to 7 on walls at 280 through GL 3 each; node 8 returns the
// water to the plate through a pump of 2 kPa, held up by the R node 9.
// Water of 10 mm bore, 1 m long nodes, starting at 300 K and 0.02 kg/s.
// Runs the loop as `r` asks; returns the fluid temperatures at the end.
struct LoopRun {
  void (*solution)();
  double step, end;
  double relxca;
};

std::vector<double> run_loop(const LoopRun& r, double frlxca, std::int32_t nloopt) {
  testing::FluidLoopModel m;
  m.thermal_node('D', 300.0, 2000.0);
  for (int k = 0; k < 6; ++k) m.thermal_node('B', 280.0, 0.0);
  auto water = [&m](char status) {
    testing::FluidNodeSpec& n = m.node(status);
    n.fluid = "WATER";
    n.P = 2.0e5;
    n.T = 300.0;
    n.VQ = 0.0;
    n.FD = 0.01;
    n.FLA = kPi * 0.01 * 0.01 / 4.0;
    n.FL = 1.0;
  };
  for (int k = 0; k < 8; ++k) water('F');
  water('R');
  for (int i = 1; i <= 7; ++i) m.link(i, i + 1, 0.02);
  m.link(8, 1, 0.02).PS = 2000.0;
  m.link(9, 8, 0.0);
  m.conductor(testing::FluidLoopModel::GL, testing::thermal(1), testing::fluid(1), 50.0);
  for (int k = 2; k <= 7; ++k) m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::fluid(k), 3.0);
  testing::start_fluid_loop_model(m, r.step, r.end, r.step);
  gar_thermalnodeheatsourcesinternal(1) = 500.0;
  GLOI.NLOOPH = 50;
  GLOI.NLOOPT = nloopt;
  GLOI.METHOD = 1;
  GLOI.FSTEPS = 1;
  GLOR.RELXCA = r.relxca;
  GLOR.FRLXCA = frlxca;
  GLOR.RELXMA = 1.0e-8;
  GLOR.DAMPM = 1.0;
  EXPECT_EQ(testing::exit_code_of(r.solution), -1) << unit_captured(kStdoutUnit);
  EXPECT_EQ(failure_count(), 0);
  std::vector<double> T;
  for (std::int32_t i = 1; i <= FLAGS.NumFluidNodes; ++i) T.push_back(gar_fluidnodetemps(i));
  testing::reset_run_state();
  return T;
}

class FltntsLoopSweeps : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// Against the same steps with the sweeps run to FRLXCA 1e-12: every fluid
// temperature within FRLXCA of them. Stopping on the last change, or on a
// distance taken from the last two sweeps, left them up to 2.1 times FRLXCA
// off at 20 s and 200 s steps, and FLTMTS's single step of 200 s 1.9 times.
// The plate of FLTNTS, stopped on its own last change under RELXCA 1e-6,
// held the fluid 1.8 and 3.3 times FRLXCA off over 20,000 s of 100 s and
// 200 s steps: the plate's changes come back with each round of the loop,
// four sweeps apart, so that two single sweeps of a row tell nothing of how
// they close.
TEST_F(FltntsLoopSweeps, FluidTemperaturesEndWithinFrlxcaOfTheStepsAnswer) {
  for (const LoopRun r : {LoopRun{FLTNTS, 20.0, 200.0, 1.0e-6}, LoopRun{FLTNTS, 200.0, 2000.0, 1.0e-9},
                          LoopRun{FLTNTS, 100.0, 20000.0, 1.0e-6}, LoopRun{FLTNTS, 200.0, 20000.0, 1.0e-6},
                          LoopRun{FLTMTS, 200.0, 200.0, 1.0e-6}}) {
    SCOPED_TRACE(r.step);
    SCOPED_TRACE(r.solution == FLTNTS ? "FLTNTS" : "FLTMTS");
    const std::vector<double> answer = run_loop(r, 1.0e-12, 100000);
    for (const double frlxca : {1.0e-4, 1.0e-5}) {
      SCOPED_TRACE(frlxca);
      const std::vector<double> T = run_loop(r, frlxca, 500);
      ASSERT_EQ(T.size(), answer.size());
      for (std::size_t i = 0; i < T.size(); ++i) EXPECT_LE(std::fabs(T[i] - answer[i]), frlxca) << "node " << i + 1;
    }
  }
}

}  // namespace
}  // namespace tna
