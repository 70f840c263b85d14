#include "store/node_references.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::ModelBuilder;

// MAIN: thermal 1-10 (node 7 of status X, labels HOT_PLATE on 3 and
// WARM_HOTEL on 4), fluid 20 and 21, aliases HOT = 3 and PUMP = 20.
// SUB under MAIN: thermal 1-5, fluid 2 and 9, alias COLD = 2.
// Internal indices: MAIN thermal 1-10, SUB thermal 11-15, MAIN fluid 16-17,
// SUB fluid 18-19.
class NodeReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(6);
    ModelBuilder b;
    auto& main = b.submodel("MAIN", 0).thermal_nodes(1, 10);
    main.thermal[6].status = 'X';
    main.thermal[2].label = "HOT_PLATE";
    main.thermal[3].label = "WARM_HOTEL";
    main.fluid_nodes(20, 21).alias("HOT", 3).alias("PUMP", 20);
    b.submodel("SUB", 1).thermal_nodes(1, 5).fluid_nodes(2, 2).fluid_nodes(9, 9).alias("COLD", 2);
    b.build();
  }
  void TearDown() override { testing::reset_run_state(); }
  std::string shown() { return unit_captured(6); }

  // The nodes LSCHND selects.
  std::vector<std::int32_t> select(std::int32_t p, std::int32_t r, std::string_view zlabel, std::string_view type = "BOTH",
                                   std::int32_t with_x = 1, std::int32_t capacity = 50, std::int32_t* status_out = nullptr) {
    Array1<std::int32_t> list(50);
    std::int32_t status = -1, count = -1;
    LSCHND(p, capacity, type, with_x, "PRINT", r, zlabel, status, list.all(), count);
    if (status_out != nullptr) *status_out = status;
    std::vector<std::int32_t> nodes;
    for (std::int32_t k = 1; k <= count; ++k) nodes.push_back(list(k));
    return nodes;
  }
};

using Nodes = std::vector<std::int32_t>;

