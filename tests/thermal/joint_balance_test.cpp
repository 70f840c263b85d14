// Whole runs of networks whose nodes without capacitance are joined to each
// other far more strongly than to the rest (circuit boards on copper planes,
// a tied pair, an insulation blanket of more than 500 nodes), against their
// exactly solved steps and joint balances in long double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/transient_run_fixture.h"
#include "thermal/crank_nicolson.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/modal.h"

namespace tna {
namespace {

struct RNode {
  char status;
  double T, C, Q;
};
struct RCond {
  int a, b;
  double g;
  bool rad;
};
struct RNet {
  std::vector<RNode> n;
  std::vector<RCond> c;
};

using LD = long double;

// The net inflow of every node at X (absolute X + tabs), the loads Q and
// the conductances G, by conductor (the network's own where none are given),
// and where J is given its derivative df_i / dX_j (n x n, row major).
std::vector<LD> flows(const RNet& net, const std::vector<LD>& X, LD tabs, LD stefan,
                      const std::vector<LD>* Q = nullptr, std::vector<LD>* J = nullptr,
                      const std::vector<LD>* G = nullptr) {
  const std::size_t n = net.n.size();
  std::vector<LD> f(n, 0.0L);
  for (std::size_t i = 0; i < n; ++i) f[i] = Q != nullptr ? (*Q)[i] : LD(net.n[i].Q);
  if (J != nullptr) J->assign(n * n, 0.0L);
  for (std::size_t k = 0; k < net.c.size(); ++k) {
    const RCond& c = net.c[k];
    const LD g = G != nullptr && !G->empty() ? (*G)[k] : LD(c.g);
    LD q, da, db;  // the flow from b into a, and its derivatives by X_a and X_b
    if (c.rad) {
      const LD a = X[c.a] + tabs, b = X[c.b] + tabs;
      q = stefan * g * (b * b * b * b - a * a * a * a);
      da = -4 * stefan * g * a * a * a;
      db = 4 * stefan * g * b * b * b;
    } else {
      q = g * (X[c.b] - X[c.a]);
      da = -g;
      db = g;
    }
    f[c.a] += q;
    f[c.b] -= q;
    if (J != nullptr) {
      (*J)[c.a * n + c.a] += da;
      (*J)[c.a * n + c.b] += db;
      (*J)[c.b * n + c.a] -= da;
      (*J)[c.b * n + c.b] -= db;
    }
  }
  return f;
}

// The loads of a step, and its conductances by conductor where they follow
// time (none: the network's): at its start (the start flows) and at its end.
struct StepLoads {
  std::vector<LD> start, end;
  std::vector<LD> start_g, end_g;
};

// The trapezoidal step from T0 over dt solved by Newton's method with the
// exact Jacobian in long double (dt <= 0: the nodes without capacitance
// alone, every other node held at T0), from guess where one is given, the
// loads of the network or those given for the step's two ends.
std::vector<LD> exact_step(const RNet& net, const std::vector<LD>& T0, LD dt, LD tabs, LD stefan,
                           const std::vector<LD>* guess = nullptr, const StepLoads* loads = nullptr) {
  const std::size_t n = net.n.size();
  std::vector<LD> X = guess != nullptr ? *guess : T0;
  const std::vector<LD> f0 = flows(net, T0, tabs, stefan, loads != nullptr ? &loads->start : nullptr, nullptr,
                                   loads != nullptr ? &loads->start_g : nullptr);
  std::vector<int> unk;
  for (std::size_t i = 0; i < n; ++i) {
    if (net.n[i].status != 'D') continue;
    if (dt <= 0 && net.n[i].C != 0.0) continue;
    unk.push_back(static_cast<int>(i));
  }
  const std::size_t m = unk.size();
  std::vector<LD> df;
  for (int it = 0; it < 200; ++it) {
    const std::vector<LD> f =
        flows(net, X, tabs, stefan, loads != nullptr ? &loads->end : nullptr, &df, loads != nullptr ? &loads->end_g : nullptr);
    std::vector<LD> b(m), J(m * m);
    for (std::size_t k = 0; k < m; ++k) {
      const int i = unk[k];
      const LD C = net.n[i].C;
      b[k] = C == 0.0 ? f[i] : C * (X[i] - T0[i]) / dt - 0.5L * (f0[i] + f[i]);
      for (std::size_t q = 0; q < m; ++q) {
        const LD d = df[i * n + unk[q]];
        J[k * m + q] = C == 0.0 ? d : (k == q ? C / dt : 0.0L) - 0.5L * d;
      }
    }
    // Gaussian elimination, partial pivoting.
    for (std::size_t p = 0; p < m; ++p) {
      std::size_t best = p;
      for (std::size_t q = p + 1; q < m; ++q)
        if (std::fabs(J[q * m + p]) > std::fabs(J[best * m + p])) best = q;
      if (best != p) {
        for (std::size_t k = 0; k < m; ++k) std::swap(J[p * m + k], J[best * m + k]);
        std::swap(b[p], b[best]);
      }
      for (std::size_t q = p + 1; q < m; ++q) {
        const LD s = J[q * m + p] / J[p * m + p];
        if (s == 0) continue;
        for (std::size_t k = p; k < m; ++k) J[q * m + k] -= s * J[p * m + k];
        b[q] -= s * b[p];
      }
    }
    LD largest = 0, scale = 1;
    for (std::size_t p = m; p-- > 0;) {
      LD s = b[p];
      for (std::size_t k = p + 1; k < m; ++k) s -= J[p * m + k] * b[k];
      b[p] = s / J[p * m + p];
      X[unk[p]] -= b[p];
      largest = std::max(largest, std::fabs(b[p]));
      scale = std::max(scale, std::fabs(X[unk[p]] + tabs));
    }
    if (largest < 1e-15L * scale) break;
  }
  return X;
}

void build(const RNet& net) {
  testing::NetworkBuilder b;
  for (std::size_t i = 0; i < net.n.size(); ++i) {
    auto& nd = b.node(static_cast<std::int32_t>(i + 1), net.n[i].status, net.n[i].T, net.n[i].C);
    nd.QI = net.n[i].Q;
  }
  for (const RCond& c : net.c) {
    if (c.rad)
      b.gr(c.a + 1, c.b + 1, c.g);
    else
      b.gl(c.a + 1, c.b + 1, c.g);
  }
  b.dynamic_core(4000000);
  b.build();
}

// A circuit board of rows x cols nodes without capacitance joined by copper
// planes of GL glo .. ghi (log-uniform), two of them loaded; a third as many
// components (C 0.5 to 5 J/K, 19.5 W in all, the fastest C / G 0.33 s) each
// on a board node; six chassis panels (C 300 J/K) in a ring radiating to a
// 3 K sink, one joined to a 293 K mounting plate; two wedge locks from the
// board to the chassis and, with radiation, four board nodes radiating to
// it. Every node with capacitance starts at `start`, the board at its exact
// balance. TABS 0.
RNet board(int rows, int cols, double glo, double ghi, bool radiation, double start, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  RNet net;
  const int nb = rows * cols;
  for (int i = 0; i < nb; ++i) net.n.push_back({'D', start, 0.0, 0.0});
  net.n[nb / 3].Q = 1.0;
  net.n[2 * nb / 3].Q = 1.5;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int i = r * cols + c;
      if (c + 1 < cols) net.c.push_back({i, i + 1, glo * std::pow(ghi / glo, u(rng)), false});
      if (r + 1 < rows) net.c.push_back({i, i + cols, glo * std::pow(ghi / glo, u(rng)), false});
    }
  const int ncomp = std::max(4, nb / 3);
  const int first_comp = nb;
  for (int k = 0; k < ncomp; ++k) {
    const double C = 0.5 + 4.5 * u(rng);
    const double tau = k == 0 ? 0.33 : 0.33 + 3.0 * u(rng);
    net.n.push_back({'D', start, C, 19.5 / ncomp});
    net.c.push_back({first_comp + k, static_cast<int>(u(rng) * nb) % nb, C / tau, false});
  }
  const int chassis = static_cast<int>(net.n.size());
  for (int k = 0; k < 6; ++k) net.n.push_back({'D', start, 300.0, 0.0});
  const int sink = static_cast<int>(net.n.size());
  net.n.push_back({'B', 3.0, 0.0, 0.0});
  const int mount = sink + 1;
  net.n.push_back({'B', 293.0, 0.0, 0.0});
  for (int k = 0; k < 6; ++k) {
    net.c.push_back({chassis + k, sink, 0.2, true});
    net.c.push_back({chassis + k, chassis + (k + 1) % 6, 2.0, false});
  }
  net.c.push_back({chassis, mount, 1.0, false});
  net.c.push_back({0, chassis + 1, 0.5, false});
  net.c.push_back({nb - 1, chassis + 2, 0.5, false});
  if (radiation)
    for (int k = 0; k < 4; ++k) net.c.push_back({(k * nb) / 4, chassis + k, 0.02, true});
  // The board at its exact balance.
  std::vector<LD> T0(net.n.size());
  for (std::size_t i = 0; i < net.n.size(); ++i) T0[i] = net.n[i].T;
  const std::vector<LD> X = exact_step(net, T0, 0, 0, testing::kStefan);
  for (int i = 0; i < nb; ++i) net.n[i].T = static_cast<double>(X[i]);
  return net;
}

class JointBalance : public testing::TransientRunTest {
 protected:
  // The constants of the runs below: fixed steps of dt to tend, TABS 0.
  static void set_run(double dt, double tend, double relxca, std::int32_t nloop) {
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = tend;
    GLOR.OUTINT = tend;
    GLOR.RELXCA = relxca;
    GLOI.NLOOP = nloop;
    GLOR.TABS = 0.0;
    GLOR.DTIMEI = dt;
    GLOR.DTMIN = 0.0;
    GLOR.DTMAX = dt;
    GLOR.DTPMAX = 1.0e10;
    GLOR.DTROCA = 1.0e10;
    GLOR.DAMPT = 1.0;
    GLOR.ARITH = 0.0;
  }
  static std::vector<LD> temperatures(std::size_t n) {
    std::vector<LD> T(n);
    for (std::size_t i = 0; i < n; ++i) T[i] = gar_thermalnodetemps(static_cast<std::int64_t>(i) + 1);
    return T;
  }
  // A run of solution on net (built), each kept step against its exactly
  // solved step from the step kept before it, under the loads loads(from,
  // to) gives for the step from `from` to `to` where it is given.
  struct Followed {
    int exit;
    double worst;  // K, the largest distance of a node
    std::int32_t steps;
  };
  using LoadsOfStep = std::function<StepLoads(double from, double to)>;
  static Followed follow(const RNet& net, void (*solution)(), const LoadsOfStep& loads = {}) {
    std::vector<LD> previous = temperatures(net.n.size());
    double before = GLOR.TIMEO;
    Followed f{0, 0.0, 0};
    testing::test_blocks().variables2 = [&] {
      ++f.steps;
      const std::vector<LD> T = temperatures(net.n.size());
      const StepLoads step = loads ? loads(before, GLOR.TIMEN) : StepLoads{};
      const std::vector<LD> exact = exact_step(net, previous, GLOR.TIMEN - before, GLOR.TABS, testing::kStefan,
                                               nullptr, loads ? &step : nullptr);
      for (std::size_t i = 0; i < exact.size(); ++i) {
        f.worst = std::max(f.worst, static_cast<double>(std::fabs(exact[i] - T[i])));
      }
      previous = T;
      before = GLOR.TIMEN;
    };
    f.exit = testing::exit_code_of(solution);
    return f;
  }
};

// Sweeps that move one node at a time carry heat across planes of 1e6 W/K to
// a neighbour 1e3 W/K away by a few parts in a million a pass: such boards
// ended every step with the NLOOP FAILURE some 50 K off, or exit 0 with the
// board held at its start. Solved jointly, every step ends within RELXCA of
// the exactly solved step in a few passes, warm and cold, with and without
// radiation (the cold linear board was 4.5 x RELXCA off while its nodes
// without capacitance were left up to RELXCA from their balance).
TEST_F(JointBalance, CopperPlaneBoardsFollowTheExactlySolvedStep) {
  struct Case {
    int rows, cols;
    double glo, ghi;
    bool radiation;
    double start;
  };
  for (const Case& c : {Case{5, 6, 1e3, 1e6, true, 350}, Case{6, 6, 1e2, 1e7, false, 350},
                        Case{3, 4, 1e3, 1e6, false, 200}, Case{4, 5, 1e3, 1e5, true, 100}}) {
    const RNet net = board(c.rows, c.cols, c.glo, c.ghi, c.radiation, c.start, 7);
    for (void (*solution)() : {SLCRNC, SLFWBK}) {
      SCOPED_TRACE(std::string(solution == SLCRNC ? "SLCRNC " : "SLFWBK ") + std::to_string(c.rows) + "x" +
                   std::to_string(c.cols) + " planes to " + std::to_string(c.ghi) + " from " +
                   std::to_string(c.start));
      restart();
      set_run(5.0, 250.0, 1.0e-3, 1000);
      build(net);
      std::vector<LD> previous = temperatures(net.n.size());
      double worst = 0.0, before = 0.0;
      std::int32_t most = 0, steps = 0;
      testing::test_blocks().variables2 = [&] {
        ++steps;
        most = std::max(most, GLOI.LOOPCT);
        const std::vector<LD> exact = exact_step(net, previous, GLOR.TIMEN - before, 0, testing::kStefan);
        previous = temperatures(net.n.size());
        for (std::size_t i = 0; i < exact.size(); ++i) {
          worst = std::max(worst, static_cast<double>(std::fabs(exact[i] - previous[i])));
        }
        before = GLOR.TIMEN;
      };
      EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
      EXPECT_EQ(failure_count(), 0) << printed();
      EXPECT_EQ(steps, 50);
      EXPECT_LE(worst, 1.0e-3);
      EXPECT_LE(most, 20);
    }
  }
}

// From absolute zero (TABS 273.15), a pair of nodes without capacitance
// tied by GL 4.2e5 W/K, their loads held by radiation alone to two nodes
// with capacitance that start at 0 K too: the slopes of radiation vanish
// there, and the pair's joint Newton correction ran to 1e20 K at every step
// length, so that SLCRNC and SLFWBK stopped with "Iteration diverged
// (temperature > 1.0D10) at the shortest time step". Every step ends within
// RELXCA of its exactly solved step; so too where the pair is not tied
// (each node then settled on its own, no block), and where each also has a
// GL of 0.01 W/K to its partner's node with capacitance.
TEST_F(JointBalance, TiedPairHeldByRadiationFromAbsoluteZeroFollowsTheExactlySolvedStep) {
  constexpr LD kTabs = 273.15L;
  struct Run {
    int shape;  // 0 the tied pair, 1 untied, 2 untied with GL to the other's node with capacitance
    void (*solution)();
  };
  for (const Run& run : {Run{0, SLCRNC}, Run{0, SLFWBK}, Run{1, SLCRNC}, Run{1, SLFWBK}, Run{2, SLCRNC},
                         Run{2, SLFWBK}}) {
    const int shape = run.shape;
    void (*const solution)() = run.solution;
    SCOPED_TRACE(std::string(solution == SLCRNC ? "SLCRNC" : "SLFWBK") + " shape " + std::to_string(shape));
    RNet net;
    net.n = {{'B', 269.407 - 273.15, 0, 0}, {'D', -273.15, 990.5, 113.5}, {'D', -273.15, 78.5, 3.48},
             {'D', -273.15, 0, 0.0186},     {'D', -273.15, 0, 0.0668}};
    net.c = {{1, 0, 21.74, false}, {2, 0, 0.5, false}, {3, 1, 0.3936, true}, {4, 2, 0.0159, true}};
    if (shape == 0) net.c.push_back({3, 4, 418746.2, false});
    if (shape == 2) net.c.insert(net.c.end(), {{3, 2, 0.01, false}, {4, 1, 0.01, false}});
    restart();
    set_run(2.149, 8 * 2.149, 0.01, 500);
    GLOR.TABS = static_cast<double>(kTabs);
    build(net);
    std::vector<LD> previous = temperatures(net.n.size());
    double worst = 0.0, before = 0.0;
    std::int32_t steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      const std::vector<LD> T = temperatures(net.n.size());
      std::vector<LD> guess = T;
      for (LD& x : guess) x = std::max(x, 1.0L - kTabs);
      const std::vector<LD> exact = exact_step(net, previous, GLOR.TIMEN - before, kTabs, testing::kStefan, &guess);
      for (std::size_t i = 0; i < exact.size(); ++i) {
        worst = std::max(worst, static_cast<double>(std::fabs(exact[i] - T[i])));
      }
      previous = T;
      before = GLOR.TIMEN;
    };
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    EXPECT_EQ(failure_count(), 0) << printed();
    EXPECT_EQ(steps, 8);
    EXPECT_LE(worst, 0.01);
  }
}

