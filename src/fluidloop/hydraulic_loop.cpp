// The hydraulic pass loop: link equations, pressure matrix, solve, flows.
#include "fluidloop/hydraulic_loop.h"

#include <cmath>

#include "fluidloop/compliant_volumes.h"
#include "fluidloop/connection_walkers.h"
#include "fluidloop/envelope_solver.h"
#include "fluidloop/link_friction.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/edit.h"
#include "run/model_program.h"
#include "store/array_fills.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"

namespace tna {
namespace {

std::int32_t end1(std::int32_t j) { return gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(j) - 1); }
std::int32_t end2(std::int32_t j) { return gar_massflowlinkcondnodepairs(2 * static_cast<std::int64_t>(j)); }

bool fixed_pressure(std::int32_t node) {
  const Text<1>& s = gar_fluidnodestatuses(node);
  return s == "J" || s == "R";
}

std::int32_t fluid_type(std::int32_t node) { return FTYPEI(gar_fluidnodefluidtypes(node).view()); }

// The next mass-flow link of a node's connection list, 0 once the link
// section has ended. Only the link section is read, so thermal statuses are
// never looked at.
class NodeLinks {
 public:
  explicit NodeLinks(std::int32_t node) : node_(node) {}
  std::int32_t next() {
    if (done_) return 0;
    std::int32_t link = 0, partner = 0;
    SFUNPK(1, node_, gar_thermalnodestatuses.all(), gar_pcsfluid.all(), gar_pcsptrsfluid.all(), section_, cursor_,
           link, partner);
    if (section_ != 1) {
      done_ = true;
      return 0;
    }
    return link;
  }

 private:
  std::int32_t node_;
  std::int32_t section_ = 0;
  std::int64_t cursor_ = 0;
  bool done_ = false;
};

// Density and viscosity of every fluid node at its current state.
void refresh_properties(const HydraulicArrays& a, std::int32_t NT, std::int32_t NF) {
  LoopGuard guard("FLHYSL");
  for (std::int32_t i = 1; i <= NF; ++i) {
    guard.tick();
    const double P = gar_fluidnodepressures(i), T = gar_fluidnodetemps(i), X = gar_fluidnodevapourqualities(i);
    const std::int32_t ft = fluid_type(i);
    a.viscosity(i) = XVISC(P, T, X, ft, NT + i);
    a.density(i) = XRHO(P, T, X, ft, NT + i);
  }
}

// The relative change of a link flow, kept when it is the largest so far.
void record_change(std::int32_t j, double MINFLO, double M_new, double M_old) {
  double change = 0.0;
  if (!(std::fabs(M_old) <= MINFLO)) {
    change = std::fabs((M_new - M_old) / M_old);
  } else if (!(std::fabs(M_new) <= MINFLO)) {
    change = std::fabs((M_new - M_old) / M_new);
  }
  // A change that is not finite is above every criterion.
  if (!std::isfinite(change)) change = 1.0e38;
  if (change > GLOR.RELXMC) {
    GLOR.RELXMC = change;
    GLOI.NRLXMC = j;
  }
}

// What link j must carry away from node n: its mass source and the flows
// its other active links bring in.
double balance_flow(std::int32_t n, std::int32_t j) {
  double S = 0.0;
  NodeLinks links(n);
  LoopGuard guard("MFCONS");
  for (std::int32_t L = links.next(); L != 0; L = links.next()) {
    guard.tick();
    if (L == j || gar_massflowlinkstatuses(L) != "A") continue;
    if (end2(L) == n) S += gar_massflowlinkflowrates(L);
    if (end1(L) == n) S -= gar_massflowlinkflowrates(L);
  }
  return gar_fluidnodemassflowsources(n) + S;
}

}  // namespace

void FHDYAR(std::int32_t NL, std::int32_t NF, std::int64_t E, std::int32_t& next_free, HydraulicOffsets& o,
            std::int32_t& saved) {
  saved = next_free;
  // Offsets: the word before each sub-array.
  o.matrix = static_cast<std::int64_t>(next_free) - 1;
  o.pressures = o.matrix + E;
  o.offsets = o.pressures + NF;
  o.coefficients = o.offsets + NL;
  o.rhs = o.coefficients + NL;
  next_free = static_cast<std::int32_t>(o.rhs + NF + 1);
}

