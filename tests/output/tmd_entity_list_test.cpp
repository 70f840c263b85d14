/*
 * Checks how GffParseEntityList turns an entity string such as NODES(T, C), CONDUCTORS(GL) into
 * three block switches, a flag for each node entity and six conductor flags, and which message
 * boxes it prints for faulty text. The fixture builds a small model whose user entities extend the
 * global entity table. The parse helper then passes that table and a text to the parser, captures
 * unit 6 and returns flags and boxes together in a Parsed. The tests compare these with tables of
 * texts, so the fixture's entities, kFlags and the expected positions have to change together.
 */
#include "output/tmd_entity_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::boxes_in;
using testing::MessageBox;

// Real user entities HEATFLUX (flag 42), VERY_LONG_NAME_X (43), SHARED (44);
// integer ZONE (45), SHARED (46); character MATERIAL (47).
constexpr std::int32_t kFlags = 47;

struct Parsed {
  // The parse is expected to set each of these to 0 or 1, so a -1 left over shows a value it never
  // wrote.
  std::int32_t nodes = -1, conductors = -1, constants = -1;
  std::vector<std::int32_t> node_flags;  // the positions set to 1
  std::vector<std::int32_t> cond_flags;  // the six flags
  std::vector<MessageBox> boxes;
};

// Runs one text through the parser with fresh flag arrays. Capture starts before the call because
// the tests parse several texts in turn and expect each result to hold its own boxes alone.
Parsed parse(std::string_view text) {
  unit_capture(6);
  Array1<std::int32_t> nodeflags(kFlags), condflags(6);
  nodeflags.fill(7);  // neither 0 nor 1: shows what the parse left untouched
  condflags.fill(7);
  Parsed p;
  GffParseEntityList(text, "DMPTMD", SPRNOD, SPRSIZ.MaxUserEntities, SPRSIZ.NumUserEntityKinds,
                     SPRSIZ.NumUserCharEntities, SPRSIZ.NumUserIntEntities, SPRSIZ.NumUserRealEntities, p.nodes,
                     p.conductors, p.constants, nodeflags.all(), condflags.all());
  // Keeps the positions equal to 1, so a flag cleared to 0 and one left at 7 look the same here;
  // the conductor flags below are copied raw and do show the difference.
  for (std::int32_t i = 1; i <= kFlags; ++i) {
    if (nodeflags(i) == 1) p.node_flags.push_back(i);
  }
  for (std::int32_t k = 1; k <= 6; ++k) p.cond_flags.push_back(condflags(k));
  p.boxes = boxes_in(unit_captured(6));
  return p;
}

std::vector<std::int32_t> all_node_flags() {
  std::vector<std::int32_t> all;
  for (std::int32_t i = 1; i <= kFlags; ++i) all.push_back(i);
  return all;
}

