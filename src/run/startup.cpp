// The run's entry after the model program has set the model sizes, and its two
// ends. A set-up failure prints its fixed text and ends the run with exit
// code 1 through the full close sequence; a run that reaches its end after
// FAILURE messages ends with exit code 2.
#include "run/startup.h"

#include <hdf5.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/hdf5_handles.h"
#include "platform/process.h"
#include "platform/run_lock.h"
#include "platform/stop_signals.h"
#include "platform/units.h"
#include "run/acd_arrays.h"
#include "run/model_load.h"
#include "run/progress_monitor.h"
#include "run/state_snapshot.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/run_files.h"

namespace tna {

namespace {
// Set when MAINA reaches the end of a run without a set-up failure.
bool setup_failed = false;
CaseDriver case_driver = nullptr;
ResultFilesCloser result_files_closer = nullptr;
constinit AcdSolutionEntries acd_solution{};

// Closes the result files, then the HDF5 library. The library cannot be
// closed while it holds a file whose data it could not write: its close
// would crash. Such a file is left to the end of the process, at which the
// library does not close itself (start-up asks it not to). A library that
// holds nothing stays up.
void close_hdf5() {
  const bool clean = result_files_closer == nullptr || result_files_closer();
  if (clean && hdf5_holds_objects()) H5close();
}

// Printed or written text that did not reach its file ends the run as a
// FATAL ERROR naming the file. A print unit connected to a case's file is
// given back to standard output first, so that the message itself is seen;
// when standard output is the file that fails, the unit table has already
// said so on standard error. Failures met while this one ends the run are not
// reported again.
void report_lost_output(int unit, const std::string& name, int io) {
  static bool reporting = false;
  if (reporting) return;
  reporting = true;
  struct Reset {
    ~Reset() { reporting = false; }  // tests that catch the end of the process go on
  } reset;
  const std::string shown = name == "stdout" ? std::string("standard output") : name;
  const std::string problem = "Output lost: cannot write to " + shown;
  const std::string action = "Ending the run";
  const std::string info = io_error_text(io);
  if (unit == kStdoutUnit && name != "stdout") unit_close(kStdoutUnit);
  SETERX(problem + "@" + action + "@" + info, 4, 1, "OUTFIL");
}

// The run files' stem: the model name's first 8 characters without trailing
// blanks.
std::string stem_of(std::string_view model_name) {
  return std::string(trim_right(model_name.substr(0, std::min<std::size_t>(8, model_name.size()))));
}

// The close of a consistency stop, after its text: the HDF5 result files,
// then the FAILURE count.
void close_after_consistency_stop() {
  close_hdf5();
  report_failure_count();
}

// The ends the store's message reporters and consistency stops reach,
// installed with the program's static initialisation: the first message of a
// model program and those of tests that never run MAINA alike end the run
// through FAILUR, a consistency stop through the close above.
[[maybe_unused]] const bool run_ends_installed =
    (set_fatal_end(FAILUR), set_consistency_stop_close(close_after_consistency_stop), true);
}  // namespace

void print_setup_failure(std::int32_t status) {
  const int u = kStdoutUnit;
  if (status == 1) {
    unit_write_line(u, "");
    unit_write_line(u, " *** PROGRAM FAILS TO FIND OR LOAD FROM DATABASE ***");
    unit_write_line(u, "       *** CONTACT VARNOK CENTRAL SUPPORT ***");
    unit_write_line(u, "");
    unit_write_line(u, "");
    return;
  }
  const char* text = " *** FAILURE IN VARNOK GENERATED PROGRAM ***";
  switch (status) {
    case 2: text = " *** PROGRAM FAILS TO FIND PARAMETERS FILE ***"; break;
    case 3: text = " *** PROGRAM FAILS TO OPEN SCRATCH FILE ***"; break;
    case 4: text = " *** PROGRAM FAILS IN USING SCRATCH FILE ***"; break;
    case 5: text = " *** PROGRAM FAILS IN READING PARAMETERS FILE ***"; break;
    case 6: text = " *** PROGRAM FAILS TO RESTORE OR CHANGE COMMONS ***"; break;
    default: break;
  }
  unit_write_line(u, "");
  unit_write_line(u, "");
  unit_write_line(u, text);
  unit_write_line(u, "");
  unit_write_line(u, "");
}

void set_case_driver(CaseDriver driver) { case_driver = driver; }

void set_result_files_closer(ResultFilesCloser closer) { result_files_closer = closer; }

void set_acd_solution_entries(const AcdSolutionEntries& entries) { acd_solution = entries; }

void MAINA(std::string_view model_name) {
  setup_failed = false;
  standard_streams_fill();
  const std::string name = padded(model_name, 24);
  // A second run of the model in this folder would overwrite and delete the
  // first one's files: it ends before opening any of them.
  // A lock that cannot be had at all leaves the run unguarded, as it would be
  // without the lock: it goes on, and says so.
  const std::string lock = stem_of(name) + ".lock";
  std::string lock_reason;
  switch (run_lock_take(lock, lock_reason)) {
    case RunLock::Held: break;
    case RunLock::InUse:
      std::fprintf(stderr,
                   "The files of model %s are in use by another run in this folder (it holds %s): this run ends "
                   "without touching them\n",
                   stem_of(name).c_str(), lock.c_str());
      std::fflush(stderr);
      EEXIT(1);
    case RunLock::Unavailable:
      std::fprintf(stderr,
                   "WARNING: cannot lock %s (%s): this run is not protected against a second run of model %s in "
                   "this folder\n",
                   lock.c_str(), lock_reason.c_str(), stem_of(name).c_str());
      std::fflush(stderr);
      break;
  }
  stop_signals_install();
  set_output_failure_hook(report_lost_output);
  H5dont_atexit();
  hdf5_start();

  allocate_global_arrays(name);

  std::int32_t par_flag = 0, status = 0;
  LSETUP(par_flag, 3, name, 262, 6, 106, 4, 2, 4, 6, 3, 10, 13, 6, status);
  if (status != 0) {
    print_setup_failure(status);
    setup_failed = true;
    return;
  }
  gar_free_nodepairs();

  if (case_driver == nullptr) ERROR("MAINA");
  std::int32_t par_status = 0;
  case_driver(par_flag, name, par_status, 2, 3, 11);
  if (par_status != 0) {
    print_setup_failure(5);
    setup_failed = true;
  }
}

void allocate_global_arrays(std::string_view model_name) {
  // Room for the ACD file's arrays in the user-array stores.
  acda_open(model_name);
  std::int32_t n_int = 0, n_real = 0;
  acda_getnumberofarrayvalues(n_int, n_real);
  acda_close();
  gfl_setnumintegerarrayelements(gfl_getnumintegerarrayelements() + n_int);
  gfl_setnumrealarrayelements(gfl_getnumrealarrayelements() + n_real);
  gar_allocate(gar_sizes_from_model_sizes());
}

void SLDINA(std::string_view model_name) {
  JOBINF.JobDate = ZDAYDT();
  JOBINF.JobTime = ZDAYTM();
  JOBINF.JobName = model_name;
}

void SLDINB(std::int32_t ebuffi2, std::int32_t len_ppllot, std::int32_t len_prtinf, std::int32_t len_ebuff,
            std::int32_t ebuffi3, std::int32_t dmp_unit, std::int32_t ebuffi1, std::int32_t print_unit) {
  for (int i = 1; i <= len_prtinf && i <= PRTINF_t::kWords; ++i) PRTINF.word(i) = 0;
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = print_unit;
  PRTINF.PageNumber = 1;
  for (int i = 0; i < len_ebuff && i < 106; ++i) {
    EBUFFI[i] = 0;
    EBUFFC[i] = "";
  }
  EBUFFI[0] = ebuffi1;
  EBUFFI[1] = ebuffi2;
  EBUFFI[2] = ebuffi3;
  for (int i = 0; i < len_ppllot && i < 262; ++i) PPLLOT[i] = 0;
  PPLLOT[1] = dmp_unit;
}

void LSETUP(std::int32_t& par_flag, std::int32_t ebuffi2, std::string_view model_name, std::int32_t len_ppllot,
            std::int32_t len_prtinf, std::int32_t len_ebuff, std::int32_t ebuffi3, std::int32_t com_unit,
            std::int32_t dmp_unit, std::int32_t ebuffi1, std::int32_t par_unit, std::int32_t mdb_unit,
            std::int32_t tra_unit, std::int32_t print_unit, std::int32_t& status) {
  status = 0;
  par_flag = 0;
  SLDINA(model_name);
  SLDINB(ebuffi2, len_ppllot, len_prtinf, len_ebuff, ebuffi3, dmp_unit, ebuffi1, print_unit);

  std::int32_t load_status = 0;
  SCOMLD(mdb_unit, load_status);
  if (load_status != 0) {
    status = 1;
    return;
  }

  Array1<Text<40>> files(22);
  std::int32_t name_status = 0;
  SFLNAM(model_name, 22, files, name_status);
  if (name_status != 0) {
    // No run-file names can be built from this model name: stop set-up here
    // rather than open a file of an undefined name.
    status = name_status;
    return;
  }

  SOPSQ(files(10).view(), "UNFORMATTED", "UNKNOWN", dmp_unit, status);
  if (status == 0) status = unit_rewind(dmp_unit);
  if (status == 0) prm_open(files(20).view());
  // The trace starts empty: a trace of an earlier run must not pass for
  // this one's.
  if (status == 0) SOPSQ(files(22).view(), "FORMATTED", "REPLACE", tra_unit, status);
  if (status != 0) return;

  if (acd_solution.open == nullptr || acd_solution.staticload == nullptr) ERROR("LSETUP");
  acd_solution.open(trim_right(model_name));
  acd_solution.staticload();

  const std::string_view par_name = files(12).view();
  bool exists = false;
  std::int32_t test_status = 0;
  SFLXST(&par_name, 1, exists, test_status);
  if (test_status != 0 || !exists) {
    par_flag = 0;
    status = test_status;
    return;
  }
  par_flag = 1;
  std::int32_t open_status = 0;
  SOPSQ(files(12).view(), "FORMATTED", "OLD", par_unit, open_status);
  // The snapshot is read back before !INITIAL cases: a device in its place
  // would give back nothing of it.
  SOPSQ(files(13).view(), "UNFORMATTED", "UNKNOWN", com_unit, open_status, /*read_back=*/true);
  std::int32_t dump_status = 0;
  DMPCOM(com_unit, dump_status);
  if (dump_status > 0 && dump_status < kIoShortRecord) {
    // The disk refused the snapshot (full, or past the file-size limit): lost
    // output, told now rather than when the first case restores it. The
    // snapshot is deleted first; its close, which would meet the same refusal
    // for what is still buffered, says nothing more.
    const std::string snapshot = unit_file_name(com_unit);
    unit_close(com_unit, "DELETE");
    report_lost_output(com_unit, snapshot, dump_status);
  }
  if (dump_status != 0) status = 4;
}

void LFIN(std::int32_t first, std::int32_t second, std::int32_t third) {
  std::int32_t status = 0;
  if (unit_is_open(first)) SCLFIL("DELETE", first, status);
  if (unit_is_open(third)) SCLFIL("KEEP", third, status);
  if (unit_is_open(second)) SCLFIL("DELETE", second, status);
}

void PROGCL() {
  LFIN(4, 2, 3);
  prm_close();
  if (acd_solution.close != nullptr) acd_solution.close();
  close_hdf5();
}

void report_failure_count() {
  const std::int64_t n = failure_count();
  if (n == 0) return;
  std::fprintf(stderr, "%lld FAILURE message%s reported in this run\n", static_cast<long long>(n),
               n == 1 ? "" : "s");
  std::fflush(stderr);
}

void SUCCES() {
  // Output still buffered must reach its files before the run can count as
  // ended; a failure ends it through FAILUR instead.
  units_flush_all();
  PROGCL();
  report_failure_count();
  // A run whose set-up failed did not reach its end; one that reached it
  // after FAILURE messages says so to the script that started it.
  EEXIT(setup_failed ? 1 : failure_count() > 0 ? 2 : 0);
}

void FAILUR() {
  // Messages held by a step that the stop cut short print before the close.
  print_held_messages();
  PROGCL();
  report_failure_count();
  EEXIT(1);
}

void CHKTRM() {
  // A stop signal counts as the kill file; either stop says why on the error
  // output, since a kill file left from an earlier run would otherwise end
  // every run at once without a word.
  std::string stopped_by;
  if (const int signal = stop_signal_received(); signal != 0) {
    stopped_by = stop_signal_name(signal);
  } else {
    const std::string kill_file = stem_of(gfl_gettruncatedmodelname()) + ".kill";
    bool exists = false;
    file_exists(kill_file, exists);
    if (exists) stopped_by = "the kill file " + kill_file;
  }
  if (stopped_by.empty()) return;
  std::fprintf(stderr, "Run stopped by %s\n", stopped_by.c_str());
  std::fflush(stderr);
  FAILUR();
}

}  // namespace tna
