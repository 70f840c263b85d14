#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/captured_messages.h"
#include "support/jacobi_rotation.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/transient_run_fixture.h"
#include "thermal/cyclic.h"
#include "thermal/modal.h"
#include "thermal/modal_decomposition.h"
#include "thermal/modal_stepping.h"

namespace tna {
namespace {

using testing::kStefan;

// The usual constants of a transient run, with an end time of 10 s, outputs
// every second and TABS 0.
class Modal : public testing::TransientRunTest {
 protected:
  void set_constants() override {
    GLOR.TIMEND = 10.0;
    GLOR.OUTINT = 1.0;
    GLOR.DTIMEI = 1.0;  // required, then replaced by 0.95 CSGMIN
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = 1.0e38;
    GLOR.DTPMAX = 1.0e10;
    GLOR.RELXCA = 1.0e-9;
    GLOR.TABS = 0.0;
  }
  // Runs SLMODE to its end; false when it ended the process.
  static bool run() { return testing::exit_code_of(SLMODE) == -1; }
};

// Two nodes of C 1 and 2 joined by G 1, node 1 by G 1 to a boundary at 0,
// from (100, 0): K = [[2, -1], [-1, 1]], C = diag(1, 2), so 2 lambda^2 -
// 5 lambda + 1 = 0 and lambda = (5 -+ sqrt 17) / 4.
void build_pair() {
  testing::NetworkBuilder b;
  b.node(1, 'D', 100.0, 1.0);
  b.node(2, 'D', 0.0, 2.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 1.0);
  b.build();
}

// Five nodes of C 1 in a chain of G 1 between boundaries at 0.
void build_chain() {
  testing::NetworkBuilder b;
  for (int i = 1; i <= 5; ++i) b.node(i, 'D', 10.0 * i, 1.0);
  b.node(6, 'B', 0.0);
  b.node(7, 'B', 0.0);
  b.gl(6, 1, 1.0);
  for (int i = 1; i < 5; ++i) b.gl(i, i + 1, 1.0);
  b.gl(5, 7, 1.0);
  b.build();
}

// The closed form of the pair, exp(-C^-1 K t) (100, 0), at t = 1, 5 and 10.
struct PairState {
  double t, T1, T2;
};
constexpr PairState kPairExact[] = {
    {1.0, 19.767007379, 17.000226549}, {5.0, 4.552186802, 8.104440914}, {10.0, 1.520863297, 2.708317455}};

// The decomposition of the network as built: the modal rows at the current
// temperatures, then the eigen-solution.
struct Decomposition {
  std::int32_t m = 0;
  Array1<double> K, E, V, cap, F;
  std::vector<double> lambda;  // in diagonal order
};
Decomposition decompose() {
  const ThermalNetwork net = thermal_network();
  Array1<std::int32_t> map(net.N);
  Decomposition d;
  std::int32_t status = -1;
  S8PTST(net, d.m, map.all(), status);
  EXPECT_EQ(status, 0);
  const std::int32_t m = d.m;
  d.K.allocate(m * m);
  d.E.allocate(m * m);
  d.V.allocate(m * m);
  d.cap.allocate(m);
  d.F.allocate(m);
  for (std::int32_t i = 1; i <= net.N; ++i) {
    const std::int32_t k = map(i);
    if (k != 0) {
      S8RCLC(net, map.all(), i, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS, d.cap(k),
             d.K.slice((k - 1) * m + 1, m), d.F(k));
    }
  }
  for (std::int64_t w = 1; w <= m * m; ++w) d.E(w) = d.K(w);
  LEIGEN(d.cap.all(), m, d.E.all(), d.V.all(), status);
  EXPECT_EQ(status, 0);
  for (std::int32_t k = 1; k <= m; ++k) d.lambda.push_back(d.E(k));
  return d;
}

// The decomposition against the eigenvalues of its closed form (ascending):
// each eigenvalue to 1e-13 of the largest, V^T C V = I and V^T K V =
// diag(lambda) to rounding (1e-13 and 1e-13 of the largest eigenvalue).
void expect_eigenpairs(const Decomposition& d, const std::vector<double>& expected) {
  const std::int32_t m = d.m;
  ASSERT_EQ(m, static_cast<std::int32_t>(expected.size()));
  const double top = expected.back();
  std::vector<double> sorted = d.lambda;
  std::sort(sorted.begin(), sorted.end());
  for (std::int32_t k = 0; k < m; ++k) EXPECT_NEAR(sorted[k], expected[k], 1e-13 * top) << k;
  const auto V = [&](std::int32_t r, std::int32_t k) { return d.V((k - 1) * m + r); };
  const auto K = [&](std::int32_t r, std::int32_t k) { return d.K((r - 1) * m + k); };
  std::vector<double> KV(static_cast<std::size_t>(m) * m);  // K V, column k from word (k - 1) m
  for (std::int32_t k = 1; k <= m; ++k) {
    for (std::int32_t r = 1; r <= m; ++r) {
      double sum = 0.0;
      for (std::int32_t s = 1; s <= m; ++s) sum += K(r, s) * V(s, k);
      KV[static_cast<std::size_t>((k - 1) * m + r - 1)] = sum;
    }
  }
  double worst_vcv = 0.0, worst_vkv = 0.0;
  for (std::int32_t i = 1; i <= m; ++i) {
    for (std::int32_t k = 1; k <= m; ++k) {
      double vcv = 0.0, vkv = 0.0;
      for (std::int32_t r = 1; r <= m; ++r) {
        vcv += V(r, i) * d.cap(r) * V(r, k);
        vkv += V(r, i) * KV[static_cast<std::size_t>((k - 1) * m + r - 1)];
      }
      worst_vcv = std::max(worst_vcv, std::fabs(vcv - (i == k ? 1.0 : 0.0)));
      worst_vkv = std::max(worst_vkv, std::fabs(vkv - (i == k ? d.lambda[i - 1] : 0.0)));
    }
  }
  EXPECT_LT(worst_vcv, 1e-13);
  EXPECT_LT(worst_vkv, 1e-13 * top);
}

// The pair and the chain of five.
TEST_F(Modal, EigenpairsMatchTheClosedForm) {
  struct Case {
    const char* name;
    void (*build)();
    std::vector<double> expected;  // ascending
  };
  std::vector<double> chain;
  for (int k = 1; k <= 5; ++k) chain.push_back(2.0 * (1.0 - std::cos(k * M_PI / 6.0)));
  const Case cases[] = {{"pair", build_pair, {(5.0 - std::sqrt(17.0)) / 4.0, (5.0 + std::sqrt(17.0)) / 4.0}},
                        {"chain", build_chain, chain}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.build();
    expect_eigenpairs(decompose(), c.expected);
  }
}

// A plate of 12 x 10 nodes of C 2 joined by GL 0.5 to their grid neighbours,
// the nodes of one long edge also by GL 0.5 to a boundary: K / C separates
// into the path of 12 free nodes (eigenvalues 2 - 2 cos(a pi / 12), a = 0 ..
// 11) and the path of 10 with one end held (2 - 2 cos((2b - 1) pi / 21), b =
// 1 .. 10), lambda = (0.5 / 2)(sum of one of each). Their 120 sums come in
// close pairs (88 of the 119 gaps below 1% of the largest, the closest 1.7e-4
// of it), where eigenvectors are hardest to separate.
TEST_F(Modal, PlateWithNearlyRepeatedEigenvaluesIsDecomposedToRounding) {
  constexpr int nx = 12, ny = 10;
  testing::NetworkBuilder b;
  const auto at = [](int x, int y) { return 1 + x + nx * y; };
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) b.node(at(x, y), 'D', 20.0, 2.0);
  }
  b.node(nx * ny + 1, 'B', 0.0);
  for (int y = 0; y < ny; ++y) {
    for (int x = 0; x < nx; ++x) {
      if (x + 1 < nx) b.gl(at(x, y), at(x + 1, y), 0.5);
      if (y + 1 < ny) b.gl(at(x, y), at(x, y + 1), 0.5);
    }
  }
  for (int x = 0; x < nx; ++x) b.gl(at(x, 0), nx * ny + 1, 0.5);
  b.build();
  std::vector<double> expected;
  for (int a = 0; a < nx; ++a) {
    for (int c = 1; c <= ny; ++c) {
      expected.push_back(0.25 * ((2.0 - 2.0 * std::cos(a * M_PI / nx)) +
                                 (2.0 - 2.0 * std::cos((2 * c - 1) * M_PI / (2 * ny + 1)))));
    }
  }
  std::sort(expected.begin(), expected.end());
  double closest = expected.back();
  for (std::size_t k = 1; k < expected.size(); ++k) closest = std::min(closest, expected[k] - expected[k - 1]);
  ASSERT_LT(closest, 2e-4 * expected.back());
  expect_eigenpairs(decompose(), expected);
}

