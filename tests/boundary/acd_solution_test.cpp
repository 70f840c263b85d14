#include <gtest/gtest.h>

#include <hdf5.h>
#include <hdf5_hl.h>

#include <string>
#include <vector>

#include "boundary/acd_solution.h"
#include "platform/units.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "support/acd_writer.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::AcdModelGroup;
using testing::At;

class AcdSolutionManager : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override {
    acds_close();
    testing::reset_run_state();
  }
  // Writes M.acd and runs the set-up and static load of the manager on it;
  // the exit code, or -1 when both returned.
  // A run stopped within the set-up leaves the manager's tree behind (the
  // stop's close takes the file with the HDF5 library): each case of a table
  // takes a file of its own and frees the tree with acds_close.
  static int open_run(const AcdModelGroup& root, const std::string& name = "M") {
    if (!testing::write_acd(name + ".acd", root)) return -2;
    return testing::exit_code_of([&] {
      acds_open(name);
      acds_staticload();
    });
  }
  static int open_run_with_stop(const AcdModelGroup& root, std::string& stop_text, const std::string& name = "M") {
    ::testing::internal::CaptureStderr();
    const int code = open_run(root, name);
    // The last line: the library's error stack may stand before it.
    stop_text.clear();
    for (const std::string& line : testing::lines_of(::testing::internal::GetCapturedStderr())) {
      if (!line.empty()) stop_text = line;
    }
    return code;
  }
  static std::string printed() { return unit_captured(kStdoutUnit); }
  testing::ScratchDir dir{"acd_solution"};
};

// Main model M (thermal nodes 1 to 3, boundary node 4) with submodels PANEL
// (nodes 1, 2) and BOOM (node 1). GR: two of M between M 1 and M 2, one of M
// between M 1 and PANEL 1, one of PANEL between PANEL 1 and PANEL 2.
struct SmallModel {
  testing::NetworkBuilder b;
  int panel = 0, boom = 0;
  int gr_first = 0, gr_second = 0, gr_cross = 0, gr_panel = 0;
  SmallModel() {
    b.main_model_name("M");
    panel = b.submodel("PANEL", 1);
    boom = b.submodel("BOOM", 1);
    for (int n : {1, 2, 3}) b.node(n).QA = 100 + n;
    b.node(4, 'B');
    for (int n : {1, 2}) b.node(At(panel, n));
    b.node(At(boom, 1));
    gr_first = b.gr(1, 2, 0.5);
    gr_second = b.gr(1, 2, 0.25);
    gr_cross = b.conductor(testing::NetworkBuilder::GR, 1, At(panel, 1), 0.125, 'A', 1);
    gr_panel = b.gr(At(panel, 1), At(panel, 2), 0.75);
    b.build();
  }
  double GR(int handle) const { return gar_radiativeconds(b.number(testing::NetworkBuilder::GR, handle)); }
};

TEST_F(AcdSolutionManager, TypeZeroFileOpensAndLoadsNothing) {
  SmallModel model;
  AcdModelGroup root;
  root.submodels = {{"PANEL", AcdModelGroup{}}, {"BOOM", AcdModelGroup{}}};
  EXPECT_EQ(open_run(root), -1);
  ACDDYU();
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(1), 101.0);
}

TEST_F(AcdSolutionManager, MissingFileIsFatal) {
  EXPECT_EQ(testing::exit_code_of([] { acds_open("RADIATOR_PANEL  "); }), 1);
  const std::string out = printed();
  testing::expect_one_box(out, "Cannot open ACD fileInitialising ACD Solution ManagerACD file name: RADIATOR_PANEL.acd",
                          "FATAL ERROR", "((acds)OpenFile,   2)");
}

