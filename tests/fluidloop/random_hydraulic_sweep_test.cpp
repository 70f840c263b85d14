// One sweep over random hydraulic networks (series pipes, parallel branches,
// loops driven by a pump, tees, reservoirs joined directly; fitting losses,
// smooth and rough walls, laminar and turbulent; air, water and R12 vapour;
// drives from 0.01 Pa to 1 bar; from rest and from a guess; DAMPM 1 and 0.5;
// one pass and 200 passes a step) under FLTNTS, FLTMTS, FLTNTF and FGENFI.
// Seeds above 100000 draw other shapes: parallel branches between wide
// junctions without friction, and pipes of 20 nodes at large pressure ratios.
// Every run is held to one rule against the steady solution of the links'
// momentum equations, solved here by Newton's method in long double at the
// temperatures the run's hydraulic passes saw: a run that ends without a
// FAILURE has every flow within ten times RELXMA of it (flows within MINFLO
// count as equal, and so does the flow of a link whose drop is within MINDP
// of its steady drop, as the loops judge a link); a run whose flows are not
// within that ends with the FAILURE; a run of one pass per step whose flows
// have converged far inside it does not end with one; a sound network neither stops nor crawls (steps
// of a millionth of the plan, FGENFI's steps at DTMIN four in a row, a
// hundred times the steps planned: the sweep stops such runs). FGENFI's link
// density is taken either as the method interpolates it or, for a flow
// into an end of no length, as the upstream end's (a jet into a plenum,
// leaving at the plenum's pressure or, choked, at its critical one), and
// for a flow out of an end of no length into a denser node that other
// flows enter too (a tee) as that end's up to the node: the run is judged
// against the nearer of the two steady states.
// TNA_SWEEP_TABLE=1 (or "links") prints every run's line (and its
// flows), TNA_SWEEP_SEED=n runs seed n alone, TNA_SWEEP_SEEDS=a-b seeds a
// to b instead of the table's, TNA_SWEEP_ONLY=<solution> runs that solution
// alone, TNA_SWEEP_PATIENT lets crawling runs go on.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fluidloop/fgenfi.h"
#include "fluidloop/fluid_initial_state.h"
#include "fluidloop/fluid_loop_model.h"
#include "fluidloop/fluid_transient_frame.h"
#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/process.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/print_state.h"
#include "store/real_tests.h"
#include "support/loaded_network.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "support/steady_hydraulics.h"

namespace tna {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Exit codes of runs the sweep stops: far more steps than planned; steps
// of a millionth of the plan (the run would take a million times its
// steps); FGENFI's steps at DTMIN four in a row.
constexpr int kStepCap = 99, kTinySteps = 98, kAtMinimum = 97;

struct SweepSolution {
  const char* name;
  void (*run)();
  bool fgenfi;
};
const SweepSolution kSweepSolutions[] = {
    {"FLTNTS", FLTNTS, false}, {"FLTMTS", FLTMTS, false}, {"FLTNTF", FLTNTF, false}, {"FGENFI", FGENFI, true}};

struct SweepNode {
  char status;
  double P, D, A, L, eps;
};
struct SweepLink {
  int e1, e2;
  double GP, Ps;
};

// One network and the settings its runs share.
struct SweepCase {
  unsigned seed = 0;
  std::string shape, wall, fluid;
  double T = 300.0, VQ = 1.0, drive = 0.0;
  std::vector<SweepNode> nodes;
  std::vector<SweepLink> links;
  bool from_rest = true, inertia = false;
  double DAMPM = 1.0, RELXMA = 1.0e-6, MINDP = 1.0e-3, MINFLO = 0.0;
  std::int32_t NLOOPH = 200;
  std::vector<double> start_P, start_M;  // the run's start state
  // FGENFI's start from a guess on the later pipes (see fgenfi_guess): the
  // same offsets about FGENFI's own steady state (empty: start_P, start_M).
  std::vector<double> fgenfi_start_P, fgenfi_start_M;
  std::string fgenfi_start;              // what that start is drawn about
  testing::SteadySolution reference;     // at the fluid's set temperature

  std::string describe() const {
    char s[300];
    std::snprintf(s, sizeof s,
                  "seed %u: %s, %s walls, %s, drive %.3g Pa, from %s, DAMPM %g, NLOOPH %d, RELXMA %g, MINDP %g%s", seed,
                  shape.c_str(), wall.c_str(), fluid.c_str(), drive, from_rest ? "rest" : "a guess", DAMPM, NLOOPH,
                  RELXMA, MINDP, inertia ? ", QTRSOL NO" : "");
    return s;
  }
};

// Deterministic draws (the standard distributions differ between libraries).
class Draw {
 public:
  explicit Draw(unsigned seed) : g_(seed * 7919u + 17u) {}
  double uniform(double a, double b) { return a + (b - a) * static_cast<double>(g_() >> 11) * 0x1.0p-53; }
  double log_uniform(double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); }
  int integer(int a, int b) { return a + static_cast<int>(g_() % static_cast<std::uint64_t>(b - a + 1)); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }

 private:
  std::mt19937_64 g_;
};

// The speed of sound FGENFI gives a node in its choke rule: from the node's
// density slopes, 1 / c^2 = drho/dP + (drho/dh) / rho (for a vapour, from
// its Joule-Thomson coefficient and compressibility), which for R12 differs
// from the slopes of its density and enthalpy functions by a few 1e-4.
long double method_sound_speed(double P, double T, double VQ, std::int32_t FT, std::int32_t node) {
  double drdh = 0.0, drdP = 0.0, rho = 0.0;
  XDRHO(XENTH(P, T, VQ, FT, node), FT, node, GLOR.PABS, P, VQ, GLOR.TABS, T, drdh, drdP, rho);
  const double compressibility = drdP + drdh / rho;
  return compressibility > 0.0 ? 1.0L / std::sqrt(static_cast<long double>(compressibility))
                               : std::numeric_limits<long double>::infinity();
}

// The densities and viscosities of the case's nodes at temperatures T.
testing::SteadyNetwork steady_network(const SweepCase& c, const std::vector<double>& T, bool fgenfi,
                                      testing::LinkDensity link_density) {
  testing::SteadyNetwork net;
  net.form = fgenfi ? testing::MomentumForm::Fgenfi : testing::MomentumForm::HydraulicLoop;
  net.link_density = link_density;
  for (const SweepNode& n : c.nodes) net.nodes.push_back({n.status != 'F', n.P, n.A, n.D, n.L, n.eps});
  for (const SweepLink& l : c.links) net.links.push_back({l.e1, l.e2, l.GP, l.Ps});
  const std::int32_t FT = FTYPEI(c.fluid);
  const double VQ = c.VQ;
  net.density = [T, VQ, FT](int i, long double P) {
    return static_cast<long double>(XRHO(static_cast<double>(P), T[static_cast<std::size_t>(i)], VQ, FT, i + 1));
  };
  net.viscosity = [T, VQ, FT](int i, long double P) {
    return static_cast<long double>(XVISC(static_cast<double>(P), T[static_cast<std::size_t>(i)], VQ, FT, i + 1));
  };
  net.sound_speed = [T, VQ, FT](int i, long double P) {
    return method_sound_speed(static_cast<double>(P), T[static_cast<std::size_t>(i)], VQ, FT, i + 1);
  };
  net.PABS = GLOR.PABS;
  return net;
}

// Solves the steady network inside the exit trap (a property routine that
// stops would end the test program otherwise).
testing::SteadySolution solve_reference(const SweepCase& c, const std::vector<double>& T, bool fgenfi,
                                        testing::LinkDensity link_density = testing::LinkDensity::AtLinkPoint,
                                        const std::vector<long double>& guess_M = {},
                                        const std::vector<long double>& guess_P = {}) {
  testing::SteadySolution s;
  testing::SteadyNetwork net = steady_network(c, T, fgenfi, link_density);
  if (guess_P.size() == net.nodes.size()) {
    for (std::size_t i = 0; i < net.nodes.size(); ++i) {
      if (!net.nodes[i].fixed) net.nodes[i].P = guess_P[i];
    }
  }
  const int code = testing::exit_code_of([&] { s = testing::solve_steady(net, guess_M); });
  if (code != -1) s.why = "a property routine stopped";
  return s;
}

