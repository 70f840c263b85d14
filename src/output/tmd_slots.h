// The TMD writer's file slots: for each of the 100 slots the open file, its
// two groups, the record datasets a record is appended to (identifiers -1
// when absent) and the row and column counts fixed when the file was created.
// Slots are kept for the whole run; tmdclosefile frees one.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "run/startup.h"

namespace tna {

inline constexpr std::int32_t kTmdSlots = 100;

struct TmdSlot {
  hid_t fileid = -1;
  hid_t analysisset1id = -1, datagroup1id = -1;
  hid_t timesdatasetid = -1;
  hid_t thermalnodesrealdatasetid = -1, thermalnodesstringdatasetid = -1, thermalnodesintegerdatasetid = -1;
  hid_t fluidnodesrealdatasetid = -1, fluidnodesstringdatasetid = -1, fluidnodesintegerdatasetid = -1;
  hid_t gl_datasetid = -1, gr_datasetid = -1, gf_datasetid = -1, gv_datasetid = -1, m_datasetid = -1,
        gp_datasetid = -1;
  std::int32_t numselectedthermalnodes = 0, numselectedfluidnodes = 0;
  std::int32_t numrealthermalattributes = 0, numstringthermalattributes = 0, numintegerthermalattributes = 0;
  std::int32_t numrealfluidattributes = 0, numstringfluidattributes = 0, numintegerfluidattributes = 0;
  std::int32_t countgl = 0, countgr = 0, countgf = 0, countgv = 0, countm_gp = 0;
  // What the file's lists were created with, which every record appended to
  // it must hold again row for row and column for column: the internal
  // index of each row of the thermal (0) and the fluid (1) node list; the
  // entity codes of each kind's real, string and integer columns (in the
  // order of TmdList); and for each conductor list (1 GL ... 5 mass-flow
  // links, at list - 1) the walking node, the other end and the conductor
  // number as stored, three words a row.
  std::vector<std::int32_t> listed_nodes[2];
  std::vector<std::int32_t> listed_columns[2][3];
  std::vector<std::int32_t> listed_conductors[5];
  // The file's name, once the file is created.
  std::string name;
  // The file the name reached when it was created (through a link, the file
  // it points to): what a discard removes.
  std::string written;
  // Set when the last create of the slot's file failed and what the library
  // had begun of it was removed.
  bool removed = false;

  // The conductor record dataset of a type flag (1 GL ... 6 GP).
  hid_t& conductor_dataset(std::int32_t kind);
  // The row count of a conductor list (1 GL, 2 GR, 3 GF, 4 GV, 5 mass-flow
  // links, which M and GP share).
  std::int32_t& conductor_count(std::int32_t list);
};

// Slot s, 1 to 100 (bounds-checked in the checked build).
TmdSlot& tmd_slot(std::int32_t s);
inline bool tmd_slot_valid(std::int32_t s) { return s >= 1 && s <= kTmdSlots; }

// Closes the file of a slot with every group and dataset the slot keeps;
// status := that of the file close, untouched when the slot has no open file.
// The slot's identifiers go back to -1 and its row counts to 0 (column-list
// lengths stay until next set).
void tmdclosefile(std::int32_t slot, std::int32_t& status);

// Removes the file of a slot whose creation or record failed part way, or
// failed in a way that tells nothing of what reached the disk: the metadata
// on disk may claim data that never got there, so that it would open with
// wrong values. The slot's objects stay open (the library cannot close such
// a file); what it writes later goes to the removed file. True when the
// slot's file was removed.
bool tmd_discard_file(std::int32_t slot);

// Why a step on the TMD file FILE failed with status, as one part of its
// message: for a record that does not fit the file (kTmdRecordMisfit), that
// its nodes, entities or conductors differ; what is in the file's place
// when that was refused (file_refusal_text); the system's error, for a
// record the disk had no room for (tmdwritedata's status) or one the
// library met (its error stack, hdf5_failure_errno); else hdf_text, for a
// failure within the library.
std::string tmd_failure_reason(std::string_view file, std::int32_t status, bool record, std::string_view hdf_text);

// The last part of the message of a failed create (record false) or record
// of a slot's file: what the failure leaves. A record the disk had no room
// for (tmdwritedata's system error), or that does not fit the file, was not
// written, and the file keeps the records before it; any other failure after the file was created removes
// the file (tmd_discard_file), as does a create that failed once the
// library had begun the file. Empty when no file was left to remove.
std::string tmd_failure_outcome(std::int32_t slot, std::int32_t status, bool record);

// Closes the file of every slot, at the end of a run however it ends; false
// when a file could not be closed.
bool tmd_close_all_files();
inline const bool tmd_files_closer_installed = (set_result_files_closer(&tmd_close_all_files), true);

}  // namespace tna
