// Start-up and close of a run: MAINA (allocation, set-up, the parameter-case
// driver), the two ends SUCCES and FAILUR with the close sequence PROGCL, the
// kill-file test CHKTRM (a stop signal counts as the kill file), the run
// lock that keeps a second run of the model out of the folder, and the job
// and bookkeeping records. The print state PRTINF is the store's
// (store/print_state.h); SLDINB sets it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "store/print_state.h"

namespace tna {

struct JOBINF_t {
  Text<17> JobDate;
  Text<8> JobTime;
  Text<24> JobName;
};
static_assert(sizeof(JOBINF_t) == 49);

inline JOBINF_t JOBINF;
inline std::int32_t EBUFFI[106] = {};  // words 1..106 at [0..105]
inline Text<6> EBUFFC[106];
inline std::int32_t PPLLOT[262] = {};

// Takes the run lock on <stem>.lock first: when another run holds it, says
// so on the error output and ends the process with exit code 1 before any
// file is opened. Then installs the stop-signal handlers.
void MAINA(std::string_view model_name);

// The parameter-case driver MAINA hands over to after set-up: the .PAR flag,
// the model name, the status out and the units of the .COM, .PAR and
// parameter-case CSV files. The parameter-case area installs it before MAINA
// runs; without one MAINA stops the run as an unrecoverable error.
using CaseDriver = void (*)(std::int32_t par_flag, std::string_view model_name, std::int32_t& status,
                            std::int32_t com_unit, std::int32_t par_unit, std::int32_t csv_unit);
void set_case_driver(CaseDriver driver);
// The closer of the HDF5 result files the output area keeps open: closes
// each one and returns false when one could not be closed (its data could not
// be written, a full disk). The output area installs it.
using ResultFilesCloser = bool (*)();
void set_result_files_closer(ResultFilesCloser closer);
// The ACD solution manager (boundary/acd_solution.h): set-up opens it on the
// model name and makes its static load once the run files are open; the
// close sequence closes it. The boundary area installs it; without one
// set-up stops the run as an unrecoverable error, and the close sequence
// has none to close.
struct AcdSolutionEntries {
  void (*open)(std::string_view model_name) = nullptr;
  void (*staticload)() = nullptr;
  void (*close)() = nullptr;
};
void set_acd_solution_entries(const AcdSolutionEntries& entries);
// Start-up steps 2 to 4: the ACD file's array values added to the user-array
// counts, then every global model array allocated from the model sizes.
void allocate_global_arrays(std::string_view model_name);
void LSETUP(std::int32_t& par_flag, std::int32_t ebuffi2, std::string_view model_name, std::int32_t len_ppllot,
            std::int32_t len_prtinf, std::int32_t len_ebuff, std::int32_t ebuffi3, std::int32_t com_unit,
            std::int32_t dmp_unit, std::int32_t ebuffi1, std::int32_t par_unit, std::int32_t mdb_unit,
            std::int32_t tra_unit, std::int32_t print_unit, std::int32_t& status);
void SLDINA(std::string_view model_name);
void SLDINB(std::int32_t ebuffi2, std::int32_t len_ppllot, std::int32_t len_prtinf, std::int32_t len_ebuff,
            std::int32_t ebuffi3, std::int32_t dmp_unit, std::int32_t ebuffi1, std::int32_t print_unit);
// The two ends, both through the close sequence. SUCCES: exit code 1 after a
// set-up failure, else 2 when FAILURE messages were reported, else 0. FAILUR:
// exit code 1. Each writes the FAILURE count to the error output first when
// it is not 0.
[[noreturn]] void SUCCES();
[[noreturn]] void FAILUR();
// The line "<n> FAILURE message(s) reported in this run" on the error output;
// nothing when there were none.
void report_failure_count();
void PROGCL();
void LFIN(std::int32_t first, std::int32_t second, std::int32_t third);
// Ends the run through FAILUR when a stop signal came or when <stem>.kill
// exists, after a line naming the signal or the file on the error output.
void CHKTRM();

// The text MAINA prints for a non-zero set-up status, one line per element.
void print_setup_failure(std::int32_t status);

}  // namespace tna
