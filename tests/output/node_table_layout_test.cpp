#include "output/node_table_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/control_constants.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using Codes = std::vector<std::int32_t>;

// The codes of "L, T, QS, QE, QA, QI, C".
const Codes kOutputsList = {1, 2, 8, 5, 4, 6, 3};

// A heading of 132 blanks with the pieces placed from their columns.
std::string heading(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::string h(132, ' ');
  h.replace(0, 16, "          NODE  ");
  for (const auto& [col, piece] : pieces) h.replace(static_cast<std::size_t>(col - 1), piece.size(), piece);
  return h;
}

class TableLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    SLDINC();  // TFORM and TFORMF "*", THEAD blank
  }
  void TearDown() override { testing::reset_run_state(); }

  NodeTableLayout layout(const Codes& codes, std::int32_t width, std::int32_t ierr = 0) {
    Array1<std::int32_t> list(29);
    for (std::size_t i = 0; i < codes.size(); ++i) list(static_cast<std::int64_t>(i) + 1) = codes[i];
    NodeTableLayout t;
    LSTBFM(list.all(), static_cast<std::int32_t>(codes.size()), width, ierr, t);
    return t;
  }
};

TEST_F(TableLayout, OutputsListFitsOnePartAtWidth132) {
  const NodeTableLayout t = layout(kOutputsList, 132);
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10,4X,A,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2)");
  // T applies to both kinds of node; QS, QE, QA, QI and C to thermal nodes only.
  EXPECT_EQ(t.fluid_main, "(1X,A,1X,I10,4X,A,4X,F10.2,4X,10X  ,4X,10X  ,4X,10X  ,4X,10X  ,4X,10X  )");
  EXPECT_EQ(t.heading_main.view(), heading({{18, "LABEL"}, {53, "T"}, {67, "QS"}, {81, "QE"}, {95, "QA"},
                                            {109, "QI"}, {123, "C"}}));
  EXPECT_EQ(t.NA, 7);
  EXPECT_EQ(t.NB, 0);
  EXPECT_EQ(t.SPLIT, 0);
}

TEST_F(TableLayout, OutputsListContinuesAtWidth80) {
  const NodeTableLayout t = layout(kOutputsList, 80);
  EXPECT_EQ(t.NA, 3);  // L, T, QS: QE would end at 86
  EXPECT_EQ(t.NB, 4);
  EXPECT_EQ(t.SPLIT, 1);
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10,4X,A,4X,F10.2,4X,F10.2)");
  EXPECT_EQ(t.fluid_main, "(1X,A,1X,I10,4X,A,4X,F10.2,4X,10X  )");
  EXPECT_EQ(t.thermal_cont, "(1X,A,1X,I10,4X,F10.2,4X,F10.2,4X,F10.2,4X,F10.2)");
  EXPECT_EQ(t.fluid_cont, "(1X,A,1X,I10,4X,10X  ,4X,10X  ,4X,10X  ,4X,10X  )");
  EXPECT_EQ(t.heading_main.view(), heading({{18, "LABEL"}, {53, "T"}, {67, "QS"}}));
  EXPECT_EQ(t.heading_cont.view(), heading({{25, "QE"}, {39, "QA"}, {53, "QI"}, {67, "C"}}));
}

TEST_F(TableLayout, TextColumnsOfFluidNodes) {
  // FT, FRG and FST are texts of fluid nodes; thermal rows skip their width.
  const NodeTableLayout t = layout({24, 29, 36, 17}, 132);
  EXPECT_EQ(t.fluid_main, "(1X,A,1X,I10,4X,A,4X,A,4X,A,4X,F10.2)");
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10,28X , 8X , 8X ,4X,10X  )");
  EXPECT_EQ(t.heading_main.view(), heading({{18, "FLUID TYPE"}, {46, "FRG"}, {54, "FST"}, {69, "P"}}));
}

TEST_F(TableLayout, ContinuationStopsAtTheFirstColumnThatDoesNotFit) {
  // Main part: T, QS, QE, QA (pos 72). Continuation: L (44), FT (72); C would
  // end at 86. FRG would still fit after it, but its values would then be
  // taken for C's column: the continuation part ends at C.
  const NodeTableLayout t = layout({2, 8, 5, 4, 1, 24, 3, 29}, 80);
  EXPECT_EQ(t.NA, 4);
  EXPECT_EQ(t.NB, 2);
  EXPECT_EQ(t.fluid_cont, "(1X,A,1X,I10,4X,A,4X,A)");
  EXPECT_EQ(t.thermal_cont, "(1X,A,1X,I10,4X,A,28X )");
  EXPECT_EQ(t.heading_cont.view(), heading({{18, "LABEL"}, {46, "FLUID TYPE"}}));
}

TEST_F(TableLayout, UserEntityColumnsFollowTheirNames) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 1);
  b.user_entities({"QX", "HEATER_POWER_AVG"}, {"CYCLES"}, {"OWNER"});
  b.build();
  const NodeTableLayout t = layout({101, 102, 201, 301}, 132);
  // QX ends in the last column of its F10.2 field; the 16-character name
  // widens its column to 20 with a skip of 6; OWNER stands right-aligned
  // over the first 10 columns of its text.
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10,4X,F10.2,4X,F10.2,6X,4X,I10,4X,A)");
  EXPECT_EQ(t.thermal_main, t.fluid_main);
  EXPECT_EQ(t.heading_main.view(), heading({{26, "QX"}, {32, "HEATER_POWER_AVG"}, {56, "CYCLES"}, {71, "OWNER"}}));
}

TEST_F(TableLayout, UserRowFormatsTakeEveryEntityAndTheUserHeading) {
  GLOC.TFORM = "(I10, 5F12.3)";
  GLOC.THEAD = "NODE    TEMPERATURES";
  NodeTableLayout t = layout(kOutputsList, 80);
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10, 5F12.3)");
  EXPECT_EQ(t.heading_main.view().substr(0, 24), "  NODE    TEMPERATURES  ");
  EXPECT_EQ(t.NA, 7);
  EXPECT_EQ(t.SPLIT, 0);
  // The fluid rows keep the default layout, with every entity, however wide.
  EXPECT_EQ(t.fluid_main,
            "(1X,A,1X,I10,4X,A,4X,F10.2,4X,10X  ,4X,10X  ,4X,10X  ,4X,10X  ,4X,10X  )");

  GLOC.TFORMF = "F10.2)";  // without an opening parenthesis the whole text follows
  t = layout(kOutputsList, 80);
  EXPECT_EQ(t.fluid_main, "(1X,A,1X,F10.2)");

  // After a faulty last item of the list the user's formats are ignored.
  t = layout(kOutputsList, 80, 4);
  EXPECT_EQ(t.thermal_main, "(1X,A,1X,I10,4X,A,4X,F10.2,4X,F10.2)");
  EXPECT_EQ(t.SPLIT, 1);
  EXPECT_EQ(t.heading_main.view(), heading({{18, "LABEL"}, {53, "T"}, {67, "QS"}}));
}

}  // namespace
}  // namespace tna