// Nodes with capacitance tied far more strongly than their capacitance holds
// them over a step (GL 6.7e8 W/K beside C of 0.08 and 100 J/K, steps of
// 0.25 s): the node-by-node passes move the pair by a part in a million a
// pass, and no pass count reaches the step's solution. Such steps were kept
// at NLOOP far off (with the FAILURE), and from 1000 K under radiation the
// steps after them ran away to the temperature limit. Every step ends within
// RELXCA of its exactly solved step, linear and radiating.
TEST_F(JointBalance, NodesWithCapacitanceTiedFarBeyondItFollowTheExactlySolvedStep) {
  struct Case {
    double start;
    bool radiation;
  };
  for (const Case& c : {Case{300.0, false}, Case{1000.0, true}}) {
    RNet net;
    net.n = {{'D', c.start, 0.08, 0.0}, {'D', c.start, 100.0, 500.0}, {'D', c.start, 5.0, 0.0}, {'B', 250.0, 0, 0}};
    net.c = {{0, 1, 6.7e8, false}, {1, 2, 2.0, false}, {2, 3, 1.0, false}};
    if (c.radiation) net.c.push_back({0, 3, 0.5, true});
    for (void (*solution)() : {SLCRNC, SLFWBK}) {
      SCOPED_TRACE(std::string(solution == SLCRNC ? "SLCRNC" : "SLFWBK") + " from " + std::to_string(c.start));
      restart();
      set_run(0.25, 2.0, 1.0e-3, 100);
      build(net);
      const Followed f = follow(net, solution);
      EXPECT_EQ(f.exit, -1) << printed();
      EXPECT_EQ(failure_count(), 0) << printed();
      EXPECT_EQ(f.steps, 8);
      EXPECT_LE(f.worst, 1.0e-3);
    }
  }
}

