// Link friction factor, arriving flows and momentum-flux factors.
#include "fluidloop/link_friction.h"

#include <cmath>

#include "store/messages.h"
#include "thermal/connection_walkers.h"

namespace tna {
namespace {

// Computes wall friction factors and the momentum-flux factors at link ends. The friction part
// reduces flow and roughness to a parameter a, picks a correction row from a table by it, and can
// also be asked for the row, the edge between rows or the factor on either side of an edge. The
// flux part walks a node's connection list to gather the flow arriving there, and SMFLX1 and
// SMFLX2 choose which gathering applies from the status of the two end nodes. Nothing is kept
// between calls.
bool is_zero(double x) { return std::fabs(x) < 1.0E-37; }

// Source inflow: FM when positive, else 0 (a NaN source gives 0 too).
double source_inflow(const LinkFlows& l, std::int32_t n) { return l.FM(n) > 0.0 ? l.FM(n) : 0.0; }

std::int32_t end1(const LinkFlows& l, std::int32_t k) { return l.ends(2 * static_cast<std::int64_t>(k) - 1); }
std::int32_t end2(const LinkFlows& l, std::int32_t k) { return l.ends(2 * static_cast<std::int64_t>(k)); }

// Walks the mass-flow links of one node; next() gives 0 once section 1 ends.
class LinkWalk {
 public:
  LinkWalk(const LinkFlows& l, std::int32_t n) : l_(l), n_(n) {}
  std::int32_t next() {
    // Once the section has ended, further calls keep giving 0 and do not go back to SFUNPK with a
    // finished cursor.
    if (done_) return 0;
    std::int32_t link = 0, partner = 0;
    SFUNPK(0, n_, l_.thermal_statuses, l_.fpcs, l_.fheads, section_, cursor_, link, partner);
    if (section_ != 1) {
      done_ = true;
      return 0;
    }
    return link;
  }

