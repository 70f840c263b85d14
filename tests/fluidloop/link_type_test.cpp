/*
 * Checks that four fluid-loop equations refuse a mass-flow link whose type they don't know. Each
 * routine runs on a two-node, one-link model and must end the run with a message that names the
 * reporting routine; the same link made inactive must then cause no message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "../fluidprops/reported_messages.h"
#include "fluid_loop_fixture.h"
#include "fluidloop/energy_equation.h"
#include "fluidloop/mass_flow_update.h"
#include "fluidloop/momentum_equation.h"
#include "fluidloop/pressure_equation.h"
#include "store/control_constants.h"
#include "support/captured_messages.h"

namespace tna {
namespace {

using testing::FluidLoopFixture;

class LinkType : public testing::ReportedMessages {};

TEST_F(LinkType, EveryEquationEndsTheRunOnAnUnrecognisedActiveLinkType) {
  GLOR.DTIMEU = 1.0;
  using Equation = std::function<void(FluidLoopFixture&)>;
  // The name is the one searched for in the printed message, not always the one called: FGFIPS is
  // run, but FSUMGP must appear.
  struct Case { const char* routine; Equation run; } cases[] = {
      {"FCNGTK", [](FluidLoopFixture& f) { FCNGTK(f.net(), f.work(), f.index, f.store.all(), f.rhs.all()); }},
      {"FCMOMK", [](FluidLoopFixture& f) { FCMOMK(f.net(), f.work()); }},
      {"FSUMGP", [](FluidLoopFixture& f) { FGFIPS(f.net(), f.work(), f.index, f.NBLK, f.store.all(), f.rhs.all()); }},
      {"FMCALC", [](FluidLoopFixture& f) { FMCALC(f.net(), f.work()); }},
  };
  for (const auto& c : cases) {
    // Built anew for each case, so nothing a failed run left behind reaches the next.
    FluidLoopFixture f("FF", {{1, 2}});
    f.rho(1) = f.rho(2) = f.rho0(1) = f.rho0(2) = 1.0;
    f.P(1) = f.P(2) = 1e5;
    f.T(1) = f.T(2) = 300.0;
    f.type(1) = 3;
    const std::string printed = testing::printed_by_failing("link_type", [&] { c.run(f); });
    EXPECT_TRUE(testing::message_shown(printed, "Unrecognised mass flow link typeAllowed types: momentum, evaporative."))
        << c.routine << printed;
    EXPECT_NE(printed.find(c.routine), std::string::npos) << c.routine;
  }
  // An inactive link of any type is passed over.
  FluidLoopFixture f("FF", {{1, 2}});
  f.type(1) = 3;
  f.link_status(1) = "I";
  // Called directly, since both must return normally; the other two equations are not tried with
  // an inactive link.
  FMCALC(f.net(), f.work());
  FCMOMK(f.net(), f.work());
  expect_none();
}

}  // namespace
}  // namespace tna