// A node of C 1 or 10 J/K heated by 10 W and held by GL 1 W/K to a 300 K
// boundary, tied by GL 1e7 to 1e10 W/K to a node without capacitance that
// joins nothing else, over steps of 0.1 s: the tie holds the pair 5e5 to
// 5e9 times more strongly than the capacitance does, and the node-by-node
// passes move it by as little a part of its distance a pass. Such steps
// were kept up to 6,400 x RELXCA from their solution without a word (the
// ratio of the passes' last two moves read rounding, and a change of a few
// dozen units in the last place less its rounding read 0.97 RELXCA where
// the step was 1.06 RELXCA off), or 2 to 17 x RELXCA off with the FAILURE.
// Every step now ends within RELXCA of its exactly solved step without a
// FAILURE.
TEST_F(JointBalance, NodeTiedFarBeyondItsCapacitanceToANodeWithoutFollowsTheExactlySolvedStep) {
  for (const double gl : {1.0e7, 1.0e9, 1.0e10}) {
    for (const double C : {1.0, 10.0}) {
      for (const double relxca : {1.0e-3, 1.0e-4}) {
        RNet net;
        net.n = {{'B', 300.0, 0.0, 0.0}, {'D', 300.0, C, 10.0}, {'D', 300.0, 0.0, 0.0}};
        net.c = {{0, 1, 1.0, false}, {1, 2, gl, false}};
        for (void (*solution)() : {SLCRNC, SLFWBK}) {
          char label[80];
          std::snprintf(label, sizeof label, "%s GL %g C %g RELXCA %g", solution == SLCRNC ? "SLCRNC" : "SLFWBK", gl, C,
                        relxca);
          SCOPED_TRACE(label);
          restart();
          set_run(0.1, 10.0, relxca, 500);
          GLOR.OUTINT = 2.0;
          build(net);
          const Followed f = follow(net, solution);
          EXPECT_EQ(f.exit, -1) << printed();
          EXPECT_EQ(failure_count(), 0) << printed();
          EXPECT_GE(f.steps, 100);
          EXPECT_LE(f.worst, relxca);
        }
      }
    }
  }
}

