// Conductor references: the submodel path, the two node lists laid out in
// the integer core, "*" and "*-ONLY", the sequence number and the texts of
// the refused references.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "params/conductor_references.h"
#include "params/conductor_network.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Fixture of two submodels: MAIN with thermal nodes 1 and 2, and SUB1 below it with nodes 5 to 7.
// The five nodes take the internal numbers 1 to 5 in that order, and the lists are compared in
// these internal numbers. The integer core is kept to 100 words.
class ConductorReferences : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    model.submodel("MAIN", 0).thermal_nodes(1, 2);
    model.submodel("SUB1", 1).thermal_nodes(5, 7);
    model.dynamic_core(100);
    model.build();
  }
  void TearDown() override { testing::reset_run_state(); }

  // Reads n words back from the integer core, first word at start. A count of 0, or the -1 set
  // before a call, gives an empty vector.
  std::vector<std::int32_t> list(std::int32_t start, std::int32_t n) {
    std::vector<std::int32_t> v;
    for (std::int32_t i = 0; i < n; ++i) v.push_back(gar_dynamiccoreint(start + i));
    return v;
  }
  testing::ModelBuilder model;
};

TEST_F(ConductorReferences, ListsPathsAndSequenceNumbers) {
  struct Case {
    const char* reference;
    std::vector<std::int32_t> list1, list2;
    std::int32_t seq, ref_sub, last_sub;
  };
  // SUB1 is submodel 2 here. Its nodes stand next to each other in the internal numbering, so 6
  // and 7 follow from the index of node 5.
  const std::int32_t s5 = model.thermal_index(2, 1), s6 = s5 + 1, s7 = s5 + 2;
  // A path before the parenthesis moves the scope: SUB1:(5,7) gives 2, 2, while (SUB1:5,SUB1:7)
  // names the same nodes and keeps 1, 1. (*) and (*-ONLY) give identical lists and differ only in
  // the last submodel, 2 against 1. An absent or empty sequence number, as in (2,1,), comes back
  // as 0.
  const Case cases[] = {
      {"(1,2,2)", {1}, {2}, 2, 1, 1},
      {"(2,1,)  ", {2}, {1}, 0, 1, 1},
      {"(1,2)", {1}, {2}, 0, 1, 1},
      {"(SUB1:5,SUB1:7)", {s5}, {s7}, 0, 1, 1},
      {"SUB1:(5,7)", {s5}, {s7}, 0, 2, 2},
      {"(*)", {1, 2, s5, s6, s7}, {1, 2, s5, s6, s7}, 0, 1, 2},
      {"(*-ONLY)", {1, 2, s5, s6, s7}, {1, 2, s5, s6, s7}, 0, 1, 1},
      {"SUB1:(*)", {s5, s6, s7}, {s5, s6, s7}, 0, 2, 2},
  };
  for (const Case& c : cases) {
    // PARCNP leaves its two lists reserved in the core, so the position is noted here and put back
    // after the checks; otherwise the cases would pile up in the 100 words.
    const std::int32_t mark = FLAGS.NextFreeIntegerCore;
    // Counts, sequence number and status start at -1, a value no case expects, so an output that
    // PARCNP leaves unset shows as a failure.
    std::int32_t n1 = -1, n2 = -1, start1 = 0, start2 = 0, seq = -1, ref = 0, last = 0, status = -1;
    PARCNP(c.reference, 1, n1, n2, start1, start2, seq, ref, last, status);
    EXPECT_EQ(status, 0) << c.reference;
    // The word at the free position itself is skipped and one word stays unused between the lists.
    // With mark m, (1,2) puts list 1 at m+1, list 2 at m+3 and the new free position at m+4; (*)
    // with five nodes gives m+1, m+7 and m+12.
    EXPECT_EQ(start1, mark + 1) << c.reference;
    EXPECT_EQ(list(start1, n1), c.list1) << c.reference;
    EXPECT_EQ(start2, start1 + n1 + 1) << c.reference;
    EXPECT_EQ(list(start2, n2), c.list2) << c.reference;
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, start2 + n2) << c.reference;
    EXPECT_EQ(seq, c.seq) << c.reference;
    EXPECT_EQ(ref, c.ref_sub) << c.reference;
    EXPECT_EQ(last, c.last_sub) << c.reference;
    FLAGS.NextFreeIntegerCore = mark;
  }
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

