// SLFRWD, its entry on the transient frame and its time loop S7SLVE.
#include "thermal/forward_difference.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "thermal/tied_nodes.h"

namespace tna {

namespace {

// A message of the given severity, the run going on: text followed by the
// node's reference.
void node_message(std::string_view text, std::int32_t node, std::int32_t severity, std::int32_t number,
                  std::string_view routine) {
  std::string message = padded(std::string(text), 1024);
  MESBLD(node, message);
  SETERX(message, severity, number, routine);
}
void node_warning(std::string_view text, std::int32_t node, std::int32_t number, std::string_view routine) {
  node_message(text, node, 2, number, routine);
}

}  // namespace

void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w) {
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int64_t steps = 0;
  std::int32_t relxca_count = 0;
  bool held_reported = false;
  bool unbalanced_reported = false;
  StepLimit limit("SLFRWD", "S7SLVE", 1);
  while (!TransientFrame::run_ended()) {
    V10001();
    refresh_masks(net, w);
    S7NEWT(net, w, T);
    // A step beyond the stability limit of the temperatures it spans may
    // overshoot a node's balance (and from absolute zero a radiating node
    // has no limit at its start): the step starts again from its start
    // temperatures with the length S7NEWT found within that limit.
    if (w.retake_node != 0) {
      for (std::int32_t i = 1; i <= net.N; ++i) T(i) = w.Tstart(i);
      if (!TransientFrame::step_may_be_rejected()) {
        node_message_stops("SLFRWD: DTMIN keeps the time step beyond the stability limit@", w.retake_node, 4,
                           "S7SLVE");
      }
      frame.reject_step(w.retake);
      GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
      limit.tick();
      continue;
    }
    if (w.below_zero_node != 0) {
      // the run ends on the state the step started from
      for (std::int32_t i = 1; i <= net.N; ++i) T(i) = w.Tstart(i);
      node_message_stops(
          "SLFRWD: Temperature below absolute zero@The node loses more heat than its conductors bring to it at "
          "absolute zero@",
          w.below_zero_node, 2, "S7DIFF");
    }
    if (w.held_node != 0 && !held_reported) {
      node_warning(
          "SLFRWD: Node without capacitance held at absolute zero@It loses more heat than its conductors bring to "
          "it there, so no temperature balances it@",
          w.held_node, 2, "S7ARTH");
      held_reported = true;
    }
    if (w.unbalanced && !unbalanced_reported) {
      node_message(unbalanced_text("SLFRWD", GLOR.RELXCC, GLOR.RELXCA), GLOI.NRLXCC, 3, 5, "S7NEWT");
      unbalanced_reported = true;
    }
    ++steps;
    GLOR.DTIMEI = 0.95 * GLOR.CSGMIN;
    S7TIME(frame, relxca_count);
    limit.tick();
  }
  frame.end_report("S7SLVE", steps, {{"RELXCA", relxca_count, 2, 3}});
}

void SLFRWD() {
  TransientFrame frame("SLFRWD");
  frame.check_end_time();
  frame.default_output_interval(
      "SLFRWD: Control constant OUTINT not specified@Default is TIMEND - TIMEO, see User Manual description of "
      "SLFRWD for a list of control constants");
  // Without NLOOP one sweep of the arithmetic nodes per step; both defaults
  // stay for later solutions.
  if (SUNDCK(GLOI.NLOOP)) {
    GLOI.NLOOP = 1;
    GLOR.RELXCA = 1.0e10;
  }
  require_radiation_constants("SLFRWD");
  frame.list_time_events();

  const ThermalNetwork net = thermal_network();
  const MaskSizes sizes = mask_sizes(net);
  const std::int64_t N = sizes.N;
  frame.test_work_space(
      sizes.words(), N + 3, [](std::int64_t extra) { return insufficient_work_space_text("SLFRWD", extra); }, 3);
  ForwardDifferenceWork w;
  w.Tstart = frame.real_words(N);
  frame.take_real(1);
  w.masks = take_status_masks(frame, sizes);
  if (!frame.runs()) return;
  w.pairs = ActivePairLists(net);
  w.start_sums.allocate(std::max<std::int64_t>(1, N));
  w.radiating.allocate(std::max<std::int64_t>(1, N));
  w.gr_nodes = nodes_with_gr(net);
  ArithmeticBlock block(net, [&](std::int32_t i) { return is_arithmetic_node(net, i); });
  w.block = &block;

  frame.start_at_stability_step(net);
  S7SLVE(frame, net, w);
  TransientFrame::finish_run();
}

}  // namespace tna
