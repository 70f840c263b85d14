// Message reporting: SETERX (the system's boxed messages, with severities and
// the message-level controls), ERRNEW (the file and data-base box, never
// ending the run), ERROR (the unrecoverable-error banner, ends the run),
// EEXIT, EFLUSH and the loop guard that every open-ended loop carries.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

void SETERX(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine);
// A severity outside 1 to 4 becomes 1 and is stored back.
void ERRNEW(std::string_view text, std::int32_t& severity, std::int32_t number, std::string_view routine);
inline void ERRNEW(std::string_view text, std::int32_t&& severity, std::int32_t number, std::string_view routine) {
  ERRNEW(text, severity, number, routine);
}
// The unrecoverable-error banner naming the routine; a detail that is not
// empty (what was asked when the routine gave up, such as a fluid and its
// state) is written on a line of its own after the routine's line.
[[noreturn]] void ERROR(std::string_view name, std::string_view detail = {});
[[noreturn]] void EEXIT(std::int32_t code);

// The end of the run after a FATAL ERROR message (SETERX, severity 4) or the
// unrecoverable-error banner (ERROR): the run area's FAILUR, which runs the
// close sequence and ends with exit code 1. The run area installs it when
// the program starts, so that it is in place before any message, also in a
// process that never runs start-up (MAINA). Without one, or should it
// return, the process ends with exit code 1 and nothing closed.
using FatalEnd = void (*)();
void set_fatal_end(FatalEnd end);

// An internal consistency stop: the stop text on the error output, the run
// area's close for it (open HDF5 result files closed, the FAILURE count on
// the error output), the units flushed and kept, exit code 1. The close
// sequence of the run does not run, so scratch files stay behind. The run
// area installs its close as it installs the fatal end; without one the
// stop writes its text and ends with exit code 1.
[[noreturn]] void consistency_stop(std::string_view text);
using StopClose = void (*)();
void set_consistency_stop_close(StopClose close);
void EFLUSH(std::int32_t unit);

// The FAILURE (severity 3) messages reported so far, printed or held back by
// MLEVEL: a run that reaches its end after any of them ends with exit code 2.
std::int64_t failure_count();

// Tests: the message counters and the FAILURE count back to 0 (a run never
// resets them); a hold in force is ended and what it held dropped.
void message_counters_reset();

// Messages held back while a step that may be thrown away is computed.
// hold_messages() starts a hold (nothing when one is in force): from then on
// SETERX keeps every box it would print (severities 1 to 3 above MLEVEL)
// instead of printing it; a held box takes its message number when it
// prints, so that boxes never printed use up none. print_held_messages()
// prints them in their order and ends the hold. drop_held_messages() ends
// the hold without printing them: the step they came from was thrown away,
// so they are gone and the FAILUREs among them (printed or not by MLEVEL) no
// longer count towards the exit code. A FATAL ERROR or the unrecoverable-
// error banner prints the held boxes first, so do the ends of the run. A
// hold keeps at most kHeldMessages boxes; the boxes past that room are
// counted, not kept (their FAILUREs count as ever), and when the hold
// prints, one WARNING (SETERX, 1) after its boxes gives their number.
struct DroppedMessages {
  std::int64_t boxes = 0;     // boxes not printed
  std::int64_t failures = 0;  // FAILUREs among the dropped messages, printed or not
};
inline constexpr std::int64_t kHeldMessages = 10000;
void hold_messages();
void print_held_messages();
DroppedMessages drop_held_messages();

// The pass counter of an open-ended loop: tick() once per pass; past
// 2,000,000,000 passes the run ends through ERROR with the routine's name.
// A walk along a chain that a file defines (a connection list, a parent
// row) passes each element at most once, so its guard takes the chain's
// size as a lower limit: a chain whose links run in a circle then ends the
// walk at once instead of after the global count.
class LoopGuard {
 public:
  explicit LoopGuard(std::string_view routine, std::int64_t limit = kLimit)
      : routine_(routine), limit_(limit < 0 ? 0 : (limit < kLimit ? limit : kLimit)) {}
  void tick() {
    if (++passes_ > limit_) ERROR(routine_);
  }
  // One pass more without ending the run: false once past the limit, for a
  // walk whose caller reports the failure itself.
  bool pass() { return ++passes_ <= limit_; }
  std::int64_t passes() const { return passes_; }
  const std::string& routine() const { return routine_; }
  static constexpr std::int64_t kLimit = 2000000000;

 private:
  std::string routine_;  // a copy: the guard may outlive the text it was given
  std::int64_t limit_;
  std::int64_t passes_ = 0;
};

}  // namespace tna