// Seeds above this draw the shapes of draw_late_shape instead; the seeds up
// to it draw what they always drew.
constexpr unsigned kLateShapeSeeds = 100000;

// The shapes that once broke runs of ordinary networks: parallel branches
// between junctions without friction (wide, short, smooth nodes, links of
// GP 1e8) and a pipe of 20 nodes at a large pressure ratio.
void draw_late_shape(SweepCase& c, Draw& d) {
  static const char* const kFluids[] = {"AIR", "WATER", "R12"};
  const int shape = static_cast<int>(c.seed % 2), fluid = static_cast<int>((c.seed / 2) % 3);
  c.fluid = kFluids[fluid];
  c.T = 300.0;
  c.VQ = fluid == 1 ? 0.0 : 1.0;
  c.nodes.clear();
  c.links.clear();
  auto node = [&](char status, double P, double D, double L, double eps) {
    c.nodes.push_back({status, P, D, kPi * D * D / 4.0, L, eps});
    return static_cast<int>(c.nodes.size()) - 1;
  };
  auto link = [&](int a, int b) { c.links.push_back({a, b, 1.0e8, 0.0}); };
  if (shape == 0) {  // R -> split junction -> two or three branches -> merge junction -> R
    c.shape = "branches between junctions without friction";
    c.wall = "smooth junctions, hydraulically smooth branches";
    const double Pb = fluid == 2 ? d.log_uniform(1.0e5, 2.5e5) : d.log_uniform(1.0e5, 3.0e5);
    c.drive = d.log_uniform(1.0, 2.0e3);
    const double junction = 0.03;
    const int in = node('R', Pb + c.drive, junction, 0.0, 0.0);
    const int split = node('F', Pb, junction, 0.01, 0.0);
    link(in, split);
    std::vector<int> ends;
    const int branches = d.integer(2, 3);
    for (int b = 0; b < branches; ++b) {
      const double D = std::vector<double>{0.003, 0.004, 0.005}[static_cast<std::size_t>(d.integer(0, 2))];
      const double L = d.uniform(0.2, 0.4);
      int last = split;
      for (int k = d.integer(1, 3); k > 0; --k) {
        const int f = node('F', Pb, D, L, 1.0e-6);
        link(last, f);
        last = f;
      }
      ends.push_back(last);
    }
    const int merge = node('F', Pb, junction, 0.01, 0.0);
    for (const int e : ends) link(e, merge);
    link(merge, node('R', Pb, junction, 0.0, 0.0));
  } else {  // R -> 20 pipe nodes -> R at a fraction of the inlet pressure
    c.shape = "pipe of 20 nodes at a large pressure ratio";
    c.wall = "hydraulically smooth to rough";
    const double Pin = fluid == 2 ? d.log_uniform(1.2e5, 2.5e5) : d.log_uniform(1.2e5, 3.0e5);
    // R12, of a lower speed of sound, chokes nearer its inlet pressure than air.
    const double Pout = fluid == 1   ? d.log_uniform(2.0e4, 1.0e5)
                        : fluid == 0 ? Pin * d.log_uniform(0.15, 0.5)
                                     : Pin * d.log_uniform(0.4, 0.8);
    c.drive = Pin - Pout;
    const double D = 0.002, eps = d.log_uniform(1.0e-7, 1.0e-5);
    int last = node('R', Pin, D, 0.0, 0.0);
    for (int k = 0; k < 20; ++k) {
      const int f = node('F', Pout, D, 0.05, eps);
      link(last, f);
      last = f;
    }
    link(last, node('R', Pout, 0.02, 0.0, 0.0));
  }
}

// Draws a network: the shape, walls, fluid and drive from the seed.
void draw_network(SweepCase& c, Draw& d) {
  if (c.seed > kLateShapeSeeds) return draw_late_shape(c, d);
  static const char* const kShapes[] = {"series", "parallel branches", "pump loop", "tee", "reservoirs joined"};
  static const char* const kWalls[] = {"smooth", "hydraulically smooth", "rough"};
  static const char* const kFluids[] = {"AIR", "WATER", "R12"};
  const int shape = static_cast<int>(c.seed % 5), fluid = static_cast<int>((c.seed / 5) % 3);
  c.shape = kShapes[shape];
  c.fluid = kFluids[fluid];
  const int wall = d.integer(0, 2);
  c.wall = kWalls[wall];
  c.T = 300.0;
  c.VQ = fluid == 1 ? 0.0 : 1.0;
  // R12 stays vapour: below 3.5 bar at 300 K (saturation about 6.5 bar).
  const double Pb = fluid == 0   ? d.log_uniform(1.0e5, 5.0e5)
                    : fluid == 1 ? d.log_uniform(1.0e5, 3.0e5)
                                 : d.log_uniform(1.0e5, 2.5e5);
  c.drive = d.log_uniform(1.0e-2, 1.0e5);
  const double D0 = std::vector<double>{0.004, 0.01, 0.02}[static_cast<std::size_t>(d.integer(0, 2))];
  const double roughness = wall == 0 ? 0.0 : wall == 1 ? 1.0e-5 : 1.0e-3;

  c.nodes.clear();
  c.links.clear();
  auto node = [&](char status, double P) {
    const double D = D0 * (1.0 + d.uniform(-0.02, 0.02));
    // J nodes hold fluid in the transients (a heat capacity): a length.
    const double L = status == 'F' ? d.uniform(0.3, 1.0) : (status == 'R' && d.chance(0.5) ? 0.0 : d.uniform(0.2, 0.5));
    c.nodes.push_back({status, P, D, kPi * D * D / 4.0, L, roughness * D});
    return static_cast<int>(c.nodes.size()) - 1;
  };
  auto link = [&](int a, int b, double Ps = 0.0) {
    // Fitting losses everywhere on smooth walls, else on about half the links.
    const double GP = wall == 0 || d.chance(0.5) ? d.uniform(0.3, 1.0) : 1.0e30;
    const bool reversed = Ps == 0.0 && d.chance(0.3);
    c.links.push_back({reversed ? b : a, reversed ? a : b, GP, reversed ? -Ps : Ps});
  };
  const char outlet = d.chance(0.5) ? 'R' : 'J';
  const double Pin = Pb + c.drive;
  switch (shape) {
    case 0: {  // R -> F ... F -> R or J
      int last = node('R', Pin);
      const int n = d.integer(1, 4);
      for (int k = 0; k < n; ++k) {
        const int f = node('F', Pb);
        link(last, f);
        last = f;
      }
      link(last, node(outlet, Pb));
      break;
    }
    case 1: {  // R -> split -> two branches -> merge -> R or J
      const int in = node('R', Pin), split = node('F', Pb);
      link(in, split);
      const int merge = node('F', Pb);
      for (int branch = 0; branch < 2; ++branch) {
        int last = split;
        const int n = d.integer(branch == 0 ? 0 : 1, 2);
        for (int k = 0; k < n; ++k) {
          const int f = node('F', Pb);
          link(last, f);
          last = f;
        }
        link(last, merge);
      }
      link(merge, node(outlet, Pb));
      break;
    }
    case 2: {  // a ring of F nodes driven by a pump link, a pressuriser on one node
      const int k = d.integer(3, 5);
      const int first = node('F', Pb);
      for (int i = 1; i < k; ++i) node('F', Pb);
      link(first, first + 1, c.drive);
      for (int i = 1; i < k; ++i) link(first + i, first + (i + 1) % k);
      // The pressuriser above the drive keeps every ring node above Pb.
      const int pz = node('R', Pin);
      link(pz, first + d.integer(0, k - 1));
      break;
    }
    case 3: {  // two reservoirs feeding (or one drawing from) a tee
      const int a = node('R', Pin), b = node('R', Pb + d.uniform(0.0, 1.0) * c.drive);
      const int tee = node('F', Pb);
      link(a, tee);
      link(b, tee);
      int last = tee;
      if (d.chance(0.5)) {
        const int f = node('F', Pb);
        link(tee, f);
        last = f;
      }
      link(last, node(outlet, Pb));
      break;
    }
    default: {  // two reservoirs joined by links of their own and through an F node
      const int a = node('R', Pin), b = node('R', Pb);
      c.nodes[static_cast<std::size_t>(a)].L = d.uniform(0.3, 1.0);
      c.nodes[static_cast<std::size_t>(b)].L = d.uniform(0.3, 1.0);
      const int n = d.integer(1, 2);
      for (int k = 0; k < n; ++k) link(a, b);
      const int f = node('F', Pb);
      link(a, f);
      link(f, b);
      break;
    }
  }
  // A link needs a resistance: a fitting loss, or friction at an end.
  for (SweepLink& l : c.links) {
    const SweepNode &n1 = c.nodes[static_cast<std::size_t>(l.e1)], &n2 = c.nodes[static_cast<std::size_t>(l.e2)];
    if (l.GP > 1.0e20 && n1.L * n1.eps == 0.0 && n2.L * n2.eps == 0.0) l.GP = 0.5;
    if (n1.L + n2.L == 0.0) c.nodes[static_cast<std::size_t>(l.e1)].L = 0.3;
  }
}

