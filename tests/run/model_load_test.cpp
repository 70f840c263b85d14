// Loading model data bases written by the MDB writer: what each list leaves
// in the global arrays, the model directory and the control constants, and
// the message and exit code of every kind of load failure.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/units.h"
#include "run/acd_arrays.h"
#include "run/model_load.h"
#include "run/startup.h"
#include "run/thermal_list_loaders.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/node_references.h"
#include "store/real_tests.h"
#include "support/acd_writer.h"
#include "support/captured_messages.h"
#include "support/mdb_models.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

using testing::MdbArray;
using testing::MdbListEdit;
using testing::MdbModel;
using testing::MdbSubmodel;

class ModelLoad : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }

  // Writes the data base of m (file named by the first 8 characters of
  // `program`, the model program's name; m's own name when blank) and loads
  // it as start-up does: the program's sizes, the ACD file's array counts, the
  // global arrays, the job name, then SCOMLD on unit 10. Returns the exit
  // code the load ended the run with, -1 when it returned.
  // `sizes`, when given, changes the program's sizes before allocation.
  int load(const MdbModel& m, std::string program = "", const std::function<void()>& sizes = {}) {
    if (program.empty()) program = m.name;
    EXPECT_TRUE(testing::write_mdb(program.substr(0, 8) + ".MDB", m));
    return load_file(m, program, sizes);
  }
  // The same for a data base already written (by hand, or none at all).
  int load_file(const MdbModel& m, std::string program = "", const std::function<void()>& sizes = {}) {
    if (program.empty()) program = m.name;
    testing::apply_model_sizes(m);
    if (sizes) sizes();
    SVMNAM(program);
    allocate_global_arrays(program);
    JOBINF.JobName = program;
    return testing::exit_code_of([&] { SCOMLD(10, status); });
  }
  // Clears the state of one load before the next in the same test.
  static void next_run() {
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
  }
  bool shown(std::string_view text) const { return testing::message_shown(unit_captured(kStdoutUnit), text); }

  std::int32_t status = -1;
  testing::ScratchDir dir{"model_load"};
};

MdbModel two_node() { return *testing::bundled_model("twonode"); }

TEST_F(ModelLoad, TwoNodeModelHoldsWhatWasWritten) {
  MdbModel m = two_node();
  m.main.nodes[0].QAI = 1.5;
  m.main.nodes[1].z = -0.25;
  m.main.control_constants["NLOOP"] = -3.7;   // an integer stored as a real
  m.main.control_constants["NODES"] = 2;
  m.main.control_constants["DTMIN"] = 0.125;
  ASSERT_EQ(load(m), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(JOBINF.JobName.trimmed(), "TWONODE");
  EXPECT_EQ(gar_thermalnodenums(1), 1);
  EXPECT_EQ(gar_thermalnodenums(2), 2);
  EXPECT_EQ(gar_thermalnodetemps(1), 50.0);
  EXPECT_EQ(gar_thermalnodetemps(2), 20.0);
  EXPECT_EQ(gar_thermalnodecapacitances(1), 400.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesinternal(1), 10.0);
  EXPECT_EQ(gar_thermalnodeincidentfluxesalbedo(1), 1.5);
  EXPECT_EQ(gar_thermalnodecoordsz(2), -0.25);
  EXPECT_EQ(gar_thermalnodelabels(1).trimmed(), "BLOCK");
  EXPECT_EQ(gar_thermalnodelabels(2).trimmed(), "SINK");
  EXPECT_EQ(gar_thermalnodestatuses(1), "D");
  EXPECT_EQ(gar_thermalnodestatuses(2), "B");
  EXPECT_EQ(gar_thermalnodestatusescopy(2), "B");
  EXPECT_EQ(gar_linearconds(1), 2.0);
  EXPECT_EQ(gar_linearcondacts(1), "A");
  EXPECT_EQ(gar_linearcondnodepairs(1), 1);
  EXPECT_EQ(gar_linearcondnodepairs(2), 2);
  // The model directory: one block, its counts in the totals column.
  EXPECT_EQ(gar_modeldirectory(1, 1), 0);
  EXPECT_EQ(gar_modeldirectory(2, 1), 1);
  EXPECT_EQ(gar_modeldirectory(3, 2), 2);
  EXPECT_EQ(gar_modeldirectory(4, 2), 1);
  for (int w : {5, 6, 7, 8, 9, 10, 14, 16, 17, 18}) EXPECT_EQ(gar_modeldirectory(w, 2), 0) << w;
  EXPECT_EQ(gar_modelnames(1).trimmed(), "TWONODE");
  EXPECT_EQ(gar_modelstatuses(1), "A");
  // Control constants of list 68.
  EXPECT_EQ(GLOI.NLOOP, -3);
  EXPECT_EQ(GLOI.LENGTH, 60);
  EXPECT_EQ(GLOI.METHOD, SKUNDF());
  EXPECT_EQ(GLOR.TIMEND, 100.0);
  EXPECT_EQ(GLOR.DTMIN, 0.125);
  EXPECT_EQ(GLOR.TABS, 273.15);
  EXPECT_TRUE(SDUNDF(GLOR.TIMEO));
  EXPECT_EQ(LOCI(1), 2);
  EXPECT_EQ(LOCI(2), SKUNDF());
  EXPECT_EQ(gar_controlconstnames(4).trimmed(), "MODEL");
  EXPECT_EQ(PRTINF.PageLength, 60);
  EXPECT_FALSE(unit_is_open(10));
  // Connection lists: GL 1 at both nodes, the node-copy list (2, 0) at the tail.
  EXPECT_EQ(FLAGS.LenNodeCopyList, 2);
  std::vector<std::int32_t> compact(gar_pcsthermal.data(), gar_pcsthermal.data() + gar_pcsthermal.size());
  EXPECT_EQ(compact, (std::vector<std::int32_t>{2, 1, 1, 1}));
  EXPECT_EQ(gar_pcsptrsthermal(1, 2), 3);
  EXPECT_EQ(gar_pcsptrsthermal(2, 2), 1);
  const std::int64_t n = gar_pcsthermalold.size();
  EXPECT_EQ(gar_pcsthermalold(n - 1), 2);
  EXPECT_EQ(gar_pcsthermalold(n), 0);
}

// Main nodes 1, 2 and panel nodes 5, 6; a GL from main node 2 to panel node 5
// held by the main model; panel node 6 tied to main node 1.
MdbModel bus() {
  MdbModel m;
  m.name = "BUS";
  m.main.name = "BUS";
  m.main.nodes = {{.number = 1, .T = 1}, {.number = 2, .T = 2}};
  m.main.inter_gl = {{.model1 = 0, .node1 = 2, .model2 = 1, .node2 = 5, .value = 3.0}};
  MdbSubmodel panel;
  panel.name = "PANEL";
  panel.nodes = {{.number = 5, .T = 5}, {.number = 6, .T = 6}};
  m.main.children = {panel};
  m.ties = {{{1, 1}, {{2, 6}}}};
  return m;
}

TEST_F(ModelLoad, InterModelConductorAndTiedNodeJoinTheConnectionLists) {
  ASSERT_EQ(load(bus()), -1);
  ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);
  EXPECT_EQ(gar_linearconds(1), 3.0);
  EXPECT_EQ(gar_modeldirectory(4, 2), 1);
  // Node 2 of the main model (index 2) and node 5 of the panel (index 3).
  EXPECT_EQ(gar_pcsptrsthermal(2, 2), 1);
  EXPECT_EQ(gar_pcsthermal(gar_pcsptrsthermal(1, 2)), 3);
  EXPECT_EQ(gar_pcsthermal(gar_pcsptrsthermal(1, 3)), 2);
  EXPECT_EQ(gar_pcsthermal(gar_pcsptrsthermal(1, 3) + 1), 1);
  // The panel's node 6 copies the main model's node 1.
  EXPECT_EQ(gar_thermalnodestatuses(4), "C");
  EXPECT_EQ(FLAGS.LenNodeCopyList, 5);
  const std::int64_t n = gar_pcsthermalold.size();
  std::vector<std::int32_t> copy(gar_pcsthermalold.data() + n - 5, gar_pcsthermalold.data() + n);
  EXPECT_EQ(copy, (std::vector<std::int32_t>{5, 1, 1, 1, 4}));
}

