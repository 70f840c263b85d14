// The fluid-loop solutions on an AIR channel whose walls without capacitance
// are chained to each other far more strongly than to their air and sink.
// Passes that move one wall at a time to its own balance close on the
// chain's by a part in a hundred a pass, and their last change says nothing
// of how far it still is: FLTMTS's sub-steps (one pass a sub-step) let the
// walls drift kelvins off it, and FLTNTS's and FLTNTF's passes stopped 9 K
// off it (557 K from a start at 1000 K), all at exit 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fluidloop/fgenfi.h"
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
constexpr double kStefan = 5.67e-8;
constexpr double kSink = 278.0;

struct Chain {
  std::int32_t walls;
  double tie;        // GL between neighbouring walls (W/K), or GR where `radiative`
  bool radiative;
  std::int32_t fsteps;
};

// The walls' joint balance with the air temperatures `air` (wall k on air
// node k + 3), each wall GL 3 W/K to its air and 10 W/K to the sink at
// 278 K: Newton's method on the tridiagonal rows, solved in long double.
std::vector<long double> joint_balance(const Chain& c, const std::vector<double>& air, std::vector<long double> T) {
  const std::size_t n = static_cast<std::size_t>(c.walls);
  for (int iteration = 0; iteration < 50; ++iteration) {
    std::vector<long double> diag(n), lower(n), upper(n), r(n);
    for (std::size_t k = 0; k < n; ++k) {
      r[k] = 3.0L * (air[k + 3] - T[k]) + 10.0L * (kSink - T[k]);
      diag[k] = 13.0L;
      for (const std::size_t p : {k - 1, k + 1}) {
        if (p >= n) continue;  // k - 1 wraps round for the first wall
        long double flow = 0.0L, slope = 0.0L, partner = 0.0L;
        if (c.radiative) {
          const long double s = kStefan * c.tie;
          flow = s * (T[p] * T[p] * T[p] * T[p] - T[k] * T[k] * T[k] * T[k]);
          slope = 4.0L * s * T[k] * T[k] * T[k];
          partner = 4.0L * s * T[p] * T[p] * T[p];
        } else {
          flow = c.tie * (T[p] - T[k]);
          slope = partner = c.tie;
        }
        r[k] += flow;
        diag[k] += slope;
        (p < k ? lower : upper)[k] = -partner;
      }
    }
    // Thomas: J d = r, J with diag and -partner off the diagonal.
    for (std::size_t k = 1; k < n; ++k) {
      const long double m = lower[k] / diag[k - 1];
      diag[k] -= m * upper[k - 1];
      r[k] -= m * r[k - 1];
    }
    long double largest = 0.0L;
    for (std::size_t k = n; k-- > 0;) {
      const long double d = (r[k] - (k + 1 < n ? upper[k] * r[k + 1] : 0.0L)) / diag[k];
      r[k] = d;
      T[k] += d;
      largest = std::fmax(largest, std::fabs(d));
    }
    if (largest < 1.0e-13L) break;
  }
  return T;
}

class WallChains : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// The channel: fed 3e-4 kg/s of AIR at 305 K and 0.2 bar, nodes 4 to walls +
// 3 each on a wall without capacitance starting at `start`, each wall GL 3
// W/K to its air and 10 W/K to the sink, chained by `tie`; 0.25 s steps to
// 20 s, NLOOP and NLOOPT 200. Walls of capacitance C where given; with
// `sensor`, a node without capacitance glued to each wall by it (thermal
// nodes walls + 2 on).
void build_channel(const Chain& c, double start, double C = 0.0, double sensor = 0.0) {
  testing::FluidLoopModel m;
  const double FD = 0.05;
  for (std::int32_t k = 1; k <= c.walls + 4; ++k) {
    testing::FluidNodeSpec& n = m.node(k == c.walls + 4 ? 'R' : 'F');
    n.P = 2.0e4;
    n.T = 305.0;
    n.FD = FD;
    n.FLA = kPi * FD * FD / 4.0;
    n.FL = 1.0;
    if (k == 1) {
      n.FM = 3.0e-4;
      n.FR = 305.0;
    }
    if (k > 1) m.link(k - 1, k, 3.0e-4, 1.0e8);
  }
  for (std::int32_t k = 1; k <= c.walls; ++k) m.thermal_node('D', start, C);
  const std::int32_t sink = c.walls + 1;
  m.thermal_node('B', kSink, 0.0);
  if (sensor > 0.0) {
    for (std::int32_t k = 1; k <= c.walls; ++k) {
      m.thermal_node('D', start, 0.0);
      m.conductor(testing::FluidLoopModel::GL, testing::thermal(k), testing::thermal(sink + k), sensor);
    }
  }
  using testing::FluidLoopModel;
  for (std::int32_t k = 1; k <= c.walls; ++k) {
    m.conductor(FluidLoopModel::GL, testing::fluid(k + 3), testing::thermal(k), 3.0);
    m.conductor(FluidLoopModel::GL, testing::thermal(k), testing::thermal(sink), 10.0);
    if (k < c.walls) {
      m.conductor(c.radiative ? FluidLoopModel::GR : FluidLoopModel::GL, testing::thermal(k), testing::thermal(k + 1),
                  c.tie);
    }
  }
  testing::start_fluid_loop_model(m, 0.25, 20.0, 20.0);
  GLOI.NLOOP = 200;
  GLOI.NLOOPT = 200;
  GLOR.DAMPM = 1.0;
  GLOR.STEFAN = kStefan;
}

