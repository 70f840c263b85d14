// SOLVFM with its row ordering S3PNTR and its iteration S3SLVE.
#include "thermal/steady_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <queue>
#include <vector>
#include <string>

#include "output/solution_reports.h"
#include "platform/edit.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/node_references.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"
#include "thermal/energy_balance.h"
#include "thermal/forward_difference_kernels.h"
#include "thermal/steady_state_distance.h"
#include "thermal/tied_nodes.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

constexpr double kStepCap = 50.0;  // largest temperature change of one iteration

// t limited to `from` +- kStepCap.
double capped(double from, double t) {
  if (std::fabs(t - from) > kStepCap) return t - from > 0.0 ? from + kStepCap : from - kStepCap;
  return t;
}

[[noreturn]] void singular_submatrix_stops(std::int32_t node) {
  std::string text =
      "SOLVFM: Singular submatrix encountered - run aborted@A group of nodes are connected to each other but not to a "
      "boundary - including node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 1, "S3slve");
  ERROR("S3slve");  // not reached: severity 4 ends the run
}

// The periodic extrapolation of one node's new value t from its value before
// the iteration, using the iterates saved at loop counts 6 and 8 (mod 10).
// Where the node moves by nearly equal steps the formula's numerator and
// denominator are both differences of nearly equal products: an
// extrapolation that is not finite then fails the limit of 10 steps as one
// beyond it does (a node at 6,800 K moving 2e-5 K an iteration was put at
// NaN, and the next iteration stopped the run with "Temperature > 1.0D10").
double extrapolated(double before, double t, double t6, double t8) {
  const double d1 = t8 - t6;
  const double d2 = t - t8;
  if (!(std::fabs(d1) > 1.0e-37)) return t;
  if (d2 / d1 >= 1.0) return before + 10.0 * d2;
  if (d1 * d2 > 0.0) {
    const double e = (t6 * t - t8 * t8) / (t6 + t - 2.0 * t8);
    return !(std::fabs(e - before) <= 10.0 * std::fabs(d2)) ? before + 10.0 * d2 : e;
  }
  return t;
}

// The distance of a node's state from the solution, judged from its
// undamped correction c this iteration (the system's solution) and c0 the
// iteration before. The system's solution misses the network's by some
// fraction rho of the distance (none on a linear network, little where
// Newton's form holds), so the distance is at most c / (1 - rho). With
// damping DAMPT the corrections shrink by about |1 - DAMPT| + DAMPT rho per
// iteration, which gives rho from their ratio, and the distance is taken
// twice. c0 < 0: no iteration before, where c itself is taken (the first
// iteration of a linear network solves it); c0 a NaN: the iteration before
// was extrapolated or of another form, so the ratio says nothing, and nor
// does a ratio that reaches 1. A correction within `rounding` (a few units
// in the last place of the largest absolute temperature) is rounding, whose
// ratios say nothing either: it is taken as it is. A non-finite correction
// is never near.
double remaining_error(double c, double c0, double DAMPT, double rounding) {
  constexpr double kFar = 1.0e300;
  if (!std::isfinite(c)) return kFar;
  if (c <= rounding) return c;
  if (c0 < 0.0) return c;
  if (!(c0 > 0.0)) return kFar;
  const double rho = std::max(0.0, (c / c0 - std::fabs(1.0 - DAMPT)) / DAMPT);
  // Damping hides a slow part of the error behind a fast one for longer, so
  // a damped iteration's distance is taken twice.
  const double margin = DAMPT < 1.0 ? 2.0 : 1.0;
  return rho < 1.0 ? margin * c / (1.0 - rho) : kFar;
}

// The distance of a node's state from the solution where its correction c
// (signed) came from a system of another radiative form than Newton's and is
// within `rounding`, c0 its signed correction of the iteration before in the
// same form (a NaN when there was none). Such a system holds slopes that are
// not the network's (the lifted form takes radiation's slopes at the warmest
// temperature): a node joined to its boundaries only through radiation near
// absolute zero moves by a few units in its last place an iteration while
// its balance is far off. Rounding changes its sign from one iteration to
// the next; a correction that keeps its sign is a drift, and its rate of
// shrinking bounds what is left, as in remaining_error; one that does not
// shrink bounds nothing.
double remaining_error_of_other_form(double c, double c0, double DAMPT) {
  constexpr double kFar = 1.0e300;
  if (!std::isfinite(c)) return kFar;
  if (c == 0.0 || c * c0 < 0.0) return std::fabs(c);
  if (!(c * c0 > 0.0)) return kFar;
  const double rho = std::max(0.0, (c / c0 - std::fabs(1.0 - DAMPT)) / DAMPT);
  const double margin = DAMPT < 1.0 ? 2.0 : 1.0;
  return rho < 1.0 ? margin * std::fabs(c) / (1.0 - rho) : kFar;
}

