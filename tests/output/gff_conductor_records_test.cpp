/*
 * Lays small networks of numbered nodes and conductors, runs the conductor writers of the GFF file
 * on them and compares the text lines that come out. In the usual test, build sets up the nodes
 * and recognisable conductor values, net_ records which nodes are joined and is then built itself,
 * and thermal_lines or fluid_lines captures the result. A line holds the record type, time,
 * conductor kind, model, the model and node number of both ends, a sequence number, the value and
 * a status code. The view-factor test lays out two models of its own and calls its writer
 * directly.
 */
#include "output/gff_conductor_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/gff_fixture.h"
#include "output/tmd_fixture.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Lines = std::vector<std::string>;
using testing::kGffUnit;

class GffConductorRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    GLOR.TIMEN = 0.0;
  }
  void TearDown() override { testing::reset_run_state(); }

  // Thermal nodes numbered 1, 2, ... and fluid nodes 10, 11, ... in the main
  // model, room for the conductors and links the test lays with net_.
  void build(std::int32_t thermal, std::int32_t fluid, std::int32_t gl, std::int32_t gr, std::int32_t gf,
             std::int32_t links = 0) {
    testing::ModelBuilder b;
    auto& main = b.submodel("MAIN", 0);
    for (std::int32_t i = 1; i <= thermal; ++i) main.thermal.push_back({i, "", 'D'});
    for (std::int32_t i = 0; i < fluid; ++i) main.fluid.push_back({10 + i, "", 'F'});
    b.conductors(gl, gr, gf, 0, links);
    b.build();
    // The values tell the conductors apart in the output: GL k is k, GR k is 10k and GF k is 100k,
    // so -100.000 must be GF 1 with its sign turned. All start as active, so a test that needs
    // another status sets it after this call.
    for (std::int32_t k = 1; k <= gl; ++k) gar_linearconds(k) = k, gar_linearcondacts(k) = "A";
    for (std::int32_t k = 1; k <= gr; ++k) gar_radiativeconds(k) = 10.0 * k, gar_radiativecondacts(k) = "A";
    for (std::int32_t k = 1; k <= gf; ++k) gar_fluidicconds(k) = 100.0 * k, gar_fluidiccondacts(k) = "A";
  }
  Lines thermal_lines() {
    // Sized for thermal and fluid nodes together, since a conductor may join the two kinds.
    Array1<std::int32_t> counts(FLAGS.NumThermalNodes + FLAGS.NumFluidNodes);
    return testing::gff_lines([&] { GTCNDB(testing::default_real_format(), kGffUnit, 2, counts.all()); });
  }
  Lines fluid_lines() {
    Array1<std::int32_t> counts(FLAGS.NumThermalNodes + FLAGS.NumFluidNodes);
    return testing::gff_lines([&] {
      // Both writers get record type 4 and share one capture, so link lines follow those of the
      // other conductors.
      GFCNDB(testing::default_real_format(), kGffUnit, 4, counts.all());
      GMFB(testing::default_real_format(), kGffUnit, 4);
    });
  }

  testing::TmdNetwork net_;
};

TEST_F(GffConductorRecords, SequenceNumbersCountConductorsOfOneTypePerPartner) {
  build(10, 0, 2, 1, 0);
  net_.gl(5, 9);
  net_.gl(5, 9);
  net_.gr(5, 9);
  net_.build();
  gar_radiativecondacts(1) = "Z";  // neither active nor inactive
  gar_linearcondacts(2) = "I";
  EXPECT_EQ(thermal_lines(), (Lines{
                                 "2 0.00000 1 1 1 5 1 9 1 1.00000 1",
                                 "2 0.00000 1 1 1 5 1 9 2 2.00000 2",
                                 "2 0.00000 2 1 1 5 1 9 1 10.0000 0",
                             }));
}

TEST_F(GffConductorRecords, ATiedCopyIsOnlyReachedFromLowerNodes) {
  build(3, 0, 2, 0, 0);
  gar_thermalnodestatuses(2) = "C";
  net_.gl(2, 3);  // GL 1: from the copy upwards, never written
  net_.gl(1, 2);  // GL 2: from below to the copy
  net_.build();
  EXPECT_EQ(thermal_lines(), (Lines{"2 0.00000 1 1 1 1 1 2 1 2.00000 1"}));
}