TEST_F(ConductorReferences, RefusedReferencesAndTheirTexts) {
  struct Case {
    const char* reference;
    std::int32_t status;
    const char* text;
  };
  // For a bad sequence number the text after @ is just that part of the reference, and everything
  // behind the second comma is taken together, hence 3,4. The eleven-digit number does not fit a
  // 32-bit integer and gets the same refusal as a letter. For the other refusals the whole
  // reference is quoted. Status 2 stands for two different texts, so the status alone does not
  // tell them apart.
  const Case cases[] = {
      {"(1,2,0)", 7, "Sequence number not valid@0"},
      {"(1,2,X)", 6, "Sequence number not an integer@X"},
      {"(1,2,3,4)", 6, "Sequence number not an integer@3,4"},
      {"(1,2,99999999999)", 6, "Sequence number not an integer@99999999999"},
      {"(5)", 3, "Ill-formed node pair reference@(5)"},
      {"(**)", 3, "Ill-formed node pair reference@(**)"},
      {"NOSUCH:(1,2)", 2, "Unrecognised submodel name@NOSUCH:(1,2)"},
      {"(1,2", 2, "Node pair not delimited by ()@(1,2"},
  };
  for (const Case& c : cases) {
    // The capture starts again for every case, because exactly one box is expected and the boxes
    // of earlier cases would be counted too.
    unit_capture(kStdoutUnit);
    std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref = 0, last = 0, status = 0;
    PARCNP(c.reference, 1, n1, n2, start1, start2, seq, ref, last, status);
    EXPECT_EQ(status, c.status) << c.reference;
    // The status is printed four wide. The three blanks written here fit a status of one digit,
    // which holds for the cases above.
    const std::string ref_text = "(PARCNP,   " + std::to_string(c.status) + ")";
    testing::expect_one_box(unit_captured(kStdoutUnit), c.text, "FAILURE", ref_text);
  }
}

TEST_F(ConductorReferences, ACoreTooSmallForTheListsIsRefused) {
  // The two one-word lists would start at LenDynamicCore - 4 and LenDynamicCore - 2 and so would
  // end inside the core. The refusal shows that more room is asked for than the finished lists
  // take.
  FLAGS.NextFreeIntegerCore = FLAGS.LenDynamicCore - 5;
  std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref = 0, last = 0, status = 0;
  PARCNP("(1,2)", 1, n1, n2, start1, start2, seq, ref, last, status);
  EXPECT_EQ(status, 4);
  testing::expect_one_box(unit_captured(kStdoutUnit), "Insufficient dynamic core@Increase DYSTOR", "FAILURE",
                          "(PARCNP,   4)");
}