// Whether every D node of the system reaches, through conductors with a
// conductance, a row held to a temperature outside the group: a linear
// conductor to a boundary, radiation to a partner the system holds, or a
// fluidic conductor. Returns 0 when every node does, else a node of a group
// that reaches none: `preferred` when it is one, else the one of the highest
// row. A D node that no conductor joins is an identity row of its own.
std::int32_t unanchored_node(const ThermalNetwork& net, const StatusMasks& masks, const ProfileLayout& layout,
                             std::int32_t preferred) {
  const std::int32_t N = net.N;
  // 0 not reached, 1 reached; nodes other than D count as reached.
  std::vector<std::int8_t> reached(static_cast<std::size_t>(N) + 1, 0);
  std::vector<std::int32_t> queue;
  const auto counted = [&](std::int32_t n, std::int32_t p) { return p != n && masks.counts(p); };
  const auto coupled = [&](std::int32_t n, std::int32_t p) {
    return net.has_status(p, 'D') && layout.radiating(n) != 0 && layout.radiating(p) != 0;
  };
  for (std::int32_t n = 1; n <= N; ++n) {
    if (!net.has_status(n, 'D')) {
      reached[n] = 1;
      continue;
    }
    bool anchored = false, joined = false;
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t c) {
      if (!counted(n, p) || masks.gl(c) == 0 || net.GL(c) == 0.0) return;
      joined = true;
      anchored = anchored || !net.has_status(p, 'D');
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
      if (!counted(n, p) || masks.gr(c) == 0 || net.GR(c) == 0.0) return;
      joined = true;
      anchored = anchored || !coupled(n, p);
    });
    net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
      if (c <= 0 || !counted(n, p) || masks.gf(c) == 0 || net.GF(c) == 0.0) return;
      joined = true;
      anchored = true;
    });
    if (anchored || !joined) {
      reached[n] = 1;
      queue.push_back(n);
    }
  }
  for (std::size_t k = 0; k < queue.size(); ++k) {
    const std::int32_t n = queue[k];
    if (!net.has_status(n, 'D')) continue;
    const auto reach = [&](std::int32_t p) {
      if (reached[p] == 0) {
        reached[p] = 1;
        queue.push_back(p);
      }
    };
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t c) {
      if (counted(n, p) && masks.gl(c) != 0 && net.GL(c) != 0.0 && net.has_status(p, 'D')) reach(p);
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
      if (counted(n, p) && masks.gr(c) != 0 && net.GR(c) != 0.0 && coupled(n, p)) reach(p);
    });
  }
  if (preferred >= 1 && preferred <= N && reached[preferred] == 0) return preferred;
  for (std::int32_t r = N; r >= 1; --r) {
    if (reached[layout.rownd(r)] == 0) return layout.rownd(r);
  }
  return 0;
}

[[noreturn]] void unfactorisable_stops(std::int32_t node) {
  std::string text =
      "SOLVFM: Conductance matrix cannot be factorised@Every node reaches a boundary, but the conductances span too "
      "many decades for double precision - including node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 3, "S3slve");
  ERROR("S3slve");  // not reached: severity 4 ends the run
}

[[noreturn]] void below_absolute_zero_stops(std::int32_t node) {
  std::string text =
      "SOLVFM: No steady state above absolute zero@The balance of the network keeps a temperature below absolute "
      "zero (T + TABS < 0); check the heat loads and conductors of node";
  text += edit_I(NODNUM(node), 10);
  text += " of submodel ";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 4, 5, "S3slve");
  ERROR("S3slve");  // not reached: severity 4 ends the run
}

}  // namespace