// Both lines run from node 1 to node 2, although the second conductor was laid from 2 to 1. The
// sign carries the direction instead: 100 becomes -100.000, while 200 stays positive.
TEST_F(GffConductorRecords, AOneWayFluidicConductorIsNegatedWhereItDoesNotAct) {
  build(2, 0, 0, 0, 2);
  net_.gf(1, 2);  // listed -1 at node 1
  net_.gf(2, 1);  // listed +2 at node 1
  net_.build();
  EXPECT_EQ(thermal_lines(), (Lines{
                                 "2 0.00000 3 1 1 1 1 2 1 -100.000 1",
                                 "2 0.00000 3 1 1 1 1 2 2 200.000 1",
                             }));
}

TEST_F(GffConductorRecords, AConductorToAFluidNodeIsWrittenOnceFromTheFluidNode) {
  build(1, 1, 1, 0, 0);
  // net_ counts positions in the node store, thermal nodes first, so position 2 is fluid node 10
  // here.
  net_.gl(2, 1);
  net_.build();
  EXPECT_EQ(thermal_lines(), Lines{});
  EXPECT_EQ(fluid_lines(), (Lines{"4 0.00000 1 1 1 10 1 1 1 1.00000 1"}));
}

TEST_F(GffConductorRecords, AConductorBetweenTwoFluidNodesIsWrittenFromItsLowerEnd) {
  build(1, 2, 1, 0, 0);
  net_.gl(2, 3);
  net_.build();
  EXPECT_EQ(fluid_lines(), (Lines{"4 0.00000 1 1 1 10 1 11 1 1.00000 1"}));
}

TEST_F(GffConductorRecords, LinksGiveAFittingLossLineFromTheirFirstEndAndAFlowLine) {
  build(1, 2, 0, 0, 0, 2);
  // Links count positions among the fluid nodes alone, so 1 and 2 are nodes 10 and 11. The
  // opposite links get fitting-loss sequence numbers 1 and 2, but both flow lines carry 1, and a
  // negative flow keeps its sign and its ends.
  net_.link(1, 2);
  net_.link(2, 1);
  net_.build();
  gar_massflowlinkfittinglosses(1) = 0.5;
  gar_massflowlinkfittinglosses(2) = 0.25;
  gar_massflowlinkflowrates(1) = 0.01;
  gar_massflowlinkflowrates(2) = -0.02;
  gar_massflowlinkstatuses(1) = "A";
  gar_massflowlinkstatuses(2) = "I";
  EXPECT_EQ(fluid_lines(), (Lines{
                               "4 0.00000 4 1 1 10 1 11 1 0.500000 1",
                               "4 0.00000 4 1 1 11 1 10 2 0.250000 2",
                               "4 0.00000 5 1 1 10 1 11 1 0.100000E-01 1",
                               "4 0.00000 5 1 1 11 1 10 1 -.200000E-01 2",
                           }));
}

TEST_F(GffConductorRecords, ViewFactorConductorsComeModelByModelWithSequenceOne) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal = {{1, "", 'D'}, {2, "", 'D'}};
  b.submodel("SUB", 1).thermal = {{1, "", 'D'}};
  b.conductors(0, 0, 0, 2, 0);
  b.build();
  // Row 7 holds how many view-factor conductors precede a model: 0, 1, 2 gives one conductor to
  // each of the two models.
  gar_modeldirectory(7, 1) = 0;
  gar_modeldirectory(7, 2) = 1;
  gar_modeldirectory(7, 3) = 2;
  // Two store positions per conductor: 2-1 lies within MAIN, and 3-1 runs from node 1 of SUB to
  // node 1 of MAIN.
  const std::int32_t pairs[] = {2, 1, 3, 1};
  for (std::int64_t i = 1; i <= 4; ++i) gar_vfaccondnodepairs(i) = pairs[i - 1];
  gar_vfacconds(1) = 0.25;
  gar_vfacconds(2) = 0.0;
  gar_vfaccondacts(1) = "A";
  gar_vfaccondacts(2) = "I";
  EXPECT_EQ(testing::gff_lines([] { GVFB(testing::default_real_format(), kGffUnit, 2); }),
            (Lines{"2 0.00000 4 1 1 2 1 1 1 0.250000 1", "2 0.00000 4 2 2 1 1 1 1 0.0 2"}));
}

}  // namespace
}  // namespace tna
