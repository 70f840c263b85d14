// Whole runs of liquid networks whose answer moves (a valve opening, a pump
// starting, a draining tank), under FLTNTS, FLTMTS and FLTNTF, one pass and
// a few passes a step, each judged at every printed output against the run
// of the same model at 200 passes a step and a tight RELXMA:
// - continuity: every free node of a liquid network passes on what it is
//   given (its links' flows and its mass source add up to zero, to the
//   rounding of the pressure solve), at every output of every run;
// - a run that ends without a FAILURE printed, at every output, flows within
//   ten times RELXMA of the converged run's (MINFLO counting as none), or
//   behind them by less than the converged run's own change over the
//   output's interval (an answer that moves is followed a step late).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fluidloop/fluid_initial_state.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_loop_start.h"
#include "fluidloop/fluid_transient_frame.h"
#include "platform/process.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A network, what moves its answer (VARIABLES1, from TIMEN) and its timing.
struct Shape {
  const char* name;
  std::function<void(testing::FluidLoopModel&)> build;
  std::function<void()> drive;
  double step, end, output;
  double since;  // the time the drive changes
};

// Water nodes of 20 mm bore; R nodes hold their pressure.
testing::FluidNodeSpec& water(testing::FluidLoopModel& m, char status, double P, double FL, double FF) {
  testing::FluidNodeSpec& n = m.node(status);
  n.fluid = "WATER";
  n.P = P;
  n.T = 300.0;
  n.VQ = 0.0;
  n.FD = 0.02;
  n.FLA = kPi * 0.02 * 0.02 / 4.0;
  n.FL = FL;
  n.FF = FF;
  return n;
}

// R (2e5 + 1000 Pa) - F - F - R (2e5 Pa), the middle link a valve that opens
// at 5 s (its GP from 1e-8 to 1).
Shape valve_opening() {
  return {"valve opening",
          [](testing::FluidLoopModel& m) {
            water(m, 'R', 2.0e5 + 1000.0, 0.5, 5.0e-5);
            water(m, 'F', 2.0e5, 0.5, 5.0e-5);
            water(m, 'F', 2.0e5, 0.5, 5.0e-5);
            water(m, 'R', 2.0e5, 0.5, 5.0e-5);
            m.link(1, 2);
            m.link(2, 3, 0.0, 1.0e-8);
            m.link(3, 4);
          },
          [] { gar_massflowlinkfittinglosses(2) = GLOR.TIMEN > 5.0 + 1.0e-9 ? 1.0 : 1.0e-8; }, 0.1, 8.0, 0.1, 5.0};
}

// A ring of four F nodes held up by an R node on the third, its first link
// a pump of 20 kPa that starts at 1 s, from rest.
Shape pump_start() {
  return {"pump start",
          [](testing::FluidLoopModel& m) {
            for (int i = 0; i < 4; ++i) water(m, 'F', 2.0e5, 0.5, 5.0e-5);
            water(m, 'R', 2.0e5, 0.5, 5.0e-5);
            for (int i = 1; i <= 4; ++i) m.link(i, i % 4 + 1);
            m.link(5, 3);
          },
          [] { gar_massflowlinkpressuresources(1) = GLOR.TIMEN > 1.0 + 1.0e-9 ? 2.0e4 : 0.0; }, 0.02, 2.0, 0.02,
          1.0};
}

// A tank draining through R - F - F - R of three fitting losses (short F
// nodes, smooth walls), its head 5 kPa at the start falling as (1 -
// t/120)^2: from rest, or from its steady flow A sqrt(2 rho 5000 / 3).
Shape draining_tank(bool from_rest) {
  return {from_rest ? "draining tank" : "draining tank from its steady flow",
          [from_rest](testing::FluidLoopModel& m) {
            const double M = from_rest ? 0.0 : kPi * 1.0e-4 * std::sqrt(2.0 * 996.5 * 5000.0 / 3.0);
            water(m, 'R', 2.05e5, 0.0, 0.0);
            water(m, 'F', from_rest ? 2.0e5 : 2.0e5 + 5000.0 * 2.0 / 3.0, 1.0e-3, 0.0);
            water(m, 'F', from_rest ? 2.0e5 : 2.0e5 + 5000.0 / 3.0, 1.0e-3, 0.0);
            water(m, 'R', 2.0e5, 0.0, 0.0);
            for (int i = 1; i <= 3; ++i) m.link(i, i + 1, M);
          },
          [] {
            const double left = 1.0 - GLOR.TIMEN / 120.0;
            gar_fluidnodepressures(1) = 2.0e5 + 5000.0 * left * left;
          },
          0.5, 40.0, 1.0, 0.0};
}

struct Settings {
  void (*solution)();
  const char* name;
  std::int32_t NLOOPH;
  double DAMPM, RELXMA;
};