// K without coupling between the modal nodes: no rotation is made, each
// eigenvalue is K(m, m) / C(m) and each eigenvector 1 / sqrt(C(m)) at its node.
// A GF conductor between them does not couple them either: the upstream
// temperature enters the receiving node's heat input.
TEST_F(Modal, UncoupledModalNodesAreTheirOwnModes) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 30.0, 4.0);
  b.node(2, 'D', 10.0, 9.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 3, 2.0);
  b.gl(2, 3, 3.0);
  b.gf(1, 2, 0.5);
  b.build();
  const Decomposition d = decompose();
  ASSERT_EQ(d.m, 2);
  EXPECT_EQ(d.K(2), 0.0);
  EXPECT_EQ(d.K(3), 0.0);
  EXPECT_DOUBLE_EQ(d.lambda[0], 2.0 / 4.0);
  EXPECT_DOUBLE_EQ(d.lambda[1], 3.5 / 9.0);
  EXPECT_DOUBLE_EQ(d.V(1), 0.5);
  EXPECT_EQ(d.V(2), 0.0);
  EXPECT_DOUBLE_EQ(d.V(4), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(d.F(2), 0.5 * 30.0);
}

// Each mode is stepped exactly, so the outputs follow the closed form (given
// to 9 decimals) whatever the steps, and steps of 0.1 and of 0.475 give the
// same temperatures. DTIMEI is left at 0.95 CSGMIN = 0.95 x 1 / 2,
// the time constants at TIMEND, the free words as they were.
TEST_F(Modal, PairFollowsItsClosedFormWhateverTheStep) {
  std::vector<double> times;
  std::vector<std::vector<double>> temps(2);
  for (const double dtmax : {1.0, 0.1}) {
    SCOPED_TRACE(dtmax);
    restart();
    build_pair();
    GLOR.DTMAX = dtmax;
    FLAGS.NextFreeRealCore = 3;
    std::vector<double>& at = temps[dtmax == 1.0 ? 0 : 1];
    times.clear();
    testing::test_blocks().outputs = [&] {
      times.push_back(GLOR.TIMEN);
      at.push_back(T(1));
      at.push_back(T(2));
    };
    ASSERT_TRUE(run()) << printed();
    ASSERT_EQ(times, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (const PairState& s : kPairExact) {
      const std::size_t k = static_cast<std::size_t>(s.t);
      EXPECT_NEAR(at[2 * k], s.T1, 2e-9) << "at " << s.t;
      EXPECT_NEAR(at[2 * k + 1], s.T2, 2e-9) << "at " << s.t;
    }
    EXPECT_DOUBLE_EQ(GLOR.DTIMEI, 0.475);
    EXPECT_DOUBLE_EQ(GLOR.CSGMIN, 0.5);
    EXPECT_EQ(GLOI.NCSGMN, 1);
    EXPECT_EQ(GLOR.TIMEO, 10.0);
    EXPECT_EQ(GLOR.TIMEN, 10.0);
    EXPECT_EQ(GLOR.TIMEM, 10.0);
    EXPECT_EQ(FLAGS.NextFreeRealCore, 3);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
    EXPECT_EQ(GLOC.MODULE.trimmed(), "SLMODE");
    EXPECT_TRUE(GLOC.SOLVER.blank());
    // Without arithmetic nodes each step makes one empty sweep.
    EXPECT_EQ(GLOI.LOOPCT, 1);
    EXPECT_EQ(GLOR.RELXCC, 0.0);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
  }
  for (std::size_t k = 0; k < temps[0].size(); ++k) EXPECT_NEAR(temps[0][k], temps[1][k], 1e-9) << k;
}

// The symmetric eigenproblem by cyclic Jacobi rotations, swept until the
// off-diagonal part is below rounding: an independent reference for the
// modal solution. a is n x n row-major and is destroyed; on return its
// diagonal holds the eigenvalues and q (row-major) the eigenvectors in its
// columns.
void jacobi_eigen(std::vector<double>& a, std::vector<double>& q, int n) {
  const auto A = [&](int i, int k) -> double& { return a[static_cast<std::size_t>(i * n + k)]; };
  const auto Q = [&](int i, int k) -> double& { return q[static_cast<std::size_t>(i * n + k)]; };
  q.assign(static_cast<std::size_t>(n * n), 0.0);
  for (int i = 0; i < n; ++i) Q(i, i) = 1.0;
  for (int sweep = 0; sweep < 100; ++sweep) {
    double off = 0.0, all = 0.0;
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < n; ++k) {
        all += A(i, k) * A(i, k);
        if (i != k) off += A(i, k) * A(i, k);
      }
    }
    if (off <= 1e-30 * all) return;
    for (int p = 0; p < n - 1; ++p) {
      for (int r = p + 1; r < n; ++r) {
        if (A(p, r) == 0.0) continue;
        testing::jacobi_rotate(a, q, n, p, r, [](double x) { return std::sqrt(x); });
      }
    }
  }
  ADD_FAILURE() << "reference eigen-solution did not converge";
}

