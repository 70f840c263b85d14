// A printed-output fixture: the print state on a captured unit 6, a fixed
// job record, and the small model of the printers that name nodes and paths.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "platform/array1.h"
#include "platform/text.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna::testing {

// The model most printer tests use: MAIN holds thermal nodes 1 and 2 (internal
// 1, 2), SUB node 1234 (3) and fluid nodes 501 and 502 (internal 6, 7), PANEL
// thermal nodes 12 and 13 (4, 5) and fluid node 7 (8).
inline void make_main_sub_panel() {
  ModelBuilder model;
  model.submodel("MAIN", 0).thermal_nodes(1, 2);
  model.submodel("SUB", 1).thermal_nodes(1234, 1234).fluid_nodes(501, 502);
  model.submodel("PANEL", 1).thermal_nodes(12, 13).fluid_nodes(7, 7);
  model.build();
}

// A submodel path as SCCNAM gives it.
inline Array1<Text<24>> path_of(std::initializer_list<const char*> names) {
  Array1<Text<24>> path(static_cast<std::int64_t>(names.size()));
  std::int64_t j = 0;
  for (const char* n : names) path(++j) = n;
  return path;
}

// Print state on a captured unit 6 and a fixed job record.
class PrintedOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    unit_capture(6);
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = 6;
    PRTINF.PageNumber = 1;
    JOBINF.JobDate = "13 Dec       2026";
    JOBINF.JobTime = "09:05:07";
    JOBINF.JobName = "RADIATOR";
    GLOI.WIDTH = 80;
  }
  void TearDown() override { reset_run_state(); }

  std::vector<std::string> printed(int unit = 6) { return lines_of(unit_captured(unit)); }
};

inline std::string blanks(std::size_t n) { return std::string(n, ' '); }

}  // namespace tna::testing