TEST_F(NodeReferences, HashListSelectsNodesOfTheSelectionAndOfPrefixedSubmodels) {
  EXPECT_EQ(select(1, 1, "#5,7;SUB:1-3"), (Nodes{5, 7, 11, 12, 13, 18}));
  // A prefix holds for its whole group.
  EXPECT_EQ(select(1, 1, "#SUB:1,3"), (Nodes{11, 13}));
  // A range covers the selection's own submodel only, not its children.
  EXPECT_EQ(select(1, 1, "#5-10"), (Nodes{5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(select(1, 1, "#5-10", "THERMAL", 0), (Nodes{5, 6, 8, 9, 10}));
  EXPECT_EQ(select(1, 1, "#SUB:2-9", "FLUID"), (Nodes{18, 19}));
  // Blanks outside quotes do not count; numbers and aliases mix.
  EXPECT_EQ(select(1, 1, "  # 2 , HOT - 4 ; SUB : COLD  ", "BOTH"), (Nodes{2, 3, 4, 12, 18}));
  // A negative selector: submodel -p alone, its groups without prefix.
  EXPECT_EQ(select(-2, -2, "#1-3"), (Nodes{11, 12, 13, 18}));
  EXPECT_EQ(select(2, 2, "#COLD"), (Nodes{12, 18}));
  // Aliases belong to their submodel: PUMP is MAIN's.
  EXPECT_EQ(select(1, -1, "#PUMP;SUB:4"), (Nodes{16}));
  // Each group's prefix is read within the group.
  EXPECT_EQ(select(1, 1, "#SUB:1;SUB:2"), (Nodes{11, 12, 18}));
  // A trailing "," is ignored.
  EXPECT_EQ(select(1, 1, "#1,"), (Nodes{1}));
  EXPECT_EQ(shown(), "");
}

TEST_F(NodeReferences, BlankAndLabelSelections) {
  EXPECT_EQ(select(-2, -2, " ").size(), 7u);
  EXPECT_EQ(select(1, 1, "").size(), 19u);
  EXPECT_EQ(select(1, 1, "", "THERMAL", 0).size(), 14u);
  EXPECT_EQ(select(1, 1, "HOT" + std::string(60, ' ')), (Nodes{3, 4}));
  EXPECT_EQ(select(1, 1, "PLATE"), (Nodes{3}));
  EXPECT_EQ(select(1, 1, "hot"), (Nodes{}));
  // The scanned submodels and the selector both limit the nodes.
  EXPECT_EQ(select(-1, 1, "HOT"), (Nodes{3, 4}));
  EXPECT_EQ(select(-2, 1, "#1").size(), 1u);
  EXPECT_EQ(select(1, 1, "#1", "NEITHER"), (Nodes{}));
}

struct ListCase {
  std::string zlabel;
  std::int32_t node;  // internal index
  bool selected;
  std::int32_t status;
  std::string message;  // after the context "TBL"
};

TEST_F(NodeReferences, HashListErrorsOfTheNodesOwnGroupsOnly) {
  const std::vector<ListCase> cases = {
      {"#10-5", 1, false, 2, "TBL: Illegal range construct in ZLABEL@Second value less than first"},
      {"#1-2-3", 1, false, 3, "TBL: Illegal range construct in ZLABEL@Consecutive dashes as delimiters"},
      {"#4-", 1, false, 4, "TBL: Illegal range construct in ZLABEL@No upper limit on range"},
      {"#NOPE", 1, false, 1, "TBL: Unrecognised sub-model / alias in ZLABEL@NOPE"},
      {"#COLD", 1, false, 1, "TBL: Unrecognised sub-model / alias in ZLABEL@COLD"},
      {"#1,;2", 2, false, 1, "TBL: Unrecognised sub-model / alias in ZLABEL@"},
      {"#99999999999", 1, false, 1, "TBL: Unrecognised sub-model / alias in ZLABEL@99999999999"},
      {"#" + std::string(41, '7'), 1, false, 1,
       ("TBL: Unrecognised sub-model / alias in ZLABEL@" + std::string(41, '7')).substr(0, 100)},
      {"#X:1", 1, false, 2, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@X"},
      // A prefix stands at its group's head: within it, the text before it is
      // read as the submodel's name.
      {"#1,SUB:5", 1, false, 2, "Mistake in ZENT/ZLABEL, invalid or ambiguous submodel@1,SUB"},
      // The evaluation stops at the first match.
      {"#1,5-3", 1, true, 0, ""},
      // Groups of other submodels are skipped without a message.
      {"#10-5;SUB:2", 12, true, 0, ""},
      {"#1-2-3;SUB:4", 14, true, 0, ""},
      {"#4-", 11, false, 0, ""},
      {"#SUB:1-", 1, false, 0, ""},
  };
  for (const ListCase& c : cases) {
    unit_capture(6);
    std::int32_t status = -1;
    EXPECT_EQ(NDOFZL(1, 2, 15, c.node, 1, "TBL", c.zlabel, status), c.selected) << c.zlabel;
    EXPECT_EQ(status, c.status) << c.zlabel;
    if (c.message.empty()) {
      EXPECT_EQ(shown(), "") << c.zlabel;
    } else {
      EXPECT_TRUE(testing::message_shown(shown(), c.message)) << c.zlabel << "\n" << shown();
    }
    // Silent without reporting.
    unit_capture(6);
    NDOFZL(1, 2, 15, c.node, 0, "TBL", c.zlabel, status);
    EXPECT_EQ(shown(), "") << c.zlabel;
  }
}

TEST_F(NodeReferences, SelectorAndListLengthFailures) {
  std::int32_t status = -1;
  EXPECT_FALSE(NDOFZL(0, 2, 15, 1, 1, "TBL", "", status));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(testing::message_shown(shown(), "TBL: Illegal current model number@Contact central support"));
  EXPECT_FALSE(NDOFZL(-3, 2, 15, 1, 0, "TBL", "", status));
  EXPECT_EQ(status, 1);
  const std::string long_list = "#1," + std::string(509, '1');
  EXPECT_TRUE(NDOFZL(1, 2, 15, 1, 1, "TBL", long_list, status));
  EXPECT_FALSE(NDOFZL(1, 2, 15, 1, 1, "TBL", long_list + "1", status));
  EXPECT_EQ(status, 2);
  EXPECT_TRUE(testing::message_shown(shown(), "TBL: ZLABEL too long@ ZLABEL must be less than 512 chars."));
  // A quote left open in a long field: the list is read within its 512
  // characters and refused.
  const std::string open_quote = padded("#'1", 900);
  EXPECT_FALSE(NDOFZL(1, 2, 15, 1, 0, "TBL", open_quote, status));
  EXPECT_EQ(status, 1);
}

TEST_F(NodeReferences, NodeListFailures) {
  std::int32_t status = -1;
  EXPECT_EQ(select(1, 0, "", "BOTH", 1, 50, &status), (Nodes{}));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(testing::message_shown(shown(), "Invalid submodel reference@Getting node list@@PRINT called"));
  EXPECT_NE(shown().find("@     Context............: PRINT called"), std::string::npos) << shown();
  unit_capture(6);
  EXPECT_EQ(select(1, 3, "", "BOTH", 1, 50, &status), (Nodes{}));
  EXPECT_EQ(status, 1);
  unit_capture(6);
  EXPECT_EQ(select(1, 1, "#1-5", "BOTH", 1, 3, &status), (Nodes{1, 2, 3}));
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(testing::message_shown(
      shown(), "PRINT: Not enough room to store node list@Increase array size or DYSTOR as appropriate"));
  EXPECT_NE(shown().find("(LSCHND,   2)"), std::string::npos);
  unit_capture(6);
  EXPECT_EQ(select(1, 1, "#1-5;SUB:1-9", "BOTH", 1, 12, &status), (Nodes{1, 2, 3, 4, 5, 11, 12, 13, 14, 15, 18, 19}));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(select(1, 1, "#1-5;SUB:1-9", "BOTH", 1, 11, &status).size(), 11u);
  EXPECT_EQ(status, 1);
  EXPECT_NE(shown().find("(LSCHND,   3)"), std::string::npos);
  // A capacity beyond the list's own size stops at the list's end.
  unit_capture(6);
  EXPECT_EQ(select(1, 1, "", "BOTH", 1, 1000, &status).size(), 19u);
  EXPECT_EQ(status, 0);
  // A failing selection fails the list.
  EXPECT_EQ(select(1, 1, "#1-", "BOTH", 1, 50, &status), (Nodes{}));
  EXPECT_EQ(status, 1);
}

TEST_F(NodeReferences, NumbersAndIndices) {
  EXPECT_EQ(INTNOD(1, 5), 5);
  EXPECT_EQ(INTNOD(2, 1), 11);
  EXPECT_EQ(INTNOD(2, 2), 12);  // thermal before fluid
  EXPECT_EQ(INTNOD(2, 9), 19);  // only a fluid node
  EXPECT_EQ(INTNOD(1, 21), 17);
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(INTNOD(2, 10), 0);
  EXPECT_TRUE(testing::message_shown(shown(), "Node node found"));
  EXPECT_NE(shown().find("WARNING"), std::string::npos);
  EXPECT_EQ(INTNOD(3, 1), 0);
  EXPECT_TRUE(testing::message_shown(shown(), "Invalid submodel"));
  EXPECT_NE(shown().find("(INTNOD,   2)"), std::string::npos);
  EXPECT_EQ(NODNUM(19), 9);
  EXPECT_EQ(NODNUM(12), 2);
  EXPECT_EQ(NODNUM(20), 0);
  EXPECT_TRUE(testing::message_shown(shown(), "Invalid node number - out of range"));
  std::int32_t n = 0, status = -1;
  LGTALI(2, "COLD", n, status);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(status, 0);
  LGTALI(2, "cold", n, status);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(status, 0);
  LGTALI(3, "COLD", n, status);
  EXPECT_EQ(status, 2);
  std::string path(20, ' ');
  std::int32_t length = 0;
  LNDREF(13, length, n, path, status);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(path, padded("MAIN:SUB", 20));
  EXPECT_EQ(length, 8);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(testing::exit_code_of([&] { LNDREF(20, length, n, path, status); }), 1);
  EXPECT_TRUE(testing::message_shown(
      shown(), "LNDREF: Fatal internal routine error@Invalid internal node number - contact Central Support"));
  EXPECT_NE(shown().find("(LNDREF,  10)"), std::string::npos);
}

TEST_F(NodeReferences, ReferenceTextsOfMainModelAndSubmodelNodes) {
  std::string text = padded("Temperature too high", 60);
  MESBLD(5, text);
  EXPECT_EQ(text, padded("Temperature too high Node 5 in main model", 60));
  text = padded("Temperature too high", 60);
  MESBLD(18, text);
  EXPECT_EQ(text, padded("Temperature too high Node 2 in model SUB (MAIN:SUB)", 60));
  // Cut at the end of the text; i = 0 leaves it alone.
  text = padded("Too hot", 20);
  MESBLD(18, text);
  EXPECT_EQ(text, "Too hot Node 2 in mo");
  MESBLD(0, text);
  EXPECT_EQ(text, "Too hot Node 2 in mo");
}

TEST(NodeReferenceText, LongPathsAreCutWithAnEllipsis) {
  ModelBuilder b;
  b.submodel("MAIN", 0);
  std::string full = "MAIN";
  for (int level = 1; level <= 10; ++level) {
    const std::string name(24, static_cast<char>('A' + level));
    b.submodel(name, level);
    full += ":" + name;
  }
  b.submodel("LAST", 11).thermal_nodes(42, 42);
  b.build();
  std::string text = padded("Check", 400);
  MESBLD(1, text);
  EXPECT_EQ(text, padded("Check Node 42 in model LAST (" + full.substr(0, 253) + "...)", 400));
  testing::reset_run_state();
}

}  // namespace
}  // namespace tna
