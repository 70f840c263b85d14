#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "support/jacobi_rotation.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/transient_run_fixture.h"
#include "thermal/cyclic.h"
#include "thermal/modal.h"
#include "thermal/modal_accuracy.h"
#include "thermal/modal_decomposition.h"

namespace tna {
namespace {

constexpr const char* kUnrepresented = "SLMODE: Modes cannot represent this network";
constexpr const char* kUnchecked = "SLMODE: Accuracy of the modes not checked";

// Fixed steps of step seconds to TIMEND, outputs every OUTINT.
class ModalAccuracy : public testing::TransientRunTest {
 protected:
  static void set_run(double end, double interval, double step) {
    GLOR.TIMEND = end;
    GLOR.OUTINT = interval;
    GLOR.DTIMEI = 1.0;
    GLOR.DTMIN = step;
    GLOR.DTMAX = step;
    GLOR.DTPMAX = 1.0e10;
    GLOR.RELXCA = 1.0e-6;
  }
  // The boxes with text, each checked for its banner and reference.
  static std::size_t boxes_of(const char* text, const char* banner, const char* reference) {
    const std::vector<testing::MessageBox> found = testing::boxes_with(printed(), text);
    for (const testing::MessageBox& box : found) {
      EXPECT_EQ(box.banner, banner);
      EXPECT_EQ(box.reference, reference);
    }
    return found.size();
  }
  // The boxes that say the modes cannot represent the network.
  static std::size_t unrepresented_boxes() { return boxes_of(kUnrepresented, "FAILURE", "(S8SLVE,   8)"); }
  // The boxes that say the check could not be made.
  static std::size_t unchecked_boxes() { return boxes_of(kUnchecked, "WARNING", "(S8SLVE,   9)"); }
};

class Random {
 public:
  explicit Random(unsigned seed) : engine_(seed) {}
  double uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(engine_() - engine_.min()) / (engine_.max() - engine_.min()));
  }
  double decades(double lo, double hi) { return std::pow(10.0, uniform(std::log10(lo), std::log10(hi))); }
  int below(int n) { return static_cast<int>(uniform(0.0, n - 1e-9)); }

 private:
  std::mt19937 engine_;
};

// 30 nodes from 20 C (C 10 to 1e4 J/K, 0 to 5 W each), joined by GL 0.1 to 30
// W/K (a spanning tree and 30 more), node 1 by GL 1 to a boundary at 0 C and
// node 30 by GL 2 to one at 50 C; nodes 3 and 15 also tied by GL tie, and
// nodes 7 and 22 by GL negative when it is given. They rise by about 65 K over
// 2e5 s.
void tied_network(double tie, double negative = 0.0) {
  constexpr int n = 30;
  Random r(3);
  testing::NetworkBuilder b;
  for (int i = 1; i <= n; ++i) {
    const double C = r.decades(10.0, 1.0e4);
    b.node(i, 'D', 20.0, C).QI = r.uniform(0.0, 5.0);
  }
  for (int i = 2; i <= n; ++i) b.gl(i, 1 + r.below(i - 1), r.decades(0.1, 30.0));
  for (int e = 0; e < n; ++e) {
    const int i = 1 + r.below(n), k = 1 + r.below(n);
    if (i != k) b.gl(i, k, r.decades(0.1, 30.0));
  }
  b.node(n + 1, 'B', 0.0);
  b.node(n + 2, 'B', 50.0);
  b.gl(1, n + 1, 1.0);
  b.gl(n, n + 2, 2.0);
  b.gl(3, 15, tie);
  if (negative != 0.0) b.gl(7, 22, negative);
  b.dynamic_core(4000);
  b.build();
}