// A random linear network of 50 diffusion nodes (capacitances from 1 to 1000
// J/K, constant loads, conductors of a spanning tree and 50 more) with two
// boundaries at 0 and 40 C, against its exact solution T(t) = Tss +
// exp(-C^-1 K t) (T0 - Tss), formed from the eigenvectors of C^-1/2 K C^-1/2
// by Jacobi rotations. The modal coordinates carry T + TABS, so every
// eigenvector error is felt about 300 times over: only converged modes keep
// the run within 0.01 K, at every output and at the steady state it tends to.
TEST_F(Modal, RandomLinearNetworkFollowsItsMatrixExponential) {
  constexpr int n = 50;
  std::mt19937 random(20241214);
  const auto uniform = [&](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(random() - random.min()) / (random.max() - random.min()));
  };
  std::vector<double> C(n), T0(n), load(n), K(n * n, 0.0), F(n, 0.0);
  testing::NetworkBuilder b;
  for (int i = 0; i < n; ++i) {
    C[i] = std::pow(10.0, uniform(0.0, 3.0));
    T0[i] = uniform(0.0, 100.0);
    load[i] = uniform(0.0, 5.0);
    b.node(i + 1, 'D', T0[i], C[i]).QI = load[i];
    F[i] = load[i];
  }
  const double boundary[2] = {0.0, 40.0};
  b.node(n + 1, 'B', boundary[0]);
  b.node(n + 2, 'B', boundary[1]);
  const auto link = [&](int i, int k, double g) {  // 0-based diffusion nodes
    b.gl(i + 1, k + 1, g);
    K[i * n + i] += g;
    K[k * n + k] += g;
    K[i * n + k] -= g;
    K[k * n + i] -= g;
  };
  const auto to_boundary = [&](int i, int which, double g) {
    b.gl(i + 1, n + 1 + which, g);
    K[i * n + i] += g;
    F[i] += g * boundary[which];
  };
  for (int i = 1; i < n; ++i) link(i, static_cast<int>(uniform(0.0, i - 1e-9)), uniform(0.2, 2.0));
  for (int e = 0; e < n; ++e) {
    const int i = static_cast<int>(uniform(0.0, n - 1e-9)), k = static_cast<int>(uniform(0.0, n - 1e-9));
    if (i != k) link(i, k, uniform(0.2, 2.0));
  }
  to_boundary(0, 0, 1.0);
  to_boundary(n / 2, 0, 0.5);
  to_boundary(n - 1, 1, 0.5);
  b.dynamic_core(20000);
  b.build();
  GLOR.TABS = 273.15;
  GLOR.TIMEND = 100000.0;
  GLOR.OUTINT = 2000.0;
  GLOR.DTMIN = 100.0;
  GLOR.DTMAX = 100.0;

  // M = C^-1/2 K C^-1/2 = Q diag(mu) Q^T; Tss = C^-1/2 Q diag(1/mu) Q^T C^-1/2 F.
  std::vector<double> M(n * n), Q;
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < n; ++k) M[i * n + k] = K[i * n + k] / std::sqrt(C[i] * C[k]);
  }
  jacobi_eigen(M, Q, n);
  std::vector<double> mu(n);
  for (int k = 0; k < n; ++k) mu[k] = M[k * n + k];
  const auto exact = [&](double t) {
    std::vector<double> Tss(n, 0.0), T(n, 0.0);
    for (int k = 0; k < n; ++k) {
      double f = 0.0, u = 0.0;  // projections of C^-1/2 F and of C^1/2 T0
      for (int i = 0; i < n; ++i) {
        f += Q[i * n + k] * F[i] / std::sqrt(C[i]);
        u += Q[i * n + k] * std::sqrt(C[i]) * T0[i];
      }
      const double w = f / mu[k] + (u - f / mu[k]) * std::exp(-mu[k] * t);
      for (int i = 0; i < n; ++i) T[i] += Q[i * n + k] * w / std::sqrt(C[i]);
    }
    return T;
  };

  std::vector<double> times, worst;
  testing::test_blocks().outputs = [&] {
    const std::vector<double> reference = exact(GLOR.TIMEN);
    double e = 0.0;
    for (int i = 0; i < n; ++i) e = std::max(e, std::fabs(T(i + 1) - reference[i]));
    times.push_back(GLOR.TIMEN);
    worst.push_back(e);
  };
  ASSERT_TRUE(run()) << printed();
  ASSERT_EQ(times.size(), 51u);
  for (std::size_t k = 0; k < times.size(); ++k) EXPECT_LT(worst[k], 0.01) << "at " << times[k];
  // The run has come close to its steady state, so the comparison above
  // covers the steady state it tends to as well.
  const std::vector<double> end = exact(GLOR.TIMEND), later = exact(1.0e9);
  double gap = 0.0;
  for (int i = 0; i < n; ++i) gap = std::max(gap, std::fabs(end[i] - later[i]));
  EXPECT_LT(gap, 1.0e-3);
}

