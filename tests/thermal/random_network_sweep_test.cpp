// One sweep over random thermal networks under every thermal solution, each
// run held to one rule: a run that ends without a FAILURE is within the
// tolerance the user set (from where it said RELXCA is below what rounding
// allows, the least it said its state can meet), step by step, against a
// reference computed here in long double; a run that is not ends with a
// FAILURE or a stop whose text is true; and no run keeps an absolute
// temperature below 0 K.
//
// Loads that follow time (VARIABLES1 and an .acd file) enter the references
// as each run's VARIABLES1 set them for the times the step's balance takes
// them at. TNA_SWEEP_RELXCA puts RELXCA where it is asked and
// TNA_SWEEP_STRICT judges against RELXCA itself (sweep_cases);
// TNA_SWEEP_DIGITS=1 prints the temperatures of the summaries to 17 digits.
//
// The references: the steady state by Newton's method; the trapezoidal step
// of SLCRNC and SLFWBK solved exactly; the explicit step of SLFRWD; the
// backward Euler step that starts SLGEAR and SLGRDJ; the modal step of a
// linear network under SLMODE (the modes advanced exactly, the arithmetic
// nodes held at their values at the start of the step); and, under every
// transient, the balance of the arithmetic nodes at the end of each step.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "boundary/acd_solution.h"
#include "platform/process.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "support/acd_writer.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "thermal/crank_nicolson.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/gear.h"
#include "thermal/modal.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

using LD = long double;
constexpr double kStefan = 5.670374419e-8;

// A 64-bit linear congruential generator: the networks depend on nothing
// but the seed.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ULL + 1) {}
  double uniform() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<double>(state_ >> 11) / 9007199254740992.0;
  }
  int below(int n) { return std::min(n - 1, static_cast<int>(uniform() * n)); }
  double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform()); }

 private:
  std::uint64_t state_;
};

// A network in absolute temperatures. Node kinds: 'D' diffusion (C > 0),
// 'A' arithmetic (status D, C 0), 'B' boundary, 'T' tied to master[i]
// (C 0, no load; its conductors act on the master).
struct Network {
  std::vector<char> kind;
  std::vector<double> T, C, Q;
  std::vector<int> master;
  struct Link {
    int a, b;
    double value;
    bool radiative;
  };
  std::vector<Link> links;
  // Loads that follow time: node's load Q times 1 + amplitude sin(2 pi t /
  // period + phase), its QI set so in VARIABLES1 from TIMEM; or (acd) its QS
  // from the .acd file, a table over one period of Q times 1 + amplitude
  // times a value from -1 to 1 at each of its times, the last the first's.
  struct Varying {
    int node;
    bool acd;
    double amplitude, phase;
    std::vector<double> table;  // acd: the values at times 0, period / (n - 1), ..., period
  };
  std::vector<Varying> varying;
  double period = 0.0;
  std::string shape;  // the chain or star of nodes without capacitance drawn (kShapesFrom)
  bool with_acd() const {
    return std::any_of(varying.begin(), varying.end(), [](const Varying& v) { return v.acd; });
  }
  int size() const { return static_cast<int>(kind.size()); }
  bool unknown(int i) const { return kind[i] == 'D' || kind[i] == 'A'; }
  bool linear() const {
    return std::none_of(links.begin(), links.end(), [](const Link& l) { return l.radiative; });
  }
};

struct Case {
  std::uint64_t seed;
  int nodes;
  double start;  // K, every node that is not a boundary
  double tabs;
  double relxca;  // transients; SOLVFM takes relxca / 10
  double dtimei;
  bool radiation = true;  // false: GL only
  double gl_top = 1.0e9;  // the largest GL
  // Judged against RELXCA itself (and the rounding of the temperature
  // held, a unit in its last place), without the floor of 1e-12 of the
  // hottest temperature.
  bool strict = false;
  // Run under SLCRNC and SLFWBK alone.
  bool trapezoidal_only = false;
  // Where positive, the most steps the run may take.
  int most_steps = 0;
};

// Random networks of `nodes` nodes: one to three boundaries (one may be
// space at 0 K), a quarter arithmetic, some tied, the rest with C from
// 1e-2 to 1e4 J/K; a spanning tree to the boundaries and n / 2 more links,
// GL from 1e-3 to 1e9 W/K (most within 1e-2 to 1e2), GR from 1e-3 to 1 m2;
// loads of 0, up to 1e4 W, or negative, where a GL to a warm boundary
// carries at least three times the sink at 0 K (so every steady state is
// above 0 K). From seed kDanglingFrom on, a quarter of the networks also
// carry one or two nodes without capacitance, each tied by GL 1e6 to 1e10
// W/K to a node with capacitance and joined to nothing else (drawn from a
// stream of their own, after the rest, so that the networks of the seeds
// before, the ranges swept so far, stay as they were): such a tie holds
// its node far beyond its capacitance over a step, and the node-by-node
// passes move it by a part in 1e8 a pass.
constexpr std::uint64_t kDanglingFrom = 36001;
// From seed kVaryingFrom on, half the networks carry loads that follow time
// (drawn from a stream of their own, after the rest): most positive loads
// swing by up to 90 % over a period of 2 to 32 DTIMEI, some through
// VARIABLES1 and some through an .acd table. The step's start flow takes
// the load of the step's start under SLCRNC, every other load that of the
// time VARIABLES1 last set it for.
constexpr std::uint64_t kVaryingFrom = 300001;
// From seed kShapesFrom on, a third of the networks also carry a chain of 2
// to 6 nodes without capacitance hanging from a node with capacitance, or a
// star of them (a hub and 3 to 10 leaves), each tie GL 1e4 to 1e10 W/K,
// joined to nothing else (drawn from a stream of their own, last): the
// node-by-node passes move the node they hang from by a part in up to 1e10 a
// pass, and each node without capacitance is near its own balance while the
// group is far from the step's.
constexpr std::uint64_t kShapesFrom = 307501;
// Such networks held in the table: 36353 and 36359, steps kept 92 to
// 120,000 x RELXCA from their solution with exit 0 under SLCRNC and SLFWBK
// (light nodes tied so, whose passes' last moves were read as a settled
// tail or as rounding), and 36566, 76,000 x under SLCRNC.
const std::uint64_t kDanglingSeeds[] = {36353, 36359, 36566};
// Appends a node without capacitance (status D) at T, unloaded; returns its
// index.
int add_node_without_capacitance(Network& net, double T) {
  const int i = net.size();
  net.kind.push_back('A');
  net.T.push_back(T);
  net.C.push_back(0.0);
  net.Q.push_back(0.0);
  net.master.push_back(i);
  return i;
}

Network random_network(const Case& c) {
  Random r(c.seed);
  Network net;
  const int nb = 1 + r.below(3);
  for (int i = 0; i < c.nodes; ++i) {
    char kind = 'D';
    double T = c.start, C = 0.0;
    if (i < nb) {
      kind = 'B';
      T = i == 0 ? 250.0 + 150.0 * r.uniform() : (r.uniform() < 0.5 ? 0.0 : 3.0 + 400.0 * r.uniform());
    } else {
      const double u = r.uniform();
      if (u < 0.25) {
        kind = 'A';
      } else if (u < 0.32 && i > nb + 1) {
        kind = 'T';
      } else {
        C = r.log_uniform(1.0e-2, 1.0e4);
      }
    }
    net.kind.push_back(kind);
    net.T.push_back(T);
    net.C.push_back(C);
    net.Q.push_back(0.0);
    net.master.push_back(i);
  }
  for (int i = nb; i < c.nodes; ++i) {
    if (net.kind[i] != 'T') continue;
    int m = nb + r.below(i - nb);
    while (net.kind[m] == 'T') m = net.master[m];
    net.master[i] = m;
  }
  const auto link = [&](int a, int b) {
    const bool radiative = r.uniform() < 0.35;
    if (radiative && c.radiation) {
      net.links.push_back({a, b, r.log_uniform(1.0e-3, 1.0), true});
    } else {
      const bool moderate = r.uniform() < 0.7;
      const double value = r.log_uniform(moderate ? 1.0e-2 : 1.0e-3, moderate ? std::min(1.0e2, c.gl_top) : c.gl_top);
      net.links.push_back({a, b, value, false});
    }
  };
  for (int i = nb; i < c.nodes; ++i) link(r.below(i), i);
  for (int k = 0; k < c.nodes / 2; ++k) {
    const int a = r.below(c.nodes), b = r.below(c.nodes);
    const auto rep = [&](int i) { return net.master[i]; };
    if (rep(a) == rep(b) || (net.kind[a] == 'B' && net.kind[b] == 'B')) continue;
    link(std::min(a, b), std::max(a, b));
  }
  for (int i = nb; i < c.nodes; ++i) {
    if (!net.unknown(i)) continue;
    const double u = r.uniform();
    if (u < 0.4) continue;
    if (u < 0.8) {
      net.Q[i] = r.log_uniform(1.0e-2, 1.0e4);
      continue;
    }
    // A sink: only where a GL of at least 0.1 W/K joins it to node 1 (the
    // warm boundary) directly.
    for (const Network::Link& l : net.links) {
      if (!l.radiative && l.value >= 0.1 && l.a == 0 && net.master[l.b] == i) {
        net.Q[i] = -r.uniform() * l.value * net.T[0] / 3.0;
        break;
      }
    }
  }
  if (c.seed >= kDanglingFrom) {
    Random d(c.seed * 104729 + 7);
    std::vector<int> held;
    for (int i = 0; i < c.nodes; ++i) {
      if (net.kind[i] == 'D') held.push_back(i);
    }
    const int count = held.empty() || d.uniform() >= 0.25 ? 0 : 1 + d.below(2);
    for (int k = 0; k < count; ++k) {
      const int to = held[d.below(static_cast<int>(held.size()))];
      const int i = add_node_without_capacitance(net, c.start);
      net.links.push_back({to, i, d.log_uniform(1.0e6, 1.0e10), false});
    }
  }
  if (c.seed >= kVaryingFrom) {
    Random v(c.seed * 1299709 + 11);
    if (v.uniform() < 0.5) {
      net.period = c.dtimei * v.log_uniform(2.0, 32.0);
      const int times = 3 + v.below(6);
      for (int i = 0; i < net.size(); ++i) {
        if (!net.unknown(i) || !(net.Q[i] > 0.0) || v.uniform() < 0.3) continue;
        Network::Varying w{i, v.uniform() < 0.4, 0.9 * v.uniform(), 2.0 * M_PI * v.uniform(), {}};
        if (w.acd) {
          for (int k = 0; k + 1 < times; ++k) {
            w.table.push_back(net.Q[i] * (1.0 + w.amplitude * (2.0 * v.uniform() - 1.0)));
          }
          w.table.push_back(w.table.front());
        }
        net.varying.push_back(w);
      }
    }
  }
  if (c.seed >= kShapesFrom) {
    Random t(c.seed * 7368787 + 13);
    std::vector<int> held;
    for (int i = 0; i < net.size(); ++i) {
      if (net.kind[i] == 'D') held.push_back(i);
    }
    if (!held.empty() && t.uniform() < 1.0 / 3.0) {
      const bool star = t.uniform() < 0.5;
      const int count = star ? 4 + t.below(8) : 2 + t.below(5);
      net.shape = (star ? "star of " : "chain of ") + std::to_string(count);
      int from = held[t.below(static_cast<int>(held.size()))];
      const int first = net.size();
      for (int k = 0; k < count; ++k) {
        const int i = add_node_without_capacitance(net, c.start);
        net.links.push_back({star && k > 0 ? first : from, i, t.log_uniform(1.0e4, 1.0e10), false});
        if (!star) from = i;
      }
    }
  }
  return net;
}