HydraulicWorkSpace hydraulic_work_space(const HydraulicOffsets& o, std::int32_t NF, std::int32_t NL, std::int64_t E) {
  Slice1<double> core = gar_dynamiccorereal.all();
  HydraulicWorkSpace w;
  w.matrix = core.slice(o.matrix + 1, E);
  w.pressures = core.slice(o.pressures + 1, NF);
  w.offsets = core.slice(o.offsets + 1, NL);
  w.coefficients = core.slice(o.coefficients + 1, NL);
  w.rhs = core.slice(o.rhs + 1, NF);
  return w;
}

std::string hydraulic_zero_pivot_text(std::string_view routine, std::int32_t node) {
  std::string t(GLOC.MODULE.view());
  t += ": Zero divide in matrix solution for ";
  t += "pressure@Error ocurred in routine ";
  t += padded(routine, 6);
  t += " : Check boundary node definitions : Model=";
  t += gar_modelnames(gar_fluidnodemodelnums(node)).view();
  t += ",Node=";
  t += edit_I(gar_fluidnodenums(node), 9);
  return padded(t, 170);
}

void FLHYSL(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& converged, std::int32_t& passes, std::int32_t& failure) {
  const std::int32_t NF = FLAGS.NumFluidNodes;
  for (std::int32_t i = 1; i <= NF; ++i) w.pressures(i) = gar_fluidnodepressures(i);
  refresh_properties(a, NT, NF);
  FLHYAS(a, w, NT, volume_flag, step, passes, failure);
  converged = GLOR.RELXMC < GLOR.RELXMA ? 1 : 0;
}

void FLHYAS(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t NT, std::int32_t volume_flag,
            double step, std::int32_t& passes, std::int32_t& failure) {
  const std::int32_t NF = FLAGS.NumFluidNodes;
  failure = 0;
  passes = 0;
  STSOLT("FLUID");
  std::string routine;  // the failing routine's name, held in place
  LoopGuard guard("FLHYAS");
  for (;;) {
    guard.tick();
    ++passes;
    V10001();
    FLHYCF(a, w, volume_flag);
    std::int32_t failing_node = 0;
    FHSKSV(a.ordering, NF, a.E, w.matrix, w.rhs, w.pressures, failing_node, routine);
    if (failing_node != 0) {
      failure = 1;
      SETERX(hydraulic_zero_pivot_text(routine, failing_node), 4, failure, "FLHYAS");
      break;
    }
    CVOLSP(gar_fluidnodecompliances.all(), NF, w.pressures, gar_fluidnodepressures.all(), volume_flag, step,
           gar_fluidnodevolumecontrolflags.all(), a.volume_rates, gar_fluidnodehydraulicdiameters.all(),
           gar_fluidnodelengths.all(), gar_fluidnodeflowareas.all(), gar_fluidnodevolumes.all());
    for (std::int32_t i = 1; i <= NF; ++i) gar_fluidnodepressures(i) = w.pressures(i);
    FLMSFL(a, w);
    // A relative change that is not a number fails the test: never settled.
    const bool settled = GLOR.RELXMC < GLOR.RELXMA;
    if (settled && !(volume_flag != 0 && passes == 1)) break;
    if (passes >= GLOI.NLOOPH) break;
    refresh_properties(a, NT, NF);
  }
  STSOLT(" ");
}

