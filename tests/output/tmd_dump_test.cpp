#include "output/tmd_dump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "output/tmd_fixture.h"
#include "output/tmd_slots.h"
#include "platform/hdf5_handles.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "support/message_boxes.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

constexpr const char* kEntities = "NODES(T, C, QI, P, FE, L, FT, HEATFLUX, ZONE, MATERIAL), CONDUCTORS(GL, GR, GF, M)";

using testing::output_of;

std::string check_records(const std::string& file, const std::string& times) {
  const std::string script = std::string(TNA_TEST_DATA) + "/../output/tmd_records_check.py";
  return output_of("/usr/bin/python3 " + script + " " + file + " " + times + " 2>&1; echo exit=$?");
}

// The values of the sample model at time t, by the rule the check script
// knows.
void set_values(double t) {
  const std::int32_t NT = FLAGS.NumThermalNodes, NF = FLAGS.NumFluidNodes;
  for (std::int32_t i = 1; i <= NT; ++i) {
    gar_thermalnodetemps(i) = 100 + i + t;
    gar_thermalnodecapacitances(i) = 2.0 * i;
    gar_thermalnodeheatsourcesinternal(i) = 0.5 * i;
    gar_thermalnodeuserentityvalsreal(i) = 7.0 * i;
    gar_thermalnodeuserentityvalsint(i) = i;
    gar_thermalnodeuserentityvalschar(i) = "M" + std::to_string(i);
  }
  for (std::int32_t f = 1; f <= NF; ++f) {
    const std::int32_t i = NT + f;
    gar_fluidnodetemps(f) = 50 + i + t;
    gar_fluidnodepressures(f) = 1e5 + i;
    gar_fluidnodespecenthalpies(f) = 1000.0 * i;
    gar_fluidnodefluidtypes(f) = "WATER";
    gar_fluidnodeuserentityvalsreal(f) = 7.0 * i;
    gar_fluidnodeuserentityvalsint(f) = i;
    gar_fluidnodeuserentityvalschar(f) = "M" + std::to_string(i);
  }
  for (std::int32_t k = 1; k <= FLAGS.NumLinearConds; ++k) gar_linearconds(k) = k + t / 100;
  for (std::int32_t k = 1; k <= FLAGS.NumRadiativeConds; ++k) gar_radiativeconds(k) = 0.5 * k;
  for (std::int32_t k = 1; k <= FLAGS.NumFluidicConds; ++k) gar_fluidicconds(k) = 0.1 * k;
  for (std::int32_t k = 1; k <= FLAGS.NumMassFlowLinks; ++k) gar_massflowlinkflowrates(k) = 0.01 * k + t;
  GLOR.TIMEN = t;
}

class Dmptmd : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    dmptmd_reset();
    testing::build_sample_model();
    testing::allocate_sample_conductors();
    gar_linearcondacts(3) = "I";
    JOBINF.JobName = "SAMPLE";
    GLOI.MODEL = 1;
    unit_capture(6);
  }
  void TearDown() override {
    std::int32_t status = 0;
    for (std::int32_t slot = 1; slot <= 3; ++slot) tmdclosefile(slot, status);
    dmptmd_reset();
    testing::reset_run_state();
  }
};

// Three outputs of one solution go to A.TMD; an output at a time that does
// not increase starts A.TMD2, "Solution number 2".
TEST_F(Dmptmd, RecordsHoldTheModelValuesAndANewSolutionStartsTheNextFile) {
  testing::ScratchDir dir("tmd_dump");
  for (const double t : {0.0, 10.0, 20.0, 0.0}) {
    set_values(t);
    DMPTMD(" ", kEntities, 1, "A");
  }
  std::int32_t status = 0;
  tmdclosefile(1, status);
  EXPECT_EQ(unit_captured(6), "");
  const std::string first = check_records("A.TMD", "0 10 20");
  EXPECT_NE(first.find("exit=0"), std::string::npos) << first;
  const std::string second = check_records("A.TMD2", "0");
  EXPECT_NE(second.find("exit=0"), std::string::npos) << second;
  EXPECT_NE(output_of("h5dump -a AnalysisSet1/DataGroup1/Description A.TMD2").find("\"Solution number 2   "),
            std::string::npos);
}