// Node w.node's QI at time t, as VARIABLES1 sets it.
double varying_load(const Network& net, const Network::Varying& w, double t) {
  return net.Q[w.node] * (1.0 + w.amplitude * std::sin(2.0 * M_PI * t / net.period + w.phase));
}

// The .acd file of the network's tabled loads: a periodic case (type 2)
// over one period, each table its node's QS.
testing::AcdModelGroup acd_of(const Network& net) {
  testing::AcdModelGroup g;
  g.case_type = 2;
  g.period = net.period;
  std::size_t times = 0;
  for (const Network::Varying& w : net.varying) {
    if (!w.acd) continue;
    g.solar.nodes.push_back(w.node + 1);
    times = w.table.size();
  }
  for (std::size_t k = 0; k < times; ++k) g.times.push_back(net.period * static_cast<double>(k) / (times - 1));
  for (std::size_t k = 0; k < times; ++k) {
    for (const Network::Varying& w : net.varying) {
      if (w.acd) g.solar.values.push_back(w.table[k]);
    }
  }
  return g;
}

// tb^4 - ta^4 as (tb - ta)(tb + ta)(tb^2 + ta^2): a part in 1e19 of the
// difference, where the difference of the two fourth powers keeps a part
// in 1e19 of each. A radiating cluster at 38,000 K held by 0.16 W/K to the
// rest has terms of 1e11 W, and their difference so formed put its exactly
// solved step 6e-8 K off.
LD fourth_power_difference(LD tb, LD ta) { return (tb - ta) * (tb + ta) * (tb * tb + ta * ta); }

// Solutions of the network's balances in long double. f(T) is each unknown
// node's net heat inflow: Q + sum GL (Tj - Ti) + STEFAN GR (Tj^4 - Ti^4) over
// the links of the node and of the nodes tied to it, Q the loads set (the
// network's own until others are).
class Reference {
 public:
  explicit Reference(const Network& net)
      : net_(net), n_(net.size()), incident_(net.size()), loads_(net.Q.begin(), net.Q.end()) {
    for (std::size_t k = 0; k < net.links.size(); ++k) {
      const int a = net.master[net.links[k].a], b = net.master[net.links[k].b];
      if (a == b) continue;
      incident_[a].push_back(static_cast<int>(k));
      incident_[b].push_back(static_cast<int>(k));
    }
  }

  // f at T, and when J is given its Jacobian df_u / dT_v (n x n, row major).
  void flows(const std::vector<LD>& T, std::vector<LD>& f, std::vector<LD>* J) const {
    f.assign(n_, 0.0L);
    if (J) J->assign(static_cast<std::size_t>(n_) * n_, 0.0L);
    for (int i = 0; i < n_; ++i) {
      if (net_.unknown(i)) f[i] = loads_[i];
    }
    const LD s = kStefan;
    for (const Network::Link& l : net_.links) {
      const int a = net_.master[l.a], b = net_.master[l.b];
      if (a == b) continue;
      const LD ta = T[a], tb = T[b];
      const LD flow = l.radiative ? s * l.value * fourth_power_difference(tb, ta) : l.value * (tb - ta);
      const LD da = l.radiative ? 4 * s * l.value * ta * ta * ta : LD(l.value);  // -d flow / d ta
      const LD db = l.radiative ? 4 * s * l.value * tb * tb * tb : LD(l.value);  // d flow / d tb
      if (net_.unknown(a)) {
        f[a] += flow;
        if (J) {
          (*J)[a * n_ + a] -= da;
          (*J)[a * n_ + b] += db;
        }
      }
      if (net_.unknown(b)) {
        f[b] -= flow;
        if (J) {
          (*J)[b * n_ + b] -= db;
          (*J)[b * n_ + a] += da;
        }
      }
    }
  }

  // Solves m_u (T_u - s_u) - f_u(T) - e_u = 0 for the nodes u in `solved`,
  // the others held, by Newton's method from T (kept above 0 K, within
  // rounding, when `positive`). False when it does not converge. A node
  // whose temperature no balance depends on (radiation alone, at absolute
  // zero, to partners there: its Jacobian's column is empty) is left where
  // it is, and converged only where its own balance holds there.
  bool solve(const std::vector<int>& solved, const std::vector<LD>& m, const std::vector<LD>& s,
             const std::vector<LD>& e, std::vector<LD>& T, bool positive) const {
    // Newton's method with each elimination in turn: the one that keeps the
    // columns' excesses apart, then partial pivoting throughout.
    const std::vector<LD> from = T;
    if (newton(solved, m, s, e, T, positive, true)) return true;
    T = from;
    return newton(solved, m, s, e, T, positive, false);
  }

 private:
  bool newton(const std::vector<int>& solved, const std::vector<LD>& m, const std::vector<LD>& s,
              const std::vector<LD>& e, std::vector<LD>& T, bool positive, bool by_excess) const {
    const int k = static_cast<int>(solved.size());
    if (k == 0) return true;
    std::vector<int> position(n_, -1);
    for (int r = 0; r < k; ++r) position[solved[r]] = r;
    const int w = k + 1;
    std::vector<LD> A(static_cast<std::size_t>(k) * w), E(k), residual(k);
    std::vector<char> unmoved;
    const LD stefan = kStefan;
    for (int iteration = 0; iteration < 200; ++iteration) {
      // A := m - df/dT over the solved nodes, its last column -R.
      std::fill(A.begin(), A.end(), 0.0L);
      for (int r = 0; r < k; ++r) {
        const int u = solved[r];
        A[r * w + r] = m[u];
        E[r] = m[u];
        A[r * w + k] = -(m[u] * (T[u] - s[u]) - loads_[u] - e[u]);
      }
      for (const Network::Link& l : net_.links) {
        const int a = net_.master[l.a], b = net_.master[l.b];
        const int ra = position[a], rb = position[b];
        if (a == b || (ra < 0 && rb < 0)) continue;
        const LD ta = T[a], tb = T[b];
        const LD flow = l.radiative ? stefan * l.value * fourth_power_difference(tb, ta) : l.value * (tb - ta);
        // A node a rounding below absolute zero radiates with no slope, as
        // one at absolute zero: a slope of the wrong sign would cost the
        // elimination its excesses.
        const LD sa = std::max(ta, 0.0L), sb = std::max(tb, 0.0L);
        const LD da = l.radiative ? 4 * stefan * l.value * sa * sa * sa : LD(l.value);
        const LD db = l.radiative ? 4 * stefan * l.value * sb * sb * sb : LD(l.value);
        if (ra >= 0) {
          A[ra * w + k] += flow;
          A[ra * w + ra] += da;
          if (rb >= 0) A[ra * w + rb] -= db;
          if (rb < 0) E[ra] += da;
        }
        if (rb >= 0) {
          A[rb * w + k] -= flow;
          A[rb * w + rb] += db;
          if (ra >= 0) A[rb * w + ra] -= da;
          if (ra < 0) E[rb] += db;
        }
      }
      for (int r = 0; r < k; ++r) residual[r] = A[r * w + k];
      if (!eliminate(A, E, k, by_excess, unmoved)) return false;
      LD alpha = 1.0L, largest = 0.0L, scale = 1.0L;
      for (int r = 0; r < k; ++r) {
        if (positive) {
          while (T[solved[r]] + alpha * A[r * (k + 1) + k] < -1.0e-6L && alpha > 1.0e-12L) alpha /= 2;
        }
      }
      for (int r = 0; r < k; ++r) {
        const LD d = alpha * A[r * (k + 1) + k];
        T[solved[r]] += d;
        largest = std::max(largest, std::fabs(d));
        scale = std::max(scale, std::fabs(T[solved[r]]));
      }
      if (!std::isfinite(static_cast<double>(largest))) return false;
      if (alpha == 1.0L && largest <= 1.0e-16L * scale) {
        // A node left where it is must be in balance there.
        for (int r = 0; r < k; ++r) {
          const int u = solved[r];
          const LD terms = std::fabs(m[u] * (T[u] - s[u])) + std::fabs(loads_[u]) + std::fabs(e[u]);
          if (unmoved[r] && std::fabs(residual[r]) > rounding_of_flows(T) + 4.0e-16L * terms) return false;
        }
        return true;
      }
    }
    return false;
  }