// A pair without capacitance tied by GL 9.4e6 W/K, one heated by 3.6 kW and
// radiating from far above its balance: the first Newton correction of the
// pair shrank by less than half (0.51) and was not trusted, so the sweeps'
// own small change let it stand 281 K off with exit 0. Every step now ends
// within RELXCA of the pair's balance at the temperatures printed.
TEST_F(JointBalance, HeatedPairRadiatingFromFarAboveItsBalanceEndsEveryStepAtIt) {
  for (void (*solution)() : {SLFRWD, SLMODE}) {
    SCOPED_TRACE(solution == SLFRWD ? "SLFRWD" : "SLMODE");
    restart();
    set_run(0.1, 0.01, 0.01, 500);
    RNet net;
    net.n = {{'D', 300, 0, 0},      {'D', 300, 0, 3553.667}, {'D', 300, 1, 0}, {'D', 300, 0.0158, 0},
             {'D', 300, 0.0150, 0}, {'B', 300, 0, 0}};
    net.c = {{0, 1, 9419771.3, false}, {1, 2, 2.886, false}, {0, 3, 0.0397, false}, {0, 4, 0.626, true},
             {3, 5, 0.5, false},       {2, 5, 0.5, false},   {4, 5, 0.5, false}};
    build(net);
    double worst = 0.0;
    std::int32_t steps = 0;
    testing::test_blocks().variables2 = [&] {
      ++steps;
      const std::vector<LD> T = temperatures(net.n.size());
      const std::vector<LD> balance = exact_step(net, T, 0, 0, testing::kStefan);
      for (const int i : {0, 1}) worst = std::max(worst, static_cast<double>(std::fabs(balance[i] - T[i])));
    };
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(failure_count(), 0) << printed();
    EXPECT_LE(worst, 0.01);
  }
}

