// One table of shapes of nodes tied far beyond their capacitance, run under
// every transient that moves its nodes towards a step's solution one at a
// time (SLCRNC, SLFWBK, SLGEAR, SLGRDJ, FLTNTS, FLTMTS, FLTNTF, FGENFI) and
// SOLCYC over two of them: a cell with capacitance glued to a sensor without
// capacitance, to a chain of 2, 5 or 20 of them or a star of ten, and two
// cells joined through a stack or a mesh of pads without capacitance. Each
// run is held to the continuous network's answer, solved here: the nodes
// without capacitance eliminated (they carry no heat) and the cells' linear
// system advanced exactly. A run either ends within its tolerance at every
// output, or ends with a FAILURE (or a stop) that says it did not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_transient_frame.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/cyclic.h"
#include "thermal/forward_backward.h"
#include "thermal/gear.h"

namespace tna {
namespace {

using LD = long double;

enum class Shape { kSensor, kChain, kStar, kStack, kMesh };

// Node 1 (C, from 300 K, QI 5 W, GL `hold` W/K to a
// boundary at 290 K) with the shape's nodes without capacitance tied by
// `tie`; a stack or mesh joins it to node 2 (the same, without a load).
struct Row {
  Shape shape;
  std::int32_t size;  // sensors of a chain; pads of a stack; a side of the mesh
  double tie, C, RELXCA;
  bool variable;  // steps up to 10 times DTIMEI
  double hold = 1.0;
};

std::string name_of(const Row& r) {
  static const char* const kNames[] = {"sensor", "chain", "star", "stack", "mesh"};
  return std::string(kNames[static_cast<int>(r.shape)]) + " " + std::to_string(r.size) + " tie " +
         std::to_string(r.tie) + " C " + std::to_string(r.C) + " RELXCA " + std::to_string(r.RELXCA) +
         (r.variable ? " variable" : " fixed");
}

// The network as conductances: nodes 1 .. cells with capacitance C, then the
// nodes without capacitance; node `boundary` at 290 K.
struct Network {
  std::int32_t cells = 1, nodes = 0;
  struct Link {
    std::int32_t a, b;
    double g;
  };
  std::vector<Link> links;
  std::int32_t boundary() const { return nodes + 1; }
};

Network network_of(const Row& r) {
  Network n;
  std::int32_t next = 2;
  const auto add = [&] { return next++; };
  if (r.shape == Shape::kStack || r.shape == Shape::kMesh) n.cells = 2, next = 3;
  switch (r.shape) {
    case Shape::kSensor:
    case Shape::kChain: {
      std::int32_t before = 1;
      for (std::int32_t k = 0; k < (r.shape == Shape::kSensor ? 1 : r.size); ++k) {
        const std::int32_t s = add();
        n.links.push_back({before, s, r.tie});
        before = s;
      }
      break;
    }
    case Shape::kStar: {
      const std::int32_t hub = add();
      n.links.push_back({1, hub, r.tie});
      for (std::int32_t k = 0; k < 9; ++k) n.links.push_back({hub, add(), r.tie});
      break;
    }
    case Shape::kStack: {
      std::int32_t before = 1;
      for (std::int32_t k = 0; k < r.size; ++k) {
        const std::int32_t s = add();
        n.links.push_back({before, s, r.tie});
        before = s;
      }
      n.links.push_back({before, 2, r.tie});
      break;
    }
    case Shape::kMesh: {
      const std::int32_t m = r.size;
      std::vector<std::int32_t> pad(static_cast<std::size_t>(m * m));
      for (std::int32_t& p : pad) p = add();
      const auto at = [&](std::int32_t i, std::int32_t j) { return pad[static_cast<std::size_t>(i * m + j)]; };
      for (std::int32_t i = 0; i < m; ++i) {
        n.links.push_back({1, at(i, 0), r.tie});
        n.links.push_back({at(i, m - 1), 2, r.tie});
        for (std::int32_t j = 0; j < m; ++j) {
          if (j + 1 < m) n.links.push_back({at(i, j), at(i, j + 1), r.tie});
          if (i + 1 < m) n.links.push_back({at(i, j), at(i + 1, j), r.tie});
        }
      }
      break;
    }
  }
  n.nodes = next - 1;
  for (std::int32_t c = 1; c <= n.cells; ++c) n.links.push_back({c, n.boundary(), r.hold});
  return n;
}

constexpr double kStart = 300.0, kSink = 290.0, kLoad = 5.0;

// The continuous network's temperatures at time t (node 1 .. nodes): the
// nodes without capacitance eliminated by Gaussian elimination in long
// double, the cells' system C x' = b - K x (one or two cells) advanced by
// its exponential.
class Exact {
 public:
  Exact(const Network& n, double C) : n_(n), C_(C) {
    const std::size_t N = static_cast<std::size_t>(n.nodes);
    A_.assign(N, std::vector<LD>(N, 0.0L));
    b_.assign(N, 0.0L);
    for (const Network::Link& l : n.links) {
      const std::size_t a = static_cast<std::size_t>(l.a - 1);
      if (l.b == n.boundary()) {
        A_[a][a] += l.g;
        b_[a] += LD(l.g) * kSink;
        continue;
      }
      const std::size_t b = static_cast<std::size_t>(l.b - 1);
      A_[a][a] += l.g;
      A_[b][b] += l.g;
      A_[a][b] -= l.g;
      A_[b][a] -= l.g;
    }
    b_[0] += kLoad;
    // The cells' reduced conductances and loads: A_cc - A_ca A_aa^-1 A_ac.
    const std::size_t c = static_cast<std::size_t>(n.cells);
    for (std::size_t k = 0; k < c; ++k) {
      std::vector<LD> e(N, 0.0L);
      e[k] = 1.0L;
      const std::vector<LD> x = arithmetic_for(e, false);
      for (std::size_t j = 0; j < c; ++j) K_[j][k] = x[j];
    }
    const std::vector<LD> zero(N, 0.0L);
    const std::vector<LD> x = arithmetic_for(zero, true);
    for (std::size_t j = 0; j < c; ++j) f_[j] = -x[j];
    // The steady state x* = K^-1 f.
    if (c == 1) {
      steady_[0] = f_[0] / K_[0][0];
    } else {
      const LD det = K_[0][0] * K_[1][1] - K_[0][1] * K_[1][0];
      steady_[0] = (K_[1][1] * f_[0] - K_[0][1] * f_[1]) / det;
      steady_[1] = (K_[0][0] * f_[1] - K_[1][0] * f_[0]) / det;
    }
  }

