// A printed-output fixture: the print state on a captured unit 6, a fixed
// job record, and small models with submodels, node numbers and a model
// directory for the printers that name nodes and paths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/run_state.h"

namespace tna::testing {

struct ModelPart {
  std::string name;
  int level;                  // nesting level, 0 for the main model
  std::vector<int> thermal;   // user numbers of its thermal nodes
  std::vector<int> fluid;     // user numbers of its fluid nodes
};

// Allocates the global arrays for the models (in depth-first order) and fills
// the names, node numbers and directory words 1, 3 and 16 with the totals
// column.
inline void make_model(const std::vector<ModelPart>& parts) {
  GarSizes sizes;
  sizes.NumSubmodels = static_cast<std::int64_t>(parts.size());
  sizes.ModelDirectoryRows = 18;
  for (const ModelPart& p : parts) {
    sizes.NumThermalNodes += static_cast<std::int64_t>(p.thermal.size());
    sizes.NumFluidNodes += static_cast<std::int64_t>(p.fluid.size());
  }
  gar_allocate(sizes);
  FLAGS.NumSubmodels = static_cast<std::int32_t>(sizes.NumSubmodels);
  FLAGS.NumThermalNodes = static_cast<std::int32_t>(sizes.NumThermalNodes);
  FLAGS.NumFluidNodes = static_cast<std::int32_t>(sizes.NumFluidNodes);
  int nt = 0, nf = 0, m = 0;
  for (const ModelPart& p : parts) {
    ++m;
    gar_modelnames(m) = p.name;
    gar_modeldirectory(1, m) = p.level;
    gar_modeldirectory(3, m) = nt;
    gar_modeldirectory(16, m) = nf;
    for (int n : p.thermal) gar_thermalnodenums(++nt) = n;
    for (int n : p.fluid) gar_fluidnodenums(++nf) = n;
  }
  gar_modeldirectory(3, m + 1) = nt;
  gar_modeldirectory(16, m + 1) = nf;
}

// The model most printer tests use: MAIN holds thermal nodes 1 and 2 (internal
// 1, 2), SUB node 1234 (3) and fluid nodes 501 and 502 (internal 6, 7), PANEL
// thermal nodes 12 and 13 (4, 5) and fluid node 7 (8).
inline void make_main_sub_panel() {
  make_model({{"MAIN", 0, {1, 2}, {}}, {"SUB", 1, {1234}, {501, 502}}, {"PANEL", 1, {12, 13}, {7}}});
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
