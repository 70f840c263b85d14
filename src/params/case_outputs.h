// The outputs of the parameter cases: PARFIL names a case's files and opens
// its printed-output file (which takes the process's standard output until
// end_case_printed_output closes it as the case ends) and its CSV file,
// PARHDC heads a CSV file, PARWRT writes the running case's GFF records and
// CSV row (PARCSV) from VARIABLES2 or OUTPUTS; PRCCCI, PRCCCR and PRCCCZ
// append one value cell to the open CSV record.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// Builds the case file base name of the case (model name cut to 8, "_PAR",
// the case number in 4 digits, "_" and the title with blanks, "/", "\" and
// control characters turned into "-") and opens the case's printed-output
// file on the print unit (OUTPUT=MULTIPLE) and its CSV file on the CSV unit.
// The one CSV file of all cases (SINGLE) is headed as it is opened; a case's
// own CSV file (MULTIPLE) waits for head_case_csv. status 0, or the status of
// a failed open (reported by SOPSQ) or of PARHDC.
void PARFIL(std::int32_t parmonly, std::string_view model_name, std::int32_t csv_multiple, std::int32_t case_number,
            std::int32_t csv_output, std::string_view csv_entities, TextRef case_base_name, std::string_view parnam,
            std::int32_t printed_multiple, std::int32_t print_unit, std::int32_t csv_unit, std::int32_t& status);

// Closes the case's printed-output file (OUTPUT=MULTIPLE) at the end of the
// case, giving standard output back: what the run prints between the cases
// and after the last one goes to standard output, and each case's file holds
// its case alone. A file whose text did not all reach it ends the run there
// (the print unit's lost-output FATAL ERROR).
void end_case_printed_output(std::int32_t print_unit);

// Heads the case's own CSV file that PARFIL opened, from the state the case's
// rows start from: the driver calls it after the case's snapshot restore,
// INITIAL and statements, before EXECUTION. Its columns stay fixed from here
// on. Nothing to do (status 0) when no file waits; else the status of PARHDC.
void head_case_csv(std::int32_t& status);

// Writes the title line, an empty line and the header line of the CSV file
// on unit, and keeps the nodes and conductors of the columns of the node and
// conductor items for the rows of the same list. status 0, or (FAILURE from
// "PARHDC") 1 a list not in brackets, 2 a failed write of the fixed header
// cells, 3 an item whose heading writer failed (the header stops there).
void PARHDC(std::string_view entities, std::int32_t current, std::int32_t unit, std::int32_t& status);

// The output call of an operation block, "VARIABLES2" or "OUTPUTS": acts
// only for the block the OUTPUT_FROM option names. A CSV row whose start
// cannot be written ends the run through FAILUR.
void PARWRT(std::string_view block);

// Writes one row: case number, PARNAM, TIMEN (U when it is undefined, as in
// the value cells), then the value cells of every item. The node and
// conductor items write the entities their columns were given when PARHDC
// last headed the same list (a row of another list selects them anew).
// status 0 (also when an item fails: the row ends there), or (FAILURE from
// "PARCSV") 1 a list not in brackets, 2 a failed write of the row start.
void PARCSV(std::string_view entities, std::int32_t case_number, std::int32_t current, std::int32_t unit,
            std::int32_t& status);

// The generic value cells, appended to the open record: "," and the integer
// in 10 columns, "," and the real as 1PE13.6, ",U" for a value holding the
// undefined marker, or "," and the text without trailing blanks in double
// quotes (cut to fit 256 characters). status is written only on failure
// (:= 1, reported under the writer's name), so the caller sets it to 0.
void PRCCCI(std::int32_t value, std::int32_t unit, std::int32_t& status);
void PRCCCR(double value, std::int32_t unit, std::int32_t& status);
void PRCCCZ(std::string_view text, std::int32_t unit, std::int32_t& status);

// Forgets the columns PARHDC kept (the state of a new process).
void csv_columns_reset();

// The message of a failed CSV write: "Error writing to csv file@I/O error
// code", the I/O status in 10 columns, " returned" and, with causes, the
// sentence on its possible causes.
std::string csv_write_error_text(int io, bool causes);

}  // namespace tna