void S3PNTR(const ThermalNetwork& net, ProfileLayout& layout) {
  const std::int32_t N = net.N;
  if (N < 1) {
    layout.P = 0;
    return;
  }
  // state: -1 a D node not yet reached, 0 any other node, 1 in the front,
  // 3 numbered.
  Array1<std::int32_t> w2(N), score(N), state(N), joined(N);
  for (std::int32_t n = 1; n <= N; ++n) {
    w2(n) = N;
    score(n) = 0;
    layout.ndrow(n) = 0;
    layout.rownd(n) = 0;
    state(n) = net.has_status(n, 'D') ? -1 : 0;
    layout.radiating(n) = net.has_status(n, 'D') ? 1 : 0;
  }
  const auto in_range = [&](std::int32_t p) { return p >= 1 && p <= N; };
  // The next row goes to the front node of the largest score, the earliest
  // to join the front among equals (the front is kept in joining order),
  // and only above -1,000,000. Each score a front node takes is queued with
  // the node's joining number; an entry whose node has left the front or
  // whose score has grown since is passed over when it comes up.
  struct Entry {
    std::int32_t score, order, node;
    bool operator<(const Entry& other) const {
      return score != other.score ? score < other.score : order > other.order;
    }
  };
  std::priority_queue<Entry> queue;
  std::int32_t joining = 0;
  const auto queue_score = [&](std::int32_t p) { queue.push({score(p), joined(p), p}); };
  layout.rownd(1) = 1;
  layout.ndrow(1) = 1;
  if (state(1) == -1) state(1) = 3;
  std::int32_t lowest_unnumbered = 1;

  for (std::int32_t j = 1; j <= N; ++j) {
    const std::int32_t f = layout.rownd(j);
    net.for_each_pair(f, kGL, [&](std::int32_t p, std::int32_t) {
      if (!in_range(p)) return;
      w2(p) = std::min(w2(p), j);
      if (state(f) == 0 || !net.has_status(p, 'D')) return;
      if (state(p) == -1) {
        std::int32_t s = 0;
        net.for_each_pair(p, kGL, [&](std::int32_t h, std::int32_t) {
          if (!in_range(h)) return;
          s += state(h);
          if (state(h) == 1) {
            score(h) += 2;
            queue_score(h);
          }
        });
        state(p) = 1;
        score(p) = s;
        joined(p) = ++joining;
        queue_score(p);
      } else if (state(p) == 1) {
        score(p) += 2;
        queue_score(p);
      }
    });
    // Radiation between two D nodes couples their rows too; it takes no part
    // in the order.
    if (layout.radiating(f) != 0) {
      net.for_each_pair(f, kGR, [&](std::int32_t p, std::int32_t) {
        if (in_range(p) && layout.radiating(p) != 0) w2(p) = std::min(w2(p), j);
      });
    }
    if (j >= N) break;

    std::int32_t chosen = 0;
    while (!queue.empty()) {
      const Entry top = queue.top();
      if (state(top.node) != 1 || score(top.node) != top.score) {
        queue.pop();
        continue;
      }
      if (top.score > -1000000) chosen = top.node;
      break;
    }
    if (chosen == 0) {
      while (layout.ndrow(lowest_unnumbered) != 0) ++lowest_unnumbered;
      chosen = lowest_unnumbered;
    }
    layout.rownd(j + 1) = chosen;
    layout.ndrow(chosen) = j + 1;
    if (state(chosen) != 0) state(chosen) = 3;
  }

  std::int64_t previous = 0;
  for (std::int32_t j = 1; j <= N; ++j) {
    layout.skyln(j) = std::min(j, w2(layout.rownd(j)));
    layout.diagnl(j) = previous + j - layout.skyln(j) + 1;
    previous = layout.diagnl(j);
  }
  layout.P = previous;
}

SteadyStateOptions& steady_state_options() {
  static SteadyStateOptions options;
  return options;
}

namespace {
SteadyStateCounts last_call;
}  // namespace

const SteadyStateCounts& steady_state_counts() { return last_call; }

SteadyStateWork::SteadyStateWork(const ThermalNetwork& net, const SteadyStateOptions& options)
    : layout(net.N),
      x(net.N),
      T6(net.N),
      T8(net.N),
      previous(net.N),
      previous_other(net.N),
      masks(net),
      reuse_factor(options.reuse_factor),
      factored_at(net.N) {
  S3PNTR(net, layout);
  for (std::int32_t n = 1; n <= net.N && !coupled_radiation; ++n) {
    if (layout.radiating(n) == 0) continue;
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t) {
      if (p != n && p >= 1 && p <= net.N && layout.radiating(p) != 0) coupled_radiation = true;
    });
  }
  sparse_layout = std::make_unique<SparseLayout>(net, layout);
  if (options.sparse && net.N > 0) {
    sparse = std::make_unique<SparseCholesky>(net.N, sparse_layout->column_start, sparse_layout->row);
    if (!sparse->analysed()) sparse.reset();
  }
  if (!sparse) matrix.allocate(sparse_layout->entries());
  factored.allocate(sparse_layout->entries());
}

