// Conductor columns of the parameter-case CSV file: one heading per selected
// conductor or link named by its node pair and sequence number, the value
// cells in the same order, and the refused items.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "params/conductor_columns.h"
#include "params/case_runs.h"
#include "params/conductor_network.h"
#include "params/case_outputs.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/list_builder.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr int kCsv = 11;

template <class Network>
class ColumnsOn : public testing::OnNetwork<Network> {
 protected:

  // The cells one writer leaves in the record, its status and the boxes it
  // printed; NextFreeIntegerCore is checked to be given back.
  struct Written {
    std::string cells;
    std::int32_t status;
    std::string printed;
  };
  template <class Write>
  Written written(Write write) {
    unit_capture(kStdoutUnit);
    unit_capture(kCsv);
    const std::int32_t mark = FLAGS.NextFreeIntegerCore;
    std::int32_t status = -1;
    write(status);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, mark);
    return {unit_captured(kCsv), status, unit_captured(kStdoutUnit)};
  }
  Written headings(std::int32_t code, const char* reference, const char* head) {
    return written([&](std::int32_t& s) { PRHCND(code, reference, head, 1, kCsv, s); });
  }
  Written values(std::int32_t code, const char* reference, const char* item) {
    return written([&](std::int32_t& s) { PRCCND(code, reference, item, 1, kCsv, s); });
  }

};

using ConductorColumns = ColumnsOn<testing::ConductorNetwork>;
using TiedConductorColumns = ColumnsOn<testing::TiedConductorNetwork>;

TEST_F(ConductorColumns, HeadingsNameEachConductorByItsNodePairAndOwner) {
  struct Case {
    std::int32_t code;
    const char* reference;
    const char* head;
    std::string cells;
  };
  const Case cases[] = {
      {42, "(1,2)", "GL", R"x(,"GL(1,2)","GL(1,2,2)","GL(1,2,3)")x"},
      {42, "(2,1)", "GL", R"x(,"GL(2,1)","GL(2,1,2)","GL(2,1,3)")x"},
      {42, "(1,2,3)", "GL", R"x(,"GL(1,2,3)")x"},
      {42, "SUB1:(5,7)", "GL:SUB1:", R"x(,"GL:SUB1:(5,7)")x"},
      {42, "(SUB1:5,SUB1:7)", "GL", R"x(,"GL(SUB1:5,SUB1:7)")x"},
      {42, "(*)", "GL",
       R"x(,"GL(1,2)","GL(1,2,2)","GL(1,2,3)","GL(SUB1:5,SUB1:7)","GL:SUB1:(5,7)")x"},
      {43, "(*)", "GR", R"x(,"GR(1,2)")x"},
      {44, "(1,2)", "GF", R"x(,"GF(1,2)")x"},
      {46, "(*)", "M", R"x(,"M(101,102)","M(102,101)")x"},
      {47, "(102,101)", "GP", R"x(,"GP(102,101)")x"},
      {45, "(*)", "GV", R"x(,"GV(1,2)","GV(SUB1:5,SUB1:7)")x"},
      {45, "SUB1:(*)", "GV:SUB1:", R"x(,"GV:SUB1:(5,7)")x"},
  };
  for (const Case& c : cases) {
    const Written w = headings(c.code, c.reference, c.head);
    EXPECT_EQ(w.cells, c.cells) << c.head << c.reference;
    EXPECT_EQ(w.status, 0) << c.head << c.reference;
    EXPECT_TRUE(testing::boxes_in(w.printed).empty()) << w.printed;
  }
}

