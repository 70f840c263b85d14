// SLCRNC, its entry on the transient frame and its time loop S9SLVE.
#include "thermal/crank_nicolson.h"

#include <cmath>
#include <vector>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/real_tests.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

// The largest |T - Tstart| over the diffusion nodes. Without diffusion nodes
// it is 0, so that the step comes from DTIMEI: a negative largest change
// would make a negative DTPMAX candidate and, with DTMIN 0, a step of zero
// length that never reaches TIMEND. A change that is not a number takes the
// place of the largest, and the next change that is replaces it.
double largest_step_change(const CrankNicolsonWork& w, Slice1<double> T) {
  const std::int32_t* nodes = w.diffusion_nodes.data();
  const double* Tp = T.data();
  const double* Tstart = w.Tstart.data();
  double largest = 0.0;
  for (std::int64_t n = 0; n < w.diffusion_count; ++n) {
    const std::int32_t i0 = nodes[n] - 1;
    const double change = std::fabs(Tp[i0] - Tstart[i0]);
    largest = largest > change ? largest : change;
  }
  return largest;
}

}  // namespace

void S9SLVE(TransientFrame& frame, const ThermalNetwork& net, CrankNicolsonWork& w) {
  SweepLists lists(net);
  w.attach(lists);
  Slice1<double> T = gar_thermalnodetemps.all();
  ExceedanceCounts counts;
  std::int32_t steps = 0;
  // Every pass ends in an accepted or a rejected attempt.
  LoopGuard guard("S9Slve");
  // An attempt whose iterates pass the temperature limit is taken again
  // shorter from the start of the step (LimitWatch), its first estimate
  // made afresh.
  while (!TransientFrame::run_ended()) {
    guard.tick();
    GLOI.LOOPCT = 0;
    GLOR.TIMEM = GLOR.TIMEO;
    V10001();
    if (update_status_masks(net, w.masks)) w.lists->retake = true;
    w.limit.prepare(T);
    S9LOP1(net, w, T);
    bool rejected = w.limit.node() == 0;
    while (rejected) {
      guard.tick();
      GLOR.TIMEM = GLOR.TIMEN;
      w.limit.prepare(w.Tstart);
      S9NEWT(net, w, T);
      if (w.limit.node() != 0) break;
      w.limit.observe(T);
      rejected = S9TIME(frame, w, largest_step_change(w, T), counts, T);
    }
    if (w.limit.node() != 0) {
      take_step_again(frame, w, T);
      continue;
    }
    w.limit.accepted();
    ++steps;
  }
  frame.end_report("S9Slve", steps,
                   {{"RELXCA", counts.relxca, 3, 4}, {"DTPMAX", counts.dtpmax, 5, 6}, {"DTROCA", counts.dtroca, 7, 8}});
}

void SLCRNC() {
  TransientFrame frame("SLCRNC");
  frame.check_end_time();
  frame.default_output_interval();
  frame.require({required("NLOOP", GLOI.NLOOP), required("DTIMEI", GLOR.DTIMEI), required("RELXCA", GLOR.RELXCA)});
  require_radiation_constants("SLCRNC");
  frame.list_time_events();

  const ThermalNetwork net = thermal_network();
  report_fluid_conductors_left_out("SLCRNC", net);
  const std::int64_t N = net.N;
  const std::int64_t nGF = net.GF.size(), nGL = net.GL.size(), nGR = net.GR.size();
  frame.test_work_space(N + nGL + nGF + nGR, 9 * N + 1, slcrnc_insufficient_work_space_text, 6);
  CrankNicolsonWork w;
  w.masks.gf = frame.int_words(nGF);
  w.masks.gl = frame.int_words(nGL);
  w.masks.gr = frame.int_words(nGR);
  w.masks.node = frame.int_words(N);
  for (Slice1<double>* slot : {&w.Tstart, &w.rate0, &w.newton_a, &w.newton_b, &w.before_sweeps, &w.last_change, &w.tau,
                               &w.sweep_a, &w.sweep_b}) {
    *slot = frame.real_words(N);
  }
  if (!frame.runs()) return;
  // The nodes without capacitance are solved jointly in the block where one
  // is joined to another; where none is, each balances on its own and they
  // are settled alone at a fraction of the cost (lone).
  const auto without_capacitance = [&](std::int32_t i) { return net.has_status(i, 'D') && SMINRL(net.C(i)); };
  bool joined = false;
  std::vector<std::int32_t> alone;
  for (std::int32_t i = 1; i <= net.N && !joined; ++i) {
    if (!without_capacitance(i)) continue;
    joined = joined_to_another(net, i, without_capacitance);
    alone.push_back(i);
  }
  LoneNodes lone;
  if (!joined) lone.set(std::move(alone));
  ArithmeticBlock block(net, [&](std::int32_t i) { return joined && without_capacitance(i); });
  w.block = &block;
  w.lone = &lone;
  JointStep joint;
  w.joint = &joint;

  frame.first_step(Timem::kStepStart);
  V10001();
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  S5CSGM(net, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS);
  frame.outputs_at_start();
  S9SLVE(frame, net, w);
  TransientFrame::finish_run();
}

}  // namespace tna