// 60 nodes from 0 to 100 C without loads or boundaries, in a chain whose
// capacitances grow geometrically from c_lo to c_hi as its conductances fall
// from g_hi to g_lo, with 30 cross links of GL g_lo to g_hi, and nodes 10 and
// 40 joined by GL negative when it is given.
void graded_network(double c_lo, double c_hi, double g_lo, double g_hi, double negative = 0.0) {
  constexpr int n = 60;
  Random r(1);
  testing::NetworkBuilder b;
  for (int i = 1; i <= n; ++i) {
    b.node(i, 'D', r.uniform(0.0, 100.0), c_lo * std::pow(c_hi / c_lo, (i - 1.0) / (n - 1.0)));
  }
  for (int i = 1; i < n; ++i) b.gl(i, i + 1, g_hi * std::pow(g_lo / g_hi, (i - 1.0) / (n - 2.0)));
  for (int e = 0; e < n / 2; ++e) {
    const int i = 1 + r.below(n), k = 1 + r.below(n);
    if (i != k) b.gl(i, k, r.decades(g_lo, g_hi));
  }
  if (negative != 0.0) b.gl(10, 40, negative);
  b.dynamic_core(12000);
  b.build();
}

// A linear network C dT/dt = B - K T of diffusion nodes and boundaries, as a
// data base describes it, with its exact transient from its eigen-solution
// in quadruple precision (Jacobi rotations): a mode's error is then about
// 1e-34 lambda_max / lambda, far below double precision's even across a tie
// of 1e16 W/K. Nothing of the run-time is used.
class QuadReference {
 public:
  using quad = __float128;

  explicit QuadReference(const testing::MdbSubmodel& s) {
    std::vector<std::int32_t> index(s.nodes.back().number + 1, -1);
    std::vector<double> boundary(index.size(), 0.0);
    for (const testing::MdbNode& node : s.nodes) {
      if (node.status == 'B') {
        boundary[node.number] = node.T;
        continue;
      }
      index[node.number] = n_++;
      C_.push_back(node.C);
      T0_.push_back(node.T);
      B_.push_back(node.QI);
    }
    K_.assign(n_ * n_, 0);
    const auto joins = [&](std::int32_t a, std::int32_t b, quad g) {
      const std::int32_t i = index[a], k = index[b];
      if (i < 0) {
        B_[k] += static_cast<double>(g) * boundary[a];
        K_[k * n_ + k] += g;
      } else if (k < 0) {
        B_[i] += static_cast<double>(g) * boundary[b];
        K_[i * n_ + i] += g;
      } else {
        K_[i * n_ + i] += g;
        K_[k * n_ + k] += g;
        K_[i * n_ + k] -= g;
        K_[k * n_ + i] -= g;
      }
    };
    for (const testing::MdbConductor& c : s.gl) joins(c.node1, c.node2, c.value);
    decompose();
  }

  // The temperatures of the diffusion nodes at time t from the start.
  std::vector<double> at(double t) const {
    // T = Tss + C^-1/2 Q exp(-Lambda t) Q' C^1/2 (T0 - Tss), Tss = C^-1/2 Q Lambda^-1 Q' C^-1/2 B.
    std::vector<quad> y(n_, 0), T(n_);
    for (int j = 0; j < n_; ++j) {
      quad steady = 0, start = 0;
      for (int i = 0; i < n_; ++i) {
        steady += Q_[i * n_ + j] * B_[i] / root(C_[i]);
        start += Q_[i * n_ + j] * root(C_[i]) * T0_[i];
      }
      steady /= lambda_[j];
      y[j] = steady + (start - steady) * std::exp(-static_cast<double>(lambda_[j] * t));
    }
    std::vector<double> out(n_);
    for (int i = 0; i < n_; ++i) {
      quad sum = 0;
      for (int j = 0; j < n_; ++j) sum += Q_[i * n_ + j] * y[j];
      out[i] = static_cast<double>(sum / root(C_[i]));
    }
    return out;
  }
  double smallest_eigenvalue() const { return static_cast<double>(*std::min_element(lambda_.begin(), lambda_.end())); }

