// Constant statements: user constants of the submodel first, then the 90
// control constants of the table (GLOR, GLOI, GLOC and NODES, NODESM per
// submodel), undefined values, texts kept at their length, and refusals.
#include <gtest/gtest.h>

#include <string>

#include "params/constant_statements.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"
#include "user_constant_store.h"

namespace tna {
namespace {

// Fixture with MAIN as submodel 1 and SUB1 and SUB2 as 2 and 3. SUB2 has its own TIMEND while SUB1
// has none, so both ways of resolving that name can be tested.
class ConstantStatements : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::ModelBuilder model;
    model.submodel("MAIN", 0).thermal_nodes(1, 1);
    model.submodel("SUB1", 1).thermal_nodes(1, 1);
    model.submodel("SUB2", 1).thermal_nodes(1, 1);
    model.build();
    testing::UserConstantStore constants;
    // The last name has exactly 18 characters, the length to which a longer name in a statement is
    // cut.
    constants.submodel(1).real = {{"PRES", 1.5}, {"UNDEF", undefined_real()}, {"ABCDEFGHIJKLMNOPQR", 2.0}};
    constants.submodel(1).integer = {{"COUNT", 3}};
    constants.submodel(1).text = {{"ABC", "ABC"}, {"EMPTY", ""}, {"NEXT", "NEXT"}};
    constants.submodel(3).real = {{"TIMEND", 9.0}};
    constants.build();
    FLAGS.NumCCLocalInt = 2;
    // Two words for each of the three submodels: NODES of submodel s is word 2s-1 and NODESM is
    // word 2s.
    LOCI.allocate(6);
    GLOR.TIMEND = 100.0;
    GLOI.NLOOP = 50;
  }
  void TearDown() override { testing::reset_run_state(); }

  // Runs one statement and returns its status. The current submodel is MAIN unless another number
  // is given.
  static std::int32_t apply(const char* command, const char* lhs, const char* rhs, std::int32_t current = 1) {
    std::int32_t status = -1;
    PARCST(command, lhs, rhs, current, status);
    return status;
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  // The user constant values of the main model, by their place in the sorted groups.
  static double real(std::int32_t k) { return gar_userconstvaluesreal(k); }
};

TEST_F(ConstantStatements, ControlConstantsAreChangedAndScaledByKind) {
  EXPECT_EQ(apply("CHANGE", "TIMEND", "7200"), 0);
  // Read by position on purpose: field 18 and the member TIMEND must be the same value.
  EXPECT_EQ(GLOR.field(18), 7200.0);
  EXPECT_EQ(apply("SCALE", "TIMEND", "0.5"), 0);
  EXPECT_EQ(GLOR.TIMEND, 3600.0);
  EXPECT_EQ(apply("CHANGE", "NLOOP", "2**3"), 0);
  EXPECT_EQ(GLOI.NLOOP, 8);
  // OPBLOK holds ten characters, so the last two of the twelve are dropped.
  EXPECT_EQ(apply("CHANGE", "OPBLOK", "'ABCDEFGHIJKL'"), 0);
  EXPECT_EQ(GLOC.OPBLOK.view(), "ABCDEFGHIJ");
  // LINTYP is filled first so that a store to SOLVER that spilled into it would show. The single X
  // must be padded to the six characters of SOLVER.
  GLOC.LINTYP = "LINTYP";
  EXPECT_EQ(apply("CHANGE", "SOLVER", "'X'"), 0);
  EXPECT_EQ(GLOC.SOLVER.view(), "X     ");
  EXPECT_EQ(GLOC.LINTYP.view(), "LINTYP");
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);

  // NLOOP keeps the 8 that 2**3 gave it.
  EXPECT_EQ(apply("SCALE", "NLOOP", "2"), 2);
  EXPECT_EQ(GLOI.NLOOP, 8);
  testing::expect_one_box(printed(), "Cannot SCALE integer constants", "FAILURE", "(PARCCI,   2)");
  EXPECT_EQ(apply("SCALE", "NLOOP", "2.5"), 1);  // read as an integer expression first
  testing::expect_one_box(printed(), "Assigned value is not recognised as an integer@2.5", "FAILURE", "(PARIVL,   1)");
  EXPECT_EQ(apply("SCALE", "SOLVER", "'2'"), 1);
  testing::expect_one_box(printed(), "Cannot SCALE character constants", "FAILURE", "(PARCCZ,   1)");
}