// DTMIN 0, DTMAX and DTPMAX unlimited when they are not set: the run of the
// pair with its steps of 0.475.
TEST_F(Modal, UnsetOptionalConstantsTakeTheirDefaults) {
  build_pair();
  ASSERT_TRUE(run());
  const double T1 = T(1), T2 = T(2);
  restart();
  build_pair();
  for (double* c : {&GLOR.DTMIN, &GLOR.DTMAX, &GLOR.DTPMAX}) *c = undefined_real();
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(T(1), T1);
  EXPECT_EQ(T(2), T2);
}

// Two nodes without a path to a boundary and 3 W on one: the zero mode
// carries the load, so C1 T1 + C2 T2 grows by exactly Q t.
TEST_F(Modal, FloatingPairGainsExactlyItsLoad) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 20.0, 1.0).QI = 3.0;
  b.node(2, 'D', 50.0, 2.0);
  b.gl(1, 2, 0.5);
  b.build();
  GLOR.TABS = 273.15;
  const double E0 = 20.0 + 2.0 * 50.0;
  std::vector<double> times, energy;
  testing::test_blocks().outputs = [&] {
    times.push_back(GLOR.TIMEN);
    energy.push_back(T(1) + 2.0 * T(2));
  };
  ASSERT_TRUE(run()) << printed();
  ASSERT_EQ(times.size(), 11u);
  for (std::size_t k = 0; k < times.size(); ++k) {
    const double expected = E0 + 3.0 * times[k];
    EXPECT_NEAR(energy[k], expected, 1e-9 * expected) << "at " << times[k];
  }
  // The other mode decays at G (1 / C1 + 1 / C2) = 0.75 towards the drift's
  // difference Q C2 / ((C1 + C2) G) = 4.
  EXPECT_NEAR(T(1) - T(2), 4.0 - 34.0 * std::exp(-7.5), 1e-6);
}