TEST_F(ConductorReferences, ViewFactorConductorsByTheirStoredPair) {
  // Rows 1 to 4 in scope, ascending; row 5 belongs to a later submodel.
  std::int32_t pairs_words[] = {1, 2, 1, 2, 1, 3, 2, 1, 2, 2};
  // Two words make a row: (1,2), (1,2), (1,3), (2,1), (2,2). Row numbers count from 1, as do the
  // first and last of the scope.
  const Slice1<std::int32_t> pairs(pairs_words, 10);
  std::int32_t one = 1, two = 2;
  const Slice1<std::int32_t> l1(&one, 1), l2(&two, 1);
  struct Case {
    Slice1<std::int32_t> a, b;
    std::int32_t seq, first, last;
    std::vector<std::int32_t> rows;
  };
  // The order within a pair matters: nodes 1 and 2 select rows 1 and 2, nodes 2 and 1 only row 4.
  // Sequence 0 takes every match, 2 takes the second, and 3 finds nothing, which is still status 0
  // without a box. Starting the scope at row 2 drops row 1 and leaves row 2.
  const Case cases[] = {
      {l1, l2, 0, 1, 4, {1, 2}}, {l1, l2, 2, 1, 4, {2}}, {l1, l2, 3, 1, 4, {}}, {l2, l1, 0, 1, 4, {4}},
      {l1, l2, 0, 2, 4, {2}},    {l2, l2, 0, 1, 4, {}},  {l2, l2, 1, 1, 5, {5}},
  };
  for (const Case& c : cases) {
    std::int32_t out_words[8] = {};
    std::int32_t count = 0, status = -1;
    PARGGV(c.a, 1, c.b, 1, c.seq, pairs, c.first, c.last, Slice1<std::int32_t>(out_words, 8), count, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(std::vector<std::int32_t>(out_words, out_words + count), c.rows) << c.a(1) << c.b(1) << c.seq;
  }
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());

  // A scope without rows: one box for each pair tried, nothing selected.
  std::int32_t both[] = {1, 2};
  // First 5 and last 4 make the scope empty. The lists {1, 2} and {2} form the pairs (1,2) and
  // (2,2), hence two boxes and status 1, unlike a scope that has rows but no match.
  std::int32_t out_words[4] = {};
  std::int32_t count = 0, status = 0;
  PARGGV(Slice1<std::int32_t>(both, 2), 2, l2, 1, 0, pairs, 5, 4, Slice1<std::int32_t>(out_words, 4), count,
         status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(testing::boxes_with(unit_captured(kStdoutUnit), "Error searching node pair list").size(), 2u);
}

TEST(ConductorSearch, ThermalConnectionListsBySequenceAndSide) {
  unit_capture(kStdoutUnit);
  testing::NetworkBuilder net;
  net.node(1);
  net.node(2);
  net.node(3);
  const int a = net.gl(1, 2, 1.0), b = net.gl(1, 2, 2.0), c = net.gl(2, 1, 3.0);
  net.gl(1, 3, 4.0);
  const int f = net.gf(1, 2, 5.0);
  net.build();
  // The search results are sorted before they are compared, so these numbers must stand in
  // ascending order.
  const std::vector<std::int32_t> three = {net.number(testing::NetworkBuilder::GL, a),
                                           net.number(testing::NetworkBuilder::GL, b),
                                           net.number(testing::NetworkBuilder::GL, c)};
  std::int32_t one = 1, two = 2;
  std::int32_t all[] = {1, 2, 3};
  const Slice1<std::int32_t> l1(&one, 1), l2(&two, 1), every(all, 3);
  // Runs PARGNP over the stored connection lists of the thermal nodes. Argument row chooses the
  // kind through the pointer table: 1 reaches the GL lists and 5 the GF lists. The order of
  // selection is not part of what is checked, so the result is sorted.
  const auto search = [&](Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner,
                          std::int32_t np, std::int32_t seq, std::int32_t row, std::int32_t last) {
    std::int32_t out_words[8] = {};
    std::int32_t count = 0, status = -1;
    PARGNP(scan, ns, partner, np, seq, gar_pcsthermal.slice(1, gar_pcsthermal.size()), gar_pcsptrsthermal, 1,
           last, 0, 3, row, Slice1<std::int32_t>(out_words, 8), count, status);
    EXPECT_EQ(status, 0);
    std::vector<std::int32_t> v(out_words, out_words + count);
    std::sort(v.begin(), v.end());
    return v;
  };
  const std::int32_t gls = FLAGS.NumLinearConds;
  // A GL stands in the lists of both its nodes, so scanning node 1 or node 2 finds the same three,
  // including the one written as (2,1).
  EXPECT_EQ(search(l1, 1, l2, 1, 0, 1, gls), three);
  EXPECT_EQ(search(l2, 1, l1, 1, 0, 1, gls), three);
  // A pair of two scanned nodes is met once, from the lower node's side.
  EXPECT_EQ(search(every, 3, every, 3, 0, 1, gls).size(), 4u);
  // Three conductors join nodes 1 and 2, so sequence number 2 picks exactly one of them and 4
  // matches none.
  EXPECT_EQ(search(l1, 1, l2, 1, 2, 1, gls).size(), 1u);
  EXPECT_TRUE(search(l1, 1, l2, 1, 4, 1, gls).empty());
  // Out of scope: only numbers first .. last.
  EXPECT_TRUE(search(l1, 1, l2, 1, 0, 1, 0).empty());
  // GF one-sided: held by one node only.
  const std::int32_t gf = net.number(testing::NetworkBuilder::GF, f);
  // Both directions are tried and the sizes added. The test requires that exactly one side holds
  // the GF, without fixing which one.
  const auto gf12 = search(l2, 1, l1, 1, 0, 5, FLAGS.NumFluidicConds);
  const auto gf21 = search(l1, 1, l2, 1, 0, 5, FLAGS.NumFluidicConds);
  EXPECT_EQ(gf12.size() + gf21.size(), 1u);
  EXPECT_EQ(gf12.empty() ? gf21[0] : gf12[0], gf);
  testing::reset_run_state();
}

// Fluid nodes 1 and 2 (internal 3 and 4) after thermal nodes 1 (D) and 2
// (X); links 1 (fluid 1 -> 2) and 2 (fluid 2 -> 1); fluid 1 holds GL 5 and 6
// to thermal 1, GL 7 to thermal 2 and GF 3 from thermal 1.
TEST(ConductorSearch, FluidConnectionListsBySectionSequenceAndDirection) {
  // A node's words are four sections in the order links, GL, GR, GF. Each section holds pairs of
  // partner and conductor number and ends with a 0, so an empty section is a single 0. Partners in
  // the link section are fluid numbers, those in the GL and GF sections thermal numbers.
  std::int32_t fpcs_words[] = {2, 1, 2, 2, 0,             // 1-5: links of fluid 1
                               1, 5, 1, 6, 2, 7, 0,       // 6-12: GL
                               0,                         // 13: GR
                               1, 3, 0,                   // 14-16: GF
                               1, 1, 1, 2, 0, 0, 0, 0};   // 17-24: fluid 2
  // First word of each fluid node's sections: 1 for fluid 1, and 17 for fluid 2, after the 5 + 7 +
  // 1 + 3 words of fluid 1.
  std::int32_t heads_words[] = {1, 17};
  // From and to node of each link. The link section names both links at both nodes, so only these
  // ends can tell M(f1,f2) from M(f2,f1).
  std::int32_t ends_words[] = {1, 2, 2, 1};
  Text<1> statuses_words[2];
  statuses_words[0] = "D";
  statuses_words[1] = "X";
  struct Case {
    std::vector<std::int32_t> scan, partner;
    std::int32_t seq, section, first, last;
    std::vector<std::int32_t> expected;
  };
  // Scan and partner lists hold internal numbers, where the two thermal nodes come first and fluid
  // 1 is therefore 3. The sequence number counts within one partner and within first to last: with
  // first 6, GL 5 is passed over and GL 6 becomes number 1.
  const std::vector<Case> cases = {
      {{3}, {4}, 0, 1, 1, 2, {1}},        // M(f1,f2): the link from f1 only
      {{4}, {3}, 0, 1, 1, 2, {2}},        // M(f2,f1): the other link
      {{3}, {1}, 0, 2, 1, 10, {5, 6}},    // GL to thermal 1
      {{3}, {1}, 2, 2, 1, 10, {6}},       // the second for the same partner
      {{3}, {1}, 3, 2, 1, 10, {}},        // no third
      {{3}, {1}, 1, 2, 6, 10, {6}},       // out of scope entries are not counted
      {{3}, {2}, 0, 2, 1, 10, {7}},       // a partner of status X is searched
      {{3}, {1}, 0, 3, 1, 10, {}},        // no GR
      {{3}, {1}, 0, 4, 1, 10, {3}},       // GF
      {{1, 3}, {1, 3}, 0, 2, 1, 10, {}},  // met from the thermal side instead
      {{1, 2}, {1, 2, 3, 4}, 0, 2, 1, 10, {}},  // thermal nodes are not walked here
  };
  for (const Case& c : cases) {
    std::vector<std::int32_t> scan = c.scan, partner = c.partner;
    std::int32_t out_words[8] = {};
    std::int32_t count = 0, status = -1;
    PARGFP(Slice1<std::int32_t>(scan.data(), static_cast<std::int64_t>(scan.size())),
           static_cast<std::int32_t>(scan.size()),
           Slice1<std::int32_t>(partner.data(), static_cast<std::int64_t>(partner.size())),
           static_cast<std::int32_t>(partner.size()), c.seq, Slice1<std::int32_t>(ends_words, 4),
           Slice1<std::int32_t>(fpcs_words, 24), Slice1<std::int32_t>(heads_words, 2), c.first, c.last, c.section,
           c.section == 1 ? 17 : 4, 2, 2, Slice1<Text<1>>(statuses_words, 2), Slice1<std::int32_t>(out_words, 8),
           count, status);
    EXPECT_EQ(status, 0);
    // Compared unsorted: the selection has to follow the order of the entries in the section, such
    // as 5 before 6.
    EXPECT_EQ(std::vector<std::int32_t>(out_words, out_words + count), c.expected)
        << "section " << c.section << " seq " << c.seq << " first scanned " << c.scan[0];
  }
}

// The numbers that kind `code` selects by `reference` from the main model,
// in selection order; the core is given back.
std::vector<std::int32_t> selected(std::int32_t code, const char* reference) {
  const std::int32_t mark = FLAGS.NextFreeIntegerCore;
  std::int32_t n1 = 0, n2 = 0, start1 = 0, start2 = 0, seq = 0, ref = 0, last = 0, status = -1;
  PARCNP(reference, 1, n1, n2, start1, start2, seq, ref, last, status);
  EXPECT_EQ(status, 0) << reference;
  // The selection is written behind the two node lists, from the word after the free position. The
  // kind states how many words it may need.
  const std::int64_t words = conductor_kind(code).words;
  std::int32_t count = 0;
  select_conductors(code, n1, start1, n2, start2, seq, ref, last,
                    gar_dynamiccoreint.slice(FLAGS.NextFreeIntegerCore + 1, words), count, status);
  EXPECT_EQ(status, 0) << reference;
  std::vector<std::int32_t> v;
  // The numbers are copied out before the free position goes back to mark, since after that the
  // next reference may overwrite these words.
  for (std::int32_t i = 1; i <= count; ++i) v.push_back(gar_dynamiccoreint(FLAGS.NextFreeIntegerCore + i));
  FLAGS.NextFreeIntegerCore = mark;
  return v;
}

// Sorts a copy, for expectations that do not depend on the order of selection.
std::vector<std::int32_t> sorted(std::vector<std::int32_t> v) {
  std::sort(v.begin(), v.end());
  return v;
}

// Selection on a model whose connection lists the load steps built.
using ConductorSelection = testing::OnConductorNetwork;

TEST_F(ConductorSelection, EachKindSelectsByItsListsScopeAndSequence) {
  // The selection follows the stored list of the node named first, so (1,2,) must give at1 and
  // (2,1) must give at2. Sequence number 2 from node 1 is then at1[1], which the size checks below
  // protect from reading past the end.
  const std::vector<std::int32_t> at1 = testing::ConductorNetwork::section(1, 1);
  const std::vector<std::int32_t> at2 = testing::ConductorNetwork::section(2, 1);
  ASSERT_EQ(at1.size(), 3u);
  ASSERT_EQ(at2.size(), 3u);
  // The conductors within the scope of the main model alone, in ascending order as the comparison
  // with sorted results needs. The one between SUB1:5 and SUB1:7 belongs to MAIN; gl_sub1 joins
  // the same nodes but belongs to SUB1.
  const std::vector<std::int32_t> own = {net.gl[0], net.gl[1], net.gl[2], net.gl_main_sub1};
  std::vector<std::int32_t> every = own;
  every.push_back(net.gl_sub1);
  struct Case {
    std::int32_t code;
    const char* reference;
    std::vector<std::int32_t> expected;
  };
  // Kind 42 matches its nodes in either order, while 44 and 45 match (1,2) and not (2,1). For 46
  // the order chooses the link: (101,102) gives 1, (102,101) gives 2. The two references to SUB1
  // nodes 5 and 7 reach different conductors because the place of the path sets the submodels
  // searched.
  const Case cases[] = {
      {42, "(1,2,2)", {at1[1]}},
      {42, "(1,2,4)", {}},
      {42, "(1,2,)", at1},
      {42, "(2,1)", at2},
      {43, "(2,1)", {1}},
      {44, "(1,2)", {1}},
      {44, "(2,1)", {}},
      {46, "(101,102)", {1}},
      {47, "(101,102)", {1}},
      {46, "(102,101)", {2}},
      {46, "(1,2)", {}},
      {45, "(1,2)", {1}},
      {45, "(2,1)", {}},
      {42, "(SUB1:5,SUB1:7)", {net.gl_main_sub1}},
      {42, "SUB1:(5,7)", {net.gl_sub1}},
      {42, "(1,101)", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(selected(c.code, c.reference), c.expected) << c.code << c.reference;
  // (*) and (*-ONLY): each conductor of the scope once.
  EXPECT_EQ(sorted(selected(42, "(*-ONLY)")), own);
  // Both references list the same nodes; the wider range of submodels alone brings in gl_sub1.
  EXPECT_EQ(sorted(selected(42, "(*)")), every);
  EXPECT_EQ(sorted(selected(46, "(*)")), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(selected(45, "(*)"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(selected(45, "(*-ONLY)"), (std::vector<std::int32_t>{1}));
  // The nodes are right but the scope is MAIN, which holds only GV 1. With the path in front, the
  // next line searches SUB1 and finds GV 2.
  EXPECT_EQ(selected(45, "(SUB1:5,SUB1:7)"), (std::vector<std::int32_t>{}));
  EXPECT_EQ(selected(45, "SUB1:(5,7)"), (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

// A conductor between a tied node and its master, or between two nodes tied
// to one master, stands twice in the master's list; it is selected once and
// counts once for the sequence numbers.
using TiedConductorSelection = testing::OnTiedConductorNetwork;

TEST_F(TiedConductorSelection, AConductorWhoseEndsTheTiesJoinIsSelectedOnce) {
  std::int32_t self_entries = 0;
  // Walks the GL list of node 1: word 1 of its pointers is the start, word 2 the number of
  // entries, and an entry is a pair of partner and number. Partner 1 marks an entry that leads
  // back to the node itself. Six of them are GL 1, 3 and 4, twice each.
  for (std::int32_t e = 0; e < gar_pcsptrsthermal(2, 1); ++e) {
    if (gar_pcsthermal(gar_pcsptrsthermal(1, 1) + 2 * e) == 1) ++self_entries;
  }
  ASSERT_EQ(self_entries, 6);
  EXPECT_EQ(sorted(selected(42, "(*)")), (std::vector<std::int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(sorted(selected(42, "(1,1)")), (std::vector<std::int32_t>{1, 3, 4}));
  // Counting raw entries would make sequence numbers up to 6 valid. Counting conductors, 3 is the
  // last one and 4 finds nothing.
  EXPECT_EQ(selected(42, "(1,1,3)").size(), 1u);
  EXPECT_TRUE(selected(42, "(1,1,4)").empty());
  EXPECT_EQ(selected(42, "(4,1)"), (std::vector<std::int32_t>{2}));
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

TEST(ConductorSelectionOfFluidNodes, AThermalToFluidConductorIsMetOnceFromEitherSide) {
  unit_capture(kStdoutUnit);
  testing::ListModel model;
  testing::ListSubmodel main = testing::list_submodel("MAIN", 0, {1, 2}, {101});
  // Node pairs: GL 1 joins thermal 1 and fluid 101, GL 2 joins thermal 2 and fluid 101.
  main.gl = {1, 101, 2, 101};
  main.fluid_connected = {2, 0, 0};  // GL with a fluid end
  model.subs = {main};
  ASSERT_EQ(testing::build_lists(model).status, 0);
  FLAGS.NextFreeIntegerCore = 1;
  EXPECT_EQ(selected(42, "(1,101)"), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(selected(42, "(101,1)"), (std::vector<std::int32_t>{1}));
  // The fluid node is the one scanned and both thermal nodes are partners. With (*) below, both
  // ends are scanned, and each GL must still appear once.
  EXPECT_EQ(selected(42, "(101,*)"), (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(sorted(selected(42, "(*)")), (std::vector<std::int32_t>{1, 2}));
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
  testing::reset_run_state();
}

}  // namespace
}  // namespace tna