TEST_F(AcdSolutionManager, FileWithoutMissionIsFatalAndNamesTheItem) {
  SmallModel model;
  hid_t file = H5Fcreate("N.acd", H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
  H5Fclose(file);
  ::testing::internal::CaptureStderr();  // the library's error stack
  EXPECT_EQ(testing::exit_code_of([] { acds_open("N"); }), 1);
  ::testing::internal::GetCapturedStderr();
  testing::expect_one_box(printed(), "Cannot read ACD attributeAttribute: /Mission attribute analysisCaseType",
                          "FATAL ERROR", "((acds)SetMissionData,   1)");
  EXPECT_TRUE(testing::message_shown(printed(), "ACD file: N.acd"));
}

// A type-1 group of submodel PANEL below a type-0 main model: listed nodes
// take the file's values in each of the four quantities, a node listed twice
// the later value; unlisted nodes and the main model keep theirs.
TEST_F(AcdSolutionManager, StaticLoadsReplaceListedNodesOnly) {
  SmallModel model;
  const std::int32_t p1 = model.b.index(At(model.panel, 1)), p2 = model.b.index(At(model.panel, 2));
  gar_thermalnodeheatsourcessolar(p2) = 7.0;
  AcdModelGroup panel;
  panel.case_type = 1;
  panel.static_nodes = {1, 1};
  panel.static_albedo = {1.0, 2.0};
  panel.static_planet = {3.0, 4.0};
  panel.static_remainder = {5.0, 6.0};
  panel.static_solar = {8.0, 9.0};
  AcdModelGroup root;
  root.submodels = {{"PANEL", panel}};
  ASSERT_EQ(open_run(root), -1);
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(p1), 2.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesplanet(p1), 4.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesother(p1), 6.0);
  EXPECT_EQ(gar_thermalnodeheatsourcessolar(p1), 9.0);
  EXPECT_EQ(gar_thermalnodeheatsourcessolar(p2), 7.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(1), 101.0);
  EXPECT_EQ(printed(), "");
}

// A node number the model does not have: INTNOD warns, the entry is skipped
// and the other entries are written.
TEST_F(AcdSolutionManager, UnknownStaticNodeIsSkippedAfterTheWarning) {
  SmallModel model;
  GLOI.MLEVEL = 0;
  AcdModelGroup root;
  root.case_type = 1;
  root.static_nodes = {99, 2};
  root.static_albedo = {1.0, 2.0};
  root.static_planet = root.static_remainder = root.static_solar = {0.0, 0.0};
  ASSERT_EQ(open_run(root), -1);
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(2), 2.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(1), 101.0);
  EXPECT_EQ(testing::boxes_with(printed(), "Node node found").size(), 1u) << printed();
}

// A fluid node in a static node list takes no heat load: one WARNING for the
// entry names the node and the group, the thermal entries are written.
TEST_F(AcdSolutionManager, StaticEntryOfAFluidNodeIsToldAndSkipped) {
  testing::ModelBuilder b;
  b.submodel("M", 0).thermal_nodes(1, 2);
  b.submodel("LOOP", 1).thermal_nodes(1, 1).fluid_nodes(5, 6);
  b.build();
  GLOI.MLEVEL = 0;
  AcdModelGroup loop;
  loop.case_type = 1;
  loop.static_nodes = {6, 1};
  loop.static_albedo = {1.0, 2.0};
  loop.static_planet = {3.0, 4.0};
  loop.static_remainder = loop.static_solar = {0.0, 0.0};
  AcdModelGroup root;
  root.submodels = {{"LOOP", loop}};
  ASSERT_EQ(open_run(root), -1);
  const std::int32_t t = b.thermal_index(2, 1);
  EXPECT_EQ(gar_thermalnodeheatsourcesalbedo(t), 2.0);
  EXPECT_EQ(gar_thermalnodeheatsourcesplanet(t), 4.0);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed());
  ASSERT_EQ(boxes.size(), 1u) << printed();
  EXPECT_EQ(boxes[0].banner, "WARNING");
  EXPECT_TRUE(boxes[0].shows("Static heat load of a fluid node not applied")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("Group: /Submodels/LOOP/ModelData/NodeList")) << boxes[0].text();
  EXPECT_TRUE(boxes[0].shows("Node 6 in model LOOP")) << boxes[0].text();
}

