/*
 * Checks the conductor lists built for thermal nodes against small hand-worked models. A test
 * fills a ListModel with node numbers and conductor pairs, build_lists runs the build, and the
 * results are read back from global arrays: a chained list with its head pointers, and a compact
 * list with a table of section starts and counts. Because those arrays are global, the state is
 * reset between two builds. Failures show as a returned status and step, or as an exit code with a
 * message on unit 6.
 */
#include "run/thermal_pcs.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/list_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::build_lists;
using testing::list_words;
using testing::ListModel;
using testing::ListSubmodel;

// Column j of the compact head table belongs to internal node j. Its six rows are a start and a
// count for the GL, GR and GF sections in turn, so 7, 2, 11, 0, 11, 0 means two GL entries from
// word 7 on and two empty sections.
std::vector<std::int32_t> head_column(std::int32_t j) {
  std::vector<std::int32_t> v;
  for (int r = 1; r <= 6; ++r) v.push_back(gar_pcsptrsthermal(r, j));
  return v;
}

class ThermalLists : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(6); }
  void TearDown() override { testing::reset_run_state(); }

  // Nodes 10, 20, 30; GL1 (10,20), GL2 (20,30), GR1 (10,30), GF1 (30,10).
  static ListSubmodel three_nodes() {
    ListSubmodel s;
    s.name = "MAIN";
    // A node's place in this list is its internal index: 10, 20 and 30 become 1, 2 and 3, the
    // numbers the expected lists use. A conductor's number is likewise the place of its pair among
    // the pairs of its type.
    s.thermal = {10, 20, 30};
    s.gl = {10, 20, 20, 30};
    s.gr = {10, 30};
    s.gf = {30, 10};
    return s;
  }
};

// Each node has a GL, a GR and a GF section of (other node, conductor) pairs, closed by the
// negated position of the section's last word and a 0: words 3 and 4 are -4 and 0. An empty
// section is the closing pair alone, as at words 19 and 20. The node named first in a GF pair gets
// the negative conductor number. Eight entries and nine sections make 2*8 + 2*9 = 34 words.
const std::vector<std::int32_t> kExampleChained = {2, 1, -4, 0,  3,  1,  -8, 0,  3,   1,   -12, 0,
                                                   1, 1, 3,  2,  -18, 0, -20, 0, -22, 0,   2,   2,
                                                   -26, 0, 1, 1, -30, 0, 1,  -1, -34, 0};

TEST_F(ThermalLists, WorkedExampleGivesTheChainedWordsTailCompactListAndHeadTable) {
  ListModel model;
  model.subs = {three_nodes()};
  model.len_thermal_old = 36;
  const auto built = build_lists(model);
  ASSERT_EQ(built.status, 0);
  EXPECT_EQ(built.used_thermal, 34);
  std::vector<std::int32_t> expected = kExampleChained;
  // Without ties the node copy list is just 2, 0. It follows the 34 used words and exactly fills
  // the declared 36.
  expected.insert(expected.end(), {2, 0});
  EXPECT_EQ(list_words(gar_pcsthermalold, 1, 36), expected);
  EXPECT_EQ(list_words(gar_pcsptrsthermalold, 1, 3), (std::vector<std::int32_t>{1, 13, 23}));
  EXPECT_EQ(list_words(gar_pcsthermal, 1, 16),
            (std::vector<std::int32_t>{2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, -1}));
  EXPECT_EQ(head_column(1), (std::vector<std::int32_t>{1, 1, 3, 1, 5, 1}));
  EXPECT_EQ(head_column(2), (std::vector<std::int32_t>{7, 2, 11, 0, 11, 0}));
  EXPECT_EQ(head_column(3), (std::vector<std::int32_t>{11, 1, 13, 1, 15, 1}));
}