Slice1<double> SteadyStateWork::profile() {
  if (!profile_.allocated()) profile_.allocate(layout.P);
  return profile_.all();
}

bool SteadyStateWork::solve_with_factor(Slice1<double> rhs) {
  switch (factor) {
    case Factor::sparse:
      return sparse && sparse->solve(rhs);
    case Factor::profile:
      S3SSUB(layout, rhs.size(), profile(), rhs);
      return true;
    case Factor::none:
      break;
  }
  return false;
}

namespace {

bool same_words(Slice1<double> a, const Array1<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.size()) * sizeof(double)) == 0;
}

// Assembles the system of one loop and leaves its solution, the correction
// to the temperatures, in work.x: with the factor in hand when the matrix is
// word for word the one it was made from, else with a new factor, sparse
// when the options allow and that succeeds, else through the profile store.
// A system that neither path can factorise is assembled again with
// radiation in its secant form (a group of nodes joined to its boundaries by
// radiation alone, all at absolute zero, has no Newton slope to them, but is
// joined by the secant form), and then with radiation between D nodes held
// (a coupled pair far hotter than the rest of its group can leave too small
// a pivot). When that fails too, a group of nodes that reaches no boundary
// ends the run, named. Where every node reaches one, the pivots are small
// only because conductances of many decades meet (a tie of 1e9 W/K beside a
// conductor of 1e-3) or because radiation has no slope at absolute zero: the
// same forms, and then the lifted one, are factorised again accepting any
// pivot clear of rounding; the corrections refine what such a factor misses.
// Returns 1 when the profile store is empty, else 0; `form` is left the form
// of the system solved.
std::int32_t solve_loop(const ThermalNetwork& net, SteadyStateWork& work, const StatusMasks& masks, double STEFAN,
                        Slice1<double> T, double TABS, RadiationForm& form) {
  using Factor = SteadyStateWork::Factor;
  // A pivot clear of the rounding of its diagonal.
  constexpr double kRelaxedPivot = 256.0 * std::numeric_limits<double>::epsilon();
  ProfileLayout& layout = work.layout;
  if (layout.P < 1) return 1;
  const Slice1<double> matrix = work.sparse ? work.sparse->values() : work.matrix.all();
  form = RadiationForm::newton;
  assemble_sparse(net, masks, layout, *work.sparse_layout, STEFAN, T, TABS, matrix, work.x.all());
  // The profile store is assembled again from the same state (the zero
  // diagonals were warned of above). Returns the failing row, or 0.
  const auto factorise_profile = [&](double limit) -> std::int32_t {
    S3COND(net, masks, layout, STEFAN, T, TABS, work.profile(), work.x.all(), false, form);
    const std::int32_t failing_row = S3SFCT(layout, net.N, work.profile(), limit);
    if (failing_row == 0) {
      work.factor = Factor::profile;
      ++last_call.profile;
    }
    return failing_row;
  };
  if (work.factor != Factor::none && work.reuse_factor && same_words(matrix, work.factored)) {
    ++last_call.reused;
  } else {
    work.factor = Factor::none;
    bool relaxed = false;
    std::int32_t first_failing_row = 0;
    for (;;) {
      const double sparse_limit = relaxed ? kRelaxedPivot : SparseCholesky::kPivotLimit;
      work.relaxed = relaxed;
      if (work.sparse && work.sparse->factorise(sparse_limit)) {
        work.factor = Factor::sparse;
        ++last_call.sparse;
        break;
      }
      const std::int32_t failing_row = factorise_profile(relaxed ? kRelaxedPivot : 1.0e-8);
      if (failing_row == 0) break;
      if (first_failing_row == 0) first_failing_row = failing_row;
      if (!relaxed && form == RadiationForm::held) {
        if (const std::int32_t node = unanchored_node(net, masks, layout, layout.rownd(first_failing_row))) {
          singular_submatrix_stops(node);
        }
        relaxed = true;
        form = RadiationForm::newton;
      } else if (relaxed && form == RadiationForm::lifted) {
        unfactorisable_stops(layout.rownd(first_failing_row));
      } else {
        form = form == RadiationForm::newton  ? RadiationForm::secant
               : form == RadiationForm::secant ? RadiationForm::held
                                               : RadiationForm::lifted;
      }
      assemble_sparse(net, masks, layout, *work.sparse_layout, STEFAN, T, TABS, matrix, work.x.all(), form);
    }
    std::copy(matrix.data(), matrix.data() + matrix.size(), work.factored.data());
  }
  // A factor in hand whose words this assembly repeats is the Newton form's
  // at T as well.
  work.factored_form = form;
  std::copy(T.data(), T.data() + net.N, work.factored_at.data());
  if (work.sparse) last_call.sparse_peak_bytes = work.sparse->peak_bytes();
  if (work.factor == Factor::sparse) {
    if (work.sparse->solve(work.x.all())) return 0;
    // No work space for the sparse solution.
    work.relaxed = true;
    if (const std::int32_t failing_row = factorise_profile(kRelaxedPivot)) {
      singular_submatrix_stops(layout.rownd(failing_row));
    }
  }
  S3SSUB(layout, net.N, work.profile(), work.x.all());
  return 0;
}

