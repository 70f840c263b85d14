// The message reporters and the unrecoverable-error banner.
#include "store/messages.h"

#include "platform/edit.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"

namespace tna {
namespace {
std::int32_t seterx_counter = 0;
std::int32_t errnew_counter = 0;

void write_simple_box(int unit, std::string_view banner, std::string_view text, std::int32_t number,
                      std::string_view routine, std::int32_t counter) {
  unit_write_line(unit, std::string("@@@@  ") + std::string(banner) + " MESSAGE " + edit_I(counter, 4));
  unit_write_line(unit, std::string(trim_right(text)));
  unit_write_line(unit, "(" + std::string(routine) + ", " + edit_I(number, 3) + ")");
}
}  // namespace

void SETERX(std::string_view text, std::int32_t severity, std::int32_t number, std::string_view routine) {
  ++seterx_counter;
  const std::int32_t sev = (severity >= 1 && severity <= 4) ? severity : 4;
  if (GLOI.MLEVEL < 0 || GLOI.MLEVEL > 3) GLOI.MLEVEL = 0;
  static const char* const banners[] = {"DIAGNOSTIC", "WARNING", "FAILURE", "FATAL ERROR"};
  if (sev > GLOI.MLEVEL) {
    write_simple_box(GLOI.TRACE == 1 ? 13 : kStdoutUnit, banners[sev - 1], text, number, routine, seterx_counter);
  }
  if (sev == 4) FAILUR();
}

void ERRNEW(std::string_view text, std::int32_t& severity, std::int32_t number, std::string_view routine) {
  ++errnew_counter;
  if (severity < 1 || severity > 4) severity = 1;
  static const char* const banners[] = {"SYSTEM ERROR", "SYNTAX ERROR", "SEMANTIC ERROR", "WARNING"};
  write_simple_box(kStdoutUnit, banners[severity - 1], text, number, routine, errnew_counter);
}

void ERROR(std::string_view name) {
  const int u = kStdoutUnit;
  unit_write_line(u, "");
  unit_write_line(u, "");
  unit_write_line(u, "");
  unit_write_line(u, " @@@@ Unrecoverable error condition in module " + std::string(name) + " @@@@");
  unit_write_line(u, "");
  unit_write_line(u, "             @@@@ Program will terminate @@@@");
  unit_write_line(u, "");
  unit_write_line(u, "");
  unit_write_line(u, "    @@@@ Check log file for further messages and @@@@");
  unit_write_line(u, "");
  unit_write_line(u, "  @@@@ Consult Varnok Program Central Support if required @@@@ ");
  unit_close(1, "KEEP");
  unit_close(u, "KEEP");
  FAILUR();
}

void EEXIT(std::int32_t code) { end_process(code); }

void EFLUSH(std::int32_t unit) { unit_flush(unit); }

}  // namespace tna
