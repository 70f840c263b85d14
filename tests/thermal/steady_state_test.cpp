#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/message_boxes.h"
#include "thermal/steady_state.h"
#include "thermal/steady_state_distance.h"
#include "thermal/steady_state_matrix.h"

namespace tna {
namespace {

constexpr double kStefan = 5.670374419e-8;

class SteadyState : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOI.NLOOP = 200;
    GLOR.RELXCA = 1.0e-10;
    GLOR.DAMPT = 1.0;
    GLOR.INBALA = 1.0e38;
    GLOR.INBALR = 1.0e38;
    GLOR.STEFAN = kStefan;
    GLOR.TABS = 273.15;
  }
  void TearDown() override {
    testing::reset_run_state();
    steady_state_options() = {};
  }

  static std::string printed() { return unit_captured(kStdoutUnit); }
  static double T(const testing::NetworkBuilder& b, testing::At at) { return gar_thermalnodetemps(b.index(at)); }
};

// Five diffusion nodes in series between boundaries at 0 and 100, GL 2 on every
// link and 1 W on each node (one node per kind of heat load):
// T_i = 100 i / 6 + 0.25 i (6 - i).
TEST_F(SteadyState, SeriesChainMatchesTheAnalyticProfile) {
  testing::NetworkBuilder b;
  b.node(0, 'B', 0.0);
  b.node(6, 'B', 100.0);
  for (int i = 1; i <= 5; ++i) {
    testing::NetworkNode& n = b.node(i, 'D', 20.0);
    double* loads[] = {&n.QS, &n.QA, &n.QE, &n.QI, &n.QR};
    *loads[i - 1] = 1.0;
  }
  for (int i = 0; i < 6; ++i) b.gl(i, i + 1, 2.0);
  b.build();

  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  for (int i = 1; i <= 5; ++i) EXPECT_NEAR(T(b, i), 100.0 * i / 6.0 + 0.25 * i * (6 - i), 1e-8) << "node " << i;
  EXPECT_EQ(T(b, 0), 0.0);
  EXPECT_EQ(T(b, 6), 100.0);
  EXPECT_LT(GLOR.ENBALA, 1e-9);
  EXPECT_LT(GLOR.ENBALR, 1e-9);
  EXPECT_EQ(GLOC.MODULE.trimmed(), "SOLVFM");
  EXPECT_TRUE(GLOC.SOLVER.blank());
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// One node radiating to a boundary at absolute zero with Q = STEFAN 400^4 settles
// at 400 K; a GL 10 to a boundary at 0 with 1268.5 W more keeps it there.
TEST_F(SteadyState, RadiatingNodeSettlesAtItsRadiativeBalance) {
  for (bool with_linear : {false, true}) {
    SCOPED_TRACE(with_linear ? "with GL" : "GR only");
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0).QI = kStefan * std::pow(400.0, 4) + (with_linear ? 1268.5 : 0.0);
    b.node(2, 'B', -273.15);
    b.gr(1, 2, 1.0);
    if (with_linear) {
      b.node(3, 'B', 0.0);
      b.gl(1, 3, 10.0);
    }
    b.build();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    EXPECT_NEAR(T(b, 1), 126.85, 1e-8);
    EXPECT_LT(GLOR.ENBALR, 1e-9);
    testing::reset_run_state();
    SetUp();
  }
}

// A sink and a source whose loads nearly cancel: B1 (20) -GL 2- D2 (+3.3 W)
// -GL 1.7- D3 (-7.1 W). B1 supplies 3.8 W, so T2 = 18.1 and T3 = 18.1 -
// 7.1 / 1.7. The balance of the exact answer is a rounding residual, and so
// is the inflow plus the net load: only with the sink counted as heat leaving
// does the relative balance come out small enough to end the iteration.
TEST_F(SteadyState, NetworkWithAHeatSinkMeetsATightEnergyBalance) {
  GLOR.INBALA = 1.0e-3;
  GLOR.INBALR = 1.0e-3;
  testing::NetworkBuilder b;
  b.node(1, 'B', 20.0);
  b.node(2, 'D', 0.0).QI = 3.3;
  b.node(3, 'D', 0.0).QI = -7.1;
  b.gl(1, 2, 2.0);
  b.gl(2, 3, 1.7);
  b.build();

  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  EXPECT_LT(GLOI.LOOPCT, 10);
  EXPECT_NEAR(T(b, 2), 18.1, 1e-9);
  EXPECT_NEAR(T(b, 3), 18.1 - 7.1 / 1.7, 1e-9);
  EXPECT_LE(GLOR.ENBALA, 1.0e-3);
  EXPECT_LE(GLOR.ENBALR, 1.0e-3);
  EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
}

// Without heat loads every flow at the steady state is a rounding residual,
// which must not be measured against itself: two nodes at 100 and 200 joined
// to each other and to a boundary at 300 (GL, or GR), and a chain between
// two boundaries at 20 whose heaters are off, each meet INBALR = 1e-3.
TEST_F(SteadyState, NetworkWithoutLoadsMeetsATightEnergyBalance) {
  enum Kind { kLinear, kRadiative, kHeatersOff };
  for (const Kind kind : {kLinear, kRadiative, kHeatersOff}) {
    SCOPED_TRACE(kind == kLinear ? "GL" : kind == kRadiative ? "GR" : "heaters off");
    GLOR.TABS = 0.0;
    GLOR.RELXCA = 1.0e-6;
    GLOR.INBALA = 1.0e-3;
    GLOR.INBALR = 1.0e-3;
    GLOI.NLOOP = 100;
    testing::NetworkBuilder b;
    double expected = 300.0;
    if (kind == kHeatersOff) {
      expected = 20.0;
      b.node(0, 'B', 20.0);
      b.node(6, 'B', 20.0);
      for (int i = 1; i <= 5; ++i) b.node(i, 'D', 20.0 + 10.0 * i);
      for (int i = 0; i < 6; ++i) b.gl(i, i + 1, 2.0);
    } else {
      b.node(1, 'D', 100.0);
      b.node(2, 'D', 200.0);
      b.node(3, 'B', 300.0);
      const auto join = [&](int i, int j) { kind == kLinear ? b.gl(i, j, 1.0) : b.gr(i, j, 1.0); };
      join(1, 2);
      join(1, 3);
      join(2, 3);
    }
    b.build();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    // Radiation between the two solved nodes enters the right side only:
    // the GR network converges linearly, in about 30 iterations.
    EXPECT_LT(GLOI.LOOPCT, kind == kRadiative ? 50 : 20);
    for (int i : kind == kHeatersOff ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1, 2}) {
      EXPECT_NEAR(T(b, i), expected, 1e-9) << "node " << i;
    }
    EXPECT_LE(GLOR.ENBALA, 1.0e-9);
    EXPECT_EQ(GLOR.ENBALR, 0.0);
    testing::reset_run_state();
    SetUp();
  }
}

// A node joined by radiation alone, starting at absolute zero where the
// Newton slope 4 STEFAN GR T^3 of its flow vanishes: it is no unconnected
// node, and it reaches its balance without a WARNING. From 0 K with TABS 0
// or -273.15 with TABS 273.15 towards a boundary at 300 K; with 20 W on it
// towards space at absolute zero too (its own balance, (20 / STEFAN)^(1/4));
// and behind a second such node, which warms first.
TEST_F(SteadyState, RadiationOnlyNodeAtAbsoluteZeroReachesItsBalance) {
  enum Kind { kKelvin, kCelsius, kLoadedTowardsSpace, kBehindAnother };
  for (const Kind kind : {kKelvin, kCelsius, kLoadedTowardsSpace, kBehindAnother}) {
    SCOPED_TRACE(static_cast<int>(kind));
    const double tabs = kind == kKelvin ? 0.0 : 273.15;
    GLOR.TABS = tabs;
    GLOR.INBALA = 1.0e-3;
    GLOR.INBALR = 1.0e-3;
    testing::NetworkBuilder b;
    b.node(1, 'D', -tabs).QI = kind == kLoadedTowardsSpace ? 20.0 : 0.0;
    double expected = 300.0;
    if (kind == kLoadedTowardsSpace) {
      b.node(2, 'B', -tabs);
      expected = std::pow(20.0 / kStefan, 0.25);
    } else {
      b.node(2, 'B', 300.0 - tabs);
    }
    if (kind == kBehindAnother) {
      b.node(3, 'D', -tabs);
      b.gr(1, 3, 1.0);
      b.gr(3, 2, 1.0);
    } else {
      b.gr(1, 2, 1.0);
    }
    b.build();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    EXPECT_NEAR(T(b, 1) + tabs, expected, 1e-8);
    if (kind == kBehindAnother) {
      EXPECT_NEAR(T(b, 3) + tabs, expected, 1e-8);
    }
    EXPECT_LE(GLOR.ENBALR, 1.0e-3);
    testing::reset_run_state();
    SetUp();
  }
}

