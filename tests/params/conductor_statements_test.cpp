// Conductor statements: status letters of the selection, CHANGE and SCALE of
// its values and the undefined values met on the way.
#include <gtest/gtest.h>

#include <string>

#include "params/conductor_network.h"
#include "params/conductor_statements.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/network_builder.h"
#include "support/run_state.h"
#include "support/message_boxes.h"

namespace tna {
namespace {

// A statement refused with its status and message text.
struct Refusal {
  std::int32_t code;
  const char* reference;
  const char* value;
  std::int32_t status;
  const char* text;
};

// PARCND from the main model, with NextFreeIntegerCore checked to be given
// back; standard output captured afresh.
std::int32_t statement(std::string_view command, std::int32_t code, std::string_view reference,
                       std::string_view value) {
  // A caller that reads the captured output afterwards sees the boxes of this one statement only.
  unit_capture(kStdoutUnit);
  const std::int32_t before = FLAGS.NextFreeIntegerCore;
  std::int32_t status = -1;
  PARCND(command, code, reference, value, 1, status);
  // Checked whatever the status, so a refused statement must release its node lists just as a
  // completed one does.
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, before) << reference;
  return status;
}

TEST(ConductorStatements, LettersGoToTheSelectionOnly) {
  Text<1> letters_words[4] = {"A", "A", "A", "A"};
  // Conductor numbers count from 1, so this selection means letters_words[2] and letters_words[0].
  // Entries 2 and 4 are outside it and must keep their A.
  std::int32_t selection[] = {3, 1};
  std::int32_t status = -1;
  PARSTZ(Slice1<std::int32_t>(selection, 2), 2, "OFF    ", Slice1<Text<1>>(letters_words, 4), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(letters_words[0], "O");
  // With a count of 1 only the first number of the selection, 3, is used.
  PARSTZ(Slice1<std::int32_t>(selection, 2), 1, "I", Slice1<Text<1>>(letters_words, 4), status);
  EXPECT_EQ(letters_words[2], "I");
  EXPECT_EQ(letters_words[1], "A");
  EXPECT_EQ(letters_words[3], "A");
}

TEST(ConductorStatements, UndefinedValuesAreSetByChangeButNotScaled) {
  unit_capture(kStdoutUnit);
  double values[3] = {1.0, 2.0, 3.0};
  make_undefined(values[1]);
  std::int32_t selection[] = {1, 2, 3};
  std::int32_t status = -1;
  // The undefined value does not stop the loop: 1 and 3 are doubled to 2 and 6, the middle one
  // stays undefined, and status 2 reports it.
  PARSTR(Slice1<std::int32_t>(selection, 3), 3, "SCALE  ", 2.0, Slice1<double>(values, 3), status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(values[0], 2.0);
  EXPECT_TRUE(SLUNDF(values[1]));
  EXPECT_EQ(values[2], 6.0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Entity undefined - possibly defined with model code", "FAILURE",
                          "(PARSTR,   2)");
  unit_capture(kStdoutUnit);
  // The count of 2 leaves the third value at 6. CHANGE replaces the undefined value and returns
  // status 0, yet still prints a box, whose number 1 is not the returned status.
  PARSTR(Slice1<std::int32_t>(selection, 3), 2, "CHANGE", 0.5, Slice1<double>(values, 3), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values[0], 0.5);
  EXPECT_EQ(values[1], 0.5);
  EXPECT_EQ(values[2], 6.0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Entity undefined - possibly defined with model code", "FAILURE",
                          "(PARSTR,   1)");
}

// A product that is not finite leaves the value; reported once.
TEST(ConductorStatements, ScaledValuesThatAreNotFiniteAreLeft) {
  unit_capture(kStdoutUnit);
  double values[3] = {1e-300, 2.0, 3.0};
  std::int32_t selection[] = {1, 2, 3};
  std::int32_t status = -1;
  // 1e-300 times 1e308 is about 1e8 and is stored. 2e308 and 3e308 exceed the largest double,
  // about 1.8e308, so those two values stay and share one box.
  PARSTR(Slice1<std::int32_t>(selection, 3), 3, "SCALE  ", 1e308, Slice1<double>(values, 3), status);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(values[0], 1e-300 * 1e308);
  EXPECT_EQ(values[1], 2.0);
  EXPECT_EQ(values[2], 3.0);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Scaled value is not a finite real@Factor 1e+308", "FAILURE",
                          "(PARSTR,   3)");
}

// Thermal nodes 1, 2 and 3; three GL and one GF between 1 and 2.
class ConductorStatement : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    net.node(1);
    net.node(2);
    net.node(3);
    // The conductances are 1, 2 and 3, so the first GL starts at 1.0, the value later checks use
    // to see that nothing was changed.
    for (int i = 0; i < 3; ++i) gl[i] = net.gl(1, 2, 1.0 + i);
    net.gf(1, 2, 5.0);
    net.build();
    // gl keeps what the builder returned when a conductor was added; g keeps the number it has in
    // the built arrays, which is what the global arrays are indexed with.
    for (int i = 0; i < 3; ++i) g[i] = net.number(testing::NetworkBuilder::GL, gl[i]);
  }
  void TearDown() override { testing::reset_run_state(); }