  // Every node's temperature at t from the cells at kStart.
  std::vector<LD> at(double t) const {
    const std::size_t c = static_cast<std::size_t>(n_.cells);
    LD x[2] = {kStart - steady_[0], kStart - steady_[1]};
    LD y[2] = {0.0L, 0.0L};
    if (c == 1) {
      y[0] = std::exp(-K_[0][0] / C_ * t) * x[0];
    } else {
      // exp(-M t), M = K / C, by its two eigenvalues.
      const LD m00 = K_[0][0] / C_, m01 = K_[0][1] / C_, m10 = K_[1][0] / C_, m11 = K_[1][1] / C_;
      const LD tr = m00 + m11, det = m00 * m11 - m01 * m10;
      const LD root = std::sqrt(std::fmax(0.0L, tr * tr / 4.0L - det));
      const LD l1 = tr / 2.0L + root, l2 = tr / 2.0L - root;
      const LD e1 = std::exp(-l1 * t), e2 = std::exp(-l2 * t);
      // (e2 (M - l1) - e1 (M - l2)) / (l2 - l1), or its limit.
      LD p, q;
      if (l1 - l2 > 1e-12L * l1) {
        p = (e2 - e1) / (l2 - l1);
        q = (e1 * l2 - e2 * l1) / (l2 - l1);
      } else {
        p = -t * e1;
        q = e1 * (1.0L + l1 * t);
      }
      y[0] = p * (m00 * x[0] + m01 * x[1]) + q * x[0];
      y[1] = p * (m10 * x[0] + m11 * x[1]) + q * x[1];
    }
    std::vector<LD> cells(static_cast<std::size_t>(n_.nodes), 0.0L);
    for (std::size_t k = 0; k < c; ++k) cells[k] = steady_[k] + y[k];
    return full_state(cells);
  }