// Two calls at the same time, a blank basename (the current submodel's own
// name) and a basename with trailing blanks.
TEST_F(Dmptmd, BasenamesNameTheFiles) {
  testing::ScratchDir dir("tmd_names");
  set_values(0.0);
  GLOI.MODEL = 2;
  DMPTMD(" ", "CONSTANTS", 1, " ");
  DMPTMD(" ", "CONSTANTS", 1, "B   ");
  DMPTMD(" ", "CONSTANTS", 1, "B");
  std::int32_t status = 0;
  for (std::int32_t slot = 1; slot <= 2; ++slot) tmdclosefile(slot, status);
  EXPECT_TRUE(std::filesystem::exists("PANEL.TMD"));
  EXPECT_TRUE(std::filesystem::exists("B.TMD"));
  EXPECT_TRUE(std::filesystem::exists("B.TMD2"));
}

// A later call whose selection does not fit the open file writes nothing to
// it and says so; the file keeps its records.
TEST_F(Dmptmd, ARecordThatDoesNotFitItsFileIsRefused) {
  testing::ScratchDir dir("tmd_misfit");
  set_values(0.0);
  DMPTMD(" ", kEntities, 1, "A");
  set_values(10.0);
  DMPTMD(" ", "NODES(T), CONDUCTORS(GL, GR, GF, M)", 1, "A");
  gar_thermalnodestatuses(1) = "C";  // its conductors leave the lists
  DMPTMD(" ", kEntities, 1, "A");
  const std::string printed = unit_captured(6);
  EXPECT_EQ(testing::boxes_with(printed, "Record does not fit file A.TMD").size(), 2u) << printed;
  gar_thermalnodestatuses(1) = "D";
  DMPTMD(" ", kEntities, 1, "A");
  std::int32_t status = 0;
  tmdclosefile(1, status);
  const std::string check = check_records("A.TMD", "0 10");
  EXPECT_NE(check.find("exit=0"), std::string::npos) << check;
}

// The selections model: M (thermal 1 to 5, fluid 101) and its child SUB
// (thermal 1, 2); internal thermal 1-5 and 6-7, fluid 8. GL1 1-2, GL2 2-4,
// GL3 3-5, GL4 4-5 (M's 4 is a tied copy). Node i holds T = 10 i + t,
// C = 1000 + i, QI = 0.5 i; the fluid node P = 1e5 + t; GL k = k + t.
void build_selections_model() {
  testing::reset_run_state();
  testing::ModelBuilder b;
  testing::SubmodelSpec& main = b.submodel("M", 0);
  main.thermal = {{1, "ONE", 'D'}, {2, "TWO", 'D'}, {3, "", 'D'}, {4, "", 'C'}, {5, "", 'D'}};
  main.fluid = {{101, "PIPE", 'F'}};
  b.submodel("SUB", 1).thermal = {{1, "", 'D'}, {2, "", 'D'}};
  b.build();
  testing::TmdNetwork n;
  n.gl(1, 2);
  n.gl(2, 4);
  n.gl(3, 5);
  n.gl(4, 5);
  n.build();
  testing::allocate_sample_conductors();
  JOBINF.JobName = "M";
  GLOI.MODEL = 1;
  unit_capture(6);
}

void set_selection_values(double t) {
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    gar_thermalnodetemps(i) = 10.0 * i + t;
    gar_thermalnodecapacitances(i) = 1000.0 + i;
    gar_thermalnodeheatsourcesinternal(i) = 0.5 * i;
  }
  gar_fluidnodetemps(1) = 80.0 + t;
  gar_fluidnodepressures(1) = 1e5 + t;
  gar_fluidnodeflowregimes(1) = "VAP";
  for (std::int32_t k = 1; k <= FLAGS.NumLinearConds; ++k) gar_linearconds(k) = k + t;
  GLOR.TIMEN = t;
}

