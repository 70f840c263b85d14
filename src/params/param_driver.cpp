// The parameter-case driver PARAMX: reads the $PARAMETERS line, runs the base
// case "ORIGINAL", then each case of the .PAR file from its header: the case
// banner, for an !INITIAL case the state snapshot restored and INITIAL rerun,
// the case's statements, its own CSV file headed (CSV_OUTPUT=MULTIPLE), and
// EXECUTION when none failed; its printed-output file (OUTPUT=MULTIPLE) is
// closed as it ends. Leaves PARNUM, PARCHR and PARNAM describing the last
// case run.
#include "params/param_driver.h"

#include <string>

#include "output/page_frame.h"
#include "params/case_outputs.h"
#include "params/case_reading.h"
#include "params/fluid_state_changes.h"
#include "params/param_options.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "run/model_program.h"
#include "run/state_snapshot.h"
#include "store/control_constants.h"
#include "store/messages.h"

namespace tna {
namespace {

constexpr std::size_t kLine = 256;
constexpr std::int32_t kMaxCases = 9999;
constexpr std::int32_t kRestoreFailure = 6;  // as the set-up failure of a restore

// State of one PARAMX call.
struct CaseRun {
  std::int32_t parmonly = 0;
  std::int32_t check = 0;
  std::int32_t inquote = 0;  // quote state carried over the lines PARAMX reads
  Text<8> case_type;
  std::int32_t print_unit = 0;
  std::string held = std::string(kLine, ' ');  // the last line read, compacted
  std::int32_t held_length = 0;
};

// Reads lines until one compacts to a non-empty text, into the held line.
// Returns the I/O status of the read that ended the search (0 when a line was
// found).
int read_meaningful_line(std::int32_t par_unit, CaseRun& run) {
  std::string line;
  LoopGuard guard("PARAMX");
  for (;;) {
    guard.tick();
    const int io = read_par_line(par_unit, line, "PARAMX");
    if (io != 0) return io;
    SDBLKH(line, run.inquote, run.held, run.held_length);
    if (run.held_length > 0) return 0;
  }
}

void report_read_error(int io, std::int32_t status) {
  SETERX("Error reading from Parameter Case file@ I/O error " + edit_I(io, 4), 3, status, "PARAMX");
}

void write_banner(const CaseRun& run) {
  const int u = run.print_unit;
  const std::string rule = " " + std::string(40, '#');
  const std::string side = " #" + std::string(38, ' ') + "#";
  unit_write_line(u, rule);
  unit_write_line(u, side);
  unit_write_line(u, " # Parameter Case No.: " + edit_I(PARNUM.CaseNumber, 5) + std::string(12, ' ') + "#");
  unit_write_line(u, " # Type: " + run.case_type.str() + std::string(23, ' ') + "#");
  unit_write_line(u, " # Title: " + GLOC.PARNAM.str() + std::string(6, ' ') + "#");
  unit_write_line(u, side);
  unit_write_line(u, rule);
  unit_write_line(u, "");
}

void prepare_case_files(std::string_view model_name, const CaseRun& run, std::int32_t csv_unit,
                        std::int32_t& status) {
  PARFIL(run.parmonly, model_name, PARNUM.CsvMultiple, PARNUM.CaseNumber, PARNUM.CsvOutput,
         PARCHR.CsvEntities.view(), PARCHR.CaseBaseName, GLOC.PARNAM.view(), PARNUM.PrintedMultiple,
         run.print_unit, csv_unit, status);
}

// The state snapshot read back for an !INITIAL case, with the case's own
// title kept. A failed read is reported here: the status alone would leave
// the user without the file that failed.
void restore_snapshot(std::int32_t com_unit, std::int32_t& status) {
  const Text<24> title = GLOC.PARNAM;
  RSTCOM(com_unit, status);
  GLOC.PARNAM = title;
  if (status != 0) {
    // The I/O status is shown in full in the text: the reference column
    // holds three digits. The reference is the restore's own failure number.
    SETERX("Error restoring the model state from the state snapshot file@" + unit_file_name(com_unit) +
               "@I/O status " + std::to_string(status),
           3, kRestoreFailure, "PARAMX");
  }
}

}  // namespace

void PARAMX(std::int32_t par_flag, std::string_view model_name, std::int32_t& status, std::int32_t com_unit,
            std::int32_t par_unit, std::int32_t csv_unit) {
  status = 0;
  CaseRun run;
  run.print_unit = PRTINF.PrintUnit;
  PARNUM.CsvMultiple = 0;
  PARNUM.CaseNumber = 0;
  PARNUM.CsvOutput = 0;
  PARNUM.GffOutput = 0;
  PARNUM.PrintedMultiple = 0;
  PARCHR.CsvEntities = "";
  PARCHR.CaseBaseName = "";
  PARCHR.GffEntities = "";
  GLOC.PARNAM = "ORIGINAL";

  if (par_flag == 1) {
    if (const int io = read_meaningful_line(par_unit, run); io != 0) {
      status = 1;
      report_read_error(io, status);
      return;
    }
    PAROPT(run.held, run.check, run.parmonly, PARNUM.PrintedMultiple, PARNUM.CsvOutput, PARNUM.CsvMultiple,
           PARNUM.GffOutput, PARNUM.TmdOutput, PARNUM.OutputFrom, PARCHR.CsvEntities, PARCHR.GffEntities,
           PARCHR.TmdEntities, status);
    if (status != 0) return;
  }

  if (run.parmonly == 0 && run.check == 0) {
    prepare_case_files(model_name, run, csv_unit, status);
    if (status != 0) return;
    IN0001();
    head_case_csv(status);
    if (status == 0) EXECTN();
    end_case_printed_output(run.print_unit);
    if (status != 0) return;
  }
  if (par_flag != 1) return;

  if (const int io = read_meaningful_line(par_unit, run); io != 0) {
    status = 3;
    report_read_error(io, status);
    return;
  }

  LoopGuard guard("PARAMX");
  for (;;) {
    guard.tick();
    PARNUM.CaseNumber = PARNUM.CaseNumber + 1;
    if (PARNUM.CaseNumber > kMaxCases) {
      status = 4;
      SETERX("Too many parameter cases in a single run@Only 9999 allowed", 3, status, "PARAMX");
      return;
    }

    const std::string_view header = std::string_view(run.held).substr(0, static_cast<std::size_t>(run.held_length));
    if (const std::size_t k = header.find('='); k != std::string_view::npos) {
      run.case_type = header.substr(0, k);
      std::int32_t title_status = 0;
      PARZVL(header.substr(k + 1), GLOC.PARNAM, title_status);
    } else {
      run.case_type = header;
      GLOC.PARNAM = "";
    }
    if (!(run.case_type == "!INITIAL") && !(run.case_type == "!FINAL")) {
      status = 5;
      SETERX("Unrecognised Parameter Case type@" + run.case_type.str(), 3, status, "PARAMX");
      return;
    }

    if (run.check == 0) {
      prepare_case_files(model_name, run, csv_unit, status);
      if (status != 0) return;
    }
    PRPAGE();
    write_banner(run);

    if (run.case_type == "!INITIAL" && run.check == 0) {
      restore_snapshot(com_unit, status);
      IN0001();
    }

    std::int32_t end_flag = 0;
    if (status == 0 || run.check == 1) {
      PRTINF.LineCount = 1;
      for (int w = 4; w <= 6; ++w) EBUFFI[w - 1] = 0;
      // A case that will be solved starts from complete fluid states: a
      // fluid node whose temperature, enthalpy, pressure or source the
      // statements changed is completed from the pair the change defines,
      // where a later statement reads it and after the statements. A checked
      // case completes nothing.
      clear_fluid_state_changes(run.check == 0);
      PARAMC(par_unit, run.print_unit, status, end_flag, run.held, run.held_length);
      if (status == 0 && run.check == 0) complete_changed_fluid_states();
    }
    // A case's own CSV file takes its columns from the state the case's rows
    // start from; it is headed also when the case is not solved.
    if (run.check == 0) {
      std::int32_t header_status = 0;
      head_case_csv(header_status);
      if (status == 0) status = header_status;
      if (status == 0) EXECTN();
      end_case_printed_output(run.print_unit);
    }
    if (end_flag != 0) return;
    if (status != 0 && run.check == 0) return;
  }
}

}  // namespace tna