 private:
  static quad root(quad v) {
    quad x = std::sqrt(static_cast<double>(v));
    for (int k = 0; k < 3; ++k) x = (x + v / x) / 2;
    return x;
  }
  // Cyclic Jacobi on C^-1/2 K C^-1/2 until no off-diagonal word is above
  // 1e-33 of its diagonal neighbours.
  void decompose() {
    std::vector<quad> A(n_ * n_);
    Q_.assign(n_ * n_, 0);
    for (int i = 0; i < n_; ++i) {
      Q_[i * n_ + i] = 1;
      for (int k = 0; k < n_; ++k) A[i * n_ + k] = K_[i * n_ + k] / (root(C_[i]) * root(C_[k]));
    }
    const auto a = [&](int i, int k) -> quad& { return A[i * n_ + k]; };
    const auto magnitude = [](quad v) { return v < 0 ? -v : v; };
    for (int sweep = 1;; ++sweep) {
      bool rotated = false;
      for (int p = 0; p < n_; ++p) {
        for (int q = p + 1; q < n_; ++q) {
          if (magnitude(a(p, q)) <= quad(1e-33) * root(magnitude(a(p, p) * a(q, q)))) continue;
          rotated = true;
          testing::jacobi_rotate(A, Q_, n_, p, q, root);
        }
      }
      if (!rotated) break;
      if (sweep == 50) {
        ADD_FAILURE() << "reference eigen-solution did not converge";
        break;
      }
    }
    lambda_.resize(n_);
    for (int i = 0; i < n_; ++i) lambda_[i] = a(i, i);
  }

  int n_ = 0;
  std::vector<double> C_, T0_, B_;
  std::vector<quad> K_, Q_, lambda_;
};

// The network a data base describes, built in memory.
void build_from(const testing::MdbSubmodel& s, std::int32_t dynamic_core) {
  testing::NetworkBuilder b;
  for (const testing::MdbNode& node : s.nodes) b.node(node.number, node.status, node.T, node.C).QI = node.QI;
  for (const testing::MdbConductor& c : s.gl) b.gl(c.node1, c.node2, c.value);
  b.dynamic_core(dynamic_core);
  b.build();
}

// A tie of 1e6 W/K is as good as perfect here (the temperatures across it
// differ by about 1e-5 K) and its eigenvalues span few enough decades for
// the modes: its run is the truth for the stiffer ties, whose slow modes
// carry an error of about eps lambda_max / lambda. A tie is reported exactly
// when its run is more than 1e-3 K from the truth (1e8: 2.3e-4 K, unreported;
// 1e10: 0.04 K; 1e12: 0.4 K); from 1e16 on the run is meaningless.
TEST_F(ModalAccuracy, StiffTieIsReportedExactlyWhenItsRunIsWrong) {
  const auto run_tied = [&](double tie) {
    restart();
    tied_network(tie);
    set_run(2.0e5, 2.0e4, 1000.0);
    std::vector<double> outputs;
    testing::test_blocks().outputs = [&] {
      for (std::int32_t i = 1; i <= 30; ++i) outputs.push_back(T(i));
    };
    testing::exit_code_of(SLMODE);
    return outputs;
  };
  const std::vector<double> truth = run_tied(1.0e6);
  EXPECT_EQ(unrepresented_boxes(), 0u) << printed();
  ASSERT_EQ(truth.size(), 11u * 30u);
  for (double tie : {1.0e8, 1.0e10, 1.0e12}) {
    SCOPED_TRACE(tie);
    const std::vector<double> outputs = run_tied(tie);
    ASSERT_EQ(outputs.size(), truth.size()) << printed();
    double error = 0.0;
    for (std::size_t k = 0; k < truth.size(); ++k) error = std::max(error, std::fabs(outputs[k] - truth[k]));
    const bool wrong = error > kModalGapLimit;
    EXPECT_EQ(wrong, tie > 1.0e8) << error;
    EXPECT_EQ(unrepresented_boxes(), wrong ? 1u : 0u) << error << printed();
    EXPECT_EQ(failure_count(), wrong ? 1 : 0);
  }
  for (double tie : {1.0e16, 1.0e30}) {
    SCOPED_TRACE(tie);
    run_tied(tie);
    EXPECT_EQ(unrepresented_boxes(), 1u) << printed();
  }
}

