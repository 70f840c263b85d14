// Profile assembly, Cholesky factorisation and substitution of the
// steady-state system.
#include "thermal/steady_state_matrix.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "platform/edit.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/real_tests.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

double cube(double x) { return x * x * x; }
double fourth_power(double x) {
  const double x2 = x * x;
  return x2 * x2;
}

void report_zero_diagonal(const ThermalNetwork& net, std::int32_t node) {
  std::string text = "SOLVFM: Zero diagonal element in conductance matrix@Check for unconnected node, Node=";
  text += edit_I(net.node_numbers(node), 9);
  text += ", Model=";
  text += trim_right(SUBMDN(node, "ALL"));
  SETERX(text, 2, 1, "S3COND");
}

// A D row whose Newton diagonal counts as zero: radiation alone, at absolute
// zero, where the slope 4 STEFAN GR Ti^3 vanishes although the node is
// joined. The row is linearised again in the secant form STEFAN GR (Ti^2 +
// Tj^2) (Ti + Tj) (Tj - Ti) of each radiative flow, exact at Ti, which only
// vanishes when the partner is at absolute zero too; its residual stays the
// one of the flows. Where every partner is at absolute zero, the row takes
// the node's own radiative balance with its partners held, Ti^4 = (Q + sum
// STEFAN GR Tj^4) / sum STEFAN GR: diagonal 1, the residual the distance to
// that temperature, or 0 (the node keeps its temperature) when that has no
// root. The linear couplings to earlier rows are in the store already.
// Returns false when no conductor with a conductance joins the node: it is
// unconnected, and keeps its temperature.
bool relinearise(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t n, double STEFAN, Slice1<double> T,
                 double TABS, double& diag, double& residual) {
  const double Ti = T(n) + TABS;
  const auto counted = [&](std::int32_t p) { return p != n && masks.counts(p); };
  bool joined = false;
  double d = 0.0, radiative = 0.0, radiated = 0.0;
  net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t c) {
    if (!counted(p) || masks.gl(c) == 0) return;
    joined = joined || net.GL(c) != 0.0;
    d += net.GL(c);
  });
  net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t c) {
    if (!counted(p) || masks.gr(c) == 0) return;
    const double g = net.GR(c) * STEFAN;
    const double Tj = T(p) + TABS;
    joined = joined || g != 0.0;
    d += g * (Ti * Ti + Tj * Tj) * (Ti + Tj);
    radiative += g;
    radiated += g * fourth_power(Tj);
  });
  net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
    if (c <= 0 || !counted(p) || masks.gf(c) == 0) return;
    joined = joined || net.GF(c) != 0.0;
    d += net.GF(c);
  });
  if (!SMINDL(d)) {
    diag = d;
    return true;
  }
  diag = 1.0;
  residual = 0.0;
  if (!SMINRL(radiative)) {
    const double q = (net.heat_load(n) + radiated) / radiative;
    if (q > 0.0) residual = std::sqrt(std::sqrt(q)) - Ti;
  }
  return joined;
}