// The exact steady state of a network of D nodes 1..nd and B nodes above, TABS
// 0, by Newton's method in long double from `start`: the residual of each D
// node Q + sum G (Tj - Ti) + sum STEFAN R (Tj^4 - Ti^4), its Jacobian solved by
// elimination with partial pivoting.
struct SmallNetwork {
  int nd = 0;
  std::vector<long double> T, Q;
  struct Link {
    int a, b;
    long double value;
    bool radiative;
  };
  std::vector<Link> links;

  std::vector<long double> solved(std::vector<long double> t) const {
    const long double s = kStefan;
    for (int iteration = 0; iteration < 100; ++iteration) {
      std::vector<std::vector<long double>> J(nd, std::vector<long double>(nd + 1, 0.0L));
      for (int i = 0; i < nd; ++i) J[i][nd] = -Q[i];
      for (const Link& l : links) {
        const long double f = l.radiative ? s * l.value * (std::pow(t[l.a], 4) - std::pow(t[l.b], 4))
                                          : l.value * (t[l.a] - t[l.b]);
        const long double da = l.radiative ? 4 * s * l.value * std::pow(t[l.a], 3) : l.value;
        const long double db = l.radiative ? 4 * s * l.value * std::pow(t[l.b], 3) : l.value;
        if (l.a < nd) {
          J[l.a][nd] += f;
          J[l.a][l.a] += da;
          if (l.b < nd) J[l.a][l.b] -= db;
        }
        if (l.b < nd) {
          J[l.b][nd] -= f;
          J[l.b][l.b] += db;
          if (l.a < nd) J[l.b][l.a] -= da;
        }
      }
      for (int c = 0; c < nd; ++c) {
        int pivot = c;
        for (int r = c + 1; r < nd; ++r) {
          if (std::fabs(J[r][c]) > std::fabs(J[pivot][c])) pivot = r;
        }
        std::swap(J[c], J[pivot]);
        for (int r = c + 1; r < nd; ++r) {
          const long double m = J[r][c] / J[c][c];
          for (int k = c; k <= nd; ++k) J[r][k] -= m * J[c][k];
        }
      }
      for (int r = nd - 1; r >= 0; --r) {
        long double x = J[r][nd];
        for (int k = r + 1; k < nd; ++k) x -= J[r][k] * J[k][nd];
        J[r][nd] = x / J[r][r];
        t[r] -= J[r][nd];
      }
    }
    return t;
  }
};

// Each link of net as a GR or GL of the builder (nodes numbered from 1).
void add_links(testing::NetworkBuilder& b, const SmallNetwork& net) {
  for (const SmallNetwork::Link& l : net.links) {
    if (l.radiative) {
      b.gr(l.a + 1, l.b + 1, static_cast<double>(l.value));
    } else {
      b.gl(l.a + 1, l.b + 1, static_cast<double>(l.value));
    }
  }
}

// Random networks of 2 to 6 D nodes and 1 or 2 boundaries joined by GL and GR
// (conductances and temperature ratios over decades), solved with DAMPT 1,
// 0.5 and 0.1 and RELXCA 1e-3: every run either ends within RELXCA of the
// exact steady state or says it did not converge.
TEST_F(SteadyState, RandomNetworksEndWithinTheCriterionOfTheirSolutionOrSaySo) {
  std::uint64_t seed = 12345;
  const auto uniform = [&seed] {
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(seed >> 11) / 9007199254740992.0;
  };
  int failures = 0, runs = 0;
  for (int network = 0; network < 40; ++network) {
    SmallNetwork net;
    net.nd = 2 + static_cast<int>(uniform() * 5);
    const int nb = 1 + static_cast<int>(uniform() * 2);
    for (int i = 0; i < net.nd + nb; ++i) {
      net.T.push_back(i < net.nd ? 300.0L : 3.0L + 400.0L * uniform());
      net.Q.push_back(i < net.nd && uniform() < 0.6 ? std::pow(10.0, 3.0 * uniform()) : 0.0);
    }
    const auto link = [&](int a, int b) {
      const bool radiative = uniform() < 0.6;
      const double value = radiative ? std::pow(10.0, -2.0 + 3.0 * uniform()) : std::pow(10.0, -2.0 + 4.0 * uniform());
      net.links.push_back({std::min(a, b), std::max(a, b), value, radiative});
    };
    for (int i = 1; i < net.nd; ++i) link(static_cast<int>(uniform() * i), i);
    for (int k = 0; k < nb; ++k) link(static_cast<int>(uniform() * net.nd), net.nd + k);
    for (int k = 0; k < net.nd; ++k) {
      const int a = static_cast<int>(uniform() * net.nd), b = static_cast<int>(uniform() * (net.nd + nb));
      if (a != b) link(a, b);
    }
    for (const double damping : {1.0, 0.5, 0.1}) {
      SCOPED_TRACE("network " + std::to_string(network) + ", DAMPT " + std::to_string(damping));
      GLOR.TABS = 0.0;
      GLOR.DAMPT = damping;
      GLOR.RELXCA = 1.0e-3;
      GLOI.NLOOP = 2000;
      testing::NetworkBuilder b;
      for (int i = 0; i < net.nd + nb; ++i) {
        b.node(i + 1, i < net.nd ? 'D' : 'B', static_cast<double>(net.T[i])).QI = static_cast<double>(net.Q[i]);
      }
      add_links(b, net);
      b.build();
      const int code = testing::exit_code_of(SOLVFM);
      ++runs;
      if (code == -1 && testing::boxes_in(printed()).empty()) {
        // Newton's method from the run's answer finds the steady state near it.
        std::vector<long double> start(net.T);
        for (int i = 0; i < net.nd; ++i) start[i] = T(b, i + 1);
        const std::vector<long double> exact = net.solved(start);
        for (int i = 0; i < net.nd; ++i) {
          EXPECT_NEAR(T(b, i + 1), static_cast<double>(exact[i]), 1.0e-3) << "node " << i + 1;
        }
      } else {
        ++failures;
        EXPECT_NE(printed().find("SOLVFM: Solution failed to converge"), std::string::npos) << printed();
      }
      testing::reset_run_state();
      SetUp();
    }
  }
  EXPECT_LT(failures, runs / 10) << "runs that did not converge";
}

// D2 (QI q) -GL 1e-3- D1 -GL 1e9- B (300 K), TABS 0, INBALR 1e-4: one unit in
// the last place of T1 moves the balance by 5.7e-4 of q = 0.1 W, so no
// double state meets INBALR; the state within what its temperatures can
// express is met, whichever way T1's last bit falls (q 0.1 and 0.14), from
// 300 K and from 0 K, and ENBALR is the value the state gives.
TEST_F(SteadyState, TiedPairMeetsTheBalanceItsTemperaturesCanExpress) {
  for (const double q : {0.1, 0.14}) {
    for (const double start : {300.0, 0.0}) {
      SCOPED_TRACE("QI " + std::to_string(q) + " from " + std::to_string(start));
      GLOR.TABS = 0.0;
      GLOR.RELXCA = 0.01;
      GLOR.INBALR = 1.0e-4;
      GLOI.NLOOP = 3000;
      testing::NetworkBuilder b;
      b.node(1, 'D', start);
      b.node(2, 'D', start).QI = q;
      b.node(3, 'B', 300.0);
      b.gl(2, 1, 1.0e-3);
      b.gl(1, 3, 1.0e9);
      b.build();
      EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      EXPECT_LT(GLOI.LOOPCT, 20);
      EXPECT_NEAR(T(b, 1), 300.0 + q / 1.0e9, 1.0e-12);
      EXPECT_NEAR(T(b, 2), 300.0 + q / 1.0e9 + q / 1.0e-3, 1.0e-9);
      const double outflow = 1.0e9 * (T(b, 1) - 300.0);
      EXPECT_EQ(GLOR.ENBALA, std::fabs(q - outflow));
      EXPECT_DOUBLE_EQ(GLOR.ENBALR, GLOR.ENBALA / std::max(outflow, q));
      testing::reset_run_state();
      SetUp();
    }
  }
}

