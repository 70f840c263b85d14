// The whole-run-time reset: each area's state back to its start-up value.
#include "params/runtime_reset.h"

#include <hdf5.h>

#include "boundary/acd_solution.h"
#include "boundary/heaters.h"
#include "output/gff_writer.h"
#include "output/tmd_conductor_lists.h"
#include "output/tmd_dump.h"
#include "output/tmd_load.h"
#include "output/tmd_parameter_case.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "params/case_outputs.h"
#include "params/fluid_state_changes.h"
#include "params/param_driver.h"
#include "platform/clock.h"
#include "platform/hdf5_handles.h"
#include "platform/run_lock.h"
#include "platform/stop_signals.h"
#include "platform/units.h"
#include "run/acd_arrays.h"
#include "run/progress_monitor.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "store/model_sizes.h"

namespace tna {

void reset_runtime_state() {
  // HDF5 first: the files are closed through their own routines where they
  // still know their objects, then whatever an interrupted routine left open
  // goes with the library.
  acda_close();
  acds_close();
  tmdl_close();
  const bool closed = tmd_close_all_files();
  for (std::int32_t s = 1; s <= kTmdSlots; ++s) tmd_slot(s) = TmdSlot{};
  // A file whose data could not be written cannot be closed with the library
  // (its close would crash); it stays open to the end of the process.
  // Otherwise what an interrupted routine left open is closed one by one and
  // the library stays up (the library itself goes only if something would
  // not close).
  if (closed && hdf5_holds_objects()) {
    hdf5_close_objects();
    if (hdf5_holds_objects()) H5close();
  }
  tmdl = TmdlState{};
  tmv = TmvThermalModelVariables_t{};
  tmdlists = TmdConductorLists_t{};
  gff_file_state = GffFileState{};
  dmptmd_reset();
  partmd_reset();
  heater_list().clear();

  FLAGS = FLAGS_t{};
  SPRSIZ = SPRSIZ_t{};
  SPRNOD.deallocate();
  GLOR = GLOR_t{};
  GLOI = GLOI_t{};
  GLOC = GLOC_t{};
  LOCI.deallocate();
  LOCR.deallocate();
  JOBINF = JOBINF_t{};
  PARNUM = PARNUM_t{};
  PARCHR = PARCHR_t{};
  csv_columns_reset();
  clear_fluid_state_changes(false);
  PRTINF = PRTINF_t{};
  gar_deallocate_all();
  units_reset();
  clock_fix(std::nullopt);
  message_counters_reset();
  prm_reset();
  stop_signals_reset();
  run_lock_release();
}

}  // namespace tna
