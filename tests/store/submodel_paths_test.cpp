/*
 * Tests how submodel prefixes such as X:A: are resolved to submodel numbers, how a submodel's path
 * is written out, and which submodel owns a node, conductor or list entry. Each test builds its
 * model with ModelBuilder, which numbers submodels from 1 in depth-first order and fills the
 * global directory and names that the routines read. Messages are printed to unit 6, captured
 * there and searched for expected text. Because the model is global, it is reset after each test,
 * and also between cases where one test builds several models.
 */
#include "store/submodel_paths.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::ModelBuilder;

class SubmodelPaths : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(6); }
  void TearDown() override { testing::reset_run_state(); }
  std::string shown() { return unit_captured(6); }

  // Submodels named and nested as given, in depth-first order.
  static void tree(const std::vector<std::pair<std::string, int>>& subs) {
    ModelBuilder b;
    for (const auto& [name, level] : subs) b.submodel(name, level);
    b.build();
  }
};

// 1 MAIN, 2 X, 3 A under X, 4 A under MAIN.
void direct_child_tree() {
  ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 2);
  b.submodel("X", 1).thermal_nodes(1, 3).fluid_nodes(1, 1);
  b.submodel("A", 2);
  b.submodel("A", 1).thermal_nodes(7, 7).fluid_nodes(1, 2);
  b.build();
}

// 1 MAIN, 2 X, 3 A under X, 4 Y, 5 A under Y, 6 B under that A.
void two_deep_a_tree() {
  ModelBuilder b;
  b.submodel("MAIN", 0);
  b.submodel("X", 1);
  b.submodel("A", 2);
  b.submodel("Y", 1);
  b.submodel("A", 2);
  b.submodel("B", 3);
  b.build();
}

// A case names the function that builds its model, because the directory is global and cannot be
// held in the table. Status 77 in a row means that the call leaves it alone.
struct PrefixCase {
  void (*model)();
  std::int32_t current;
  std::string text;
  std::int32_t status, result, position;  // result and position after the call (start: 99, 1)
  std::string message;                    // shown when not empty
};