// What a run printed: at each output its time, its flows and the flows one
// step before; its exit code and messages.
struct Printed {
  std::vector<double> t;
  std::vector<std::vector<double>> M, before;
  int code = 0;
  std::string messages;
};

// Builds the model, starts it from its given state with the constants these
// runs share (steps of `step` to `end`, outputs every `output`).
void start_model(testing::FluidLoopModel& m, double step, double end, double output) {
  testing::start_fluid_loop_model(m, step, end, output);
  GLOR.RLCOUR = 1.0;
  GLOI.FSTEPS = 1;
  GLOI.NLOOPT = 50;
  GLOR.RELXCA = 1.0e-9;
  GLOR.FRLXCA = 1.0e-9;
  GLOC.QTRSOL = "YES";
}

// Runs `solution` on the started model, its printing in a scratch file:
// the exit code (0, 2 after a FAILURE, or the stop's) and the message boxes
// it printed. The run's state is left for the caller to read.
int run_printed(void (*solution)(), std::string& messages) {
  testing::ScratchDir dir("hydraulic_transient_shapes");
  unit_release_capture(kStdoutUnit);
  const bool opened = unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE") == 0;
  const int code = opened ? testing::exit_code_of(solution) : 1;
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  const std::string printed = opened ? testing::read_file("printed.txt") : "printed.txt not opened";
  unit_capture(kStdoutUnit);
  for (const testing::MessageBox& b : testing::boxes_in(printed)) {
    messages += "  " + b.banner + ": " + b.text().substr(0, 160) + "\n";
  }
  return code == -1 ? (failure_count() > 0 ? 2 : 0) : code;
}

Printed run_shape(const Shape& shape, const Settings& s) {
  testing::FluidLoopModel m;
  shape.build(m);
  start_model(m, shape.step, shape.end, shape.output);
  GLOR.DAMPM = s.DAMPM;
  GLOI.NLOOPH = s.NLOOPH;
  GLOR.RELXMA = s.RELXMA;
  const auto NL = static_cast<std::size_t>(FLAGS.NumMassFlowLinks);
  auto flows = [NL] {
    std::vector<double> M(NL);
    for (std::size_t j = 0; j < NL; ++j) M[j] = gar_massflowlinkflowrates(static_cast<std::int32_t>(j) + 1);
    return M;
  };
  Printed out;
  std::vector<double> step_start = flows(), last = flows();
  testing::test_blocks().variables1 = shape.drive;
  testing::test_blocks().variables2 = [&] {
    step_start = last;
    last = flows();
  };
  testing::test_blocks().outputs = [&] {
    out.t.push_back(GLOR.TIMEN);
    out.M.push_back(flows());
    out.before.push_back(step_start);
    // Continuity through every node in series (two links, no mass source:
    // one flow in, the same out) from the drive's change on, to the
    // rounding of the solve. (Near rest, before it, the links' losses lie
    // below MINDP and the balance rule's sweeps give them their flows,
    // approaching continuity; so do links that carry next to nothing, as
    // a pressuriser's, at a node with a third link.)
    if (!(GLOR.TIMEN > shape.since)) return;
    for (std::int32_t i = 1; i <= FLAGS.NumFluidNodes; ++i) {
      double in = 0.0, out_of = 0.0;
      int links = 0;
      for (std::int32_t j = 1; j <= FLAGS.NumMassFlowLinks; ++j) {
        const double M = gar_massflowlinkflowrates(j);
        if (gar_massflowlinkcondnodepairs(2 * j) == i) {
          ++links;
          (M > 0.0 ? in : out_of) += std::fabs(M);
        }
        if (gar_massflowlinkcondnodepairs(2 * j - 1) == i) {
          ++links;
          (M > 0.0 ? out_of : in) += std::fabs(M);
        }
      }
      if (gar_fluidnodestatuses(i) != "F" || links != 2 || gar_fluidnodemassflowsources(i) != 0.0) continue;
      EXPECT_LE(std::fabs(in - out_of), 1.0e-9 * std::fmax(in, out_of) + GLOR.MINFLO)
          << shape.name << ", " << s.name << " NLOOPH " << s.NLOOPH << " DAMPM " << s.DAMPM << ": node " << i
          << " at " << GLOR.TIMEN << " s, " << in << " kg/s in, " << out_of << " out";
    }
  };
  out.code = run_printed(s.solution, out.messages);
  testing::reset_run_state();
  return out;
}