TEST_F(ConstantStatements, TheTableHoldsNinetyNamesWithoutEnbndmAndInbndm) {
  int found = 0;
  // Counts the names of the full list that the parameter table also knows.
  for (const char* name : kControlConstantNames) found += parameter_control_constant(name) ? 1 : 0;
  EXPECT_EQ(found, kParameterControlConstants);
  for (const char* name : {"ENBNDM", "INBNDM"}) {
    unit_capture(kStdoutUnit);
    // Both are set to 4 so that a refused statement that still wrote its 1 would be seen.
    GLOR.ENBNDM = GLOR.INBNDM = 4.0;
    EXPECT_EQ(apply("CHANGE", name, "1"), 1) << name;
    testing::expect_one_box(printed(), std::string("Unrecognised entity reference@") + name, "FAILURE",
                            "(PARCCT,   1)");
    EXPECT_EQ(GLOR.ENBNDM, 4.0);
    EXPECT_EQ(GLOR.INBNDM, 4.0);
  }
}

TEST_F(ConstantStatements, NodesAndNodesmBelongToTheSubmodelOthersAreGlobal) {
  // SUB1 is submodel 2, so its NODES is word 3; word 1, the NODES of MAIN, stays 0.
  EXPECT_EQ(apply("CHANGE", "SUB1:NODES", "10"), 0);
  EXPECT_EQ(LOCI(3), 10);
  EXPECT_EQ(LOCI(1), 0);
  // Without a path the current submodel counts: for 3, NODESM is word 6.
  EXPECT_EQ(apply("CHANGE", "NODESM", "4", 3), 0);
  EXPECT_EQ(LOCI(6), 4);
  EXPECT_EQ(apply("CHANGE", "SUB1:TIMEND", "5"), 0);  // SUB1 holds no TIMEND of its own
  EXPECT_EQ(GLOR.TIMEND, 5.0);
  EXPECT_EQ(apply("CHANGE", "SUB2:TIMEND", "6"), 0);  // SUB2 does
  EXPECT_EQ(GLOR.TIMEND, 5.0);
  // The values of all submodels stand in one array: MAIN has three reals, so the first of SUB2 is
  // number 4.
  EXPECT_EQ(gar_userconstvaluesreal(4), 6.0);
  // A submodel whose words the local control-constant record does not hold.
  LOCI.allocate(2);
  // NODES of submodel 3 would be word 5, beyond the two words now allocated, and is refused as an
  // unknown name.
  EXPECT_EQ(apply("CHANGE", "NODES", "1", 3), 1);
  testing::expect_one_box(printed(), "Unrecognised entity reference@NODES", "FAILURE", "(PARCCT,   1)");
  unit_capture(kStdoutUnit);
  EXPECT_EQ(apply("CHANGE", "NOSUB:PRES", "1"), 1);
  testing::expect_one_box(printed(), "Unrecognised submodel name@NOSUB:PRES", "FAILURE", "(PARCST,   1)");
}

