#include "run/model_links.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "fluids/error_stop.h"
#include "platform/text.h"
#include "platform/units.h"
#include "run/thermal_pcs.h"
#include "store/global_arrays.h"
#include "thermal/conductance_sums.h"
#include "thermal/connection_walkers.h"
#include "support/captured_messages.h"
#include "support/list_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::build_lists;
using testing::list_words;
using testing::ListModel;
using testing::ListSubmodel;

// The entries of one section of a thermal node, walked from its head
// through link words up to the 0 that ends it.
std::vector<std::int32_t> section_of(std::int32_t node, int section) {
  std::vector<std::int32_t> v;
  std::int64_t r = gar_pcsptrsthermalold(node);
  for (int s = 1;; ) {
    const std::int32_t w = gar_pcsthermalold(r);
    if (w < 0) {
      r = -w;
    } else if (w == 0) {
      if (s++ == section) return v;
      ++r;
    } else {
      if (s == section) v.insert(v.end(), {w, gar_pcsthermalold(r + 1)});
      r += 2;
    }
  }
}

ListSubmodel sub(std::string name, std::int32_t level, std::vector<std::int32_t> thermal) {
  return testing::list_submodel(std::move(name), level, std::move(thermal));
}

class ModelLinks : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(6); }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(ModelLinks, InterModelGfConductorIsSwappedNegativeAndPositiveAtTheReceivingNode) {
  // Written in the main model's block from SUB node 5 (offset 1) to MAIN node 7.
  ListModel model;
  model.subs = {sub("MAIN", 0, {7}), sub("SUB", 1, {5})};
  model.subs[0].inter_gf = {1, 5, 0, 7};
  const auto built = build_lists(model);
  ASSERT_EQ(built.status, 0);
  EXPECT_EQ(list_words(gar_pcsthermalold, 1, 16),
            (std::vector<std::int32_t>{-2, 0, -4, 0, 2, 1, -8, 0, -10, 0, -12, 0, 1, -1, -16, 0}));
  EXPECT_EQ(list_words(gar_pcsptrsthermalold, 1, 2), (std::vector<std::int32_t>{1, 9}));
  EXPECT_EQ(built.used_thermal, 16);
}

TEST_F(ModelLinks, InterModelEntriesComeFirstEndOneBeforeEndTwoAndLinkWordsKeepTheirZeros) {
  ListModel model;
  model.subs = {sub("MAIN", 0, {7}), sub("SUB", 1, {5, 6}), sub("SUB2", 1, {1})};
  model.subs[0].inter_gl = {0, 7, 1, 5, 1, 5, 2, 1};  // GL 1: MAIN 7 - SUB 5; GL 2: SUB 5 - SUB2 1
  model.subs[1].gl = {5, 6};                          // GL 3
  const auto built = build_lists(model);
  ASSERT_EQ(built.status, 0);
  EXPECT_EQ(list_words(gar_pcsptrsthermalold, 1, 4), (std::vector<std::int32_t>{1, 9, 21, 29}));
  EXPECT_EQ(list_words(gar_pcsthermalold, 9, 20),
            (std::vector<std::int32_t>{4, 2, 1, 1, 3, 3, -16, 0, -18, 0, -20, 0}));
  EXPECT_EQ(section_of(4, 1), (std::vector<std::int32_t>{2, 2}));
  EXPECT_EQ(built.used_thermal, 36);
}