// A later record of a basename must hold the very nodes, entity columns and
// conductors its file was created with, not only as many of them: each
// second record here has the first one's rows and columns, counted, but not
// the same ones, and is refused with a FAILURE. The file then holds exactly
// what a run of the first call alone would have written at times 0 and 2,
// the third call (the first's selection again) being written as before. A
// second record that selects the same columns by other words is written.
TEST(DmptmdSelections, ARecordOfOtherNodesEntitiesOrConductorsIsRefused) {
  if (std::system("h5dump --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "h5dump is not installed";
  struct Call {
    const char* nodes;
    const char* entities;
    std::int32_t nsmd;
  };
  struct Case {
    const char* what;
    Call first, second;
    bool refused;
    // Internal thermal nodes whose statuses swap for the second record.
    std::int32_t swap_a = 0, swap_b = 0;
  };
  const Case cases[] = {
      {"another node", {"#1", "NODES(T)", -1}, {"#2", "NODES(T)", -1}, true},
      {"capacitance for temperature", {"#1,2", "NODES(T)", -1}, {"#1,2", "NODES(C)", -1}, true},
      {"pressure for temperature", {"#101", "NODES(T)", -1}, {"#101", "NODES(P)", -1}, true},
      {"another conductor", {"#1,2", "CONDUCTORS(GL)", -1}, {"#2,4", "CONDUCTORS(GL)", -1}, true},
      {"QI for C", {"#1,2", "NODES(T,C)", -1}, {"#1,2", "NODES(T,QI)", -1}, true},
      {"flow regime for label", {"#101", "NODES(T,L)", -1}, {"#101", "NODES(T,FRG)", -1}, true},
      {"another submodel range", {"#1,2", "NODES(T)", 2}, {"#1,2", "NODES(T)", -1}, true},
      {"a tie moved", {"#3,4,5", "CONDUCTORS(GL)", -1}, {"#3,4,5", "CONDUCTORS(GL)", -1}, true, 3, 4},
      {"the same columns", {"#1,2", "NODES(T,C), CONDUCTORS(GL)", -1},
       {"#1,2", "CONDUCTORS(GL), NODES(C,T,ZZB)", -1}, false},
  };
  testing::ScratchDir dir("tmd_selections");
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    build_selections_model();
    dmptmd_reset();
    const std::string file = "C" + std::to_string(++k), reference = "R" + std::to_string(k);
    const auto call = [](const Call& call, const std::string& base) {
      DMPTMD(call.nodes, call.entities, call.nsmd, base);
    };
    set_selection_values(0.0);
    call(c.first, file);
    call(c.first, reference);
    set_selection_values(1.0);
    const auto swap = [&] {
      if (c.swap_a == 0) return;
      Text<1> a = gar_thermalnodestatuses(c.swap_a);
      gar_thermalnodestatuses(c.swap_a) = gar_thermalnodestatuses(c.swap_b);
      gar_thermalnodestatuses(c.swap_b) = a;
    };
    swap();
    call(c.second, file);
    swap();
    if (!c.refused) call(c.first, reference);
    set_selection_values(2.0);
    call(c.first, file);
    call(c.first, reference);
    std::int32_t status = 0;
    for (std::int32_t slot = 1; slot <= 2; ++slot) tmdclosefile(slot, status);

    const std::string printed = unit_captured(6);
    const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed);
    if (c.refused) {
      ASSERT_EQ(boxes.size(), 1u) << printed;
      EXPECT_EQ(boxes[0].banner, "FAILURE");
      EXPECT_EQ(boxes[0].reference, "(DmptmdReal,   7)");
      EXPECT_TRUE(boxes[0].shows("Record does not fit file " + file + ".TMD")) << printed;
      EXPECT_TRUE(boxes[0].shows("Nodes, entities or conductors differ")) << printed;
      EXPECT_EQ(failure_count(), 1);
    } else {
      EXPECT_EQ(printed, "");
      EXPECT_EQ(failure_count(), 0);
    }
    // Everything but the file's own name on h5dump's first line.
    const auto dump = [](const std::string& name) { return output_of("h5dump " + name + ".TMD | tail -n +2"); };
    const std::string written = dump(file);
    EXPECT_GT(written.size(), 500u);
    EXPECT_EQ(written, dump(reference));
  }
  // The first case's file: node 1's 10 at time 0 and 12 at time 2, never
  // node 2's 21.
  EXPECT_EQ(output_of("/usr/bin/python3 -c \"import h5py; d = h5py.File('C1.TMD')['AnalysisSet1/DataGroup1']; "
                      "print(list(d['times'][()]), d['thermalNodesRealData'][:, :, 0].tolist())\""),
            "[0.0, 2.0] [[10.0], [12.0]]\n");
  testing::reset_run_state();
}