// A node tied by GL 1e10 to 1e12 to a boundary at 300 K, a second one of
// 100 W behind it by GL 1: under DAMPT 0.5 and 0.1 a damped correction of a
// few units in the last place rounds to no change, and the state would stay
// short of its balance; it ends at the exact state without a FAILURE.
TEST_F(SteadyState, DampedIterationReachesANodeTiedByAVeryLargeConductor) {
  for (const double tie : {1.0e10, 1.0e11, 1.0e12}) {
    for (const double damping : {0.5, 0.1}) {
      SCOPED_TRACE("GL " + std::to_string(tie) + ", DAMPT " + std::to_string(damping));
      GLOR.TABS = 0.0;
      GLOR.RELXCA = 0.01;
      GLOR.DAMPT = damping;
      GLOR.INBALA = 1.0e-3;
      GLOR.INBALR = 1.0e-4;
      GLOI.NLOOP = 3000;
      testing::NetworkBuilder b;
      b.node(1, 'D', 300.0);
      b.node(2, 'D', 300.0).QI = 100.0;
      b.node(3, 'B', 300.0);
      b.gl(2, 1, 1.0);
      b.gl(1, 3, tie);
      b.build();
      EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      EXPECT_LT(GLOI.LOOPCT, 200);
      EXPECT_NEAR(T(b, 1), 300.0 + 100.0 / tie, 1.0e-12);
      EXPECT_NEAR(T(b, 2), 400.0 + 100.0 / tie, 1.0e-9);
      testing::reset_run_state();
      SetUp();
    }
  }
}

// A network whose steady state lies below absolute zero has none a model
// can have: a load of -100 W drawn through GL 0.1 from a boundary at 300 K
// (the linear balance -700 K), and -1000 W drawn by GR 1 from it (at most
// 459 W reach a node at 0 K), each from 300 K and TABS 0 or 273.15: the run
// stops naming the node. A load of -10 W through GL 1 balances at 290 K.
TEST_F(SteadyState, NoSteadyStateAboveAbsoluteZeroStopsNamingTheNode) {
  for (const double tabs : {0.0, 273.15}) {
    for (const int kind : {0, 1, 2}) {
      SCOPED_TRACE("TABS " + std::to_string(tabs) + ", case " + std::to_string(kind));
      GLOR.TABS = tabs;
      GLOR.RELXCA = 1.0e-6;
      GLOI.NLOOP = 500;
      testing::NetworkBuilder b;
      b.node(7, 'D', 300.0 - tabs).QI = kind == 0 ? -100.0 : kind == 1 ? -1000.0 : -10.0;
      b.node(8, 'B', 300.0 - tabs);
      if (kind == 1) {
        b.gr(7, 8, 1.0);
      } else {
        b.gl(7, 8, kind == 0 ? 0.1 : 1.0);
      }
      b.build();
      if (kind == 2) {
        EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
        EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
        EXPECT_NEAR(T(b, 7) + tabs, 290.0, 1.0e-9);
      } else {
        EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
        testing::expect_one_box(printed(),
                                "SOLVFM: No steady state above absolute zero@The balance of the network keeps a "
                                "temperature below absolute zero (T + TABS < 0); check the heat loads and conductors "
                                "of node         7 of submodel MAIN",
                                "FATAL ERROR", "(S3slve,   5)");
        EXPECT_GE(T(b, 7) + tabs, 0.0);
        EXPECT_LT(GLOI.LOOPCT, 60);
      }
      testing::reset_run_state();
      SetUp();
    }
  }
}

// The exact steady state of a network of D nodes 0..nd-1 and B nodes after
// them, TABS 0: Newton's method in long double from every node at the
// warmest boundary, each step limited to 100 K, the residual of each D node
// Q + sum G (Tj - Ti) + sum STEFAN R (Tj^4 - Ti^4), its Jacobian solved by
// elimination with partial pivoting. Returns an empty vector where it does
// not settle, or settles below absolute zero.
std::vector<long double> exact_steady_state(const SmallNetwork& net) {
  const int nd = net.nd;
  const long double s = kStefan;
  std::vector<long double> t(net.T);
  long double warmest = 0.0L;
  for (std::size_t i = nd; i < t.size(); ++i) warmest = std::max(warmest, t[i]);
  for (int i = 0; i < nd; ++i) t[i] = warmest;
  for (int iteration = 0; iteration < 2000; ++iteration) {
    std::vector<std::vector<long double>> J(nd, std::vector<long double>(nd + 1, 0.0L));
    for (int i = 0; i < nd; ++i) J[i][nd] = net.Q[i];
    for (const SmallNetwork::Link& l : net.links) {
      const long double ta = t[l.a], tb = t[l.b];
      const long double f = l.radiative ? s * l.value * (tb - ta) * (ta + tb) * (ta * ta + tb * tb) : l.value * (tb - ta);
      const long double da = l.radiative ? 4 * s * l.value * ta * ta * ta : l.value;
      const long double db = l.radiative ? 4 * s * l.value * tb * tb * tb : l.value;
      if (l.a < nd) {
        J[l.a][nd] += f;
        J[l.a][l.a] += da;
        if (l.b < nd) J[l.a][l.b] -= db;
      }
      if (l.b < nd) {
        J[l.b][nd] -= f;
        J[l.b][l.b] += db;
        if (l.a < nd) J[l.b][l.a] -= da;
      }
    }
    for (int c = 0; c < nd; ++c) {
      int pivot = c;
      for (int r = c + 1; r < nd; ++r) {
        if (std::fabs(J[r][c]) > std::fabs(J[pivot][c])) pivot = r;
      }
      std::swap(J[c], J[pivot]);
      if (J[c][c] == 0.0L) return {};
      for (int r = c + 1; r < nd; ++r) {
        const long double m = J[r][c] / J[c][c];
        if (m == 0.0L) continue;
        for (int k = c; k <= nd; ++k) J[r][k] -= m * J[c][k];
      }
    }
    long double largest = 0.0L, step_limit = 1.0L;
    std::vector<long double> step(nd);
    for (int r = nd - 1; r >= 0; --r) {
      long double x = J[r][nd];
      for (int k = r + 1; k < nd; ++k) x -= J[r][k] * step[k];
      step[r] = x / J[r][r];
      largest = std::max(largest, std::fabs(step[r]));
    }
    if (largest > 100.0L) step_limit = 100.0L / largest;
    for (int i = 0; i < nd; ++i) t[i] = std::max(t[i] + step_limit * step[i], 0.5L * t[i]);
    if (largest <= 1.0e-16L * warmest) {
      for (int i = 0; i < nd; ++i) {
        if (!(t[i] > 0.0L)) return {};
      }
      return t;
    }
  }
  return {};
}

