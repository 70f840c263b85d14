/*
 * Checks the fluid side of the connection lists in two stages. The FluidLists tests describe small
 * models, run build_lists on them and compare the resulting global arrays word by word, or check
 * the status, exit code and message of a model that must be refused. The FluidLoaders tests write
 * numbered lists to a scratch file and let the block loaders read them into the global arrays at
 * the offsets held in the model directory. Both work on global state, so it is reset after each
 * test, and also between cases that share one test.
 */
#include "run/fluid_pcs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "run/flow_links.h"
#include "run/mdb_reader.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/captured_messages.h"
#include "support/list_builder.h"
#include "support/mdb_writer.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::build_lists;
using testing::list_words;
using testing::ListModel;
using testing::ListSubmodel;

// Takes the name, level, thermal nodes and fluid nodes. Internal numbers follow the order of the
// models and of the nodes within them.
constexpr auto sub = testing::list_submodel;

class FluidLists : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(6); }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(FluidLists, UnconnectedFluidNodeHasTheEmptySectionsAndGfSignsFollowTheFlow) {
  // GF from fluid node 5 into thermal node 7; fluid node 6 has nothing.
  ListModel model;
  model.subs = {sub("MAIN", 0, {7}, {5, 6})};
  model.subs[0].gf = {5, 7};
  model.subs[0].fluid_connected = {0, 0, 1};
  ASSERT_EQ(build_lists(model).status, 0);
  // A fluid segment starts with pairs of node and link number, closed by minus the index of the
  // next word; GF pairs of node and signed conductor come later. An unconnected node takes 5 words
  // and each pair adds 2, so node 5 fills words 1 to 7 and node 6 starts at word 8 with -9. The
  // pair 1, -1 is thermal node 7 (internal 1) and conductor 1, negative because the flow leaves
  // the fluid node.
  EXPECT_EQ(list_words(gar_pcsfluid, 1, 12), (std::vector<std::int32_t>{-2, 0, 0, 0, 1, -1, 0, -9, 0, 0, 0, 0}));
  EXPECT_EQ(list_words(gar_pcsptrsfluid, 1, 2), (std::vector<std::int32_t>{1, 8}));
  // Thermal node 7: empty GL and GR, GF entry +1 naming fluid node 5 (internal 2).
  EXPECT_EQ(list_words(gar_pcsthermalold, 1, 8), (std::vector<std::int32_t>{-2, 0, -4, 0, 2, 1, -8, 0}));
}

TEST_F(FluidLists, MassFlowLinkFromModel2ToModel1GetsItsDirectionAndAnEntryAtBothEnds) {
  ListModel model;
  model.subs = {sub("MAIN", 0, {}, {7, 8}), sub("SUB", 1, {}, {5})};
  model.subs[0].links = {7, 8};                 // link 1
  model.subs[0].inter_links = {1, 5, 0, 7};     // link 2: SUB node 5 to MAIN node 7
  const auto built = build_lists(model);
  ASSERT_EQ(built.status, 0);
  // Fluid nodes 7, 8 and SUB 5 are numbered 1, 2 and 3. Link 2 runs from SUB to MAIN, so its pair
  // is 3, 1 and not sorted.
  EXPECT_EQ(list_words(gar_massflowlinkcondnodepairs, 1, 4), (std::vector<std::int32_t>{1, 2, 3, 1}));
  EXPECT_EQ(list_words(gar_pcsptrsfluid, 1, 3), (std::vector<std::int32_t>{1, 10, 17}));
  // Node 1 has two links and takes 5 + 4 = 9 words; nodes 2 and 3 have one each and take 7, which
  // gives the starts 1, 10 and 17.
  EXPECT_EQ(list_words(gar_pcsfluid, 1, 23), (std::vector<std::int32_t>{2, 1, 3, 2, -6, 0, 0, 0, 0,  //
                                                                      1, 1, -13, 0, 0, 0, 0,        //
                                                                      1, 2, -20, 0, 0, 0, 0}));
  EXPECT_EQ(gar_dynamiccoreint(10), 0);
  EXPECT_EQ(list_words(gar_fluidnodemodelnums, 1, 3), (std::vector<std::int32_t>{1, 1, 2}));
}