// A panel of 501 diffusion nodes, each under an insulation node without
// capacitance radiating to 4 K, the insulation nodes joined to their
// neighbours: more than the 500 nodes the block once stopped at, beyond
// which such runs ended 256 x RELXCA off with exit 0.
TEST_F(JointBalance, InsulationOfMoreThanFiveHundredNodesEndsAtItsJointBalance) {
  constexpr int kNodes = 501;
  RNet net;
  for (int i = 0; i < kNodes; ++i) net.n.push_back({'D', 300, 100.0, i % 5 == 0 ? 5.0 : 0.0});
  for (int i = 0; i < kNodes; ++i) net.n.push_back({'D', 300, 0.0, 0.0});
  const int edge = 2 * kNodes, sink = edge + 1;
  net.n.push_back({'B', 293, 0, 0});
  net.n.push_back({'B', 4, 0, 0});
  for (int i = 0; i < kNodes; ++i) {
    if (i + 1 < kNodes) net.c.push_back({i, i + 1, 1.0, false});
    if (i + 1 < kNodes) net.c.push_back({kNodes + i, kNodes + i + 1, 10.0, false});
    net.c.push_back({kNodes + i, i, 0.02, false});
    net.c.push_back({kNodes + i, sink, 0.05, true});
  }
  net.c.push_back({0, edge, 0.5, false});
  for (void (*solution)() : {SLFRWD, SLMODE}) {
    SCOPED_TRACE(solution == SLFRWD ? "SLFRWD" : "SLMODE");
    restart();
    set_run(10.0, 20.0, 1.0e-3, 5000);
    build(net);
    EXPECT_EQ(testing::exit_code_of(solution), -1) << printed();
    EXPECT_EQ(failure_count(), 0) << printed();
    const std::vector<LD> T = temperatures(net.n.size());
    const std::vector<LD> balance = exact_step(net, T, 0, 0, testing::kStefan);
    double worst = 0.0;
    for (int i = kNodes; i < 2 * kNodes; ++i) worst = std::max(worst, static_cast<double>(std::fabs(balance[i] - T[i])));
    EXPECT_LE(worst, 1.0e-3);
    EXPECT_GT(T[kNodes], 100.0);
  }
}