// The steady state of a pipe between two reservoirs (the first node and the
// last) at a large pressure ratio, which Newton's method does not find from
// the flows of a linear network: followed from a drive of a thousandth of
// the drawn one, each solve starting from the last.
testing::SteadySolution solve_by_continuation(SweepCase c) {
  const double Pin = c.nodes.front().P, Pout = c.nodes.back().P;
  testing::SteadySolution s;
  // The first start: the laminar flow of the pipe at the first drive.
  const std::int32_t FT = FTYPEI(c.fluid);
  const double D = c.nodes[1].D, L = 0.05 * static_cast<double>(c.nodes.size() - 2);
  const double laminar = XRHO(Pin, c.T, c.VQ, FT, 1) * 1.0e-3 * (Pin - Pout) * kPi * D * D * D * D /
                         (128.0 * XVISC(Pin, c.T, c.VQ, FT, 1) * L);
  s.M.assign(c.links.size(), laminar);
  for (const double part : {1.0e-3, 3.0e-3, 1.0e-2, 3.0e-2, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}) {
    c.nodes.back().P = Pin - part * (Pin - Pout);
    s = solve_reference(c, std::vector<double>(c.nodes.size(), c.T), false, testing::LinkDensity::AtLinkPoint, s.M,
                        s.P);
    if (!s.solved) break;
  }
  return s;
}

// FGENFI's steady state of a pipe at a large pressure ratio, followed from
// the reference's flows and pressures over the part of the drive the pipe
// reaches so; unsolved when no part does.
testing::SteadySolution fgenfi_by_continuation(SweepCase c) {
  const double Pin = c.nodes.front().P, Pout = c.nodes.back().P;
  testing::SteadySolution s = c.reference;
  for (const double part : {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0}) {
    c.nodes.back().P = Pin - part * (Pin - Pout);
    s = solve_reference(c, std::vector<double>(c.nodes.size(), c.T), true, testing::LinkDensity::KeptAtPlenums, s.M,
                        s.P);
    if (!s.solved) break;
  }
  return s;
}

// Whether the pressures P fall (or stay) from each node of a pipe to the
// next, its inlet to its outlet.
bool falling_along(const std::vector<long double>& P) {
  for (std::size_t i = 1; i < P.size(); ++i) {
    if (!(P[i] <= P[i - 1])) return false;
  }
  return true;
}

// The guess FGENFI starts from on the pipes of the later shapes. The
// reference takes the link density at the link point, and for a gas pipe at
// a large pressure ratio it puts the last node far below its outlet (566 Pa
// beside 57.5 kPa): a guess about it starts with flows out of that node at
// km/s, no state a user would give. FGENFI's own steady state (the density
// of a jet kept at the plenums) takes its place, each pressure and flow off
// it by the ratio drawn. Where that state is not found, or its pressures do
// not fall along the pipe (Newton's method may land on a state with a node
// at 14 kPa before one at 49 kPa), the pressures fall linearly from the
// inlet to the outlet, each off by its ratio, and the flows are the
// reference's, off by theirs.
void fgenfi_guess(SweepCase& c) {
  const std::vector<double> T(c.nodes.size(), c.T);
  testing::SteadySolution own =
      solve_reference(c, T, true, testing::LinkDensity::KeptAtPlenums, c.reference.M, c.reference.P);
  if (!own.solved) own = fgenfi_by_continuation(c);
  if (own.solved && !falling_along(own.P)) own.solved = false;
  const std::size_t n = c.nodes.size();
  c.fgenfi_start_P = c.start_P;
  c.fgenfi_start_M = c.start_M;
  c.fgenfi_start = own.solved ? "FGENFI's steady state" : "pressures falling linearly";
  for (std::size_t i = 0; i < n; ++i) {
    if (c.nodes[i].status != 'F') continue;
    const double ratio = c.start_P[i] / static_cast<double>(c.reference.P[i]);
    const double linear = c.nodes.front().P + (c.nodes.back().P - c.nodes.front().P) * static_cast<double>(i) /
                                                  static_cast<double>(n - 1);
    c.fgenfi_start_P[i] = ratio * (own.solved ? static_cast<double>(own.P[i]) : linear);
  }
  if (own.solved) {
    for (std::size_t j = 0; j < c.links.size(); ++j) {
      c.fgenfi_start_M[j] = c.start_M[j] * static_cast<double>(own.M[j] / c.reference.M[j]);
    }
  }
}

// Draws the case of a seed: a network whose steady solution exists and is
// found, and the run settings.
SweepCase draw_case(unsigned seed) {
  SweepCase c;
  c.seed = seed;
  Draw d(seed);
  for (int attempt = 0; attempt < 20; ++attempt) {
    draw_network(c, d);
    c.reference = solve_reference(c, std::vector<double>(c.nodes.size(), c.T), false);
    if (!c.reference.solved && c.seed > kLateShapeSeeds) c.reference = solve_by_continuation(c);
    if (c.reference.solved && !c.reference.near_jump) break;
  }
  c.from_rest = d.chance(0.5);
  c.DAMPM = d.chance(0.5) ? 1.0 : 0.5;
  c.NLOOPH = d.chance(0.5) ? 200 : 1;
  c.RELXMA = std::vector<double>{1.0e-5, 1.0e-6, 1.0e-8}[static_cast<std::size_t>(d.integer(0, 2))];
  c.MINDP = d.chance(0.5) ? 1.0e-3 : 1.0e-6;
  c.inertia = d.chance(0.25);
  double largest = 0.0;
  for (const long double m : c.reference.M) largest = std::max(largest, std::fabs(static_cast<double>(m)));
  c.MINFLO = 1.0e-7 * largest;
  // The start: at rest with the free nodes at the mean held pressure, or
  // flows within a factor 2 of the answer and pressures off by 20 % of the drive.
  double held = 0.0;
  int n_held = 0;
  for (const SweepNode& n : c.nodes) {
    if (n.status != 'F') {
      held += n.P;
      ++n_held;
    }
  }
  held /= n_held;
  // (At a large pressure ratio the drive exceeds the outlet pressure: a
  // guess stays within a fifth of each node's own pressure there.)
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    const double Pref = static_cast<double>(c.reference.P[i]);
    const double spread = c.seed > kLateShapeSeeds ? std::min(c.drive, Pref) : c.drive;
    c.start_P.push_back(c.nodes[i].status != 'F' ? c.nodes[i].P
                        : c.from_rest            ? held
                                                 : Pref + d.uniform(-0.2, 0.2) * spread);
  }
  for (const long double m : c.reference.M) {
    c.start_M.push_back(c.from_rest ? 0.0 : static_cast<double>(m) * d.log_uniform(0.5, 2.0));
  }
  if (c.seed > kLateShapeSeeds && c.seed % 2 == 1 && !c.from_rest) fgenfi_guess(c);  // the pipes
  return c;
}

// The shortest residence time of the F nodes at the reference flows.
double residence_time(const SweepCase& c) {
  const std::int32_t FT = FTYPEI(c.fluid);
  double tau = 0.0;
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    const SweepNode& n = c.nodes[i];
    if (n.status != 'F') continue;
    double through = 0.0;
    for (std::size_t j = 0; j < c.links.size(); ++j) {
      if (c.links[j].e1 == static_cast<int>(i) || c.links[j].e2 == static_cast<int>(i)) {
        through += 0.5 * std::fabs(static_cast<double>(c.reference.M[j]));
      }
    }
    if (!(through > 0.0)) continue;
    const double mass = XRHO(static_cast<double>(c.reference.P[i]), c.T, c.VQ, FT, 1) * n.A * n.L;
    const double t = mass / through;
    if (tau == 0.0 || t < tau) tau = t;
  }
  return tau > 0.0 ? tau : 1.0;
}