void FLHYCF(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t volume_flag) {
  const std::int32_t NF = FLAGS.NumFluidNodes;
  const std::int32_t NL = FLAGS.NumMassFlowLinks;
  const FluidOrdering& x = a.ordering;
  for (std::int32_t r = 1; r <= NF; ++r) {
    w.matrix(x.diagonal(r)) = 0.0;
    w.rhs(r) = 0.0;
  }
  const double MINDP = GLOR.MINDP;
  for (std::int32_t j = 1; j <= NL; ++j) {
    if (gar_massflowlinkstatuses(j) != "A") continue;
    const std::int32_t e1 = end1(j), e2 = end2(j);
    const double M = gar_massflowlinkflowrates(j);
    const double A1 = gar_fluidnodeflowareas(e1), A2 = gar_fluidnodeflowareas(e2);
    const double D1 = gar_fluidnodehydraulicdiameters(e1), D2 = gar_fluidnodehydraulicdiameters(e2);
    const double L1 = gar_fluidnodelengths(e1), L2 = gar_fluidnodelengths(e2);
    const double rho1 = a.density(e1), rho2 = a.density(e2);
    double f1 = 0.0, f2 = 0.0;
    FLFRLS(A1, D1, M, gar_fluidnodewallroughnesses(e1), a.viscosity(e1), f1);
    FLFRLS(A2, D2, M, gar_fluidnodewallroughnesses(e2), a.viscosity(e2), f2);
    const double Kf = L1 * f1 / (D1 * rho1 * (A1 * A1)) + L2 * f2 / (D2 * rho2 * (A2 * A2));
    const bool from_end1 = M > 0.0;
    const double rho_u = from_end1 ? rho1 : rho2;
    const double A_u = from_end1 ? A1 : A2;
    const double GP = gar_massflowlinkfittinglosses(j);
    double k = 0.0, o = 0.0;
    std::int32_t mode = 0;
    if (!SMINDL(GP)) {
      const double Kfit = 1.0 / (2.0 * GP * rho_u * (A_u * A_u));
      const double Kmom = (A1 * A1 - A2 * A2) / (2.0 * rho_u * (A1 * A1) * (A2 * A2));
      const MomentumFlux mf = SFMOFL(j, e1, e2, A1, A2, rho1, rho2);
      // The link point: between the two ends in proportion to their lengths.
      const double s = L1 / (L1 + L2);
      const double X1 = gar_fluidnodecoordsx(e1), Y1 = gar_fluidnodecoordsy(e1), Z1 = gar_fluidnodecoordsz(e1);
      const double X2 = gar_fluidnodecoordsx(e2), Y2 = gar_fluidnodecoordsy(e2), Z2 = gar_fluidnodecoordsz(e2);
      const double xl = X1 + (X2 - X1) * s, yl = Y1 + (Y2 - Y1) * s, zl = Z1 + (Z2 - Z1) * s;
      const double Ps = gar_massflowlinkpressuresources(j), dPs = gar_massflowlinkpsourcederivs(j);
      const double aj = (Kf + Kfit) * std::fabs(M) - (mf.phi1 + Kmom - mf.phi2) * M - dPs / rho_u;
      const double bj = Ps + ((Z1 - zl) * rho1 - (Z2 - zl) * rho2) * GLOR.GRAVZ + (mf.psi1 - mf.psi2) +
                        ((X1 - xl) * rho1 - (X2 - xl) * rho2) * GLOR.GRAVX +
                        ((Y1 - yl) * rho1 - (Y2 - yl) * rho2) * GLOR.GRAVY - dPs * M / rho_u;
      if (MINDP <= std::fabs(aj * M)) {
        k = 1.0 / aj;
        mode = 1;
      } else {
        k = -1.0;
        mode = -1;
      }
      o = bj * k;
    }
    w.coefficients(j) = k;
    w.offsets(j) = o;
    a.modes(j) = mode;
    FAMATY(a, w, j, k, o, mode);
  }
  for (std::int32_t r = 1; r <= NF; ++r) {
    const std::int32_t i = x.order(r);
    double& diagonal = w.matrix(x.diagonal(r));
    if (SMINDL(diagonal)) {
      // No active, open link reaches the node: it keeps its pressure.
      diagonal = 1.0;
      w.rhs(r) = gar_fluidnodepressures(i);
    } else if (!fixed_pressure(i)) {
      w.rhs(r) -= gar_fluidnodemassflowsources(i);
      if (volume_flag != 0) w.rhs(r) += a.density(i) * a.volume_rates(i);
    }
  }
}