// A run that stops with a fatal message keeps every record written.
TEST_F(Dmptmd, AFatalEndLeavesACompleteFile) {
  testing::ScratchDir dir("tmd_fatal");
  for (const double t : {0.0, 10.0, 20.0}) {
    set_values(t);
    DMPTMD(" ", kEntities, 1, "A");
  }
  EXPECT_EQ(testing::exit_code_of([] { SETERX("Stop", 4, 1, "TEST"); }), 1);
  tmd_slot(1) = TmdSlot{};  // the run's close has closed the file
  const std::string check = check_records("A.TMD", "0 10 20");
  EXPECT_NE(check.find("exit=0"), std::string::npos) << check;
}

// The table holds 99 basenames: a 100th is refused, the known ones go on.
TEST_F(Dmptmd, AHundredthBasenameIsRefused) {
  testing::ScratchDir dir("tmd_basenames");
  set_values(0.0);
  for (int k = 1; k <= 99; ++k) DMPTMD(" ", "CONSTANTS", 1, "F" + std::to_string(k));
  DMPTMD(" ", "CONSTANTS", 1, "F100");
  set_values(1.0);
  DMPTMD(" ", "CONSTANTS", 1, "F99");
  std::int32_t status = 0;
  for (std::int32_t slot = 1; slot <= kTmdBasenames; ++slot) tmdclosefile(slot, status);
  const std::string printed = unit_captured(6);
  const std::vector<testing::MessageBox> boxes = testing::boxes_in(printed);
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].banner, "FAILURE");
  EXPECT_EQ(boxes[0].text(),
            "Too many file basenamesPreparing to write TMD fileMaximum number of TMD file basenames is 99."
            "Request denied: F100DMPTMD called in SAMPLE");
  EXPECT_FALSE(std::filesystem::exists("F100.TMD"));
  const std::string check = output_of("/usr/bin/python3 -c \"import h5py; print(list(h5py.File('F99.TMD')"
                                      "['AnalysisSet1/DataGroup1/times'][()]))\"");
  EXPECT_EQ(check, "[0.0, 1.0]\n");
}

// Four-character fluid texts fill their 24-character cells with blanks.
TEST_F(Dmptmd, FluidCodesArePaddedToTheirCells) {
  testing::ScratchDir dir("tmd_fluid_texts");
  set_values(0.0);
  gar_fluidnodeflowregimes(1) = "LIQ";
  gar_fluidnodestatedescriptors(1) = "PT";
  DMPTMD(" ", "NODES(FRG, FST)", 1, "A");
  std::int32_t status = 0;
  tmdclosefile(1, status);
  const std::string cells = output_of(
      "/usr/bin/python3 -c \"import h5py, numpy as np; d = h5py.File('A.TMD')['AnalysisSet1/DataGroup1/"
      "fluidNodesStringData']; a = np.empty(d.shape, d.dtype); d.id.read(h5py.h5s.ALL, h5py.h5s.ALL, a, "
      "mtype=d.id.get_type()); print([c.decode() for c in a[0][0]])\"");
  EXPECT_EQ(cells, "['F" + std::string(23, ' ') + "', 'LIQ" + std::string(21, ' ') + "', 'PT" + std::string(22, ' ') +
                       "']\n");
}