  // Status letters of the three GL, in the order they were added, as one string: IAI means that
  // only the second is active.
  std::string letters() const {
    std::string s;
    for (int i = 0; i < 3; ++i) s += std::string(gar_linearcondacts(g[i]).view());
    return s;
  }

  testing::NetworkBuilder net;
  int gl[3] = {};
  std::int32_t g[3] = {};
};

TEST_F(ConductorStatement, LettersFromOnAndOffWhateverTheCommand) {
  // GL match in either node order, so (2,1) reaches the three conductors entered as 1 to 2.
  EXPECT_EQ(statement("CHANGE", 42, "(2,1)", "OFF    "), 0);
  EXPECT_EQ(letters(), "III");
  EXPECT_EQ(statement("CHANGE", 42, "(1,2,2)", "ON"), 0);
  EXPECT_EQ(letters(), "IAI");
  // ON as the value makes this a status statement even under SCALE: the letters become A and the
  // conductance checked next is still 1.0.
  EXPECT_EQ(statement("SCALE  ", 42, "(1,2)", "ON"), 0);
  EXPECT_EQ(letters(), "AAA");
  EXPECT_EQ(gar_linearconds(g[0]), 1.0);
  EXPECT_EQ(statement("CHANGE", 44, "(1,2)", "OFF"), 0);
  EXPECT_EQ(gar_fluidiccondacts(1), "I");
}

TEST_F(ConductorStatement, ChangeReadsAnExpressionScaleALiteral) {
  // 2.5*(1+1) is evaluated to 5 and stored in all three GL.
  EXPECT_EQ(statement("CHANGE", 42, "(1,2)", "2.5*(1+1)"), 0);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(gar_linearconds(g[i]), 5.0);
  make_undefined(gar_linearconds(g[1]));
  // The defined values go from 5 to 10 although the statement ends with status 2. A caller must
  // not take a nonzero status to mean that nothing was changed.
  EXPECT_EQ(statement("SCALE  ", 42, "(1,2)", "2"), 2);
  EXPECT_EQ(gar_linearconds(g[0]), 10.0);
  EXPECT_TRUE(SLUNDF(gar_linearconds(g[1])));
  EXPECT_EQ(gar_linearconds(g[2]), 10.0);
  // SCALE takes a plain number, so the expression that CHANGE would accept is refused and the
  // value stays 10.
  EXPECT_NE(statement("SCALE  ", 42, "(1,2)", "1+1"), 0);
  EXPECT_EQ(gar_linearconds(g[0]), 10.0);
}

TEST_F(ConductorStatement, RefusalsGiveTheCoreBack) {
  // Kind 12 is refused as no conductor kind, and kinds 45 and 47 refuse ON and OFF. Node 3 has no
  // conductor, and only three join 1 and 2, so a fourth does not exist. Sequence number 0 keeps
  // the status 7 and the text that PARCNP gives it.
  const Refusal cases[] = {
      {12, "(1,2)", "1", 1, "Invalid entity type - not a conductor"},
      {45, "(1,2)", "ON", 9, "Cannot change status of GVs"},
      {47, "(1,2)", "OFF", 10, "Cannot change status of GPs"},
      {42, "(1,3)", "1", 11, "No matching conductors found"},
      {42, "(1,2,4)", "1", 11, "No matching conductors found"},
      {42, "(1,2,0)", "1", 7, "Sequence number not valid@0"},
  };
  for (const Refusal& c : cases) {
    EXPECT_EQ(statement("CHANGE", c.code, c.reference, c.value), c.status) << c.reference;
    EXPECT_EQ(testing::boxes_with(unit_captured(kStdoutUnit), c.text).size(), 1u) << c.text;
  }
  EXPECT_EQ(letters(), "AAA");
  EXPECT_EQ(gar_linearconds(g[0]), 1.0);
}