TEST_F(ConstantStatements, UserConstantsComeFirstAndKeepTheirTextLengths) {
  // Real names sorted: ABCDEFGHIJKLMNOPQR, PRES, UNDEF.
  EXPECT_EQ(apply("CHANGE", "PRES", "3*2"), 0);
  EXPECT_EQ(real(2), 6.0);
  // The 21 letters are cut to 18 and then match the stored name; its value goes from 2 to 4.
  EXPECT_EQ(apply("SCALE", "ABCDEFGHIJKLMNOPQRSTU", "2"), 0);  // cut to 18 characters
  EXPECT_EQ(real(1), 4.0);
  // Integer constants use integer division, so 7/2 is 3.
  EXPECT_EQ(apply("CHANGE", "COUNT", "7/2"), 0);
  EXPECT_EQ(gar_userconstvaluesint(1), 3);
  const std::string before = testing::UserConstantStore::packed();
  // Each text is followed by a zero character: ABC, the empty text and NEXT take 4 + 1 + 5 = 10
  // characters. The length is passed to the string because it would otherwise end at the first
  // zero.
  EXPECT_EQ(before.substr(0, 14), std::string("ABC\0\0NEXT\0", 10) + "    ");
  // A stored text keeps its length, since a longer one would run into the next. WXYZ is cut to
  // WXY, Q is padded to three characters, and EMPTY has no room for any of LONG.
  EXPECT_EQ(apply("CHANGE", "ABC", "'WXYZ'"), 0);
  EXPECT_EQ(testing::UserConstantStore::packed().substr(0, 10), std::string("WXY\0\0NEXT\0", 10));
  EXPECT_EQ(apply("CHANGE", "ABC", "'Q'"), 0);
  EXPECT_EQ(apply("CHANGE", "EMPTY", "'LONG'"), 0);
  EXPECT_EQ(testing::UserConstantStore::packed(), std::string("Q  \0\0NEXT\0", 10) + before.substr(10));
  EXPECT_EQ(printed().find("MESSAGE"), std::string::npos);
  EXPECT_EQ(apply("SCALE", "ABC", "'2'"), 1);
  testing::expect_one_box(printed(), "Cannot SCALE character constants", "FAILURE", "(PARCCZ,   1)");
}

TEST_F(ConstantStatements, RealsThatWouldNotBeFiniteAreLeft) {
  // 100 times 1e308 is beyond the range of a double, so TIMEND stays 100.
  EXPECT_EQ(apply("SCALE", "TIMEND", "1e308"), 3);
  EXPECT_EQ(GLOR.TIMEND, 100.0);
  testing::expect_one_box(printed(), "Scaled value is not a finite real@Factor 1e+308", "FAILURE", "(PARCCR,   3)");
  unit_capture(kStdoutUnit);
  // Here the expression itself overflows, so the value is refused while it is read, with a box
  // from PARRGT instead of PARCCR.
  EXPECT_EQ(apply("CHANGE", "PRES", "1e308*10"), 3);
  EXPECT_EQ(real(2), 1.5);
  testing::expect_one_box(printed(), "Assigned value is not recognised as a real@1e308*10", "FAILURE",
                          "(PARRGT,   3)");
}

TEST_F(ConstantStatements, UndefinedRealsAreSetWithAWarningButNotScaled) {
  // There is no value to multiply, so the constant must still be undefined afterwards.
  EXPECT_EQ(apply("SCALE", "UNDEF", "2"), 2);
  EXPECT_TRUE(SDUNDF(real(3)));
  testing::expect_one_box(printed(), "UNDEF is undefined - cannot scale.", "FAILURE", "(PARCCR,   2)");
  unit_capture(kStdoutUnit);
  make_undefined(GLOR.TIMEO);
  // CHANGE stores the new value and returns 0; the box is a WARNING, not a FAILURE.
  EXPECT_EQ(apply("CHANGE", "TIMEO", "1"), 0);
  EXPECT_EQ(GLOR.TIMEO, 1.0);
  testing::expect_one_box(printed(),
                          "TIMEO is undefined - possibly defined with model code@Value may be overwritten by model "
                          "code expression during solution.",
                          "WARNING", "(PARCCR,   1)");
  unit_capture(kStdoutUnit);
  // Integers mark an undefined value with kUndefined. CHANGE replaces it in the same way and
  // prints the same message.
  GLOI.MLEVEL = kUndefined;
  EXPECT_EQ(apply("CHANGE", "MLEVEL", "0"), 0);
  EXPECT_EQ(GLOI.MLEVEL, 0);
  EXPECT_EQ(testing::boxes_with(printed(), "MLEVEL is undefined - possibly defined with model code").size(), 1u);
}

}  // namespace
}  // namespace tna