// A plate of 60 x 42 nodes with a GL between grid neighbours: records of
// three chunks of nodes and five of conductors.
void build_tmd_plate() {
  testing::reset_run_state();
  testing::NetworkBuilder b;
  constexpr std::int32_t nx = 60, ny = 42;
  for (std::int32_t n = 1; n <= nx * ny; ++n) b.node(n, 'D', 0.0, 1.0);
  for (std::int32_t y = 0; y < ny; ++y) {
    for (std::int32_t x = 0; x < nx; ++x) {
      const std::int32_t n = 1 + x + nx * y;
      if (x + 1 < nx) b.gl(n, n + 1, 1.0);
      if (y + 1 < ny) b.gl(n, n + nx, 1.0);
    }
  }
  b.build();
  JOBINF.JobName = "PLATE";
  JOBINF.JobDate = "14-DEC-26";
  JOBINF.JobTime = "05:00:00";
  GLOI.MODEL = 1;
  unit_capture(6);
}

std::size_t chunk_slots_of(hid_t dataset) {
  const H5PropertyList access(H5Dget_access_plist(dataset));
  std::size_t slots = 0, bytes = 0;
  double preemption = 0.0;
  H5Pget_chunk_cache(access.get(), &slots, &bytes, &preemption);
  return slots;
}

// Twelve records of a plate (two rows of record chunks) make the same file,
// as h5dump shows every object, attribute and value, as before the record
// datasets were given chunk caches of their own: the slot count is an access
// setting the file does not keep. Each record dataset has a prime number of
// slots, at least ten for each chunk a record touches.
TEST_F(Dmptmd, RecordDatasetCacheSlotsLeaveTheFileUnchanged) {
  if (std::system("h5dump --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "h5dump is not installed";
  build_tmd_plate();
  testing::ScratchDir dir("tmd_plate");
  for (std::int32_t r = 0; r < 12; ++r) {
    for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
      gar_thermalnodetemps(i) = 20.0 + 0.001 * i + r;
      gar_thermalnodecapacitances(i) = 1.0 + 0.5 * (i % 7);
      gar_thermalnodeheatsourcesinternal(i) = (i % 10 == 0) ? 0.25 * r : 0.0;
    }
    for (std::int32_t k = 1; k <= FLAGS.NumLinearConds; ++k) gar_linearconds(k) = 0.34 + 1.0e-4 * k + r;
    GLOR.TIMEN = 10.0 * r;
    DMPTMD(" ", "NODES(T, C, QI), CONDUCTORS(GL)", 1, "PLATE");
  }
  EXPECT_EQ(chunk_slots_of(tmd_slot(1).thermalnodesrealdatasetid), 31u);  // 3 chunks
  EXPECT_EQ(chunk_slots_of(tmd_slot(1).gl_datasetid), 53u);               // 5 chunks (4,938 GL)
  std::int32_t status = 0;
  tmdclosefile(1, status);
  EXPECT_EQ(unit_captured(6), "");
  const std::string dump = output_of("h5dump PLATE.TMD");
  std::uint64_t digest = 1469598103934665603ULL;
  for (const unsigned char c : dump) {
    digest ^= c;
    digest *= 1099511628211ULL;
  }
  EXPECT_GT(dump.size(), 1000000u);
  EXPECT_EQ(digest, 0x0246511b69667c09ULL) << std::hex << digest;
}

}  // namespace
}  // namespace tna
