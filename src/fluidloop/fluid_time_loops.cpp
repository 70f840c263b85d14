// The time loops of FLTMTS, FLTNTF and FLTNTS as far as this run-time has
// them: a solution whose loop is missing stops the run with a FATAL message
// once its start is done, so that it never looks like a finished run.
#include "fluidloop/fluid_time_loops.h"

#include <string>

#include "store/messages.h"

namespace tna {
namespace {

[[noreturn]] void loop_not_available(const TransientFrame& frame, std::string_view loop) {
  SETERX(frame.driver() + ": Solution not available yet@The time loop " + std::string(loop) +
             " is not part of this run-time; the run stops at the start time",
         4, 1, loop);
  ERROR(loop);  // not reached: severity 4 ends the run
}

}  // namespace

void FLSITM(TransientFrame& frame, FluidLoopWork& /*work*/) { loop_not_available(frame, "FLSITM"); }

}  // namespace tna