TEST_F(SubmodelPaths, PrefixesResolveBelowTheCurrentSubmodel) {
  const std::string name25(25, 'N');
  // The first name of a prefix may match at any depth below the current submodel, but a later one
  // must be a direct child of the match before it. From MAIN in the second tree, A:B: starts with
  // both A's, and only number 5 has a child B, so the result is 6. Y:B: fails because B lies two
  // levels below Y. On success position moves just past the last colon, from 1 to 5 for X:A:12.
  const std::vector<PrefixCase> cases = {
      // A direct child wins over a deeper submodel of the same name.
      {direct_child_tree, 1, "A:12", 0, 4, 3, ""},
      {direct_child_tree, 1, "X:A:12", 0, 3, 5, ""},
      {direct_child_tree, 2, "A:12", 0, 3, 3, ""},
      // Level names are upper-cased before they are compared.
      {direct_child_tree, 1, "x:a:12", 0, 3, 5, ""},
      {direct_child_tree, 1, "CURRENT:12", 0, 1, 9, ""},
      {direct_child_tree, 3, "CURRENT:12", 0, 3, 9, ""},
      // Below the current submodel only.
      {direct_child_tree, 2, "X:12", 2, 99, 1, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@X"},
      // Two deeper A's: ambiguous; a path that tells them apart resolves.
      {two_deep_a_tree, 1, "A:5", 2, 99, 1, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@A"},
      {two_deep_a_tree, 1, "Y:A:5", 0, 5, 5, ""},
      {two_deep_a_tree, 1, "A:B:5", 0, 6, 5, ""},
      {two_deep_a_tree, 1, "Y:B:5", 2, 99, 1, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@Y:B"},
      // "current" is a submodel name like any other.
      {two_deep_a_tree, 1, "current:5", 2, 99, 1, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@current"},
      // Syntax errors: an empty level name or one of 25 characters.
      {two_deep_a_tree, 1, "A::5", 1, 99, 1, "Mistake in ZENT/ZLABEL, syntax error at \":\"@:"},
      {two_deep_a_tree, 1, ":5", 1, 99, 1, "Mistake in ZENT/ZLABEL, syntax error at \":\"@:"},
      {two_deep_a_tree, 1, name25 + ":5", 1, 99, 1,
       "Mistake in ZENT/ZLABEL, syntax error at \":\"@" + name25 + ":"},
      // No prefix: nothing changes.
      {two_deep_a_tree, 1, "15", 77, 99, 1, ""},
      {two_deep_a_tree, 1, "(X:Y)", 77, 99, 1, ""},
  };
  for (const PrefixCase& c : cases) {
    // The cases share one test body, so the model and messages of the case before have to be
    // cleared here and the capture started again.
    testing::reset_run_state();
    unit_capture(6);
    c.model();
    std::int32_t position = 1, result = 99, status = 77;
    LSMINT(gar_modeldirectory, 18, FLAGS.NumSubmodels, 1, c.current, gar_modelnames, c.text,
           static_cast<std::int32_t>(c.text.size()), position, result, status);
    EXPECT_EQ(status, c.status) << c.text;
    EXPECT_EQ(result, c.result) << c.text;
    EXPECT_EQ(position, c.position) << c.text;
    if (c.message.empty()) {
      EXPECT_EQ(shown(), "") << c.text;
    } else {
      EXPECT_TRUE(testing::message_shown(shown(), c.message)) << c.text << "\n" << shown();
      EXPECT_NE(shown().find("FAILURE"), std::string::npos);
      EXPECT_NE(shown().find("(LSMINT,   " + std::to_string(c.status) + ")"), std::string::npos) << shown();
    }
  }
}

TEST_F(SubmodelPaths, PrefixFailuresAreSilentWithoutReporting) {
  two_deep_a_tree();
  std::int32_t position = 1, result = 0, status = 0;
  // The fourth argument, 0 here and 1 in the other calls, controls the message; the status is
  // returned either way.
  LSMINT(gar_modeldirectory, 18, 6, 0, 1, gar_modelnames, "A:5", 3, position, result, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(shown(), "");
}

TEST_F(SubmodelPaths, PrefixOfMoreThan99LevelNamesIsRefused) {
  // A chain of 102 submodels named S, each the child of the one before.
  ModelBuilder b;
  b.submodel("MAIN", 0);
  for (int level = 1; level <= 101; ++level) b.submodel("S", level);
  b.build();
  std::string text;
  // 99 names lead from MAIN, number 1, to number 100. A hundredth would reach number 101, which
  // exists, so the refusal below comes from the limit on names and not from a missing submodel.
  for (int i = 0; i < 99; ++i) text += "S:";
  std::int32_t position = 1, result = 0, status = 0;
  LSMINT(gar_modeldirectory, 18, 102, 1, 1, gar_modelnames, text + "9", static_cast<std::int32_t>(text.size()) + 1,
         position, result, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(result, 100);
  text += "S:";
  position = 1;
  LSMINT(gar_modeldirectory, 18, 102, 1, 1, gar_modelnames, text + "9", static_cast<std::int32_t>(text.size()) + 1,
         position, result, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(position, 1);
  EXPECT_TRUE(testing::message_shown(shown(), "invalid or ambiguous submodel@" + text.substr(0, text.size() - 1)));
}

TEST_F(SubmodelPaths, MoreDeepMatchesThanTheCandidateListAreAmbiguousUnlessADirectChildFollows) {
  // 101 submodels X, each holding an A; then, for the second model, a direct A.
  for (const bool direct : {false, true}) {
    testing::reset_run_state();
    ModelBuilder b;
    b.submodel("MAIN", 0);
    // The A's get the odd numbers from 3 to 203. The hundredth, 201, fills the last place of the
    // list and the next one overflows it, which gives status 4.
    for (int i = 0; i < 101; ++i) {
      b.submodel("X", 1);
      b.submodel("A", 2);
    }
    if (direct) b.submodel("A", 1);
    b.build();
    std::array<std::int32_t, 100> found{};
    Text<24> level("A");
    std::int32_t count = 0, status = 0;
    SNMINC(gar_modeldirectory, 18, FLAGS.NumSubmodels, 1, TextSlice(level.c, 1, 24), 1, gar_modelnames,
           Slice1<std::int32_t>(found.data(), 100), count, status);
    // The direct A comes last, as number 204, and replaces the hundred candidates already
    // gathered, so the overflow no longer counts.
    if (direct) {
      EXPECT_EQ(status, 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(found[0], FLAGS.NumSubmodels);
    } else {
      EXPECT_EQ(status, 4);
      EXPECT_EQ(count, 100);
      EXPECT_EQ(found[99], 201);
    }
  }
}

struct PathCase {
  std::int32_t m;
  std::string option, path;
  std::int32_t status, length;
};

TEST_F(SubmodelPaths, PathTextsFollowTheOption) {
  two_deep_a_tree();
  const std::vector<PathCase> cases = {
      {1, "ALL", "MAIN", 0, 4},        {1, " ", "MAIN", 0, 4},          {1, "SUBMODEL", "MAIN", 0, 4},
      {1, "ROOT", "MAIN", 0, 4},       {6, "ALL", "MAIN:Y:A:B", 0, 10}, {6, "", "MAIN:Y:A:B", 0, 10},
      {6, "SUBMODEL", "B", 0, 1},      {6, "ROOT", "MAIN:Y:A", 0, 8},   {2, "ROOT", "MAIN", 0, 4},
      {6, "all", "", 1, 1},            {6, "PARENT", "", 1, 1},         {7, "ALL", "", 2, 1},
      {0, "ALL", "", 2, 1},
  };
  for (const PathCase& c : cases) {
    // The question marks show that the routine overwrites the whole text, padding included, even
    // when it fails.
    std::string path(40, '?');
    std::int32_t length = -1, status = -1;
    LSUBMD(c.option, c.m, length, path, status);
    EXPECT_EQ(path, padded(c.path, 40)) << c.m << " " << c.option;
    EXPECT_EQ(status, c.status) << c.m << " " << c.option;
    EXPECT_EQ(length, c.length) << c.m << " " << c.option;
  }
  EXPECT_TRUE(testing::message_shown(shown(), "Invalid model number"));
  EXPECT_NE(shown().find("(SCCNAM,   1)"), std::string::npos);
}

TEST_F(SubmodelPaths, APathLongerThanItsTextIsCutThere) {
  two_deep_a_tree();
  const struct {
    std::size_t room;
    std::string path;
  } cases[] = {{6, "MAIN:Y"}, {7, "MAIN:Y:"}, {10, "MAIN:Y:A:B"}, {3, "MAI"}};
  // Status 3 and a length equal to the room come back for the exact fit as well: MAIN:Y:A:B has 10
  // characters.
  for (const auto& c : cases) {
    std::string path(c.room, '?');
    std::int32_t length = 0, status = 0;
    LSUBMD("ALL", 6, length, path, status);
    EXPECT_EQ(path, c.path) << c.room;
    EXPECT_EQ(status, 3) << c.room;
    EXPECT_EQ(length, static_cast<std::int32_t>(c.room)) << c.room;
  }
}

TEST_F(SubmodelPaths, NodePathsAndTheirErrorTexts) {
  // Eleven levels of 24-character names make a path of 274 characters.
  ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 1);
  std::string full = "MAIN";
  for (int level = 1; level <= 10; ++level) {
    const std::string name(24, static_cast<char>('A' + level));
    b.submodel(name, level);
    full += ":" + name;
  }
  b.submodel("LAST", 11).thermal_nodes(1, 1).fluid_nodes(4, 4);
  b.build();
  full += ":LAST";
  EXPECT_EQ(SUBMDN(1, "ALL", 8), "MAIN    ");
  // Node 2 is the thermal node of LAST. Its path has 4 + 10 * 25 + 5 = 259 characters, so the
  // result of 256 drops the last three.
  EXPECT_EQ(SUBMDN(2, "ALL"), full.substr(0, 256));
  // Fluid nodes are numbered after the thermal nodes of the whole model, so node 3 is the fluid
  // node of LAST, and 0 and 4 lie outside the range.
  EXPECT_EQ(SUBMDN(3, "SUBMODEL", 6), "LAST  ");
  EXPECT_EQ(SUBMDN(0, "ALL", 30), padded("SUBMDN: Invalid node number", 30));
  EXPECT_EQ(SUBMDN(4, "ALL", 30), padded("SUBMDN: Invalid node number", 30));
  EXPECT_EQ(SUBMDN(2, "PARENT", 30), padded("SUBMDN: Invalid argument", 30));
  GLOI.MODEL = 12;
  EXPECT_EQ(SUBMOD("ROOT", 5), "MAIN:");
  EXPECT_EQ(SUBMOD("X", 30), padded("SUBMOD: Invalid argument", 30));
  GLOI.MODEL = 13;
  EXPECT_EQ(SUBMOD("ALL", 30), padded("SUBMOD: Unexpected error", 30));
  EXPECT_EQ(shown().find("SUBMDN"), std::string::npos);  // the error texts are results, not messages
}

TEST_F(SubmodelPaths, PathsDeeperThanTheNameListFailWithTheirMessage) {
  ModelBuilder b;
  b.submodel("MAIN", 0);
  for (int level = 1; level <= 100; ++level) b.submodel("S", level).thermal_nodes(1, 1);
  b.build();
  // Level 99 still fits the 100 names of a path; level 100 does not.
  std::string path(256, ' ');
  std::int32_t length = 0, status = 0;
  // Submodel 100 is at level 99, so its path has exactly 100 names. The limit applies to the whole
  // path even when just the last name is asked for.
  LSUBMD("SUBMODEL", 100, length, path, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(shown(), "");
  LSUBMD("SUBMODEL", 101, length, path, status);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(length, 1);
  EXPECT_TRUE(testing::message_shown(shown(), "Submodel nested too deep@A submodel path holds at most 100 names"))
      << shown();
  // Thermal node i lies in submodel i + 1, so node 100 belongs to submodel 101, whose path is too
  // deep.
  EXPECT_EQ(SUBMDN(100, "ALL", 24), padded("SUBMDN: Unexpected error", 24));
}

TEST_F(SubmodelPaths, ADirectoryWhoseLevelsSkipAGenerationIsAnError) {
  tree({{"MAIN", 0}, {"X", 1}, {"Z", 3}});
  Array1<Text<24>> out(100);
  std::int32_t count = 0, status = 0;
  // Z at level 3 follows X at level 1, so the way up from Z finds no submodel at level 2. X itself
  // lies above the gap and still resolves below.
  SCCNAM(gar_modeldirectory, 18, 4, gar_modelnames, 3, out, count, status);
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(testing::message_shown(
      shown(), "Error in Master model directory@Internal directory error, contact VARNOK support"));
  EXPECT_NE(shown().find("(SCCNAM,   2)"), std::string::npos);
  SCCNAM(gar_modeldirectory, 18, 4, gar_modelnames, 2, out, count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(out(1).view(), padded("MAIN", 24));
  EXPECT_EQ(out(2).view(), padded("X", 24));
}

TEST_F(SubmodelPaths, OwnersOfNodesAndListEntries) {
  direct_child_tree();  // thermal 2, 3, 0, 1; fluid 0, 1, 0, 2
  const std::int32_t thermal_owner[] = {1, 1, 2, 2, 2, 4};
  for (std::int32_t i = 1; i <= 6; ++i) EXPECT_EQ(NDSSMD(i), thermal_owner[i - 1]) << i;
  // The six thermal nodes come first, then the fluid ones: 7 in X, 8 and 9 in submodel 4. Numbers
  // outside are clamped, so 0 gives the first submodel and 50 the last.
  EXPECT_EQ(NDSSMD(7), 2);
  EXPECT_EQ(NDSSMD(8), 4);
  EXPECT_EQ(NDSSMD(9), 4);
  EXPECT_EQ(NDSSMD(0), 1);
  EXPECT_EQ(NDSSMD(50), 4);
  std::int32_t m = -1;
  SUBMDE(6, 3, m);
  EXPECT_EQ(m, 4);
  SUBMDE(7, 3, m);
  EXPECT_EQ(m, 0);
  SUBMDE(1, 16, m);
  EXPECT_EQ(m, 2);
  SUBMDE(1, 19, m);  // no such directory word
  EXPECT_EQ(m, 0);
  // Conductors by their kind's word: GL 4, GR 6, GF 5, GV 7, mass-flow links 17.
  const std::int32_t words[] = {4, 6, 5, 7, 17};
  for (std::int32_t type = 1; type <= 5; ++type) {
    // The word holds how many entries come before the submodel, so submodel m owns those from
    // word(m) + 1 to word(m + 1). Here submodel 2 has 1 and 2, submodel 3 has none, submodel 4 has
    // 3 to 5, and column 5 closes the last range.
    gar_modeldirectory(words[type - 1], 2) = 0;
    gar_modeldirectory(words[type - 1], 3) = 2;
    gar_modeldirectory(words[type - 1], 4) = 2;
    gar_modeldirectory(words[type - 1], 5) = 5;
    EXPECT_EQ(CDSSMD(2, type), 2) << type;
    EXPECT_EQ(CDSSMD(3, type), 4) << type;
  }
  // A type outside 1 to 5 ends the process instead of returning, so the call runs inside
  // exit_code_of, which hands back the exit code.
  EXPECT_EQ(testing::exit_code_of([] { CDSSMD(1, 6); }), 1);
  EXPECT_TRUE(testing::message_shown(shown(), "Invalid conductor type for VARNOK neutral file"));
  EXPECT_NE(shown().find("FATAL ERROR"), std::string::npos);
}

TEST_F(SubmodelPaths, ParentsAreTheNearestSubmodelOneLevelUp) {
  two_deep_a_tree();
  const std::int32_t parent_of[] = {0, 1, 2, 1, 4, 5};
  for (std::int32_t m = 1; m <= 6; ++m) {
    std::int32_t parent = -1;
    // For Y, number 4, the nearest earlier submodel one level up is MAIN, past both A and X. MAIN
    // has no parent and gives 0, which the starting -1 proves was written.
    GetParentModelNumber(m, parent);
    EXPECT_EQ(parent, parent_of[m - 1]) << m;
  }
  std::int32_t parent = -1;
  GetParentModelNumber(7, parent);
  EXPECT_EQ(parent, 0);
}

}  // namespace
}  // namespace tna