// Random networks of 10 to 30 D nodes (a few of them arithmetic) grown as a
// tree from a boundary at 200 to 400 K by GL from 1e-3 to 1e9 or GR, with
// ties of GL 1e9 to 1e12, radiation among them and to space at 3 K, loads
// from 0 to 100 W and some of -0.5 W: every run from 0, 300 and 1000 K, with
// RELXCA 1e-6, 1e-2 or 1e-12 and DAMPT 1 or 0.1, either ends within RELXCA of
// the exact steady state or says it did not converge (at 1e-12 the states
// are as near as rounding lets Newton's method come, and nearly all of them
// within RELXCA: they are not held to the NLOOP FAILURE). The last seeds are
// enclosures: radiators tied by GL 1e4 to 2.4e7 and joined by GL 0.6 to 1 to
// a boundary at 300 K, surfaces radiating to them and to each other.
TEST_F(SteadyState, RandomTiedNetworksEndWithinTheCriterionOfTheirSolution) {
  int runs = 0, unconverged = 0;
  for (const std::uint64_t seed : {3u, 11u, 19u, 27u, 41u, 58u, 66u, 74u, 91u, 105u, 2001u, 2002u, 2003u}) {
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    const auto uniform = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < 5; ++k) uniform();
    SmallNetwork net;
    std::vector<bool> arithmetic;
    const auto link = [&](int a, int b, double value, bool radiative) {
      net.links.push_back({std::min(a, b), std::max(a, b), value, radiative});
    };
    if (seed < 2000) {
      net.nd = 10 + static_cast<int>(uniform() * 21);
      const int boundary = net.nd, space = net.nd + 1;
      for (int i = 0; i < net.nd; ++i) {
        net.T.push_back(0.0L);
        const double u = uniform();
        net.Q.push_back(u < 0.4 ? 100.0 * uniform() : u < 0.5 ? -0.5 : 0.0);
        arithmetic.push_back(uniform() < 0.2);
      }
      net.T.push_back(200.0L + 200.0L * uniform());
      net.T.push_back(3.0L);
      for (int i = 0; i < net.nd; ++i) {
        const int parent = i == 0 ? boundary : static_cast<int>(uniform() * i);
        const double u = uniform();
        if (u < 0.15) {
          link(i, parent, std::pow(10.0, 9.0 + 3.0 * uniform()), false);
        } else if (u < 0.35) {
          link(i, parent, std::pow(10.0, -2.0 + 2.0 * uniform()), true);
        } else {
          link(i, parent, std::pow(10.0, -3.0 + 12.0 * uniform()), false);
        }
        if (uniform() < 0.4) link(i, space, std::pow(10.0, -2.0 + 1.5 * uniform()), true);
      }
      link(0, space, 0.1, true);
      for (int k = 0; k < net.nd / 3; ++k) {
        const int a = static_cast<int>(uniform() * net.nd), b = static_cast<int>(uniform() * net.nd);
        if (a != b) link(a, b, std::pow(10.0, -2.0 + 2.0 * uniform()), true);
      }
    } else {
      const int radiators = 3 + static_cast<int>(uniform() * 4), surfaces = 4 + static_cast<int>(uniform() * 6);
      net.nd = radiators + surfaces;
      for (int i = 0; i < net.nd; ++i) {
        net.T.push_back(0.0L);
        net.Q.push_back(i >= radiators && uniform() < 0.5 ? 20.0 * uniform() : 0.0);
        arithmetic.push_back(i >= radiators);
      }
      net.T.push_back(300.0L);
      for (int i = 0; i + 1 < radiators; ++i) link(i, i + 1, std::pow(10.0, 4.0 + 3.38 * uniform()), false);
      for (int i = 0; i < radiators; ++i) link(i, net.nd, 0.6 + 0.4 * uniform(), false);
      for (int i = radiators; i < net.nd; ++i) {
        for (int r = 0; r < radiators; ++r) link(i, r, 0.1 + uniform(), true);
        for (int j = i + 1; j < net.nd; ++j) {
          if (uniform() < 0.5) link(i, j, 0.5 * uniform(), true);
        }
      }
    }
    const std::vector<long double> exact = exact_steady_state(net);
    ASSERT_FALSE(exact.empty()) << "seed " << seed;
    for (const double start : {0.0, 300.0, 1000.0}) {
      for (const double relxca : {1.0e-6, 1.0e-2, 1.0e-12}) {
        for (const double damping : {1.0, 0.1}) {
          SCOPED_TRACE("seed " + std::to_string(seed) + " from " + std::to_string(start) + " RELXCA " +
                       std::to_string(relxca) + " DAMPT " + std::to_string(damping));
          GLOR.TABS = 0.0;
          GLOR.DAMPT = damping;
          GLOR.RELXCA = relxca;
          GLOR.INBALR = 1.0e-4;
          GLOI.NLOOP = 1000;
          testing::NetworkBuilder b;
          for (std::size_t i = 0; i < net.T.size(); ++i) {
            const bool solved = static_cast<int>(i) < net.nd;
            testing::NetworkNode& node = b.node(static_cast<int>(i) + 1, solved ? 'D' : 'B',
                                                solved ? start : static_cast<double>(net.T[i]),
                                                solved && !arithmetic[i] ? 100.0 : 0.0);
            if (solved) node.QI = static_cast<double>(net.Q[i]);
          }
          add_links(b, net);
          b.build();
          EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
          ++runs;
          const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
          if (boxes.empty()) {
            double worst = 0.0;
            for (int i = 0; i < net.nd; ++i) {
              worst = std::max(worst, std::fabs(T(b, i + 1) - static_cast<double>(exact[i])));
            }
            EXPECT_LE(worst, relxca) << "loops " << GLOI.LOOPCT;

          } else {
            ++unconverged;
            ASSERT_EQ(boxes.size(), 1u) << printed();
            EXPECT_TRUE(boxes[0].shows("SOLVFM: Solution failed to converge")) << printed();
          }
          testing::reset_run_state();
          SetUp();
        }
      }
    }
  }
  EXPECT_LT(unconverged, runs / 20) << "runs that did not converge";
}

// A cluster of 12 D nodes at about 10,000 K that radiate to each other
// (GR 0.009 to 0.77) and are held to a boundary at 333.62 K by conductors
// of 0.007 to 0.18 W/K only (the hot part of random network seed 35905,
// loads and weak conductors scaled): radiation between two D nodes is
// coupled by the smaller slope of the pair, so that the iterations close in
// on the cluster's temperature by a few percent each. Its loads and its weak
// conductors (those below 1 W/K) scaled, every D node from `start`.
SmallNetwork hot_cluster(double loads, double weak, double start) {
  struct Link {
    int a, b;
    double value;
    bool radiative;
  };
  // D nodes 0 to 11, the boundary 12.
  const std::vector<Link> links = {
      {12, 0, 0.0786519422309249, false}, {12, 1, 0.08116847830623983, false}, {1, 2, 0.767297742712076, true},
      {3, 4, 3.2596240953439666, false},  {3, 5, 60004.99584756004, false},    {6, 7, 0.007264716355865882, false},
      {5, 8, 0.6091097233781194, true},   {8, 9, 0.028353435837589296, true},  {12, 7, 8.895085499725068, false},
      {0, 6, 0.17861681193201373, false}, {6, 9, 0.09933711762728008, true},   {4, 10, 2.0375365321529504, false},
      {6, 11, 0.11633210010405585, true}, {2, 3, 0.009345105351551423, true}};
  SmallNetwork net;
  net.nd = 12;
  net.T.assign(12, start);
  net.Q.assign(12, 0.0L);
  net.Q[1] = 0.48357726960154934 * loads;
  net.Q[10] = 20.644245669337653 * loads;
  net.Q[11] = 3012.5130510156305 * loads;
  net.T.push_back(333.62071382652061L);
  for (const Link& l : links) {
    net.links.push_back({l.a, l.b, !l.radiative && l.value < 1.0 ? l.value * weak : l.value, l.radiative});
  }
  return net;
}