 private:
  // Solves the rows of the nodes without capacitance with the cells at e
  // (loads and boundary terms with `loads`); returns the cells' net
  // conductance terms A_cc e + A_ca x_a (less the loads where taken).
  std::vector<LD> arithmetic_for(const std::vector<LD>& e, bool loads) const {
    const std::vector<LD> T = solve(e, loads);
    const std::size_t c = static_cast<std::size_t>(n_.cells), N = T.size();
    std::vector<LD> r(c, 0.0L);
    for (std::size_t j = 0; j < c; ++j) {
      for (std::size_t k = 0; k < N; ++k) r[j] += A_[j][k] * T[k];
      if (loads) r[j] -= b_[j];
    }
    return r;
  }
  // The whole state with the cells at e: the other rows solved.
  std::vector<LD> solve(const std::vector<LD>& e, bool loads) const {
    const std::size_t c = static_cast<std::size_t>(n_.cells), N = e.size();
    const std::size_t m = N - c;
    std::vector<std::vector<LD>> M(m, std::vector<LD>(m + 1, 0.0L));
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t j = 0; j < m; ++j) M[i][j] = A_[c + i][c + j];
      LD rhs = loads ? b_[c + i] : 0.0L;
      for (std::size_t k = 0; k < c; ++k) rhs -= A_[c + i][k] * e[k];
      M[i][m] = rhs;
    }
    for (std::size_t k = 0; k < m; ++k) {
      for (std::size_t i = k + 1; i < m; ++i) {
        if (M[i][k] == 0.0L) continue;
        const LD f = M[i][k] / M[k][k];
        for (std::size_t j = k; j <= m; ++j) M[i][j] -= f * M[k][j];
      }
    }
    std::vector<LD> T = e;
    for (std::size_t i = m; i-- > 0;) {
      LD s = M[i][m];
      for (std::size_t j = i + 1; j < m; ++j) s -= M[i][j] * T[c + j];
      T[c + i] = s / M[i][i];
    }
    return T;
  }
  std::vector<LD> full_state(const std::vector<LD>& cells) const { return solve(cells, true); }

  Network n_;
  LD C_;
  std::vector<std::vector<LD>> A_;
  std::vector<LD> b_;
  LD K_[2][2] = {{0, 0}, {0, 0}}, f_[2] = {0, 0}, steady_[2] = {0, 0};
};

void build(const Network& n, double C) {
  testing::NetworkBuilder b;
  for (std::int32_t i = 1; i <= n.nodes; ++i) {
    testing::NetworkNode& node = b.node(i, 'D', kStart, i <= n.cells ? C : 0.0);
    if (i == 1) node.QI = kLoad;
  }
  b.node(n.boundary(), 'B', kSink);
  for (const Network::Link& l : n.links) b.gl(l.a, l.b, l.g);
  b.dynamic_core(200000);
  b.build();
}

using Solution = void (*)();
struct Named {
  const char* name;
  Solution run;
};
const Named kSolutions[] = {{"SLCRNC", SLCRNC}, {"SLFWBK", SLFWBK}, {"SLGEAR", SLGEAR}, {"SLGRDJ", SLGRDJ},
                            {"FLTNTS", FLTNTS}, {"FLTMTS", FLTMTS}, {"FLTNTF", FLTNTF}, {"FGENFI", FGENFI}};