class EntityString : public ::testing::Test {
 protected:
  // The parser's inputs SPRNOD and SPRSIZ are global, so the state is reset before building and
  // again in TearDown to keep other tests unaffected.
  void SetUp() override {
    testing::reset_run_state();
    testing::ModelBuilder b;
    b.submodel("MAIN", 0).thermal_nodes(1, 2);
    // Positions follow the order real, integer, character after 41 built-in flags: 41 + 3 + 2 + 1
    // = 47, which is kFlags.
    b.user_entities({"HEATFLUX", "VERY_LONG_NAME_X", "SHARED"}, {"ZONE", "SHARED"}, {"MATERIAL"});
    b.build();
  }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(EntityString, BlocksSelectNodesConductorsAndConstants) {
  // Six 7s mean the conductor flags were not touched, as expected when the text has no CONDUCTORS
  // block; with such a block, unnamed kinds become 0.
  const std::vector<std::int32_t> none = {7, 7, 7, 7, 7, 7}, all6 = {1, 1, 1, 1, 1, 1};
  struct Case {
    std::string text;
    std::int32_t nodes, conductors, constants;
    std::vector<std::int32_t> node_flags, cond_flags;
  };
  // A blank text selects everything, and a block without brackets selects all of its kind. The
  // bracket contents of CONSTANTS are accepted without a message, whatever the names.
  const std::vector<Case> cases = {
      {"", 1, 1, 1, all_node_flags(), all6},
      {"   ", 1, 1, 1, all_node_flags(), all6},
      {"NODES", 1, 0, 0, all_node_flags(), none},
      {"NODES(T, QI)", 1, 0, 0, {2, 6}, none},
      {"NODES( T ,C,ZZB)", 1, 0, 0, {2, 3, 37}, none},
      {"CONDUCTORS", 0, 1, 0, {}, all6},
      {"CONDUCTORS(GL, GV, GP)", 0, 1, 0, {}, {1, 0, 0, 1, 0, 1}},
      {"CONSTANTS(ANY, THING)", 0, 0, 1, {}, none},
      {"NODES(T),\tCONDUCTORS(M),CONSTANTS", 1, 1, 1, {2}, {0, 0, 0, 0, 1, 0}},
      // A later block of the same kind starts over.
      {"NODES(T), NODES(C)", 1, 0, 0, {3}, none},
      {"NODES(T), NODES", 1, 0, 0, all_node_flags(), none},
      // User entities by name, every kind searched.
      {"NODES(HEATFLUX, MATERIAL, ZONE)", 1, 0, 0, {42, 45, 47}, none},
      {"NODES(SHARED)", 1, 0, 0, {44, 46}, none},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    EXPECT_EQ(p.nodes, c.nodes) << c.text;
    EXPECT_EQ(p.conductors, c.conductors) << c.text;
    EXPECT_EQ(p.constants, c.constants) << c.text;
    // Node flags are compared only when a NODES block was seen; otherwise their contents are not
    // part of the expected result.
    if (c.nodes == 1) {
      EXPECT_EQ(p.node_flags, c.node_flags) << c.text;
    }
    EXPECT_EQ(p.cond_flags, c.cond_flags) << c.text;
    EXPECT_TRUE(p.boxes.empty()) << c.text;
  }
}

// The messages by number, in order, with the flags that still came out.
TEST_F(EntityString, FaultsAreReportedAndParsingGoesOn) {
  struct Case {
    std::string text;
    std::vector<std::string> references;
    std::int32_t nodes, conductors;
    std::vector<std::int32_t> node_flags;
  };
  // Three commas give three boxes, one for the empty name before each. A missing comma ends the
  // parse, so CONDUCTORS stays 0 there, while an unknown name is skipped and later names and
  // blocks still count. Block names are case-sensitive.
  const std::vector<Case> cases = {
      {",,,", {"5", "5", "5"}, 0, 0, {}},
      {"NODES()", {"3"}, 1, 0, {}},
      {"NODES(T,)", {"3"}, 1, 0, {2}},
      {"NODES(T) CONDUCTORS", {"1"}, 1, 0, {2}},
      {"NODES(T, C", {"2"}, 1, 0, {2, 3}},
      {"nodes, Nodes", {"5", "5"}, 0, 0, {}},
      {"NODES(T, TEMP), CONDUCTORS(GL, G)", {"3", "4"}, 1, 1, {2}},
      // A user entity name longer than 10 characters cannot be named.
      {"NODES(VERY_LONG_NAME_X)", {"3"}, 1, 0, {}},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    std::vector<std::string> references;
    for (const MessageBox& b : p.boxes) {
      EXPECT_EQ(b.banner, "FAILURE") << c.text;
      std::string number;
      // The reference holds the routine name and a padded number, so keeping just the digits
      // yields "3" whatever the padding.
      for (const char ch : b.reference) {
        if (ch >= '0' && ch <= '9') number += ch;
      }
      references.push_back(number);
      EXPECT_EQ(b.reference.substr(0, 20), "(ParseGffEntityList,") << c.text;
    }
    EXPECT_EQ(references, c.references) << c.text;
    EXPECT_EQ(p.nodes, c.nodes) << c.text;
    EXPECT_EQ(p.conductors, c.conductors) << c.text;
    if (c.nodes == 1) {
      EXPECT_EQ(p.node_flags, c.node_flags) << c.text;
    }
  }
}

// Names are cut to 10 characters before lookup, so the 11-letter TEMPERATURE is quoted as
// TEMPERATUR while the full text is quoted unchanged.
TEST_F(EntityString, MessagesQuoteTheNameTheTextAndTheCaller) {
  const Parsed unknown = parse("NODES(T, TEMPERATURE)");
  ASSERT_EQ(unknown.boxes.size(), 1u);
  EXPECT_EQ(unknown.boxes[0].text(),
            "Entity name invalidParsing GFF entity string'TEMPERATUR' found in'NODES(T, TEMPERATURE)'DMPTMD called");
  const Parsed kind = parse("CONDUCTORS(GX)");
  ASSERT_EQ(kind.boxes.size(), 1u);
  EXPECT_EQ(kind.boxes[0].text(),
            "Invalid conductor typeParsing GFF entity string'GX' found in'CONDUCTORS(GX)'DMPTMD called");
  const Parsed block = parse("  NODE(T)");
  ASSERT_EQ(block.boxes.size(), 1u);
  EXPECT_EQ(block.boxes[0].text(), "Invalid block nameParsing GFF entity stringFound \"NODE\"DMPTMD called");
}

// The caret stands under the first character after ")" (message 1) and under
// "(" (message 2), the text being quoted after one quote character.
TEST_F(EntityString, CaretMarksTheFaultyColumn) {
  struct Case {
    std::string text, first_line;
    std::size_t caret;  // the position in the text (from 1) the caret stands under
  };
  const std::vector<Case> cases = {
      {"NODES(T) CONDUCTORS", "Comma missing after close-bracket", 9},  // ")" at 8
      {"CONDUCTORS(GL, GR", "Close-bracket missing", 11},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.text);
    ASSERT_EQ(p.boxes.size(), 1u) << c.text;
    const std::vector<std::string> rows = testing::lines_of(p.boxes[0].rows);
    // Starts past the end, so a box that never quotes the text fails the assertion below instead
    // of indexing a missing row.
    std::size_t quoted = rows.size();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].find("'" + c.text + "'") != std::string::npos) quoted = i;
    }
    ASSERT_LT(quoted + 1, rows.size()) << p.boxes[0].rows;
    const std::size_t quote = rows[quoted].find('\'');
    // The opening quote sits at index quote, so character n of the text is at quote + n: for the
    // first case the caret is expected at quote + 9.
    EXPECT_EQ(rows[quoted + 1].find('^'), quote + c.caret) << p.boxes[0].rows;
    EXPECT_EQ(rows[quoted + 1].substr(quote, c.caret).find_first_not_of(' '), std::string::npos);
    EXPECT_TRUE(p.boxes[0].shows(c.first_line)) << c.text;
  }
}

// The whole declared length is parsed: a comma followed by blanks opens an
// empty block, a comma at the very end does not.
TEST_F(EntityString, TheWholeDeclaredLengthIsParsed) {
  const std::string blanks_after = "NODES,              ";
  const Parsed padded = parse(blanks_after);
  ASSERT_EQ(padded.boxes.size(), 1u);
  EXPECT_EQ(padded.boxes[0].text(), "Invalid block nameParsing GFF entity stringFound \"\"DMPTMD called");
  EXPECT_EQ(padded.nodes, 1);
  EXPECT_TRUE(parse("NODES,").boxes.empty());
  EXPECT_TRUE(parse("NODES              ").boxes.empty());
  // Only the first 100 characters of a list count.
  const std::string long_list = "NODES(" + std::string(98, ' ') + "T  ,C)";
  // Inside the bracket T is character 99 and C is character 103, so the cut at 100 keeps T (flag
  // 2) and drops C without a message.
  const Parsed cut = parse(long_list);
  EXPECT_EQ(cut.node_flags, std::vector<std::int32_t>{2});
  EXPECT_TRUE(cut.boxes.empty());
}

}  // namespace
}  // namespace tna