// Fed 3e-4 kg/s of AIR at 305 K and 0.2 bar, nodes 4 to walls + 3 of the
// channel each on a wall without capacitance starting at 290 K; 0.25 s steps
// to 20 s, RELXCA 1e-8, NLOOPT 200. Every kept sub-step leaves each wall
// within 1e-7 K of the walls' joint balance with the air it started from
// (every other node held, as the sub-step holds them), whatever the chain's
// length, tie or its kind, and the fluid sub-steps of a thermal step; by 20 s
// the air has settled and so the walls stand at the balance with the
// printed air too. Before, at 9 walls and GL 1000 W/K, they ended 3.85 K off
// it (8.5 K at 50 walls and 1e4 W/K) and drifted some 0.23 K/s.
TEST_F(WallChains, FltmtsWallsStandAtTheirJointBalanceAtEveryKeptSubStep) {
  for (const Chain c : {Chain{9, 1.0e3, false, 1}, Chain{50, 1.0e4, false, 1}, Chain{9, 1.0e6, false, 1},
                        Chain{9, 1.0e10, false, 1}, Chain{9, 2.0e5, true, 1}, Chain{9, 1.0e3, false, 4}}) {
    SCOPED_TRACE(c.walls);
    SCOPED_TRACE(c.tie);
    SCOPED_TRACE(c.radiative ? "GR" : "GL");
    SCOPED_TRACE(c.fsteps);
    build_channel(c, 290.0);
    GLOI.FSTEPS = c.fsteps;
    GLOR.RELXCA = 1.0e-8;
    GLOR.FRLXCA = 1.0e-8;
    GLOR.RELXMA = 1.0e-8;
    const std::int32_t NF = FLAGS.NumFluidNodes;
    std::vector<double> air(static_cast<std::size_t>(NF));
    auto keep_air = [&] {
      for (std::int32_t k = 1; k <= NF; ++k) air[static_cast<std::size_t>(k - 1)] = gar_fluidnodetemps(k);
    };
    keep_air();
    std::vector<long double> guess(static_cast<std::size_t>(c.walls), kSink);
    double worst = 0.0;
    std::int32_t sub_steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++sub_steps;
      guess = joint_balance(c, air, guess);
      for (std::int32_t k = 1; k <= c.walls; ++k) {
        const double off = std::fabs(gar_thermalnodetemps(k) - static_cast<double>(guess[static_cast<std::size_t>(k - 1)]));
        if (!(off <= worst)) worst = off;
      }
      keep_air();
    };
    EXPECT_EQ(testing::exit_code_of(FLTMTS), -1) << unit_captured(kStdoutUnit);
    EXPECT_EQ(failure_count(), 0);
    EXPECT_EQ(sub_steps, 80 * c.fsteps);
    EXPECT_LE(worst, 1.0e-7);
    // At 20 s, against the balance with the air as printed.
    const std::vector<long double> printed = joint_balance(c, air, guess);
    for (std::int32_t k = 1; k <= c.walls; ++k) {
      EXPECT_NEAR(gar_thermalnodetemps(k), static_cast<double>(printed[static_cast<std::size_t>(k - 1)]), 1.0e-6)
          << "wall " << k;
    }
    testing::reset_run_state();
  }
}