// What a run ended with.
struct RunOutcome {
  int code = 0;                   // 0, 2 (FAILURE), 1 (stopped), or the sweep's stop
  std::string messages;           // its FAILURE and FATAL texts
  std::vector<double> M, T;       // the flows at its end, the temperatures its last hydraulic pass saw
  std::vector<double> P;          // the pressures at its end
  std::vector<double> last_step;  // the flows one step before the end
  std::int64_t steps = 0;
  double last_dt = 0.0;
  double mach = 0.0;               // the largest Mach number of a link end after any accepted step
  int first_past_sound = 0;        // the first link (1, 2, ...) found past Mach 1, 0 for none
  bool faster_than_sound = false;  // the run's WARNING of link flows past the speed of sound
  std::string sound_warning;       // its text
};

// The Mach numbers of the link flows at the model's state, each link at
// both ends: |M| / (rho A c) with the speed of sound from the node's
// density slopes. Raises o.mach to the largest, and sets o.first_past_sound
// to the first link past Mach 1 if none was before.
void look_at_mach_numbers(const SweepCase& c, RunOutcome& o) {
  const std::int32_t FT = FTYPEI(c.fluid);
  for (std::size_t j = 0; j < c.links.size(); ++j) {
    const double M = gar_massflowlinkflowrates(static_cast<std::int32_t>(j) + 1);
    for (const int e : {c.links[j].e1, c.links[j].e2}) {
      const std::int32_t n = e + 1;
      const double P = gar_fluidnodepressures(n), T = gar_fluidnodetemps(n), VQ = gar_fluidnodevapourqualities(n);
      const double rho = XRHO(P, T, VQ, FT, n);
      const long double sound = method_sound_speed(P, T, VQ, FT, n);
      const double mach = static_cast<double>(std::fabs(M) / (rho * c.nodes[static_cast<std::size_t>(e)].A * sound));
      o.mach = std::max(o.mach, mach);
      if (mach > 1.0 && o.first_past_sound == 0) o.first_past_sound = static_cast<int>(j) + 1;
    }
  }
}

// Runs case c under solution s from the state start-up gives, and leaves
// that state behind; `longer` times the planned run time.
RunOutcome run_case(const SweepCase& c, const SweepSolution& s, int longer = 1) {
  testing::reset_run_state();
  unit_capture(kStdoutUnit);
  testing::set_hydraulic_constants();
  testing::FluidLoopModel m;
  m.dynamic_core(20000);
  const bool own_start = s.fgenfi && !c.fgenfi_start_P.empty();
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    const SweepNode& n = c.nodes[i];
    testing::FluidNodeSpec& f = m.node(n.status);
    f.fluid = c.fluid;
    f.P = own_start ? c.fgenfi_start_P[i] : c.start_P[i];
    f.T = c.T;
    f.VQ = c.VQ;
    f.FL = n.L;
    f.FLA = n.A;
    f.FD = n.D;
    f.FF = n.eps;
  }
  for (std::size_t j = 0; j < c.links.size(); ++j) {
    const SweepLink& l = c.links[j];
    testing::LinkSpec& k = m.link(l.e1 + 1, l.e2 + 1, own_start ? c.fgenfi_start_M[j] : c.start_M[j], l.GP);
    k.PS = l.Ps;
  }
  m.build();
  const auto NF = static_cast<std::int32_t>(c.nodes.size());
  for (std::int32_t k = 1; k <= NF; ++k) gar_fluidnodestatedescriptors(k) = "P&T";
  FINITS(" ", 1);

  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  const double tau = residence_time(c);
  const int planned = longer * (s.fgenfi ? (c.inertia ? 40 : 8) : (c.NLOOPH == 1 ? 40 : 8));
  GLOR.TIMEO = 0.0;
  GLOR.TIMEND = planned * tau;
  GLOR.OUTINT = GLOR.TIMEND;
  GLOR.DTIMEI = tau;
  GLOR.DTMAX = tau;
  GLOR.DTMIN = s.fgenfi ? 1.0e-3 * tau : 0.0;
  make_undefined(GLOR.DTPMAX);
  make_undefined(GLOR.DTCOUR);
  GLOR.RLCOUR = 1.0;
  GLOI.FSTEPS = 1;
  GLOI.NLOOP = 50;
  GLOR.RELXCA = 1.0e-9;
  GLOR.FRLXCA = 1.0e-9;
  GLOR.DAMPT = 1.0;
  GLOR.STEFAN = 5.67e-8;
  GLOR.DAMPM = c.DAMPM;
  GLOI.NLOOPH = c.NLOOPH;
  GLOR.RELXMA = c.RELXMA;
  GLOR.MINDP = c.MINDP;
  GLOR.MINFLO = c.MINFLO;
  GLOC.QTRSOL = c.inertia ? "NO" : "YES";

  // A guard against runs that would go on for ever: FGENFI's steps are
  // DTIMEI unless halved; the others' may shorten by the Courant limit.
  // TNA_SWEEP_PATIENT lets them go on ten times as long, at DTMIN too.
  const bool patient = std::getenv("TNA_SWEEP_PATIENT") != nullptr;
  const std::int64_t cap = (patient ? 10 : 1) * (s.fgenfi ? planned + 24 : 100 * planned);
  RunOutcome out;
  std::vector<double> flows(c.links.size()), temps(c.nodes.size());
  auto read_flows = [&] {
    for (std::size_t j = 0; j < flows.size(); ++j) {
      flows[j] = gar_massflowlinkflowrates(static_cast<std::int32_t>(j) + 1);
    }
  };
  out.T.assign(c.nodes.size(), c.T);
  testing::test_blocks().variables1 = [&] {
    if (GLOC.SOLTYP.trimmed() != "FLUID") return;
    for (std::size_t i = 0; i < temps.size(); ++i) out.T[i] = gar_fluidnodetemps(static_cast<std::int32_t>(i) + 1);
  };
  std::vector<double> previous(c.links.size(), 0.0);
  int at_minimum = 0;
  testing::test_blocks().variables2 = [&] {
    out.last_step = previous;
    read_flows();
    previous = flows;
    out.last_dt = GLOR.DTIMEU;
    if (!s.fgenfi) look_at_mach_numbers(c, out);
    at_minimum = s.fgenfi && GLOR.DTIMEU <= GLOR.DTMIN * (1.0 + 1.0e-9) ? at_minimum + 1 : 0;
    if (++out.steps > cap) throw ProcessEnded{kStepCap};
    if (GLOR.DTIMEU < 1.0e-6 * tau) throw ProcessEnded{kTinySteps};
    if (at_minimum >= 4 && !patient) throw ProcessEnded{kAtMinimum};
  };
  // Printing goes to a file: the unrecoverable-error banner closes the unit.
  testing::ScratchDir dir("hydraulic_sweep");
  unit_release_capture(kStdoutUnit);
  const bool opened = unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE") == 0;
  const int code = opened ? testing::exit_code_of(s.run) : 1;
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  const std::string printed = opened ? testing::read_file("printed.txt") : "printed.txt not opened";
  unit_capture(kStdoutUnit);
  out.code = code == -1 ? (failure_count() > 0 ? 2 : 0) : code;
  read_flows();
  out.M = flows;
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    out.P.push_back(gar_fluidnodepressures.allocated() ? gar_fluidnodepressures(static_cast<std::int32_t>(i) + 1)
                                                       : NAN);
  }
  if (s.fgenfi) {
    for (std::size_t i = 0; i < temps.size(); ++i) out.T[i] = gar_fluidnodetemps(static_cast<std::int32_t>(i) + 1);
  }
  // Each text once, with the number of boxes that showed it.
  std::vector<std::pair<std::string, int>> shown;
  for (const testing::MessageBox& b : testing::boxes_in(printed)) {
    if (b.banner == "WARNING" && b.shows("Link flow faster than sound")) {
      out.faster_than_sound = true;
      out.sound_warning = b.text();
    }
    const std::string text = b.banner + ": " + b.text().substr(0, 160);
    auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& e) { return e.first == text; });
    if (it == shown.end()) {
      shown.push_back({text, 1});
    } else {
      ++it->second;
    }
  }
  for (const auto& [text, count] : shown) out.messages += "  " + std::to_string(count) + " x " + text + "\n";
  if (out.code == 1) {
    // A stop outside a message box (the unrecoverable-error banner): the last lines.
    for (const std::string& line : testing::lines_of(printed)) {
      if (line.find(" @@@@ ") != std::string::npos && line.find("Program will") == std::string::npos &&
          line.find("Check log") == std::string::npos && line.find("Consult") == std::string::npos) {
        out.messages += "  |" + line + "\n";
      }
    }
  }
  // The run's model, units and counters go: the next run, and whatever test
  // follows in the same process, start from the state start-up gives.
  testing::reset_run_state();
  return out;
}