// A node of C 50 J/K whose load follows time (10 to 50 W over 512 s, set in
// VARIABLES1 from TIMEM), a node of C 1 J/K tied to it by GL 50 W/K (800
// times its capacitance over a step of 32 s), a node without capacitance
// that radiation alone holds to it and to a sink at 4.15 K: the passes close
// in on a step by a part in 800 a pass, and the step is solved jointly. Its
// start flows were taken with the loads VARIABLES1 had set for the step's
// end: steps kept 1.6 K off their solution with exit 0 at RELXCA 1e-10, and
// 0.66 to 8.6 K off at NLOOP 30. Under SLCRNC the step's start flow takes
// the load of its start and its end flow that of its end; under SLFWBK both
// take that of its midpoint. So too where the tie itself follows time
// (GL 25 to 75 W/K).
TEST_F(JointBalance, LoadFollowingTimeFollowsTheExactlySolvedStep) {
  const auto load = [](double t) {
    const double u = t / 512.0 - std::floor(t / 512.0);
    return 10.0 + 640.0 * u * u * (1.0 - u) * (1.0 - u);
  };
  RNet net;
  net.n = {{'D', 60.0, 50.0, 0.0}, {'D', 60.0, 0.0, 0.0}, {'D', 60.0, 1.0, 0.0}, {'B', -269.0, 0.0, 0.0}};
  net.c = {{1, 0, 0.02, true}, {1, 3, 0.05, true}, {2, 0, 50.0, false}, {0, 3, 0.05, false}};
  const auto tie = [](double t) { return 50.0 * (1.0 + 0.5 * std::sin(2.0 * M_PI * t / 300.0)); };
  struct Case {
    double relxca;
    std::int32_t nloop;
    bool tie_follows_time = false;
  };
  for (const Case& c : {Case{1.0e-6, 5000}, Case{1.0e-8, 5000}, Case{1.0e-10, 5000}, Case{1.0e-12, 5000},
                        Case{1.0e-6, 30}, Case{1.0e-10, 30}, Case{1.0e-10, 5000, true}}) {
    for (void (*solution)() : {SLCRNC, SLFWBK}) {
      const bool crank_nicolson = solution == SLCRNC;
      char label[80];
      std::snprintf(label, sizeof label, "%s RELXCA %g NLOOP %d%s", crank_nicolson ? "SLCRNC" : "SLFWBK", c.relxca,
                    c.nloop, c.tie_follows_time ? ", tie following time" : "");
      SCOPED_TRACE(label);
      restart();
      set_run(32.0, 1024.0, c.relxca, c.nloop);
      GLOR.TABS = 273.15;
      build(net);
      // The tie's conductor: the only GL of 50 W/K.
      std::int32_t tied = 0;
      for (std::int64_t k = 1; k <= gar_linearconds.size(); ++k) {
        if (gar_linearconds(k) == 50.0) tied = static_cast<std::int32_t>(k);
      }
      ASSERT_NE(tied, 0);
      testing::test_blocks().variables1 = [&] {
        gar_thermalnodeheatsourcesinternal(1) = load(GLOR.TIMEM);
        if (c.tie_follows_time) gar_linearconds(tied) = tie(GLOR.TIMEM);
      };
      const Followed f = follow(net, solution, [&](double from, double to) {
        const double t0 = crank_nicolson ? from : 0.5 * (from + to), t1 = crank_nicolson ? to : 0.5 * (from + to);
        StepLoads s{{load(t0), 0.0, 0.0, 0.0}, {load(t1), 0.0, 0.0, 0.0}, {}, {}};
        if (c.tie_follows_time) {
          for (std::size_t k = 0; k < net.c.size(); ++k) {
            const bool is_tie = !net.c[k].rad && net.c[k].g == 50.0;
            s.start_g.push_back(is_tie ? tie(t0) : net.c[k].g);
            s.end_g.push_back(is_tie ? tie(t1) : net.c[k].g);
          }
        }
        return s;
      });
      EXPECT_EQ(f.exit, -1) << printed();
      EXPECT_EQ(failure_count(), 0) << printed();
      EXPECT_EQ(f.steps, 32);
      EXPECT_LE(f.worst, c.relxca);
      // RELXCA 1e-12 is below what the rounding of the step's balances lets
      // the joint solve show (some 2e-12 K here): said once, not a FAILURE
      // at every step.
      const auto said = testing::boxes_with(printed(), "RELXCA below what the rounding of the temperatures allows");
      ASSERT_EQ(said.size(), c.relxca < 1.0e-11 ? 1u : 0u) << printed();
      if (!said.empty()) {
        EXPECT_EQ(said[0].banner, "WARNING");
      }
    }
  }
}


