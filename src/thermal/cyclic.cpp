// SOLCYC, its solver table and the two rate measures of its convergence test.
#include "thermal/cyclic.h"

#include <array>
#include <cmath>
#include <string>

#include "output/solution_reports.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "thermal/crank_nicolson.h"
#include "thermal/cyclic_fluid_services.h"
#include "thermal/cyclic_heat_flows.h"
#include "thermal/forward_backward.h"
#include "thermal/forward_difference.h"
#include "thermal/gear.h"
#include "thermal/modal.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

// One solution SOLCYC can cycle: its name, the class code SOLVER holds while
// it cycles, and the routine (empty for a fluid-loop solution whose area has
// not installed it).
struct CycledSolution {
  std::string_view name;
  std::string_view code;
  // Null is a legal value here, so this must be tested before the call. Routines take no arguments
  // and return nothing: inputs and results pass through the global stores.
  void (*run)();
};

// Built afresh on each call because the fluid entries are copied from the services as they stand
// at that moment. SOLCYC asks for it in every cycle.
std::array<CycledSolution, 10> solver_table() {
  const CyclicFluidServices& fluids = cyclic_fluid_services();
  return {{{"SLFRWD", "CYTH", SLFRWD},
           {"SLFWBK", "CYTH", SLFWBK},
           {"SLCRNC", "CYTH", SLCRNC},
           {"SLGEAR", "CYTH", SLGEAR},
           {"SLGRDJ", "CYTH", SLGRDJ},
           {"SLMODE", "CYTH", SLMODE},
           {"FLTNTS", "CYFL1P", fluids.FLTNTS},
           {"FLTMTS", "CYFL1P", fluids.FLTMTS},
           {"FLTNTF", "CYFL1P", fluids.FLTNTF},
           {"FGENFI", "CYFL2P", fluids.FGENFI}}};
}

// The solver name as the table compares it: its first 6 characters, blank
// padded.
std::string six_characters(std::string_view name) {
  // Every name in the table has exactly six characters, so "SLFRWDXY" is cut to "SLFRWD" and
  // matches, while a shorter name is padded with blanks and matches none. Case counts.
  std::string s(name.substr(0, 6));
  s.resize(6, ' ');
  return s;
}

// The largest change of a cycle and its node. A change that is not a number
// is kept once found, so that it fails the tolerance test.
struct LargestChange {
  // Starts below any absolute difference, so the first offer is taken even when it is 0. With no
  // offers the value stays negative and the node 0.
  double value = -1.0e10;
  std::int32_t node = 0;
  void offer(double d, std::int32_t i) {
    if (std::isnan(value)) return;
    // Written as a negated <= because a comparison with NaN is false: a NaN change gets in here,
    // where d > value would drop it. On a tie the earlier node stays: 0.5 at node 3, then 0.5 at
    // node 7, leaves node 3.
    if (!(d <= value)) {
      value = d;
      node = i;
    }
  }
};

// Whether internal node i is one the cycle tests; a bad selection is reported
// once per pass over the nodes.
class Selection {
 public:
  explicit Selection(std::string_view zlabel) : zlabel_(zlabel) {}
  void new_pass() { report_ = 1; }
  bool selects(std::int32_t i) {
    std::int32_t status = 0;
    const bool accepted =
        NDOFZL(1, FLAGS.NumSubmodels, FLAGS.NumThermalNodes, i, report_, "SOLCYC", zlabel_, status);
    // Once a call returns a nonzero status, the rest of the pass asks with report_ at 0; new_pass
    // sets it back to 1.
    if (status != 0) report_ = 0;
    return accepted;
  }

 private:
  // A view, not a copy: the caller's text must outlive this object.
  std::string_view zlabel_;
  std::int32_t report_ = 1;
};

}  // namespace

// One instance for the whole program, created at the first call and handed out by mutable
// reference, so a routine installed through it is seen by every later caller.
CyclicFluidServices& cyclic_fluid_services() {
  static CyclicFluidServices services;
  return services;
}

double LPDTTM(const ThermalNetwork& net, std::int32_t i, double STEFAN, Slice1<double> T, Slice1<double> TF,
              double TABS) {
  // Ruling out a negligible capacitance here protects the division by C below.
  if (!net.has_status(i, 'D') || SMINDL(net.C(i))) return 0.0;
  double gf = 0.0, gl = 0.0, gr = 0.0;
  SCNDHF(net, i, STEFAN, T, TF, TABS, gf, gl, gr);
  return (gl + gr + gf + net.QA(i) + net.QE(i) + net.QI(i) + net.QR(i) + net.QS(i)) / net.C(i);
}