// Graded over 1e6 in C and 1e6 in GL the modes are right to about 3e-5 K;
// over 1e9 and 1e10 the step through them is 0.15 K off: reported with the
// figure and the remedy, and the run goes on to TIMEND.
TEST_F(ModalAccuracy, NetworkGradedOverTooManyDecadesIsReported) {
  struct Case {
    double c_lo, c_hi, g_lo, g_hi;
    std::size_t boxes;
  };
  for (const Case& c : {Case{0.1, 1.0e5, 1.0e-3, 1.0e3, 0}, Case{1.0e-3, 1.0e6, 1.0e-6, 1.0e4, 1}}) {
    SCOPED_TRACE(c.c_lo);
    restart();
    graded_network(c.c_lo, c.c_hi, c.g_lo, c.g_hi);
    set_run(1.0e4, 1.0e3, 100.0);
    EXPECT_EQ(testing::exit_code_of(SLMODE), -1) << printed();
    EXPECT_EQ(GLOR.TIMEN, 1.0e4);
    EXPECT_EQ(unrepresented_boxes(), c.boxes) << printed();
    EXPECT_EQ(failure_count(), static_cast<std::int64_t>(c.boxes));
    for (const testing::MessageBox& box : testing::boxes_with(printed(), kUnrepresented)) {
      EXPECT_TRUE(box.shows("Solution continues: use another transient solution, such as SLCRNC, SLFWBK or SLGEAR"));
      EXPECT_TRUE(box.shows("A step of 1.000E+04 s (TIMEND - TIMEO) through the modes ends 1.4"));
      EXPECT_TRUE(box.shows("K from the same step solved directly (limit 1.00E-03 K)"));
    }
  }
}

// The direct step of h s on the network built, from the temperatures at
// set-up with TABS 0, into x (one word a modal node).
DirectStep direct_step(double h, std::vector<double>& x) {
  const ThermalNetwork net = thermal_network();
  Array1<std::int32_t> map(net.N);
  ModalWork w;
  std::int32_t status = 0;
  S8PTST(net, w.m, map.all(), status);
  const std::int64_t m = w.m;
  Array1<double> K(m * m), cap(m), F(m), work(m * m), y(m), r(5 * m);
  w.map = map.all();
  w.K = K.all();
  w.cap = cap.all();
  w.F = F.all();
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t k = map(i);
    if (k == 0) continue;
    S8RCLC(net, map.all(), i, gar_thermalnodetemps.all(), GLOR.STEFAN, 0.0, cap(k), K.slice((k - 1) * m + 1, m),
           F(k), &work((k - 1) * m + k));
  }
  const DirectStep found =
      modal_direct_step(w, net.N, gar_thermalnodetemps.all(), 0.0, h, work.all(), y.all(), r.all());
  x.assign(y.data(), y.data() + m);
  return found;
}

// The direct step keeps a tie of 1e30 W/K exact: two tied nodes (C 1 and 3,
// from 0 and 100 C, TABS 0) joined by GL 2 to a boundary at 50 C behave as one
// node of C 4 from 75 C, so a step of 1 s ends at (4 x 75 + 2 x 50) / (4 + 2).
// An elimination that formed the second pivot from the diagonal of K (1e30 +
// 2 - 1e30) would lose the 2 W/K entirely. A third node (an odd count, the
// last eliminated alone) at the boundary's 50 C stays there.
TEST_F(ModalAccuracy, DirectStepIsExactAcrossAHugeTie) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 1.0);
  b.node(2, 'D', 100.0, 3.0);
  b.node(3, 'B', 50.0);
  b.node(4, 'D', 50.0, 2.0);
  b.gl(1, 2, 1.0e30);
  b.gl(2, 3, 2.0);
  b.gl(4, 3, 1.0);
  b.build();
  std::vector<double> x;
  ASSERT_EQ(direct_step(1.0, x), DirectStep::kSolved);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], 400.0 / 6.0, 1e-12);
  EXPECT_NEAR(x[1], 400.0 / 6.0, 1e-12);
  EXPECT_NEAR(x[2], 50.0, 1e-12);
}

