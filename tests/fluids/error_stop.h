// Test support for the fluid property layers: a run that ends through the
// unrecoverable-error report, read back from a printed-output file.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/units.h"
#include "support/run_state.h"

namespace tna::testing {

// Runs f, which must end the run through ERROR naming `routine`; standard
// output is captured again afterwards.
inline void expect_error_stop(const std::function<void()>& f, const std::string& routine) {
  ScratchDir dir("error_stop");
  unit_release_capture(kStdoutUnit);
  ASSERT_EQ(unit_open(kStdoutUnit, "printed.txt", "FORMATTED", "REPLACE"), 0);
  EXPECT_EQ(exit_code_of(f), 1);
  if (unit_is_open(kStdoutUnit)) unit_close(kStdoutUnit);
  EXPECT_NE(read_file("printed.txt").find("Unrecoverable error condition in module " + routine), std::string::npos);
  unit_capture(kStdoutUnit);
}

}  // namespace tna::testing