 public:
  // The loads of the balances from here on.
  void set_loads(const std::vector<LD>& Q) { loads_ = Q; }
  const std::vector<LD>& loads() const { return loads_; }

  // The steady state from T.
  bool steady(std::vector<LD>& T) const {
    const std::vector<LD> zero(n_, 0.0L);
    return solve(unknowns(), zero, zero, zero, T, true);
  }
  // The arithmetic nodes brought to balance, the others held.
  bool arithmetic(std::vector<LD>& T) const {
    std::vector<int> a;
    for (int i = 0; i < n_; ++i) {
      if (net_.kind[i] == 'A') a.push_back(i);
    }
    const std::vector<LD> zero(n_, 0.0L);
    return solve(a, zero, zero, zero, T, true);
  }
  // The implicit step of length h from `start`: trapezoidal (theta 1/2) or
  // backward Euler (theta 1); the arithmetic nodes in balance at its end.
  // The trapezoidal start flows take the loads start_loads, every other
  // flow the loads set.
  bool implicit_step(const std::vector<LD>& start, LD h, bool trapezoidal, std::vector<LD>& T, bool positive,
                     const std::vector<LD>& start_loads) {
    std::vector<LD> f0, m(n_, 0.0L), e(n_, 0.0L);
    const std::vector<LD> end_loads = loads_;
    loads_ = start_loads;
    flows(start, f0, nullptr);
    loads_ = end_loads;
    for (int i = 0; i < n_; ++i) {
      if (net_.kind[i] != 'D') continue;
      m[i] = (trapezoidal ? 2 : 1) * LD(net_.C[i]) / h;
      if (trapezoidal) e[i] = f0[i];
    }
    return solve(unknowns(), m, start, e, T, positive);
  }
  // The explicit step of the diffusion nodes (the others as in `start`).
  void explicit_step(const std::vector<LD>& start, LD h, std::vector<LD>& T) const {
    std::vector<LD> f0;
    flows(start, f0, nullptr);
    T = start;
    for (int i = 0; i < n_; ++i) {
      if (net_.kind[i] == 'D') T[i] = start[i] + h * f0[i] / net_.C[i];
    }
  }
  // Node i's own balance with every other node held as in `start`; false
  // when it has none above 0 K.
  bool own_balance(const std::vector<LD>& start, int i, LD& balance) const {
    // Node i's inflow at x, from its own links only: held - linear x -
    // radiative x^4, the sums over its links taken once.
    LD held = loads_[i], linear = 0.0L, radiative = 0.0L;
    for (int k : incident_[i]) {
      const Network::Link& l = net_.links[k];
      const int a = net_.master[l.a], b = net_.master[l.b];
      const LD other = a == i ? start[b] : start[a];
      if (l.radiative) {
        held += kStefan * l.value * (other * other * other * other);
        radiative += kStefan * l.value;
      } else {
        held += l.value * other;
        linear += l.value;
      }
    }
    const auto g = [&](LD x) { return held - linear * x - radiative * (x * x * x * x); };
    LD lo = 0.0L, hi = std::max<LD>(start[i], 1.0L);
    if (g(lo) <= 0.0L) return false;
    while (g(hi) > 0.0L) {
      hi *= 2;
      if (hi > 1.0e12L) return false;
    }
    for (int k = 0; k < 80; ++k) {
      const LD mid = (lo + hi) / 2;
      (g(mid) > 0.0L ? lo : hi) = mid;
    }
    balance = (lo + hi) / 2;
    return true;
  }

  // What rounding the temperatures T to doubles can leave in the sum of
  // the flows: 4 epsilon of each link's terms.
  LD rounding_of_flows(const std::vector<LD>& T) const {
    LD sum = 0.0L;
    for (const Network::Link& l : net_.links) {
      const int a = net_.master[l.a], b = net_.master[l.b];
      if (a == b) continue;
      const LD t = std::max(std::fabs(T[a]), std::fabs(T[b]));
      sum += l.radiative ? 4 * kStefan * l.value * t * t * t * t : l.value * t;
    }
    return 4.0L * 2.220446049250313e-16L * sum;
  }

  std::vector<int> unknowns() const {
    std::vector<int> u;
    for (int i = 0; i < n_; ++i) {
      if (net_.unknown(i)) u.push_back(i);
    }
    return u;
  }

 private:
  // Solves the k x k system in the first k columns of A (k x (k + 1)) for
  // its last column, and leaves the solution there. A = m - df/dT is
  // column diagonally dominant: each column's sum is its excess E (the
  // node's m and its conductance to the held nodes), the flows between
  // solved nodes cancelling. While its off-diagonal terms are at most 0
  // (every radiating node above 0 K) the elimination keeps every column's
  // excess apart and forms each diagonal term as the excess plus the
  // magnitudes of the column's other terms, without the subtraction of
  // nearly equal terms that leaves a stiff network's diagonal to rounding;
  // such a matrix needs no pivoting. Otherwise, or without by_excess,
  // partial pivoting.
  static bool eliminate(std::vector<LD>& A, std::vector<LD>& E, int k, bool by_excess, std::vector<char>& unmoved) {
    const int w = k + 1;
    unmoved.assign(k, 0);
    bool dominant = by_excess;
    for (int r = 0; r < k && dominant; ++r) {
      if (!(E[r] >= 0.0L) || !(A[r * w + r] >= 0.0L)) dominant = false;
      for (int j = 0; j < k && dominant; ++j) {
        if (j != r && !(A[r * w + j] <= 0.0L)) dominant = false;
      }
    }
    for (int c = 0; c < k; ++c) {
      if (!dominant) {
        int p = c;
        for (int r = c + 1; r < k; ++r) {
          if (std::fabs(A[r * w + c]) > std::fabs(A[p * w + c])) p = r;
        }
        if (p != c) {
          for (int j = 0; j < w; ++j) std::swap(A[c * w + j], A[p * w + j]);
        }
      }
      const LD pivot = A[c * w + c];
      if (pivot == 0.0L) {
        if (!dominant) return false;
        // A column without words: no balance depends on this node's
        // temperature (radiation alone, at absolute zero, to partners
        // there), and it is left where it is. Its own balance leaves the
        // system (it is checked at the end), and with it its words in the
        // columns after it.
        for (int j = c + 1; j < k; ++j) E[j] -= A[c * w + j];
        std::fill(A.begin() + c * w, A.begin() + (c + 1) * w, 0.0L);
        A[c * w + c] = 1.0L;
        unmoved[c] = 1;
        continue;
      }
      for (int r = c + 1; r < k; ++r) {
        const LD q = A[r * w + c] / pivot;
        if (q == 0.0L) continue;
        for (int j = c; j < w; ++j) A[r * w + j] -= q * A[c * w + j];
      }
      if (!dominant) continue;
      for (int j = c + 1; j < k; ++j) {
        E[j] -= A[c * w + j] * (E[c] / pivot);
        LD diagonal = E[j];
        for (int r = c + 1; r < k; ++r) {
          if (r != j) diagonal -= A[r * w + j];
        }
        A[j * w + j] = diagonal;
      }
    }
    for (int r = k - 1; r >= 0; --r) {
      LD x = A[r * w + k];
      for (int j = r + 1; j < k; ++j) x -= A[r * w + j] * A[j * w + k];
      A[r * w + k] = x / A[r * w + r];
    }
    return true;
  }

  const Network& net_;
  int n_;
  std::vector<std::vector<int>> incident_;  // the links of each node and of the nodes tied to it
  std::vector<LD> loads_;
};

// The exact modal step of a linear network: the diffusion nodes follow
// C T' = Q + sum G (Tj - Ti) with every other node held at its value at the
// start of the step. The symmetric C^-1/2 K C^-1/2 is diagonalised once by
// cyclic Jacobi rotations in long double.
class ModalReference {
 public:
  explicit ModalReference(const Network& net) : net_(net) {
    for (int i = 0; i < net.size(); ++i) {
      if (net.kind[i] == 'D') index_.push_back(i);
    }
    m_ = static_cast<int>(index_.size());
    std::vector<int> position(net.size(), -1);
    for (int k = 0; k < m_; ++k) position[index_[k]] = k;
    A_.assign(static_cast<std::size_t>(m_) * m_, 0.0L);
    for (const Network::Link& l : net.links) {
      const int a = net.master[l.a], b = net.master[l.b];
      if (a == b) continue;
      const int pa = position[a], pb = position[b];
      if (pa >= 0) A_[pa * m_ + pa] += l.value;
      if (pb >= 0) A_[pb * m_ + pb] += l.value;
      if (pa >= 0 && pb >= 0) {
        A_[pa * m_ + pb] -= l.value;
        A_[pb * m_ + pa] -= l.value;
      }
    }
    for (int r = 0; r < m_; ++r) {
      for (int c = 0; c < m_; ++c) A_[r * m_ + c] /= std::sqrt(LD(net.C[index_[r]]) * LD(net.C[index_[c]]));
    }
    V_.assign(static_cast<std::size_t>(m_) * m_, 0.0L);
    for (int k = 0; k < m_; ++k) V_[k * m_ + k] = 1.0L;
    for (int sweep = 0; sweep < 100; ++sweep) {
      LD off = 0.0L, diag = 0.0L;
      for (int p = 0; p < m_; ++p) {
        diag += A_[p * m_ + p] * A_[p * m_ + p];
        for (int q = p + 1; q < m_; ++q) off += A_[p * m_ + q] * A_[p * m_ + q];
      }
      if (off <= 1.0e-40L * diag) break;
      for (int p = 0; p < m_; ++p) {
        for (int q = p + 1; q < m_; ++q) rotate(p, q);
      }
    }
  }