// The state T judged by Newton's method on the network's own balances, and
// where `move` is set taken to the solution if it is not within crit of it:
// every D node a row of one block (ArithmeticBlock), radiation by the
// derivative of each flow at either end, the elimination keeping each
// pivot's digits under ties of 1e9 W/K (solve_jointly, at most
// JointStep::kCorrections corrections, the secant conductances of radiation
// within crit of absolute zero or beyond a thousand times the hottest
// temperature). The iterations' own system is Newton's only where radiation
// joins no two coupled rows and the factor passed the usual pivot test:
// radiation between D nodes is coupled by the smaller slope of each pair,
// which leaves a hot cluster weakly held to its boundaries closing in by 8 %
// an iteration, and another radiative form barely moves a node radiation
// alone holds near absolute zero. Their last corrections then say little of
// the distance (a cluster at 10,516 K stood 3 crit off its solution when
// they judged it within crit, a pair at 0.0016 K 16 crit off 0 K). Stands,
// or solved: T within crit; rounded: T as near as rounding lets Newton's
// method come; failed: T as it was (without `move`, every state not within
// crit). LOOPCT counts each correction taken.
JointStepResult joint_balance(const ThermalNetwork& net, SteadyStateWork& work, const StatusMasks& masks,
                              Slice1<double> T, double crit, bool move) {
  JointStepResult r;
  r.outcome = JointOutcome::kStands;
  ArithmeticBlock& block = work.joint.block_for(net, [&](std::int32_t i) { return net.has_status(i, 'D'); });
  if (!block.available()) return r;
  const double TABS = GLOR.TABS, STEFAN = GLOR.STEFAN;
  const auto load = [&](std::int32_t i) { return net.heat_load(i); };
  const auto links = [&](std::int32_t i, auto&& f) { for_each_masked_link(net, masks, i, f); };
  const double ceiling = joint_balance_ceiling(T, net.N, TABS);
  const double kCold = -std::numeric_limits<double>::infinity();
  if (!move) {
    const ArithmeticBlock::Correction c = block.measure(T, TABS, STEFAN, load, links, ceiling, kCold);
    r.outcome = c.trusted && c.largest + c.rounding <= crit && !(c.lowest < -crit) ? JointOutcome::kStands
                                                                                   : JointOutcome::kFailed;
    r.distance = c.solved && c.trusted ? c.largest + c.rounding : std::numeric_limits<double>::infinity();
    return r;
  }
  work.joint.save(T);
  r = solve_jointly(block, T, TABS, STEFAN, 0.1 * crit, crit, load, links, [](std::int32_t) {}, ceiling, kCold);
  if (r.outcome == JointOutcome::kFailed) work.joint.restore(T);
  GLOI.LOOPCT += r.corrections;
  return r;
}

}  // namespace

