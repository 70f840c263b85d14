// SLFWBK, its entry on the transient frame and its time loop S4SLVE.
#include "thermal/forward_backward.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "thermal/tied_nodes.h"

namespace tna {
namespace {

// The largest |T - Tstart| over the diffusion nodes, 0 without any.
double largest_step_change(const ThermalNetwork& net, const ForwardBackwardWork& w, Slice1<double> T) {
  double largest = 0.0;
  for (std::int32_t i = 1; i <= net.N; ++i) {
    if (!is_diffusion_node(net, i)) continue;
    const double change = std::fabs(w.Tstart(i) - T(i));
    if (!(change <= largest)) largest = change;
  }
  return largest;
}

}  // namespace

void S4SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardBackwardWork& w) {
  Slice1<double> T = gar_thermalnodetemps.all();
  Array1<double> pass_start(net.N), weight(net.N), last_move(net.N);
  w.pass_start = pass_start.all();
  w.weight = weight.all();
  w.last_move = last_move.all();
  Array1<double> group_v(net.N), group_rhs(net.N), group_diagonal(net.N), group_row(net.N);
  Array1<std::int32_t> group_rows(std::max<std::int32_t>(1, net.N));
  w.group = {group_v.data(), group_rhs.data(), group_diagonal.data(), group_row.data()};
  w.group_rows = group_rows.all();
  ForwardBackwardCounts counts;
  std::int64_t passes = 0;
  GLOI.LOOPCT = 1;
  // Every pass is an attempt, accepted or rejected; a step that stops
  // advancing time ends the run in the frame.
  LoopGuard guard("S4SLVE");
  while (!TransientFrame::run_ended()) {
    guard.tick();
    V10001();
    SLOGST(net, w.masks);
    w.limit.prepare(T);
    S4LOP1(net, w, T);
    if (w.limit.node() == 0) S4NEWT(net, w, T);
    ++passes;
    // An attempt whose iterates passed the temperature limit is taken again
    // shorter from the start of the step (LimitWatch).
    if (w.limit.node() != 0) {
      w.limit.retake(frame);
      GLOR.TIMEM = GLOR.TIMEO + GLOR.DTIMEU / 2.0;
      for (std::int32_t i = 1; i <= net.N; ++i) T(i) = w.Tstart(i);
      continue;
    }
    w.limit.observe(T);
    if (!S4TIME(frame, w, largest_step_change(net, w, T), counts, T)) w.limit.accepted();
  }
  frame.end_report("S4SLVE", passes, {{"RELXCA", counts.relxca, 2, 3}, {"DTPMAX", counts.dtpmax, 4, 5}});
}

void SLFWBK() {
  TransientFrame frame("SLFWBK");
  frame.check_end_time();
  frame.default_output_interval(
      "SLFWBK: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
      "SLFWBK for a list of control constants");
  frame.require({required("NLOOP", GLOI.NLOOP), required("DTIMEI", GLOR.DTIMEI), required("RELXCA", GLOR.RELXCA)});
  require_radiation_constants("SLFWBK");
  frame.list_time_events();

  const ThermalNetwork net = thermal_network();
  report_fluid_conductors_left_out("SLFWBK", net);
  const MaskSizes sizes = mask_sizes(net);
  const std::int64_t N = sizes.N;
  frame.test_work_space(
      sizes.words(), 4 * N + 2, [](std::int64_t extra) { return insufficient_work_space_text("SLFWBK", extra); }, 6);
  ForwardBackwardWork w;
  for (Slice1<double>* slot : {&w.Tstart, &w.forward, &w.extrap_a, &w.extrap_b}) *slot = frame.real_words(N);
  frame.take_real(2);
  w.masks = take_status_masks(frame, sizes);
  if (!frame.runs()) return;
  // The nodes without capacitance are solved jointly in the block where one
  // is joined to another; where none is, each balances on its own and they
  // are settled alone at a fraction of the cost (lone).
  const auto arithmetic = [&](std::int32_t i) { return is_arithmetic_node(net, i); };
  bool joined = false;
  std::vector<std::int32_t> alone;
  for (std::int32_t i = 1; i <= net.N && !joined; ++i) {
    if (!arithmetic(i)) continue;
    joined = joined_to_another(net, i, arithmetic);
    alone.push_back(i);
  }
  LoneNodes lone;
  if (!joined) lone.set(std::move(alone));
  ArithmeticBlock block(net, [&](std::int32_t i) { return joined && arithmetic(i); });
  if (block.available()) w.block = &block;
  w.lone = &lone;
  JointStep joint;
  w.joint = &joint;

  frame.first_step(Timem::kMidpoint);
  V10001();
  SSNCNT(FLAGS.LenPcsThermalOld, FLAGS.LenNodeCopyList, FLAGS.NumThermalNodes, gar_pcsthermalold, gar_thermalnodetemps);
  S5CSGM(net, gar_thermalnodetemps.all(), GLOR.STEFAN, GLOR.TABS);
  frame.outputs_at_start();
  S4SLVE(frame, net, w);
  TransientFrame::finish_run();
}

}  // namespace tna