// Negative conductances beside a tie of 1e16 W/K: nodes 1 and 2 (C 1 and 3,
// from 0 and 100 C) act as one node a of C 4 from 75 C, joined by GL 1 to a
// boundary at 50 C; node 3 (C 2 from 20 C) by GL 1 to the boundary and by
// GL -0.4 to node 2, node 4 (C 1 from 10 C) by GL 1 to node 3 and by GL -0.3
// to the boundary. A step of 1 s solves
//   4.6 xa + 0.4 x3 = 350, 0.4 xa + 3.6 x3 - x4 = 90, -x3 + 1.7 x4 = -5:
// two conductances, so two passes of the conjugate gradients, and exact to
// rounding, which the forming of K x across the tie (1e16 x rounding) would
// never be.
TEST_F(ModalAccuracy, DirectStepTakesInNegativeConductancesExactly) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 1.0);
  b.node(2, 'D', 100.0, 3.0);
  b.node(3, 'D', 20.0, 2.0);
  b.node(4, 'D', 10.0, 1.0);
  b.node(5, 'B', 50.0);
  b.gl(1, 2, 1.0e16);
  b.gl(1, 5, 1.0);
  b.gl(3, 5, 1.0);
  b.gl(2, 3, -0.4);
  b.gl(3, 4, 1.0);
  b.gl(4, 5, -0.3);
  b.build();
  std::vector<double> x;
  ASSERT_EQ(direct_step(1.0, x), DirectStep::kSolved);
  ASSERT_EQ(x.size(), 4u);
  // By Cramer's rule on the three equations.
  const double det = 4.6 * (3.6 * 1.7 - 1.0) - 0.4 * (0.4 * 1.7);
  const double xa = (350.0 * (3.6 * 1.7 - 1.0) - 0.4 * (90.0 * 1.7 - 5.0)) / det;
  const double x3 = (4.6 * (90.0 * 1.7 - 5.0) - 350.0 * (0.4 * 1.7)) / det;
  const double x4 = (-5.0 + x3) / 1.7;
  EXPECT_NEAR(x[0], xa, 1e-11);
  EXPECT_NEAR(x[1], xa, 1e-11);
  EXPECT_NEAR(x[2], x3, 1e-11);
  EXPECT_NEAR(x[3], x4, 1e-11);
}

// A matrix word that is not finite (a conductance, a capacitance, or a
// negative capacitance under the square root) fails before the reduction
// with the FATAL the sweep limit gives, so it comes at once on any size: V is
// left as it was, which the reduction would have overwritten first.
TEST_F(ModalAccuracy, NonFiniteMatrixFailsBeforeTheReduction) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double g, c;
  };
  for (const Case& c : {Case{nan, 1.0}, Case{inf, 1.0}, Case{1.0, nan}, Case{1.0, -1.0}}) {
    SCOPED_TRACE(std::to_string(c.g) + " " + std::to_string(c.c));
    restart();
    testing::NetworkBuilder b;
    for (int i = 1; i <= 6; ++i) b.node(i, 'D', 10.0 * i, i == 4 ? c.c : 1.0);
    b.node(7, 'B', 0.0);
    for (int i = 1; i < 6; ++i) b.gl(i, i + 1, i == 2 ? c.g : 1.0);
    b.gl(1, 7, 1.0);
    b.build();
    set_run(10.0, 1.0, 1.0);
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    testing::expect_one_box(printed(), "SLMODE: Failed in Eigen value solution", "FATAL ERROR", "(LDIAGN,   1)");
    EXPECT_EQ(unrepresented_boxes(), 0u);
  }
  restart();
  constexpr std::int32_t m = 40;
  Array1<double> A(m * m), V(m * m), cap(m);
  for (std::int32_t i = 1; i <= m; ++i) {
    cap(i) = 1.0;
    A((i - 1) * m + i) = 2.0;
  }
  A(m + 1) = nan;
  for (std::int64_t k = 1; k <= m * m; ++k) V(k) = 7.0;
  std::int32_t status = 0;
  EXPECT_EQ(testing::exit_code_of([&] { LEIGEN(cap.all(), m, A.all(), V.all(), status); }), 1);
  EXPECT_EQ(status, 1);
  for (std::int64_t k = 1; k <= m * m; ++k) ASSERT_EQ(V(k), 7.0) << k;
}