// A conductor whose two ends the ties made one node has one heading and one
// value cell; its sequence number counts conductors, not list entries.
TEST_F(TiedConductorColumns, AConductorWhoseEndsTheTiesJoinHasOneColumn) {
  const Written h = headings(42, "(*)", "GL");
  EXPECT_EQ(h.cells, R"x(,"GL(1,1)","GL(1,4)","GL(1,1,2)","GL(1,1,3)")x");
  const Written v = values(42, "(*)", "GL(*)");
  EXPECT_EQ(v.cells, ", 1.000000E+01, 2.000000E+01, 3.000000E+01, 4.000000E+01");
  for (const Written& w : {h, v}) {
    EXPECT_EQ(w.status, 0);
    EXPECT_TRUE(testing::boxes_in(w.printed).empty()) << w.printed;
  }
}

TEST_F(ConductorColumns, ValuesStandUnderTheirHeadings) {
  // Node 1's GL list sets the order of both sides.
  const std::vector<std::int32_t> order = testing::ConductorNetwork::section(1, 1);
  make_undefined(gar_linearconds(order[1]));
  gar_linearconds(order[2]) = 1.0e100;
  gar_massflowlinkflowrates(2) = -2.5e-120;
  struct Case {
    std::int32_t code;
    const char* reference;
    const char* item;
    std::string cells;
  };
  const Case cases[] = {
      {42, "(1,2)", "GL(1,2)", "," + edit_1PE(10.0 * order[0], 13, 6) + ",U, 1.000000+100"},
      {42, "SUB1:(5,7)", "GL:SUB1:(5,7)", ", 5.000000E+01"},
      {46, "(*)", "M(*)", ", 1.000000E+01,-2.500000-120"},
      {47, "(*)", "GP(*)", ", 1.000000E+02, 2.000000E+02"},
      {45, "(*)", "GV(*)", ", 1.000000E+01, 2.000000E+01"},
  };
  for (const Case& c : cases) {
    const Written w = values(c.code, c.reference, c.item);
    EXPECT_EQ(w.cells, c.cells) << c.item;
    EXPECT_EQ(w.status, 0) << c.item;
    EXPECT_TRUE(testing::boxes_in(w.printed).empty()) << w.printed;
  }
}

TEST_F(ConductorColumns, RefusedItemsAndTheirTexts) {
  struct Case {
    const char* name;
    std::function<Written()> write;
    std::int32_t status;
    std::string text, reference;
  };
  const std::vector<Case> cases = {
      {"GV(1,2,3) heading", [&] { return headings(45, "(1,2,3)", "GV"); }, 2,
       "No matching conductors found@GV(1,2,3)", "(PRHCND,   2)"},
      {"GV(1,2,3) values", [&] { return values(45, "(1,2,3)", "GV(1,2,3)"); }, 3,
       "No matching conductors found@GV(1,2,3)", "(PRCCND,   3)"},
      {"a path in the shown item", [&] { return headings(42, "SUB1:(5,7,2)", "GL:SUB1:"); }, 2,
       "No matching conductors found@GL:SUB1:(5,7,2)", "(PRHCND,   2)"},
      {"T(1,2) heading", [&] { return headings(2, "(1,2)", "T"); }, 1, "Invalid entity type - not a conductor",
       "(PRHCND,   1)"},
      {"T(1,2) values", [&] { return values(2, "(1,2)", "T(1,2)"); }, 1,
       "Invalid entity type - not a conductor@T(1,2)", "(PRCCND,   1)"},
      {"GL(1) heading", [&] { return headings(42, "(1)", "GL"); }, 3, "Ill-formed node pair reference@(1)",
       "(PARCNP,   3)"},
      {"GL(1) values", [&] { return values(42, "(1)", "GL(1)"); }, 3, "Ill-formed node pair reference@(1)",
       "(PARCNP,   3)"},
  };
  for (const Case& c : cases) {
    const Written w = c.write();
    EXPECT_EQ(w.status, c.status) << c.name;
    EXPECT_EQ(w.cells, "") << c.name;
    EXPECT_EQ(testing::boxes_in(w.printed).size(), 1u) << c.name << w.printed;
    testing::expect_one_box(w.printed, c.text, "FAILURE", c.reference);
  }
}

