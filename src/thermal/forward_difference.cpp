// SLFRWD, its entry on the transient frame and its time loop S7SLVE.
#include "thermal/forward_difference.h"

#include <cstdint>

#include "run/model_program.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/radiation_constants.h"
#include "store/real_tests.h"
#include "thermal/tied_nodes.h"

namespace tna {

void S7SLVE(TransientFrame& frame, const ThermalNetwork& net, ForwardDifferenceWork& w) {
  Slice1<double> T = gar_thermalnodetemps.all();
  std::int64_t steps = 0;
  std::int32_t relxca_count = 0;
  StepLimit limit("SLFRWD", "S7SLVE", 1);
  while (!TransientFrame::run_ended()) {
    ++steps;
    V10001();
    SLOGST(net, w.masks);
    S7NEWT(net, w, T);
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

  frame.start_at_stability_step(net);
  S7SLVE(frame, net, w);
  TransientFrame::finish_run();
}

}  // namespace tna
