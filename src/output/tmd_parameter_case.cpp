// The parameter-case TMD writer: a record continues the case's file, or a new
// case or a time that does not increase closes it and creates the next in
// slot 100; the request covers every node. A failing HDF5 step is a FATAL
// ERROR naming the file and the case.
#include "output/tmd_parameter_case.h"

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
#include "store/text_services.h"

namespace tna {
namespace {

// Writes parameter-case results, one record per call, to the file held in slot 100. PARTMD gathers
// the process-wide values and hands them to ParTmdBase, which compares the case number and time
// with the remembered CaseFileState to choose between appending and starting a file. A start
// closes the old file, creates the new one, stores the request and creates the datasets. Both
// paths then store the request and write the record, and the remembered time and case number are
// updated after that.
constexpr std::string_view kRoutine = "ParTmdBase";

struct CaseFileState {
  std::int32_t parnumold = -1;  // -1: no file yet
  double lasttime = -1.0e20;
  Text<255> filename;
  std::int32_t suffix = 0;  // 1: the file without a number
};

CaseFileState& state() {
  static CaseFileState s;
  return s;
}

}  // namespace

// Puts the remembered values back to their defaults and does not touch slot 100 itself.
void partmd_reset() { state() = CaseFileState{}; }

void PARTMD(std::string_view ENTS, std::string_view BASENAME, std::int32_t NCASE) {
  // The counts share one integer type, so a swapped pair would still compile; in this list linear
  // conductors come before fluidic ones.
  ParTmdBase(ENTS, BASENAME, NCASE, GLOC.PARNAM.view(), GLOR.TIMEN, JOBINF.JobDate.view(), JOBINF.JobTime.view(),
             JOBINF.JobName.view(), "ParTmd", FLAGS.NumCharUserConstants, FLAGS.NumMassFlowLinks,
             FLAGS.NumLinearConds, FLAGS.NumFluidicConds, FLAGS.NumRadiativeConds, FLAGS.NumVfacConds,
             FLAGS.NumIntegerUserConstants, FLAGS.NumSubmodels, FLAGS.NumFluidNodes, FLAGS.NumThermalNodes,
             FLAGS.NumRealUserConstants, SPRNOD.all(), SPRSIZ.MaxUserEntities, SPRSIZ.NumUserEntityKinds,
             SPRSIZ.NumUserCharEntities, SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities);
}

void ParTmdBase(std::string_view ENTS, std::string_view BASENAME, std::int32_t NCASE, std::string_view PARNAM,
                double TIMEN, std::string_view jobdate, std::string_view jobtime, std::string_view jobname,
                std::string_view caller, std::int32_t NumCharUserConstants, std::int32_t NumMassFlowLinks,
                std::int32_t NumLinearConds, std::int32_t NumFluidicConds, std::int32_t NumRadiativeConds,
                std::int32_t NumVfacConds, std::int32_t NumIntegerUserConstants, std::int32_t NumSubmodels,
                std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, std::int32_t NumRealUserConstants,
                Slice1<Text<18>> SPRNOD_, std::int32_t D1, std::int32_t D2, std::int32_t NCHAR, std::int32_t NINT,
                std::int32_t NREAL) {
  CaseFileState& s = state();
  // The parser fills both arrays, and the request later reads 41 + NCHAR + NINT + NREAL node flags
  // and six conductor flags from them.
  Array1<std::int32_t> nodeflags(entity_node_flag_count(NCHAR, NINT, NREAL)), condflags(6);
  std::int32_t wantnodes = 0, wantconductors = 0, wantconstants = 0;
  GffParseEntityList(ENTS, caller, TextSlice(SPRNOD_), D1, D2, NCHAR, NINT, NREAL, wantnodes, wantconductors,
                     wantconstants, nodeflags.all(), condflags.all());

  const Text<24> title(PARNAM);
  const std::string number = std::string(trim_right(IToC(NCASE)));
  // The message number names the step: 1 close, 2 create, 3 datasets, 4 record. The reason is
  // worked out before the outcome, because tmd_failure_outcome may delete the file that the reason
  // is about. A failed close asks for no outcome, so it deletes nothing.
  const auto hdf_failure = [&](std::int32_t message, std::string_view what, std::int32_t status) {
    const bool record = message == 4;
    const std::string why = tmd_failure_reason(s.filename.view(), status, record, "HDF error " + IToC(status));
    const std::string outcome = message == 1 ? std::string() : tmd_failure_outcome(kTmdParameterCaseSlot, status, record);
    SETERX(std::string(what) + std::string(s.filename.trimmed()) +
               "@Writing thermal model data (TMD) for parameter case@" + why + outcome + "@Running parameter case " +
               number + ": " + std::string(title.view()),
           4, message, kRoutine);
  };
  // The argument order differs from that of ParTmdBase: here fluidic conductors come before linear
  // ones and the job name before the job time.
  const auto store_request = [&] {
    const Text<100> description("Parameter case " + number + " " + std::string(title.view()));
    tmvvariablesupdate(1, condflags.all(), description.view(), kTmdParameterCaseSlot, caller, jobdate, jobname,
                       jobtime, NumCharUserConstants, NumMassFlowLinks, NumFluidicConds, NumLinearConds,
                       NumRadiativeConds, NumVfacConds, NumIntegerUserConstants, NumSubmodels, NumFluidNodes,
                       NumThermalNodes, nodeflags.all(), NumRealUserConstants, SPRNOD_, D1, D2, TIMEN, NCHAR, NINT,
                       NREAL, wantconductors, wantconstants, wantnodes, " ");
  };

  // Must start at 0, because tmdclosefile leaves it untouched when the slot has no open file.
  std::int32_t status = 0;
  // The remembered number starts at -1, so the base case, number 0, also counts as new on its
  // first record.
  const bool new_case = NCASE > s.parnumold;
  // If case 2 was last written at time 50, case 2 at 60 is appended, case 2 at 50 or 10 starts
  // another file, and case 3 starts one at whatever time.
  if (new_case || (NCASE == s.parnumold && TIMEN <= s.lasttime)) {
    if (s.parnumold != -1) {
      tmdclosefile(kTmdParameterCaseSlot, status);
      if (status != 0) hdf_failure(1, "Failed to close file ", status);
    }
    std::string name = std::string(trim_right(BASENAME)) + ".TMD";
    if (new_case) {
      s.suffix = 1;
    } else {
      // Raised before use: the unnumbered file leaves 1 here, so the next name ends in 2.
      name += std::to_string(++s.suffix);
    }
    s.filename = name;
    tmdcreatefile(s.filename.view(), kTmdParameterCaseSlot, status);
    if (status != 0) hdf_failure(2, "Failed to open file ", status);
    // tmdcreatedatasets receives only a status and takes its sizes and selections from the stored
    // request, so the request must be in place first.
    store_request();
    tmdcreatedatasets(status);
    if (status != 0) hdf_failure(3, "Failed writing to file ", status);
  }
  // An appended record needs this as well, or tmdwritedata would work from the time and selection
  // of the previous request.
  store_request();
  tmdwritedata(status);
  if (status != 0) hdf_failure(4, "Failed writing to file ", status);
  s.lasttime = TIMEN;
  s.parnumold = NCASE;
}

}  // namespace tna