// FLAGS word 24 is the room of the thermal connection list, not a count: the
// writer may leave words to spare (the fixture 4 per inter-model conductor),
// so the load compares it only with the words the lists fill. BUS fills 33:
// 6 for each of its 4 nodes, 2 for each end of its one conductor and the
// 5-word node-copy list. With 33 the lists are those of the writer's word; with
// 32 the node-copy list does not fit and the load ends past the last block.
TEST_F(ModelLoad, ThermalListRoomDownToTheWordsTheListsFillLoadsTheSameLists) {
  const auto lists = [] {
    return std::vector<std::int32_t>(gar_pcsthermal.data(), gar_pcsthermal.data() + gar_pcsthermal.size());
  };
  const auto copy_list = [] {
    const std::int64_t n = gar_pcsthermalold.size();
    return std::vector<std::int32_t>(gar_pcsthermalold.data() + n - 5, gar_pcsthermalold.data() + n);
  };
  ASSERT_EQ(load(bus()), -1);
  ASSERT_GT(FLAGS.LenPcsThermalOld, 33);
  const std::vector<std::int32_t> compact = lists(), copies = copy_list();
  next_run();
  ASSERT_EQ(load(bus(), "", [] { FLAGS.LenPcsThermalOld = 33; }), -1);
  EXPECT_EQ(status, 0) << unit_captured(kStdoutUnit);
  EXPECT_EQ(lists(), compact);
  EXPECT_EQ(copy_list(), copies);
  next_run();
  EXPECT_EQ(load(bus(), "", [] { FLAGS.LenPcsThermalOld = 32; }), 1);
  EXPECT_TRUE(shown("Error in reading model PANEL                   (  3)@  Zerror =  2")) << unit_captured(kStdoutUnit);
}