  // The step of length h from `start` (absolute temperatures) under the
  // loads Q.
  void step(const std::vector<LD>& start, LD h, const std::vector<LD>& Q, std::vector<LD>& T) const {
    std::vector<LD> F(m_, 0.0L), x(m_), z(m_, 0.0L), g(m_, 0.0L);
    std::vector<int> position(net_.size(), -1);
    for (int k = 0; k < m_; ++k) position[index_[k]] = k;
    for (int k = 0; k < m_; ++k) F[k] = Q[index_[k]];
    for (const Network::Link& l : net_.links) {
      const int a = net_.master[l.a], b = net_.master[l.b];
      if (a == b) continue;
      if (position[a] >= 0 && position[b] < 0) F[position[a]] += l.value * start[b];
      if (position[b] >= 0 && position[a] < 0) F[position[b]] += l.value * start[a];
    }
    for (int k = 0; k < m_; ++k) {
      const LD root = std::sqrt(LD(net_.C[index_[k]]));
      x[k] = root * start[index_[k]];
      F[k] /= root;
    }
    for (int j = 0; j < m_; ++j) {
      for (int k = 0; k < m_; ++k) {
        z[j] += V_[k * m_ + j] * x[k];
        g[j] += V_[k * m_ + j] * F[k];
      }
    }
    for (int j = 0; j < m_; ++j) {
      const LD lambda = A_[j * m_ + j];
      const LD decay = std::exp(-lambda * h);
      const LD integral = std::fabs(lambda * h) < 1.0e-12L ? h : -std::expm1(-lambda * h) / lambda;
      z[j] = z[j] * decay + g[j] * integral;
    }
    T = start;
    for (int k = 0; k < m_; ++k) {
      LD sum = 0.0L;
      for (int j = 0; j < m_; ++j) sum += V_[k * m_ + j] * z[j];
      T[index_[k]] = sum / std::sqrt(LD(net_.C[index_[k]]));
    }
  }

 private:
  void rotate(int p, int q) {
    const LD apq = A_[p * m_ + q];
    if (apq == 0.0L) return;
    const LD theta = (A_[q * m_ + q] - A_[p * m_ + p]) / (2 * apq);
    const LD t = (theta >= 0 ? 1.0L : -1.0L) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
    const LD c = 1 / std::sqrt(t * t + 1), s = t * c;
    for (int k = 0; k < m_; ++k) {
      const LD akp = A_[k * m_ + p], akq = A_[k * m_ + q];
      A_[k * m_ + p] = c * akp - s * akq;
      A_[k * m_ + q] = s * akp + c * akq;
    }
    for (int k = 0; k < m_; ++k) {
      const LD apk = A_[p * m_ + k], aqk = A_[q * m_ + k];
      A_[p * m_ + k] = c * apk - s * aqk;
      A_[q * m_ + k] = s * apk + c * aqk;
    }
    for (int k = 0; k < m_; ++k) {
      const LD vkp = V_[k * m_ + p], vkq = V_[k * m_ + q];
      V_[k * m_ + p] = c * vkp - s * vkq;
      V_[k * m_ + q] = s * vkp + c * vkq;
    }
  }

  const Network& net_;
  std::vector<int> index_;
  int m_ = 0;
  std::vector<LD> A_, V_;
};

constexpr int kStepLimit = 20000;
constexpr int kStepLimitExit = 99;

enum class Solution { SOLVFM, SLCRNC, SLFWBK, SLFRWD, SLGEAR, SLGRDJ, SLMODE };
struct SolutionEntry {
  Solution id;
  const char* name;
  void (*run)();
};
const SolutionEntry kSolutions[] = {
    {Solution::SOLVFM, "SOLVFM", SOLVFM}, {Solution::SLCRNC, "SLCRNC", SLCRNC}, {Solution::SLFWBK, "SLFWBK", SLFWBK},
    {Solution::SLFRWD, "SLFRWD", SLFRWD}, {Solution::SLGEAR, "SLGEAR", SLGEAR}, {Solution::SLGRDJ, "SLGRDJ", SLGRDJ},
    {Solution::SLMODE, "SLMODE", SLMODE},
};

// The least C / (sum of conductances) over the diffusion nodes at the start,
// radiation in its secant form: the forward scheme's step scale.
double least_time_constant(const Network& net) {
  std::vector<double> G(net.size(), 0.0);
  for (const Network::Link& l : net.links) {
    const int a = net.master[l.a], b = net.master[l.b];
    if (a == b) continue;
    const double ta = net.T[a], tb = net.T[b];
    const double g = l.radiative ? kStefan * l.value * (ta * ta + tb * tb) * (ta + tb) : l.value;
    G[a] += g;
    G[b] += g;
  }
  double least = 1.0e38;
  for (int i = 0; i < net.size(); ++i) {
    if (net.kind[i] == 'D' && G[i] > 0.0) least = std::min(least, net.C[i] / G[i]);
  }
  return least;
}

// Builds the network into the model arrays; returns each node's internal
// index.
std::vector<std::int32_t> build(const Network& net, double tabs) {
  testing::NetworkBuilder b;
  const std::int32_t n = net.size();
  b.dynamic_core(3 * n * (n + 1) + 16 * n + 100);
  for (int i = 0; i < n; ++i) {
    const char status = net.kind[i] == 'B' ? 'B' : 'D';
    const bool tabled = std::any_of(net.varying.begin(), net.varying.end(),
                                    [&](const Network::Varying& w) { return w.acd && w.node == i; });
    b.node(i + 1, status, net.T[i] - tabs, net.C[i]).QI = tabled ? 0.0 : net.Q[i];
  }
  for (const Network::Link& l : net.links) {
    if (l.radiative) {
      b.gr(l.a + 1, l.b + 1, l.value);
    } else {
      b.gl(l.a + 1, l.b + 1, l.value);
    }
  }
  for (int i = 0; i < n; ++i) {
    if (net.kind[i] == 'T') b.tie(net.master[i] + 1, {i + 1});
  }
  b.build();
  std::vector<std::int32_t> index(n);
  for (int i = 0; i < n; ++i) index[i] = b.index(i + 1);
  return index;
}

// What one run showed.
struct Finding {
  int exit = 0;
  std::string messages;      // banners and texts of the FAILURE and FATAL boxes
  double worst = 0.0;        // the largest error against the reference over the tolerance
  std::string worst_where;   // step, node, error
  double arith_worst = 0.0;  // the same for the arithmetic nodes' balance
  std::string arith_where;
  double coldest = 1.0e300;  // the lowest absolute temperature kept (steps and outputs)
  bool subzero = false;      // below 0 K beyond rounding
  std::string coldest_where;
  int overshoots = 0;  // SLFRWD steps that moved a node away from its own balance
  std::string overshoot_where;
  double imbalance = 0.0;  // SOLVFM with INBALA: the state's energy imbalance in W
  double balance = 0.0;    // and that over INBALA (with rounding)
  int steps = 0;
  int unsolved = 0;  // references that did not converge
  int unjudged = 0;  // steps left without a step reference (after a FAILURE or below 0 K)
  std::string unsolved_where;
  // The smallest RELXCA the run said its state can meet, where it said
  // RELXCA is below what rounding allows (0: not said); steps from there on
  // are judged against it where it is larger.
  double floor = 0.0;
  double worst_own = 0.0;  // where it said so: the largest error over RELXCA itself
  // Steps whose loads VARIABLES1 did not set for the times the step's
  // balance takes them at (judged against none).
  int unloaded = 0;
  // Processor time of the run less that of the references, in s.
  double solution_seconds = 0.0;
};

// One test a case of the sweep, so that the cases can run side by side.
class RandomNetworkSweep : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};
void PrintTo(const Case& c, std::ostream* out) { *out << "seed " << c.seed; }

std::string where(int step, double time, int node, LD error, LD value, LD reference) {
  std::ostringstream out;
  out.precision(std::getenv("TNA_SWEEP_DIGITS") ? 17 : 10);
  out << "step " << step << " (t " << time << "), node " << node + 1 << ": " << static_cast<double>(value)
      << " K against " << static_cast<double>(reference) << " K (" << static_cast<double>(error) << " K)";
  return out.str();
}