// DTPMAX 5: the first attempts change node 1 by far more and are shortened
// and repeated from the start of the step (no VARIABLES1 or VARIABLES2 for
// them); every accepted step keeps within 5, the step after a shortened one
// tries DTIMEI again, and the temperatures are those of the unlimited run.
TEST_F(Modal, StepsShortenToKeepTheChangeWithinDtpmax) {
  build_pair();
  ASSERT_TRUE(run());
  const double T1 = T(1), T2 = T(2);

  restart();
  build_pair();
  GLOR.DTPMAX = 5.0;
  std::vector<double> ends, changes;
  double before1 = 100.0, before2 = 0.0;
  int variables1 = 0;
  testing::test_blocks().variables1 = [&] { ++variables1; };
  testing::test_blocks().variables2 = [&] {
    ends.push_back(GLOR.TIMEN);
    changes.push_back(std::max(std::fabs(T(1) - before1), std::fabs(T(2) - before2)));
    before1 = T(1);
    before2 = T(2);
  };
  ASSERT_TRUE(run()) << printed();
  EXPECT_NEAR(T(1), T1, 1e-9);
  EXPECT_NEAR(T(2), T2, 1e-9);
  ASSERT_GT(ends.size(), 30u);
  EXPECT_EQ(variables1, 2 + static_cast<int>(ends.size()));
  for (std::size_t k = 0; k < changes.size(); ++k) EXPECT_LE(changes[k], 5.0) << k;
  EXPECT_LT(ends[0], 0.475 / 4.0);
  // Late steps are DTIMEI long again, cut only to land on the outputs.
  EXPECT_NEAR(ends[ends.size() - 3] - ends[ends.size() - 4], 0.475, 1e-12);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// A node without capacitance is brought to its heat balance in every step by
// each branch of the sweep: GL only, GR only (fourth root), both (Newton).
// 400 K = 126.85 C.
TEST_F(Modal, ArithmeticNodeSettlesAtItsHeatBalance) {
  struct Case {
    double gl, gr, q;
  };
  const Case cases[] = {{10.0, 0.0, 1268.5},
                        {0.0, 1.0, kStefan * std::pow(400.0, 4)},
                        {10.0, 1.0, kStefan * std::pow(400.0, 4) + 1268.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gl);
    SCOPED_TRACE(c.gr);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 100.0, 1.0);
    b.node(2, 'D', 0.0, 2.0);
    b.node(3, 'B', 0.0);
    b.node(4, 'D', 0.0).QI = c.q;
    b.node(5, 'B', -273.15);
    b.gl(1, 2, 1.0);
    b.gl(1, 3, 1.0);
    if (c.gl > 0.0) b.gl(4, 3, c.gl);
    if (c.gr > 0.0) b.gr(4, 5, c.gr);
    b.build();
    GLOR.TABS = 273.15;
    std::vector<double> temps;
    testing::test_blocks().variables2 = [&] { temps.push_back(T(4)); };
    ASSERT_TRUE(run()) << printed();
    ASSERT_FALSE(temps.empty());
    EXPECT_NEAR(temps.back(), 126.85, 1e-8);
    EXPECT_NEAR(temps[temps.size() / 2], 126.85, 1e-8);
  }
}