// The assembly of both stores, row by row. For each row it sets the
// right-hand side and hands the store its diagonal and each coupling to an
// earlier row (row r, the pair's place e among the node's GL pairs followed
// by its GR pairs, the partner's row k < r, the conductance), in list order.
//
// The right-hand side is each row's residual, the heat its node gains at the
// current temperatures (loads plus the flows of its conductors, each flow
// formed from the difference of its ends' temperatures), so that the system
// gives the correction to the temperatures: formed so, a tie of 1e9 W/K
// beside a conductor of 1e-3 loses none of the small flow to the rounding of
// the large terms, as the system for the temperatures themselves would, and
// each iteration refines the last one's rounding away. Rows of other nodes
// have residual 0.
//
// Radiation to a node that is not solved for enters by its Newton slope
// 4 S Ti^3 about the current temperature (S = STEFAN GR). Radiation between
// two D nodes is coupled as well, or an iteration would move a node only by
// its own share of a flow whose partner is held, as Jacobi would: the flow
// S (Ti^4 - Tj^4) is linearised to S (Ti^4 - Tj^4) + 4 S Ti^3 dTi - m dTj with
// the coupling m = 4 S min(Ti, Tj)^3, which keeps the system symmetric and
// each row's diagonal no smaller than its couplings, and is the Newton form
// itself for the hotter node of the pair and for either node with its
// partner held. In the secant form every radiative flow takes its secant form
// h (Ti - Tj), h = S (Ti^2 + Tj^2) (Ti + Tj), exact at the current
// temperatures and coupled alike between D nodes: a group whose Newton slopes
// all vanish at absolute zero is still joined to its boundaries by it. In the
// held form radiation is not coupled: each row has the pivot its other
// conductors and its own Newton slopes give it, where a coupled pair far
// hotter than the rest of its group may leave too small a pivot. In the
// lifted form the Newton slopes are taken at no less than the warmest
// temperature of the network (at least 1 K): a group at absolute zero joined
// to its boundaries, also at absolute zero, by radiation alone has no slope
// to them in any other form, though its balance has a root.
template <class Store>
void assemble(const ThermalNetwork& net, const StatusMasks& masks, const ProfileLayout& layout, double STEFAN,
              Slice1<double> T, double TABS, Slice1<double> rhs, bool report_zero_diagonals, RadiationForm form,
              Store& store) {
  const bool secant = form == RadiationForm::secant;
  const std::int32_t N = net.N;
  double lift = 0.0;
  if (form == RadiationForm::lifted) {
    lift = 1.0;
    for (std::int32_t n = 1; n <= N; ++n) {
      if (masks.counts(n) && std::isfinite(T(n) + TABS)) lift = std::fmax(lift, T(n) + TABS);
    }
  }
  for (std::int32_t r = 1; r <= N; ++r) {
    const std::int32_t n = layout.rownd(r);
    const double Ti = T(n) + TABS;
    const double Tl = std::fmax(Ti, lift);  // where the Newton slopes are taken
    if (!net.has_status(n, 'D')) {
      store.diagonal(r, 1.0);
      rhs(r) = 0.0;
      continue;
    }
    double residual = net.heat_load(n);
    double diag = 0.0;
    const auto counted = [&](std::int32_t p) { return p != n && masks.counts(p); };
    const std::int64_t first = net.section_start(n, kGL);
    const std::int64_t count = net.section_count(n, kGL);
    for (std::int64_t e = 0; e < count; ++e) {
      const std::int32_t p = net.pcs(first + 2 * e);
      const std::int32_t c = net.pcs(first + 2 * e + 1);
      if (!counted(p) || masks.gl(c) == 0) continue;
      const double G = net.GL(c);
      diag += G;
      residual += G * (T(p) - T(n));
      if (net.has_status(p, 'D')) {
        const std::int32_t k = layout.ndrow(p);
        if (k < r) store.coupling(r, e, k, G);
      }
    }
    const std::int64_t first_gr = net.section_start(n, kGR);
    const std::int64_t count_gr = net.section_count(n, kGR);
    for (std::int64_t e = 0; e < count_gr; ++e) {
      const std::int32_t p = net.pcs(first_gr + 2 * e);
      const std::int32_t c = net.pcs(first_gr + 2 * e + 1);
      if (!counted(p) || masks.gr(c) == 0) continue;
      const double g = net.GR(c) * STEFAN;
      const double Tj = T(p) + TABS;
      residual += g * (T(p) - T(n)) * (Ti + Tj) * (Ti * Ti + Tj * Tj);
      const bool solved = net.has_status(p, 'D');
      // A D partner that is no radiating node of the layout is held, as
      // partners of other statuses are.
      const bool coupled =
          form != RadiationForm::held && solved && layout.radiating(n) != 0 && layout.radiating(p) != 0;
      if (secant) {
        const double h = g * (Ti * Ti + Tj * Tj) * (Ti + Tj);
        diag += h;
        if (coupled && layout.ndrow(p) < r) store.coupling(r, count + e, layout.ndrow(p), h);
        continue;
      }
      diag += 4.0 * g * cube(Tl);
      if (coupled && layout.ndrow(p) < r) {
        store.coupling(r, count + e, layout.ndrow(p), 4.0 * g * cube(std::min(Tl, std::fmax(Tj, lift))));
      }
    }
    net.for_each_pair(n, kGF, [&](std::int32_t p, std::int32_t c) {
      if (c <= 0 || !counted(p) || masks.gf(c) == 0) return;
      diag += net.GF(c);
      residual += net.GF(c) * (T(p) - T(n));
    });
    if (SMINDL(diag) && !relinearise(net, masks, n, STEFAN, T, TABS, diag, residual) && report_zero_diagonals) {
      report_zero_diagonal(net, n);
    }
    store.diagonal(r, diag);
    rhs(r) = residual;
  }
}

struct ProfileStore {
  ProfileLayout& layout;
  Slice1<double> profile;
  void diagonal(std::int32_t r, double value) { profile(layout.diagnl(r)) = value; }
  void coupling(std::int32_t r, std::int64_t, std::int32_t k, double G) {
    profile(layout.diagnl(r) - (r - k)) -= G;
    layout.skyln(r) = std::min(layout.skyln(r), k);
  }
};