// The iterations' last corrections misjudged the cluster's distance after
// an extrapolation (up to 3.4 RELXCA off the exact steady state, without a
// message). Every run ends within RELXCA of the exact steady state, or with
// the NLOOP FAILURE where it is further off.
TEST_F(SteadyState, HotClusterHeldByWeakConductorsEndsWithinTheCriterionOrSaysSo) {
  for (const double loads : {0.3, 1.0, 3.0}) {
    for (const double weak : {0.5, 1.0, 2.0}) {
      for (const double relxca : {1.0e-4, 1.0e-5}) {
        for (const double start : {0.0, 1000.0}) {
          SCOPED_TRACE("loads x " + std::to_string(loads) + ", weak conductors x " + std::to_string(weak) +
                       ", RELXCA " + std::to_string(relxca) + ", from " + std::to_string(start) + " K");
          const SmallNetwork net = hot_cluster(loads, weak, start);
          const std::vector<long double> exact = exact_steady_state(net);
          ASSERT_FALSE(exact.empty());
          GLOR.TABS = 0.0;
          GLOR.RELXCA = relxca;
          GLOI.NLOOP = 500;
          testing::NetworkBuilder b;
          for (std::size_t i = 0; i < net.T.size(); ++i) {
            const bool solved = i < 12;
            b.node(static_cast<int>(i) + 1, solved ? 'D' : 'B', static_cast<double>(net.T[i])).QI =
                solved ? static_cast<double>(net.Q[i]) : 0.0;
          }
          add_links(b, net);
          b.build();
          EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
          double worst = 0.0;
          for (int i = 0; i < 12; ++i) worst = std::max(worst, std::fabs(T(b, i + 1) - static_cast<double>(exact[i])));
          const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
          if (boxes.empty()) {
            EXPECT_LE(worst, relxca) << "loops " << GLOI.LOOPCT;
          } else {
            ASSERT_EQ(boxes.size(), 1u) << printed();
            EXPECT_TRUE(boxes[0].shows("SOLVFM: Solution failed to converge")) << printed();
            EXPECT_GT(worst, relxca);
          }
          testing::reset_run_state();
          SetUp();
        }
      }
    }
  }
}

// 6 x 6 D nodes joined to their neighbours by GL 1 W/K and GR 0.01 m^2, each
// with `load` W and radiating GR 0.01 to a 3 K sink, the first column GL 0.5
// W/K to a boundary at 293 K (the bench's radiating grid, small).
SmallNetwork radiating_grid(double load) {
  constexpr int kSide = 6;
  SmallNetwork net;
  net.nd = kSide * kSide;
  net.T.assign(net.nd, 300.0L);
  net.Q.assign(net.nd, load);
  const int edge = net.nd, sink = net.nd + 1;
  net.T.push_back(293.0L);
  net.T.push_back(3.0L);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const int i = y * kSide + x;
      for (const int j : {x + 1 < kSide ? i + 1 : -1, y + 1 < kSide ? i + kSide : -1}) {
        if (j < 0) continue;
        net.links.push_back({i, j, 1.0L, false});
        net.links.push_back({i, j, 0.01L, true});
      }
      net.links.push_back({i, sink, 0.01L, true});
      if (x == 0) net.links.push_back({i, edge, 0.5L, false});
    }
  }
  return net;
}

// The bound of a state's distance from the steady state, from the factor of
// the iterations' system (radiation between D nodes coupled by the smaller
// slope of each pair) assembled at that state or at one twice as far off,
// holds the exact distance. The states lie on the way to the steady state
// (those of the loads a part off). On the radiating grid the bound is found
// within a few times the distance, so that Newton's method need not judge
// such a state; on the hot cluster, whose iterations close in by a few
// percent each, none may be found, but one that is holds the distance.
TEST_F(SteadyState, DistanceBoundHoldsTheExactDistanceFromTheSteadyState) {
  struct Case {
    const char* name;
    SmallNetwork net;
    bool found;
  };
  const Case cases[] = {{"radiating grid", radiating_grid(10.0), true},
                        {"hot cluster", hot_cluster(1.0, 1.0, 1000.0), false}};
  for (const Case& c : cases) {
    const std::vector<long double> exact = exact_steady_state(c.net);
    ASSERT_FALSE(exact.empty()) << c.name;
    const auto loads_off = [&](double part) {
      SmallNetwork off = c.net;
      for (long double& q : off.Q) q *= 1.0L + part;
      return exact_steady_state(off);
    };
    for (const double part : {1.0e-3, 1.0e-6}) {
      const std::vector<long double> state = loads_off(part);
      for (const double factor_part : {part, 2.0 * part}) {
        SCOPED_TRACE(std::string(c.name) + ", loads " + std::to_string(part) + " off, factor at " +
                     std::to_string(factor_part));
        const std::vector<long double> factor_state = loads_off(factor_part);
        GLOR.TABS = 0.0;
        testing::NetworkBuilder b;
        for (std::size_t i = 0; i < c.net.T.size(); ++i) {
          const bool solved = static_cast<int>(i) < c.net.nd;
          b.node(static_cast<int>(i) + 1, solved ? 'D' : 'B', static_cast<double>(state[i])).QI =
              solved ? static_cast<double>(c.net.Q[i]) : 0.0;
        }
        add_links(b, c.net);
        b.build();
        const ThermalNetwork net = thermal_network();
        SteadyStateWork work(net, {});
        const StatusMasks masks = work.masks.view();
        SLOGST(net, masks);
        Array1<double> Ta(net.N);
        for (std::size_t i = 0; i < c.net.T.size(); ++i) {
          Ta(b.index(static_cast<int>(i) + 1)) = static_cast<double>(factor_state[i]);
        }
        std::copy(Ta.data(), Ta.data() + net.N, work.factored_at.data());
        long double distance = 0.0L;
        for (int i = 0; i < c.net.nd; ++i) distance = std::max(distance, std::fabs(T(b, i + 1) - exact[i]));
        // From the sparse factor and from the profile store's alike.
        using Factor = SteadyStateWork::Factor;
        for (const Factor factor : {Factor::sparse, Factor::profile}) {
          const bool sparse = factor == Factor::sparse;
          SCOPED_TRACE(sparse ? "sparse factor" : "profile factor");
          if (sparse) {
            assemble_sparse(net, masks, work.layout, *work.sparse_layout, kStefan, Ta.all(), 0.0,
                            work.sparse->values(), work.x.all());
            ASSERT_TRUE(work.sparse->factorise());
          } else {
            ASSERT_EQ(S3COND(net, masks, work.layout, kStefan, Ta.all(), 0.0, work.profile(), work.x.all()), 0);
            ASSERT_EQ(S3SFCT(work.layout, net.N, work.profile()), 0);
          }
          work.factor = factor;
          // The bound sought within twice the distance, as SOLVFM seeks it
          // within RELXCA of a state judged within it.
          const double bound = steady_state_distance_bound(net, work, masks, gar_thermalnodetemps.all(), 0.0, kStefan,
                                                           2.0 * static_cast<double>(distance));
          if (c.found) {
            EXPECT_LE(bound, 10.0 * static_cast<double>(distance));
          }
          if (std::isfinite(bound)) {
            EXPECT_GE(bound, static_cast<double>(distance));
          }
        }
        testing::reset_run_state();
        SetUp();
      }
    }
  }
}

// Starting 120 degrees off with DAMPT 1: changes 50, 50, 20, then 0 ends it in
// the fourth iteration; a boundary keeps its exact value throughout.
TEST_F(SteadyState, ChangesAreCappedAtFiftyDegreesAndBoundariesKeepTheirValue) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 120.1);
  b.node(2, 'B', 0.1);
  b.gl(1, 2, 1.0);
  b.build();
  std::vector<double> changes;
  std::string blocks;
  testing::test_blocks().variables1 = [&] {
    blocks += '1';
    changes.push_back(GLOR.RELXCC);
    EXPECT_EQ(GLOC.SOLVER.trimmed(), "SSTH");
  };
  testing::test_blocks().variables2 = [&] { blocks += '2'; };
  testing::test_blocks().outputs = [&] { blocks += 'O'; };
  GLOR.RELXCC = -1.0;

  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  EXPECT_EQ(GLOI.LOOPCT, 4);
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_DOUBLE_EQ(changes[1], 50.0);
  EXPECT_DOUBLE_EQ(changes[2], 50.0);
  EXPECT_NEAR(changes[3], 20.0, 1e-9);
  EXPECT_NEAR(changes[4], 0.0, 1e-9);
  EXPECT_EQ(blocks, "1111112O");  // four iterations, the balance check, then the final blocks
  EXPECT_EQ(T(b, 2), 0.1);        // (0.1 + 273.15) - 273.15 would not be 0.1
  EXPECT_NEAR(T(b, 1), 0.1, 1e-9);
  EXPECT_EQ(GLOI.NRLXCC, 1);
}