// A black body of C 1000 radiating through GR 0.01 to absolute zero from
// 1000 K, tied by GL 1 to a second node of C 1000 at 900 K: the decomposition
// holds the radiation linearised at the start, the renewed right side the
// rest. Over 2000 s node 1 cools by 310 K, where the start linearisation alone
// would be 199 K off; the run's error shrinks to first order in the step
// (0.27 K at steps of 10 s), with no floor left by the eigen-solution.
TEST_F(Modal, RadiationBeyondItsStartLinearisationEntersTheRightSide) {
  // The reference by fourth-order Runge-Kutta steps of 0.05 s.
  const auto reference = [](double t_end) {
    double a = 1000.0, b = 1000.0 - 100.0;
    const auto f = [](double x, double y, double& dx, double& dy) {
      dx = (-kStefan * 0.01 * x * x * x * x + (y - x)) / 1000.0;
      dy = (x - y) / 1000.0;
    };
    const double h = 0.05;
    for (int n = 0; n < static_cast<int>(t_end / h + 0.5); ++n) {
      double k1a, k1b, k2a, k2b, k3a, k3b, k4a, k4b;
      f(a, b, k1a, k1b);
      f(a + h / 2 * k1a, b + h / 2 * k1b, k2a, k2b);
      f(a + h / 2 * k2a, b + h / 2 * k2b, k3a, k3b);
      f(a + h * k3a, b + h * k3b, k4a, k4b);
      a += h / 6 * (k1a + 2 * k2a + 2 * k3a + k4a);
      b += h / 6 * (k1b + 2 * k2b + 2 * k3b + k4b);
    }
    return std::vector<double>{a - 273.15, b - 273.15};
  };
  const std::vector<double> exact = reference(2000.0);
  const auto error_at = [&](double dt) {
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'D', 1000.0 - 273.15, 1000.0);
    b.node(2, 'D', 900.0 - 273.15, 1000.0);
    b.node(3, 'B', -273.15);
    b.gl(1, 2, 1.0);
    b.gr(1, 3, 0.01);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.TIMEND = 2000.0;
    GLOR.OUTINT = 2000.0;
    GLOR.DTMAX = dt;
    EXPECT_TRUE(run()) << printed();
    return std::max(std::fabs(T(1) - exact[0]), std::fabs(T(2) - exact[1]));
  };
  const double e20 = error_at(20.0), e10 = error_at(10.0), e5 = error_at(5.0);
  EXPECT_LT(e10, 0.3);
  EXPECT_GE((e20 - e10) / (e10 - e5), 1.8);
  EXPECT_LE((e20 - e10) / (e10 - e5), 2.2);
}

TEST_F(Modal, MissingRequiredConstantEndsTheRunUnderItsNumber) {
  struct Case {
    const char* name;
    const char* reference;
  };
  for (const Case& c :
       {Case{"NLOOP", "(SLMODE,   3)"}, Case{"DTIMEI", "(SLMODE,   4)"}, Case{"RELXCA", "(SLMODE,   5)"}}) {
    restart();
    build_pair();
    const std::string name = c.name;
    if (name == "NLOOP") GLOI.NLOOP = SKUNDF();
    if (name == "DTIMEI") GLOR.DTIMEI = undefined_real();
    if (name == "RELXCA") GLOR.RELXCA = undefined_real();
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    testing::expect_one_box(printed(),
                            "SLMODE: Control constant " + name +
                                " not specified@See User Manual description of SLMODE for a list of required control "
                                "constants",
                            "FATAL ERROR", c.reference);
  }
}

// TIMEND = TIMEO: no step and no block runs; the messages of the entry.
TEST_F(Modal, EndTimeNotAfterStartTimeMakesNoStep) {
  build_pair();
  GLOR.TIMEO = 10.0;
  GLOR.TIMEN = 7.0;
  GLOR.TIMEM = 8.0;
  GLOR.OUTINT = undefined_real();
  int blocks = 0;
  testing::test_blocks().variables1 = [&] { ++blocks; };
  testing::test_blocks().outputs = [&] { ++blocks; };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(blocks, 0);
  EXPECT_EQ(T(1), 100.0);
  EXPECT_EQ(GLOR.TIMEN, 7.0);
  EXPECT_EQ(GLOR.TIMEM, 8.0);
  EXPECT_EQ(GLOR.OUTINT, 0.0);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_TRUE(boxes[0].shows("SLMODE: TIMEND is not greater than TIMEO@See Engineering Manual for control constant "
                             "definitions"))
      << boxes[0].rows;
  EXPECT_EQ(boxes[0].reference, "(SLMODE,   1)");
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_TRUE(boxes[1].shows("SLMODE: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User "
                             "Manual description of SLMODE for a list of control constants"))
      << boxes[1].rows;
  EXPECT_EQ(boxes[1].reference, "(SLMODE,   2)");
  EXPECT_EQ(boxes[1].banner, "WARNING");
}

// 3N(N + 1) + 1 words beyond the free word, tested also when TIMEND = TIMEO:
// the chain's 7 nodes end at word 1 + 169. A model of fewer than five nodes asks
// for the few more words its blocks take (the pair's 3 nodes: 42, not 37).
TEST_F(Modal, ShortDynamicCoreEndsTheRunWithTheExtraWords) {
  struct Case {
    void (*build)();
    std::int32_t enough;
  };
  for (const Case& c : {Case{build_chain, 170}, Case{build_pair, 43}}) {
    SCOPED_TRACE(c.enough);
    for (const std::int32_t words : {c.enough, c.enough - 1}) {
      restart();
      c.build();
      FLAGS.LenDynamicCore = words;
      GLOR.TIMEO = GLOR.TIMEND;
      const int code = testing::exit_code_of(SLMODE);
      if (words == c.enough) {
        EXPECT_EQ(code, -1) << printed();
        continue;
      }
      EXPECT_EQ(code, 1);
      testing::expect_one_box(printed(),
                              "SLMODE: Insufficient work space@An extra         1 words needed, increase DYSTOR on "
                              "$EXECUTION record, see User Manual description of $EXECUTION block",
                              "FATAL ERROR", "(SLMODE,   6)");
    }
  }
}

