#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "fluids/dispatchers.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "platform/text.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

class PropertySelection : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    testing::ModelBuilder b;
    b.submodel("MAIN", 0).thermal_nodes(1, 5);
    b.build();
    GLOR.TABS = 273.15;
    GLOR.PABS = 0.0;
    unit_capture(kStdoutUnit);
  }
  void TearDown() override { testing::reset_run_state(); }

  // What a call did: its exit code (-1 when it returned), its value and the
  // last message box it printed.
  struct Outcome {
    int code = -1;
    double value = 0.0;
    std::string banner, reference, text;
  };
  Outcome outcome(const std::function<double()>& f) {
    Outcome o;
    unit_capture(kStdoutUnit);
    o.code = testing::exit_code_of([&] { o.value = f(); });
    const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
    if (!boxes.empty()) {
      o.banner = boxes.back().banner;
      o.reference = boxes.back().reference;
      o.text = boxes.back().text();
    }
    return o;
  }
};

TEST_F(PropertySelection, Probe) {
  Outcome o = outcome([] { return XRHO(1e5, 20.0, 0.0, 3, 5); });
  std::cout << o.code << " [" << o.banner << "] [" << o.reference << "] [" << o.text << "]\n";
  o = outcome([] { return XPRESS(20.0, 3, 5); });
  std::cout << o.code << " [" << o.banner << "] [" << o.reference << "] [" << o.text << "]\n";
  o = outcome([] { return XCONDS(1e5, 20.0, 0.5, 7, 0); });
  std::cout << o.code << " [" << o.banner << "] [" << o.reference << "] [" << o.text << "]\n";
  o = outcome([] { return XRHO(1e5, 20.0, 1.0, 9, 5); });
  std::cout << o.code << " " << o.value << " [" << o.banner << "] [" << o.reference << "] [" << o.text << "]\n";
}

}  // namespace
}  // namespace tna