std::int32_t S3SLVE(const ThermalNetwork& net, SteadyStateWork& work, Slice1<double> T) {
  const std::int32_t N = net.N;
  const double DAMPT = defined_or(GLOR.DAMPT, 1.0);
  const double INBALA = defined_or(GLOR.INBALA, 1.0e38);
  const double INBALR = defined_or(GLOR.INBALR, 1.0e38);
  const double STEFAN = GLOR.STEFAN;
  const double TABS = GLOR.TABS;
  // Absolute zero is known only where TABS is.
  const bool absolute = !SDUNDF(TABS);
  const std::int32_t NLOOP = GLOI.NLOOP;
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double crit = GLOR.RELXCA;
  work.T6.fill(0.0);
  work.T8.fill(0.0);
  work.previous.fill(-1.0);  // no iteration before
  const StatusMasks masks = work.masks.view();
  ProfileLayout& layout = work.layout;

  std::int32_t failure = 0;
  bool converged = false;
  double previous_correction = -1.0;  // none yet
  std::int32_t held_iterations = 0;   // iterations that kept a node above absolute zero
  work.previous_other.fill(kNaN);
  RadiationForm previous_form = RadiationForm::newton;  // of the iteration before
  // Converged only when the state is within crit of the solution, judged
  // from the undamped corrections in work.x (correction the largest, NaN
  // when one is not finite; scale the largest absolute temperature): the
  // damped change of a state far from the solution may be small, and so may
  // a correction that shrinks slowly. Each node is judged by the ratio of
  // its own corrections, as well as the largest correction by the ratio of
  // the largest: the largest correction may move from a node whose error
  // falls fast to one whose error falls slowly, and the ratio of the two
  // says nothing of the slow one. An iteration of another radiative form
  // than Newton's, and the one after it, are judged like one after an
  // extrapolation: their ratio says nothing of how far the state is. The
  // corrections become the ones before.
  const auto judged = [&](double correction, double scale, RadiationForm form, bool extrapolated_now) {
    const bool other_form = form != RadiationForm::newton;
    const double rounding = 16.0 * std::numeric_limits<double>::epsilon() * scale;
    double remaining = remaining_error(correction, other_form ? kNaN : previous_correction, DAMPT, rounding);
    const bool ratios = !(extrapolated_now || other_form);
    // The signed corrections of an iteration of another form follow those
    // of the one before only in the same form, not across an extrapolation.
    const bool same_other_form = other_form && form == previous_form;
    for (std::int32_t r = 1; r <= N; ++r) {
      const std::int32_t n = layout.rownd(r);
      if (!net.has_status(n, 'D')) continue;
      const double c = std::fabs(work.x(r));
      if (remaining < crit) {
        remaining = std::fmax(remaining, remaining_error(c, other_form ? kNaN : work.previous(n), DAMPT, rounding));
        // A correction that cannot move its node's temperature is rounding
        // of the node's own.
        if (other_form && c <= rounding && T(n) + work.x(r) != T(n)) {
          const double c0 = same_other_form ? work.previous_other(n) : kNaN;
          remaining = std::fmax(remaining, remaining_error_of_other_form(work.x(r), c0, DAMPT));
        }
      }
      work.previous(n) = ratios ? c : kNaN;
      work.previous_other(n) = other_form && !extrapolated_now ? work.x(r) : kNaN;
    }
    previous_correction = ratios ? correction : kNaN;
    previous_form = extrapolated_now ? RadiationForm::newton : form;
    return remaining;
  };
  // Whether a state judged within crit meets the energy balance; crit is
  // tightened when it does not. A balance within what the temperatures can
  // express is met.
  const auto balance_met = [&] {
    V10001();
    const double expressible = SENGBL(net, STEFAN, T, TABS);
    if ((GLOR.ENBALA <= INBALA && GLOR.ENBALR <= INBALR) || GLOR.ENBALA <= expressible) return true;
    crit = 0.75 * crit;
    return false;
  };
  // The state after a joint correction moved it: tied nodes follow their
  // masters, RELXCC is the distance still due, and the iterations' last
  // corrections say nothing of the next ones.
  const auto moved = [&](const JointStepResult& r) {
    SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, N, gar_pcsthermalold, gar_thermalnodetemps);
    GLOR.RELXCC = r.distance;
    if (r.node != 0) GLOI.NRLXCC = r.node;
    work.previous.fill(kNaN);
    work.previous_other.fill(kNaN);
    previous_correction = kNaN;
    for (std::int32_t n = 1; n <= N; ++n) {
      if (net.has_status(n, 'D') && exceeds(T(n), 1.0e10)) {
        PRTWAR(n);
        failure = 3;
      }
    }
    if (failure != 0) SETERX("SOLVFM: Temperature > 1.0D10 detected", 4, 2, "S3slve");
  };
  // Whether the state is taken as converged, when it meets the energy
  // balance. One the iterations judged within crit (within) is where their
  // system was Newton's (newton_system); otherwise the network's own
  // balances judge it and take it within crit where it is not
  // (joint_balance), a block without positive pivots leaving the iterations'
  // judgement standing. A state at NLOOP that the iterations do not judge
  // within crit is only judged: within crit it is converged. Where the
  // factor in hand bounds the state's distance from the solution within
  // crit (steady_state_distance_bound: a solution with it and walks of the
  // conductors, where Newton's judgement factorises its own matrix twice),
  // that judgement could find nothing further off and is not taken: on a
  // grid radiating between neighbours it cost half as much again as the
  // iterations themselves.
  const auto accepted = [&](bool within, bool newton_system) {
    if (within && (newton_system || !absolute)) return balance_met();
    if (!absolute) return false;
    if (steady_state_distance_bound(net, work, masks, T, TABS, STEFAN, crit) <= crit) return balance_met();
    const JointStepResult r = joint_balance(net, work, masks, T, crit, within);
    switch (r.outcome) {
      case JointOutcome::kStands:
        return balance_met();
      case JointOutcome::kSolved:
        moved(r);
        return balance_met();
      case JointOutcome::kRounded:
        // As near as rounding lets Newton's method come, where the
        // iterations judged the state within crit as well: nothing nearer
        // is to be had at this criterion.
        moved(r);
        return balance_met();
      case JointOutcome::kFailed:
        break;
    }
    return within && r.corrections == 0 && !(r.distance < std::numeric_limits<double>::infinity()) && balance_met();
  };
  while (GLOI.LOOPCT < NLOOP && !converged) {
    V10001();
    SLOGST(net, masks);
    RadiationForm form = RadiationForm::newton;
    failure = solve_loop(net, work, masks, STEFAN, T, TABS, form);
    if (failure != 0) break;

    const std::int32_t done = GLOI.LOOPCT;  // iterations completed before this one
    double relxcc = 0.0;
    double correction = 0.0;  // the largest undamped correction; NaN when one is not finite
    double scale = 0.0;       // the largest absolute temperature of the solved nodes
    bool extrapolated_now = false;
    std::int32_t nrlxcc = 0;
    std::int32_t held = 0;  // a node kept above absolute zero in this iteration
    // A step below absolute zero by no more than the rounding of the
    // warmest temperature is taken to absolute zero itself.
    double hottest = 1.0;
    for (std::int32_t n = 1; n <= N; ++n) {
      if (std::isfinite(T(n) + TABS)) hottest = std::fmax(hottest, std::fabs(T(n) + TABS));
    }
    const double below_zero_rounding = 1.0e-9 * hottest;
    for (std::int32_t r = 1; r <= N; ++r) {
      const std::int32_t n = layout.rownd(r);
      // Only D nodes are solved for: every other node keeps its temperature
      // exactly.
      if (!net.has_status(n, 'D')) continue;
      const double before = T(n);
      const double full = work.x(r);
      scale = std::fmax(scale, std::fabs(before + TABS));
      if (!std::isfinite(full)) {
        correction = kNaN;
      } else if (std::fabs(full) > correction) {
        correction = std::fabs(full);
      }
      double t = capped(before, before + DAMPT * full);
      // A damped correction of a few units in the last place can round to
      // no change at all, and the state would stay short of its balance for
      // good: such a correction is made whole.
      if (t == before && full != 0.0 && std::isfinite(full)) t = capped(before, before + full);
      if (exceeds(t, 1.0e10)) {
        PRTWAR(n);
        failure = 3;
      }
      switch (done % 10) {
        case 6:
          work.T6(n) = t;
          break;
        case 8:
          work.T8(n) = t;
          break;
        case 0:
          if (done > 0 && std::fabs(t - work.T6(n)) > crit) {
            const double e = extrapolated(before, t, work.T6(n), work.T8(n));
            extrapolated_now = extrapolated_now || e != t;
            t = e;
          }
          break;
        default:
          break;
      }
      t = capped(before, t);
      // No state below absolute zero is kept: the node goes half way from
      // where it was towards absolute zero.
      if (absolute && t + TABS < 0.0) {
        if (t + TABS < -below_zero_rounding) held = n;
        t = before + TABS > 0.0 && held == n ? 0.5 * (before + TABS) - TABS : -TABS;
      }
      T(n) = t;
      const double change = std::fabs(T(n) - before);
      if (change > relxcc) {
        relxcc = change;
        nrlxcc = n;
      }
    }
    GLOR.RELXCC = relxcc;
    if (nrlxcc != 0) GLOI.NRLXCC = nrlxcc;
    if (failure != 0) SETERX("SOLVFM: Temperature > 1.0D10 detected", 4, 2, "S3slve");

    SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, N, gar_pcsthermalold, gar_thermalnodetemps);
    ++GLOI.LOOPCT;

    double remaining = judged(correction, scale, form, extrapolated_now);
    // The corrections were those of the state before the iteration: an
    // extrapolation has moved the state away from where they lead, by as
    // much as it likes, so an extrapolated state is judged by the next
    // iteration.
    if (extrapolated_now) remaining = std::numeric_limits<double>::infinity();

    if (held != 0) {
      // Kept above absolute zero again and again, or at the last iteration:
      // the network's balance lies below it.
      if (++held_iterations >= 30 || GLOI.LOOPCT >= NLOOP) below_absolute_zero_stops(held);
      continue;
    }
    if (remaining < crit) {
      converged = accepted(true, form == RadiationForm::newton && !work.relaxed && !work.coupled_radiation);
    }
  }
  // The state the last iteration left was judged by the corrections that
  // led to it: at NLOOP it is judged once more by its own, without moving
  // it, so that a run that reached its solution in the last iteration is
  // not reported unconverged.
  if (failure == 0 && !converged && GLOI.LOOPCT >= NLOOP && NLOOP >= 1) {
    V10001();
    SLOGST(net, masks);
    RadiationForm form = RadiationForm::newton;
    failure = solve_loop(net, work, masks, STEFAN, T, TABS, form);
    if (failure == 0) {
      double correction = 0.0, scale = 0.0;
      for (std::int32_t r = 1; r <= N; ++r) {
        const std::int32_t n = layout.rownd(r);
        if (!net.has_status(n, 'D')) continue;
        scale = std::fmax(scale, std::fabs(T(n) + TABS));
        const double c = std::fabs(work.x(r));
        if (!std::isfinite(c)) {
          correction = kNaN;
        } else if (c > correction) {
          correction = c;
        }
      }
      const bool newton_system = form == RadiationForm::newton && !work.relaxed && !work.coupled_radiation;
      // What the iterations do not judge within crit at NLOOP, the
      // network's own balances may.
      converged = accepted(judged(correction, scale, form, false) < crit, newton_system);
    }
  }
  // Ending without convergence is always reported, also when the changes met
  // the criterion but the energy balance did not.
  if (failure == 0 && !converged) SETERX("SOLVFM: Solution failed to converge@NLOOP count exceeded", 3, 4, "S3slve");
  return failure;
}