TEST_F(FluidLists, LinkWithinOneModelIsFilledBeforeRenumbering) {
  ListModel model;
  model.subs = {sub("MAIN", 0, {}, {3, 4})};
  model.subs[0].inter_links = {0, 4, 0, 3};  // written from 4 to 3
  ASSERT_EQ(build_lists(model).status, 0);
  EXPECT_EQ(list_words(gar_massflowlinkcondnodepairs, 1, 2), (std::vector<std::int32_t>{2, 1}));
  EXPECT_EQ(list_words(gar_pcsfluid, 1, 14),
            (std::vector<std::int32_t>{2, 1, -4, 0, 0, 0, 0, 1, 1, -11, 0, 0, 0, 0}));
}

TEST_F(FluidLists, LinkEndsThatCannotBeResolvedFailTheFluidNodeUpdate) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> links, inter;
  };
  // The model word of a link end is an offset from the owning model. Seen from MAIN, model 1, -1
  // gives model 0 and 2 gives model 3, one past the last; 1 reaches SUB, which has no fluid node
  // 6.
  const std::vector<Case> cases = {
      {"inter-model end in model 0", {}, {-1, 5, 0, 7}},
      {"inter-model end past the last model", {}, {2, 5, 0, 7}},
      {"inter-model end not a fluid node", {}, {1, 6, 0, 7}},
  };
  for (const Case& c : cases) {
    ListModel model;
    model.subs = {sub("MAIN", 0, {}, {7, 8}), sub("SUB", 1, {}, {5})};
    model.subs[0].links = c.links;
    model.subs[0].inter_links = c.inter;
    const auto built = build_lists(model);
    EXPECT_EQ(built.status, 1) << c.what;
    EXPECT_EQ(built.step, "Failed updating F nodes") << c.what;
    testing::reset_run_state();
  }
}

TEST_F(FluidLists, FluidSegmentThatCannotBeBuiltFailsAndIsNeverOverrun) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> links;
    std::int64_t length;
  };
  // One link between two nodes needs 2 * (5 + 2) = 14 words. These failures end the run with exit
  // code 1, whereas an unresolved inter-model end comes back as a status.
  for (const Case& c : {Case{"list one word short of the segment's 14", {5, 6}, 13},
                        Case{"own link end not a fluid node of its model", {5, 9}, 0}}) {
    ListModel model;
    model.subs = {sub("MAIN", 0, {7}, {5, 6})};
    model.subs[0].links = c.links;
    model.len_fluid = c.length;
    EXPECT_EQ(testing::exit_code_of([&] { build_lists(model); }), 1) << c.what;
    EXPECT_TRUE(testing::message_shown(unit_captured(6), "Failed to create FPCS for model   1")) << c.what;
    testing::reset_run_state();
    // SetUp runs once per test, so the next case needs its own capture after the reset.
    unit_capture(6);
  }
}

TEST_F(FluidLists, LinksOutOfOrderOfTheirFirstNodeAreRefusedNotSilentlyDropped) {
  // Listed out of the order of their first node, the later links would be
  // missing from their first node's section. The box names the first link out
  // of order and the rule.
  const std::string rule =
      "The mass-flow links of a model must be ordered by their first node (in the order of the model's fluid "
      "nodes)";
  struct Case {
    std::vector<std::int32_t> links;
    std::string link;
  };
  // The first nodes run 3, 1, 2 in one case and 1, 2, 4, 2 in the other, so the first drop is at
  // link 2 and at link 4.
  const Case cases[] = {
      {{3, 4, 1, 2, 2, 3}, "Mass-flow link 2 (nodes 1, 2) comes after link 1 (nodes 3, 4)"},
      {{1, 2, 2, 3, 4, 3, 2, 1}, "Mass-flow link 4 (nodes 2, 1) comes after link 3 (nodes 4, 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link);
    ListModel model;
    model.subs = {sub("MAIN", 0, {}, {1, 2, 3, 4})};
    model.subs[0].links = c.links;
    EXPECT_EQ(testing::exit_code_of([&] { build_lists(model); }), 1);
    EXPECT_TRUE(testing::message_shown(unit_captured(6), "Failed to create FPCS for model   1@Mass-flow links out of "
                                                         "order@" + c.link + "@" + rule))
        << unit_captured(6);
    testing::reset_run_state();
    unit_capture(6);
  }
  // Ordered by their first node, links may name their later node first, and
  // every link is listed at both of its ends.
  ListModel model;
  model.subs = {sub("MAIN", 0, {}, {1, 2, 3, 4})};
  model.subs[0].links = {1, 2, 2, 4, 3, 2, 4, 1};
  ASSERT_EQ(build_lists(model).status, 0);
  std::vector<std::int32_t> listed(4, 0);
  for (std::int32_t node = 1; node <= 4; ++node) {
    // Steps through the node and link pairs until the negative closing word. Each of the four
    // links should be met twice, once from either end.
    for (std::int64_t p = gar_pcsptrsfluid(node); gar_pcsfluid(p) > 0; p += 2) ++listed[gar_pcsfluid(p + 1) - 1];
  }
  EXPECT_EQ(listed, (std::vector<std::int32_t>{2, 2, 2, 2}));
}

TEST_F(FluidLists, FluidNodesOfTheThirdModelAfterTwoWithoutFluidNodesBelongToIt) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 2);
  b.submodel("A", 1).thermal_nodes(3, 3);
  b.submodel("B", 1).fluid_nodes(10, 11);
  b.build();
  // Cleared first, so the expected 3s can only come from SETFNM, which has to pass over two models
  // with empty fluid ranges.
  gar_fluidnodemodelnums.fill(0);
  SETFNM(gar_modeldirectory, 3, 2);
  EXPECT_EQ(list_words(gar_fluidnodemodelnums, 1, 2), (std::vector<std::int32_t>{3, 3}));
}

