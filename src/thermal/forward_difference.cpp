// SLFRWD, its entry on the transient frame and its time loop S7SLVE.
#include "thermal/forward_difference.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "thermal/tied_nodes.h"

namespace tna {

namespace {

// A step is taken again shorter when it is longer than this many times 0.95
// CSGMIN of the state it reaches. On a network of constant conductances that
// is just short of 2 C / G, where the explicit scheme turns unstable; steps at
// 0.95 CSGMIN of their start never come near it unless the conductances grow
// steeply within the step (radiation from near absolute zero).
constexpr double kBeyondLimit = 2.0;
// A shorter try is at least this share of the step it replaces, so a limit
// far below the step does not throw away more than the state needs.
constexpr double kLeastShare = 0.1;

// The stability limit 0.95 CSGMIN of the state the step reached, when the
// step may be beyond it; +infinity when it surely is not. Radiative
// conductances grow at most by the cube of w.growth, so the limit of the
// reached state is at least that of the start over it: the conductance sums
// are formed again only when that bound does not already clear the step.
double limit_reached(const ThermalNetwork& net, const ForwardDifferenceWork& w, Slice1<double> T,
                     double start_csgmin, std::int32_t& node) {
  const double g3 = w.growth * w.growth * w.growth;
  if (g3 * GLOR.DTIMEU <= kBeyondLimit * 0.95 * start_csgmin) return std::numeric_limits<double>::infinity();
  return 0.95 * S7CSGM(net, w.masks, T, node);
}

}  // namespace

void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w) {
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int64_t steps = 0;
  std::int32_t relxca_count = 0;
  bool shortened = false;  // the step was taken again shorter
  StepLimit limit("SLFRWD", "S7SLVE", 1);
  while (!TransientFrame::run_ended()) {
    V10001();
    SLOGST(net, w.masks);
    S7NEWT(net, w, T);
    // An explicit step beyond the stability limit of the state it reaches
    // gives no solution of the network (from absolute zero, radiation has
    // no conductance at the start and the step no limit at all): the step
    // starts again from its start temperatures with a shorter length.
    std::int32_t node = 0;
    const double reached = limit_reached(net, w, T, GLOR.CSGMIN, node);
    if (GLOR.DTIMEU > kBeyondLimit * reached) {
      const double dt = GLOR.DTIMEU;
      if (!TransientFrame::step_may_be_rejected())
        node_message_stops("SLFRWD: DTMIN keeps the time step beyond the stability limit@", node, 4, "S7SLVE");
      for (std::int32_t i = 1; i <= net.N; ++i) T(i) = w.Tstart(i);
      frame.reject_step(std::max(reached, kLeastShare * dt));
      GLOR.TIMEM = (GLOR.TIMEO + GLOR.TIMEN) / 2.0;
      shortened = true;
      limit.tick();
      continue;
    }
    ++steps;
    GLOR.DTIMEI = 0.95 * GLOR.CSGMIN;
    // After a shortened step the next one starts within the limit of the
    // state it starts from, not the older one of this step's start.
    if (shortened && reached < GLOR.DTIMEI) GLOR.DTIMEI = reached;
    shortened = false;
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

  frame.start_at_stability_step(net);
  S7SLVE(frame, net, w);
  TransientFrame::finish_run();
}

}  // namespace tna