void SOLVFM() {
  GLOC.MODULE = "SOLVFM";
  set_solver_class("SSTH");
  GLOI.LOOPCT = 0;
  if (FLAGS.NumThermalNodes <= 0) SETERX("SOLVFM: Model does not contain any thermal nodes", 4, 5, "SOLVFM");
  if (SUNDCK(GLOI.NLOOP)) {
    SETERX(
        "SOLVFM: Control constant NLOOP not specified@See User Manual description of SOLVFM for a list of required "
        "control constants",
        4, 1, "SOLVFM");
  }
  if (SDUNDF(GLOR.RELXCA)) {
    SETERX(
        "SOLVFM: Control constant RELXCA not specified@See User Manual description of SOLVFM for a list of required "
        "control constants",
        4, 2, "SOLVFM");
  }
  require_radiation_constants("SOLVFM");
  const ThermalNetwork net = thermal_network();
  report_fluid_conductors_left_out("SOLVFM", net);
  Slice1<double> T = gar_thermalnodetemps.all();
  {
    last_call = SteadyStateCounts{};
    SteadyStateWork work(net, steady_state_options());
    const std::int32_t failure = S3SLVE(net, work, T);
    if (failure < 1) {
      V10001();
      SENGBL(net, GLOR.STEFAN, T, GLOR.TABS);
      V20001();
      OUTPUT();
    }
  }
  clear_solver_class();
}

}  // namespace tna
