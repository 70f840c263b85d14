// The DMPTMD output driver: parses the entity string, finds or adds the
// basename, closes the basename's previous file and creates the next one
// when the time does not increase, stores the TMD request and appends the
// record. A failing HDF5 step is a FATAL ERROR naming the file.
#include "output/tmd_dump.h"

#include <string>

#include "output/tmd_append.h"
#include "output/tmd_create.h"
#include "output/tmd_entity_list.h"
#include "output/tmd_request.h"
#include "output/tmd_slots.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "store/submodel_paths.h"

namespace tna {
namespace {

// Turns each call into one record of the file that belongs to a basename. DMPTMD gathers job data
// and model sizes from the global stores and hands them to DmptmdReal, which parses the entities,
// looks the basename up in a table kept for the run and decides between appending and starting a
// new file. The table index doubles as the file's slot number. For a new file the order is close,
// create, store the request, create the datasets; each record then follows a fresh store of the
// request.
constexpr std::size_t kBasenameLength = 255;
constexpr std::string_view kRoutine = "DmptmdReal";

// The three arrays run in parallel from 1, and only entries up to numbasenames are in use. An
// entry keeps its place for the run, because its index is also the slot of its file; 99 entries
// fit within slots 1 to 100.
struct BasenameTable {
  std::int32_t numbasenames = 0;
  Array1<Text<kBasenameLength>> basenames{kTmdBasenames};
  Array1<std::int32_t> suffixes{kTmdBasenames};
  Array1<double> lasttimes{kTmdBasenames};
};

BasenameTable& table() {
  static BasenameTable t;
  return t;
}

}  // namespace

// Replaces the table alone; files still open in the slots are not closed here.
void dmptmd_reset() { table() = BasenameTable{}; }

void DMPTMD(std::string_view NODESEL, std::string_view ENTS, std::int32_t NSMD, std::string_view BASENAME) {
  // Long runs of arguments share the type int32, so two swapped counts would compile without a
  // word. Check the order against the declaration when changing this call.
  DmptmdReal(NSMD, ENTS, JOBINF.JobDate.view(), JOBINF.JobName.view(), JOBINF.JobTime.view(),
             FLAGS.NumCharUserConstants, FLAGS.NumMassFlowLinks, FLAGS.NumLinearConds, FLAGS.NumFluidicConds,
             FLAGS.NumRadiativeConds, FLAGS.NumVfacConds, FLAGS.NumIntegerUserConstants, FLAGS.NumSubmodels,
             FLAGS.NumFluidNodes, FLAGS.NumThermalNodes, FLAGS.NumRealUserConstants, BASENAME, SPRNOD.all(),
             SPRSIZ.MaxUserEntities, SPRSIZ.NumUserEntityKinds, "DMPTMD", GLOR.TIMEN, SPRSIZ.NumUserCharEntities,
             SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities, NODESEL);
}

void DmptmdReal(std::int32_t NSMD, std::string_view ENTS, std::string_view jobdate, std::string_view jobname,
                std::string_view jobtime, std::int32_t NumCharUserConstants, std::int32_t NumMassFlowLinks,
                std::int32_t NumLinearConds, std::int32_t NumFluidicConds, std::int32_t NumRadiativeConds,
                std::int32_t NumVfacConds, std::int32_t NumIntegerUserConstants, std::int32_t NumSubmodels,
                std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, std::int32_t NumRealUserConstants,
                std::string_view BASENAME, Slice1<Text<18>> SPRNOD_, std::int32_t D1, std::int32_t D2,
                std::string_view caller, double TIMEN, std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL,
                std::string_view NODESEL) {
  BasenameTable& t = table();
  Array1<std::int32_t> nodeflags(entity_node_flag_count(NCHAR, NINT, NREAL)), condflags(6);
  std::int32_t wantnodes = 0, wantconductors = 0, wantconstants = 0;
  GffParseEntityList(ENTS, caller, TextSlice(SPRNOD_), D1, D2, NCHAR, NINT, NREAL, wantnodes, wantconductors,
                     wantconstants, nodeflags.all(), condflags.all());

  Text<kBasenameLength> basename(BASENAME);
  if (basename.blank()) basename = SUBMOD("SUBMODEL", kBasenameLength);
  // The messages' context, made only when one is reported.
  const auto context = [&] {
    return std::string(trim_right(caller)) + " called in " + std::string(trim_right(SUBMOD("ALL")));
  };
  const std::string base(basename.trimmed());

  std::int32_t slot = 0;
  // The scan stops at the first match, and slot 0 means not found, which is free for that use
  // because slots start at 1.
  for (std::int32_t k = 1; k <= t.numbasenames && slot == 0; ++k) {
    if (t.basenames(k).view() == basename.view()) slot = k;
  }
  const bool known = slot != 0;
  bool new_file = true;
  if (!known) {
    // Tested before the table is changed, so a refused basename leaves no trace and those already
    // known go on working.
    if (t.numbasenames >= kTmdBasenames) {
      SETERX("Too many file basenames@Preparing to write TMD file@Maximum number of TMD file basenames is " +
                 std::to_string(kTmdBasenames) + ".<NL>Request denied: " + base + "@" + context(),
             3, 2, kRoutine);
      return;
    }
    slot = ++t.numbasenames;
    t.basenames(slot) = basename;
    t.suffixes(slot) = 1;
  } else {
    // An equal time starts a new file as well: after a record at 10.0, a call at 10.0 or 8.0 opens
    // the next file and one at 12.5 appends. A new basename has no last time yet, so new_file
    // simply stays true for it.
    new_file = t.lasttimes(slot) >= TIMEN;
  }

  // The names are kept whole: a long basename is never cut, so a later file
  // of a basename cannot replace an earlier one.
  const auto file_of = [&](std::int32_t suffix) {
    // The first file has no number: base RUN gives RUN.TMD for suffix 1 and RUN.TMD2 for suffix 2.
    return base + ".TMD" + (suffix > 1 ? std::to_string(suffix) : std::string());
  };
  std::int32_t status = 0;
  std::string file = file_of(t.suffixes(slot));
  // file and status are captured by reference and read when the failure is reported, so each
  // report must come before either of them changes.
  const auto hdf_failure = [&](std::int32_t number, const std::string& what, bool record = false) {
    const std::string why = tmd_failure_reason(file, status, record, "HDF error.");
    const std::string outcome = number == 3 ? std::string() : tmd_failure_outcome(slot, status, record);
    SETERX(what + "@Writing TMD output@" + why + outcome + "@" + context(), 4, number, kRoutine);
  };
  const auto description = [&] { return "Solution number " + std::to_string(t.suffixes(slot)); };
  const auto store_request = [&](const std::string& text) {
    // This call passes the fluidic count before the linear one, the reverse of DmptmdReal's own
    // parameters.
    tmvvariablesupdate(NSMD, condflags.all(), text, slot, caller, jobdate, jobname, jobtime,
                       NumCharUserConstants, NumMassFlowLinks, NumFluidicConds, NumLinearConds, NumRadiativeConds,
                       NumVfacConds, NumIntegerUserConstants, NumSubmodels, NumFluidNodes, NumThermalNodes,
                       nodeflags.all(), NumRealUserConstants, SPRNOD_, D1, D2, TIMEN, NCHAR, NINT, NREAL,
                       wantconductors, wantconstants, wantnodes, NODESEL);
  };
  if (new_file) {
    if (known) {
      // The old file is closed while the slot still holds its ids, since tmdcreatefile resets the
      // slot. A failed close is reported before file takes the next name, so the message names the
      // old file.
      tmdclosefile(slot, status);
      if (status != 0) hdf_failure(3, "Failed to close file " + file);
      file = file_of(++t.suffixes(slot));
    }
    tmdcreatefile(file, slot, status);
    if (status != 0) hdf_failure(4, "Failed to open file " + file);
    // tmdcreatedatasets takes its slot, flags and names from the stored request, so this must come
    // first. The description already carries the raised suffix.
    store_request(description());
    tmdcreatedatasets(status);
    if (status != 0) hdf_failure(5, "Failed to create datasets in " + file);
  }
  // When appending, this is the only store of the call; without it the stored request would still
  // be that of an earlier call, perhaps for another basename.
  store_request(description());
  tmdwritedata(status);
  if (status == kTmdRecordMisfit) {
    // The rows and columns of a file are fixed when it is created.
    SETERX("Record does not fit file " + file +
               "@Writing TMD output@Nodes, entities or conductors differ from those the file was created with;"
               " record not written@" +
               context(),
           3, 7, kRoutine);
    // Leaves before the last time is updated, so the next call is compared with the last record
    // that was written.
    return;
  }
  if (status != 0) hdf_failure(6, "Error writing data to " + file, true);
  t.lasttimes(slot) = TIMEN;
}

}  // namespace tna