// A word of the tridiagonal form that is not finite, or finite words that
// overflow in the first sweep (a difference of 3e308), fail at once, before
// any of the sweeps' rotations reaches V; they used to run to the limit of
// 30 sweeps a node, or to take the overflowed word for converged.
TEST_F(ModalAccuracy, TridiagonalWordThatOverflowsFailsAtOnce) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double d1, d2, e1;
  };
  for (const Case& c : {Case{"infinite off-diagonal word", 2.0, 2.0, inf},
                        Case{"overflow in the sweep", 1.5e308, -1.5e308, 1.0e308}}) {
    SCOPED_TRACE(c.name);
    restart();
    constexpr std::int32_t m = 6;
    Array1<double> A(m * m), V(m * m);
    for (std::int32_t i = 1; i <= m; ++i) A(i) = 2.0;
    for (std::int32_t i = 1; i < m; ++i) A(m + i) = -1.0;
    A(1) = c.d1;
    A(2) = c.d2;
    A(m + 1) = c.e1;
    for (std::int64_t k = 1; k <= m * m; ++k) V(k) = 7.0;
    std::int32_t status = 0;
    EXPECT_EQ(testing::exit_code_of([&] { LDIAGN(kSweepsPerNode * m, A.all(), m, V.all(), status); }), 1);
    EXPECT_EQ(status, 1);
    testing::expect_one_box(printed(), "SLMODE: Failed in Eigen value solution", "FATAL ERROR", "(LDIAGN,   1)");
    for (std::int64_t k = 1; k <= m * m; ++k) ASSERT_EQ(V(k), 7.0) << k;
  }
}

// Finite conductances of 1e200 and 1e300 W/K overflow only inside the
// reduction: the run ends with the eigen-solution's FATAL, as a NaN does,
// and with nothing else said about the network.
TEST_F(ModalAccuracy, ConductanceThatOverflowsInTheReductionEndsTheRun) {
  for (const double g : {1.0e200, 1.0e300}) {
    SCOPED_TRACE(g);
    restart();
    testing::NetworkBuilder b;
    for (int i = 1; i <= 8; ++i) b.node(i, 'D', 10.0 * i, 1.0 + i);
    b.node(9, 'B', 0.0);
    for (int i = 1; i < 8; ++i) b.gl(i, i + 1, i == 3 ? g : 1.0);
    b.gl(1, 5, 2.0);
    b.gl(1, 9, 1.0);
    b.build();
    set_run(10.0, 1.0, 1.0);
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    testing::expect_one_box(printed(), "SLMODE: Failed in Eigen value solution", "FATAL ERROR", "(LDIAGN,   1)");
    EXPECT_EQ(testing::boxes_in(printed()).size(), 1u) << printed();
  }
}

// A heat load or a temperature that is not finite while the matrix is: the
// step cannot be compared, and the network is not to blame. Nothing is said
// before the FATAL of the first step's temperatures.
TEST_F(ModalAccuracy, NonFiniteLoadOrTemperatureIsLeftToTheTemperatureLimit) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  enum Where { kLoad, kStart, kBoundary };
  struct Case {
    const char* name;
    Where where;
    double value;
  };
  for (const Case& c : {Case{"NaN load", kLoad, nan}, Case{"infinite load", kLoad, inf},
                        Case{"NaN start temperature", kStart, nan}, Case{"NaN boundary", kBoundary, nan}}) {
    SCOPED_TRACE(c.name);
    restart();
    testing::NetworkBuilder b;
    for (int i = 1; i <= 6; ++i) {
      b.node(i, 'D', i == 4 && c.where == kStart ? c.value : 10.0 * i, 1.0).QI =
          i == 2 && c.where == kLoad ? c.value : 0.0;
    }
    b.node(7, 'B', c.where == kBoundary ? c.value : 0.0);
    for (int i = 1; i < 6; ++i) b.gl(i, i + 1, 1.0);
    b.gl(1, 7, 1.0);
    b.build();
    set_run(10.0, 1.0, 1.0);
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
    ASSERT_EQ(boxes.size(), 1u) << printed();
    EXPECT_EQ(boxes[0].banner, "FATAL ERROR");
    EXPECT_EQ(boxes[0].reference, "(S8CTMP,   1)");
    EXPECT_TRUE(boxes[0].shows("SLMODE: Temperature > 1.0D10 detected")) << printed();
  }
}

// Two nodes (C 1 J/K) from 100 and 0 C, each held by GL 1 W/K to a boundary
// at 0 C, joined by GL g.
void pair_joined_by(double g) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1.0);
  b.node(2, 'D', 0.0, 1.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 3, 1.0);
  b.gl(2, 3, 1.0);
  b.gl(1, 2, g);
  b.build();
}