Finding run_case(const Case& c, const Network& net, const SolutionEntry& solution) {
  Finding found;
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  const std::vector<std::int32_t> index = build(net, c.tabs);
  const int n = net.size();
  Reference ref(net);
  const bool modal_linear = solution.id == Solution::SLMODE && net.linear();
  std::vector<ModalReference> modal;
  if (modal_linear) modal.emplace_back(net);

  GLOR.STEFAN = kStefan;
  GLOR.TABS = c.tabs;
  GLOR.DAMPT = 1.0;
  GLOR.ARITH = 0.0;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = 1.0e38;
  make_undefined(GLOR.DTPMAX);
  make_undefined(GLOR.DTROCA);
  // The even seeds' steady states also meet an energy balance of 0.01 W.
  const double inbala = solution.id == Solution::SOLVFM && c.seed % 2 == 0 ? 1.0e-2 : 0.0;
  if (inbala > 0.0) {
    GLOR.INBALA = inbala;
  } else {
    make_undefined(GLOR.INBALA);
  }
  make_undefined(GLOR.INBALR);
  GLOI.NLOOP = 500;
  GLOR.TIMEO = 0.0;
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  const double tol = solution.id == Solution::SOLVFM ? c.relxca / 10.0 : c.relxca;
  GLOR.RELXCA = tol;
  double span = 8.0 * c.dtimei;
  if (solution.id == Solution::SLFRWD || solution.id == Solution::SLMODE) {
    const double least = least_time_constant(net);
    if (least < 1.0e30) span = 25.0 * least;
  }
  GLOR.DTIMEI = c.dtimei;
  GLOR.TIMEND = span;
  GLOR.OUTINT = span / 2.0;

  const auto absolute = [&] {
    std::vector<LD> T(n);
    for (int i = 0; i < n; ++i) T[i] = LD(gar_thermalnodetemps(index[i])) + c.tabs;
    return T;
  };
  const auto largest_temperature = [&](const std::vector<LD>& T) {
    LD t = 1.0L;
    for (LD x : T) t = std::max(t, std::fabs(x));
    return t;
  };
  // Rounding of the temperatures themselves is no error of the run.
  // Strict: the rounding of the temperature itself, a unit in its last
  // place.
  const auto allowed = [&](LD limit, const std::vector<LD>& T) {
    return limit * (1.0L + 1.0e-9L) + (c.strict ? 0.0L : 1.0e-12L * largest_temperature(T));
  };
  // Below 0 K by more than the rounding of the temperatures.
  const auto note_cold = [&](const std::vector<LD>& T, const std::string& when) {
    const LD rounding = 1.0e-12L * largest_temperature(T);
    for (int i = 0; i < n; ++i) {
      if (T[i] < found.coldest) {
        found.coldest = static_cast<double>(T[i]);
        if (T[i] < -rounding) {
          found.subzero = true;
          found.coldest_where = when + ", node " + std::to_string(i + 1);
        }
      }
    }
  };
  const auto compare = [&](const std::vector<LD>& T, const std::vector<LD>& exact, LD limit, const std::vector<int>& nodes,
                           double& worst, std::string& worst_where, int step, double time) {
    const LD asked = allowed(limit, exact);
    if (found.floor > limit) limit = found.floor;
    const LD bound = allowed(limit, exact);
    for (int i : nodes) {
      const LD error = std::fabs(T[i] - exact[i]);
      const LD own = c.strict ? 2.0L * 2.220446049250313e-16L * std::fabs(exact[i]) : 0.0L;
      const double ratio = static_cast<double>(error / (bound + own));
      if (&worst == &found.worst) found.worst_own = std::fmax(found.worst_own, static_cast<double>(error / (asked + own)));
      if (!(ratio <= worst)) {
        worst = std::isnan(ratio) ? 1.0e300 : ratio;
        worst_where = where(step, time, i, error, T[i], exact[i]);
      }
    }
  };  std::vector<int> diffusion, arithmetic, unknown = ref.unknowns();
  for (int i = 0; i < n; ++i) {
    if (net.kind[i] == 'D') diffusion.push_back(i);
    if (net.kind[i] == 'A') arithmetic.push_back(i);
  }

  // TNA_SWEEP_DUMP=<folder>: the network and every kept step, for checks
  // made outside the test.
  std::ostringstream dump;
  dump.precision(17);
  const char* dump_folder = std::getenv("TNA_SWEEP_DUMP");
  if (dump_folder) {
    dump << "network " << n << " " << c.tabs << " " << c.relxca << "\n";
    for (int i = 0; i < n; ++i) {
      dump << "node " << i + 1 << " " << net.kind[i] << " " << net.T[i] << " " << net.C[i] << " " << net.Q[i] << " "
           << net.master[i] + 1 << "\n";
    }
    for (const Network::Link& l : net.links) {
      dump << "link " << l.a + 1 << " " << l.b + 1 << " " << (l.radiative ? "GR" : "GL") << " " << l.value << "\n";
    }
  }
  const auto dump_state = [&](const char* what, double time, const std::vector<LD>& T) {
    if (!dump_folder) return;
    dump << what << " " << time;
    for (LD x : T) dump << " " << static_cast<double>(x);
    dump << "\n";
  };
  // The loads each VARIABLES1 call set since the last step was judged, with
  // the TIMEM it set them for.
  struct SetLoads {
    double time;
    std::vector<LD> Q;
  };
  std::vector<SetLoads> set_loads;
  const bool varying = !net.varying.empty();
  if (varying) {
    const bool acd = net.with_acd();
    testing::test_blocks().variables1 = [&, acd] {
      for (const Network::Varying& w : net.varying) {
        if (!w.acd) gar_thermalnodeheatsourcesinternal(index[w.node]) = varying_load(net, w, GLOR.TIMEM);
      }
      if (acd) ACDDYU();
      std::vector<LD> Q(n, 0.0L);
      for (int i = 0; i < n; ++i) {
        const std::int32_t k = index[i];
        Q[i] = gar_thermalnodeheatsourcesalbedo(k) + gar_thermalnodeheatsourcesplanet(k) +
               gar_thermalnodeheatsourcesinternal(k) + gar_thermalnodeheatsourcesother(k) +
               gar_thermalnodeheatsourcessolar(k);
      }
      set_loads.push_back({GLOR.TIMEM, std::move(Q)});
    };
  }
  // The loads VARIABLES1 last set for time t (TIMEM within a few units in
  // its last place: a step's midpoint is formed in more than one way), or
  // the last it set at all (t not a number); none where it set none.
  const auto loads_for = [&](double t) -> const std::vector<LD>* {
    for (auto it = set_loads.rbegin(); it != set_loads.rend(); ++it) {
      if (std::isnan(t) || std::fabs(it->time - t) <= 8.0 * 2.220446049250313e-16 * std::fabs(t)) return &it->Q;
    }
    return nullptr;
  };
  // The run's WARNING that RELXCA is below what rounding allows, read once
  // it is printed.
  std::size_t read_up_to = 0;
  const auto read_floor = [&] {
    const std::string& out = unit_captured(kStdoutUnit);
    if (found.floor > 0.0 || out.size() == read_up_to) return;
    read_up_to = out.size();
    static const std::string kSaid = "the smallest RELXCA the state can meet is ";
    for (const testing::MessageBox& box : testing::boxes_in(out)) {
      const std::string text = box.text();
      const std::size_t at = text.find(kSaid);
      if (at != std::string::npos) found.floor = std::atof(text.c_str() + at + kSaid.size());
    }
  };

  std::vector<LD> previous(n);
  for (int i = 0; i < n; ++i) previous[i] = net.T[i];
  double previous_time = 0.0;
  // Processor time spent on the references, kept out of the run's.
  double reference_seconds = 0.0;
  struct ReferenceClock {
    double& spent;
    std::clock_t began = std::clock();
    ~ReferenceClock() { spent += static_cast<double>(std::clock() - began) / CLOCKS_PER_SEC; }
  };
  testing::test_blocks().variables2 = [&] {
    if (solution.id == Solution::SOLVFM) return;
    const ReferenceClock clock{reference_seconds};
    // The sweep's own guard against a run that would not end.
    if (++found.steps > kStepLimit) throw ProcessEnded{kStepLimitExit};
    const std::vector<LD> T = absolute();
    const double time = GLOR.TIMEN;
    const LD h = LD(time) - LD(previous_time);
    dump_state("step", time, T);
    note_cold(T, "step " + std::to_string(found.steps) + " (t " + std::to_string(time) + ")");
    read_floor();
    // The loads of the step's balance: under SLCRNC those of its start in
    // its start flows and of its end in the rest, under the others those
    // of its midpoint throughout.
    std::vector<LD> start_loads = ref.loads();
    if (varying) {
      const bool at_ends = solution.id == Solution::SLCRNC;
      const double midpoint = 0.5 * (previous_time + time);
      const std::vector<LD>* at_start = loads_for(at_ends ? previous_time : midpoint);
      const std::vector<LD>* at_end = loads_for(at_ends ? time : midpoint);
      if (at_start == nullptr || at_end == nullptr) {
        ++found.unloaded;
      } else {
        start_loads = *at_start;
        ref.set_loads(*at_end);
      }
    }
    std::vector<LD> exact = T;
    bool solved = true;
    switch (solution.id) {
      case Solution::SLCRNC:
      case Solution::SLFWBK:
        for (int i : unknown) exact[i] = std::max(exact[i], 1.0L);
        solved = ref.implicit_step(previous, h, true, exact, true, start_loads) ||
                 ref.implicit_step(previous, h, true, exact = T, false, start_loads);
        // A node the exactly solved step puts below absolute zero, kept at
        // absolute zero (the frame takes one within its slack there), is
        // judged against absolute zero: no temperature the model can have
        // is nearer.
        for (int i : unknown) {
          if (exact[i] < 0.0L && T[i] <= 0.0L) exact[i] = 0.0L;
        }
        if (solved) compare(T, exact, c.relxca, unknown, found.worst, found.worst_where, found.steps, time);
        break;
      case Solution::SLGEAR:
      case Solution::SLGRDJ:
        if (found.steps == 1) {
          for (int i : unknown) exact[i] = std::max(exact[i], 1.0L);
          solved = ref.implicit_step(previous, h, false, exact, true, start_loads) ||
                   ref.implicit_step(previous, h, false, exact = T, false, start_loads);
          if (solved) compare(T, exact, c.relxca, unknown, found.worst, found.worst_where, found.steps, time);
        }
        break;
      case Solution::SLFRWD: {
        ref.explicit_step(previous, h, exact);
        compare(T, exact, c.relxca, diffusion, found.worst, found.worst_where, found.steps, time);
        for (int i : diffusion) {
          LD balance = 0.0L;
          if (!ref.own_balance(previous, i, balance)) continue;
          if (std::fabs(T[i] - balance) > std::fabs(previous[i] - balance) + allowed(c.relxca, T)) {
            if (found.overshoots++ == 0) {
              found.overshoot_where = where(found.steps, time, i, T[i] - balance, T[i], balance) + " from " +
                                      std::to_string(static_cast<double>(previous[i])) + " K over " +
                                      std::to_string(static_cast<double>(h)) + " s";
            }
          }
        }
        break;
      }
      case Solution::SLMODE:
        if (modal_linear) {
          modal[0].step(previous, h, ref.loads(), exact);
          compare(T, exact, std::max(c.relxca, 1.0e-3), diffusion, found.worst, found.worst_where, found.steps, time);
        }
        break;
      case Solution::SOLVFM:
        break;
    }
    // A step kept below 0 K may have no solution at all (the trapezoidal
    // rule from 1000 K over a long step): it is judged by its temperatures.
    const auto below_zero = [](const std::vector<LD>& s) {
      return std::any_of(s.begin(), s.end(), [](LD x) { return x < -1.0e-6L; });
    };
    const bool cold = below_zero(T) || below_zero(previous);
    // After a FAILURE the run has said its state is not the step's solution:
    // a step from there may have none above 0 K.
    const bool failed = failure_count() > 0;
    if (!solved) ++found.unjudged;
    if (!solved && !cold && !failed && found.unsolved++ == 0) found.unsolved_where = "step " + std::to_string(found.steps);
    // Whatever the scheme, the arithmetic nodes end each step in balance
    // with the rest, under the loads set last.
    if (varying && loads_for(std::nan("")) != nullptr) ref.set_loads(*loads_for(std::nan("")));
    set_loads.clear();
    std::vector<LD> balanced = T;
    for (int i : arithmetic) balanced[i] = std::max(balanced[i], 1.0L);
    if (ref.arithmetic(balanced)) {
      compare(T, balanced, c.relxca, arithmetic, found.arith_worst, found.arith_where, found.steps, time);
    } else if (!cold && !failed && found.unsolved++ == 0) {
      found.unsolved_where = "arithmetic balance at step " + std::to_string(found.steps);
    }
    previous = T;
    previous_time = time;
  };
  testing::test_blocks().outputs = [&] { note_cold(absolute(), "output at t " + std::to_string(GLOR.TIMEN)); };

  std::optional<testing::ScratchDir> folder;
  if (net.with_acd()) {
    folder.emplace("sweep_" + std::to_string(c.seed) + "_" + solution.name);
    if (!testing::write_acd("MAIN.acd", acd_of(net))) ADD_FAILURE() << "seed " << c.seed << ": MAIN.acd not written";
  }
  const std::clock_t began = std::clock();
  const int code = testing::exit_code_of([&] {
    if (folder) {
      acds_open("MAIN");
      acds_staticload();
    }
    solution.run();
  });
  if (folder) acds_close();
  found.solution_seconds = static_cast<double>(std::clock() - began) / CLOCKS_PER_SEC - reference_seconds;
  read_floor();
  found.exit = code == -1 ? (failure_count() > 0 ? 2 : 0) : code;
  for (const testing::MessageBox& box : testing::boxes_in(unit_captured(kStdoutUnit))) {
    if (box.banner == "FAILURE" || box.banner == "FATAL ERROR" || box.text().find("RELXCA exceeded") != std::string::npos) {
      const std::string text = box.text();
      if (found.messages.find(text) == std::string::npos) found.messages += "[" + box.banner + "] " + text + " ";
    }
  }
  if (solution.id == Solution::SOLVFM && code == -1) {
    if (varying && loads_for(std::nan("")) != nullptr) ref.set_loads(*loads_for(std::nan("")));
    const std::vector<LD> T = absolute();
    dump_state("steady", 0.0, T);
    note_cold(T, "end");
    std::vector<LD> exact = T;
    for (int i : unknown) exact[i] = std::max(exact[i], 1.0L);
    if (ref.steady(exact)) {
      compare(T, exact, tol, unknown, found.worst, found.worst_where, 1, 0.0);
    } else {
      found.unsolved = 1;
      found.unsolved_where = "steady state";
    }
    if (inbala > 0.0) {
      // The network's imbalance at the state the run left, against INBALA
      // and what rounding of its temperatures alone can leave.
      std::vector<LD> f;
      ref.flows(T, f, nullptr);
      LD imbalance = 0.0L;
      for (int i : unknown) imbalance += f[i];
      found.imbalance = static_cast<double>(std::fabs(imbalance));
      found.balance = static_cast<double>(std::fabs(imbalance) / (LD(inbala) + ref.rounding_of_flows(T)));
    }
  }
  if (dump_folder) {
    std::ofstream(std::string(dump_folder) + "/seed" + std::to_string(c.seed) + "_" + solution.name + ".txt")
        << dump.str() << "exit " << found.exit << "\n";
  }
  return found;
}