// The largest difference of the flows a and b relative to each flow of b,
// a difference within `floor` counting as none: |a - b| <= e |b| + floor.
double flow_error(const std::vector<double>& a, const std::vector<long double>& b, double floor) {
  double e = 0.0;
  for (std::size_t j = 0; j < a.size(); ++j) {
    const double ref = static_cast<double>(b[j]);
    const double d = std::fabs(a[j] - ref);
    if (!(d <= floor)) e = std::max(e, std::isnan(d) ? INFINITY : (d - floor) / std::fabs(ref));
  }
  return e;
}

// The sweep's rule, as the loops judge a link: a drop below MINDP is no drop
// to them (a link whose equation leaves less moves by continuity, or by a
// thousandth of its flow a pass, and no pass can tell its flow better). A
// link whose drop at the run's end is within MINDP of its steady drop, and
// whose equation at the run's flow and pressures leaves less than MINDP
// (`net` the steady network the run is judged against), is within
// tolerance whatever its flow: a flow the drop drives past MINDP is not.
// The largest error of the other links' flows, as flow_error gives it.
double judged_error(const SweepCase& c, const RunOutcome& o, const testing::SteadySolution& ref,
                    const testing::SteadyNetwork& net) {
  const std::vector<long double> P(o.P.begin(), o.P.end()), M(o.M.begin(), o.M.end());
  double e = 0.0;
  for (std::size_t j = 0; j < o.M.size(); ++j) {
    const double steady = static_cast<double>(ref.M[j]);
    const double d = std::fabs(o.M[j] - steady);
    if (d <= c.MINFLO) continue;
    const auto e1 = static_cast<std::size_t>(c.links[j].e1), e2 = static_cast<std::size_t>(c.links[j].e2);
    const double drop = o.P[e1] - o.P[e2];
    const double steady_drop = static_cast<double>(ref.P[e1] - ref.P[e2]);
    long double left = INFINITY;
    const int code = testing::exit_code_of([&] { left = testing::link_residual(net, static_cast<int>(j), o.M[j], P, &M); });
    if (code == -1 && std::fabs(drop - steady_drop) <= c.MINDP && std::fabs(left) <= c.MINDP) continue;
    e = std::max(e, std::isnan(d) ? INFINITY : (d - c.MINFLO) / std::fabs(steady));
  }
  return e;
}

// Whether a run of case c under FGENFI given ten times its planned time ends
// without a FAILURE within tolerance of the steady flows, judged as the
// sweep judges a run (the nearer of FGENFI's two link densities, at the
// long run's temperatures).
bool settles_later(const SweepCase& c, const SweepSolution& s, double tol) {
  const RunOutcome o = run_case(c, s, 10);
  if (o.code != 0) return false;
  const std::vector<long double> P(c.reference.P.begin(), c.reference.P.end());
  for (const testing::LinkDensity density : {testing::LinkDensity::AtLinkPoint, testing::LinkDensity::KeptAtPlenums}) {
    const testing::SteadySolution ref = solve_reference(c, o.T, true, density, c.reference.M, P);
    if (ref.solved && judged_error(c, o, ref, steady_network(c, o.T, true, density)) <= tol) return true;
  }
  return false;
}

// Runs that still break the rule, each a fault of the solution named (not
// of the sweep), as {seed, solution}: left out of the sweep until mended;
// TNA_SWEEP_OPEN=1 holds them to the rule as well.
struct OpenRun {
  unsigned seed;
  const char* solution;
};
// 100003: a 20-node air pipe, 2.21e5 Pa across, from a guess: the
// hydraulic passes of FLTNTF, FLTNTS and FLTMTS leave a node below absolute
// zero, and they stop there ("Negative absolute pressure"). 100561: the
// same pipe at 2.03e5 Pa from a guess: FLTNTF's first pass leaves a node
// below absolute zero.
constexpr std::array<OpenRun, 4> kOpenRuns{
    {{100003, "FLTNTF"}, {100003, "FLTNTS"}, {100003, "FLTMTS"}, {100561, "FLTNTF"}}};
bool open_run(unsigned seed, const char* solution) {
  if (std::getenv("TNA_SWEEP_OPEN") != nullptr) return false;
  for (const OpenRun& r : kOpenRuns) {
    if (r.seed == seed && std::string(r.solution) == solution) return true;
  }
  return false;
}

class RandomHydraulicSweep : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// A run leaves no model, captured unit or counter behind: a test that
// builds its own network next in the same process builds it (a model left
// allocated ended the process there, silently, its text going to the
// captured unit).
TEST_F(RandomHydraulicSweep, ARunLeavesTheStateStartUpGives) {
  const SweepCase c = draw_case(3);
  for (const SweepSolution& s : kSweepSolutions) {
    SCOPED_TRACE(s.name);
    run_case(c, s);
    EXPECT_FALSE(gar_fluidnodepressures.allocated());
    EXPECT_FALSE(gar_massflowlinkflowrates.allocated());
    EXPECT_EQ(FLAGS.NumFluidNodes, 0);
    EXPECT_EQ(failure_count(), 0);
    testing::FluidLoopModel m;
    m.node('R').P = 100100.0;
    m.node('J').P = 1.0e5;
    m.link(1, 2);
    EXPECT_EQ(testing::exit_code_of([&] { m.build(); }), -1);
    EXPECT_EQ(FLAGS.NumFluidNodes, 2);
    testing::reset_run_state();
  }
}