// Ties that would join the connection lists into a circle: the load fails
// at once, naming the main model's block that holds them.
TEST_F(ModelLoad, NodeTiedTwiceOrACircleOfTiesFailsTheLoad) {
  struct Case {
    const char* what;
    std::vector<testing::MdbTie> ties;
  };
  const std::vector<Case> cases = {
      {"node tied to itself", {{{1, 1}, {{1, 1}}}}},
      {"node tied twice in one group", {{{1, 1}, {{2, 6}, {2, 6}}}}},
      {"two groups tying each other's master", {{{1, 1}, {{2, 6}}}, {{2, 6}, {{1, 1}}}}},
      {"circle of three", {{{1, 1}, {{2, 5}}}, {{2, 6}, {{1, 1}}}, {{2, 5}, {{2, 6}}}}},
      {"node tied in two groups", {{{1, 1}, {{2, 6}}}, {{1, 2}, {{2, 6}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdbModel m = bus();
    m.ties = c.ties;
    EXPECT_EQ(load(m), 1);
    EXPECT_TRUE(shown("Error in reading model BUS                     (  1)@NODE TIES  Zerror =  3"))
        << unit_captured(kStdoutUnit);
    next_run();
  }
}

// Boundary node 1 at 100 joined by GL 1 to main node 10; SUB's node 8 joined
// to SUB's nodes 5 (GL 0.5) and 7 (GL 2) and to the boundary node 9 at 0 (GL
// 1); a GL between 5 and 7 and an inter-model GL between main 10 and SUB 7.
// With 5 and 7 tied to 10 the steady state is a chain of three conductances
// 1, 2.5 and 1: T10 = 100 - 100 / 2.4 and T8 = 100 / 2.4.
MdbModel tie_chain(std::vector<testing::MdbTie> ties) {
  MdbModel m;
  m.name = "TIES";
  m.main.name = "TIES";
  m.main.nodes = {{.number = 1, .status = 'B', .T = 100}, {.number = 10, .T = 20}};
  m.main.gl = {{1, 10, 1.0}};
  m.main.inter_gl = {{.model1 = 0, .node1 = 10, .model2 = 1, .node2 = 7, .value = 4.0}};
  m.main.control_constants = {{"TABS", 273.15}, {"STEFAN", 5.67e-8}, {"NLOOP", 200}, {"RELXCA", 1e-12}};
  MdbSubmodel sub;
  sub.name = "SUB";
  sub.nodes = {{.number = 5, .T = 20}, {.number = 7, .T = 30}, {.number = 8, .T = 40}, {.number = 9, .status = 'B'}};
  sub.gl = {{5, 7, 3.0}, {5, 8, 0.5}, {7, 8, 2.0}, {8, 9, 1.0}};
  m.main.children = {sub};
  m.ties = std::move(ties);
  return m;
}

// A chain of ties (SUB 5 tied to main 10, SUB 7 tied to SUB 5), in either
// order of its groups, and a master of two groups load as the one group of
// main 10 with SUB 5 and SUB 7: every group names main 10 as its master and
// the steady state is the same.
TEST_F(ModelLoad, ChainsOfTiesLoadAsTiesToTheirFirstMaster) {
  struct Case {
    const char* what;
    std::vector<testing::MdbTie> ties;
  };
  const std::vector<Case> cases = {
      {"one group", {{{1, 10}, {{2, 5}, {2, 7}}}}},
      {"chain, first link first", {{{1, 10}, {{2, 5}}}, {{2, 5}, {{2, 7}}}}},
      {"chain, first link last", {{{2, 5}, {{2, 7}}}, {{1, 10}, {{2, 5}}}}},
      {"master of two groups", {{{1, 10}, {{2, 7}}}, {{1, 10}, {{2, 5}}}}},
  };
  const double t10 = 100.0 - 100.0 / 2.4, t8 = 100.0 / 2.4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(load(tie_chain(c.ties)), -1);
    ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);
    // Nodes: main 1, 10 (index 2); SUB 5, 7, 8, 9 (indices 3 to 6).
    EXPECT_EQ(gar_thermalnodestatuses(3), "C");
    EXPECT_EQ(gar_thermalnodestatuses(4), "C");
    const std::int64_t end = gar_pcsthermalold.size();
    const std::int64_t start = end - FLAGS.LenNodeCopyList + 1;
    for (std::int64_t k = start + 2; k <= end; k += 2 + gar_pcsthermalold(k + 1)) {
      EXPECT_EQ(gar_pcsthermalold(k), 2) << "master word " << k - start + 1;
    }
    // No entry of the compact list names a tied node.
    for (std::int64_t w = 1; w <= gar_pcsthermal.size(); w += 2) {
      EXPECT_NE(gar_pcsthermal(w), 3);
      EXPECT_NE(gar_pcsthermal(w), 4);
    }
    ASSERT_EQ(testing::exit_code_of(SOLVFM), -1) << unit_captured(kStdoutUnit);
    EXPECT_NEAR(gar_thermalnodetemps(2), t10, 1e-9);
    EXPECT_NEAR(gar_thermalnodetemps(5), t8, 1e-9);
    // The tied nodes hold their master's value exactly.
    EXPECT_EQ(gar_thermalnodetemps(3), gar_thermalnodetemps(2));
    EXPECT_EQ(gar_thermalnodetemps(4), gar_thermalnodetemps(2));
    next_run();
  }
}

TEST_F(ModelLoad, InterModelNodePairsMustBeFourPerConductor) {
  MdbModel m = bus();
  m.edits = {{.block = 1, .list = 30, .ints = {0, 2, 1, 5, 0}}};
  EXPECT_EQ(load(m), 1);
  EXPECT_TRUE(shown("Error in reading model BUS                     (  1)@INTER-MODEL NODE PAIRS  Zerror =  1"))
      << unit_captured(kStdoutUnit);
}

// Conductors of every kind whose node-pair lists a count fixes: in the main
// model GL, GR, GF and a view factor for each of its three node pairs, an
// inter-model GL to the submodel and two inter-model mass-flow links; in the
// submodel a GR and an inter-model GR back to the main model.
MdbModel paired() {
  MdbModel m;
  m.name = "PAIRED";
  MdbSubmodel& s = m.main;
  s.name = "PAIRED";
  s.nodes = {{.number = 1, .T = 1}, {.number = 2, .T = 2}, {.number = 3, .T = 3}};
  s.gl = {{1, 2, 1.0}, {2, 3, 2.0}};
  s.gr = {{1, 3, 0.5}};
  s.gf = {{3, 1, 0.1}};
  s.gv = {{1, 2, 0.2}, {1, 3, 0.3}, {2, 3, 0.4}};
  s.inter_gl = {{.model1 = 0, .node1 = 1, .model2 = 1, .node2 = 4, .value = 1.5}};
  s.fluid_nodes = {{.number = 7}, {.number = 8}};
  s.links = {{7, 8, 0.1}};
  s.inter_links = {{1, 5, 0, 7, 0.2, 1.0, 'A'}, {1, 5, 0, 8, 0.3, 2.0, 'I'}};
  s.control_constants = {{"NODES", 3}, {"LENGTH", 60}};
  MdbSubmodel sub;
  sub.name = "SUB";
  sub.nodes = {{.number = 4, .T = 4}, {.number = 6, .T = 6}};
  sub.gr = {{4, 6, 0.6}};
  sub.inter_gr = {{.model1 = 0, .node1 = 6, .model2 = -1, .node2 = 3, .value = 0.7}};
  sub.fluid_nodes = {{.number = 5}};
  sub.control_constants = {{"NODES", 2}};
  s.children = {sub};
  return m;
}

// A list one entry short of (or one over) the count that fixes its length,
// or missing where the count is not 0, ends the load with exit code 1.
TEST_F(ModelLoad, ListShortOfItsCountFailsTheLoad) {
  ASSERT_EQ(load(paired()), -1);
  ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);
  EXPECT_EQ(gar_massflowlinkfittinglosses(3), 2.0);
  EXPECT_EQ(gar_massflowlinkstatuses(3), "I");
  next_run();
  struct Case {
    const char* what;
    void (*damage)(MdbModel&);
    const char* text;
  };
  const std::vector<Case> cases = {
      {"GL pairs one short", [](MdbModel& m) { m.edits = {{.list = 69, .shorten = 2}}; },
       "PAIRED                  (  1)@LISTS 69-71  Zerror =  1"},
      {"GL pairs one over", [](MdbModel& m) { m.edits = {{.list = 69, .ints = {1, 2, 2, 3, 1, 3}}}; },
       "PAIRED                  (  1)@LISTS 69-71  Zerror =  1"},
      {"GL pairs missing", [](MdbModel& m) { m.edits = {{.list = 69, .remove = true}}; },
       "PAIRED                  (  1)@LISTS 69-71  Zerror =  1"},
      {"GR and GV pairs one short", [](MdbModel& m) { m.edits = {{.list = 70, .shorten = 2}}; },
       "PAIRED                  (  1)@LISTS 69-71  Zerror =  1"},
      {"GF pairs one short", [](MdbModel& m) { m.edits = {{.list = 71, .shorten = 2}}; },
       "PAIRED                  (  1)@LISTS 69-71  Zerror =  1"},
      {"submodel's GR pairs one short", [](MdbModel& m) { m.edits = {{.block = 2, .list = 70, .shorten = 2}}; },
       "SUB                     (  2)@LISTS 69-71  Zerror =  1"},
      {"view factors for two of three node pairs", [](MdbModel& m) { m.main.gv.pop_back(); },
       "PAIRED                  (  1)@GV NODE PAIRS  Zerror =  1"},
      {"inter-model link flows one short", [](MdbModel& m) { m.edits = {{.list = 225, .shorten = 1}}; },
       "PAIRED                  (  1)@FLUID INTER-MODEL LINKS  Zerror =  1"},
      {"inter-model link losses one short", [](MdbModel& m) { m.edits = {{.list = 227, .shorten = 1}}; },
       "PAIRED                  (  1)@FLUID INTER-MODEL LINKS  Zerror =  1"},
      {"inter-model link letters one short", [](MdbModel& m) { m.edits = {{.list = 228, .shorten = 1}}; },
       "PAIRED                  (  1)@FLUID INTER-MODEL LINKS  Zerror =  1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdbModel m = paired();
    c.damage(m);
    EXPECT_EQ(load(m), 1);
    EXPECT_TRUE(shown(std::string("Error in reading model ") + c.text)) << unit_captured(kStdoutUnit);
    next_run();
  }
}

TEST_F(ModelLoad, SubmodelRecordThatIsNoDepthFirstTreeFailsTheLoad) {
  for (const std::vector<std::int32_t>& tree : {std::vector<std::int32_t>{1, 1, 0},  // main model not at level 0
                                               std::vector<std::int32_t>{0, 2, 0}}) {  // subtree beyond the blocks
    {
      testing::MdbFile f("TWONODE.MDB");
      f.header("TWONODE", 1).ints(tree);
      ASSERT_TRUE(f.close());
    }
    EXPECT_EQ(load_file(two_node()), 1);
    EXPECT_TRUE(shown("Error in reading model                         (  0)@Master/virtual directory  Zerror =  1"))
        << unit_captured(kStdoutUnit);
    next_run();
  }
}

TEST_F(ModelLoad, HeaderNameLongerThanTheProgramsReplacesTheJobName) {
  MdbModel m = two_node();
  m.name = "RADIATOR_V2";
  ASSERT_EQ(load(m, "RADIATOR"), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(JOBINF.JobName.trimmed(), "RADIATOR_V2");
}

TEST_F(ModelLoad, MissingDataBaseReturnsOneWithoutAMessage) {
  GLOI.LENGTH = 55;
  EXPECT_EQ(load_file(two_node()), -1);
  EXPECT_EQ(status, 1);
  // Only the sizing pass's box about the ACD file is there.
  const std::string out = unit_captured(kStdoutUnit);
  EXPECT_EQ(out.find("FATAL"), std::string::npos);
  EXPECT_EQ(out.find("MESSAGE    2"), std::string::npos);
  EXPECT_EQ(PRTINF.PageLength, 55);
}

TEST_F(ModelLoad, ListsThatAreNotUsedArePassedOver) {
  MdbModel m = two_node();
  m.edits = {{.block = 1, .list = 25, .ints = {7, 7}}, {.block = 1, .list = 67, .reals = {1.0}},
             {.block = 1, .list = 150, .texts = {"X"}, .width = 18}};
  ASSERT_EQ(load(m), -1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(gar_thermalnodetemps(2), 20.0);
}

// The panel's aliases, not in the order of their names.
std::vector<std::pair<std::string, std::int32_t>> panel_aliases() { return {{"HOT", 5}, {"COLD", 7}}; }

// A main model and one submodel with user constants of the three kinds, user
// arrays of the three value kinds (one filled from the ACD file) and aliases.
MdbModel satellite() {
  MdbModel m;
  m.name = "SATELLITE";
  MdbSubmodel& s = m.main;
  s.name = "SATELLITE";
  s.nodes = {{.number = 1, .T = 10}, {.number = 2, .T = 11}};
  s.real_constants = {{"PERIOD", 90.5}};
  s.int_constants = {{"NCYCLE", 3}};
  s.char_constants = {{"MATERIAL", "ALUMINIUM"}};
  s.arrays = {MdbArray{.name = "HEATER", .type = 2, .reals = {5, 6}},
              MdbArray{.name = "NAMES", .type = 3, .texts = {"X"}}};
  s.aliases = {{"TOP", 1}};
  s.section_values[0] = 30;  // a skipped section of 5 records after the block
  s.control_constants = {{"NODES", 2}, {"LENGTH", 60}};
  MdbSubmodel panel;
  panel.name = "PANEL";
  panel.nodes = {{.number = 5, .T = 20}, {.number = 6, .T = 21}, {.number = 7, .T = 22}};
  panel.real_constants = {{"AREA", 2.5}, {"MASS", 12}};
  panel.int_constants = {{"NPANEL", 4}};
  panel.char_constants = {{"COATING", "WHITE PAINT"}, {"SIDE", "SUN"}};
  panel.arrays = {MdbArray{.name = "TABLE1", .type = 2, .reals = {1, 2, 3}},
                  MdbArray{.name = "COUNTS", .type = 1, .ints = {8, 9}},
                  MdbArray{.name = "EXTRA", .type = 2},  // its values come from the ACD file
                  MdbArray{.name = "LABELS", .type = 3, .texts = {"A", "BB"}}};
  panel.aliases = panel_aliases();
  panel.control_constants = {{"NODES", 3}};
  s.children = {panel};
  return m;
}

// The ACD file of the satellite: two real arrays for the panel, the first of
// which matches no user array.
void write_satellite_acd() {
  testing::AcdModelGroup panel_group;
  panel_group.arrays = {{.name = "UNUSED", .values = {-1}}, {.name = "EXTRA", .values = {7, 8}}};
  testing::AcdModelGroup root;
  root.submodels = {{"PANEL", panel_group}};
  ASSERT_TRUE(testing::write_acd("SATELLITE.acd", root));
}

TEST_F(ModelLoad, SubmodelsWithConstantsArraysAndAliasesLoadAsWritten) {
  write_satellite_acd();
  ASSERT_EQ(load(satellite()), -1);
  ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);
  const Array2<std::int32_t>& d = gar_modeldirectory;
  EXPECT_EQ(d(1, 2), 1);
  EXPECT_EQ(d(2, 1), 2);
  EXPECT_EQ(d(3, 2), 2);
  EXPECT_EQ(d(3, 3), 5);
  EXPECT_EQ(gar_thermalnodenums(3), 5);
  EXPECT_EQ(gar_thermalnodetemps(5), 22.0);
  EXPECT_EQ(LOCI(1), 2);
  EXPECT_EQ(LOCI(3), 3);
  // User constants: per block the real, then integer, then character names.
  std::vector<std::string> names;
  for (std::int64_t i = 1; i <= gar_userconstnames.size(); ++i) names.emplace_back(gar_userconstnames(i).trimmed());
  EXPECT_EQ(names, (std::vector<std::string>{"PERIOD", "NCYCLE", "MATERIAL", "AREA", "MASS", "NPANEL", "COATING",
                                             "SIDE"}));
  EXPECT_EQ(d(11, 1), 0);
  EXPECT_EQ(d(12, 1), 1);
  EXPECT_EQ(d(13, 1), 2);
  EXPECT_EQ(d(11, 2), 3);
  EXPECT_EQ(d(12, 2), 5);
  EXPECT_EQ(d(13, 2), 6);
  EXPECT_EQ(d(11, 3), 8);
  EXPECT_EQ(gar_userconstvaluesreal(1), 90.5);
  EXPECT_EQ(gar_userconstvaluesreal(3), 12.0);
  EXPECT_EQ(gar_userconstvaluesint(2), 4);
  EXPECT_EQ(d(8, 3), 3);
  EXPECT_EQ(d(9, 3), 2);
  EXPECT_EQ(d(10, 3), 3);
  // Character values: the packed store, pointers relative to the block's part.
  EXPECT_EQ(gar_userconstpointerschar(1), 1);
  EXPECT_EQ(gar_userconstpointerschar(2), 1);
  EXPECT_EQ(gar_userconstpointerschar(3), 13);
  EXPECT_EQ(d(15, 2), 1);
  EXPECT_EQ(std::string(gar_userconstvalueschar(2).view().substr(0, 16)), std::string("WHITE PAINT\0SUN\0", 16));
  // Arrays: names, information shifted to store positions, ACD values placed.
  EXPECT_EQ(d(14, 2), 2);
  EXPECT_EQ(d(14, 3), 6);
  EXPECT_EQ(gar_arraynames(2).trimmed(), "NAMES");
  EXPECT_EQ(gar_arraynames(5).trimmed(), "EXTRA");
  const auto record = [](std::int64_t a, int words) {
    std::vector<std::int32_t> r;
    for (int k = 0; k < words; ++k) r.push_back(gar_arrayinfolist(gar_arrayinfopointers(a) + k));
    return r;
  };
  EXPECT_EQ(record(1, 5), (std::vector<std::int32_t>{2, 2, 1, 1, 2}));
  EXPECT_EQ(record(2, 5), (std::vector<std::int32_t>{3, 1, 1, 1, 1}));
  EXPECT_EQ(record(3, 5), (std::vector<std::int32_t>{2, 3, 3, 1, 3}));     // TABLE1 after HEATER's 2 reals
  EXPECT_EQ(record(4, 5), (std::vector<std::int32_t>{1, 2, 1, 1, 2}));     // COUNTS
  EXPECT_EQ(record(5, 3), (std::vector<std::int32_t>{2, 2, 7}));           // EXTRA: after TABLE1 and UNUSED
  EXPECT_EQ(record(6, 5), (std::vector<std::int32_t>{3, 2, 134, 1, 2}));   // LABELS after block 1's element
  EXPECT_EQ(gar_arrayvaluesreal(3), 1.0);
  EXPECT_EQ(gar_arrayvaluesreal(6), -1.0);
  EXPECT_EQ(gar_arrayvaluesreal(7), 7.0);
  EXPECT_EQ(gar_arrayvaluesreal(8), 8.0);
  EXPECT_EQ(gar_arrayvaluesint(2), 9);
  EXPECT_EQ(std::string(gar_arrayvalueschar(2).view().substr(0, 5)), std::string("A\0BB\0", 5));
  // Aliases: sorted by name in the data base, whatever the description's
  // order, and each found by its name.
  EXPECT_EQ(d(18, 2), 1);
  EXPECT_EQ(d(18, 3), 3);
  EXPECT_EQ(gar_nodealiasnames(2).trimmed(), "COLD");
  EXPECT_EQ(gar_nodealiasnumbers(2), 7);
  for (const auto& [alias, number] : panel_aliases()) {
    std::int32_t n = 0, st = -1;
    LGTALI(2, alias, n, st);
    EXPECT_EQ(n, number) << alias;
  }
}

// Every list that is searched by bisection must rise strictly in the order of
// the search (node numbers as signed integers, names by character codes with
// blank padding; GV node pairs as rows, which may repeat): one out of order or
// given twice ends the load with the step that read it.
TEST_F(ModelLoad, ListsSearchedByBisectionOutOfOrderFailTheLoad) {
  struct Case {
    const char* what;
    MdbModel (*model)();
    std::vector<MdbListEdit> edits;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"real constant names descending", satellite, {{.block = 2, .list = 47, .texts = {"MASS", "AREA"}, .width = 18}},
       "PANEL                   (  2)@USER CONSTANTS  Zerror =  3"},
      {"real constant name twice", satellite, {{.block = 2, .list = 47, .texts = {"AREA", "AREA"}, .width = 18}},
       "PANEL                   (  2)@USER CONSTANTS  Zerror =  3"},
      {"character constant names descending", satellite,
       {{.block = 2, .list = 49, .texts = {"SIDE", "COATING"}, .width = 18}},
       "PANEL                   (  2)@USER CONSTANTS  Zerror =  3"},
      {"lower case sorts after upper case", satellite,
       {{.block = 2, .list = 47, .texts = {"area", "MASS"}, .width = 18}},
       "PANEL                   (  2)@USER CONSTANTS  Zerror =  3"},
      {"aliases descending", satellite, {{.block = 2, .list = 107, .texts = {"HOT", "COLD"}, .width = 18}},
       "PANEL                   (  2)@NODE ALIASES  Zerror =  2"},
      {"alias twice", satellite, {{.block = 2, .list = 107, .texts = {"HOT", "HOT"}, .width = 18}},
       "PANEL                   (  2)@NODE ALIASES  Zerror =  2"},
      {"fluid node numbers descending", paired, {{.list = 201, .ints = {8, 7}}},
       "PAIRED                  (  1)@FLUID NODE PROPS  Zerror =  1"},
      {"GV node pairs descending", paired, {{.list = 34, .ints = {1, 3, 1, 2, 2, 3}}},
       "PAIRED                  (  1)@GV NODE PAIRS  Zerror =  3"},
  };
  write_satellite_acd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdbModel m = c.model();
    m.edits = c.edits;
    EXPECT_EQ(load(m), 1);
    EXPECT_TRUE(shown(std::string("Error in reading model ") + c.text)) << unit_captured(kStdoutUnit);
    next_run();
  }
  // Names in order, one a leading part of the next, and a repeated GV pair load.
  MdbModel m = satellite();
  m.edits = {{.block = 2, .list = 47, .texts = {"MASS", "MASS_2"}, .width = 18}};
  EXPECT_EQ(load(m), -1);
  EXPECT_EQ(status, 0) << unit_captured(kStdoutUnit);
  next_run();
  m = paired();
  m.edits = {{.list = 34, .ints = {1, 2, 1, 2, 2, 3}}};
  EXPECT_EQ(load(m), -1);
  EXPECT_EQ(status, 0) << unit_captured(kStdoutUnit);
}

TEST_F(ModelLoad, DataBaseOfAnotherModelIsRefused) {
  MdbModel m = two_node();
  m.name = "TWOPLATE";
  EXPECT_EQ(load(m, "TWONODE"), 1);
  EXPECT_TRUE(shown("Model name stored in MDB file is incorrect@Generated C++ has model name TWONODE                 , "
                    "whereas MDB file model name is TWOPLATE"));
}

// Each malformed data base ends the run with exit code 1 and its message.
TEST_F(ModelLoad, EveryLoadFailureEndsTheRunWithItsMessage) {
  struct Case {
    const char* what;
    std::vector<MdbListEdit> edits;
    const char* text;
  };
  const std::string block = "Error in reading model TWONODE                 (  1)";
  const std::vector<Case> cases = {
      {"label list one short", {{.list = 12, .texts = {"BLOCK"}, .width = 24}}, "NODAL PROPERTIES  Zerror =  1"},
      {"node numbers not rising", {{.list = 1, .ints = {2, 1}}}, "NODAL PROPERTIES  Zerror =  1"},
      {"letters missing", {{.list = 18, .remove = true}}, "SIMPLE CONDUCTORS  Zerror =  1"},
      {"no node-copy source", {{.list = 35, .remove = true}}, "SKIP LIST 35  Zerror =  1"},
      {"node-copy source shorter than it says", {{.list = 35, .ints = {8, 0, 0, 0}}}, "SKIP LIST 35  Zerror =  1"},
      {"node-copy source beyond its room", {{.list = 35, .ints = {6, 0, 1, 0, 0, -1, 1, 0, 0, 2}}},
       "SKIP LIST 35  Zerror =  2"},
      {"ID card one short", {{.list = 66, .ints = std::vector<std::int32_t>(204, 0)}}, "ID CARD INFO  Zerror =  1"},
      {"75 control constants", {{.list = 68, .reals = std::vector<double>(75, 1.0)}},
       "CONTROL CONSTANTS  Zerror =  1"},
      {"integer constant beyond 32 bits",
       {{.list = 68, .reals = [] {
           auto v = testing::control_constant_values({});
           v[2 + 3] = 3.0e9;  // NLOOP
           return v;
         }()}},
       "CONTROL CONSTANTS  Zerror =  1"},
      {"incident fluxes one short", {{.list = 74, .reals = {0.0}}}, "ENTITIES QAI, QEI AND QSI  Zerror =  1"},
      {"list the steps do not take", {{.list = 245, .ints = {1}}}, "MARKER BLOCK  Zerror = **"},
      {"character values beyond their store", {{.list = 51, .texts = {"X"}, .width = 133}},
       "USER CONSTANTS  Zerror =  2"},
      {"array names without information", {{.list = 52, .texts = {"HEATER"}, .width = 18}}, "ARRAYS  Zerror =  2"},
      {"GV pairs beyond the GV conductors", {{.list = 34, .ints = {1, 2}}}, "GV NODE PAIRS  Zerror =  2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdbModel m = two_node();
    m.edits = c.edits;
    EXPECT_EQ(load(m), 1);
    EXPECT_TRUE(shown(block + "@" + c.text)) << unit_captured(kStdoutUnit);
    EXPECT_NE(unit_captured(kStdoutUnit).find("FATAL ERROR"), std::string::npos);
    next_run();
  }
}

TEST_F(ModelLoad, FailureInEitherBlockNamesThatBlock) {
  struct Case {
    const char* what;
    std::vector<MdbListEdit> edits;
    const char* text;
  };
  const std::vector<Case> cases = {
      {"information pointer beyond the block's information",
       {{.block = 1, .list = 56, .ints = {40}}},
       "(  1)@ARRAYS  Zerror =  3"},
      // The array step comes before the control constants.
      // The information list holds exactly the records its arrays point to.
      {"last block's information one word short", {{.block = 2, .list = 55, .shorten = 1}},
       "(  2)@ARRAYS  Zerror =  3"},
      {"first block's information one word short", {{.block = 1, .list = 55, .shorten = 1}},
       "(  1)@ARRAYS  Zerror =  3"},
      // (with the word the second block's list gives up, so that it fits)
      {"information one word over",
       {{.block = 1, .list = 55, .ints = {2, 2, 1, 1, 2, 3, 1, 1, 1, 1, 0}}, {.block = 2, .list = 55, .shorten = 1}},
       "(  1)@ARRAYS  Zerror =  2"},
      {"information record of type 7",
       {{.block = 2, .list = 68, .reals = {3.0}},
        {.block = 2, .list = 55, .ints = {7, 3, 1, 1, 3, 1, 2, 1, 1, 2, 2, 0, 4, 1, 0, 3, 2, 1, 1, 2}}},
       "(  2)@ARRAYS  Zerror =  3"},
      {"fewer than the two local control constants", {{.block = 2, .list = 68, .reals = {3.0}}},
       "(  2)@CONTROL CONSTANTS  Zerror =  1"},
      {"no room left for the ACD values", {{.block = 2, .list = 60, .reals = {1, 2, 3, 4, 5, 6}}},
       "(  2)@ARRAYS  Zerror =  2"},
      {"character constants without values", {{.block = 2, .list = 51, .remove = true}},
       "(  2)@USER CONSTANTS  Zerror =  1"},
  };
  write_satellite_acd();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MdbModel m = satellite();
    m.edits = c.edits;
    EXPECT_EQ(load(m), 1);
    const std::string name = c.text[3] == '1' ? "SATELLITE               " : "PANEL                   ";
    EXPECT_TRUE(shown("Error in reading model " + name + c.text)) << unit_captured(kStdoutUnit);
    next_run();
  }
}

TEST_F(ModelLoad, SectionBetweenBlocksThatCannotBeSizedFailsTheLoad) {
  write_satellite_acd();
  MdbModel m = satellite();
  m.main.section_values[0] = 0;
  std::vector<std::int32_t> id(205, 0);
  id[76 + 2] = -1;
  m.edits = {{.block = 1, .list = 66, .ints = id}};
  EXPECT_EQ(load(m), 1);
  EXPECT_TRUE(shown("Error in reading model SATELLITE               (  1)@  Zerror =  5"));
}

TEST_F(ModelLoad, FormatNumbersOtherThanTwentyAreRefusedByTheirOwnMessages) {
  MdbModel m = two_node();
  m.format = 19;
  EXPECT_EQ(load(m), 1);
  EXPECT_TRUE(shown("Different VARNOK version for MDB file and solution@Repreprocess input file to produce "
                    "consistent  MDB file"));
  next_run();
  m.format = 21;
  EXPECT_EQ(load(m), 1);
  EXPECT_TRUE(shown("Different Varnok version for MDB file and solution@Repreprocess input file to produce "
                    "consistent MDB file"));
  EXPECT_FALSE(shown("VARNOK"));
}

TEST_F(ModelLoad, BlockCountIsCheckedBeforeTheFormatNumber) {
  {
    testing::MdbFile f("TWONODE.MDB");
    f.header("TWONODE", 2, 21);
    ASSERT_TRUE(f.close());
  }
  EXPECT_EQ(load_file(two_node()), 1);
  EXPECT_TRUE(shown("Different number of submodels in MDB file and C++"));
  EXPECT_FALSE(shown("Varnok"));
}

TEST_F(ModelLoad, DynamicStoreTooSmallForTheLoadNamesTheDystorNeeded) {
  MdbModel m = two_node();
  // 1000 nodes: the layout needs 6 per node for the chain heads and 3 per
  // node for the connection-list scratch, beyond the fixed part.
  m.main.nodes.clear();
  for (int i = 1; i <= 1000; ++i) m.main.nodes.push_back({.number = i, .T = 20});
  m.main.gl.clear();
  const std::int64_t least = 9 * 1000 + 2 * 2 + 6 + kIdCardWords + kFirstLinkWord - 1;
  m.dystor = static_cast<std::int32_t>(least - 5000);
  EXPECT_EQ(load(m), 1);
  EXPECT_TRUE(shown("Insufficient dynamic storage")) << unit_captured(kStdoutUnit);
  EXPECT_TRUE(shown("Need at least " + std::to_string(least) + " storage locations."));
  EXPECT_TRUE(shown("$EXECUTION, DYSTOR = 10000"));
  // The least layout itself loads.
  next_run();
  m.dystor = static_cast<std::int32_t>(least);
  EXPECT_EQ(load(m), -1);
  EXPECT_EQ(status, 0);
}

TEST(InterModelNodePairs, DynamicStoreShortageAsksForTheDystorThatWouldDo) {
  struct Case {
    std::int64_t dystor, shortage;
    const char *need, *suggest;
  };
  for (const Case& c : {Case{20000, 5000, "25000", "30000"}, Case{50000, 10000, "60000", "70000"}}) {
    unit_capture(kStdoutUnit);
    Array1<std::int32_t> core(c.dystor);
    core(kGlAreaStart) = kFirstLinkWord;
    core(kLinkAreaLimit) = 1002;
    core(kGfAreaStart) = 1002;
    // 12 + 5 n = 1002 + shortage
    const auto n = static_cast<std::int32_t>((1002 + c.shortage - 12) / 5);
    MdbDirectory directory;
    directory.allocate(2, kMdbLists);
    Array2<std::int32_t> moddir;
    moddir.allocate(18, 2);
    std::int32_t status = 0;
    EXPECT_EQ(testing::exit_code_of([&] { LOADI(directory, 0, n, 0, moddir, 1, core.all(), 10, status); }), 1);
    const std::string out = unit_captured(kStdoutUnit);
    EXPECT_TRUE(testing::message_shown(out, std::string("Insufficient dynamic storage@Reading node pairs for "
                                                        "inter-model links@Need at least ") +
                                                c.need + " storage locations."))
        << out;
    EXPECT_TRUE(testing::message_shown(out, std::string("   $EXECUTION, DYSTOR = ") + c.suggest));
    EXPECT_TRUE(testing::message_shown(out, "Initialising model before solution"));
    testing::reset_run_state();
  }
}

TEST(ControlConstantIntegers, StoredRealsBecomeTruncatedIntegersOrAreRefused) {
  struct Case {
    double stored;
    bool fits;
    std::int32_t value;
  };
  const Case cases[] = {{-3.7, true, -3},          {3.99, true, 3},       {2147483647.5, true, 2147483647},
                        {-2147483648.9, true, INT32_MIN}, {undefined_real(), true, kUndefined},
                        {3.0e9, false, 0},         {-2.2e9, false, 0},    {std::nan(""), false, 0}};
  for (const Case& c : cases) {
    std::int32_t v = 0;
    EXPECT_EQ(stored_integer(c.stored, v), c.fits) << c.stored;
    if (c.fits) {
      EXPECT_EQ(v, c.value) << c.stored;
    }
  }
}

}  // namespace
}  // namespace tna