TEST_F(AcdSolutionManager, SubmodelGroupsThatNameNoSingleSubmodelStopTheRun) {
  struct Case {
    const char* what;
    std::string member;
  };
  const Case cases[] = {
      {"a name of two grandchildren", "X"},
      {"no such submodel", "MAST"},
      // Cut to 24 characters it would name the submodel: it is refused whole.
      {"a name longer than 24 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::reset_run_state();
    testing::NetworkBuilder b;
    b.main_model_name("M");
    b.submodel("A", 1);
    b.submodel("X", 2);
    b.submodel("B", 1);
    b.submodel("X", 2);
    b.submodel("ABCDEFGHIJKLMNOPQRSTUVWX", 1);
    b.node(1);
    b.build();
    AcdModelGroup root;
    root.submodels = {{c.member, AcdModelGroup{}}};
    std::string stop;
    EXPECT_EQ(open_run_with_stop(root, stop, c.member), 1);
    EXPECT_EQ(stop, "(acds)GetModelReference");
    acds_close();
  }
}

TEST_F(AcdSolutionManager, CaseTypeOutsideZeroToFourStopsTheRun) {
  SmallModel model;
  AcdModelGroup bad;
  bad.case_type = 5;
  AcdModelGroup root;
  root.submodels = {{"PANEL", bad}};
  std::string stop;
  EXPECT_EQ(open_run_with_stop(root, stop), 1);
  EXPECT_EQ(stop, "(acds)SetMissionData");
}

// Mission data the update cannot work with is refused at set-up.
TEST_F(AcdSolutionManager, UnusableMissionDataIsFatal) {
  struct Case {
    const char* what;
    AcdModelGroup group;
    const char* item;
  };
  AcdModelGroup no_times;
  no_times.case_type = 2;
  no_times.period = 100;
  AcdModelGroup no_period;
  no_period.case_type = 2;
  no_period.times = {0.0};
  AcdModelGroup no_arcs;
  no_arcs.case_type = 3;
  no_arcs.times = {0.0};
  AcdModelGroup no_bands;
  no_bands.case_type = 4;
  no_bands.times = {0.0};
  no_bands.wavebands = {0.0};
  const Case cases[] = {{"no data times", no_times, "/Mission attribute numberOfTimes = 0"},
                        {"a period of 0", no_period, "/Mission attribute period = 0"},
                        {"an arc case without arcs", no_arcs, "/Mission attribute numberOfArcs = 0"},
                        {"no waveband", no_bands, "/Mission attribute numberOfWavebands = 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    SmallModel model;
    EXPECT_EQ(open_run(c.group, std::to_string(&c - cases)), 1);
    testing::expect_one_box(printed(), std::string("Invalid ACD data") + "Initialising ACD Solution Manager" +
                                           "ACD file name: " + std::to_string(&c - cases) + ".acd" + "Item: " + c.item,
                            "FATAL ERROR", "((acds)SetMissionData,   4)");
    acds_close();
  }
}

// A count is checked against the dataset it governs before anything is
// allocated for it.
TEST_F(AcdSolutionManager, CountBeyondItsDatasetIsFatal) {
  SmallModel model;
  AcdModelGroup root;
  root.case_type = 1;
  root.static_nodes = {1, 2};
  root.static_albedo = root.static_planet = root.static_remainder = root.static_solar = {0.0, 0.0};
  ASSERT_TRUE(testing::write_acd("M.acd", root));
  const hid_t file = H5Fopen("M.acd", H5F_ACC_RDWR, H5P_DEFAULT);
  const int huge = 2000000000;
  ASSERT_GE(H5LTset_attribute_int(file, "ModelData/NodeList", "count", &huge, 1), 0);
  H5Fclose(file);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(testing::exit_code_of([] { acds_open("M"); }), 1);
  ::testing::internal::GetCapturedStderr();
  testing::expect_one_box(printed(), "Cannot read ACD datasetDataset: /ModelData/NodeListACD file: M.acd",
                          "FATAL ERROR", "((acds)CreateNodeMap,   1)");
}

// The GR conductor of each NodePairs row, seen through a transient update of
// a type-2 group with one data time.
TEST_F(AcdSolutionManager, NodePairsFindTheModelsOwnConductor) {
  SmallModel model;
  AcdModelGroup root;
  root.case_type = 2;
  root.times = {0.0};
  root.period = 100.0;
  root.conductors = {{"", 1, "", 2}, {"", 1, "PANEL", 1}};
  root.conductor_values = {2.0, 3.0};
  ASSERT_EQ(open_run(root), -1);
  GLOC.SOLVER = "TRTH";
  ACDDYU();
  EXPECT_EQ(model.GR(model.gr_first), 2.0);  // the first of two in node I's list
  EXPECT_EQ(model.GR(model.gr_second), 0.25);
  EXPECT_EQ(model.GR(model.gr_cross), 3.0);
  EXPECT_EQ(model.GR(model.gr_panel), 0.75);
}

TEST_F(AcdSolutionManager, NodePairWithoutAnOwnConductorStopsTheRun) {
  struct Case {
    const char* what;
    testing::AcdNodePair pair;
  };
  const Case cases[] = {{"joined only by a submodel's conductor", {"PANEL", 1, "PANEL", 2}},
                        {"not joined at all", {"", 2, "", 3}},
                        {"a node the model does not have", {"", 9, "", 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::reset_run_state();
    unit_capture(kStdoutUnit);
    SmallModel model;
    AcdModelGroup root;
    root.case_type = 2;
    root.times = {0.0};
    root.period = 100.0;
    root.conductors = {c.pair};
    root.conductor_values = {2.0};
    std::string stop;
    EXPECT_EQ(open_run_with_stop(root, stop, std::to_string(&c - cases)), 1);
    EXPECT_EQ(stop, "(acds)CreateRadiativeConductorMaps");
    acds_close();
  }
}

}  // namespace
}  // namespace tna