TEST_F(ConductorColumns, AFullCoreNamesTheWordsMissing) {
  // Each list needs room for every node (six) after its start; the lists of
  // (1,2) take words 2 and 4, and the ten words of the GL selection would
  // end at word 15.
  FLAGS.LenDynamicCore = 12;
  const Written w = values(42, "(1,2)", "GL(1,2)");
  EXPECT_EQ(w.status, 2);
  EXPECT_EQ(w.cells, "");
  testing::expect_one_box(w.printed,
                          "Insufficient dynamic core@Increase DYSTOR - another         3locations required",
                          "FAILURE", "(PRCCND,   2)");
}

TEST_F(ConductorColumns, AFailedWriteEndsTheItemWithItsMessage) {
  const std::string io = edit_I(kIoNotOpen, 10);
  struct Case {
    std::function<void(std::int32_t&)> write;
    std::int32_t status;
    std::string text, reference;
  };
  const std::vector<Case> cases = {
      {[](std::int32_t& s) { PRHCND(42, "(1,2)", "GL", 1, kCsv, s); }, 2,
       "Error writing to csv file@I/O error code" + io + " returned", "(PRHGNP,   2)"},
      {[](std::int32_t& s) { PRHCND(46, "(*)", "M", 1, kCsv, s); }, 2,
       "Error writing to csv file@I/O error code" + io + " returned", "(PRHGFP,   2)"},
      {[](std::int32_t& s) { PRHCND(45, "(1,2,1)", "GV", 1, kCsv, s); }, 2,
       "Error writing to csv file@I/O error code" + io + " returned", "(PRHGGV,   2)"},
      {[](std::int32_t& s) { PRCCND(42, "(1,2)", "GL(1,2)", 1, kCsv, s); }, 1,
       csv_write_error_text(kIoNotOpen, true), "(PRCWTR,   1)"},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    unit_release_capture(kCsv);
    std::int32_t status = 0;
    c.write(status);
    EXPECT_EQ(status, c.status) << c.reference;
    // One box: the walk ends at the first failed cell.
    EXPECT_EQ(testing::boxes_in(unit_captured(kStdoutUnit)).size(), 1u) << c.reference;
    testing::expect_one_box(unit_captured(kStdoutUnit), c.text, "FAILURE", c.reference);
  }
}