// The loaders of a block's fluid lists, reading a file that holds just those lists.
class FluidLoaders : public ::testing::Test {
 protected:
  void TearDown() override {
    // The unit is closed before the fixture's scratch directory is destroyed.
    unit_close(10, "KEEP");
    testing::reset_run_state();
  }
  testing::ScratchDir dir{"fluid_loaders"};
};

TEST_F(FluidLoaders, BlockListsLoadAtTheModelsOffsets) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).fluid_nodes(1, 1);
  b.submodel("SUB", 1).fluid_nodes(4, 5);
  b.build();
  FLAGS.NumMassFlowLinks = 3;
  gar_massflowlinkcondnodepairs.allocate(6);
  gar_massflowlinkflowrates.allocate(3);
  gar_massflowlinkfittinglosses.allocate(3);
  gar_massflowlinkstatuses.allocate(3);
  gar_dynamiccoreint.allocate(100);
  Array2<std::int32_t>& moddir = gar_modeldirectory;
  moddir(16, 3) = 0;  // block 2's loader writes it
  moddir(17, 2) = 1;  // one link before block 2
  gar_dynamiccoreint(9) = 40;
  gar_dynamiccoreint(11) = 60;
  Array2<std::int32_t> directory;
  directory.allocate(2, 290);
  {
    testing::MdbFile f("FLUID.MDB");
    f.int_list(201, {4, 5});
    // The values carry their list number and position: 205.25 is the second value of list 205 and
    // belongs to the block's second node, internal node 3.
    for (std::int32_t l = 202; l <= 215; ++l) f.real_list(l, {l + 0.5, l + 0.25});
    f.text_list(216, 24, {"WATER", "AIR"}).text_list(217, 24, {"IN", "OUT"}).text_list(218, 1, {"F", "H"});
    f.int_list(219, {4, 5}).real_list(220, {0.5}).real_list(222, {2.0}).text_list(223, 1, {"I"});
    f.int_list(224, {0, 5, -1, 1}).real_list(225, {0.75}).text_list(228, 1, {"A"});
    f.real_list(231, {0.1, 0.2}).text_list(232, 4, {"LIQ", "HEM"});
    for (std::int32_t l = 233; l <= 238; ++l) f.real_list(l, {l + 0.5, l + 0.25});
    f.text_list(239, 4, {"PT", "PFE"}).int_list(240, {1});
    ASSERT_TRUE(f.close());
  }
  // List 205 has no mark here, yet its values are expected below, so the mark on 201 is enough to
  // have it read.
  for (std::int32_t l : {201, 219, 222, 223, 224, 225, 228, 240}) directory(2, l) = 1;
  ASSERT_EQ(unit_open(10, "FLUID.MDB", "UNFORMATTED", "OLD"), 0);
  std::int32_t status = -1;
  std::int64_t words = -1;
  // The loaders share one sequential unit and must be called in the order in which their lists
  // stand in the file.
  LOADEF(directory, moddir, 2, 10, status);
  ASSERT_EQ(status, 0);
  LOADFF(directory, moddir, 2, 10, status);
  ASSERT_EQ(status, 0);
  LOADGF(directory, moddir, 2, 10, gar_dynamiccoreint.all(), words, status);
  ASSERT_EQ(status, 0);
  LOADFN(directory, moddir, 2, 10, status);
  ASSERT_EQ(status, 0);
  // Running totals through block 2: 1 + 2 fluid nodes and 1 + 1 own links. The inter-model link is
  // not counted in row 17.
  EXPECT_EQ(moddir(16, 3), 3);
  EXPECT_EQ(moddir(17, 3), 2);
  EXPECT_EQ(words, 4);
  EXPECT_EQ(list_words(gar_fluidnodenums, 2, 3), (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(gar_fluidnodepressures(3), 205.25);
  EXPECT_EQ(gar_fluidnodecoordsz(2), 215.5);
  EXPECT_EQ(gar_fluidnodefluidtypes(3), "AIR");
  EXPECT_EQ(gar_fluidnodestatuses(3), "H");
  EXPECT_EQ(list_words(gar_massflowlinkcondnodepairs, 3, 4), (std::vector<std::int32_t>{4, 5}));
  EXPECT_EQ(gar_massflowlinkflowrates(2), 0.5);
  EXPECT_EQ(gar_massflowlinkfittinglosses(2), 2.0);
  EXPECT_EQ(gar_massflowlinkstatuses(2), "I");
  // The inter-model link is stored after the block's own link, at position 3.
  EXPECT_EQ(gar_massflowlinkflowrates(3), 0.75);
  EXPECT_EQ(gar_massflowlinkstatuses(3), "A");
  // Word 9 was set to 40, where these four words land. From block 2 they name its own node 5
  // (offset 0) and node 1 of MAIN (offset -1).
  EXPECT_EQ(list_words(gar_dynamiccoreint, 40, 43), (std::vector<std::int32_t>{0, 5, -1, 1}));
  EXPECT_EQ(gar_fluidnodeflowregimes(3), "HEM");
  EXPECT_EQ(gar_fluidnodevolumechangerates(3), 238.25);
  EXPECT_EQ(gar_fluidnodestatedescriptors(3), "PFE");
}

TEST_F(FluidLoaders, CountsThatDisagreeWithTheNodeListFail) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).fluid_nodes(1, 2);
  b.build();
  Array2<std::int32_t> directory;
  directory.allocate(2, 290);
  directory(2, 201) = 1;
  {
    testing::MdbFile f("FLUID.MDB");
    // Two node numbers but one value in the next list.
    f.int_list(201, {1, 2}).real_list(202, {1.0});
    ASSERT_TRUE(f.close());
  }
  ASSERT_EQ(unit_open(10, "FLUID.MDB", "UNFORMATTED", "OLD"), 0);
  std::int32_t status = 0;
  LOADEF(directory, gar_modeldirectory, 1, 10, status);
  EXPECT_EQ(status, 1);
}

