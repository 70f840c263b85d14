// FGENFI's entry, work space and set-up; FGFIIN and SCKCSG.
#include "fluidloop/fgenfi.h"

#include <string>

#include "fluidloop/envelope_solver.h"
#include "fluidloop/fgenfi_time_loop.h"
#include "fluidloop/fgenfi_work.h"
#include "fluidloop/fluid_entry_checks.h"
#include "fluidloop/fluid_network.h"
#include "fluidloop/link_enthalpy.h"
#include "fluidloop/thermal_node_sums.h"
#include "fluidprops/density_derivatives.h"
#include "fluids/fluid_types.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "thermal/cyclic_fluid_services.h"
#include "thermal/tied_nodes.h"
#include "thermal/transient_frame.h"

namespace tna {
namespace {

// A required control constant that holds no value, or one whose value is
// not finite (problem "not finite"), ends the run.
void require(bool specified, std::string_view name, std::int32_t number, std::string_view problem = "not specified") {
  // `specified` is the condition that lets the run go on, so callers negate the "undefined" tests.
  // The same path serves the finiteness test, which passes its own problem text.
  if (specified) return;
  SETERX("FGENFI: Control constant " + std::string(name) + " " + std::string(problem) +
             "@See User Manual description of Fgenfi for a list of required control constants",
         4, number, "FGENFI");
}

}  // namespace

void FGFIIN(Slice1<double> H, Slice1<double> P, Slice1<Text<24>> FT, std::int32_t NF, std::int32_t NT, double PABS,
            Slice1<double> X, double TABS, Slice1<double> T, Slice1<double> DRDH, Slice1<double> DRDP,
            Slice1<double> RHO) {
  for (std::int32_t i = 1; i <= NF; ++i) {
    // The property routine gets node number NT + i, since fluid nodes are numbered after the
    // thermal ones: with NT 3, fluid node 2 goes in as 5.
    XDRHO(H(i), FTYPEI(FT(i).view()), NT + i, PABS, P(i), X(i), TABS, T(i), DRDH(i), DRDP(i), RHO(i));
  }
}

void SCKCSG(const ThermalNetwork& net, double STEFAN, Slice1<double> T, double TABS, Slice1<double> TF) {
  // Starting from the largest real lets the first node that qualifies take its place. NCSGMN is
  // not reset here, so it is meaningful only when CSGMIN has come down.
  GLOR.CSGMIN = SRLMAX();
  LoopGuard guard("SCKCSG");
  for (std::int32_t i = 1; i <= net.N; ++i) {
    guard.tick();
    if (!net.has_status(i, 'D') || SMINRL(net.C(i))) continue;
    double sumG = 0.0, sumGT = 0.0;
    SRGSUM(net, i, STEFAN, T, TABS, TF, sumG, sumGT);
    // A node with no active conductance has no time constant, and the division below would be by
    // zero.
    if (SMINRL(sumG)) continue;
    const double x = net.C(i) / sumG;
    // The strict comparison keeps the first node on a tie. A capacitance of 50 over a conductance
    // of 2 gives 25; a later node also at 25 leaves NCSGMN alone.
    if (x < GLOR.CSGMIN) {
      GLOR.CSGMIN = x;
      GLOI.NCSGMN = i;
    }
  }
}

// The order matters: constants are checked and defaulted, integer words are taken, FPNTER sizes
// the matrix, and only then can the real words be counted and taken. The starting densities and
// link enthalpies follow, before FGFIIT steps through time.
void FGENFI() {
  // MODULE and SOLVER ("CY" kept); the free-word marks come back and SOLVER
  // is blanked (unless cycling) on every return.
  TransientFrame frame("FGENFI", "TRFL2P");
  GLOR.DTIMEU = 0.0;
  GLOI.LOOPCT = 0;
  GLOI.SUMTHL = 0;
  GLOI.SUMFLL = 0;

  FgenfiWork w;
  w.NT = FLAGS.NumThermalNodes;
  w.NF = FLAGS.NumFluidNodes;
  w.NM = FLAGS.NumMassFlowLinks;
  // The 64-bit copies make products such as 17 * NF in the shortage sums below 64-bit, so that a
  // large model cannot overflow them.
  const std::int64_t NT = w.NT, NF = w.NF, NM = w.NM;

  require(!SUNDCK(GLOI.NLOOP), "nloop", 1);
  // The thermal relaxation constant is asked for only when there are thermal nodes to relax.
  if (NT > 0) require(!SDUNDF(GLOR.RELXCA), "relxca", 2);
  require(!SDUNDF(GLOR.FRLXCA), "frlxca", 3);
  require(!SDUNDF(GLOR.RELXMA), "relxma", 4);
  // Without DTIMEI the steps of a model with links come from RLCOUR.
  if (NM > 0 && SDUNDF(GLOR.DTIMEI)) require(!SDUNDF(GLOR.RLCOUR), "rlcour", 9);
  require_radiation_constants("FGENFI");
  // A time of infinity would be stepped towards for ever.
  const std::string_view non_finite = non_finite_time_constant();
  require(non_finite.empty(), non_finite, 11, "not finite");

  // Equal times also count as nothing to run. The flag is kept so that the work space checks below
  // are still made before the return.
  const bool runs = GLOR.TIMEO < GLOR.TIMEND;
  if (!runs) {
    SETERX("FGENFI: timend is not greater than TIMEO@See Engineering Manual for control constant definitions", 3, 5,
           "FGENFI");
  }
  if (SDUNDF(GLOR.OUTINT)) {
    // The default gives one output interval over the whole run: TIMEO 0 and TIMEND 100 give 100.
    // Without a time span it is zero or negative, but the return on `runs` comes before OUTINT is
    // tested.
    GLOR.OUTINT = GLOR.TIMEND - GLOR.TIMEO;
    SETERX("FGENFI: Control constant outint not specified@Default is timend - TIMEO; see User Manual description of "
           "Fgenfi for a list of control constants",
           2, 6, "FGENFI");
  }
  // These defaults copy NLOOP, so they must follow the check that it holds a value.
  if (GLOI.NLOOPH == 0) GLOI.NLOOPH = GLOI.NLOOP;
  if (GLOI.NLOOPT == 0) GLOI.NLOOPT = GLOI.NLOOP;

  frame.list_time_events();
  w.events = frame.events();
  w.event_count = frame.event_count();

  // Seven index columns of NF words and one flag per link: NF 10 and NM 12 need 82. A positive
  // result is the number of words lacking.
  const std::int64_t int_shortage =
      FLAGS.NextFreeIntegerCore + 7 * NF + NM - static_cast<std::int64_t>(FLAGS.LenDynamicCore);
  core_shortage_stops(int_shortage, insufficient_work_space_text("FGENFI", int_shortage), 7, "FGENFI");
  for (Slice1<std::int32_t>* column : {&w.index.row_node, &w.index.node_row, &w.index.column_top, &w.index.row_end,
                                       &w.index.diagonal, &w.index.row_start, &w.index.block_end}) {
    *column = frame.int_words(NF);
  }
  w.link_flag = frame.int_words(NM);
  // The first pass reads the mode each link took in the pass before it.
  for (std::int64_t i = 1; i <= NM; ++i) w.link_flag(i) = 0;
  // This must precede the real-word count, which needs NBLK and ENV from it. Without fluid nodes
  // both are 1.
  FPNTER(gar_pcsfluid.all(), gar_pcsptrsfluid.all(), w.NF, gar_thermalnodestatuses.all(), w.index, w.NBLK, w.ENV);

  // The factors count the arrays taken below: five by thermal node, seventeen by fluid node, six
  // by link, plus block_mass and the store. An array added there needs its term here.
  const std::int64_t real_shortage = FLAGS.NextFreeRealCore + 5 * NT + 17 * NF + w.NBLK + w.ENV + 6 * NM -
                                     static_cast<std::int64_t>(FLAGS.LenDynamicCore);
  core_shortage_stops(real_shortage,
                      with_shortage("FGENFI: Insufficient work space@An extra           words needed: increase DYSTOR "
                                    "on $EXECUTION record. See User Manual description of $EXECUTION block",
                                    real_shortage),
                      8, "FGENFI");
  // A run without a time span ends here, before the time constants are set and without finish_run.
  if (!runs) return;
  // Steps that could never pass an output time would repeat for ever.
  if (!(GLOR.OUTINT > 0.0)) SETERX("FGENFI: Control constant OUTINT must be greater than zero", 4, 10, "FGENFI");
  check_fluid_geometry("FGENFI", FluidEquations::kGeneral);
  refuse_humid_air_nodes("FGENFI");

  GLOR.TIMEN = GLOR.TIMEO;
  GLOR.TIMEM = GLOR.TIMEO;
  for (Slice1<double>* a : {&w.DRDP, &w.DRDH, &w.RHO0, &w.RHO}) *a = frame.real_words(NF);
  w.M0 = frame.real_words(NM);
  for (Slice1<double>* a : {&w.P0, &w.PTRIAL, &w.H0, &w.HTRIAL, &w.FLA0, &w.FM0}) *a = frame.real_words(NF);
  w.store = frame.real_words(w.ENV);
  w.rhs = frame.real_words(NF);
  w.block_mass = frame.real_words(w.NBLK);
  w.LINKH0 = frame.real_words(NM);
  for (Slice1<double>* a : {&w.TF0, &w.DRDP0, &w.DRDH0, &w.VQ0}) *a = frame.real_words(NF);
  for (Slice1<double>* a : {&w.kp, &w.k2, &w.k1, &w.k0}) *a = frame.real_words(NM);
  w.VOL0 = frame.real_words(NF);
  w.VDTE = frame.real_words(NF);
  for (Slice1<double>* a : {&w.thermal.T0, &w.thermal.F0, &w.thermal.prev_GFL, &w.thermal.prev_GFLT,
                            &w.thermal.prev_T}) {
    *a = frame.real_words(NT);
  }

  if (NF > 0) {
    // The time loop receives these densities and slopes in `w`, evaluated at the starting state.
    FGFIIN(gar_fluidnodespecenthalpies.all(), gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all(), w.NF, w.NT,
           GLOR.PABS, gar_fluidnodevapourqualities.all(), GLOR.TABS, gar_fluidnodetemps.all(), w.DRDH, w.DRDP, w.RHO);
    if (NM > 0) {
      MHXINI(fluid_network().link_enthalpy(), w.NF, w.NT, gar_fluidnodespecenthalpies.all(),
             gar_fluidnodevapourqualities.all(), gar_fluidnodepressures.all(), gar_fluidnodefluidtypes.all());
    }
  }
  STSOLT(" ");
  V10001();
  STSOLT("THERMAL");
  V10001();
  // The count handed over is at least 1, even in a model without thermal nodes.
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes > 0 ? FLAGS.NumThermalNodes : 1,
         gar_pcsthermalold, gar_thermalnodetemps);
  const ThermalNetwork net = thermal_network();
  // Without thermal nodes the call is skipped, so CSGMIN keeps whatever value it had.
  if (NT > 0) SCKCSG(net, GLOR.STEFAN, gar_thermalnodetemps.all(), GLOR.TABS, gar_fluidnodetemps.all());
  FGFIIT(net, w);
  TransientFrame::finish_run();
}

void install_fgenfi() { cyclic_fluid_services().FGENFI = FGENFI; }

}  // namespace tna
