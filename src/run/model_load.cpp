// The model data-base load. For now: the file must exist and open; the
// control-constant names and text defaults are set and the page length taken
// from LENGTH. The lists themselves are not read yet.
#include "run/model_load.h"

#include "platform/units.h"
#include "run/mdb_reader.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/run_files.h"

namespace tna {

void SCOMLD(std::int32_t unit, std::int32_t& status) {
  status = 0;
  std::int32_t exists = 0, found_status = 0, open_status = 0;
  SMODCH(gfl_getmodelname(), exists, found_status);
  if (exists == 1) SOPEXT(gfl_getmodelname(), unit, open_status);
  if (exists != 1 || open_status != 0) {
    status = 1;
    PRTINF.PageLength = GLOI.LENGTH;
    return;
  }
  std::int32_t cc_status = 0;
  SCNTRL(FLAGS.NumCCGlobalChar, FLAGS.NumCCGlobalInt, FLAGS.NumCCGlobalReal, FLAGS.NumCCLocalChar,
         FLAGS.NumCCLocalInt, FLAGS.NumCCLocalReal, gar_controlconstnames, cc_status, 18);
  if (cc_status != 0) {
    status = 2;
    std::int32_t close_status = 0;
    SCLFIL("KEEP", unit, close_status);
    SETERX("Different Varnok version for MDB file and solution@Repreprocess input file to produce consistent  MDB "
           "file",
           4, 4, "SCOMLD");
    return;
  }
  SLDINC();
  LOCI.allocate(static_cast<std::int64_t>(FLAGS.NumCCLocalInt) * (FLAGS.NumSubmodels > 0 ? FLAGS.NumSubmodels : 0));
  PPLLOT[0] = 0;
  std::int32_t close_status = 0;
  SCLFIL("KEEP", unit, close_status);
  PRTINF.PageLength = GLOI.LENGTH;
}

}  // namespace tna
