// The parameter-case driver: the base case "ORIGINAL", then the cases of the
// .PAR file one by one, with the records PARNUM and PARCHR that the case
// outputs read. Including this header installs PARAMX as the driver start-up
// hands over to.
#pragma once

#include <cstdint>
#include <string_view>

#include "params/case_outputs.h"
#include "platform/text.h"
#include "run/startup.h"

namespace tna {

// The numbers of the parameter-case run, seven 32-bit words.
struct PARNUM_t {
  std::int32_t CsvMultiple = 0;      // 1: one CSV file per case
  std::int32_t CaseNumber = 0;       // 0 in the base case, then 1, 2, ... in file order
  std::int32_t CsvOutput = 0;        // 1: CSV_ENTITIES given
  std::int32_t GffOutput = 0;        // 1: GFF_ENTITIES given
  std::int32_t OutputFrom = 0;       // 1: OUTPUT_FROM=VARIABLES2, 0: OUTPUTS
  std::int32_t PrintedMultiple = 0;  // 1: OUTPUT=MULTIPLE, a printed-output file per case
  std::int32_t TmdOutput = 0;        // 1: TMD_ENTITIES given
};

// The texts of the parameter-case run, 818 characters.
struct PARCHR_t {
  Text<256> CsvEntities;  // the CSV_ENTITIES list with its brackets
  Text<50> CaseBaseName;  // the name the files of the running case are built from
  Text<256> GffEntities;  // the GFF_ENTITIES text between its quotes
  Text<256> TmdEntities;  // the TMD_ENTITIES text between its quotes
};
static_assert(sizeof(PARCHR_t) == 818);

inline PARNUM_t PARNUM;
inline PARCHR_t PARCHR;

// Runs the base case (unless PARMONLY or CHECK) and, with par_flag 1, every
// case of the .PAR file open on par_unit; com_unit holds the state snapshot.
// status 0, or the failure that ended the run of cases (already reported).
void PARAMX(std::int32_t par_flag, std::string_view model_name, std::int32_t& status, std::int32_t com_unit,
            std::int32_t par_unit, std::int32_t csv_unit);

inline const bool param_driver_installed = (set_case_driver(&PARAMX), true);

}  // namespace tna