// The seeds: networks of 10 to 60 nodes from 0 K, 300 K and 1000 K, TABS 0
// and 273.15, RELXCA from 1e-2 to 1e-4, steps from 0.1 s to 1000 s.
const Case kCases[] = {
    {1, 12, 300.0, 0.0, 1.0e-2, 10.0},     {2, 15, 0.0, 273.15, 1.0e-3, 1.0},
    {3, 20, 1000.0, 0.0, 1.0e-3, 100.0},   {4, 25, 300.0, 273.15, 1.0e-4, 10.0},
    {5, 30, 0.0, 0.0, 1.0e-2, 1000.0},     {6, 40, 1000.0, 273.15, 1.0e-2, 0.1},
    {7, 18, 1000.0, 0.0, 1.0e-4, 1.0},     {8, 60, 300.0, 0.0, 1.0e-3, 50.0},
    {9, 10, 0.0, 273.15, 1.0e-4, 100.0},   {10, 35, 300.0, 0.0, 1.0e-2, 5.0},
    {11, 22, 1000.0, 273.15, 1.0e-3, 20.0}, {12, 50, 0.0, 0.0, 1.0e-3, 10.0},
    {13, 16, 300.0, 0.0, 1.0e-3, 10.0, false},  {14, 30, 0.0, 273.15, 1.0e-4, 100.0, false},
    {15, 45, 1000.0, 0.0, 1.0e-2, 1.0, false},
    {16, 14, 1000.0, 0.0, 1.0e-3, 10.0, true, 0.1},  {17, 20, 300.0, 273.15, 1.0e-2, 50.0, true, 0.1},
    {1014, 45, 300.0, 0.0, 1.0e-2, 0.5, true, 0.1},  {1044, 42, 1000.0, 273.15, 1.0e-3, 0.5, false},
    {1010, 18, 1000.0, 0.0, 1.0e-2, 780.0, true, 0.1},
    {1137, 53, 1000.0, 273.15, 1.0e-4, 0.2407822962}, {1391, 22, 300.0, 0.0, 1.0e-4, 2.29246803},
};

// The case drawn from a seed (the table's own seeds below 1000 are set by
// hand, not drawn).
Case case_drawn_from(std::uint64_t seed) {
  Random r(seed * 7919);
  const double starts[] = {0.0, 300.0, 1000.0};
  Case c{seed, 10 + r.below(51), starts[r.below(3)], r.uniform() < 0.5 ? 0.0 : 273.15,
         std::pow(10.0, -2.0 - r.below(3)), std::pow(10.0, -1.0 + 4.0 * r.uniform())};
  c.radiation = r.uniform() < 0.8;
  c.gl_top = r.uniform() < 0.7 ? 1.0e9 : 0.1;
  return c;
}

// Extra case k: the case drawn from seed 1000 + k.
Case drawn_case(int k) { return case_drawn_from(static_cast<std::uint64_t>(1000 + k)); }