// Seeds of the later trials (61 to 300) that found a fault, each since
// mended. 95: FLTNTF runs held at a millionth of their steps by the Courant
// and stability limits of one wild early pass; then, one pass a step at
// DAMPM 1, flows swinging about the answer by 0.78 of the last swing each
// step, within RELXMA of it, taken for flows that lag. FGENFI's: 73 (a link
// within MINDP of its steady drop), 145, 146 and 271 (fitting losses at
// drives of 0.45 to 0.82 bar: passes that swung about the answer and
// crawled), 177 and 267 (a pump loop's branch to its reservoir near rest, its
// flow changing by the rounding of its equation). From the trials to 500:
// 428 (FGENFI's steps at DTMIN, a tee branch whose steady drop lies below
// MINDP taking its balance and continuity by turns). From the trials to
// 2000, FGENFI's: 1113 and 1559 (steps halved without end, the pressure
// relaxation halved by changes within the pressures' rounding while a
// link's flow still had its way to go), 1426 and 1891 (node temperatures
// still settling, their flows moving by less than MINFLO a step); FLTNTF's:
// 601, 805 and 1403 (one pass a step from near rest under 2e4 to 4e4 Pa, a
// pass proposing up to a million times the steady flows and the steps
// following it down to a millionth of the plan), 1745 (a water pipe in the
// laminar-turbulent transition, its one-pass loop closing on an answer that
// stood still, taken for one following a changing network). From the trials
// to 4000, FLTNTF's: 2922 and 2962 (pump loops from a guess, one pass a
// step swinging about the steady flows by ever less, taken for unsettled:
// the swings still to come judged by the next of them, not their sum, and
// the loop's branch at rest swinging by the rounding of its equation), 3583
// (a tee's branch held near rest the wrong way by continuity for ten steps,
// its first momentum pass proposing 7246 kg/s the other way, its answer
// 0.032, and the steps following it down); FGENFI's 3142 (a pump loop's
// enthalpies settled to their rounding, whose noise halved the flows'
// relaxation to a hundredth). From later trials: 8376 (FLTNTS and FLTMTS,
// one pass a step, parallel branches swung to -60 kg/s, the last step
// taking them from -0.016 to 0.086 against 0.067, taken for flows that
// follow); FLTNTF's 8046 and 16933 (one pass a step from rest, steps held
// at a millionth of the plan), 4215, 6184, 15113 and 17918 (the same, a
// link near rest proposing up to 1e5 kg/s against its flow); FGENFI's 4126,
// 4639, 6661, 9569, 12961 and 18971 (air or R12 at 2e4 to 9e4 Pa: passes
// swinging about their answer by 0.8 a pass, the relaxation held where that
// swing left it, steps at DTMIN), 13559 (a gas link between two reservoirs
// whose passes lagged its acceleration swinging ever wider, and steps
// halved for it); 9181 (air parallel branches at 5.8e4 Pa from a guess
// about twice the steady flows: above the speed of sound the momentum flux's
// density term took the pressure rows' conductance of the free ends through
// zero, and the guess's broken continuity lifted two nodes to 3.1e5 Pa at
// every step length, the first step stopping at "Negative absolute
// pressure"); 18288 (an air tee near Mach 0.8 fed from two reservoirs of
// no length: the tee, cooled by its faster outflow, grew denser than the
// reservoir of one inflow, which read the difference as a pressure
// recovery growing with that inflow, and the second step stopped at
// "Negative absolute pressure"); 100595 (an R12 pipe of 20 nodes from a
// guess: its first node, colder than its reservoir while the guess
// settled, took that reservoir's density on and off, and the run stopped at
// a jump of a friction factor); 22441 (air parallel branches under QTRSOL
// "NO" from a guess: the flow round the loop of the branches settles by 8 %
// a step and ends the planned time 1.5 times the tolerance off; run ten
// times as long it ends on the steady flows, a transient). One pass a step ending exit 0 off the
// steady flows, the network's inputs unchanged from step to step, its last
// step taken for one lagging a moving answer or closing on it: 15553 (FLTNTS and FLTMTS, an
// R12 tee at DAMPM 0.5, the laminar branch relaxed half way and continuity
// off at the tee), 53234 (FLTNTF, R12 reservoirs joined, 25 % off), 100279
// (FLTNTS, FLTMTS and FLTNTF, a 20-node air pipe still moving 2e-4 a step)
// and 100561 (FLTNTS and FLTMTS, the same pipe from a guess, 3.45 times the
// steady flow). FGENFI's 1751 (R12 parallel branches) and 13458 (an air
// tee): a link's passes took its flow back and forth across the jump of its
// rough-wall friction factor, and the run stopped after three steps at
// DTMIN; held at the jump until its drive moves past a drop, each ends on
// the steady flows at the temperatures the run reaches. FGENFI's 27013 (an
// R12 tee from rest whose outlet jets into a plenum 2 % narrower): the jet,
// unchoked, carried the tee past the speed of sound, and the first step
// stopped at "Negative absolute pressure"; choked in the plenum's section,
// it ends on the steady flows.
constexpr unsigned kFoundSeeds[] = {73,  95,  98,  116, 134, 143, 145, 146, 157,
                                    158, 159, 177, 199, 204, 267, 271, 275, 428,
                                    601, 805, 1113, 1403, 1426, 1559, 1745, 1891,
                                    2922, 2962, 3142, 3583, 8046, 8376, 16933,
                                    4215, 6184, 15113, 17918, 4126, 4639, 6661,
                                    9569, 12961, 13559, 18971, 9181, 15553,
                                    53234, 100279, 100561, 18288, 1751, 13458,
                                    27013, 100595, 22441};

// One pass a step from rest at DAMPM 1 (FLTNTF): the flows swing about their
// answer from step to step, each swing taking back 0.82 to 0.9 of the one
// before. Unhalved they end the planned steps still swinging in (30208 0.5 %
// off), with the FAILURE; halved, they end on the steady flows.
TEST_F(RandomHydraulicSweep, OnePassFromRestSwingingInSlowlyEndsOnTheSteadyFlows) {
  for (const unsigned seed : {30208u, 32305u, 33621u, 34015u, 37693u}) {
    const SweepCase c = draw_case(seed);
    SCOPED_TRACE(c.describe());
    const RunOutcome o = run_case(c, kSweepSolutions[2]);
    EXPECT_EQ(o.code, 0) << o.messages;
    EXPECT_LE(flow_error(o.M, c.reference.M, c.MINFLO), 10.0 * c.RELXMA);
  }
}

// Water pipes of 20 nodes at large pressure ratios from rest, one pass a
// step: the first pass leaves a node at 1.2 kPa (100101) or 2.6 kPa
// (103767), below water's saturation pressure at 300 K, on the way to
// steady pressures well above it. FLTNTS and FLTMTS take that step's flows
// further within the step and go on to the steady flows, or end with the
// FAILURE; they do not stop.
TEST_F(RandomHydraulicSweep, OnePassFromRestPastSaturationGoesOn) {
  for (const unsigned seed : {100101u, 103767u}) {
    const SweepCase c = draw_case(seed);
    SCOPED_TRACE(c.describe());
    for (const SweepSolution& s : {kSweepSolutions[0], kSweepSolutions[1]}) {
      SCOPED_TRACE(s.name);
      const RunOutcome o = run_case(c, s);
      ASSERT_NE(o.code, 1) << o.messages;
      if (o.code == 0) {
        EXPECT_LE(flow_error(o.M, c.reference.M, c.MINFLO), 10.0 * c.RELXMA);
      }
    }
  }
}

// One pass a step under inputs that stay as they are: a step whose given
// quantities did not move has no moving answer for its flows to lag, and a
// run that ends there off the steady flows (by 1.2e-5 to 3.45 of them,
// tolerance 1e-7 to 1e-4) ends with the FAILURE, however its last step
// closed on them.
TEST_F(RandomHydraulicSweep, OnePassRunsEndingOffTheSteadyFlowsUnderSteadyInputsEndWithTheFailure) {
  const std::array<OpenRun, 8> runs{{{15553, "FLTNTS"},
                                     {15553, "FLTMTS"},
                                     {53234, "FLTNTF"},
                                     {100279, "FLTNTS"},
                                     {100279, "FLTMTS"},
                                     {100279, "FLTNTF"},
                                     {100561, "FLTNTS"},
                                     {100561, "FLTMTS"}}};
  for (const OpenRun& r : runs) {
    const SweepCase c = draw_case(r.seed);
    const SweepSolution& s =
        *std::find_if(std::begin(kSweepSolutions), std::end(kSweepSolutions),
                      [&](const SweepSolution& x) { return std::string(x.name) == r.solution; });
    SCOPED_TRACE(c.describe() + " | " + s.name);
    const RunOutcome o = run_case(c, s);
    // Still off: the FAILURE is the run's due, not a verdict on converged flows.
    EXPECT_GT(flow_error(o.M, c.reference.M, c.MINFLO), 10.0 * c.RELXMA);
    EXPECT_EQ(o.code, 2) << o.messages;
  }
}

// An R12 pipe of 20 nodes under QTRSOL "NO" from rest (106235, in the table
// below): one link's flow reaches the jump of its rough-wall friction factor
// in the transient, its drive between its drops just below and just above,
// while the steady flows lie past it (a 10.07 at the link's end). Held at
// the jump until the drive moves past it, the run goes on, and given ten
// times its planned time it ends on the steady flows of the method's link
// density (a jet into a plenum at the upstream end's).
TEST_F(RandomHydraulicSweep, InertialPipeHeldAtAFrictionJumpReachesItsSteadyFlows) {
  const SweepCase c = draw_case(106235);
  SCOPED_TRACE(c.describe());
  ASSERT_TRUE(c.inertia);
  const RunOutcome o = run_case(c, kSweepSolutions[3], 10);
  ASSERT_EQ(o.code, 0) << o.messages;
  const std::vector<long double> P(c.reference.P.begin(), c.reference.P.end());
  const testing::SteadySolution ref =
      solve_reference(c, o.T, true, testing::LinkDensity::KeptAtPlenums, c.reference.M, P);
  ASSERT_TRUE(ref.solved) << ref.why;
  EXPECT_LE(flow_error(o.M, ref.M, c.MINFLO), 10.0 * c.RELXMA);
}