// The capped run above reaches its solution in its third iteration: with
// NLOOP 3 the state that iteration leaves is judged by its own correction
// (0) and the run ends converged without a FAILURE, the state unmoved; with
// NLOOP 2 it ends 20 degrees short, and the FAILURE says so.
TEST_F(SteadyState, StateLeftByTheLastIterationIsJudgedByItsOwnCorrection) {
  for (const std::int32_t nloop : {2, 3}) {
    SCOPED_TRACE(nloop);
    testing::NetworkBuilder b;
    b.node(1, 'D', 120.1);
    b.node(2, 'B', 0.1);
    b.gl(1, 2, 1.0);
    b.build();
    GLOI.NLOOP = nloop;
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    EXPECT_EQ(GLOI.LOOPCT, nloop);
    if (nloop == 3) {
      EXPECT_NEAR(T(b, 1), 0.1, 1e-12);
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
    } else {
      EXPECT_NEAR(T(b, 1), 20.1, 1e-12);
      testing::expect_one_box(printed(), "SOLVFM: Solution failed to converge@NLOOP count exceeded", "FAILURE",
                              "(S3slve,   4)");
    }
    testing::reset_run_state();
    SetUp();
  }
}

// Two nodes tied by a conductor, joined to a 0 K boundary only by radiation,
// beside a node held at 400 or 20,000 K. Near 0 K the pair's slope to the
// boundary is too small a pivot beside a large tie, and the system is solved
// with radiation's slopes lifted to the warmest temperature or held, where
// the pair barely moves while its last corrections are within rounding: a
// pair tied by GL 1.5e6 ended at 0.0048 K, 4.8 RELXCA off, without a
// message (random network seed 35046 stood 16 RELXCA off). Its steady state
// is 0 K: the run ends there within RELXCA, or says it did not converge
// where it is not.
TEST_F(SteadyState, PairCoolingByRadiationAloneEndsAtAbsoluteZeroOrSaysSo) {
  for (const double tie : {56.0, 1.0e4, 1.5e6, 1.0e8}) {
    for (const double gr : {1.0e-3, 0.6}) {
      for (const double start : {1000.0, 300.0}) {
        for (const double relxca : {1.0e-3, 1.0e-4}) {
          for (const double hot : {400.0, 20000.0}) {
            SCOPED_TRACE("tie " + std::to_string(tie) + ", GR " + std::to_string(gr) + ", from " +
                         std::to_string(start) + " K, RELXCA " + std::to_string(relxca) + ", beside " +
                         std::to_string(hot) + " K");
            GLOR.TABS = 0.0;
            GLOR.RELXCA = relxca;
            GLOI.NLOOP = 500;
            testing::NetworkBuilder b;
            b.node(1, 'D', start);
            b.node(2, 'D', start);
            b.node(3, 'D', hot);
            b.node(4, 'B', 0.0);
            b.node(5, 'B', hot);
            b.gr(1, 4, gr);
            b.gl(1, 2, tie);
            b.gl(3, 5, 1.0);
            b.build();
            EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
            const std::string out = printed();
            const double pair = std::max(T(b, 1), T(b, 2));
            if (out.find("NLOOP count exceeded") == std::string::npos) {
              EXPECT_TRUE(testing::boxes_in(out).empty()) << out;
              EXPECT_LE(pair, relxca);
            } else {
              EXPECT_GT(pair, relxca);
            }
            EXPECT_NEAR(T(b, 3), hot, 1.0e-9);
            testing::reset_run_state();
            SetUp();
          }
        }
      }
    }
  }
}

// A 4 x 4 grid of diffusion nodes with a boundary ring: every node balances
// its load against its linear conductors.
TEST_F(SteadyState, GridNodesEachMeetTheirHeatBalance) {
  testing::NetworkBuilder b;
  auto id = [](int r, int c) { return 100 + 10 * r + c; };  // rows and columns 0..5, ring at 0 and 5
  for (int r = 0; r <= 5; ++r) {
    for (int c = 0; c <= 5; ++c) {
      const bool ring = r == 0 || c == 0 || r == 5 || c == 5;
      testing::NetworkNode& n = b.node(id(r, c), ring ? 'B' : 'D', ring ? 10.0 * r - 3.0 * c : 0.0);
      if (!ring) n.QI = r * c;
    }
  }
  for (int r = 0; r <= 5; ++r) {
    for (int c = 0; c <= 5; ++c) {
      if (c < 5 && r > 0 && r < 5) b.gl(id(r, c), id(r, c + 1), 1.0 + 0.1 * r);
      if (r < 5 && c > 0 && c < 5) b.gl(id(r, c), id(r + 1, c), 2.0 - 0.1 * c);
    }
  }
  b.build();
  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  for (int r = 1; r <= 4; ++r) {
    for (int c = 1; c <= 4; ++c) {
      const double t = T(b, id(r, c));
      const double gh = 1.0 + 0.1 * r;
      const double gv_up = 2.0 - 0.1 * c;
      const double residual = r * c + gh * (T(b, id(r, c - 1)) - t) + gh * (T(b, id(r, c + 1)) - t) +
                              gv_up * (T(b, id(r - 1, c)) - t) + gv_up * (T(b, id(r + 1, c)) - t);
      EXPECT_NEAR(residual, 0.0, 1e-9) << r << "," << c;
    }
  }
  EXPECT_LT(GLOR.ENBALA, 1e-9);
}

// Node 3 is tied to node 2: its conductor to the boundary at 10 acts on the
// master, and it ends with the master's temperature.
TEST_F(SteadyState, TiedNodeFollowsItsMaster) {
  testing::NetworkBuilder b;
  b.node(1, 'B', 0.0);
  b.node(2, 'D', 0.0).QI = 3.0;
  b.node(3, 'D', -50.0);
  b.node(4, 'B', 10.0);
  b.gl(1, 2, 1.0);
  b.gl(3, 4, 2.0);
  b.tie(2, {3});
  b.build();
  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  // 1 (0 - T) + 2 (10 - T) + 3 = 0
  EXPECT_NEAR(T(b, 2), 23.0 / 3.0, 1e-9);
  EXPECT_EQ(T(b, 3), T(b, 2));
  EXPECT_LT(GLOR.ENBALR, 1e-9);
}

// The sparse factorisation hands a singular matrix to the profile path,
// which names the same node as the profile path alone.
TEST_F(SteadyState, NodesJoinedOnlyToEachOtherAreASingularSubmatrix) {
  for (const bool sparse : {true, false}) {
    SCOPED_TRACE(sparse ? "sparse first" : "profile alone");
    steady_state_options().sparse = sparse;
    testing::NetworkBuilder b;
    const int panel = b.submodel("PANEL", 1);
    b.node(1, 'D', 0.0);
    b.node(2, 'B', 5.0);
    b.gl(1, 2, 1.0);
    b.node({panel, 7}, 'D', 10.0);
    b.node({panel, 8}, 'D', 10.0);
    b.node({panel, 9}, 'D', 20.0).QI = 1.0;
    b.gl({panel, 7}, {panel, 9}, 3.0);
    b.gl({panel, 8}, {panel, 9}, 2.0);
    b.build();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
    testing::expect_one_box(
        printed(),
        "SOLVFM: Singular submatrix encountered - run aborted@A group of nodes are connected to each other but not "
        "to a boundary - including node         8 of submodel MAIN:PANEL",
        "FATAL ERROR", "(S3slve,   1)");
    EXPECT_EQ(steady_state_counts().sparse, 0);
    testing::reset_run_state();
    SetUp();
  }
}