// A fluid node with GL conductors to two thermal partners: each partner's
// conductors are numbered from 1.
TEST(ConductorColumnsOfFluidNodes, EachPartnerIsCountedFromOne) {
  unit_capture(kStdoutUnit);
  unit_capture(kCsv);
  testing::ListModel model;
  testing::ListSubmodel main = testing::list_submodel("MAIN", 0, {1, 2}, {101});
  main.gl = {1, 101, 1, 101, 2, 101};
  main.fluid_connected = {3, 0, 0};
  model.subs = {main};
  ASSERT_EQ(testing::build_lists(model).status, 0);
  FLAGS.NextFreeIntegerCore = 1;
  std::int32_t status = -1;
  PRHCND(42, "(101,*)", "GL", 1, kCsv, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(unit_captured(kCsv), R"x(,"GL(101,1)","GL(101,1,2)","GL(101,2)")x");
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
  testing::reset_run_state();
}

// Parallel GL conductors with another conductor of the scanned node listed
// between them, from thermal node 1 and from fluid node 101: each gets a
// heading of its own, and the reference with its sequence number selects it
// alone (GL g holds the value g, so a value cell shows the conductor).
TEST(ConductorColumnsOfParallelConductors, EachHasItsOwnHeadingAndReference) {
  unit_capture(kStdoutUnit);
  testing::ListModel model;
  testing::ListSubmodel main = testing::list_submodel("MAIN", 0, {1, 2, 3}, {101});
  main.gl = {1, 2, 1, 3, 1, 2, 101, 1, 101, 3, 101, 1};
  main.fluid_connected = {3, 0, 0};
  model.subs = {main};
  ASSERT_EQ(testing::build_lists(model).status, 0);
  FLAGS.NextFreeIntegerCore = 1;
  gar_linearconds.allocate(FLAGS.NumLinearConds);
  for (std::int32_t g = 1; g <= FLAGS.NumLinearConds; ++g) gar_linearconds(g) = g;
  struct Column {
    const char* heading;
    const char* reference;
  };
  struct Case {
    const char* reference;
    std::vector<Column> columns;
  };
  const Case cases[] = {
      {"(1,*)",
       {{"GL(1,2)", "(1,2,1)"}, {"GL(1,3)", "(1,3,1)"}, {"GL(1,2,2)", "(1,2,2)"}, {"GL(1,101)", "(1,101,1)"},
        {"GL(1,101,2)", "(1,101,2)"}}},
      {"(101,*)", {{"GL(101,1)", "(101,1,1)"}, {"GL(101,3)", "(101,3,1)"}, {"GL(101,1,2)", "(101,1,2)"}}},
  };
  for (const Case& c : cases) {
    unit_capture(kCsv);
    std::vector<std::int32_t> headed;
    std::int32_t status = -1;
    PRHCND(42, c.reference, "GL", 1, kCsv, status, &headed);
    EXPECT_EQ(status, 0) << c.reference;
    std::string cells;
    for (const Column& column : c.columns) cells += std::string(",\"") + column.heading + "\"";
    EXPECT_EQ(unit_captured(kCsv), cells) << c.reference;
    ASSERT_EQ(headed.size(), c.columns.size()) << c.reference;
    for (std::size_t i = 0; i < headed.size(); ++i) {
      unit_capture(kCsv);
      PRCCND(42, c.columns[i].reference, c.columns[i].heading, 1, kCsv, status);
      EXPECT_EQ(status, 0) << c.columns[i].reference;
      EXPECT_EQ(unit_captured(kCsv), "," + edit_1PE(headed[i], 13, 6)) << c.columns[i].reference;
    }
  }
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty()) << unit_captured(kStdoutUnit);
  testing::reset_run_state();
}

// A whole run of the heat-pipe model (node 1 with QI 60 joined by GL 2 to a
// boundary at 20, a real user constant UNDEF held undefined, NLOOP 100,
// TIMEN 0): the GL's column stands among the other kinds of item.
using ConductorColumnsOfARun = testing::CaseRuns;

TEST_F(ConductorColumnsOfARun, TheConductorColumnStandsAmongTheOtherItems) {
  auto model = testing::bundled_model("heatpipe");
  ASSERT_TRUE(model);
  model->main.real_constants.push_back({"UNDEF", undefined_real()});
  model->main.control_constants["NLOOP"] = 100;
  model->main.control_constants["TIMEN"] = 0;
  prepare(*model);
  par_file("$PARAMETERS, CSV_ENTITIES=(T1,QI1,GL(1,2),NLOOP,SOLVER,UNDEF)\n!FINAL = 'Cold case'\n"
           "CHANGE QI1 = 30\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"),
            "VARNOK 2018 sp1;  MODEL HEATPIPE;  TIME 01 September 2026  14:05:33\n\n"
            "Parameter case number,Parameter case name,Time,T1,QI1,\"GL(1,2)\",NLOOP,SOLVER,UNDEF\n"
            "0,ORIGINAL, 0.0000E+00, 5.000000E+01, 6.000000E+01, 2.000000E+00,       100,\"SSTH\",U\n"
            "1,Cold case, 0.0000E+00, 3.500000E+01, 3.000000E+01, 2.000000E+00,       100,\"SSTH\",U\n");
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
}