TEST_F(ConductorStatement, NoCoreForTheSelection) {
  // Both lists fit (from position 2 on, three words of room each); the six
  // words of the GL selection do not.
  FLAGS.LenDynamicCore = FLAGS.NextFreeIntegerCore + 8;
  // From free position m the lists for (1,2) move it to m+4. The core ends at m+8, which leaves
  // four words for a selection that asks for six.
  EXPECT_EQ(statement("CHANGE", 42, "(1,2)", "OFF"), 8);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Insufficient dynamic core@Increase DYSTOR", "FAILURE",
                          "(PARCND,   8)");
  EXPECT_EQ(letters(), "AAA");
}

// Each conductor of the selection is changed once, also one whose two ends
// the ties made one node (it stands twice in the master's list).
using TiedConductorStatement = testing::OnTiedConductorNetwork;

TEST_F(TiedConductorStatement, ScaleByEveryConductorScalesEachOnce) {
  // The values start at 10 times the number. A conductor met twice in the list of node 1 would end
  // at 40 times its number instead of 20.
  EXPECT_EQ(statement("SCALE  ", 42, "(*)", "2"), 0);
  for (std::int32_t g = 1; g <= 4; ++g) EXPECT_EQ(gar_linearconds(g), 20.0 * g) << g;
  // GL 1, 3 and 4 have both ends on node 1 and double again, to 40, 120 and 160.
  EXPECT_EQ(statement("SCALE  ", 42, "(1,1)", "2"), 0);
  EXPECT_EQ(gar_linearconds(1), 40.0);
  EXPECT_EQ(gar_linearconds(2), 40.0);  // GL 2 joins 1 and 4
  EXPECT_EQ(gar_linearconds(3), 120.0);
  EXPECT_EQ(gar_linearconds(4), 160.0);
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

// Statements on links, GV and GP over the network of every kind.
class LinkStatement : public testing::OnConductorNetwork {
 protected:
  // Status letters of links 1 and 2 as one string.
  static std::string link_letters() {
    return std::string(gar_massflowlinkstatuses(1).view()) + std::string(gar_massflowlinkstatuses(2).view());
  }
};

TEST_F(LinkStatement, LinksByDirectionAndTheRefusedStatusChanges) {
  // Links have a direction: (101,102) reaches link 1 only, and (102,101) below reaches link 2
  // only.
  EXPECT_EQ(statement("CHANGE", 46, "(101,102)", "OFF"), 0);
  EXPECT_EQ(link_letters(), "IA");
  EXPECT_EQ(statement("CHANGE", 46, "(102,101)", "0.25"), 0);
  EXPECT_EQ(gar_massflowlinkflowrates(1), 10.0);
  EXPECT_EQ(gar_massflowlinkflowrates(2), 0.25);
  // Kind 47 finds its conductors through the links too, but changes the fitting loss; link 2 keeps
  // its 200.
  EXPECT_EQ(statement("CHANGE", 47, "(101,102)", "3"), 0);
  EXPECT_EQ(gar_massflowlinkfittinglosses(1), 3.0);
  EXPECT_EQ(gar_massflowlinkfittinglosses(2), 200.0);
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());

  // The refusal of a status change comes before the search: kind 47 with (1,2) gives 10, not 11,
  // though no link joins these nodes.
  const Refusal cases[] = {
      {45, "(1,2)", "ON", 9, "Cannot change status of GVs"},
      {47, "(1,2)", "OFF", 10, "Cannot change status of GPs"},  // no link joins 1 and 2
      {47, "(101,102)", "ON", 10, "Cannot change status of GPs"},
      {42, "(1,101)", "1", 11, "No matching conductors found"},
      {46, "(1,2)", "ON", 11, "No matching conductors found"},
  };
  for (const Refusal& c : cases) {
    EXPECT_EQ(statement("CHANGE", c.code, c.reference, c.value), c.status) << c.reference;
    const std::string number = std::to_string(c.status);
    // The status is right-justified in four places, so 9 gets three blanks and 10 or 11 gets two.
    testing::expect_one_box(unit_captured(kStdoutUnit), c.text, "FAILURE",
                            "(PARCND," + std::string(4 - number.size(), ' ') + number + ")");
  }
  EXPECT_EQ(link_letters(), "IA");
  EXPECT_EQ(gar_vfaccondacts(1), "A");
}

}  // namespace
}  // namespace tna