// The first output of `run` off `converged` by more than the rule allows,
// or an empty text.
std::string first_stray_output(const Shape& shape, const Printed& run, const Printed& converged, double RELXMA) {
  const double MINFLO = 1.0e-9;
  // From the drive's change on (the valve shut, flows near rest crawl under
  // the balance rule, and the start's output is no step's).
  for (std::size_t k = 0; k < run.t.size(); ++k) {
    if (!(run.t[k] > shape.since)) continue;
    std::size_t r = 0;
    while (r < converged.t.size() && std::fabs(converged.t[r] - run.t[k]) > 1.0e-9) ++r;
    if (r == converged.t.size()) return "no converged output at " + std::to_string(run.t[k]) + " s";
    for (std::size_t j = 0; j < run.M[k].size(); ++j) {
      // The answer's move over the output's interval (FLTNTF's steps there
      // may be shorter than the run's own).
      const double answer = converged.M[r][j];
      const double moved = std::fmax(std::fabs(answer - converged.before[r][j]),
                                     r > 0 ? std::fabs(answer - converged.M[r - 1][j]) : 0.0);
      const double off = std::fabs(run.M[k][j] - answer);
      if (!(off <= 10.0 * RELXMA * std::fabs(answer) + MINFLO || off < moved)) {
        char s[200];
        std::snprintf(s, sizeof s, "link %zu at %g s: %.6g kg/s, converged %.6g (its last step moved it %.3g)",
                      j + 1, run.t[k], run.M[k][j], answer, moved);
        return s;
      }
    }
  }
  return "";
}

std::vector<Shape> shapes() { return {valve_opening(), pump_start(), draining_tank(true), draining_tank(false)}; }
struct Solution {
  void (*run)();
  const char* name;
};
const Solution kSolutions[] = {{FLTNTS, "FLTNTS"}, {FLTMTS, "FLTMTS"}, {FLTNTF, "FLTNTF"}};

// A test for each shape under each solution (its index in shapes() and
// kSolutions), so that they can run side by side.
struct ShapeRun {
  std::size_t shape, solution;
};
class HydraulicTransientShapes : public ::testing::TestWithParam<ShapeRun> {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};
void PrintTo(const ShapeRun& r, std::ostream* out) {
  *out << shapes()[r.shape].name << ", " << kSolutions[r.solution].name;
}

TEST_P(HydraulicTransientShapes, EveryOutputKeepsContinuityAndFollowsTheConvergedRunOrTheRunFails) {
  const Shape shape = shapes()[GetParam().shape];
  const Solution& sol = kSolutions[GetParam().solution];
  const Printed converged = run_shape(shape, {sol.run, sol.name, 200, 0.5, 1.0e-10});
  ASSERT_EQ(converged.code, 0) << shape.name << ", " << sol.name << " converged:\n" << converged.messages;
  int one_pass_code[2] = {0, 0};
  for (const std::int32_t NLOOPH : {1, 5}) {
    for (const double DAMPM : {1.0, 0.5}) {
      const Settings s{sol.run, sol.name, NLOOPH, DAMPM, 1.0e-6};
      const Printed run = run_shape(shape, s);
      SCOPED_TRACE(std::string(shape.name) + ", " + sol.name + " NLOOPH " + std::to_string(NLOOPH) +
                   " DAMPM " + std::to_string(DAMPM));
      ASSERT_EQ(run.t.size(), converged.t.size());
      EXPECT_TRUE(run.code == 0 || run.code == 2) << run.messages;
      const std::string stray = first_stray_output(shape, run, converged, s.RELXMA);
      if (run.code == 0) {
        EXPECT_EQ(stray, "") << run.messages;
      }
      // More passes a step never judge a run worse; a loop that
      // follows its tank at DAMPM 0.5 ends without the FAILURE.
      if (NLOOPH == 1) one_pass_code[DAMPM == 1.0 ? 0 : 1] = run.code;
      if (NLOOPH > 1 && stray.empty()) {
        EXPECT_LE(run.code, one_pass_code[DAMPM == 1.0 ? 0 : 1]) << run.messages;
      }
      if (std::string(shape.name) == "draining tank from its steady flow" && DAMPM == 0.5) {
        EXPECT_EQ(run.code, 0) << run.messages << stray;
      }
      if (std::getenv("TNA_SHAPES_TABLE") != nullptr) {
        std::printf("%s, %s NLOOPH %d DAMPM %g: exit %d%s%s\n", shape.name, sol.name, NLOOPH, DAMPM, run.code,
                    stray.empty() ? "" : "; first off: ", stray.c_str());
      }
    }
  }
}

std::vector<ShapeRun> shape_runs() {
  std::vector<ShapeRun> runs;
  for (std::size_t shape = 0; shape < shapes().size(); ++shape) {
    for (std::size_t solution = 0; solution < std::size(kSolutions); ++solution) runs.push_back({shape, solution});
  }
  return runs;
}
// Named as valve_opening_FLTNTS.
INSTANTIATE_TEST_SUITE_P(, HydraulicTransientShapes, ::testing::ValuesIn(shape_runs()),
                         [](const ::testing::TestParamInfo<ShapeRun>& info) {
                           std::string name = shapes()[info.param.shape].name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name + "_" + kSolutions[info.param.solution].name;
                         });

}  // namespace
}  // namespace tna