 private:
  const LinkFlows& l_;
  std::int32_t n_;
  std::int32_t section_ = 0;
  std::int64_t cursor_ = 0;
  bool done_ = false;
};

// The flow through Q end n by way of the node's other link (not link i). A
// node with no other link, or none past an S partner, gets the source alone.
double other_link_flow(const LinkFlows& l, std::int32_t n, std::int32_t i) {
  const double F = source_inflow(l, n);
  LinkWalk walk(l, n);
  auto next_not_i = [&] {
    std::int32_t k = walk.next();
    if (k == i) k = walk.next();
    return k;
  };
  std::int32_t lk = next_not_i();
  if (lk == 0) return F;
  const std::int32_t far = end1(l, lk) == n ? end2(l, lk) : end1(l, lk);
  // Only the first other link is tested for an S partner; the link taken in its place is used
  // whatever its far node is.
  if (l.node_status(far) == "S") {
    lk = next_not_i();
    if (lk == 0) return F;
  }
  const double m = l.M(lk);
  if ((m > 0.0 && end2(l, lk) == n) || (m <= 0.0 && end1(l, lk) == n)) return m + F;
  return F;
}

// SMFLX1 and SMFLX2 call this for both ends, and the early 0 spares an end without flow the
// division by its density and area.
double flux(double G, double rho, double A) { return G == 0.0 ? 0.0 : G / (rho * A * A); }

}  // namespace

namespace {

// The rows of the roughness correction: the upper edge of a for each row
// (the last row has none) and its correction.
constexpr double kCorrectionEdges[] = {2.0, 10.0, 20.0, 40.0, 100.0, 1000.0};
constexpr double kCorrections[] = {0.057, 0.044, 0.029, 0.018, 0.0087, 0.0013, 0.00008};
constexpr std::int32_t kCorrectionRows = 7;

// An edge belongs to the row below it: a = 2 gives row 1, a = 2.1 row 2, and anything above 1000
// row 7. Rows count from 1, the table from 0.
std::int32_t correction_row(double a) {
  for (std::int32_t r = 0; r + 1 < kCorrectionRows; ++r) {
    if (a <= kCorrectionEdges[r]) return r + 1;
  }
  return kCorrectionRows;
}

// The parameter a of the rough-wall law at the Reynolds number Re (4000 and
// above, the law's own range: the transition takes its value at 4000).
double rough_parameter(double Re, double EPS, double D) {
  // For Re = 5020 and EPS / D = 0.001, a = log10(1000) + 0.27 = 3.27, which falls in row 2.
  const double Rc = Re < 4000.0 ? 4000.0 : Re;
  return std::log10(Rc / 5.02) + EPS * Rc / (18.57 * D);
}

}  // namespace

double friction_correction(double a) { return kCorrections[correction_row(a) - 1]; }

std::int32_t friction_correction_row(double A, double D, double M, double EPS, double MU) {
  if (is_zero(EPS) || is_zero(M)) return 0;
  const double Re = std::fabs(M) / A * D / MU;
  // The negated test also sends a NaN Reynolds number to row 0. From 2000 to 4000 a row is still
  // given, the one that holds at 4000.
  if (!(Re >= 2000.0)) return 0;
  return correction_row(rough_parameter(Re, EPS, D));
}

double friction_correction_of_row(std::int32_t row) {
  return row >= 1 && row <= kCorrectionRows ? kCorrections[row - 1] : 0.0;
}

double friction_correction_edge(std::int32_t row_a, std::int32_t row_b) {
  // The lower row's upper edge is the shared one, so rows 3 and 4 in either order give 20.
  const std::int32_t lower = row_a < row_b ? row_a : row_b;
  return lower >= 1 && lower < kCorrectionRows ? kCorrectionEdges[lower - 1] : 0.0;
}

// Brackets the crossing by doubling, then bisects. This relies on a rising steadily with Re, which
// holds for positive EPS and D; throughout, a is at most `edge` at lo and above it at hi.
double friction_edge_reynolds(double D, double EPS, double edge) {
  auto above = [&](double Re) { return rough_parameter(Re, EPS, D) > edge; };
  double lo = 4000.0;
  if (!(D > 0.0) || !(EPS > 0.0) || above(lo)) return 0.0;
  double hi = 2.0 * lo;
  for (int k = 0; k < 1000 && !above(hi); ++k) {
    lo = hi;
    hi *= 2.0;
  }
  if (!above(hi)) return 0.0;
  for (int k = 0; k < 200; ++k) {
    const double mid = 0.5 * (lo + hi);
    // When the midpoint equals an end, no double lies between lo and hi, so lo is the largest
    // Reynolds number still on the lower side.
    if (!(mid > lo && mid < hi)) break;
    (above(mid) ? hi : lo) = mid;
  }
  return lo;
}

// The row comes from the caller and not from a, so both sides of a jump can be evaluated at the
// same Re. Re itself is not raised to 4000 in the logarithm, hence the lower limit on the
// argument.
double friction_factor_of_row(double Re, double D, double EPS, std::int32_t row) {
  const double a = rough_parameter(Re, EPS, D);
  const double s = std::log10(Re / (5.02 * a)) + friction_correction_of_row(row);
  return 1.0 / (16.0 * (s * s));
}

void FLFRLS(double A, double D, double M, double EPS, double MU, double& F) {
  // Tested before zero flow, so a smooth wall gives 0 even at rest. The next test keeps 16 / Re
  // from dividing by zero.
  if (is_zero(EPS)) {
    F = 0.0;
    return;
  }
  if (is_zero(M)) return;
  const double Re = std::fabs(M) / A * D / MU;
  if (Re < 2000.0) {
    F = 16.0 / Re;
    return;
  }
  const double Rc = Re < 4000.0 ? 4000.0 : Re;
  const double a = rough_parameter(Re, EPS, D);
  const double s = std::log10(Rc / (5.02 * a)) + friction_correction(a);
  F = 1.0 / (16.0 * (s * s));
  // Blends linearly from 0.008, which is 16 / 2000 and so meets the laminar law, to the rough-wall
  // value at 4000. At Re = 3000 a rough-wall value of 0.010 gives 0.009.
  if (Re < 4000.0) F = 0.008 + (Re / 2000.0 - 1.0) * (F - 0.008);
}

void SGFLIN(const LinkFlows& links, std::int32_t n, std::int32_t i, double& G) {
  G = 0.0;
  // The sign of link i picks the ends that count: end 2 at n when forward, end 1 otherwise. Flows
  // are added with their sign, so a link running against that direction reduces G.
  const bool forward = links.M(i) > 0.0;
  LinkWalk walk(links, n);
  LoopGuard guard("SGFLIN");
  for (std::int32_t k = walk.next(); k != 0; k = walk.next()) {
    guard.tick();
    if (links.link_status(k) != "A" && links.link_status(k) != "P") continue;
    if (forward && end2(links, k) == n) G += links.M(k);
    if (!forward && end1(links, k) == n) G -= links.M(k);
  }
}

// Unlike SGFLIN, each link is judged by its own sign, so no term can reduce the sum, and link i is
// left out.
double other_inflow(const LinkFlows& links, std::int32_t n, std::int32_t i) {
  double G = 0.0;
  LinkWalk walk(links, n);
  LoopGuard guard("FCMOMK");
  for (std::int32_t k = walk.next(); k != 0; k = walk.next()) {
    guard.tick();
    if (k == i || (links.link_status(k) != "A" && links.link_status(k) != "P")) continue;
    const double m = links.M(k);
    if (end2(links, k) == n && m > 0.0) G += m;
    if (end1(links, k) == n && m < 0.0) G -= m;
  }
  return G;
}

namespace {

enum class End { Q, S, Other };
End kind(const LinkFlows& l, std::int32_t n) {
  if (l.node_status(n) == "Q") return End::Q;
  if (l.node_status(n) == "S") return End::S;
  return End::Other;
}

}  // namespace

// For a forward flow N1 is upstream: its factor uses the flow arriving from other links, while
// N2's uses link i's own flow plus the source there. With two Q ends SGFLIN sums the arrivals at
// N1; with Q at N1 alone, other_link_flow takes a single link. An S at either end leaves both
// factors 0, even if the other end is Q.
void SMFLX1(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2) {
  double G1 = 0.0, G2 = 0.0;
  const End k1 = kind(links, N1), k2 = kind(links, N2);
  if (k1 == End::Q && k2 == End::Q) {
    SGFLIN(links, N1, i, G1);
    G1 += source_inflow(links, N1);
    G2 = links.M(i) + source_inflow(links, N2);
  } else if (k1 == End::Other && k2 == End::Q) {
    G2 = links.M(i) + source_inflow(links, N2);
  } else if (k1 == End::Q && k2 == End::Other) {
    G1 = other_link_flow(links, N1, i);
  }
  mf1 = flux(G1, rho1, A1);
  mf2 = flux(G2, rho2, A2);
}

// Mirrors SMFLX1 with the ends exchanged: N2 is now upstream, so the arriving flow is gathered
// there and link i's own flow is used at N1.
void SMFLX2(const LinkFlows& links, std::int32_t i, std::int32_t N1, std::int32_t N2, double A1, double A2,
            double rho1, double rho2, double& mf1, double& mf2) {
  double G1 = 0.0, G2 = 0.0;
  const End k1 = kind(links, N1), k2 = kind(links, N2);
  if (k1 == End::Q && k2 == End::Q) {
    G1 = links.M(i) + source_inflow(links, N1);
    SGFLIN(links, N2, i, G2);
    G2 += source_inflow(links, N2);
  } else if (k1 == End::Q && k2 == End::Other) {
    G1 = links.M(i) + source_inflow(links, N1);
  } else if (k1 == End::Other && k2 == End::Q) {
    G2 = other_link_flow(links, N2, i);
  }
  mf1 = flux(G1, rho1, A1);
  mf2 = flux(G2, rho2, A2);
}

}  // namespace tna