MomentumFlux SFMOFL(std::int32_t j, std::int32_t e1, std::int32_t e2, double A1, double A2, double rho1,
                    double rho2) {
  const double M = gar_massflowlinkflowrates(j);
  const double E1 = 1.0 / (rho1 * (A1 * A1));
  const double E2 = 1.0 / (rho2 * (A2 * A2));
  const Text<1>& s1 = gar_fluidnodestatuses(e1);
  const Text<1>& s2 = gar_fluidnodestatuses(e2);
  // The squared flow of the upstream node u's other link when that link
  // flows into u, else 0. The other link is the first of u's links that is
  // not j, or the next one when the first leads to an S node; a node
  // without such a link gets 0.
  auto inflow_squared = [&](std::int32_t u) {
    NodeLinks links(u);
    auto next_other = [&] {
      std::int32_t L = links.next();
      if (L == j) L = links.next();
      return L;
    };
    std::int32_t L = next_other();
    if (L == 0) return 0.0;
    const std::int32_t far = end1(L) == u ? end2(L) : end1(L);
    if (gar_fluidnodestatuses(far) == "S") {
      L = next_other();
      if (L == 0) return 0.0;
    }
    const double ML = gar_massflowlinkflowrates(L);
    const bool into_u = (ML > 0.0 && end2(L) == u) || (ML <= 0.0 && end1(L) == u);
    return into_u ? ML * ML : 0.0;
  };
  MomentumFlux f{E1, 0.0, E2, 0.0};
  if (M > 0.0) {
    if (s1 == "Q" && s2 == "S") {
      f = {0.0, 0.0, E2, 0.0};
    } else if (s1 == "Q") {
      f = {0.0, inflow_squared(e1) * E1, E2, 0.0};
    } else if (s1 == "S" && s2 == "Q") {
      f = {E1, 0.0, 0.0, 0.0};
    }
  } else {
    if (s2 == "Q" && s1 == "S") {
      f = {E1, 0.0, 0.0, 0.0};
    } else if (s2 == "Q") {
      f = {E1, 0.0, 0.0, inflow_squared(e2) * E2};
    } else if (s2 == "S" && s1 == "Q") {
      f = {0.0, 0.0, E2, 0.0};
    }
  }
  return f;
}

void FAMATY(const HydraulicArrays& a, const HydraulicWorkSpace& w, std::int32_t j, double k, double o,
            std::int32_t mode) {
  const FluidOrdering& x = a.ordering;
  const std::int32_t e1 = end1(j), e2 = end2(j);
  const std::int32_t r1 = x.position(e1), r2 = x.position(e2);
  const std::int64_t d1 = x.diagonal(r1), d2 = x.diagonal(r2);
  const double P1 = gar_fluidnodepressures(e1), P2 = gar_fluidnodepressures(e2);
  const double extra = mode == -1 ? gar_massflowlinkflowrates(j) : 0.0;
  if (fixed_pressure(e1)) {
    w.matrix(d1) = 1.0;
    w.rhs(r1) = P1;
    if (fixed_pressure(e2)) {
      w.matrix(d2) = 1.0;
      w.rhs(r2) = P2;
    } else {
      w.matrix(d2) -= k;
      w.rhs(r2) = w.rhs(r2) - o - k * P1 - extra;
    }
  } else if (fixed_pressure(e2)) {
    w.matrix(d1) -= k;
    w.rhs(r1) = w.rhs(r1) + o - k * P2 + extra;
    w.matrix(d2) = 1.0;
    w.rhs(r2) = P2;
  } else {
    w.matrix(d1) -= k;
    w.matrix(d1 + (r2 - r1)) = k;
    w.matrix(d2) -= k;
    w.matrix(d2 + (r1 - r2)) = k;
    w.rhs(r1) += o + extra;
    w.rhs(r2) -= o + extra;
  }
}