// The header line and the first row of a CSV file written by a run, as
// heading -> value cell; the headings must be distinct.
std::map<std::string, std::string> cells_by_heading(const std::string& csv) {
  std::istringstream in(csv);
  std::string line, header, row;
  std::getline(in, line);
  std::getline(in, line);
  std::getline(in, header);
  std::getline(in, row);
  const auto fields = [](const std::string& text) {
    std::vector<std::string> f;
    std::istringstream s(text);
    std::string field, pending;
    // Headings are quoted and hold commas: a quoted field split at them is joined again.
    while (std::getline(s, field, ',')) {
      pending = pending.empty() ? field : pending + "," + field;
      if (pending.front() != '"' || (pending.size() > 1 && pending.back() == '"')) {
        f.push_back(pending);
        pending.clear();
      }
    }
    return f;
  };
  const std::vector<std::string> h = fields(header), v = fields(row);
  EXPECT_EQ(h.size(), v.size()) << header << "\n" << row;
  std::map<std::string, std::string> cells;
  for (std::size_t i = 3; i < h.size() && i < v.size(); ++i) {
    EXPECT_TRUE(cells.emplace(h[i], v[i]).second) << "heading " << h[i] << " twice in " << header;
  }
  return cells;
}

// A submodel SALONG owns GLs to nodes of its siblings SB and D and of the
// main model; SB's own GL has an end tied to the master SALONG:1, which the
// connection lists hold in its place. Ends outside the owner are shown with
// their whole path, so every heading names its two nodes; the headings of
// conductors whose ends lie below their owner are as they always were. Each
// GL has its own value, so each value cell shows which conductor stands
// under its heading.
TEST_F(ConductorColumnsOfARun, EndsOutsideTheOwnerAreShownWithTheirWholePath) {
  testing::MdbModel m = *testing::bundled_model("heatpipe");
  m.main.nodes = {{.number = 1, .T = 0, .QI = 10, .label = "A"}, {.number = 2, .status = 'B', .T = 20, .label = "B"}};
  m.main.gl = {{1, 2, 2.0}};
  m.main.real_constants.clear();
  testing::MdbSubmodel salong, sb, d;
  salong.name = "SALONG";
  sb.name = "SB";
  d.name = "D";
  salong.nodes = {{.number = 1, .QI = 1}, {.number = 2, .QI = 1}, {.number = 3}};
  salong.gl = {{1, 2, 3.0}, {2, 3, 3.5}};
  // Offsets from SALONG: SB +1, D +2, the main model -1.
  salong.inter_gl = {{0, 2, 1, 2, 1.0}, {0, 2, 2, 1, 1.5}, {0, 3, -1, 2, 0.25}};
  sb.nodes = {{.number = 1}, {.number = 2, .QI = 1}};
  sb.gl = {{1, 2, 4.0}};
  d.nodes = {{.number = 1, .QI = 1}};
  m.main.inter_gl = {{0, 1, 1, 3, 0.5}};
  m.main.children = {salong, sb, d};
  m.ties = {{{2, 1}, {{3, 1}}}};
  prepare(m);
  par_file("$PARAMETERS, CSV_ENTITIES=(GL(*))\n!FINAL = 'Again'\nCHANGE QI1 = 20\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
  const std::map<std::string, std::string> want = {
      {"\"GL(1,2)\"", " 2.000000E+00"},
      {"\"GL(1,SALONG:3)\"", " 5.000000E-01"},
      {"\"GL:SALONG:(1,2)\"", " 3.000000E+00"},
      {"\"GL:SALONG:(2,3)\"", " 3.500000E+00"},
      {"\"GL:SALONG:(2,HEATPIPE:SB:2)\"", " 1.000000E+00"},
      {"\"GL:SALONG:(2,HEATPIPE:D:1)\"", " 1.500000E+00"},
      {"\"GL:SALONG:(HEATPIPE:2,3)\"", " 2.500000E-01"},
      {"\"GL:SB:(HEATPIPE:SALONG:1,2)\"", " 4.000000E+00"},
  };
  EXPECT_EQ(cells_by_heading(testing::read_file("HEATPIPE_PAR.csv")), want);
}

}  // namespace
}  // namespace tna