double LFDTTM(std::int32_t k, std::int32_t fluid_type, double STEFAN, double TABS) {
  const CyclicFluidServices& fluids = cyclic_fluid_services();
  // Fluid nodes are numbered after the thermal ones: with 100 thermal nodes, fluid node 3 is node
  // 103.
  const std::int32_t node = FLAGS.NumThermalNodes + k;
  const double P = gar_fluidnodepressures(k), Tf = gar_fluidnodetemps(k), X = gar_fluidnodevapourqualities(k);
  const double rho = fluids.XRHO(P, Tf, X, fluid_type, node);
  const double cp = fluids.XCP(P, Tf, X, fluid_type, node);
  const double W = gar_fluidnodevolumes(k) * rho * cp;
  // Tested before the status, so a node of status H without heat capacity also gives 1e20. Being
  // constant, that value adds no change between two cycles that both return it.
  if (std::fabs(W) < 1.0e-37) return 1.0e20;
  const Text<1>& status = gar_fluidnodestatuses(k);
  if (status == "H" || status == "K" || status == "R") return 0.0;
  return (gar_fluidnodeheatsources(k) + SFCDHF(k, fluid_type, STEFAN, TABS).total()) / W;
}

void SOLCYC(std::string_view solver, double TOLT, double TOLD, double PERIOD, std::int32_t MAXCYC,
            std::string_view selection, std::string_view output_option) {
  // Each cycle's transient would refuse a run that ends where it starts, and
  // the unchanged temperatures would pass for a periodic state.
  if (!(PERIOD > 0.0) || !std::isfinite(PERIOD)) {
    SETERX("SOLCYC: Period incorrect@ PERIOD must be greater than zero and finite, the length of one cycle", 4, 7,
           "SOLCYC");
  }
  const std::int64_t N = FLAGS.NumThermalNodes;
  const std::int64_t NF = FLAGS.NumFluidNodes;
  // The shortfall in real words, positive when the dynamic core is too small. With the next free
  // word at 101, N = 10, NF = 5 and a core of 130, it is 101 + 20 + 10 + 2 - 130 = 3.
  const std::int64_t extra = FLAGS.NextFreeRealCore + 2 * N + 2 * NF + 2 - FLAGS.LenDynamicCore;
  if (extra >= 1) SETERX(insufficient_work_space_text("SOLCYC", extra), 4, 1, "SOLCYC");

  const bool rates = TOLD < 1.0e10;
  const CyclicFluidServices& fluids = cyclic_fluid_services();
  const bool links = FLAGS.NumMassFlowLinks > 0;
  // SGMCAL is demanded only when mass flow links exist, since link_conductances calls it only
  // then.
  if (rates && NF > 0 && !(fluids.has_properties() && (!links || fluids.SGMCAL != nullptr))) {
    SETERX(
        "SOLCYC: Fluid property functions not available@ Rates of change of fluid nodes cannot be calculated; "
        "give TOLD 1.0E10 or more",
        4, 6, "SOLCYC");
  }

  begin_cyclic_call();
  const Text<18> saved_outime = GLOC.OUTIME;
  const double t0 = GLOR.TIMEO;
  const double saved_timend = GLOR.TIMEND;
  GLOR.TIMEND = t0 + PERIOD;
  CoreLoan loan;
  const std::int64_t first = loan.take_real(2 * N + 2 * NF + 1);
  // The four slices lie end to end from first + 1. For N = 10 and NF = 5 they start at offsets 1,
  // 11, 21 and 26 and end at 30, within the 31 words taken.
  Slice1<double> last_T = loan.real_slice(first + 1, N);
  Slice1<double> last_rate = loan.real_slice(first + 1 + N, N);
  Slice1<double> last_TF = loan.real_slice(first + 1 + 2 * N, NF);
  Slice1<double> last_rate_F = loan.real_slice(first + 1 + 2 * N + NF, NF);

  GLOR.TIMEM = GLOR.TIMEN = t0;
  V10001();

  const ThermalNetwork net = thermal_network();
  // Taken once but read after every run, so T and TF must be views of the live temperatures;
  // copies would show no change between cycles.
  const Slice1<double> T = gar_thermalnodetemps.all();
  const Slice1<double> TF = gar_fluidnodetemps.all();
  auto thermal_rate = [&](std::int32_t i) { return LPDTTM(net, i, GLOR.STEFAN, T, TF, GLOR.TABS); };
  auto fluid_rate = [&](std::int32_t k) {
    return LFDTTM(k, fluids.FTYPEI(gar_fluidnodefluidtypes(k).view()), GLOR.STEFAN, GLOR.TABS);
  };
  auto link_conductances = [&] {
    if (links && fluids.SGMCAL != nullptr) fluids.SGMCAL();
  };

  // The starting state is the baseline, so the first cycle is already compared with something and
  // can converge.
  for (std::int32_t i = 1; i <= N; ++i) {
    last_T(i) = T(i);
    if (rates) last_rate(i) = thermal_rate(i);
  }
  // Must come before fluid_rate, so that the fluid heat balances use link conductances for the
  // current state.
  link_conductances();
  for (std::int32_t k = 1; k <= NF; ++k) {
    last_TF(k) = TF(k);
    if (rates) last_rate_F(k) = fluid_rate(k);
  }

  const std::string name = six_characters(solver);
  Selection selected(selection);
  bool converged = false;
  // Counts from 1 and is raised before the loop test: with MAXCYC = 3 it reaches 4 after the third
  // cycle and the loop ends. A MAXCYC of 0 still gives one cycle.
  std::int32_t cycle = 1;
  // A second bound, independent of MAXCYC. When it stops the loop, converged is still false, so
  // the MAXCYC message follows too.
  std::int64_t passes = 0;
  do {
    if (++passes > LoopGuard::kLimit) {
      SETERX("SOLCYC: Failed to converge within the maximum number of iterations", 3, 3, "SOLCYC");
      break;
    }
    GLOC.OUTIME = output_option;
    // Only the times go back to the period's start. The temperatures are left alone, which is how
    // one cycle hands its end state to the next.
    GLOR.TIMEO = t0;
    GLOR.TIMEND = t0 + PERIOD;

    const std::array<CycledSolution, 10> table = solver_table();
    const CycledSolution* cycled = nullptr;
    for (const CycledSolution& s : table) {
      if (s.name == name) cycled = &s;
    }
    if (cycled == nullptr) {
      SETERX("SOLCYC: Solver name incorrect@ Only transient solver can be used for cycle analysis with SOLCYC", 4, 2,
             "SOLCYC");
      return;
    }
    if (cycled->run == nullptr) {
      SETERX("SOLCYC: Solver not available@ " + name + " is not part of this run-time", 4, 5, "SOLCYC");
      return;
    }
    GLOC.SOLVER = cycled->code;
    cycled->run();

    LargestChange dT, dR;
    selected.new_pass();
    for (std::int32_t i = 1; i <= N; ++i) {
      if (!selected.selects(i)) continue;
      // The change is measured from the end of the previous cycle, and the stored value is then
      // replaced. 300.0 followed by 300.2 offers 0.2, and the next cycle is compared with 300.2.
      dT.offer(std::fabs(T(i) - last_T(i)), i);
      last_T(i) = T(i);
      if (rates) {
        const double r = thermal_rate(i);
        dR.offer(std::fabs(r - last_rate(i)), i);
        last_rate(i) = r;
      }
    }
    link_conductances();
    for (std::int32_t k = 1; k <= NF; ++k) {
      const auto node = static_cast<std::int32_t>(N + k);
      if (!selected.selects(node)) continue;
      dT.offer(std::fabs(TF(k) - last_TF(k)), node);
      last_TF(k) = TF(k);
      if (rates) {
        const double r = fluid_rate(k);
        dR.offer(std::fabs(r - last_rate_F(k)), node);
        last_rate_F(k) = r;
      }
    }
    // Both measures must pass in the same cycle. Without rates dR keeps its negative start value
    // and cannot hold up convergence; the same goes for dT when the selection accepts no node.
    converged = !exceeds(dT.value, TOLT) && !exceeds(dR.value, TOLD);
    // Called before the counter is raised, so the report carries the number of the cycle just run.
    LPRCYC(dR.value, cycle, dR.node, dT.node, dT.value);
    ++cycle;
  } while (!converged && cycle <= MAXCYC);

  if (!converged) SETERX("SOLCYC: Failed to converge within MAXCYC iterations", 3, 4, "SOLCYC");
  GLOC.OUTIME = saved_outime;
  GLOC.SOLVER = "";
  GLOR.TIMEND = saved_timend;
  GLOR.TIMEO = t0;
}

}  // namespace tna