// 30,000 nodes ask for 3N(N + 1) + 1 = 2,700,090,001 words, more than a
// 32-bit count holds: the shortfall is reported (wider than its I9 field), not
// wrapped round into a work space that seems to fit.
TEST_F(Modal, WorkSpaceOfALargeModelIsCountedIn64Bits) {
  testing::NetworkBuilder b;
  for (int i = 1; i <= 30000; ++i) b.node(i, 'D', 0.0, 1.0);
  b.build();
  EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
  testing::expect_one_box(printed(),
                          "SLMODE: Insufficient work space@An extra ********* words needed, increase DYSTOR on "
                          "$EXECUTION record, see User Manual description of $EXECUTION block",
                          "FATAL ERROR", "(SLMODE,   6)");
}

// Without a diffusion node the copy of K has nothing to copy, and the
// message says why; one diffusion node is not a matrix the eigen-solution
// takes.
TEST_F(Modal, TooFewModalNodesEndTheRun) {
  struct Case {
    double c2;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{0.0,
                             "SLMODE: Error copying conductance array to work space@No node of status D has a "
                             "capacitance: the network has no modes to integrate",
                             "(S8SLVE,   2)"},
                        Case{1.0, "SLMODE: Invalid dimension of conductivity matrix", "(LEIGEN,   2)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(1, 'B', 0.0);
    b.node(2, 'D', 10.0, c.c2);
    b.gl(1, 2, 1.0);
    b.build();
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    testing::expect_one_box(printed(), c.text, "FATAL ERROR", c.reference);
  }
}

// The chain's tridiagonal form (diagonal 2, off-diagonal -1) needs more than
// one sweep: a limit of one fails. A diagonal word that is not a number would
// never converge: it fails too, under the full limit of 30 sweeps a node.
TEST_F(Modal, SweepsBeyondTheLimitEndTheRun) {
  struct Case {
    std::int64_t limit;
    double d3;
  };
  for (const Case& c : {Case{1, 2.0}, Case{kSweepsPerNode * 5, std::nan("")}}) {
    SCOPED_TRACE(c.limit);
    restart();
    Array1<double> A(25), V(25);
    for (std::int32_t i = 1; i <= 5; ++i) {
      A(i) = i == 3 ? c.d3 : 2.0;
      if (i < 5) A(5 + i) = -1.0;
      V((i - 1) * 5 + i) = 1.0;
    }
    std::int32_t status = 0;
    EXPECT_EQ(testing::exit_code_of([&] { LDIAGN(c.limit, A.all(), 5, V.all(), status); }), 1);
    EXPECT_EQ(status, 1);
    testing::expect_one_box(printed(), "SLMODE: Failed in Eigen value solution", "FATAL ERROR", "(LDIAGN,   1)");
  }
}

// A node without capacitance or conductors but with a load moves by 1e20 in
// the arithmetic sweep; one that radiates to absolute zero under a negative
// load has no real balance (its fourth root is not a number); a negative
// conductor makes a growing mode, which passes 1e10 at a modal node.
TEST_F(Modal, TemperatureAboveTheLimitEndsTheRunWhereItIsFound) {
  enum Kind { kUnconnected, kNoBalance, kGrowingMode };
  struct Case {
    Kind kind;
    const char* text;
    const char* reference;
  };
  for (const Case& c : {Case{kUnconnected, "Node 9 in main model", "(S8ARTH,   1)"},
                        Case{kNoBalance, "Node 9 in main model", "(S8ARTH,   1)"},
                        Case{kGrowingMode, "Node 7 in main model", "(S8CTMP,   1)"}}) {
    SCOPED_TRACE(c.reference);
    restart();
    testing::NetworkBuilder b;
    b.node(7, 'D', 100.0, 1.0);
    b.node(8, 'D', 0.0, 1.0);
    b.node(9, 'D', 0.0).QI = c.kind == kUnconnected ? 1.0 : c.kind == kNoBalance ? -1.0 : 0.0;
    b.node(10, 'B', -273.15);
    b.gl(7, 8, c.kind == kGrowingMode ? -1.0 : 1.0);
    if (c.kind == kNoBalance) b.gr(9, 10, 1.0);
    b.build();
    // The growing mode would take node 8 below absolute zero before node 7
    // passes 1e10 (a stop of its own): absolute zero lies far below here.
    GLOR.TABS = c.kind == kGrowingMode ? 1.0e12 : 273.15;
    GLOR.TIMEND = 100.0;
    GLOR.DTMIN = 0.1;
    EXPECT_EQ(testing::exit_code_of(SLMODE), 1);
    testing::expect_one_box(printed(), std::string("SLMODE: Temperature > 1.0D10 detected@ ") + c.text,
                            "FATAL ERROR", c.reference);
  }
}

// Nine steps of 1 (DTMIN = DTMAX = 1) and the step count starting at 1: one
// step in which the arithmetic node jumps by 10 (its boundary moved by user
// logic) breaks both RELXCA (NLOOP 0: one sweep) and DTPMAX, a ratio of
// exactly 1 / 10. That is below the single-precision 0.1 of the RELXCA report
// but not below the 0.1 of the DTPMAX report.
TEST_F(Modal, EndReportCountsAgainstTheStepCountFromOne) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 1.0);
  b.node(2, 'D', 0.0, 2.0);
  b.node(3, 'B', 0.0);
  b.node(4, 'D', 0.0);
  b.node(5, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 1.0);
  b.gl(4, 5, 1.0);
  b.build();
  GLOR.DTMIN = 1.0;
  GLOR.DTMAX = 1.0;
  GLOR.TIMEND = 9.0;
  GLOR.OUTINT = 9.0;
  GLOR.DTPMAX = 5.0;
  GLOR.RELXCA = 1.0e-6;
  GLOI.NLOOP = 0;
  testing::test_blocks().variables1 = [] { gar_thermalnodetemps(5) = GLOR.TIMEN >= 5.0 ? 10.0 : 0.0; };
  int steps = 0;
  testing::test_blocks().variables2 = [&] { ++steps; };
  ASSERT_TRUE(run()) << printed();
  EXPECT_EQ(steps, 9);
  EXPECT_EQ(T(4), 10.0);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 2u) << printed();
  EXPECT_EQ(boxes[0].text(), "SLMODE: RELXCA exceeded in up to 10% of time steps");
  EXPECT_EQ(boxes[0].reference, "(S8SLVE,   4)");
  EXPECT_EQ(boxes[0].banner, "WARNING");
  EXPECT_EQ(boxes[1].text(), "SLMODE: DTPMAX exceeded in more than 10% of time steps");
  EXPECT_EQ(boxes[1].reference, "(S8SLVE,   7)");
  EXPECT_EQ(boxes[1].banner, "WARNING");
}