TEST_F(ModelLinks, MasterWalksItsOwnEntriesThenEachTiedNodesAndTheCompactListNamesTheMaster) {
  ListModel model;
  model.subs = {sub("MAIN", 0, {1, 2, 3, 4, 5, 6})};
  model.subs[0].gl = {1, 2, 2, 3, 3, 4};  // GL 2 joins the two tied nodes
  model.ties = testing::tie_source({{1, 1, {{1, 2}, {1, 3}}}, {1, 5, {{1, 6}}}});
  ASSERT_EQ(build_lists(model).status, 0);
  EXPECT_EQ(section_of(1, 1), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 1, 2, 4, 3}));
  EXPECT_EQ(section_of(1, 2), std::vector<std::int32_t>{});
  EXPECT_EQ(section_of(4, 1), (std::vector<std::int32_t>{1, 3}));
  EXPECT_EQ(gar_thermalnodestatuses(2), "C");
  EXPECT_EQ(gar_thermalnodestatuses(3), "C");
  EXPECT_EQ(gar_thermalnodestatuses(6), "C");
  EXPECT_EQ(gar_thermalnodestatuses(1), "D");
  // Node-copy list with its groups last first.
  const std::int64_t len = gar_pcsthermalold.size();
  EXPECT_EQ(list_words(gar_pcsthermalold, len - 8, len), (std::vector<std::int32_t>{9, 2, 5, 1, 6, 1, 2, 2, 3}));
  EXPECT_EQ(list_words(gar_pcsthermal, 1, 12), (std::vector<std::int32_t>{1, 1, 1, 1, 1, 2, 1, 2, 4, 3, 1, 3}));
  for (std::int32_t tied : {2, 3, 6})
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(gar_pcsptrsthermal(r, tied), 0);
  EXPECT_EQ(gar_pcsptrsthermal(1, 1), 1);
  EXPECT_EQ(gar_pcsptrsthermal(2, 1), 5);
  EXPECT_EQ(gar_pcsptrsthermal(1, 4), 11);
  EXPECT_EQ(gar_pcsptrsthermal(2, 4), 1);
}

TEST_F(ModelLinks, LinkEndThatNamesNoModelOrNoNodeFailsTheLinkUpdate) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> entry;
    std::string shown;
  };
  const std::string sub2 = padded("SUB2", 24);
  const std::vector<Case> cases = {
      {"model index 0", {-1, 7, 0, 7}, "Error in reading model " + sub2 + "(  4)UPDATE INTER-MODEL LINKS  Zerror =  1"},
      {"model index past the last", {5, 1, 0, 7}, "Error in reading model " + sub2 + "(  4)"},
      {"node not in its model", {1, 99, 0, 7}, "Error in reading model " + padded("SUB", 24) + "(  2)"},
      {"model without nodes", {2, 1, 0, 7}, "Error in reading model " + sub2 + "(  3)"},
  };
  for (const Case& c : cases) {
    ListModel model;
    model.subs = {sub("MAIN", 0, {7}), sub("SUB", 1, {5}), sub("SUB2", 1, {})};
    model.subs[0].inter_gl = c.entry;
    EXPECT_EQ(testing::exit_code_of([&] { build_lists(model); }), 1) << c.what;
    EXPECT_TRUE(testing::message_shown(unit_captured(6), c.shown)) << c.what << "\n" << unit_captured(6);
    testing::reset_run_state();
    unit_capture(6);
  }
}

TEST_F(ModelLinks, SpliceWithoutRoomFailsWithStorageError) {
  ListModel model;
  model.subs = {sub("MAIN", 0, {7}), sub("SUB", 1, {5})};
  model.subs[0].inter_gl = {0, 7, 1, 5};
  model.len_thermal_old = 14;  // 12 words of empty sections, then the splice needs 4 more
  const auto built = build_lists(model);
  EXPECT_EQ(built.status, kPcsStorageStatus);
  EXPECT_EQ(built.step, "PCS STORAGE ERROR");
}

TEST(LinkRecords, EntriesBecomeOrderedRecordsNumberedFromTheFirstConductor) {
  // Two entries at positions 3..10 of a 10-word array, model 2.
  std::vector<std::int32_t> a = {0, 0, 0, 9, -1, 4, 1, 3, 0, 2};
  std::int32_t status = -1;
  SLKMOD(1, 3, 20, 10, 2, 2, Slice1<std::int32_t>(a.data(), 10), status);
  EXPECT_EQ(status, 0);
  // (2,9,1,4) swapped and negated; (3,3,2,2) swapped and negated.
  EXPECT_EQ(a, (std::vector<std::int32_t>{1, 4, 2, 9, -20, 2, 2, 3, 3, -21}));
  SLKMOD(0, 2, 1, 10, 2, 1, Slice1<std::int32_t>(a.data(), 10), status);
  EXPECT_EQ(status, 1);  // entries would overlap the records
}