TEST_F(ThermalLists, BothSegmentFormsRenumberToTheSameChainedList) {
  // Fluid-connected counts select the scanning builder; without fluid nodes it
  // finds the same entries in the same order.
  for (const std::array<std::int32_t, 3> z : {std::array<std::int32_t, 3>{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}) {
    ListModel model;
    model.subs = {three_nodes()};
    model.subs[0].fluid_connected = z;
    model.len_thermal_old = 36;
    ASSERT_EQ(build_lists(model).status, 0);
    EXPECT_EQ(list_words(gar_pcsthermalold, 1, 34), kExampleChained) << z[0] << z[2];
    testing::reset_run_state();
  }
}

TEST_F(ThermalLists, NegativeSecondNodeOfAGfPairGivesPositiveEntriesAtBothEnds) {
  ListModel model;
  ListSubmodel s;
  s.name = "MAIN";
  s.thermal = {10, 30};
  // With a positive 10 the entry at node 30 would carry -1 instead. Two entries and six sections
  // take 16 words, and the 2, 0 tail makes 18.
  s.gf = {30, -10};
  model.subs = {s};
  ASSERT_EQ(build_lists(model).status, 0);
  // Node 10: empty GL and GR, GF (2, +1); node 30: GF (1, +1).
  EXPECT_EQ(list_words(gar_pcsthermalold, 1, 18),
            (std::vector<std::int32_t>{-2, 0, -4, 0, 2, 1, -8, 0, -10, 0, -12, 0, 1, 1, -16, 0, 2, 0}));
}

TEST_F(ThermalLists, SecondModelUsesGlobalIndicesAndNumbersAndStartsAfterTheFirst) {
  ListModel model;
  model.subs = {three_nodes()};
  ListSubmodel sub;
  sub.name = "SUB";
  sub.level = 1;
  sub.thermal = {1, 2, 5};  // node 5 has no conductor
  sub.gl = {1, 2};
  sub.gf = {2, 1};
  model.subs.push_back(sub);
  const auto built = build_lists(model);
  ASSERT_EQ(built.status, 0);
  // Even a node without conductors keeps its three closing pairs, so the last head, 55, plus six
  // words gives the 60 used. Closing words count from the start of the whole list, not of the
  // submodel: the first one here is -38, not -4.
  EXPECT_EQ(list_words(gar_pcsptrsthermalold, 1, 6), (std::vector<std::int32_t>{1, 13, 23, 35, 45, 55}));
  // Internal 4, 5 and 6; GL 3 (after the first model's two), GF 2.
  EXPECT_EQ(list_words(gar_pcsthermalold, 35, 60),
            (std::vector<std::int32_t>{5, 3, -38, 0, -40, 0, 5, 2, -44, 0, 4, 3, -48, 0, -50, 0, 4, -2, -54, 0,
                                       -56, 0, -58, 0, -60, 0}));
  EXPECT_EQ(built.used_thermal, 60);
}

TEST_F(ThermalLists, ViewFactorPairsFollowTheRadiativeEntriesNumberedAfterThem) {
  ListModel model;
  ListSubmodel s = three_nodes();
  s.gv = {10, 20, 10, 30, 20, 30};
  model.subs = {s};
  ASSERT_EQ(build_lists(model).status, 0);
  // GR section of node 1: GR1 to node 3, then GV 1 (to 2) and GV 2 (to 3) as 2 and 3.
  EXPECT_EQ(list_words(gar_pcsthermalold, 5, 12), (std::vector<std::int32_t>{3, 1, 2, 2, 3, 3, -12, 0}));
  // Node 3's GR section: GR1, GV 2 and GV 3.
  const std::int32_t head3 = gar_pcsptrsthermalold(3);
  // Adding 4 skips node 3's GL section, which is one entry and its closing pair.
  EXPECT_EQ(list_words(gar_pcsthermalold, head3 + 4, head3 + 11),
            (std::vector<std::int32_t>{1, 1, 1, 3, 2, 4, -(head3 + 11), 0}));
}

TEST_F(ThermalLists, ListShorterThanASegmentFailsAndIsNeverOverrun) {
  // The chained form needs 34 words, the scanning form 21 (one 0 per
  // section); the model program declared one fewer.
  for (const auto& [z, length] : {std::pair{std::array<std::int32_t, 3>{0, 0, 0}, 33},
                                  std::pair{std::array<std::int32_t, 3>{1, 0, 0}, 20}}) {
    ListModel model;
    model.subs = {three_nodes()};
    model.subs[0].fluid_connected = z;
    model.len_thermal_old = length;
    EXPECT_EQ(testing::exit_code_of([&] { build_lists(model); }), 1);
    EXPECT_TRUE(testing::message_shown(unit_captured(6), "Failed to create PCS for model   1"));
    testing::reset_run_state();
    // A new capture starts empty, so the message of the first case cannot satisfy the second.
    unit_capture(6);
  }
}

TEST_F(ThermalLists, PairsOutOfBuilderOrderAreRefusedNotSilentlyDropped) {
  // GL pairs not ordered by their first node, a GL pair whose first node
  // comes after its second, and GF pairs out of order would each lose
  // entries in the thermal-only builder. The box names the first pair out of
  // order and the rule.
  const std::string rule =
      "The GL, GR and GF node pairs of a model must be ordered by their first node (in the order of the model's "
      "thermal nodes), and each GL and GR pair must name its earlier node first";
  struct Case {
    std::vector<std::int32_t> gl, gf;
    std::int32_t length;
    std::string pair;
  };
  // The lengths leave the room a well-ordered model would need, so that only the order can be
  // refused: 34 + 2 = 36 words, and the second GF pair of the last case adds two entries, giving
  // 38 + 2 = 40.
  const Case cases[] = {
      {{20, 30, 10, 20}, {30, 10}, 36, "GL pair 2 (nodes 10, 20) comes after GL pair 1 (nodes 20, 30)"},
      {{20, 10, 20, 30}, {30, 10}, 36, "GL pair 1 (nodes 20, 10) names its later node first"},
      {{10, 20, 20, 30}, {30, 10, 10, 20}, 40, "GF pair 2 (nodes 10, 20) comes after GF pair 1 (nodes 30, 10)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pair);
    ListModel model;
    model.subs = {three_nodes()};
    model.subs[0].gl = c.gl;
    model.subs[0].gf = c.gf;
    model.len_thermal_old = c.length;
    EXPECT_EQ(testing::exit_code_of([&] { build_lists(model); }), 1);
    EXPECT_TRUE(testing::message_shown(unit_captured(6), "Failed to create PCS for model   1@Conductor node pairs out of order@" +
                                                             c.pair + "@" + rule))
        << unit_captured(6);
    testing::reset_run_state();
    unit_capture(6);
  }
}

TEST_F(ThermalLists, RenumberingThatWouldOverrunTheListFailsTheUpdate) {
  // The scanning form writes one 0 per section (21 words); renumbered it needs
  // the 34 words of the chained form, which a 30-word list cannot hold.
  ListModel model;
  model.subs = {three_nodes()};
  model.subs[0].fluid_connected = {1, 0, 0};
  // 30 lies between the two sizes, so the build itself gets through and the later renumbering step
  // is the one that fails.
  model.len_thermal_old = 30;
  const auto built = build_lists(model);
  EXPECT_EQ(built.step, "UPDATE PCS");
  EXPECT_NE(built.status, 0);
}

TEST_F(ThermalLists, NodeCopyListTooLongForTheListFailsWithStatus2) {
  ListModel model;
  model.subs = {three_nodes()};
  // The chained list leaves one word of the 35 free, while even a copy list without ties takes
  // two.
  model.len_thermal_old = 35;
  EXPECT_EQ(build_lists(model).status, 2);
}

TEST_F(ThermalLists, NodeCopyListFailures) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> source;
    std::int32_t status;
  };
  const std::vector<Case> cases = {
      {"tied node not in its model", testing::tie_source({{1, 10, {{1, 99}}}}), 1},
      {"model index names no model", testing::tie_source({{1, 10, {{7, 20}}}}), 1},
      {"count runs past the list", {8, 0, 1, 0, 0, -10, 5, 0}, 1},
      {"shorter than its two header words", {2, 0}, 2},
  };
  for (const Case& c : cases) {
    ListModel model;
    model.subs = {three_nodes()};
    model.ties = c.source;
    EXPECT_EQ(build_lists(model).status, c.status) << c.what;
    testing::reset_run_state();
  }
}

TEST(NodeLookups, GlobalIndicesOfUserNumbersAndTheFirstNumberNotFound) {
  std::vector<std::int32_t> numbers = {3, 8, 12};
  std::vector<std::int32_t> values = {12, 3, 8};
  std::int32_t status = -1;
  // User numbers are replaced in place by their position in the node table plus the offset: 12 is
  // third, so it becomes 40 + 3 = 43.
  SGVNOD(3, 3, Slice1<std::int32_t>(numbers.data(), 3), 40, Slice1<std::int32_t>(values.data(), 3), status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(values, (std::vector<std::int32_t>{43, 41, 42}));
  values = {8, 9, 3};
  // The conversion stops at 9: 8 has already become 2, while 9 and the 3 behind it keep their user
  // numbers. After a failure the array therefore holds a mixture of both.
  SGVNOD(3, 3, Slice1<std::int32_t>(numbers.data(), 3), 0, Slice1<std::int32_t>(values.data(), 3), status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(values, (std::vector<std::int32_t>{2, 9, 3}));
}

}  // namespace
}  // namespace tna