// Drawn cases kept in the table: 1063, a diffusion node tied by radiation to
// a pair of nodes without capacitance whose joint passes contract slowly;
// 1033 and 1055, steps that reach NLOOP still contracting steadily
// within their tolerance (GL up to 1e9 against small capacitances); 2168
// and 2268, passes that contract by 2 % or less while the last pass's
// changes alone do not bound what is left, and a first attempt that runs
// out of its passes and is taken again shorter; 2174, a step that returns
// from 0.016 s to DTIMEI 3.24 s and ends its passes 135 K from its solution
// (nodes driven on from there run away); 2621, 2670, 2752 and 2885,
// networks SLGRDJ's node-by-node passes once stopped on (a node tied to a
// partner by a conductor that joins it to itself, passes settled below
// absolute zero); 6164 and 6189, nodes without capacitance held only by
// radiation near 0 K, whose joint balance's Newton corrections ran to
// 1e31-1e76 K: taken, or refused at every step length down to DTMIN);
// 4670 and 6078, tie groups holding nodes that decay to a boundary at 0 K,
// whose partners the joint balance and the passes took back and forth;
// 4052, 4298 and 7321, a first step cut to a small part of the attempt
// given up, its steps growing back from there; 7165, a correction passing
// from node to node, a little larger at the second pass at every step
// length down to a fiftieth of the network's own; 5076 and 6248, from 0 K,
// radiating nodes without capacitance at absolute zero in a tie group
// whose solve sent them to 1e10 K and beyond; 4246 and 6342, networks from
// 0 K whose nodes without capacitance radiation holds near absolute zero,
// where SLMODE's joint balance ran to 1e16 K and beyond and the run stopped
// at the temperature limit; 6610, 6827, 7387, 7389, 7522, 7565 and 7933,
// the same nodes under SLFRWD and SLMODE, stopped at the temperature limit
// or at a step reduced to zero, or left up to 26 times RELXCA off their
// balance; 1040, a pair of nodes tied by GL 56 that reaches its steady 0 K
// only by radiation, whose steady iterations are solved with radiation's
// slopes lifted and move it by a few units in its last place from 0.21 K;
// 1090 and 7498, steady iterations in the lifted and held forms that do
// reach their solution; 8101, a network near 0 K under TABS 273.15 whose
// last pass moves nodes by a unit in the last place of T, which once
// counted as unsettled; 6064, 9466, 9582, 9725, 10010 and 10722, nodes
// without capacitance held by radiation alone near 0 K that SLGEAR once left
// up to twice RELXCA off their balance (its Newton steps from below passed
// the balance, and the first correction back was taken for a term of a
// contracting series), or stopped on as singular; 8501, a pair held by
// radiation alone near 0 K beside a modal node a rounding below absolute
// zero, whose correction ran to 1e144 K and took the whole joint balance's
// with it, so that a tied pair beside it was left 6 RELXCA off its balance;
// 1080, nodes without capacitance near 0 K whose joint balance under SLMODE
// once ended in a FAILURE after a correction of 1.6e36 K, then a step
// reduced to zero; 4390, 9449 and 12246, networks from 0 K whose first
// SLGEAR steps were cut to where the Newton passes ran away (4390 and 9449:
// "Singular submatrix", a group without capacitance said to have no
// conductance out, though radiation holds it) or reached NLOOP; 10449 (from
// 0 K), 12010, 12086, 12169 and 12185 (from 1000 K), steps whose
// node-by-node passes do not reach their solution at NLOOP (light nodes tied
// far beyond their capacitance over the step, radiation at 1e3-1e5 K), kept
// far off, after which SLCRNC and SLFWBK ran away and stopped with
// "Iteration diverged (temperature > 1.0D10) at the shortest time step",
// untrue; 34905 and 34996, hot clusters radiating among their D nodes,
// weakly held, whose steady iterations close in slowly and were judged
// within their criterion after an extrapolation or the last capped
// iteration (3 and 1.6 times off); 34046, a pair tied by GL 1.5e6 that
// radiation alone holds near 0 K, put at 0.0016 K by an extrapolation and
// judged there on corrections within rounding in the lifted form (16 times
// off); 33049, a network of GL only whose extrapolation put a node at NaN
// (the untrue "Temperature > 1.0D10 detected"); 19133 and 34775, steady
// iterations in the held and lifted forms that stand within their criterion
// and ended with the NLOOP FAILURE; 34146, a steady state whose nodes at 0 K
// the reference's elimination had no pivot for (one a rounding below
// absolute zero); 33515, SLFRWD's nodes without capacitance measured with
// the secant conductances at every node, one beside a node near 0 K left
// 1.0036 RELXCA off its balance.
const int kDrawnCases[] = {33,    55,    63,    1168,  1268,  1174,  2621,  2670,  2752,  2885,  6164,  6189,
                           4052,  4298,  4670,  6078,  7321,  7165,  5076,  6248,  4246,  6342,  6610,  6827,
                           7387,  7389,  7522,  7565,  7933,  1040,  1090,  7498,  8101,  6064,  9466,  9582,
                           9725,  10010, 10722, 8501,  1080,  4390,  9449,  12246, 11010, 11086, 11169, 11185,
                           34905, 34996, 34046, 33049, 19133, 34775, 34146, 33515};

// Networks drawn from the seeds below, run under SLCRNC and SLFWBK at a
// tight RELXCA and judged against it (strict): 60005, eight steps that
// ended with the NLOOP FAILURE within 0.009 RELXCA at 1e-10, where the
// rounding of the temperatures bounds what a step can show (a WARNING once
// now); 60065, whose steps fell back to 0.0083 s (228 steps where 30 do);
// 60103, a step kept 521 RELXCA off its solution with exit 0; 303009 and
// 303017, loads following time, whose steps were kept 1.7 and 34 K off
// their solution with exit 0 (the joint solve's start flows took the loads
// of the step's end). Nodes cooling onto 0 K, their steps taken again
// shorter for balances below absolute zero: 60269 at 1e-8 and 400432 at
// 1e-10, whose steps climbed back by a factor of 2 to the length that
// failed and halved down again (2,286 and over 20,000 steps where 30 and 51
// do); 400431, a pair tied 440 times beyond its capacitance beside a node
// tied by 1.6e8 W/K to a sink at 0 K, whose steps stood 8 RELXCA off on the
// passes' moves where the joint measure failed on that node; 402693, a node
// aimed 1.7e-7 K below absolute zero and put there moved its partner 88
// RELXCA off its balance. 402772, from 0 K beside a node at absolute zero:
// the joint corrections, by secant conductances at every node, shrank by
// 0.79 a correction and stood 2.3 RELXCA off the step's solution; 402907
// at 1e-6, where corrections by the derivatives from far off put a node at
// 1.5e9 K and the run stopped; 400019, whose first step stood with a node
// at 3.7e8 K, the joint solve reading 5.9e14 K as rounding, and the run
// stopped.
struct TightCase {
  std::uint64_t seed;
  double relxca;
  int most_steps = 0;
};
const TightCase kTightCases[] = {{60005, 1.0e-10},       {60065, 1.0e-10},      {60103, 1.0e-10},
                                 {303009, 1.0e-10},      {303017, 1.0e-10},     {60005, 1.0e-12},
                                 {60269, 1.0e-8, 100},   {400432, 1.0e-10, 150}, {400431, 1.0e-10},
                                 {402693, 1.0e-10},      {402772, 1.0e-10},     {402907, 1.0e-6},
                                 {400019, 1.0e-10}};

// RELXCA from TNA_SWEEP_RELXCA (a, or a:b for log-uniform from a to b, from
// a stream of its own for each seed) in place of the case's, taken after
// the draws so that the networks stay as they are; TNA_SWEEP_STRICT=1
// judges against RELXCA itself (Case::strict).
void relxca_from_environment(std::vector<Case>& cases) {
  if (const char* range = std::getenv("TNA_SWEEP_RELXCA")) {
    double a = 0.0, b = 0.0;
    const int read = std::sscanf(range, "%lf:%lf", &a, &b);
    if (read < 1 || !(a > 0.0) || (read == 2 && !(b >= a))) {
      ADD_FAILURE() << "TNA_SWEEP_RELXCA=" << range << ": expected a or a:b";
      cases.clear();
      return;
    }
    for (Case& c : cases) {
      Random r(c.seed * 15485863 + 3);
      c.relxca = read == 2 ? r.log_uniform(a, b) : a;
    }
  }
  if (const char* strict = std::getenv("TNA_SWEEP_STRICT")) {
    for (Case& c : cases) c.strict = c.strict || std::string(strict) == "1";
  }
}

// The table, and with TNA_SWEEP_EXTRA=<count> that many more cases drawn
// from seeds 1001 on. For a wider sweep by hand, TNA_SWEEP_SEEDS=a-b runs the
// cases drawn from seeds a to b instead (a fresh range for each change);
// TNA_SWEEP_ONLY=<solution> keeps one solution.
std::vector<Case> sweep_cases() {
  if (const char* range = std::getenv("TNA_SWEEP_SEEDS")) {
    unsigned long long a = 0, b = 0;
    if (std::sscanf(range, "%llu-%llu", &a, &b) != 2 || a > b) {
      ADD_FAILURE() << "TNA_SWEEP_SEEDS=" << range << ": expected a-b";
      return {};
    }
    std::vector<Case> cases;
    for (unsigned long long seed = a; seed <= b; ++seed) cases.push_back(case_drawn_from(seed));
    relxca_from_environment(cases);
    return cases;
  }
  std::vector<Case> cases(std::begin(kCases), std::end(kCases));
  const char* extra = std::getenv("TNA_SWEEP_EXTRA");
  const int count = extra ? std::atoi(extra) : 0;
  for (int k : kDrawnCases) {
    if (k > count) cases.push_back(drawn_case(k));
  }
  for (int k = 1; k <= count; ++k) cases.push_back(drawn_case(k));
  for (const std::uint64_t seed : kDanglingSeeds) cases.push_back(case_drawn_from(seed));
  for (const TightCase& t : kTightCases) {
    Case c = case_drawn_from(t.seed);
    c.relxca = t.relxca;
    c.strict = true;
    c.trapezoidal_only = true;
    c.most_steps = t.most_steps;
    cases.push_back(c);
  }
  relxca_from_environment(cases);
  return cases;
}