// A model index or conductor number read from the file that would pass the
// 32-bit range is refused, not wrapped round.
TEST(LinkRecords, NumbersBeyond32BitsAreRefused) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  struct Case {
    std::int32_t a, b, c1, m;
  };
  for (const Case& c : {Case{kMax, 1, 1, 1}, Case{1, kMax, 1, 1}, Case{-kMax, 1, 1, -1}}) {
    std::vector<std::int32_t> a = {0, 0, 0, 0, 0, c.a, 1, c.b, 2, 0};
    const std::vector<std::int32_t> before = a;
    std::int32_t status = 0;
    SLKMOD(0, 6, c.c1, 10, 1, c.m, Slice1<std::int32_t>(a.data(), 10), status);
    EXPECT_EQ(status, 1) << c.a << " " << c.b << " " << c.c1 << " " << c.m;
    EXPECT_EQ(a, before);
  }
  // The second of two entries numbered from the largest conductor number.
  std::vector<std::int32_t> two = {0, 0, 1, 1, 1, 2, 1, 3, 1, 4};
  std::int32_t status = 0;
  SLKMOD(0, 3, kMax, 10, 2, 0, Slice1<std::int32_t>(two.data(), 10), status);
  EXPECT_EQ(status, 1);
}

// Two thermal nodes with three empty sections each. A group that ties node 1
// to itself turns its first link word back on itself; every walk of a list
// whose links run in a circle stops after as many words as the list holds.
TEST(CircularLinks, EveryWalkOfAListWhoseLinksRunInACircleStopsAtOnce) {
  std::vector<std::int32_t> pcs = {-2, 0, -4, 0, -6, 0, -8, 0, -10, 0, -12, 0};
  std::vector<std::int32_t> heads = {1, 7};
  std::vector<std::int32_t> self_tie = {1, 1, 1};
  std::int32_t status = 0;
  LINCSP(0, 12, 0, 2, Slice1<std::int32_t>(heads.data(), 2), Slice1<std::int32_t>(self_tie.data(), 3), 3,
         Slice1<std::int32_t>(pcs.data(), 12), Slice1<std::int32_t>(), Slice1<std::int32_t>(), status);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(pcs[0], -1);  // the circle LINCSP made

  std::vector<Text<1>> statuses(2, Text<1>("D"));
  std::vector<std::int32_t> compact(8, 0);
  Array2<std::int32_t> table;
  table.allocate(6, 2);
  LPCSCN(2, Slice1<Text<1>>(statuses.data(), 2), Slice1<std::int32_t>(pcs.data(), 12),
         Slice1<std::int32_t>(heads.data(), 2), Slice1<std::int32_t>(compact.data(), 8), table, status);
  EXPECT_EQ(status, 1);

  testing::expect_error_stop(
      [&] {
        std::int32_t kind = 1, conductor = 0, partner = 0;
        std::int64_t cursor = 0;
        SUNPAK(true, 1, Slice1<Text<1>>(statuses.data(), 2), Slice1<std::int32_t>(pcs.data(), 12),
               Slice1<std::int32_t>(heads.data(), 2), kind, cursor, conductor, partner);
      },
      "SUNPAK");
  testing::expect_error_stop(
      [&] {
        std::int32_t section = 1, conductor = 0, partner = 0;
        std::int64_t cursor = 0;
        SFUNPK(1, 1, Slice1<Text<1>>(statuses.data(), 2), Slice1<std::int32_t>(pcs.data(), 12),
               Slice1<std::int32_t>(heads.data(), 2), section, cursor, conductor, partner);
      },
      "SFUNPK");
}

}  // namespace
}  // namespace tna
