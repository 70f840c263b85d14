// Connection lists built by a whole load from a model data base.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/units.h"
#include "run/startup.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/acd_writer.h"
#include "support/list_builder.h"
#include "support/mdb_writer.h"
#include "support/run_state.h"

namespace tna {
namespace {

class LoadedLists : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
  // Loads the model in a whole run and hands the lists to check to INITIAL.
  static int run(testing::MdbModel m, std::function<void()> check) {
    m.main.control_constants = {{"LENGTH", 60}, {"MLEVEL", 0}, {"STEPCT", 0}};
    testing::apply_model_sizes(m);
    EXPECT_TRUE(testing::write_mdb("LISTS.MDB", m));
    EXPECT_TRUE(testing::write_acd("LISTS.acd"));
    testing::test_blocks().initial = std::move(check);
    return testing::exit_code_of([&] {
      MAINA(m.name);
      SUCCES();
    });
  }
  testing::ScratchDir dir{"loaded_lists"};
};

TEST_F(LoadedLists, WorkedExampleFromTheDataBase) {
  testing::MdbModel m;
  m.name = "LISTS";
  m.main.name = "LISTS";
  m.main.nodes = {{.number = 10}, {.number = 20}, {.number = 30}};
  m.main.gl = {{10, 20, 1.0}, {20, 30, 2.0}};
  m.main.gr = {{10, 30, 0.5}};
  m.main.gf = {{30, 10, 3.0}};
  bool checked = false;
  EXPECT_EQ(run(m,
                [&] {
                  checked = true;
                  EXPECT_EQ(testing::list_words(gar_pcsthermalold, 1, 36),
                            (std::vector<std::int32_t>{2,  1, -4, 0, 3, 1,   -8, 0, 3,   1, -12, 0,  1,   1, 3, 2, -18, 0,
                                                       -20, 0, -22, 0, 2, 2, -26, 0, 1, 1, -30, 0, 1, -1, -34, 0, 2, 0}));
                  EXPECT_EQ(testing::list_words(gar_pcsthermal, 1, 16),
                            (std::vector<std::int32_t>{2, 1, 3, 1, 3, 1, 1, 1, 3, 2, 2, 2, 1, 1, 1, -1}));
                  const std::vector<std::int32_t> heads = {1, 1, 3, 1, 5, 1, 7, 2, 11, 0, 11, 0, 11, 1, 13, 1, 15, 1};
                  std::vector<std::int32_t> table;
                  for (int j = 1; j <= 3; ++j)
                    for (int r = 1; r <= 6; ++r) table.push_back(gar_pcsptrsthermal(r, j));
                  EXPECT_EQ(table, heads);
                }),
            0);
  EXPECT_TRUE(checked) << unit_captured(kStdoutUnit);
}

TEST_F(LoadedLists, SubmodelsWithFluidNodesLinksAndTiesLoadTheirLists) {
  testing::MdbModel m;
  m.name = "LISTS";
  m.main.name = "LISTS";
  m.main.nodes = {{.number = 1}, {.number = 2}, {.number = 3}};
  m.main.gl = {{1, 2, 1.0}, {2, 3, 1.0}};
  m.main.fluid_nodes = {{.number = 7}, {.number = 8}};
  m.main.links = {{7, 8, 0.1}};
  m.main.gf = {{7, 1, 2.0}};                           // fluid 7 heats thermal 1
  m.main.inter_gf = {{1, 4, 0, 3, 5.0}};               // SUB node 4 into MAIN node 3
  m.main.inter_links = {{1, 5, 0, 7, 0.2, 0.0, 'A'}};  // SUB fluid 5 to MAIN fluid 7
  testing::MdbSubmodel s;
  s.name = "SUB";
  s.nodes = {{.number = 4}, {.number = 6}};
  s.fluid_nodes = {{.number = 5}};
  m.main.children = {s};
  m.ties = {{{2, 6}, {{1, 3}}}};  // MAIN node 3 copies SUB node 6
  bool checked = false;
  EXPECT_EQ(run(m,
                [&] {
                  checked = true;
                  // Thermal 1..5 = MAIN 1, 2, 3, SUB 4, 6; fluid 6..8 = MAIN 7, 8, SUB 5.
                  EXPECT_EQ(gar_thermalnodestatuses(3), "C");
                  EXPECT_EQ(testing::list_words(gar_massflowlinkcondnodepairs, 1, 4), (std::vector<std::int32_t>{1, 2, 3, 1}));
                  EXPECT_EQ(testing::list_words(gar_fluidnodemodelnums, 1, 3), (std::vector<std::int32_t>{1, 1, 2}));
                  // Fluid 7: links to 8 and SUB 5; GF entry -1 to thermal 1.
                  const std::int32_t h = gar_pcsptrsfluid(1);
                  EXPECT_EQ(testing::list_words(gar_pcsfluid, h, h + 10),
                            (std::vector<std::int32_t>{2, 1, 3, 2, -(h + 5), 0, 0, 0, 1, -1, 0}));
                  // The master SUB 6 (internal 5) now holds tied MAIN 3's GL and GF entries.
                  EXPECT_EQ(gar_pcsptrsthermal(2, 5), 1);
                  EXPECT_EQ(gar_pcsptrsthermal(6, 5), 1);
                  const std::int32_t gf = gar_pcsptrsthermal(5, 5);
                  EXPECT_EQ(testing::list_words(gar_pcsthermal, gf, gf + 1), (std::vector<std::int32_t>{4, 2}));
                  // SUB 4's inter-model GF entry gives (negative) to the master.
                  const std::int32_t gf4 = gar_pcsptrsthermal(5, 4);
                  EXPECT_EQ(testing::list_words(gar_pcsthermal, gf4, gf4 + 1), (std::vector<std::int32_t>{5, -2}));
                }),
            0);
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace tna