// A nonlinear network as a user builds one: 89 nodes with capacitance (10
// to 1e4 J/K), three without (one joined by radiation alone, so that its
// balance takes the fourth root), a boundary at 20 C and a sink at -269 C
// that radiation alone reaches; a tree of GL with more GL besides, GR to the
// sink and between nodes; three loads that swing smoothly over periods of
// 256 to 1024 s, set in VARIABLES1; TABS 273.15. Its steps are stiff (the
// lightest node tied some thirty times beyond its capacitance over a step
// of 32 s), and the joint solve of a step took its start flows with the
// loads of the step's end: at RELXCA 1e-10 and 1e-12 the run ended 0.4 K
// off its exactly solved steps with exit 0 (0.02 K where DTPMAX and DTROCA
// control the steps). Every step now ends within RELXCA of its exactly
// solved step (at 1e-12 within what rounding lets a step show), the run
// within 1e-7 K of the sequence of them.
RNet user_network(unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const auto log_uniform = [&](double lo, double hi) { return lo * std::pow(hi / lo, u(rng)); };
  constexpr int kDiffusion = 89;
  RNet net;
  for (int i = 0; i < kDiffusion; ++i) net.n.push_back({'D', 10.0 + 40.0 * u(rng), log_uniform(10.0, 1.0e4), 0.0});
  const int arithmetic = kDiffusion, radiating = kDiffusion + 2, boundary = kDiffusion + 3, sink = kDiffusion + 4;
  for (int k = 0; k < 3; ++k) net.n.push_back({'D', 30.0, 0.0, 0.0});
  net.n.push_back({'B', 20.0, 0.0, 0.0});
  net.n.push_back({'B', -269.0, 0.0, 0.0});
  const auto any = [&] { return static_cast<int>(u(rng) * kDiffusion) % kDiffusion; };
  for (int i = 1; i < kDiffusion; ++i) net.c.push_back({i, static_cast<int>(u(rng) * i) % i, log_uniform(0.05, 50.0), false});
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 3; ++j) net.c.push_back({arithmetic + k, any(), log_uniform(0.1, 20.0), false});
  }
  for (int j = 0; j < 4; ++j) net.c.push_back({boundary, any(), log_uniform(0.05, 5.0), false});
  while (net.c.size() < 159) net.c.push_back({any(), any(), log_uniform(0.05, 50.0), false});
  for (std::size_t k = 0; k < net.c.size(); ++k) {
    if (net.c[k].a == net.c[k].b) net.c[k].b = (net.c[k].a + 1) % kDiffusion;
  }
  for (int j = 0; j < 3; ++j) net.c.push_back({radiating, any(), log_uniform(0.01, 0.2), true});
  net.c.push_back({radiating, sink, 0.05, true});
  for (int j = 0; j < 20; ++j) net.c.push_back({any(), sink, log_uniform(0.01, 0.5), true});
  while (net.c.size() < 159 + 42) {
    const int a = any(), b = any();
    if (a != b) net.c.push_back({a, b, log_uniform(0.01, 0.5), true});
  }
  return net;
}

// The runs of user_network: a load's value at t.
double swinging_load(int k, double t) {
  const double period = 256.0 * (1 << k), u = t / period - std::floor(t / period);
  return 5.0 + 10.0 * k + 640.0 * u * u * (1.0 - u) * (1.0 - u);
}

TEST_F(JointBalance, UserNetworkWithLoadsFollowingTimeFollowsItsExactlySolvedSteps) {
  const RNet net = user_network(94);
  const int loaded[] = {3, 40, 77};
  const auto loads_of_step = [&](double t0, double t1) {
    StepLoads s;
    s.start.assign(net.n.size(), 0.0L);
    s.end.assign(net.n.size(), 0.0L);
    for (int k = 0; k < 3; ++k) {
      s.start[loaded[k]] = swinging_load(k, t0);
      s.end[loaded[k]] = swinging_load(k, t1);
    }
    return s;
  };
  struct Case {
    double relxca;
    bool controlled;  // SLFWBK to 2048 s, then SLCRNC, in steps DTPMAX (and DTROCA) control
  };
  for (const Case& c : {Case{1.0e-10, false}, Case{1.0e-12, false}, Case{1.0e-10, true}}) {
    for (void (*solution)() : {SLCRNC, SLFWBK}) {
      if (c.controlled && solution == SLFWBK) continue;
      char label[80];
      std::snprintf(label, sizeof label, "%s RELXCA %g", c.controlled ? "SLFWBK then SLCRNC, controlled" :
                    solution == SLCRNC ? "SLCRNC" : "SLFWBK", c.relxca);
      SCOPED_TRACE(label);
      restart();
      set_run(32.0, 4096.0, c.relxca, 5000);
      GLOR.TABS = 273.15;
      if (c.controlled) {
        GLOR.DTMAX = 256.0;
        GLOR.DTPMAX = 2.0;
        GLOR.DTIMEI = 16.0;
      }
      build(net);
      testing::test_blocks().variables1 = [&] {
        for (int k = 0; k < 3; ++k) gar_thermalnodeheatsourcesinternal(loaded[k] + 1) = swinging_load(k, GLOR.TIMEM);
      };
      // Each kept step against its exactly solved step from the one kept
      // before, and the run against the sequence of exactly solved steps.
      bool midpoint = c.controlled || solution == SLFWBK;
      std::vector<LD> previous = temperatures(net.n.size()), sequence = previous;
      double before = 0.0, worst_step = 0.0, worst_sequence = 0.0;
      std::int32_t steps = 0;
      testing::test_blocks().variables2 = [&] {
        ++steps;
        const double t0 = midpoint ? 0.5 * (before + GLOR.TIMEN) : before;
        const double t1 = midpoint ? 0.5 * (before + GLOR.TIMEN) : GLOR.TIMEN;
        const StepLoads s = loads_of_step(t0, t1);
        const double dt = GLOR.TIMEN - before;
        const std::vector<LD> T = temperatures(net.n.size());
        const std::vector<LD> exact = exact_step(net, previous, dt, GLOR.TABS, testing::kStefan, &T, &s);
        sequence = exact_step(net, sequence, dt, GLOR.TABS, testing::kStefan, &T, &s);
        for (std::size_t i = 0; i < T.size(); ++i) {
          worst_step = std::max(worst_step, static_cast<double>(std::fabs(exact[i] - T[i])));
          worst_sequence = std::max(worst_sequence, static_cast<double>(std::fabs(sequence[i] - T[i])));
        }
        previous = T;
        before = GLOR.TIMEN;
      };
      const int exit = testing::exit_code_of([&] {
        if (!c.controlled) {
          solution();
          return;
        }
        GLOR.TIMEND = 2048.0;
        SLFWBK();
        midpoint = false;
        GLOR.TIMEND = 4096.0;
        GLOR.DTROCA = 0.05;
        SLCRNC();
      });
      EXPECT_EQ(exit, -1) << printed();
      EXPECT_EQ(failure_count(), 0) << printed();
      EXPECT_LE(worst_step, std::max(c.relxca, 4.0e-12));
      EXPECT_LE(worst_sequence, 1.0e-7);
    }
  }
}



