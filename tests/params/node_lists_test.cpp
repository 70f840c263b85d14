// Node references of parameter cases: numbers, aliases, "*" forms, label
// texts, "#" lists and character constants holding them, resolved to
// ascending node lists with thermal nodes first; and every refusal with its
// status and message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/node_lists.h"
#include "platform/units.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"
#include "user_constant_store.h"

namespace tna {
namespace {

// Resolves node references through PARNDS, and "#" lists also directly through LNDSZL, on three
// nested submodels with chosen labels, aliases and character constants. The resolve helper returns
// the filled part of a shared list, which the tests compare with internal numbers from t and f.
// Accepted references must give status 0 and print nothing, even when no node matches. Refused
// ones must give an empty list, a status and one matching message box. Several routines number
// their statuses independently, so the routine named in the box is checked as well.
class NodeLists : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    testing::SubmodelSpec& main = model.submodel("MAIN", 0).thermal_nodes(1, 12).fluid_nodes(20, 21);
    main.thermal[0].label = "PANEL A";
    // Node 3 has the label in lower case and is missing from the expected 'PANEL' lists, which
    // fixes that the search respects case.
    main.thermal[2].label = "panel";
    main.fluid[1].label = "PANEL PIPE";
    // GHOST is a valid alias for a node that does not exist, so it fails later than an unknown
    // name would.
    main.alias("GHOST", 99).alias("HOT", 12);
    testing::SubmodelSpec& sub1 = model.submodel("SUB1", 1).thermal_nodes(1, 5).fluid_nodes(30, 30);
    sub1.thermal[0].label = "A PANEL";
    model.submodel("INNER", 2).thermal_nodes(1, 2).thermal[1].label = "PANEL";
    model.build();
    testing::UserConstantStore constants;
    // Both constants belong to the first submodel: SEL works from there but is refused with status
    // 9 from submodel 2.
    constants.submodel(1).text = {{"SEL", "#1-4"}, {"WIDE", "#1-3;SUB1:2"}};
    constants.build();
    // Sized for every node of the model. No node has the number -7, so an entry that was not
    // written cannot pass for a result.
    list.assign(static_cast<std::size_t>(FLAGS.NumThermalNodes + FLAGS.NumFluidNodes), -7);
  }
  void TearDown() override { testing::reset_run_state(); }

  // Resolves the reference on the given submodel; the list as a vector.
  std::vector<std::int32_t> resolve(const std::string& text, std::int32_t current, std::int32_t& status) {
    std::int32_t count = -1;
    PARNDS(text, current, static_cast<std::int32_t>(list.size()), Slice1<std::int32_t>(list.data(), list.size()), count,
           status);
    // Needs a count of zero or more, so PARNDS has to set it on refusals too.
    return std::vector<std::int32_t>(list.begin(), list.begin() + count);
  }
  std::int32_t t(std::int32_t m, std::int32_t k) const { return model.thermal_index(m, k); }
  // The second argument is the position among the submodel's fluid nodes, not the node number:
  // f(1, 2) is node 21.
  std::int32_t f(std::int32_t m, std::int32_t k) const { return model.fluid_index(m, k); }

  testing::ModelBuilder model;
  std::vector<std::int32_t> list;
};

TEST_F(NodeLists, ReferencesSelectAscendingListsThermalNodesFirst) {
  struct Case {
    std::string text;
    std::int32_t current;
    std::vector<std::int32_t> nodes;
  };
  std::vector<std::int32_t> everything, sub1_own = {t(2, 1), t(2, 2), t(2, 3), t(2, 4), t(2, 5), f(2, 1)};
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes + FLAGS.NumFluidNodes; ++i) everything.push_back(i);
  // The order of items does not matter, as '#7,1-3' shows. A semicolon ends the submodel prefix:
  // in '#SUB1:5;9' the 9 belongs to the current submodel. A range takes the nodes that exist, so
  // '#1-100' on SUB1 gives its nodes 1 to 5 and fluid node 30. A label search also covers the
  // submodels below the current one, while the -ONLY forms leave them out.
  const Case cases[] = {
      {"12", 1, {t(1, 12)}},
      {"21", 1, {f(1, 2)}},
      {"HOT", 1, {t(1, 12)}},
      {"'#1-3,7'", 1, {t(1, 1), t(1, 2), t(1, 3), t(1, 7)}},
      {"'#7,1-3'", 1, {t(1, 1), t(1, 2), t(1, 3), t(1, 7)}},
      {"'#SUB1:5;9'", 1, {t(1, 9), t(2, 5)}},
      {"'#1-100'", 2, {t(2, 1), t(2, 2), t(2, 3), t(2, 4), t(2, 5), f(2, 1)}},
      {"'#20-21,HOT'", 1, {t(1, 12), f(1, 1), f(1, 2)}},
      {"SEL", 1, {t(1, 1), t(1, 2), t(1, 3), t(1, 4)}},
      {"WIDE", 1, {t(1, 1), t(1, 2), t(1, 3), t(2, 2)}},
      {"*", 1, everything},
      {"''", 1, everything},
      {"SUB1:*-ONLY", 1, sub1_own},
      {"*-ONLY", 2, sub1_own},
      {"SUB1:1", 1, {t(2, 1)}},
      {"INNER:2", 2, {t(3, 2)}},
      {"'PANEL'", 1, {t(1, 1), t(2, 1), t(3, 2), f(1, 2)}},
      {"'PANEL'", 2, {t(2, 1), t(3, 2)}},
      {"'nothing like it'", 1, {}},
  };
  for (const Case& c : cases) {
    std::int32_t status = -1;
    EXPECT_EQ(resolve(c.text, c.current, status), c.nodes) << c.text;
    EXPECT_EQ(status, 0) << c.text;
  }
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
}