// Runs that still break the rule, each a fault of the solution named (not
// of the sweep). Such a run is left out of the sweep until mended;
// TNA_SWEEP_OPEN=1 holds it to the rule as well.
struct OpenRun {
  std::uint64_t seed;
  const char* solution;
};
const std::vector<OpenRun> kOpenRuns = {};
// Sound runs held to exit 0: each once ended in a FAILURE or a stop (2174:
// a step a shorter one mends; the SLGRDJ runs: a conductor between tied
// nodes, passes settled below absolute zero, nodes held by radiation
// alone near 0 K, whose joint balance takes the secant of radiation, a tie
// group at 0 K, steps growing back after a short first step, a
// correction a little larger at the second pass, or a tie group holding a
// radiating node at absolute zero; the SLMODE and SLFRWD runs: nodes held
// by radiation alone near 0 K, whose joint balance's correction ran to the
// temperature limit or left them off their balance; the SOLVFM runs: steady
// iterations in another radiative form than Newton's that end on
// corrections within rounding; 9101: a last pass whose moves of a unit in
// the last place of T near absolute zero were not rounding; the SLGEAR
// runs: from 0 K, pairs of nodes without capacitance tied by GL and held by
// radiation alone, whose Newton matrix was singular; 5390, 10449 and 13246,
// first steps cut until the passes ran away or reached NLOOP; the SLCRNC and
// SLFWBK runs from 1010 on: steps whose passes end at NLOOP far from their
// solution, which is then solved for all the step's nodes at once, and
// 2168 and 2268, whose passes contract by 2 % or less, so that only that
// solve bounds what is left; the SOLVFM runs from 20133 on: an extrapolation
// put at NaN, and steady iterations in the held and lifted forms that stand
// within their criterion at NLOOP, as Newton's method on the network's
// balances measures).
const std::vector<OpenRun> kSoundRuns = {
    {2174, "SLFWBK"}, {3621, "SLGRDJ"}, {3670, "SLGRDJ"}, {3752, "SLGRDJ"}, {3885, "SLGRDJ"}, {7164, "SLGRDJ"},
    {7189, "SLGRDJ"}, {5052, "SLGRDJ"}, {5298, "SLGRDJ"}, {5670, "SLGRDJ"}, {7078, "SLGRDJ"}, {8321, "SLGRDJ"},
    {8165, "SLGRDJ"}, {6076, "SLGRDJ"}, {7248, "SLGRDJ"}, {5246, "SLMODE"}, {7342, "SLMODE"}, {7610, "SLFRWD"},
    {7610, "SLMODE"}, {7827, "SLFRWD"}, {7827, "SLMODE"}, {8387, "SLFRWD"}, {8387, "SLMODE"}, {8389, "SLFRWD"},
    {8389, "SLMODE"}, {8522, "SLFRWD"}, {8522, "SLMODE"}, {8565, "SLFRWD"}, {8565, "SLMODE"}, {8933, "SLFRWD"},
    {8933, "SLMODE"}, {2090, "SOLVFM"}, {8498, "SOLVFM"}, {9101, "SLFWBK"}, {7164, "SLGEAR"}, {7189, "SLGEAR"},
    {7248, "SLGEAR"}, {7342, "SLGEAR"}, {7610, "SLGEAR"}, {7827, "SLGEAR"}, {8387, "SLGEAR"}, {8389, "SLGEAR"},
    {8522, "SLGEAR"}, {8565, "SLGEAR"}, {8933, "SLGEAR"}, {11722, "SLGEAR"}, {9501, "SLFRWD"}, {9501, "SLMODE"},
    {2080, "SLMODE"}, {5390, "SLGEAR"}, {10449, "SLGEAR"}, {13246, "SLGEAR"}, {1010, "SLCRNC"}, {2168, "SLCRNC"},
    {2268, "SLCRNC"}, {10449, "SLCRNC"}, {10449, "SLFWBK"}, {12010, "SLCRNC"}, {12010, "SLFWBK"}, {12086, "SLCRNC"},
    {12086, "SLFWBK"}, {12169, "SLCRNC"}, {12169, "SLFWBK"}, {12185, "SLCRNC"}, {12185, "SLFWBK"},
    {20133, "SOLVFM"}, {34049, "SOLVFM"}, {35775, "SOLVFM"}};
// Runs held to exit 2 with their NLOOP FAILURE, which is true: 2040 under
// SOLVFM, whose tied pair drifts from 0.21 K by a few units in its last
// place an iteration, so its corrections bound nothing; 35146 under SOLVFM,
// a node that radiation alone joins to a boundary at 0 K, left at 0.84 K.
const std::vector<OpenRun> kFailingRuns = {{2040, "SOLVFM"}, {35146, "SOLVFM"}};
bool listed(const std::vector<OpenRun>& runs, std::uint64_t seed, const char* solution) {
  return std::any_of(runs.begin(), runs.end(),
                     [&](const OpenRun& r) { return r.seed == seed && std::string(r.solution) == solution; });
}
bool open_run(std::uint64_t seed, const char* solution) {
  return std::getenv("TNA_SWEEP_OPEN") == nullptr && listed(kOpenRuns, seed, solution);
}

TEST_P(RandomNetworkSweep, EveryRunEndsWithinItsToleranceOrSaysWhyAndNeverBelowAbsoluteZero) {
  const bool verbose = std::getenv("TNA_SWEEP_VERBOSE") != nullptr;
  const char* only = std::getenv("TNA_SWEEP_ONLY");
  {
    const Case& c = GetParam();
    const Network net = random_network(c);
    for (const SolutionEntry& solution : kSolutions) {
      if (only && std::string(only) != solution.name) continue;
      if (c.trapezoidal_only && solution.id != Solution::SLCRNC && solution.id != Solution::SLFWBK) continue;
      if (open_run(c.seed, solution.name)) continue;
      const auto began = std::chrono::steady_clock::now();
      const Finding f = run_case(c, net, solution);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      std::ostringstream label;
      label << "seed " << c.seed << " (" << c.nodes << " nodes from " << c.start << " K, RELXCA " << c.relxca
            << (c.strict ? " strict" : "") << ", DTIMEI " << c.dtimei << (c.radiation ? "" : ", GL only")
            << (c.gl_top < 1.0e9 ? ", GL to 0.1" : "") << (net.varying.empty() ? "" : ", loads following time")
            << (net.shape.empty() ? "" : ", " + net.shape)
            << ") " << solution.name;
      std::ostringstream summary;
      summary << label.str() << ": exit " << f.exit << ", " << f.steps << " steps, error/tolerance " << f.worst
              << " (" << f.worst_where << "), arithmetic " << f.arith_worst << " (" << f.arith_where << "), coldest "
              << f.coldest << " K";
      if (f.imbalance > 0.0) summary << ", imbalance " << f.imbalance << " W (" << f.balance << " x INBALA)";
      if (f.floor > 0.0) summary << ", RELXCA said below rounding (" << f.floor << " K; " << f.worst_own << " x RELXCA)";
      if (f.overshoots > 0) summary << ", " << f.overshoots << " overshoots (" << f.overshoot_where << ")";
      if (!f.messages.empty()) summary << "; " << f.messages;
      if (verbose) std::cout << summary.str() << " [" << seconds << " s; solution " << f.solution_seconds << " s]\n";

      EXPECT_EQ(f.unsolved, 0) << label.str() << ": the reference did not converge at " << f.unsolved_where;
      EXPECT_EQ(f.unloaded, 0) << label.str() << ": steps whose loads were not set for the times their balance takes";
      if (c.most_steps > 0) {
        EXPECT_LE(f.steps, c.most_steps) << summary.str();
      }
      if (listed(kSoundRuns, c.seed, solution.name)) {
        EXPECT_EQ(f.exit, 0) << summary.str();
      }
      if (listed(kFailingRuns, c.seed, solution.name)) {
        EXPECT_EQ(f.exit, 2) << summary.str();
        EXPECT_NE(f.messages.find("NLOOP"), std::string::npos) << summary.str();
      }
      if (f.subzero) {
        ADD_FAILURE() << label.str() << ": kept " << f.coldest << " K at " << f.coldest_where << "\n" << summary.str();
      }
      if (f.exit == 0) {
        if (f.worst > 1.0) {
          ADD_FAILURE() << label.str() << ": exit 0 at " << f.worst << " x its tolerance: " << f.worst_where;
        }
        if (f.arith_worst > 1.0) {
          ADD_FAILURE() << label.str() << ": exit 0 with an arithmetic node " << f.arith_worst
                        << " x RELXCA from its balance: " << f.arith_where;
        }
        if (f.balance > 1.0) {
          ADD_FAILURE() << label.str() << ": exit 0 with an energy imbalance of " << f.imbalance << " W, "
                        << f.balance << " x INBALA";
        }
        if (f.overshoots > 0) {
          ADD_FAILURE() << label.str() << ": exit 0 with " << f.overshoots
                        << " steps beyond a node's own balance: " << f.overshoot_where;
        }
      } else {
        // A FAILURE or a stop must say something true of this network: every
        // node reaches a boundary and every reference stays finite.
        for (const char* untrue : {"not to a boundary", "Temperature > 1.0", "temperature > 1.0",
                                   "Time step reduced to zero", "less than DTMIN"}) {
          if (f.messages.find(untrue) != std::string::npos) {
            ADD_FAILURE() << label.str() << ": exit " << f.exit << " with \"" << untrue << "\"\n" << summary.str();
          }
        }
        // A FAILURE that the iteration did not converge, on a run whose every
        // step is within a tenth of its tolerance (strict: within it), is
        // not true either (a step with no reference to judge it by is within
        // nothing).
        const double within = c.strict ? 1.0 : 0.1;
        if (f.exit == 2 && f.unjudged == 0 && f.worst <= within && f.arith_worst <= within && f.overshoots == 0 &&
            f.balance <= within && f.messages.find("converge") != std::string::npos) {
          ADD_FAILURE() << label.str() << ": a FAILURE on runs within " << std::max(f.worst, f.arith_worst)
                        << " x their tolerance\n" << summary.str();
        }
      }
    }
  }
}

// Each case's test is named by its seed (seed1014), and a seed that comes
// again in the cases by its turn as well (seed1014_2).
std::vector<std::string> case_names(const std::vector<Case>& cases) {
  std::vector<std::string> names;
  std::map<std::uint64_t, int> seen;
  for (const Case& c : cases) {
    const int turn = ++seen[c.seed];
    names.push_back("seed" + std::to_string(c.seed) + (turn > 1 ? "_" + std::to_string(turn) : ""));
  }
  return names;
}
INSTANTIATE_TEST_SUITE_P(, RandomNetworkSweep, ::testing::ValuesIn(sweep_cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           static const std::vector<std::string> names = case_names(sweep_cases());
                           return names[info.index];
                         });

}  // namespace
}  // namespace tna
