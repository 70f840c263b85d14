// The progress monitor file: its header line at start-up, a row of the
// running solution's control constants when VARIABLES1 or VARIABLES2 asks
// for one, and its last row at close. Keeps the unit and the model type.
#include "run/progress_monitor.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "platform/edit.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "store/run_files.h"

namespace tna {
namespace {

constexpr std::int32_t kMonitorUnit = 9;
constexpr std::size_t kLineLength = 500;

std::int32_t mfileunit = kMonitorUnit;  // -1 after a failed open
std::int32_t mmodeltype = 0;            // 1 without fluid nodes, 2 with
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


bool positive_multiple(std::int32_t count, std::int32_t every) { return count > 0 && count % every == 0; }

void write_line(const std::string& line) {
  unit_write_line(mfileunit, trim_right(line));
  EFLUSH(mfileunit);
}

void add_reals(std::initializer_list<double GLOR_t::*> fields, std::string& line) {
  for (double GLOR_t::*f : fields) addrealdptolist(GLOR.*f, line);
}

void add_integers(std::initializer_list<std::int32_t GLOI_t::*> fields, std::string& line) {
  for (std::int32_t GLOI_t::*f : fields) addinttolist(GLOI.*f, line);
}

// The columns of the header in order; a fluid model (type 2) has the fluid
// loop counters and relaxation values as well.
void write_row(const char* status) {
  const bool fluid = (mmodeltype == 2);
  std::string line(kLineLength, ' ');
  addstrtolist(ZDAYTM(), line);
  addstrtolist(status, line);
  addstrtolist(GLOC.MODULE.view(), line);
  addstrtolist(edit_A(GLOC.SOLVER.trimmed(), static_cast<int>(GLOC.SOLVER.length)), line);
  add_reals({&GLOR_t::TIMEN, &GLOR_t::TIMEND, &GLOR_t::DTIMEU}, line);
  add_integers({&GLOI_t::STEPCT, &GLOI_t::LOOPCT, &GLOI_t::NLOOP}, line);
  if (fluid) add_integers({&GLOI_t::SUMTHL, &GLOI_t::NLOOPT, &GLOI_t::SUMFLL, &GLOI_t::NLOOPH}, line);
  add_reals({&GLOR_t::RELXCC, &GLOR_t::RELXCA}, line);
  if (fluid) add_reals({&GLOR_t::FRLXCC, &GLOR_t::FRLXCA, &GLOR_t::RELXMC, &GLOR_t::RELXMA}, line);
  add_reals({&GLOR_t::ENBNDM, &GLOR_t::INBNDM, &GLOR_t::ENBALA, &GLOR_t::INBALA, &GLOR_t::ENBALR, &GLOR_t::INBALR},
            line);
  write_line(line);
}

}  // namespace

void addstrtolist(std::string_view text, std::string& line) {
  const std::size_t k = trim_right(line).size();
  if (k == 0) {
    line = padded(text, line.size());
    return;
  }
  const std::string field = concat(",", text);
  line.replace(k, std::min(field.size(), line.size() - k), field, 0, line.size() - k);
}

void addrealdptolist(double value, std::string& line) {
  addstrtolist(edit_1PE(SDUNDF(value) ? 0.0 : value, 22, 15), line);
}

void addinttolist(std::int32_t value, std::string& line) { addstrtolist(edit_I(value, 10), line); }

void prm_open(std::string_view file_name) {
  mmodeltype = gfl_getnumfluidnodes() > 0 ? 2 : 1;
  std::int32_t status = 0;
  SOPSQ(file_name, "FORMATTED", "UNKNOWN", mfileunit, status);
  if (status != 0) {
    mfileunit = -1;
    FAILUR();
  }
  opened = true;
  // Each row reaches the file in one write, so that a full disk or a stop
  // leaves the rows before it whole and none in part. (A unit that cannot
  // hold its rows, a test's capture, writes them as they come.)
  unit_hold_records(mfileunit);
  write_line(mmodeltype == 1 ? kHeader1 : kHeader2);
}

void prm_update() {
  const std::int32_t every = GLOI.PRGFBK;
  if (every <= 0) return;
  const bool steady = GLOC.SOLVER[0] == 'S' && GLOC.SOLVER[1] == 'S';
  const char* status = nullptr;
  if (GLOC.OPBLOK == "VARIABLES1") {
    if (steady) {
      if (positive_multiple(GLOI.LOOPCT, every)) {
        status = "   SOL";
      } else if (mmodeltype == 2 &&
                 (positive_multiple(GLOI.SUMFLL, every) || positive_multiple(GLOI.SUMTHL, every))) {
        status = "   SOL";
      }
    }
  } else if (GLOC.OPBLOK == "VARIABLES2") {
    if (steady || GLOR.TIMEN >= GLOR.TIMEND) {
      status = "   END";
    } else if (positive_multiple(GLOI.STEPCT, every)) {
      status = "   SOL";
    }
  } else {
    consistency_stop("prm_Update");
  }
  // A monitor that was never opened (a test, or set-up that stopped before
  // it) has nowhere to write.
  if (status && opened) write_row(status);
}

void prm_close() {
  // A monitor that was never opened (set-up stopped early) has no last row.
  if (mfileunit == -1 || !opened) return;
  // Nor has one whose file refused a row: that was told as lost output, which
  // ends the run, and its close says nothing more.
  if (unit_write_failure(mfileunit) != 0) {
    unit_close(mfileunit);
    opened = false;
    return;
  }
  std::string line(kLineLength, ' ');
  addstrtolist(ZDAYTM(), line);
  addstrtolist("  EXIT", line);
  write_line(line);
  std::int32_t status = 0;
  SCLFIL("KEEP", mfileunit, status);
  opened = false;
}

void PRMUPD() { prm_update(); }

void prm_reset() {
  mfileunit = kMonitorUnit;
  mmodeltype = 0;
  opened = false;
}

}  // namespace tna