// The capacitance doubled with the load keeps the rate at 2 K/s: the change
// of capacitance enters the right side with the rate of the step just
// completed, its change over its own length, so the node keeps rising at 2
// K/s through steps of 0.475, 0.2625 and 0.2625 (DTMAX 0.475, outputs every 1).
TEST_F(Modal, ChangedCapacitanceTakesTheRateOfTheCompletedStep) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 0.5).QI = 1.0;
  b.node(2, 'D', 0.0, 1.0);
  b.build();
  GLOR.DTMAX = 0.475;
  testing::test_blocks().variables1 = [] {
    if (GLOR.TIMEN > 2.0) {
      gar_thermalnodecapacitances(1) = 1.0;
      gar_thermalnodeheatsourcesinternal(1) = 2.0;
    }
  };
  std::vector<double> steps;
  double last = 0.0;
  testing::test_blocks().variables2 = [&] {
    steps.push_back(GLOR.TIMEN - last);
    last = GLOR.TIMEN;
    EXPECT_NEAR(T(1), 2.0 * GLOR.TIMEN, 1e-9) << "at " << GLOR.TIMEN;
  };
  ASSERT_TRUE(run()) << printed();
  ASSERT_GE(steps.size(), 3u);
  EXPECT_NEAR(steps[0], 0.475, 1e-12);
  EXPECT_NEAR(steps[1], 0.2625, 1e-12);
  EXPECT_NEAR(T(1), 20.0, 1e-9);
  EXPECT_EQ(T(2), 0.0);
}

// SOLCYC cycles SLMODE over periods of 10 s: the pair heated by 10 W on node
// 1 reaches its periodic state, here its steady state (10, 10), under the
// cyclic class code.
TEST_F(Modal, CyclicSolutionCyclesTheModalTransient) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0, 1.0).QI = 10.0;
  b.node(2, 'D', 0.0, 2.0);
  b.node(3, 'B', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(1, 3, 1.0);
  b.build();
  GLOC.OUTIME = "ALL";
  std::vector<std::string> codes;
  testing::test_blocks().variables2 = [&codes] { codes.push_back(GLOC.SOLVER.str()); };
  ASSERT_EQ(testing::exit_code_of([] { SOLCYC("SLMODE", 1.0e-3, 1.0e10, 10.0, 50, " ", "NONE"); }), -1)
      << printed();
  ASSERT_FALSE(codes.empty());
  for (const std::string& code : codes) EXPECT_EQ(code, "CYTH  ");
  EXPECT_NEAR(T(1), 10.0, 0.05);
  EXPECT_NEAR(T(2), 10.0, 0.05);
  EXPECT_TRUE(GLOC.SOLVER.blank());
}

TEST_F(Modal, CyclicSolutionCodeIsKept) {
  build_pair();
  GLOC.SOLVER = "CYTH";
  ASSERT_TRUE(run());
  EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYTH");
}

}  // namespace
}  // namespace tna