// Negative conductances that the rest of the network outweighs leave it
// checked, as it is checked without them: a GL of -1e-9 W/K, which changes no
// temperature measurably (the tie of 1e16 W/K and the network graded over 1e9
// still reported, not the tie of 1e6 W/K), and the pair joined by GL -0.499
// W/K, stable but so nearly outweighed that repeated solutions would close in
// by only 0.99 a pass.
TEST_F(ModalAccuracy, OutweighedNegativeConductanceLeavesTheNetworkChecked) {
  struct Case {
    const char* name;
    void (*build)();
    double end, interval, step;
    std::size_t boxes;
  };
  for (const Case& c : {Case{"tie 1e6", [] { tied_network(1.0e6, -1.0e-9); }, 2.0e5, 2.0e4, 1000.0, 0},
                        Case{"tie 1e16", [] { tied_network(1.0e16, -1.0e-9); }, 2.0e5, 2.0e4, 1000.0, 1},
                        Case{"graded over 1e9",
                             [] { graded_network(1.0e-3, 1.0e6, 1.0e-6, 1.0e4, -1.0e-9); }, 1.0e4, 1.0e3, 100.0,
                             1},
                        Case{"nearly unstable pair", [] { pair_joined_by(-0.499); }, 100.0, 10.0, 1.0, 0}}) {
    SCOPED_TRACE(c.name);
    restart();
    c.build();
    set_run(c.end, c.interval, c.step);
    testing::exit_code_of(SLMODE);
    EXPECT_EQ(unrepresented_boxes(), c.boxes) << printed();
    EXPECT_EQ(unchecked_boxes(), 0u) << printed();
  }
}

// The bundled model MODALNEG: 30 random nodes with a tie between nodes 1 and
// 2 and GL -3 W/K between nodes 3 and 4 (repeated solutions would close in
// by 0.90 a pass). The check is made at every tie, and the FAILURE comes
// exactly where the run is more than 1e-3 K from the exact transient at an
// output: not at 1e6 W/K (5e-8 K off), at 1e12 (0.04 K) and 1e16 (about 200 K).
TEST_F(ModalAccuracy, StableNetworkWithANegativeConductanceIsCheckedAtEveryTie) {
  testing::MdbModel model = *testing::bundled_model("modalneg");
  ASSERT_EQ(model.main.gl[0].node1, 1);
  ASSERT_EQ(model.main.gl[0].node2, 2);
  for (const double tie : {1.0e6, 1.0e12, 1.0e16}) {
    SCOPED_TRACE(tie);
    model.main.gl[0].value = tie;
    const QuadReference truth(model.main);
    EXPECT_GT(truth.smallest_eigenvalue(), 0.0);
    restart();
    build_from(model.main, 4000);
    set_run(16384.0, 2048.0, 1024.0);
    double error = 0.0;
    int outputs = 0;
    testing::test_blocks().outputs = [&] {
      const std::vector<double> exact = truth.at(GLOR.TIMEN);
      for (std::int32_t i = 1; i <= 30; ++i) error = std::max(error, std::fabs(T(i) - exact[i - 1]));
      ++outputs;
    };
    EXPECT_EQ(testing::exit_code_of(SLMODE), -1) << printed();
    const bool wrong = error > kModalGapLimit;
    EXPECT_EQ(wrong, tie > 1.0e6) << error;
    EXPECT_EQ(unrepresented_boxes(), wrong ? 1u : 0u) << error << printed();
    EXPECT_EQ(unchecked_boxes(), 0u) << printed();
    // The modes of the tie of 1e16 W/K take node 4 below absolute zero at
    // 6144 s whatever the step: the run ends on its last state above it with
    // a second FAILURE, after three outputs.
    const bool cold = tie > 1.0e12;
    EXPECT_EQ(outputs, cold ? 3 : 9);
    EXPECT_EQ(boxes_of("SLMODE: Temperature below absolute zero detected", "FAILURE", "(S8TIME,  11)"), cold ? 1u : 0u)
        << printed();
    for (std::int32_t i = 1; i <= 30; ++i) EXPECT_GE(T(i) + GLOR.TABS, 0.0) << i;
  }
}

// The pair joined by GL -0.6 W/K: the negative conductance outweighs the
// rest, and the difference of the two grows as exp(0.2 t). Over a span of
// 10 s, C / h + K is not positive definite, so the check cannot be made: one
// WARNING says so and why, and the run goes on.
void unstable_pair() { pair_joined_by(-0.6); }

