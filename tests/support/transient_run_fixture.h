// What the tests of the explicit and forward-backward transients share: a
// fixture with the print state and the usual control constants of a run from
// 0 to 500 s, the one-node decay network, and the check of a run of message
// boxes against their texts, banners and references.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna::testing {

inline constexpr double kStefan = 5.670374419e-8;

class TransientRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    GLOR.TIMEO = 0.0;
    GLOR.TIMEND = 500.0;
    GLOR.OUTINT = 500.0;
    GLOR.RELXCA = 1.0e-12;
    GLOI.NLOOP = 100;
    GLOR.STEFAN = kStefan;
    GLOR.TABS = 273.15;
    PRTINF.PageLength = 60;
    PRTINF.LineCount = 1;
    PRTINF.PrintUnit = kStdoutUnit;
    GLOI.WIDTH = 80;
    set_constants();
  }
  void TearDown() override { reset_run_state(); }
  void restart() {
    reset_run_state();
    SetUp();
  }
  // The constants a solution's tests set on top of the usual ones.
  virtual void set_constants() {}

  static std::string printed() { return unit_captured(kStdoutUnit); }
  static double T(std::int32_t i) { return gar_thermalnodetemps(i); }
};

// One diffusion node, C 1000, GL 10 to a boundary at 0 (C / G = 100 s).
inline void build_decay() {
  NetworkBuilder b;
  b.node(1, 'D', 100.0, 1000.0);
  b.node(2, 'B', 0.0);
  b.gl(1, 2, 10.0);
  b.build();
}

// The printed boxes are exactly these, in order.
inline void expect_boxes(const std::string& printed, const std::vector<std::string>& texts,
                         const std::vector<std::string>& banners, const std::vector<std::string>& references) {
  const std::vector<MessageBox> boxes = boxes_in(printed);
  ASSERT_EQ(boxes.size(), texts.size()) << printed;
  for (std::size_t k = 0; k < boxes.size(); ++k) {
    EXPECT_EQ(boxes[k].text(), message_stream(texts[k]));
    EXPECT_EQ(boxes[k].banner, banners[k]);
    EXPECT_EQ(boxes[k].reference, references[k]);
  }
}

}  // namespace tna::testing
