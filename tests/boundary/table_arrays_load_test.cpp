// Table arrays declared by the data base and filled from the ACD file, in a
// submodel whose values follow those of the main model: after loading, the
// interpolation finds the header, reals and names where loading put them.
#include <gtest/gtest.h>

#include <string>

#include "boundary/interpolation.h"
#include "boundary/interpolation_cyclic_2d.h"
#include "platform/units.h"
#include "run/model_load.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/acd_writer.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::MdbArray;

class TableArraysLoad : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  testing::ScratchDir dir{"table_arrays_load"};
};

// Main model: a character array, a pair table and a Table LEVELS; submodel
// SUB: a pair table and the Table LOAD, both Tables filled from the ACD file.
TEST_F(TableArraysLoad, SubmodelTablesFromTheAcdFileInterpolateAfterLoading) {
  testing::MdbModel m;
  m.name = "TABLES";
  m.main.name = "TABLES";
  m.main.nodes = {{.number = 1, .C = 1}};
  m.main.arrays = {MdbArray{.name = "NOTES", .type = 3, .texts = {"first", "second"}},
                   MdbArray{.name = "RAMP", .dims = {2, 2}, .reals = {0, 0, 10, 100}},
                   MdbArray{.name = "LEVELS", .type = 4, .texts = {"X", "Y"}}};
  testing::MdbSubmodel sub;
  sub.name = "SUB";
  sub.nodes = {{.number = 1, .C = 1}};
  sub.arrays = {MdbArray{.name = "STEP", .dims = {2, 3}, .reals = {0, 1, 1, 2, 2, 4}},
                MdbArray{.name = "LOAD", .type = 4, .texts = {"TIME", "TEMPERATURE"}}};
  m.main.children = {sub};
  ASSERT_TRUE(testing::write_mdb("TABLES.MDB", m));

  // f(x1, x2) = x1 + 10 x2 on (0, 1) x (0, 2, 4), and 7 x1 - x2 on (0, 1) x (0, 1).
  testing::AcdArray load{.name = "LOAD", .type = 4, .values = {}, .dimensions = 2, .dimension1 = 2, .dimension2 = 3};
  for (double x1 : {0.0, 1.0}) {
    for (double x2 : {0.0, 2.0, 4.0}) load.values.push_back(x1 + 10 * x2);
  }
  load.values.insert(load.values.end(), {0, 1, 0, 2, 4});
  testing::AcdArray levels{.name = "LEVELS", .type = 4, .values = {0, -1, 7, 6, 0, 1, 0, 1},
                           .dimensions = 2, .dimension1 = 2, .dimension2 = 2};
  testing::AcdModelGroup sub_group;
  sub_group.arrays = {load};
  sub_group.array_index_values = 12;
  testing::AcdModelGroup root;
  root.arrays = {levels};
  root.array_index_values = 12;
  root.submodels = {{"SUB", sub_group}};
  ASSERT_TRUE(testing::write_acd("TABLES.acd", root));

  testing::apply_model_sizes(m);
  SVMNAM("TABLES");
  allocate_global_arrays("TABLES");
  JOBINF.JobName = "TABLES";
  std::int32_t status = -1;
  ASSERT_EQ(testing::exit_code_of([&] { SCOMLD(10, status); }), -1) << unit_captured(kStdoutUnit);
  ASSERT_EQ(status, 0) << unit_captured(kStdoutUnit);

  const std::int32_t main_arrays = gar_modeldirectory(14, 1), sub_arrays = gar_modeldirectory(14, 2);
  // Arrays in name-group order: RAMP, LEVELS, NOTES; STEP, LOAD.
  EXPECT_EQ(gar_arraynames(main_arrays + 2).trimmed(), "LEVELS");
  EXPECT_EQ(gar_arraynames(sub_arrays + 2).trimmed(), "LOAD");
  EXPECT_EQ(INTRP1(5, main_arrays + 1, 1), 50.0);
  EXPECT_EQ(INTRP2(0.5, 0.5, main_arrays + 2, 1), 3.0);
  EXPECT_EQ(INTRP1(1.5, sub_arrays + 1, 1), 3.0);
  EXPECT_EQ(INTRP2(0.5, 3, sub_arrays + 2, 1), 30.5);
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
}

}  // namespace
}  // namespace tna