// The table. The time constant of a cell is C / hold; each run goes to four
// of them in steps of a fiftieth (up to a fifth where variable), so that the
// schemes' own step error stays below a thousandth of a kelvin.
std::vector<Row> table() {
  return {
      {Shape::kSensor, 1, 1.0e3, 1000.0, 1.0e-3, false, 8.0},
      {Shape::kSensor, 1, 1.0e6, 1000.0, 1.0e-3, false, 8.0},
      {Shape::kSensor, 1, 1.0e10, 1000.0, 1.0e-3, false, 8.0},
      {Shape::kSensor, 1, 1.0e9, 0.01, 1.0e-6, true},
      {Shape::kChain, 2, 1.0e8, 1.0, 1.0e-4, false},
      {Shape::kChain, 5, 1.0e3, 1.0, 1.0e-3, false},
      {Shape::kChain, 5, 1.0e9, 1.0, 1.0e-3, false},
      {Shape::kChain, 5, 1.0e10, 1000.0, 1.0e-2, true},
      {Shape::kChain, 20, 1.0e5, 10.0, 1.0e-3, false},
      {Shape::kStar, 10, 1.0e3, 1000.0, 1.0e-3, false},
      {Shape::kStar, 10, 1.0e6, 1.0, 1.0e-3, true},
      {Shape::kStar, 10, 3.0e5, 1.0, 1.0e-5, false},
      {Shape::kStack, 3, 1.0e7, 1.0, 1.0e-3, false},
      {Shape::kStack, 3, 1.0e10, 1000.0, 1.0e-5, true},
      {Shape::kStack, 3, 1.0e3, 10.0, 1.0e-4, false},
      {Shape::kMesh, 4, 1.0e3, 1000.0, 1.0e-3, false},
      {Shape::kMesh, 4, 1.0e5, 1.0, 1.0e-3, false},
      {Shape::kMesh, 4, 1.0e9, 100.0, 1.0e-2, true},
  };
}

// The constants every one of the solutions reads, for a run of `span`
// seconds in steps of dt.
void set_constants(const Row& r, double span, double dt) {
  unit_capture(kStdoutUnit);
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = span;
  GLOR.OUTINT = span / 4.0;
  GLOR.DTIMEI = dt;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = r.variable ? 10.0 * dt : dt;
  make_undefined(GLOR.DTPMAX);
  make_undefined(GLOR.DTROCA);
  make_undefined(GLOR.INBALA);
  make_undefined(GLOR.INBALR);
  GLOR.RELXCA = r.RELXCA;
  GLOR.FRLXCA = r.RELXCA;
  GLOR.RELXMA = r.RELXCA;
  GLOI.NLOOP = 500;
  GLOI.NLOOPT = 500;
  GLOI.FSTEPS = 1;
  GLOR.DAMPT = 1.0;
  GLOR.ARITH = 0.0;
  GLOR.STEFAN = 5.670374419e-8;
  GLOR.TABS = 0.0;
}

// What a run came to: its exit (0, 2 with a FAILURE, 1 stopped) and its
// largest distance from the answer over the outputs, in K.
struct Outcome {
  int exit = 0;
  double worst = 0.0;
  std::string where;
};

Outcome run_row(const Row& r, const Named& s, bool cyclic) {
  testing::reset_run_state();
  const Network n = network_of(r);
  const double tau = r.C / r.hold;
  const double span = 4.0 * tau, dt = tau / 50.0;
  build(n, r.C);
  set_constants(r, span, dt);
  const Exact exact(n, r.C);
  Outcome o;
  // Under SOLCYC every period starts afresh: the run is held to the
  // periodic state of a constant load, the steady state, at its end.
  const auto compare = [&](double t) {
    const std::vector<LD> T = exact.at(t);
    for (std::int32_t i = 1; i <= n.nodes; ++i) {
      const double d = static_cast<double>(std::fabs(LD(gar_thermalnodetemps(i)) - T[static_cast<std::size_t>(i - 1)]));
      if (!(d <= o.worst)) {
        o.worst = d;
        o.where = "node " + std::to_string(i) + " at " + std::to_string(t) + " s";
      }
    }
  };
  if (!cyclic) testing::test_blocks().outputs = [&] { compare(GLOR.TIMEN); };
  const int code = testing::exit_code_of(
      cyclic ? std::function<void()>([&] { SOLCYC(s.name, 1.0e-3 * r.RELXCA, 1.0e10, span, 40, " ", "NONE"); })
             : std::function<void()>(s.run));
  if (cyclic && code == -1) compare(1.0e6 * span);
  o.exit = code == -1 ? (failure_count() > 0 ? 2 : 0) : code;
  return o;
}