// FLTNTS (implicit steps, walls and air swept together) and FLTNTF
// (explicit air, the walls balanced between steps) at RELXCA 1e-3: at every
// step's end each wall stands within RELXCA of the walls' joint balance with
// the air as the step left it, from 290 K and from 1000 K, whatever the
// chain's length and tie. Before, the passes stopped on a last change within
// RELXCA with nine walls 9.2 K off it (557 K from 1000 K) at ties of 1e8 to
// 1e10 W/K.
TEST_F(WallChains, FltntsAndFltntfWallsStandAtTheirJointBalance) {
  using Solution = void (*)();
  for (const auto& [name, solution] :
       {std::pair<const char*, Solution>{"FLTNTS", FLTNTS}, std::pair<const char*, Solution>{"FLTNTF", FLTNTF}}) {
    for (const std::int32_t walls : {2, 9, 100}) {
      for (const double tie : {1.0e6, 1.0e10}) {
        for (const double start : {290.0, 1000.0}) {
          SCOPED_TRACE(std::string(name) + " walls " + std::to_string(walls) + " tie " + std::to_string(tie) +
                       " from " + std::to_string(start));
          const Chain c{walls, tie, false, 1};
          build_channel(c, start);
          GLOR.RELXCA = 1.0e-3;
          GLOR.FRLXCA = 1.0e-3;
          GLOR.RELXMA = 1.0e-8;
          GLOR.RLCOUR = 1.0;
          const std::int32_t NF = FLAGS.NumFluidNodes;
          std::vector<double> air(static_cast<std::size_t>(NF));
          std::vector<long double> guess(static_cast<std::size_t>(walls), kSink);
          double worst = 0.0;
          testing::test_blocks().variables2 = [&] {
            for (std::int32_t k = 1; k <= NF; ++k) air[static_cast<std::size_t>(k - 1)] = gar_fluidnodetemps(k);
            guess = joint_balance(c, air, guess);
            for (std::int32_t k = 1; k <= walls; ++k) {
              const double off =
                  std::fabs(gar_thermalnodetemps(k) - static_cast<double>(guess[static_cast<std::size_t>(k - 1)]));
              if (!(off <= worst)) worst = off;
            }
          };
          EXPECT_EQ(testing::exit_code_of(solution), -1) << unit_captured(kStdoutUnit);
          if (failure_count() == 0) {
            EXPECT_LE(worst, 1.0e-3);
          }
          testing::reset_run_state();
        }
      }
    }
  }
}

// Sensors glued to the walls of a channel (walls of 10 J/K, chained by 5
// W/K) carry no heat: every solution ends where it ends without them, each
// sensor at its wall, whatever the glue. Before, a wall glued by 1e6 W/K
// stood frozen near its start under FLTNTS, FLTMTS and FGENFI.
TEST_F(WallChains, SensorsGluedToWallsCarryNoHeat) {
  using Solution = void (*)();
  for (const auto& [name, solution] :
       {std::pair<const char*, Solution>{"FLTNTS", FLTNTS}, std::pair<const char*, Solution>{"FLTMTS", FLTMTS},
        std::pair<const char*, Solution>{"FGENFI", FGENFI}, std::pair<const char*, Solution>{"FLTNTF", FLTNTF}}) {
    const Chain c{4, 5.0, false, 1};
    std::vector<double> without;
    for (const double sensor : {0.0, 1.0e3, 1.0e6, 1.0e10}) {
      // FLTNTF steps at 0.95 C / sumG, the glue in the sum.
      if (std::string(name) == "FLTNTF" && sensor > 1.0e3) continue;
      SCOPED_TRACE(std::string(name) + " glue " + std::to_string(sensor));
      build_channel(c, 300.0, 10.0, sensor);
      GLOR.RELXCA = 1.0e-6;
      GLOR.FRLXCA = 1.0e-6;
      GLOR.RELXMA = 1.0e-8;
      GLOR.RLCOUR = 1.0;
      GLOC.QTRSOL = "YES";
      GLOI.FSTEPS = 1;
      EXPECT_EQ(testing::exit_code_of(solution), -1) << unit_captured(kStdoutUnit);
      EXPECT_EQ(failure_count(), 0);
      std::vector<double> T;
      for (std::int32_t k = 1; k <= c.walls; ++k) T.push_back(gar_thermalnodetemps(k));
      for (std::int32_t k = 1; k <= FLAGS.NumFluidNodes; ++k) T.push_back(gar_fluidnodetemps(k));
      if (sensor > 0.0) {
        for (std::int32_t k = 1; k <= c.walls; ++k) {
          EXPECT_NEAR(gar_thermalnodetemps(c.walls + 1 + k), gar_thermalnodetemps(k), 1.0e-5) << "sensor " << k;
        }
      }
      testing::reset_run_state();
      if (sensor == 0.0) {
        without = T;
        continue;
      }
      for (std::size_t k = 0; k < T.size(); ++k) EXPECT_NEAR(T[k], without[k], 1.0e-4) << "node " << k;
    }
  }
}

}  // namespace
}  // namespace tna