// An R12 tee from rest (27013): two reservoirs with length feed the tee,
// whose outlet link jets into a plenum 2 % narrower. Unchoked, that jet
// carried the tee past R12's speed of sound (0.64 kg/s, some 190 m/s at
// 274 K); the inflows then read the colder, denser tee as a pressure
// recovery, the passes of every step length drifted away, and the run
// stopped after one step on a trial pressure below absolute zero. Choked
// at the plenum's section, the tee stays below sonic; its static
// temperature settles over some ten residence times, and given ten times
// its planned time the run ends on the steady flows of the method's link
// density (the jet choked) at the temperatures it reaches.
TEST_F(RandomHydraulicSweep, TeeJettingIntoANarrowerPlenumChokesAndReachesItsSteadyFlows) {
  const SweepCase c = draw_case(27013);
  SCOPED_TRACE(c.describe());
  const RunOutcome o = run_case(c, kSweepSolutions[3], 10);
  ASSERT_EQ(o.code, 0) << o.messages;
  EXPECT_EQ(o.messages, "");
  const std::vector<long double> P(c.reference.P.begin(), c.reference.P.end());
  const std::vector<long double> run_M(o.M.begin(), o.M.end());
  const testing::SteadySolution ref = solve_reference(c, o.T, true, testing::LinkDensity::KeptAtPlenums, run_M, P);
  ASSERT_TRUE(ref.solved) << ref.why;
  EXPECT_LE(flow_error(o.M, ref.M, c.MINFLO), 10.0 * c.RELXMA);
  // Below the speed of sound in the tee (node 3), the outlet's upstream end.
  const double c3 = static_cast<double>(method_sound_speed(o.P[2], o.T[2], c.VQ, FTYPEI(c.fluid), 3));
  const double rho3 = XRHO(o.P[2], o.T[2], c.VQ, FTYPEI(c.fluid), 3);
  EXPECT_LT(o.M[2] / (rho3 * c.nodes[2].A), c3);
}

// Two 20-node air pipes from rest under the solutions without a choke: 2.09e5
// Pa across (seed 370003), where every run ends exit 0 on flows whose last
// node lies past the speed of sound (Mach 3.75 under FLTNTS and FLTMTS at
// one pass a step), and 1.27e5 Pa across (370015), below it. The first
// runs end with the WARNING, which names the link the sweep's own look at
// every accepted step found past Mach 1 first and gives the largest Mach
// number that look found; the others say nothing of it.
TEST_F(RandomHydraulicSweep, PipesPastTheSpeedOfSoundSaySoAtTheirEnd) {
  for (const unsigned seed : {370003u, 370015u}) {
    const SweepCase c = draw_case(seed);
    for (const SweepSolution& s : kSweepSolutions) {
      if (s.fgenfi) continue;
      SCOPED_TRACE(c.describe() + " | " + s.name);
      const RunOutcome o = run_case(c, s);
      ASSERT_EQ(o.code, 0) << o.messages;
      const bool supersonic = seed == 370003u;
      EXPECT_EQ(o.mach > 1.0, supersonic) << o.mach;
      ASSERT_EQ(o.faster_than_sound, supersonic) << o.messages;
      if (!supersonic) continue;
      const std::string& text = o.sound_warning;
      const std::string head = testing::message_stream(std::string(s.name) +
                                                       ": Link flow faster than sound@Mass-flow link " +
                                                       std::to_string(o.first_past_sound) + ", from fluid node");
      EXPECT_EQ(text.rfind(head, 0), 0u) << text;
      const std::string key = "The largest Mach number of any link was ";
      const std::size_t at = text.find(key);
      ASSERT_NE(at, std::string::npos) << text;
      const double largest = std::strtod(text.c_str() + at + key.size(), nullptr);
      EXPECT_NEAR(largest, o.mach, 1.0e-5 * o.mach) << text;  // six figures printed
      EXPECT_NE(text.find("The momentum equations of " + std::string(s.name) + " have no choke"), std::string::npos)
          << text;
    }
  }
}

// Seeds of the later shapes (above 100000): junctions without friction and
// 20-node pipes at large pressure ratios with each fluid, from rest and from
// a guess. FGENFI's 107867 (R12), 108085, 114449, 116155 and 116885 (20-node
// pipes from a guess, as 9181 above: the first step stopped at "Negative
// absolute pressure"); 100297 and 100663, as 100003 and 100561 (20-node air
// pipes from a guess, 100003's last node starting at 861 Pa: the first pass
// carried out of a node more kinetic energy of flows that broke continuity
// than its enthalpy, and the first step stopped on an undefined property
// of liquid air; taken again shorter, it goes on). FGENFI's 100002, 128330
// (water), 128544 (air, from a guess) and 129232 (R12): branches between
// junctions without friction that ended exit 0 uniformly below the steady
// flows (4.4e-6 of them against a tolerance of 1e-7 on 100002), each
// junction standing off the balance of its link by twice the link's flow,
// as Pa. FGENFI's 106235, 109697 and 100175 (R12 pipes of 20 nodes under
// QTRSOL "NO", from rest): in the transient a link's flow reached the jump
// of its rough-wall friction factor with its drive between its drops just
// below and just above, and the run stopped there after three steps at
// DTMIN, though the steady flows lie past the jump (a 10.07 and 10.06 at
// the link's end for the first two); held at the jump until the drive
// moves past it, they go on. FGENFI's 145579 (a 20-node air pipe at
// 2.16e5 Pa from a guess, DAMPM 0.5): in the transient the pipe's flow
// reached the jumps of its nodes' friction factors, each node carrying the
// rough end of two links in series; held at the jump, the attempts at DTMIN
// drove the pressures of the nodes about the held links to 1e9 Pa and
// 500 K, and kept that state unconverged, or stopped below absolute zero.
// Taken again free where the held attempt fails at DTMIN, it ends on the
// steady flows.
constexpr unsigned kLateShapeTableSeeds[] = {100001, 100002, 100003, 100004, 100005, 100006,
                                             100009, 100011, 100013, 100019, 107867, 108085,
                                             114449, 116155, 116885, 100297, 100663, 128330,
                                             128544, 129232, 106235, 109697, 100175, 145579};

// Seeds 1 to 60: every shape with every fluid four times over, the drive,
// walls and settings drawn; then the seeds found later and the later shapes.
std::vector<unsigned> sweep_seeds() {
  std::vector<unsigned> seeds;
  if (const char* range = std::getenv("TNA_SWEEP_SEEDS")) {
    unsigned a = 0, b = 0;
    if (std::sscanf(range, "%u-%u", &a, &b) != 2 || a > b) {
      ADD_FAILURE() << "TNA_SWEEP_SEEDS=" << range << ": expected a-b";
      return {};
    }
    for (unsigned seed = a; seed <= b; ++seed) seeds.push_back(seed);
  } else if (const char* only = std::getenv("TNA_SWEEP_SEED")) {
    seeds.push_back(static_cast<unsigned>(std::atoi(only)));
  } else {
    for (unsigned seed = 1; seed <= 60; ++seed) seeds.push_back(seed);
    seeds.insert(seeds.end(), std::begin(kFoundSeeds), std::end(kFoundSeeds));
    seeds.insert(seeds.end(), std::begin(kLateShapeTableSeeds), std::end(kLateShapeTableSeeds));
  }
  return seeds;
}

// A test a seed, so that the seeds can run side by side; with
// TNA_SWEEP_TABLE, the tally of the seeds run is printed after the last.
class RandomHydraulicSweepSeed : public RandomHydraulicSweep, public ::testing::WithParamInterface<unsigned> {
 protected:
  struct Tally {
    int runs = 0, judged = 0, faults = 0, failures_fair = 0, transients = 0;
  };
  static Tally& tally() {
    static Tally t;
    return t;
  }
  static void TearDownTestSuite() {
    const Tally& t = tally();
    if (std::getenv("TNA_SWEEP_TABLE") != nullptr && t.runs > 0) {
      std::printf("%d runs, %d judged against the steady solution, %d faults, %d fair FAILUREs, %d transients\n",
                  t.runs, t.judged, t.faults, t.failures_fair, t.transients);
    }
  }
};