TEST_F(ModalAccuracy, CheckThatCannotBeMadeIsSaidInAWarning) {
  unstable_pair();
  set_run(8.0, 1.0, 1.0);
  EXPECT_EQ(testing::exit_code_of(SLMODE), -1) << printed();
  EXPECT_EQ(GLOR.TIMEN, 8.0);
  EXPECT_EQ(unchecked_boxes(), 1u) << printed();
  EXPECT_EQ(unrepresented_boxes(), 0u);
  for (const testing::MessageBox& box : testing::boxes_with(printed(), kUnchecked)) {
    EXPECT_TRUE(box.shows("Solution continues"));
    EXPECT_TRUE(box.shows("Negative conductances outweigh the rest of the network over a step of TIMEND - TIMEO "
                          "(C / (TIMEND - TIMEO) + K is not positive definite)"))
        << box.rows;
  }
  EXPECT_EQ(failure_count(), 0);
  // The run follows the growing difference: (100, 0) splits into a mean 50
  // decaying as exp(-t) and a difference 50 growing as exp(0.2 t).
  EXPECT_NEAR(T(1), 50.0 * std::exp(-8.0) + 50.0 * std::exp(1.6), 1e-6);
  EXPECT_NEAR(T(2), 50.0 * std::exp(-8.0) - 50.0 * std::exp(1.6), 1e-6);
  // At 9 s node 2 would be at -276.8 C, below absolute zero (TABS 273.15), at
  // every length of the step: the run stops there, naming it, on the state
  // of 8 s.
  restart();
  unstable_pair();
  set_run(10.0, 1.0, 1.0);
  EXPECT_EQ(testing::exit_code_of(SLMODE), 1) << printed();
  EXPECT_EQ(boxes_of("SLMODE: Temperature below absolute zero detected", "FATAL ERROR", "(S8TIME,  92)"), 1u)
      << printed();
  for (const testing::MessageBox& box : testing::boxes_with(printed(), "Temperature below absolute zero")) {
    EXPECT_TRUE(box.shows("Node 2 in main model")) << box.rows;
  }
  EXPECT_NEAR(T(2), 50.0 * std::exp(-8.0) - 50.0 * std::exp(1.6), 1e-6);
}

// The same pair from 100 and 99.999 C: the difference of 1e-3 K grows by
// e^12 over six cycles of 10 s, to 81 K, and the pair stays above absolute
// zero.
void unstable_pair_nearly_at_one_temperature() {
  unstable_pair();
  gar_thermalnodetemps(2) = gar_thermalnodetemps(1) - 1.0e-3;
}

// SOLCYC repeats the same decomposition every cycle: each message comes once
// per SOLCYC call (two calls of three cycles here, a tolerance of -1 K never
// met), and each FAILURE counts
// once.
TEST_F(ModalAccuracy, CyclicSolutionGivesEachMessageOncePerCall) {
  struct Case {
    const char* name;
    void (*build)();
    double period, step;
    std::size_t unrepresented, unchecked;
  };
  for (const Case& c : {Case{"tie 1e12", [] { tied_network(1.0e12); }, 2.0e5, 1000.0, 2, 0},
                        Case{"unstable pair", unstable_pair_nearly_at_one_temperature, 10.0, 1.0, 0, 2}}) {
    SCOPED_TRACE(c.name);
    restart();
    c.build();
    set_run(c.period, c.period, c.step);
    GLOC.OUTIME = "ALL";
    for (int call = 1; call <= 2; ++call) {
      EXPECT_EQ(testing::exit_code_of([&] { SOLCYC("SLMODE", -1.0, 1.0e10, c.period, 3, " ", "NONE"); }), -1)
          << printed();
    }
    std::size_t cycles = 0;
    for (const std::string& line : testing::lines_of(printed())) cycles += line.find("SOLCYC cycle number:") != std::string::npos;
    EXPECT_EQ(cycles, 6u) << printed();
    EXPECT_EQ(unrepresented_boxes(), c.unrepresented) << printed();
    EXPECT_EQ(unchecked_boxes(), c.unchecked) << printed();
    // Each call also ends with its MAXCYC FAILURE.
    EXPECT_EQ(failure_count(), static_cast<std::int64_t>(c.unrepresented + 2));
  }
}

}  // namespace
}  // namespace tna