void FHSKSV(const FluidOrdering& ordering, std::int32_t NF, std::int64_t E, Slice1<double> matrix,
            Slice1<double> rhs, Slice1<double> solved, std::int32_t& failing_node, std::string& routine) {
  // The envelope is symmetric: every column's top is its row's start.
  EnvelopeIndex index;
  index.row_node = ordering.order;
  index.node_row = ordering.position;
  index.column_top = ordering.start;
  index.row_start = ordering.start;
  index.row_end = ordering.end;
  index.diagonal = ordering.diagonal;
  failing_node = 0;
  std::int32_t failing_row = 0;
  FHSFCT(index, NF, matrix, failing_row);
  if (failing_row != 0) {
    routine = "FHSFCT";
  } else {
    FHSSUB(index, NF, matrix, rhs, failing_row);
    if (failing_row != 0) routine = "FHSSUB";
  }
  if (failing_row != 0) {
    failing_node = ordering.order(failing_row);
  } else {
    for (std::int32_t r = 1; r <= NF; ++r) solved(ordering.order(r)) = rhs(r);
  }
  std::int32_t status = 0;
  SZEROD(static_cast<std::int32_t>(E), matrix, status);
}

void FLMSFL(const HydraulicArrays& a, const HydraulicWorkSpace& w) {
  const std::int32_t NL = FLAGS.NumMassFlowLinks;
  const double MINFLO = GLOR.MINFLO, MINDP = GLOR.MINDP, DAMPM = GLOR.DAMPM;
  Slice1<double> M = gar_massflowlinkflowrates.all();
  Slice1<double> P = gar_fluidnodepressures.all();
  GLOR.RELXMC = 0.0;
  GLOI.NRLXMC = 0;
  bool any_balance = false;
  for (std::int32_t j = 1; j <= NL; ++j) {
    if (gar_massflowlinkstatuses(j) == "I") continue;
    if (a.modes(j) == 1) {
      const double M_new = w.offsets(j) + w.coefficients(j) * (P(end1(j)) - P(end2(j)));
      record_change(j, MINFLO, M_new, M(j));
      M(j) = M(j) + DAMPM * (M_new - M(j));
    } else if (a.modes(j) == 0) {
      record_change(j, MINFLO, 0.0, M(j));
      M(j) = 0.0;
    } else {
      any_balance = true;
    }
  }
  if (!any_balance) return;
  auto balance_link = [&](std::int32_t j) { return a.modes(j) == -1 && gar_massflowlinkstatuses(j) != "I"; };
  // Links that resist too little take their flows from the balance of their
  // free ends, sweep after sweep.
  constexpr int kSweeps = 10;
  for (int sweep = 1; sweep <= kSweeps; ++sweep) {
    for (std::int32_t j = 1; j <= NL; ++j) {
      if (!balance_link(j)) continue;
      const std::int32_t e1 = end1(j), e2 = end2(j);
      double G1 = 0.0, G2 = 0.0;
      int free_ends = 0;
      if (!fixed_pressure(e1)) {
        G1 = balance_flow(e1, j);
        ++free_ends;
      }
      if (!fixed_pressure(e2)) {
        G2 = balance_flow(e2, j);
        ++free_ends;
      }
      double M_new = M(j);
      if (free_ends > 0) {
        M_new = (G1 - G2) / free_ends;
      } else {
        const double G = P(e1) - P(e2) - w.offsets(j);
        if (!(std::fabs(G) < MINDP)) M_new = std::copysign(1.0e10, G);
      }
      if (sweep == kSweeps) record_change(j, MINFLO, M_new, M(j));
      M(j) = M_new;
    }
  }
  for (std::int32_t j = 1; j <= NL; ++j) {
    if (!balance_link(j)) continue;
    const double G = P(end1(j)) - P(end2(j)) - w.offsets(j);
    if (!(std::fabs(G) >= MINDP)) continue;
    double M_new = 0.0;
    if (std::fabs(M(j)) < MINFLO) {
      M_new = M(j) < 0.0 ? -100.0 * MINFLO : 100.0 * MINFLO;
    } else {
      M_new = (1.0 + (std::fabs(G) - MINDP) / 1000.0) * M(j);
    }
    record_change(j, MINFLO, M_new, M(j));
    M(j) = M(j) + DAMPM * (M_new - M(j));
  }
}

}  // namespace tna
