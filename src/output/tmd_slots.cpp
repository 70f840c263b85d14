// The 100 TMD file slots and the closing of a slot's file. The groups and
// record datasets are closed before the file, so the file is complete when
// its close returns.
#include "output/tmd_slots.h"

#include "output/tmd_append.h"
#include "platform/hdf5_handles.h"
#include "platform/hdf5_room.h"
#include "platform/units.h"

namespace tna {
namespace {

// Keeps the table of open TMD files and takes a slot through closing, discarding and failure
// reporting. The table is built on first use and shared by all the functions here, which reach it
// through tmd_slot. A failure is explained by tmd_failure_reason first and tmd_failure_outcome
// second, since the latter may delete the file. At the end of a run tmd_close_all_files passes
// over every slot.
Array1<TmdSlot>& slots() {
  static Array1<TmdSlot> table(kTmdSlots);
  return table;
}

// Resetting the identifier makes a repeated call harmless, and an object that was never opened is
// skipped. The result of the close is dropped.
void close_object(hid_t& id, herr_t (*close)(hid_t)) {
  if (id >= 0) close(id);
  id = -1;
}

}  // namespace

TmdSlot& tmd_slot(std::int32_t s) { return slots()(s); }

// Returns a reference to the slot's own field, so tmdclosefile can reset it through close_object.
// The kind must be 1 to 6, as the index is not checked.
hid_t& TmdSlot::conductor_dataset(std::int32_t kind) {
  hid_t* ids[] = {&gl_datasetid, &gr_datasetid, &gf_datasetid, &gv_datasetid, &m_datasetid, &gp_datasetid};
  return *ids[kind - 1];
}

std::int32_t& TmdSlot::conductor_count(std::int32_t list) {
  std::int32_t* counts[] = {&countgl, &countgr, &countgf, &countgv, &countm_gp};
  return *counts[list - 1];
}

void tmdclosefile(std::int32_t slot, std::int32_t& status) {
  if (!tmd_slot_valid(slot)) return;
  TmdSlot& s = tmd_slot(slot);
  // An empty slot leaves status as the caller set it, so callers start it at 0.
  if (s.fileid == -1) return;
  for (hid_t* d : {&s.timesdatasetid, &s.thermalnodesrealdatasetid, &s.thermalnodesstringdatasetid,
                   &s.thermalnodesintegerdatasetid, &s.fluidnodesrealdatasetid, &s.fluidnodesstringdatasetid,
                   &s.fluidnodesintegerdatasetid}) {
    close_object(*d, H5Dclose);
  }
  for (std::int32_t k = 1; k <= 6; ++k) close_object(s.conductor_dataset(k), H5Dclose);
  close_object(s.datagroup1id, H5Gclose);
  close_object(s.analysisset1id, H5Gclose);
  // Nothing reserved for a record stays with the file, whatever stopped it.
  hdf5_release_room(s.fileid);
  status = hdf5_status(H5Fclose(s.fileid));
  // The slot is freed even when the file close failed, so a later call does not try again.
  s.fileid = -1;
  s.numselectedthermalnodes = s.numselectedfluidnodes = 0;
  for (std::int32_t k = 1; k <= 5; ++k) s.conductor_count(k) = 0;
  for (auto& nodes : s.listed_nodes) nodes = {};
  for (auto& lists : s.listed_columns) {
    for (auto& codes : lists) codes = {};
  }
  for (auto& rows : s.listed_conductors) rows = {};
}

bool tmd_discard_file(std::int32_t slot) {
  if (!tmd_slot_valid(slot)) return false;
  const TmdSlot& s = tmd_slot(slot);
  // The tests run left to right, so removal is tried only for an open file whose written name is
  // known.
  return s.fileid >= 0 && !s.written.empty() && file_remove(s.written) == 0;
}

std::string tmd_failure_reason(std::string_view file, std::int32_t status, bool record, std::string_view hdf_text) {
  if (record && status == kTmdRecordMisfit) {
    return "Nodes, entities or conductors differ from those the file was created with";
  }
  if (std::string refused = file_refusal_text(file, status, FileUse::Write); !refused.empty()) return refused;
  // Here the status is itself the system error number; in the next test that number comes from the
  // HDF5 error stack instead.
  if (record && tmd_no_room(status)) return io_error_text(status);
  if (const int io = hdf5_failure_errno(); status < 0 && io != 0) return io_error_text(io);
  return std::string(hdf_text);
}

std::string tmd_failure_outcome(std::int32_t slot, std::int32_t status, bool record) {
  if (record && (tmd_no_room(status) || status == kTmdRecordMisfit)) {
    return "<NL>The file keeps the records written before this one";
  }
  // This test does the deleting. The removed flag covers a create that failed after its file had
  // already been taken away.
  if (tmd_discard_file(slot) || (tmd_slot_valid(slot) && tmd_slot(slot).removed)) {
    return "<NL>The file is unusable and has been deleted";
  }
  return {};
}

bool tmd_close_all_files() {
  bool clean = true;
  for (std::int32_t slot = 1; slot <= kTmdSlots; ++slot) {
    // Fresh for each slot, so one failure is not counted again for an empty slot, and the loop
    // goes on to close the rest.
    std::int32_t status = 0;
    tmdclosefile(slot, status);
    if (status != 0) clean = false;
  }
  return clean;
}

}  // namespace tna