// A plate of nx by ny diffusion nodes with GL between neighbours, one short
// edge of boundary nodes, a load on every third node and, with radiation,
// every fourth node radiating to a sink at -270.
void build_plate(int nx, int ny, bool radiation) {
  testing::NetworkBuilder b;
  const auto number = [&](int i, int j) { return 1 + i * ny + j; };
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      const int k = number(i, j);
      testing::NetworkNode& n = b.node(k, i == 0 ? 'B' : 'D', i == 0 ? 20.0 : 0.0);
      if (i > 0 && k % 3 == 0) n.QI = 0.5 + 0.01 * k;
    }
  }
  const int sink = nx * ny + 1;
  if (radiation) b.node(sink, 'B', -270.0);
  for (int i = 0; i < nx; ++i) {
    for (int j = 0; j < ny; ++j) {
      const int k = number(i, j);
      if (i + 1 < nx) b.gl(k, number(i + 1, j), 0.3 + 0.001 * k);
      if (j + 1 < ny) b.gl(k, number(i, j + 1), 0.2);
      if (radiation && i > 0 && k % 4 == 0) b.gr(k, sink, 0.01);
    }
  }
  b.build();
}

struct Outcome {
  std::vector<double> T;
  std::int32_t loops = 0, nrlxcc = 0;
  double relxcc = 0.0, enbala = 0.0;
};

Outcome solve_plate(int nx, int ny, bool radiation, SteadyStateOptions options) {
  build_plate(nx, ny, radiation);
  GLOI.NLOOP = 200;
  GLOR.RELXCA = 1.0e-8;
  GLOR.DAMPT = 0.6;  // many loops on one matrix where the network is linear
  GLOR.INBALA = 1.0e38;
  GLOR.INBALR = 1.0e38;
  GLOR.STEFAN = kStefan;
  GLOR.TABS = 273.15;
  steady_state_options() = options;
  Outcome o;
  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  for (std::int64_t i = 1; i <= gar_thermalnodetemps.size(); ++i) o.T.push_back(gar_thermalnodetemps(i));
  o.loops = GLOI.LOOPCT;
  o.nrlxcc = GLOI.NRLXCC;
  o.relxcc = GLOR.RELXCC;
  o.enbala = GLOR.ENBALA;
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  return o;
}

// Both stores hold the same matrix, word for word: the sparse pattern's
// entries are the profile store's words at the same rows and columns, every
// other profile word is zero, and the right-hand sides are equal. The
// network has every kind of pair the assembly passes over or treats apart:
// two conductors between one pair, an inactive one, a self-conductor, a
// partner of status X, radiation, a fluidic conductor, a boundary and a
// node with no counted conductor.
TEST_F(SteadyState, SparseAndProfileStoresHoldTheSameMatrix) {
  testing::NetworkBuilder b;
  for (int i = 1; i <= 8; ++i) b.node(i, 'D', 10.0 * i);
  b.node(9, 'B', 5.0);
  b.node(10, 'X', 0.0);
  b.node(11, 'D', 3.0);  // joined to the X node only
  b.gl(1, 2, 1.5);
  b.gl(2, 1, 0.25);
  b.gl(2, 3, 2.0);
  b.gl(3, 4, 0.5, 'I');
  b.gl(4, 4, 7.0);
  b.gl(4, 5, 1.0);
  b.gl(5, 6, 3.0);
  b.gl(6, 7, 0.75);
  b.gl(7, 8, 1.25);
  b.gl(8, 1, 0.5);
  b.gl(3, 9, 4.0);
  b.gl(6, 9, 1.0);
  b.gl(11, 10, 1.0);
  b.gr(5, 9, 0.02);
  b.gf(9, 7, 0.3);
  b.build();
  const ThermalNetwork net = thermal_network();
  StatusMaskArrays mask_arrays(net);
  const StatusMasks masks = mask_arrays.view();
  SLOGST(net, masks);
  ProfileLayout layout(net.N);
  S3PNTR(net, layout);
  const SparseLayout sparse(net, layout);
  Array1<double> profile(layout.P), values(sparse.entries()), rhs_profile(net.N), rhs_sparse(net.N);
  ASSERT_EQ(S3COND(net, masks, layout, kStefan, gar_thermalnodetemps.all(), 273.15, profile.all(), rhs_profile.all()),
            0);
  assemble_sparse(net, masks, layout, sparse, kStefan, gar_thermalnodetemps.all(), 273.15, values.all(),
                  rhs_sparse.all());
  std::vector<bool> seen(static_cast<std::size_t>(layout.P) + 1, false);
  for (std::int32_t r = 1; r <= net.N; ++r) {
    EXPECT_EQ(std::memcmp(&rhs_sparse(r), &rhs_profile(r), sizeof(double)), 0) << "row " << r;
    for (std::int64_t e = sparse.column_start(r); e < sparse.column_start(r + 1); ++e) {
      const std::int64_t k = sparse.row(e);
      if (k < layout.skyln(r)) {
        EXPECT_EQ(values(e), 0.0) << "row " << r << " column " << k;
        continue;
      }
      const std::int64_t word = layout.diagnl(r) - (r - k);
      seen[static_cast<std::size_t>(word)] = true;
      EXPECT_EQ(std::memcmp(&values(e), &profile(word), sizeof(double)), 0) << "row " << r << " column " << k;
    }
  }
  for (std::int64_t word = 1; word <= layout.P; ++word) {
    if (!seen[static_cast<std::size_t>(word)]) {
      EXPECT_EQ(profile(word), 0.0) << "profile word " << word;
    }
  }
  // The node joined to the X node alone was warned of, once by each store.
  EXPECT_EQ(testing::boxes_with(printed(), "Zero diagonal element").size(), 2u);
}

// A loop whose matrix is that of the factor in hand solves with that factor:
// on a linear plate every loop after the first, on either path, with every
// result word for word that of a factorisation every loop.
TEST_F(SteadyState, LinearNetworkFactorisesOnceWithTheSameResultsToTheBit) {
  for (const bool sparse : {true, false}) {
    SCOPED_TRACE(sparse ? "sparse" : "profile");
    const Outcome every_loop = solve_plate(12, 7, false, {.sparse = sparse, .reuse_factor = false});
    const SteadyStateCounts counted = steady_state_counts();
    EXPECT_EQ(counted.reused, 0);
    EXPECT_EQ((sparse ? counted.sparse : counted.profile), every_loop.loops);
    const Outcome reused = solve_plate(12, 7, false, {.sparse = sparse, .reuse_factor = true});
    EXPECT_EQ(steady_state_counts().sparse + steady_state_counts().profile, 1);
    EXPECT_EQ(steady_state_counts().reused, reused.loops - 1);
    ASSERT_GT(reused.loops, 5);
    EXPECT_EQ(reused.loops, every_loop.loops);
    EXPECT_EQ(reused.nrlxcc, every_loop.nrlxcc);
    EXPECT_EQ(std::memcmp(&reused.relxcc, &every_loop.relxcc, sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&reused.enbala, &every_loop.enbala, sizeof(double)), 0);
    ASSERT_EQ(reused.T.size(), every_loop.T.size());
    EXPECT_EQ(std::memcmp(reused.T.data(), every_loop.T.data(), reused.T.size() * sizeof(double)), 0);
  }
}

// Radiation linearised about the changing temperatures changes the matrix
// every loop: each loop factorises. Both paths reach the same temperatures
// within 1e-10 of the absolute temperature, in the same number of loops.
TEST_F(SteadyState, SparseAndProfilePathsAgree) {
  for (const bool radiation : {false, true}) {
    SCOPED_TRACE(radiation ? "radiative" : "linear");
    const Outcome profile = solve_plate(15, 9, radiation, {.sparse = false});
    const Outcome sparse = solve_plate(15, 9, radiation, {.sparse = true});
    if (radiation) {
      EXPECT_EQ(steady_state_counts().sparse, sparse.loops);
    }
    EXPECT_EQ(steady_state_counts().profile, 0);
    EXPECT_EQ(sparse.loops, profile.loops);
    ASSERT_EQ(sparse.T.size(), profile.T.size());
    for (std::size_t k = 0; k < sparse.T.size(); ++k) {
      EXPECT_LE(std::fabs(sparse.T[k] - profile.T[k]), 1e-10 * (profile.T[k] + 273.15)) << "node " << k + 1;
    }
  }
}

