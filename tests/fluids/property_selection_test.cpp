/*
 * Checks which property-state member each X… function reaches for a given fluid type and quality,
 * and what it prints when no such member exists. A table of expected cells drives the main test:
 * each function is called, its exit code, value and last message box are collected in an Outcome,
 * and these are compared either with a direct QP call or with the expected message text. The
 * fixture resets the global run state around each test, because units, GLOR and the model are
 * shared. Further tests cover messages without a node, the StateProbe throw and the blank-padded
 * fluid names.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "fluids/dispatchers.h"
#include "fluids/fluid_types.h"
#include "fluidprops/property_callbacks.h"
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
  // The model must be built before any call that names a node, since messages turn node 5 into
  // "Node 5 in main model". The reset comes first, as it would otherwise wipe the model and the
  // GLOR offsets set here.
  void SetUp() override {
    testing::reset_run_state();
    testing::ModelBuilder b;
    b.submodel("MAIN", 0).thermal_nodes(1, 5);
    b.build();
    // With this offset temperatures are given in degrees Celsius; PABS at zero makes the pressures
    // passed in absolute.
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
  // Capturing anew discards boxes left by an earlier call, so the box read here belongs to f. A
  // call that prints nothing leaves the three strings empty.
  Outcome outcome(const std::function<double()>& f) {
    Outcome o;
    unit_capture(kStdoutUnit);
    // When f ends the run the assignment never happens and value stays 0.0, so two calls that both
    // stop still compare equal in value.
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

// One cell of the table of members: a property-state code, an undefined
// property with its state word ('L' liquid, 'T' two-phase, 'V' vapour, 'B'
// blank) or the invalid-quality message ('I').
struct Member {
  const char* name;
  // Also selects the message form: numbers 11 and 12 instead of 1 and 2, the word "saturation",
  // and a state word padded to 6 instead of 9.
  bool saturation;      // the saturation functions and those without a quality
  const char* other[3]; // X <= 0 / between / X >= 1 of the eight condensable fluids
  const char* air[3];
  const char* airw[3];
};

// Cell length carries meaning: two characters are a code for QP, one character is a message. A
// function without a quality argument repeats one cell across its row, because X cannot change its
// answer.
constexpr Member kMembers[] = {
    {"XRHO", false, {"01", "03", "05"}, {"L", "T", "05"}, {"05", "05", "05"}},
    {"XCP", false, {"06", "08", "10"}, {"L", "T", "10"}, {"10", "10", "10"}},
    {"XCOND", false, {"11", "13", "15"}, {"L", "T", "15"}, {"15", "15", "15"}},
    {"XVISC", false, {"16", "18", "20"}, {"L", "T", "20"}, {"20", "20", "20"}},
    {"XENTH", false, {"26", "28", "30"}, {"L", "T", "30"}, {"30", "30", "30"}},
    {"XTEMP", false, {"31", "T", "35"}, {"L", "T", "35"}, {"35", "35", "35"}},
    {"XJT", false, {"41", "T", "45"}, {"L", "T", "45"}, {"45", "45", "45"}},
    {"XKT", false, {"46", "T", "50"}, {"L", "T", "50"}, {"50", "50", "50"}},
    {"XPRES", false, {"L", "T", "V"}, {"L", "T", "V"}, {"B", "B", "B"}},
    {"XSIG", false, {"L", "L", "L"}, {"L", "L", "L"}, {"B", "B", "B"}},
    {"XRHOS", true, {"02", "I", "04"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XCPS", true, {"07", "I", "09"}, {"L", "I", "09"}, {"L", "I", "09"}},
    {"XCONDS", true, {"12", "I", "14"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XVISCS", true, {"17", "I", "19"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XENTHS", true, {"27", "I", "29"}, {"27", "I", "29"}, {"27", "I", "29"}},
    {"XJTS", true, {"L", "I", "44"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XKTS", true, {"L", "I", "V"}, {"L", "I", "V"}, {"L", "I", "V"}},
    {"XTEMPS", true, {"32", "32", "32"}, {"32", "32", "32"}, {"32", "32", "32"}},
    {"XPRESS", true, {"37", "37", "37"}, {"B", "B", "B"}, {"B", "B", "B"}},
    {"XSIGS", true, {"22", "22", "22"}, {"L", "L", "L"}, {"L", "L", "L"}},
};

// The final S marks a saturation function and is dropped, so XRHOS reads as XRHO. XPRES is exempt
// because its S belongs to the name; stripped to XPRE it would fall through to "surface tension".
// XPRESS loses one S and becomes XPRES. The name must not be empty.
std::string property_word(const std::string& f) {
  const std::string base = f.back() == 'S' && f != "XPRES" ? f.substr(0, f.size() - 1) : f;
  if (base == "XRHO") return "density";
  if (base == "XCP") return "specific heat";
  if (base == "XCOND") return "conductivity";
  if (base == "XVISC") return "viscosity";
  if (base == "XENTH") return "enthalpy";
  if (base == "XTEMP") return "temperature";
  if (base == "XJT") return "Joule-Thompson coefficient";
  if (base == "XKT") return "isothermal compressibility";
  if (base == "XPRES") return "pressure";
  return "surface tension";
}

// The call of function `name` and the dispatcher arguments it passes.
struct Call {
  std::function<double()> function;
  // An argument the function does not take is recorded as 0.0, which is what the direct QP call
  // must then be given to match.
  double P, T, H, X;
};

// The lambdas copy their arguments, so a Call stays valid after this returns. XTEMP takes H where
// the others take T, and XPRESS takes no pressure. Any name not matched above the last line is
// treated as XSIGS, so a new table row needs its own branch here.
Call call_of(const std::string& name, double P, double T, double H, double X, std::int32_t FT, std::int32_t NODE) {
  if (name == "XRHO") return {[=] { return XRHO(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XCP") return {[=] { return XCP(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XCOND") return {[=] { return XCOND(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XVISC") return {[=] { return XVISC(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XENTH") return {[=] { return XENTH(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XTEMP") return {[=] { return XTEMP(P, H, X, FT, NODE); }, P, 0.0, H, X};
  if (name == "XJT") return {[=] { return XJT(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XKT") return {[=] { return XKT(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XPRES") return {[=] { return XPRES(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XSIG") return {[=] { return XSIG(P, T, FT, NODE); }, P, T, 0.0, 0.0};
  if (name == "XRHOS") return {[=] { return XRHOS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XCPS") return {[=] { return XCPS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XCONDS") return {[=] { return XCONDS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XVISCS") return {[=] { return XVISCS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XENTHS") return {[=] { return XENTHS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XJTS") return {[=] { return XJTS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XKTS") return {[=] { return XKTS(P, T, X, FT, NODE); }, P, T, 0.0, X};
  if (name == "XTEMPS") return {[=] { return XTEMPS(P, FT, NODE); }, P, 0.0, 0.0, 0.0};
  if (name == "XPRESS") return {[=] { return XPRESS(T, FT, NODE); }, 0.0, T, 0.0, 0.0};
  return {[=] { return XSIGS(P, T, FT, NODE); }, P, T, 0.0, 0.0};
}

// Message references hold the routine name in a field of six, so XCP appears with three trailing
// blanks.
std::string routine_of(const std::string& name) { return padded(name, 6); }

// Runs 20 functions over 12 fluid types and 7 qualities, 1680 calls; types 0 and 11 lie just
// outside the known range of 1 to 10.
TEST_F(PropertySelection, EveryFunctionReachesItsMemberForEveryFluidAndQuality) {
  // The values sit on and beside both limits: 0.0 counts as liquid while 1e-9 is already between,
  // and 1.0 counts as vapour. NaN fails both comparisons and so lands between.
  const double qualities[] = {-0.2, 0.0, 1e-9, 0.5, 1.0, 1.3, std::numeric_limits<double>::quiet_NaN()};
  const std::int32_t node = 5;
  const std::string reference = " Node 5 in main model";
  const double P = 1.0e5, T = 20.0;
  for (const Member& m : kMembers) {
    const std::string name = m.name;
    for (std::int32_t ft = 0; ft <= 11; ++ft) {
      for (double x : qualities) {
        SCOPED_TRACE(name + " FT " + std::to_string(ft) + " X " + std::to_string(x));
        const std::string fluid = trim_right(FTYPEC(ft)).empty() ? "" : std::string(trim_right(FTYPEC(ft)));
        // An enthalpy near the saturated one of the side, so that XTEMP
        // answers at once where it answers.
        const double H = (ft >= 1 && ft <= 10 && ft != 4) ? QP(ft, x <= 0.0 ? 27 : 29, P, T, 0.0, 1.0, ft, 0) : 0.0;
        const Call call = call_of(name, P, T, H, x, ft, node);
        const Outcome got = outcome(call.function);
        // Accepts two results only: a return (-1, folded to 0 on both sides) or an exit with code
        // 1.
        EXPECT_EQ(got.code == -1 ? 0 : got.code, got.code == -1 ? 0 : 1);
        // An unknown fluid is reported ahead of any quality check, so XRHOS at X = 0.5 gives this
        // message and not the invalid-quality one. The table has no cells for these types, hence
        // the continue.
        if (ft < 1 || ft > 10) {
          EXPECT_EQ(got.code, 1);
          EXPECT_EQ(got.banner, "FATAL ERROR");
          EXPECT_EQ(got.reference, "(" + routine_of(name) + ", " + (m.saturation ? " 11" : "  1") + ")");
          EXPECT_EQ(got.text, "Unrecognised fluid type.Fluid specified:" + reference);
          continue;
        }
        const auto& cells = ft == 3 ? m.air : ft == 4 ? m.airw : m.other;
        // Must keep NaN in the middle column: testing for "between" directly would send it to one
        // of the ends.
        const int side = x <= 0.0 ? 0 : x >= 1.0 ? 2 : 1;
        const std::string cell = cells[side];
        if (cell == "I") {
          EXPECT_EQ(got.code, 1);
          // The number in this reference is the fluid type itself, right-aligned in three places:
          // "  2" for water, " 10" for R502.
          EXPECT_EQ(got.reference, "(" + routine_of(name) + ", " + (ft < 10 ? "  " : " ") + std::to_string(ft) + ")");
          EXPECT_EQ(got.text, "Invalid input for fluid property.Vapour quality between 0.0D0 and 1.0D0 specified for "
                              "saturation " + property_word(name) + " of " + fluid + reference);
        } else if (cell.size() == 1) {
          // The pad widths fit the longest word each kind can need: "two-phase" has 9 letters,
          // while saturation functions use only "liquid", "vapour" or blanks, 6 wide.
          const bool plain = !m.saturation;
          const std::string word = cell == "L" ? "liquid" : cell == "T" ? "two-phase" : cell == "V" ? "vapour" : "";
          EXPECT_EQ(got.code, 1);
          EXPECT_EQ(got.banner, "FATAL ERROR");
          EXPECT_EQ(got.reference, "(" + routine_of(name) + ", " + (plain ? "  2" : " 12") + ")");
          EXPECT_EQ(got.text, "Fluid property undefined.Property required: " + std::string(plain ? "" : "saturation ") +
                                  property_word(name) + " of " + padded(word, plain ? 9 : 6) + " " + fluid + reference);
        } else {
          // The member itself, with the arguments the function passes on.
          const std::int32_t code = std::stoi(cell);
          // The direct call also goes through outcome, since the member may itself stop; both
          // routes must then print the same box.
          const Outcome direct = outcome([&] { return QP(ft, code, call.P, call.T, call.H, call.X, ft, node); });
          EXPECT_EQ(got.code, direct.code);
          // Comparing bits lets a NaN match an identical NaN and tells -0.0 from 0.0, neither of
          // which == would do.
          EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(direct.value));
          EXPECT_EQ(got.reference, direct.reference);
          EXPECT_EQ(got.text, direct.text);
        }
      }
    }
  }
}

TEST_F(PropertySelection, MessagesWithoutANodeCarryNoReference) {
  Outcome o = outcome([] { return XPRES(0.0, 0.0, 0.0, 4, 0); });
  // The 11 blanks are the empty state word padded to 9 plus the separator on each side of it.
  EXPECT_EQ(o.text, "Fluid property undefined.Property required: pressure of" + std::string(11, ' ') + "AIRW");
  o = outcome([] { return XRHO(0.0, 0.0, 0.0, 11, 0); });
  EXPECT_EQ(o.text, "Unrecognised fluid type.Fluid specified:");
  EXPECT_EQ(o.reference, "(XRHO  ,   1)");
}

// Under a StateProbe a call for a state the fluid's routines do not have
// (liquid and two-phase AIR) throws NoFluidState naming the call's node,
// where without one it ends the run. A state the routines have answers as
// without the probe; any other stop (an unknown fluid) still ends the run.
TEST_F(PropertySelection, AStateProbeTurnsStopsOnStatesTheFluidLacksIntoAThrow) {
  const std::int32_t air = FTYPEI("AIR"), node = 5;
  // The first call asks for liquid (X = 0), the second for two-phase (X = 0.5); both are
  // one-letter cells in the air column.
  const std::function<double()> lacking[] = {
      [&] { return XTEMP(1.0e5, -1.0e3, 0.0, air, node); },
      [&] { return XRHO(1.0e5, 20.0, 0.5, air, node); },
  };
  for (const auto& call : lacking) {
    EXPECT_EQ(outcome(call).code, 1);
    // Drops the box printed by the stop just above, so that the later check for no boxes sees the
    // probed call alone.
    unit_capture(kStdoutUnit);
    std::int32_t thrown = 0;
    {
      // The inner block ends the probe before the next pass, whose first call has to stop the run
      // again.
      const StateProbe probe;
      try {
        // The exception has to travel out through exit_code_of. A call that returns or exits
        // instead reaches ADD_FAILURE.
        EXPECT_EQ(testing::exit_code_of([&] { call(); }), -1);
        ADD_FAILURE() << "no throw";
      } catch (const NoFluidState& e) {
        thrown = e.NODE;
      }
    }
    EXPECT_EQ(thrown, node);
    EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty()) << unit_captured(kStdoutUnit);
  }
  // Taken before the second probe exists, as the reference for the same call made under it.
  const double T = XTEMP(1.0e5, 3.0e5, 1.0, air, node);
  const StateProbe probe;
  EXPECT_EQ(XTEMP(1.0e5, 3.0e5, 1.0, air, node), T);
  EXPECT_EQ(outcome([] { return XRHO(1.0e5, 20.0, 1.0, 11, 5); }).code, 1);
}

TEST(FluidTypeNames, NamesCompareBlankPadded) {
  // Trailing blanks do not count, but case, leading blanks and extra characters do: R1141 must not
  // match R114 by its prefix.
  EXPECT_EQ(FTYPEI("R114" + std::string(20, ' ')), 6);
  EXPECT_EQ(FTYPEI("R11   "), 5);
  EXPECT_EQ(FTYPEI("R1141"), 0);
  EXPECT_EQ(FTYPEI("water"), 0);
  EXPECT_EQ(FTYPEI(" WATER"), 0);
  EXPECT_EQ(FTYPEI("AIRW"), 4);
  EXPECT_EQ(FTYPEI("AIR"), 3);
  EXPECT_EQ(FTYPEI(""), 0);
  EXPECT_EQ(FTYPEI("    "), 0);
  // Blanks are dropped eight at a time from the end: a letter past a row of
  // them still counts, and a text of blanks alone names nothing.
  EXPECT_EQ(FTYPEI(std::string(24, ' ')), 0);
  // AIR and 13 blanks fill two groups of eight, and W opens the third. The middle group is all
  // blank, yet the name must not be cut back to AIR.
  EXPECT_EQ(FTYPEI("AIR" + std::string(13, ' ') + "W" + std::string(7, ' ')), 0);
  EXPECT_EQ(FTYPEI("AMMONIA" + std::string(17, ' ')), 1);
  // A type outside 1 to 10 yields a full-width field of 24 blanks, not an empty string.
  EXPECT_EQ(FTYPEC(0), std::string(24, ' '));
  EXPECT_EQ(FTYPEC(11), std::string(24, ' '));
  EXPECT_EQ(FTYPEC(-1), std::string(24, ' '));
  EXPECT_EQ(FTYPEC(10), "R502" + std::string(20, ' '));
  for (std::int32_t n = 1; n <= 10; ++n) EXPECT_EQ(FTYPEI(FTYPEC(n)), n);
}

}  // namespace
}  // namespace tna