TEST_F(FluidLoaders, BlockWithoutFluidListsKeepsTheCountsAndReadsNothing) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).fluid_nodes(1, 2);
  b.submodel("SUB", 1);
  b.build();
  // The 99s must be overwritten by the totals of the block before, 2 nodes and 4 links, as later
  // blocks take their offsets from them.
  gar_modeldirectory(16, 3) = 99;
  gar_modeldirectory(17, 2) = 4;
  gar_modeldirectory(17, 3) = 99;
  Array2<std::int32_t> directory;
  directory.allocate(2, 290);
  {
    testing::MdbFile f("FLUID.MDB");
    // This list is none of the loaders' own; it is read back at the end to show that the unit has
    // not moved.
    f.int_list(7, {1});
    ASSERT_TRUE(f.close());
  }
  ASSERT_EQ(unit_open(10, "FLUID.MDB", "UNFORMATTED", "OLD"), 0);
  std::int32_t status = -1;
  std::int64_t words = -1;
  LOADEF(directory, gar_modeldirectory, 2, 10, status);
  LOADFF(directory, gar_modeldirectory, 2, 10, status);
  LOADGF(directory, gar_modeldirectory, 2, 10, gar_dynamiccoreint.all(), words, status);
  LOADFN(directory, gar_modeldirectory, 2, 10, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(words, 0);
  EXPECT_EQ(gar_modeldirectory(16, 3), 2);
  EXPECT_EQ(gar_modeldirectory(17, 3), 4);
  // The file still stands at its first list.
  std::int64_t count = 0;
  std::vector<std::int32_t> v(1);
  SCOMII(0, 1, 7, 10, Slice1<std::int32_t>(v.data(), 1), count, status);
  EXPECT_EQ(v[0], 1);
}

}  // namespace
}  // namespace tna
