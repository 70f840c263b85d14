// Test fixture: whole parameter-case runs through start-up with the operation
// blocks of the test executable: EXECUTION solves the steady state, OUTPUTS
// and VARIABLES2 make the output calls of the parameter cases; the clock
// stands at 1 September 2026 14:05:33.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "output/gff_writer.h"
#include "params/case_outputs.h"
#include "platform/clock.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/messages.h"
#include "store/model_sizes.h"
#include "support/acd_writer.h"
#include "support/mdb_writer.h"
#include "support/message_boxes.h"
#include "support/run_state.h"
#include "thermal/steady_state.h"

namespace tna::testing {

class CaseRuns : public ::testing::Test {
 protected:
  // The model's data base and an empty analysis-case file in the scratch folder.
  void prepare(const MdbModel& model) {
    apply_model_sizes(model);
    ASSERT_TRUE(write_mdb(model.name.substr(0, 8) + ".MDB", model));
    ASSERT_TRUE(write_acd(model.name + ".acd"));
    clock_fix(DateTime{2026, 9, 1, 14, 5, 33});
    gff_file_state = GffFileState{};
    unit_capture(kStdoutUnit);
    test_blocks().execution = [] { SOLVFM(); };
    test_blocks().outputs = [] { PARWRT("OUTPUTS"); };
    test_blocks().variables2 = [] { PARWRT("VARIABLES2"); };
  }
  // A real, an integer and a character user-defined nodal entity, HFLUX,
  // ICOUNT and ZTAG, in the sizes prepare left.
  static void name_user_entities() {
    SPRSIZ.NumUserRealEntities = 1;
    SPRSIZ.NumUserIntEntities = 1;
    SPRSIZ.NumUserCharEntities = 1;
    SPRNOD.allocate(3);
    SPRNOD(1) = "HFLUX";
    SPRNOD(2) = "ICOUNT";
    SPRNOD(3) = "ZTAG";
  }
  void TearDown() override {
    reset_run_state();
    gff_file_state = GffFileState{};
  }

  static void par_file(const std::string& text) { std::ofstream("HEATPIPE.PAR") << text; }
  // Runs the model program; the exit code, the printed output in printed.
  // The case files are then closed as the end of the process closes them,
  // and the message counters start again as in a new process.
  int run() {
    const int code = exit_code_of([] {
      MAINA("HEATPIPE");
      SUCCES();
    });
    printed = unit_captured(kStdoutUnit);
    units_reset();
    message_counters_reset();
    return code;
  }
  std::vector<std::string> references() const {
    std::vector<std::string> r;
    for (const auto& b : boxes_in(printed)) r.push_back(b.reference);
    return r;
  }

  ScratchDir dir{"case_runs"};
  std::string printed;
};

}  // namespace tna::testing
