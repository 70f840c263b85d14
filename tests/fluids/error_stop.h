// Test support for the fluid property layers: a run that ends through the
// unrecoverable-error report, read back from a printed-output file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/units.h"
#include "support/run_state.h"

namespace tna::testing {

// Runs f, which must end the run through ERROR naming `routine`; with a
// detail, the banner's line after the routine's must give it. Standard
// output is captured again afterwards.
inline void expect_error_stop(const std::function<void()>& f, const std::string& routine,
                              const std::string& detail = "") {
  ScratchDir dir("error_stop");
  unit_release_capture(kStdoutUnit);
  ASSERT_EQ(unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(exit_code_of(f), 1);
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  const std::string banner = " @@@@ Unrecoverable error condition in module " + routine + " @@@@\n";
  const std::string printed = read_file("printed.txt");
  EXPECT_NE(printed.find(banner), std::string::npos) << printed;
  if (!detail.empty()) {
    EXPECT_NE(printed.find(banner + " @@@@ " + detail + " @@@@\n"), std::string::npos) << printed;
  }
  unit_capture(kStdoutUnit);
}

}  // namespace tna::testing