// A pair of nodes held to a boundary by a conductor of 1e-7 of their own:
// the sparse factor's last pivot is below its limit, so the loops go the
// profile way, whose pivots pass, and the solution is the profile path's.
TEST_F(SteadyState, NearlySingularNetworkIsSolvedByTheProfilePath) {
  const auto solve = [&](bool sparse) {
    steady_state_options().sparse = sparse;
    testing::NetworkBuilder b;
    b.node(1, 'B', 0.0);
    b.node(2, 'D', 0.0).QI = 1.0e-7;
    b.node(3, 'D', 0.0);
    b.gl(1, 2, 1.0e-7);
    b.gl(2, 3, 1.0);
    b.build();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    const std::vector<double> T = {gar_thermalnodetemps(b.index(2)), gar_thermalnodetemps(b.index(3))};
    testing::reset_run_state();
    SetUp();
    return T;
  };
  const std::vector<double> profile = solve(false);
  const std::vector<double> sparse = solve(true);
  EXPECT_EQ(steady_state_counts().sparse, 0);
  EXPECT_GE(steady_state_counts().profile, 1);
  EXPECT_NEAR(sparse[0], 1.0, 1e-6);  // Q / G
  EXPECT_EQ(sparse, profile);
}

TEST_F(SteadyState, MissingRequiredConstantsEndTheRun) {
  struct Case {
    const char* name;
    void (*unset)();
    const char* reference;
  };
  const Case cases[] = {{"NLOOP", [] { GLOI.NLOOP = SKUNDF(); }, "(SOLVFM,   1)"},
                        {"RELXCA", [] { GLOR.RELXCA = undefined_real(); }, "(SOLVFM,   2)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::NetworkBuilder b;
    b.node(1, 'D');
    b.node(2, 'B');
    b.gl(1, 2, 1.0);
    b.build();
    c.unset();
    EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
    testing::expect_one_box(
        printed(),
        std::string("SOLVFM: Control constant ") + c.name +
            " not specified@See User Manual description of SOLVFM for a list of required control constants",
        "FATAL ERROR", c.reference);
    testing::reset_run_state();
    SetUp();
  }
}

TEST_F(SteadyState, ModelWithoutThermalNodesEndsTheRun) {
  testing::NetworkBuilder b;
  b.build();
  EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
  testing::expect_one_box(printed(), "SOLVFM: Model does not contain any thermal nodes", "FATAL ERROR",
                          "(SOLVFM,   5)");
}

TEST_F(SteadyState, UnconnectedDiffusionNodeIsWarnedAndKeepsItsTemperature) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 0.0).QI = 2.0;
  b.node(2, 'B', 5.0);
  b.node(44, 'D', 33.0).QI = 7.0;
  b.node(45, 'X', 0.0);
  b.gl(1, 2, 1.0);
  b.gl(44, 45, 1.0);  // its only partner has status X
  b.build();
  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  // Every iteration assembles afresh and warns again.
  const std::vector<testing::MessageBox> found = testing::boxes_with(
      printed(),
      "SOLVFM: Zero diagonal element in conductance matrix@Check for unconnected node, Node=       44, Model=MAIN");
  EXPECT_EQ(found.size(), static_cast<std::size_t>(GLOI.LOOPCT));
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found[0].banner, "WARNING");
  EXPECT_EQ(found[0].reference, "(S3COND,   1)");
  EXPECT_EQ(T(b, 44), 33.0);
  EXPECT_NEAR(T(b, 1), 7.0, 1e-9);
}

// Not converging within NLOOP is reported: the changes still above the
// criterion after NLOOP iterations. An energy balance asked for that no
// state can meet (INBALA -1) is met by the exact state, within what its
// temperatures can express: no FAILURE, and the final blocks run once.
TEST_F(SteadyState, NonConvergenceIsAlwaysReportedAndOutputsStillRun) {
  for (bool balance_unmet : {false, true}) {
    SCOPED_TRACE(balance_unmet ? "energy balance asked beyond rounding" : "changes too large");
    testing::NetworkBuilder b;
    b.node(1, 'D', 0.0).QI = 1000.0;
    b.node(2, 'B', 0.0);
    b.gl(1, 2, 1.0);
    b.build();
    GLOI.NLOOP = balance_unmet ? 30 : 2;
    if (balance_unmet) GLOR.INBALA = -1.0;
    std::string blocks;
    testing::test_blocks().variables2 = [&] { blocks += '2'; };
    testing::test_blocks().outputs = [&] { blocks += 'O'; };
    EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
    if (balance_unmet) {
      EXPECT_TRUE(testing::boxes_in(printed()).empty()) << printed();
      EXPECT_LT(GLOI.LOOPCT, GLOI.NLOOP);
      EXPECT_EQ(T(b, 1), 1000.0);
      EXPECT_LE(GLOR.ENBALA, 1.0e-9);
    } else {
      testing::expect_one_box(printed(), "SOLVFM: Solution failed to converge@NLOOP count exceeded", "FAILURE",
                              "(S3slve,   4)");
      EXPECT_EQ(GLOI.LOOPCT, GLOI.NLOOP);
    }
    EXPECT_EQ(blocks, "2O");
    testing::reset_run_state();
    SetUp();
  }
}

// Both nodes pass 1e10 in one iteration: each is warned, then the run ends.
TEST_F(SteadyState, TemperatureAboveTheLimitEndsTheRunAfterWarningEveryNode) {
  testing::NetworkBuilder b;
  b.node(1, 'D', 1.0e10 - 10.0);
  b.node(2, 'B', 2.0e10);
  b.node(3, 'D', 1.0e10 - 20.0);
  b.gl(1, 2, 1.0);
  b.gl(3, 2, 1.0);
  b.build();
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  EXPECT_EQ(testing::exit_code_of(SOLVFM), 1);
  const std::string out = printed();
  const auto warning = out.find("TEMPERATURE GREATER THAN 1.0E10 DETECTED");
  ASSERT_NE(warning, std::string::npos) << out;
  EXPECT_NE(out.find("TEMPERATURE GREATER THAN 1.0E10 DETECTED", warning + 1), std::string::npos) << out;
  testing::expect_one_box(out, "SOLVFM: Temperature > 1.0D10 detected", "FATAL ERROR", "(S3slve,   2)");
  EXPECT_LT(warning, out.find("| MESSAGE"));
}

TEST_F(SteadyState, CyclicSolutionCodeIsKept) {
  testing::NetworkBuilder b;
  b.node(1, 'D');
  b.node(2, 'B', 4.0);
  b.gl(1, 2, 1.0);
  b.build();
  GLOC.SOLVER = "CYTH";
  EXPECT_EQ(testing::exit_code_of(SOLVFM), -1);
  EXPECT_EQ(GLOC.SOLVER.trimmed(), "CYTH");
}

// A reduced pivot below zero fails the pivot test even where its magnitude
// relative to the diagonal is large; no square root of it is taken.
TEST_F(SteadyState, NegativeReducedPivotFailsTheFactorisation) {
  ProfileLayout layout(2);
  layout.skyln(1) = 1;
  layout.skyln(2) = 1;
  layout.diagnl(1) = 1;
  layout.diagnl(2) = 3;
  layout.P = 3;
  Array1<double> profile(3);
  profile(1) = 1.0;
  profile(2) = 2.0;  // A(2,1)
  profile(3) = 1.0;  // A(2,2): c = 1 - 4 = -3
  EXPECT_EQ(S3SFCT(layout, 2, profile.all()), 2);
  EXPECT_EQ(profile(3), 1.0);

  profile(1) = 4.0;
  profile(2) = 2.0;
  profile(3) = 5.0;  // [[4,2],[2,5]] = L L^T with L = [[2,0],[1,2]]
  EXPECT_EQ(S3SFCT(layout, 2, profile.all()), 0);
  EXPECT_DOUBLE_EQ(profile(1), 2.0);
  EXPECT_DOUBLE_EQ(profile(2), 1.0);
  EXPECT_DOUBLE_EQ(profile(3), 2.0);
  Array1<double> rhs(2);
  rhs(1) = 8.0;  // A x = b with x = (1, 2)
  rhs(2) = 12.0;
  S3SSUB(layout, 2, profile.all(), rhs.all());
  EXPECT_DOUBLE_EQ(rhs(1), 1.0);
  EXPECT_DOUBLE_EQ(rhs(2), 2.0);
}

}  // namespace
}  // namespace tna