struct SparseStore {
  const SparseLayout& sparse;
  Slice1<double> values;
  void diagonal(std::int32_t r, double value) { values(sparse.column_start(r + 1) - 1) = value; }
  void coupling(std::int32_t r, std::int64_t e, std::int32_t, double G) {
    values(sparse.pair_entry(sparse.pair_start(r) + e)) -= G;
  }
};

}  // namespace

std::int32_t S3COND(const ThermalNetwork& net, const StatusMasks& masks, ProfileLayout& layout, double STEFAN,
                    Slice1<double> T, double TABS, Slice1<double> profile, Slice1<double> rhs,
                    bool report_zero_diagonals, RadiationForm form) {
  const std::int64_t N = net.N;
  for (std::int64_t r = 1; r <= rhs.size() && r <= N; ++r) rhs(r) = 0.0;
  if (layout.P < 1) return 1;
  for (std::int64_t k = 1; k <= layout.P; ++k) profile(k) = 0.0;
  if (N < 1) return 0;
  for (std::int32_t r = 1; r <= N; ++r) layout.skyln(r) = r;
  ProfileStore store{layout, profile};
  assemble(net, masks, layout, STEFAN, T, TABS, rhs, report_zero_diagonals, form, store);
  return 0;
}

SparseLayout::SparseLayout(const ThermalNetwork& net, const ProfileLayout& layout)
    : column_start(net.N + 1), pair_start(net.N + 1) {
  const std::int32_t N = net.N;
  // The earlier rows each row couples to, sorted and without repeats, then
  // the entry of each pair among them.
  // Radiation couples only two of the layout's radiating nodes.
  const auto coupled_row = [&](std::int32_t n, std::int32_t r, std::int32_t p) -> std::int32_t {
    if (p == n || p < 1 || p > N) return 0;
    const std::int32_t k = layout.ndrow(p);
    return k < r ? k : 0;
  };
  const auto radiative_row = [&](std::int32_t n, std::int32_t r, std::int32_t p) -> std::int32_t {
    return layout.radiating(n) != 0 && p >= 1 && p <= N && layout.radiating(p) != 0 ? coupled_row(n, r, p) : 0;
  };
  std::vector<std::int32_t> rows;
  const auto gather_rows = [&](std::int32_t r) {
    const std::int32_t n = layout.rownd(r);
    rows.clear();
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t) {
      if (const std::int32_t k = coupled_row(n, r, p)) rows.push_back(k);
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t) {
      if (const std::int32_t k = radiative_row(n, r, p)) rows.push_back(k);
    });
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  };
  std::int64_t pairs = 0;
  std::int64_t entries = 0;
  for (std::int32_t r = 1; r <= N; ++r) {
    gather_rows(r);
    column_start(r) = entries + 1;
    entries += static_cast<std::int64_t>(rows.size()) + 1;
    pair_start(r) = pairs + 1;
    pairs += net.section_count(layout.rownd(r), kGL) + net.section_count(layout.rownd(r), kGR);
  }
  column_start(N + 1) = entries + 1;
  pair_start(N + 1) = pairs + 1;
  row.allocate(entries);
  pair_entry.allocate(pairs);
  for (std::int32_t r = 1; r <= N; ++r) {
    gather_rows(r);
    const std::int64_t start = column_start(r);
    for (std::size_t e = 0; e < rows.size(); ++e) row(start + static_cast<std::int64_t>(e)) = rows[e];
    row(column_start(r + 1) - 1) = r;
    const std::int32_t n = layout.rownd(r);
    std::int64_t e = 0;
    net.for_each_pair(n, kGL, [&](std::int32_t p, std::int32_t) {
      const std::int32_t k = coupled_row(n, r, p);
      pair_entry(pair_start(r) + e++) =
          k == 0 ? 0 : start + (std::lower_bound(rows.begin(), rows.end(), k) - rows.begin());
    });
    net.for_each_pair(n, kGR, [&](std::int32_t p, std::int32_t) {
      const std::int32_t k = radiative_row(n, r, p);
      pair_entry(pair_start(r) + e++) =
          k == 0 ? 0 : start + (std::lower_bound(rows.begin(), rows.end(), k) - rows.begin());
    });
  }
}

void assemble_sparse(const ThermalNetwork& net, const StatusMasks& masks, const ProfileLayout& layout,
                     const SparseLayout& sparse, double STEFAN, Slice1<double> T, double TABS, Slice1<double> values,
                     Slice1<double> rhs, RadiationForm form) {
  for (std::int64_t k = 1; k <= values.size(); ++k) values(k) = 0.0;
  SparseStore store{sparse, values};
  assemble(net, masks, layout, STEFAN, T, TABS, rhs, form == RadiationForm::newton, form, store);
}