// Node 1 (C, load Q, GL 1 W/K to a boundary at Tb) with nodes without
// capacitance tied to it by g and joined to nothing else, in one of five
// shapes: a chain of five or of two hanging from it, a star (a hub and nine
// leaves), a stack of three pads to a second node with capacitance, or a
// 4 x 4 mesh of pads to one.
enum class TieShape { kChainOfFive, kChainOfTwo, kStar, kStack, kMesh };
RNet tie_shape(TieShape shape, double g, double C, double Q, double Tb) {
  RNet net;
  net.n.push_back({'B', Tb, 0, 0});
  net.n.push_back({'D', 300.0, C, Q});
  net.c.push_back({0, 1, 1.0, false});
  const auto add = [&]() {
    net.n.push_back({'D', 300.0, 0.0, 0.0});
    return static_cast<int>(net.n.size()) - 1;
  };
  const auto second = [&](int from, int count) {
    net.n.push_back({'D', 300.0, C, 0.0});
    const int node = static_cast<int>(net.n.size()) - 1;
    for (int k = 0; k < count; ++k) net.c.push_back({from + k, node, g, false});
    net.c.push_back({node, 0, 0.5, false});
  };
  if (shape == TieShape::kChainOfFive || shape == TieShape::kChainOfTwo || shape == TieShape::kStack) {
    int prev = 1;
    for (int k = 0; k < (shape == TieShape::kChainOfTwo ? 2 : shape == TieShape::kStack ? 3 : 5); ++k) {
      const int a = add();
      net.c.push_back({prev, a, g, false});
      prev = a;
    }
    if (shape == TieShape::kStack) second(prev, 1);
  } else if (shape == TieShape::kStar) {
    const int hub = add();
    net.c.push_back({1, hub, g, false});
    for (int k = 0; k < 9; ++k) net.c.push_back({hub, add(), g, false});
  } else {
    const int first = static_cast<int>(net.n.size());
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        const int a = add();
        if (c > 0) net.c.push_back({a - 1, a, g, false});
        if (r > 0) net.c.push_back({a - 4, a, g, false});
        if (r == 0) net.c.push_back({1, a, g, false});
      }
    }
    second(first + 12, 4);
  }
  return net;
}

// The shapes above at ties of 1e5 to 1e10 W/K on a node of C 1 J/K (steps of
// 0.1 s, RELXCA 1e-3, NLOOP 500; the star with QI 1.27 W to 290 K over 0.05 s
// steps, NLOOP 100; fixed steps, and variable ones under DTPMAX 0.5 K): the
// passes move node 1 by a part in up to 5e9 a pass, and each node without
// capacitance was settled within 1e-6 K of its balance, which the tie
// carried into node 1's balance magnified 5e4 to 5e9 times while the passes'
// bound read it as met. Chains were kept 4.3 RELXCA and stars 9.5 RELXCA off
// their exactly solved steps with exit 0; every step now ends within RELXCA
// of it without a FAILURE.
TEST_F(JointBalance, ChainsAndStarsOfNodesWithoutCapacitanceFollowTheExactlySolvedStep) {
  struct Case {
    TieShape shape;
    const char* name;
  };
  for (const Case& c : {Case{TieShape::kChainOfFive, "chain of five"}, Case{TieShape::kChainOfTwo, "chain of two"},
                        Case{TieShape::kStar, "star"}, Case{TieShape::kStack, "stack of pads"},
                        Case{TieShape::kMesh, "mesh of pads"}}) {
    const bool star = c.shape == TieShape::kStar;
    for (const double g : {1.0e5, 1.0e6, 1.0e8, 1.0e10}) {
      for (const bool variable : {false, true}) {
        const RNet net = tie_shape(c.shape, g, 1.0, star ? 1.27 : 10.0, star ? 290.0 : 300.0);
        for (void (*solution)() : {SLCRNC, SLFWBK}) {
          char label[96];
          std::snprintf(label, sizeof label, "%s %s g %g %s steps", solution == SLCRNC ? "SLCRNC" : "SLFWBK", c.name, g,
                        variable ? "variable" : "fixed");
          SCOPED_TRACE(label);
          restart();
          set_run(star ? 0.05 : 0.1, star ? 6.0 : 10.0, 1.0e-3, star ? 100 : 500);
          if (variable) {
            GLOR.DTMAX = 1.0e38;
            GLOR.DTPMAX = 0.5;
          }
          GLOR.OUTINT = 2.0;
          build(net);
          const Followed f = follow(net, solution);
          EXPECT_EQ(f.exit, -1) << printed();
          EXPECT_EQ(failure_count(), 0) << printed();
          EXPECT_LE(f.worst, 1.0e-3);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tna
