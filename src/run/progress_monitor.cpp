// The progress monitor file: its header line at start-up and its last row at
// close. The rows of the solutions are not written yet.
#include "run/progress_monitor.h"

#include <cstdint>
#include <string>

#include "platform/units.h"
#include "run/startup.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/run_files.h"

namespace tna {
namespace {
std::int32_t mfileunit = 9;
std::int32_t mmodeltype = 0;
bool opened = false;

const char* const kHeader1 =
    "RealTime,Status,MODULE,SOLVER,                 TIMEN,                TIMEND,                DTIMEU,    "
    "STEPCT,    LOOPCT,     NLOOP,                RELXCC,                RELXCA,                ENBNDM,          "
    "      INBNDM,                ENBALA,                INBALA,                ENBALR,                INBALR";
const char* const kHeader2 =
    "RealTime,Status,MODULE,SOLVER,                 TIMEN,                TIMEND,                DTIMEU,    "
    "STEPCT,    LOOPCT,     NLOOP,    SUMTHL,    NLOOPT,    SUMFLL,    NLOOPH,                RELXCC,          "
    "      RELXCA,                FRLXCC,                FRLXCA,                RELXMC,                RELXMA,   "
    "             ENBNDM,                INBNDM,                ENBALA,                INBALA,                "
    "ENBALR,                INBALR";
}  // namespace

void prm_open(std::string_view file_name) {
  mmodeltype = gfl_getnumfluidnodes() > 0 ? 2 : 1;
  std::int32_t status = 0;
  SOPSQ(file_name, "FORMATTED", "UNKNOWN", mfileunit, status);
  if (status != 0) {
    mfileunit = -1;
    FAILUR();
  }
  opened = true;
  unit_write_line(mfileunit, mmodeltype == 1 ? kHeader1 : kHeader2);
  EFLUSH(mfileunit);
}

void prm_close() {
  // A monitor that was never opened (set-up stopped early) has no last row.
  if (!opened || mfileunit < 0 || !unit_is_open(mfileunit)) return;
  unit_write_line(mfileunit, ZDAYTM() + ",  EXIT");
  EFLUSH(mfileunit);
  unit_close(mfileunit, "KEEP");
  opened = false;
}

void PRMUPD() {}

}  // namespace tna