TEST_P(RandomHydraulicSweepSeed, EveryRunEndsWithinToleranceOfTheSteadyFlowsOrWithTheFailure) {
  const char* const table_env = std::getenv("TNA_SWEEP_TABLE");
  const bool table = table_env != nullptr, table_detail = table && std::string(table_env) == "links";
  const char* const only_solution = std::getenv("TNA_SWEEP_ONLY");
  int &runs = tally().runs, &judged = tally().judged, &faults = tally().faults,
      &failures_fair = tally().failures_fair, &transients = tally().transients;
  {
    const unsigned seed = GetParam();
    const SweepCase c = draw_case(seed);
    ASSERT_TRUE(c.reference.solved && !c.reference.near_jump) << c.describe() << ": " << c.reference.why;
    for (const SweepSolution& s : kSweepSolutions) {
      if (c.inertia && !s.fgenfi) continue;  // QTRSOL touches FGENFI only
      if (open_run(seed, s.name)) continue;
      if (only_solution != nullptr && std::string(only_solution) != s.name) continue;
      ++runs;
      const auto started = std::chrono::steady_clock::now();
      const RunOutcome o = run_case(c, s);
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      std::ostringstream line;
      line << c.describe() << " | " << s.name << ": exit " << o.code << ", " << o.steps << " steps, the last "
           << o.last_dt << " s of " << residence_time(c) << " s planned";
      if (s.fgenfi && !c.fgenfi_start.empty()) line << " (the guess about " << c.fgenfi_start << ")";
      std::string verdict = "ok", detail;
      if (o.code == 1) {
        verdict = "FAULT: a sound network stopped";
      } else if (o.code == kStepCap) {
        verdict = "FAULT: more than 100 times the steps planned (FGENFI: 24 more)";
      } else if (o.code == kTinySteps) {
        verdict = "FAULT: steps below a millionth of the step planned";
      } else if (o.code == kAtMinimum) {
        verdict = "FAULT: four steps in a row at DTMIN";
      } else {
        std::vector<long double> guess_P;
        for (const long double p : c.reference.P) guess_P.push_back(p);
        // FGENFI's link density: as the method interpolates it at the link
        // point, or the upstream end's for a jet into a plenum or a flow out
        // of one; the run is judged against the nearer of the two steady
        // states.
        testing::SteadySolution ref =
            solve_reference(c, o.T, s.fgenfi, testing::LinkDensity::AtLinkPoint, c.reference.M, guess_P);
        const char* form = "";
        testing::LinkDensity density = testing::LinkDensity::AtLinkPoint;
        if (s.fgenfi && ref.solved) {
          const testing::SteadySolution weighed =
              solve_reference(c, o.T, true, testing::LinkDensity::KeptAtPlenums, c.reference.M, guess_P);
          if (weighed.solved && flow_error(o.M, weighed.M, c.MINFLO) < flow_error(o.M, ref.M, c.MINFLO)) {
            ref = weighed;
            form = " (the upstream density kept at plenums)";
            density = testing::LinkDensity::KeptAtPlenums;
          }
          // A long gas pipe near its choke may have more than one steady
          // state at the run's temperatures: the one Newton's method reaches
          // from the run's own state is judged too.
          const std::vector<long double> run_M(o.M.begin(), o.M.end()), run_P(o.P.begin(), o.P.end());
          const testing::SteadySolution own =
              solve_reference(c, o.T, true, testing::LinkDensity::KeptAtPlenums, run_M, run_P);
          if (own.solved && flow_error(o.M, own.M, c.MINFLO) < flow_error(o.M, ref.M, c.MINFLO)) {
            ref = own;
            form = " (the upstream density kept at plenums; the steady state next to the run's)";
            density = testing::LinkDensity::KeptAtPlenums;
          }
        }
        if (!ref.solved) {
          verdict = "FAULT of the sweep: no reference at the run's temperatures (" + ref.why + ")";
        } else {
          const double tol = 10.0 * c.RELXMA;
          // Flows below MINFLO are zero to the loop.
          const double err = flow_error(o.M, ref.M, c.MINFLO);
          const double moving =
              o.last_step.empty()
                  ? INFINITY
                  : flow_error(o.M, std::vector<long double>(o.last_step.begin(), o.last_step.end()), c.MINFLO);
          const double err_seen = judged_error(c, o, ref, steady_network(c, o.T, s.fgenfi, density));
          char buf[300];
          std::snprintf(buf, sizeof buf,
                        ", flows off the steady solution by %.3g%s (tolerance %.3g), last step moved them %.3g", err,
                        form, tol, moving);
          line << buf;
          if (err_seen < err) {
            std::snprintf(buf, sizeof buf, ", by %.3g apart from links that leave less than MINDP",
                          err_seen);
            line << buf;
          }
          for (std::size_t j = 0; j < o.M.size(); ++j) {
            std::snprintf(buf, sizeof buf, "\n    link %zu (%d -> %d): %.9g kg/s, steady %.9Lg", j + 1,
                          c.links[j].e1 + 1, c.links[j].e2 + 1, o.M[j], ref.M[j]);
            detail += buf;
          }
          ++judged;
          // A run off the steady solution whose last step still moved a
          // flow by more than a tenth of the tolerance is a transient too,
          // though the move lies below MINFLO (as large as the tolerance on
          // the largest flow): its node temperatures still settling, say.
          const double moving_below_minflo =
              o.last_step.empty()
                  ? INFINITY
                  : flow_error(o.M, std::vector<long double>(o.last_step.begin(), o.last_step.end()),
                               0.01 * c.MINFLO);
          if (s.fgenfi && c.inertia &&
              (moving > 0.1 * tol || (!(err_seen <= tol) && moving_below_minflo > 0.1 * tol))) {
            // The inertia of the links: a transient, not yet the steady state.
            verdict = "transient";
            ++transients;
          } else if (o.code == 0 && !(err_seen <= tol) && s.fgenfi && c.inertia && settles_later(c, s, tol)) {
            // A slow mode of the links' inertia (the flow round a loop of
            // parallel branches) still on its way when the planned time
            // ends: each step moves the flows by little, the steps left to
            // go are many.
            verdict = "transient (within tolerance when run ten times as long)";
            ++transients;
          } else if (o.code == 0 && !(err_seen <= tol)) {
            verdict = "FAULT: exit 0 with flows off the steady solution";
          } else if (o.code == 2 && err < 0.1 * tol && !s.fgenfi && c.NLOOPH == 1) {
            // One pass per step: the FAILURE speaks of the flows the run ends with.
            verdict = "FAULT: the FAILURE on flows that converged";
          } else if (o.code == 2) {
            ++failures_fair;
          }
        }
      }
      // The solutions without a choke say so where their flows passed the
      // speed of sound at an accepted step, and only there.
      if (!s.fgenfi && (o.code == 0 || o.code == 2) && (o.mach > 1.0 || o.faster_than_sound)) {
        line << ", largest Mach " << o.mach << (o.faster_than_sound ? ", with" : ", without")
             << " the WARNING of flows faster than sound";
        constexpr double kRounding = 1.0e-9;
        const bool faulted = verdict.rfind("FAULT", 0) == 0;
        if (!faulted && !o.faster_than_sound && o.mach > 1.0 + kRounding) {
          verdict = "FAULT: flows past the speed of sound without the WARNING";
        } else if (!faulted && o.faster_than_sound && !(o.mach > 1.0 - kRounding)) {
          verdict = "FAULT: the WARNING of flows faster than sound on flows below it";
        }
      }
      if (verdict.rfind("FAULT", 0) == 0) {
        ++faults;
        ADD_FAILURE() << line.str() << detail << "\n  " << verdict << "\n" << o.messages;
      }
      if (table) {
        std::printf("%s -> %s (%.2f s)%s\n", line.str().c_str(), verdict.c_str(), seconds,
                    table_detail ? detail.c_str() : "");
      }
    }
  }
}

// Each seed's test is named by it (seed73), and a seed that comes again by
// its turn as well (seed73_2).
INSTANTIATE_TEST_SUITE_P(, RandomHydraulicSweepSeed, ::testing::ValuesIn(sweep_seeds()),
                         [](const ::testing::TestParamInfo<unsigned>& info) {
                           static const std::vector<unsigned> seeds = sweep_seeds();
                           int turn = 0;
                           for (std::size_t k = 0; k <= info.index; ++k) turn += seeds[k] == info.param ? 1 : 0;
                           return "seed" + std::to_string(info.param) + (turn > 1 ? "_" + std::to_string(turn) : "");
                         });

}  // namespace
}  // namespace tna