// The largest conductance sum of a cell.
double explicit_conductance(const Row& r) {
  const Network n = network_of(r);
  double largest = 0.0;
  for (std::int32_t c = 1; c <= n.cells; ++c) {
    double sum = 0.0;
    for (const Network::Link& l : n.links) sum += l.a == c || l.b == c ? l.g : 0.0;
    largest = std::fmax(largest, sum);
  }
  return largest;
}

// How far a run that ends without a FAILURE may stand from the answer:
// each step within RELXCA of its solution, and steps a fiftieth of the time
// constant apart, so that what a step leaves decays over some fifty steps;
// and the scheme's own error. The trapezoidal rule's stays below a
// thousandth of a kelvin; a first-order step h (the Gear schemes' first
// steps, FLTNTF's explicit ones) leaves up to A h / (2 e tau) of a decay of
// A over tau, a quarter more allowed.
double tolerance(const Row& r, const std::string& solution) {
  const double tau = r.C / r.hold;
  double h = r.variable ? tau / 5.0 : tau / 50.0;
  if (solution == "FLTNTF") h = std::fmin(h, 0.95 * r.C / explicit_conductance(r));
  const bool first_order = solution == "SLGEAR" || solution == "SLGRDJ" || solution == "FLTNTF";
  const double amplitude = std::fabs(kStart - static_cast<double>(Exact(network_of(r), r.C).at(1.0e6 * tau)[0]));
  const double scheme = first_order ? 1.25 * amplitude * h / (2.0 * std::exp(1.0) * tau) : 1.0e-3;
  return 50.0 * r.RELXCA + scheme;
}

class TiedShapes : public ::testing::TestWithParam<Named> {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

TEST_P(TiedShapes, EveryShapeEndsNearItsAnswerOrSaysItDidNot) {
  const Named& s = GetParam();
  for (const Row& r : table()) {
    // FLTNTF steps at 0.95 C / sumG, its ties counted: a run of four time
    // constants takes 4 sumG / (0.95 hold) steps, too many for a test
    // beyond some 1e5.
    if (std::string(s.name) == "FLTNTF" && 4.0 * explicit_conductance(r) / (0.95 * r.hold) > 1.0e5) continue;
    SCOPED_TRACE(name_of(r));
    const Outcome o = run_row(r, s, false);
    if (std::getenv("TNA_TIED_VERBOSE") != nullptr) {
      std::printf("%s %-50s exit %d worst %.3e tolerance %.3e (%s)\n", s.name, name_of(r).c_str(), o.exit, o.worst,
                  tolerance(r, s.name), o.where.c_str());
    }
    if (o.exit == 0) {
      EXPECT_LE(o.worst, tolerance(r, s.name)) << s.name << " " << o.where;
    }
    if (o.exit == 1) ADD_FAILURE() << s.name << " stopped: " << unit_captured(kStdoutUnit);
  }
}

// SOLCYC over a thermal and a fluid-loop solution, periods of four time
// constants of a constant load: the cycles end at its periodic state, the
// steady state.
class TiedShapeCycles : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(TiedShapeCycles, CyclesEndAtThePeriodicState) {
  for (const Named& s : {Named{"SLCRNC", SLCRNC}, Named{"FLTNTS", FLTNTS}}) {
    for (const Row& r : table()) {
      if (r.variable) continue;
      SCOPED_TRACE(name_of(r));
      const Outcome o = run_row(r, s, true);
      if (std::getenv("TNA_TIED_VERBOSE") != nullptr) {
        std::printf("SOLCYC %s %-50s exit %d worst %.3e\n", s.name, name_of(r).c_str(), o.exit, o.worst);
      }
      if (o.exit == 0) {
        EXPECT_LE(o.worst, tolerance(r, s.name)) << s.name;
      }
      if (o.exit == 1) ADD_FAILURE() << s.name << " stopped: " << unit_captured(kStdoutUnit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EverySolution, TiedShapes, ::testing::ValuesIn(kSolutions),
                         [](const ::testing::TestParamInfo<Named>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tna