TEST_F(NodeLists, RefusedReferencesReportTheirStatus) {
  struct Case {
    std::string text;
    std::int32_t current, status;
    std::string message, routine;
  };
  // The number 4294967297 is 2^32 + 1 and would become the existing node 1 if it were cut to 32
  // bits, so it must be refused as a format error. A missing node gives status 3 when named by
  // number but 7 through an alias, with the same text. A "#" list without quotes is refused,
  // although the same list in quotes is valid.
  const Case cases[] = {
      {"99", 1, 3, "Node does not exist in sub-model@Node Number:         99", "PARNDS"},
      {"12A", 1, 4, "Unrecognised format for node reference@12A", "PARNDS"},
      {"4294967297", 1, 4, "Unrecognised format for node reference@4294967297", "PARNDS"},
      {"*ALL", 1, 5, "Unrecognised format for node reference@*ALL", "PARNDS"},
      {"'PANEL", 1, 6, "String not terminated with quote@'PANEL", "PARNDS"},
      {"GHOST", 1, 7, "Node does not exist in sub-model@Node Number:         99", "PARNDS"},
      {"#1-5", 1, 8, "NodeSpec cannot be interpreted@Not recognised as valid format or value", "PARNDS"},
      {"SEL", 2, 9, "NodeSpec cannot be interpreted@Not recognised as valid format or value", "PARNDS"},
      {"'#5-2'", 1, 2, "NDSOZL: Illegal range construct in ZLABEL@Second value less than first:#5-2", "LNDSZL"},
      {"'#1-5-9'", 1, 3, "NDSOZL: Illegal range construct in ZLABEL@Consecutive dashes as delimiters:#1-5-9",
       "LNDSZL"},
      {"'#1-'", 1, 4, "NDSOZL: Illegal range construct in ZLABEL@No upper limit on range:#1-", "LNDSZL"},
      {"'#1,,2'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@", "LNDSZL"},
      // Empty groups: each once hung the parse.
      {"'#;'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@", "LNDSZL"},
      {"'#1;;2'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@", "LNDSZL"},
      {"'#1,;2'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@", "LNDSZL"},
      {"'#1,COLD'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@COLD", "LNDSZL"},
      {"'#" + std::string(41, '1') + "'", 1, 1, "NDSOZL: Unrecognised sub-model / alias in ZLABEL@" + std::string(41, '1'),
       "LNDSZL"},
      {"NOSUB:1", 1, 2, "invalid or ambiguous submodel@NOSUB", "LSMINT"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the boxes of earlier cases out of the count.
    unit_capture(kStdoutUnit);
    std::int32_t status = -1;
    EXPECT_TRUE(resolve(c.text, c.current, status).empty()) << c.text;
    EXPECT_EQ(status, c.status) << c.text;
    const std::string out = unit_captured(kStdoutUnit);
    const auto boxes = testing::boxes_with(out, c.message);
    ASSERT_EQ(boxes.size(), 1u) << c.text << "\n" << out;
    EXPECT_EQ(boxes[0].banner, "FAILURE") << c.text;
    EXPECT_NE(boxes[0].reference.find(c.routine), std::string::npos) << c.text;
  }
}

TEST_F(NodeLists, HashListsLongerThan512CharactersAreRefused) {
  // Each pass adds two characters, so the text ends at 514, the first length above 512 that it can
  // reach.
  std::string items = "#1";
  while (items.size() <= 512) items += ",1";
  std::int32_t status = -1, count = -1;
  LNDSZL(1, 1, "NDSOZL", items, Slice1<std::int32_t>(list.data(), list.size()), static_cast<std::int32_t>(list.size()),
         count, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
  // Blanks do not count towards the length.
  std::string spaced = "#1";
  while (spaced.size() <= 600) spaced += " ";
  // The text has over 600 characters, but without blanks it is just #1,2 and selects two nodes.
  LNDSZL(1, 1, "NDSOZL", spaced + ",2", Slice1<std::int32_t>(list.data(), list.size()),
         static_cast<std::int32_t>(list.size()), count, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(count, 2);
}

TEST_F(NodeLists, ShortListAndBadSubmodelAreBothReported) {
  std::int32_t status = -1, count = -1;
  // Submodel 9 does not exist and a length of 3 is less than the node total. Both checks report,
  // and the status is that of the second.
  PARNDS("1", 9, 3, Slice1<std::int32_t>(list.data(), list.size()), count, status);
  EXPECT_EQ(status, 2);
  const std::string out = unit_captured(kStdoutUnit);
  testing::expect_one_box(out, "Node list is too short for data@Contact central support", "FAILURE", "(PARNDS,   1)");
  testing::expect_one_box(out, "Model number is invalid@Contact central support", "FAILURE", "(PARNDS,   2)");
}

}  // namespace
}  // namespace tna
