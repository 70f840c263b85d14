/*
 * Checks how a stored output request ends up in tmv: texts cut or blank-padded to their field
 * widths, user entities counted by kind, and nodes numbered in the selection. Each test builds a
 * model, calls store_request and reads tmv back, because the sizes of the flag and node arrays
 * follow from the model. Run state is reset around each test, since tmv is shared.
 */
#include "output/tmd_request.h"

#include <gtest/gtest.h>

#include <string>

#include "output/tmd_fixture.h"
#include "support/run_state.h"

namespace tna {
namespace {

class TmdRequest : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_run_state(); }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(TmdRequest, StoresTextsInTheirFieldsAndSelectsNodesThermalFirst) {
  testing::build_sample_model();
  const std::string nodesel(300, ' ');
  testing::store_request(7, "NODES(T)", 1, nodesel);
  EXPECT_EQ(tmv.fileindex, 7);
  EXPECT_EQ(tmv.nodegroupspec.view(), std::string(255, ' '));
  EXPECT_EQ(tmv.description.view(), padded("Solution number 1", 100));
  EXPECT_EQ(tmv.mainroutine.view(), "DMPTMD");
  EXPECT_EQ(tmv.numuserrealattributes, 2);
  EXPECT_EQ(tmv.numuserintegerattributes, 1);
  EXPECT_EQ(tmv.numuserstringattributes, 1);
  // 41 codes, then HEATFLUX and VERY_LONG_NAME_X, ZONE, MATERIAL.
  ASSERT_EQ(tmv.nodeattributeflags.size(), 45);
  EXPECT_EQ(tmv.nodeattributeflags(2), 1);
  // Flag 42 is the first user entity, HEATFLUX, which NODES(T) does not ask for.
  EXPECT_EQ(tmv.nodeattributeflags(42), 0);
  EXPECT_EQ(tmv.userattributenames(2, 1).view(), padded("VERY_LONG_NAME_X", 32));
  EXPECT_EQ(tmv.userattributenames(1, 3).view(), padded("MATERIAL", 32));
  // Every node, status X included; thermal nodes first.
  ASSERT_EQ(tmv.numselectednodes, 11);
  for (std::int32_t i = 1; i <= 11; ++i) EXPECT_EQ(tmv.selectednodes(i), i);
}

TEST_F(TmdRequest, NeitherNodesNorConductorsMakesNoSelection) {
  testing::build_sample_model();
  // This model has 11 nodes, so 42 can only survive if no selection was made.
  tmv.numselectednodes = 42;
  testing::store_request(1, "CONSTANTS");
  EXPECT_EQ(tmv.numselectednodes, 42);
  ASSERT_EQ(tmv.selectednodes.size(), 11);
  for (std::int32_t i = 1; i <= 11; ++i) EXPECT_EQ(tmv.selectednodes(i), 0);
}

TEST_F(TmdRequest, WithoutUserEntitiesOnlyTheNodeEntityFlagsAreKept) {
  testing::ModelBuilder b;
  b.submodel("M", 0).thermal_nodes(1, 3);
  b.build();
  testing::store_request(1, "");
  EXPECT_EQ(tmv.nodeattributeflags.size(), 41);
  EXPECT_EQ(tmv.userattributenames.size(), 0);
  // With no names stored, the accessor still answers for (1, 1), with blanks.
  EXPECT_EQ(tmv.user_attribute_name(1, 1).view(), std::string(32, ' '));
  EXPECT_EQ(tmv.numselectednodes, 3);
}

}  // namespace
}  // namespace tna