std::int32_t S3SFCT(const ProfileLayout& layout, std::int64_t N, Slice1<double> profile, double limit) {
  std::int32_t status = 0;
  // Element (row, col) lies at base(row) + col.
  const auto base = [&](std::int64_t row) { return layout.diagnl(row) - row; };
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t a = layout.skyln(i);
    const std::int64_t bi = base(i);
    // Each element of row i takes the dot product of the row's finished part
    // with row j over their common columns, added in ascending column order.
    // Four successive columns j are reduced together: their sums run as
    // independent chains over the columns before the block, in the same
    // order as one at a time, so the factor comes out to the same bits.
    std::int32_t j = a;
    for (; j + 3 < i; j += 4) {
      std::array<std::int64_t, 4> bj{};
      std::array<std::int32_t, 4> lo{};
      std::array<double, 4> sum{};
      std::int32_t common = a;
      for (int t = 0; t < 4; ++t) {
        bj[t] = base(j + t);
        lo[t] = std::max(layout.skyln(j + t), a);
        common = std::max(common, lo[t]);
      }
      common = std::min(common, j);
      for (int t = 0; t < 4; ++t) {
        for (std::int32_t k = lo[t]; k < common; ++k) sum[t] += profile(bi + k) * profile(bj[t] + k);
      }
      double s0 = sum[0], s1 = sum[1], s2 = sum[2], s3 = sum[3];
      for (std::int32_t k = common; k < j; ++k) {
        const double x = profile(bi + k);
        s0 += x * profile(bj[0] + k);
        s1 += x * profile(bj[1] + k);
        s2 += x * profile(bj[2] + k);
        s3 += x * profile(bj[3] + k);
      }
      sum = {s0, s1, s2, s3};
      // The columns inside the block, each once the one before is final.
      for (int t = 0; t < 4; ++t) {
        const std::int32_t col = j + t;
        for (std::int32_t k = std::max(lo[t], j); k < col; ++k) sum[t] += profile(bi + k) * profile(bj[t] + k);
        profile(bi + col) = (profile(bi + col) - sum[t]) / profile(bj[t] + col);
      }
    }
    for (; j < i; ++j) {
      const std::int64_t bj = base(j);
      double sum = 0.0;
      for (std::int32_t k = std::max(layout.skyln(j), a); k < j; ++k) sum += profile(bi + k) * profile(bj + k);
      profile(bi + j) = (profile(bi + j) - sum) / profile(bj + j);
    }
    double sum = 0.0;
    for (std::int32_t k = a; k < i; ++k) sum += profile(bi + k) * profile(bi + k);
    const double diagonal = profile(bi + i);
    const double c = diagonal - sum;
    // A pivot that is not positive fails as well as a small one: the square
    // root of a negative reduced diagonal is never taken.
    if (!(c > 0.0) || !(c / diagonal >= limit)) {
      status = i;
    } else {
      profile(bi + i) = std::sqrt(c);
    }
  }
  return status;
}

void S3SSUB(ProfileLayout& layout, std::int64_t N, Slice1<double> profile, Slice1<double> rhs) {
  const auto at = [&](std::int64_t row, std::int64_t col) { return profile(layout.diagnl(row) - (row - col)); };
  for (std::int32_t i = 1; i <= N; ++i) {
    double sum = 0.0;
    for (std::int32_t j = layout.skyln(i); j < i; ++j) sum += at(i, j) * rhs(j);
    rhs(i) = (rhs(i) - sum) / at(i, i);
  }
  // Backward: row i gathers, in ascending order, from the rows below it
  // whose profile reaches column i. Those rows are kept in a list in
  // ascending order: row i + 1 joins at its head, and a row leaves for good
  // once the columns pass its first one. Each row is thus passed over at most
  // once where it does not reach, however far other rows reach.
  Slice1<std::int32_t> next = layout.reaching.all();
  std::int32_t head = 0;  // 0 ends the list
  for (std::int64_t i = N; i >= 1; --i) {
    if (i < N) {
      next(i + 1) = head;
      head = static_cast<std::int32_t>(i + 1);
    }
    double sum = 0.0;
    std::int32_t previous = 0;
    for (std::int32_t j = head; j != 0;) {
      const std::int32_t following = next(j);
      if (layout.skyln(j) > i) {
        if (previous == 0) {
          head = following;
        } else {
          next(previous) = following;
        }
      } else {
        sum += at(j, i) * rhs(j);
        previous = j;
      }
      j = following;
    }
    rhs(i) = (rhs(i) - sum) / at(i, i);
  }
}

}  // namespace tna
