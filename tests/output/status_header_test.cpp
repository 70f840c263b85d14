/*
 * Checks the status block that PRHEAD prints from the solution globals. The solver and module
 * names select the layout, and the page width decides whether its first line is broken in two.
 * SetUp gives the printed values known contents, and run sets the two names and the width before
 * the call. Tests that print more than once call SetUp in between, which empties the capture and
 * puts the line count back to 10.
 */
#include "output/status_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/print_fixture.h"
#include "store/real_tests.h"

namespace tna {
namespace {

using testing::blanks;
using Lines = std::vector<std::string>;

class StatusHeader : public testing::PrintedOutput {
 protected:
  void SetUp() override {
    PrintedOutput::SetUp();
    testing::make_main_sub_panel();
    GLOR.TIMEN = 0.0;
    GLOR.DTIMEU = 0.5;
    GLOR.CSGMIN = 2.5;
    GLOR.FCSGMN = 0.25;
    GLOR.ENBALA = 1.5;
    GLOR.ENBALR = 0.001;
    GLOR.RELXMC = 0.01;
    GLOR.DTCOUR = 3.0;
    GLOI.LOOPCT = 12;
    GLOI.FSTEPS = 4;
    // Without a node the CSGMIN and FCSGMN lines end after their values; tests that want a node
    // path set the index themselves.
    GLOI.NCSGMN = kUndefined;
    GLOI.FNCSGM = kUndefined;
    PRTINF.LineCount = 10;
  }
  void run(std::string_view solver, std::string_view module, std::int32_t width) {
    GLOC.SOLVER = solver;
    GLOC.MODULE = module;
    GLOI.WIDTH = width;
    PRHEAD();
  }
};

const std::string kTimen = "  TIMEN =      0.00";

TEST_F(StatusHeader, OutsideASolutionOnlyTheTimeIsShown) {
  run("", "", 80);
  EXPECT_EQ(printed(), (Lines{" ", kTimen, "", ""}));
  EXPECT_EQ(PRTINF.LineCount, 14);
}

TEST_F(StatusHeader, SteadyStateLineBreaksAtWidth101AndNotAt102) {
  run("SSTH", "SOLVFM", 102);
  // The joined line is 58 + 6 + 39 = 103 characters, the first being carriage control, so it needs
  // 102 columns. When broken, the second part gets a control blank of its own.
  const std::string first = kTimen + "      MODULE SOLVFM      LOOPCT =    12";
  const std::string rest = "ENBALA =    1.5000      ENBALR = 0.0010";
  EXPECT_EQ(printed(), (Lines{"", first + blanks(6) + rest, "", ""}));
  EXPECT_EQ(printed()[1].size(), 103u);
  EXPECT_EQ(PRTINF.LineCount, 14);

  SetUp();
  run("SSTH", "SOLVFM", 101);
  EXPECT_EQ(printed(), (Lines{"", first, " " + rest, "", ""}));
  EXPECT_EQ(PRTINF.LineCount, 15);
}

TEST_F(StatusHeader, EveryClassBreaksExactlyAtItsWidth) {
  struct Case {
    const char* solver;
    const char* module;
    std::int32_t break_width, unbroken_length, lines;
  };
  // The unbroken length leaves out the control character, and lines counts the whole unbroken
  // block with its blank records. The break width is one less than the length except for FGENFI,
  // which is 125 columns long and still breaks at 125.
  const Case cases[] = {{"SSTH", "SOLVFM", 101, 102, 4},   {"SSFL", "FGENFI", 125, 125, 4},
                        {"TRFL1P", "FLTNTF", 108, 109, 5}, {"TRFL1P", "FLTMTS", 128, 129, 6},
                        {"TRFL2P", "FLTNTS", 84, 85, 5}};
  for (const Case& c : cases) {
    SetUp();
    run(c.solver, c.module, c.break_width);
    EXPECT_EQ(PRTINF.LineCount, 10 + c.lines + 1) << c.solver << " " << c.module;
    SetUp();
    run(c.solver, c.module, c.break_width + 1);
    EXPECT_EQ(PRTINF.LineCount, 10 + c.lines) << c.solver << " " << c.module;
    EXPECT_EQ(printed().at(1).size(), static_cast<std::size_t>(c.unbroken_length + 1)) << c.solver;
  }
}

TEST_F(StatusHeader, FluidLayoutsCarryTheirValues) {
  run("TRFL1P", "FLTMTS", 128);
  EXPECT_EQ(printed(), (Lines{"", kTimen + "      MODULE FLTMTS      RELXMC = 1.000E-02",
                              " FSTEPS =     4      DTIMEU =    0.5000      DTCOUR =    3.0000",
                              " CSGMIN =    2.5000", " FCSGMN =    0.2500", "", ""}));
  EXPECT_EQ(PRTINF.LineCount, 17);

  SetUp();
  run("CYFL2P", "FLTNTS", 85);
  // The -CYC tag uses four of the six blanks after the module name, so DTIMEU keeps its column.
  EXPECT_EQ(printed(), (Lines{"", kTimen + "      MODULE FLTNTS-CYC  DTIMEU =    0.5000      DTCOUR =    3.0000",
                              "", "", ""}));

  SetUp();
  run("SSFL", "FGENFI", 126);
  EXPECT_EQ(printed()[1], kTimen + "      MODULE FGENFI      LOOPCT =    12      ENBALA =    1.5000      ENBALR = "
                                   "0.0010    DTCOUR =     3.0000");
}

TEST_F(StatusHeader, CyclicThermalSolutionShowsItsTagAndTheCsgminNodePath) {
  GLOI.NCSGMN = 3;  // user node 1234 of SUB
  run("CYTH", "SLCRNC", 80);
  // The node text ends in column 47 and the path record overprints the same line from column 48,
  // so the two read as one line on paper.
  EXPECT_EQ(printed(), (Lines{"", kTimen + "      MODULE SLCRNC-CYC  DTIMEU =    0.5000",
                              " CSGMIN =    2.5000  AT NODE 1234 IN SUB-MODEL  ", "+" + blanks(47) + "MAIN:SUB" + blanks(25),
                              "", ""}));
  EXPECT_EQ(PRTINF.LineCount, 16);  // 5 for the block, 1 for the path
}

TEST_F(StatusHeader, CsgminNodeMayBeAFluidNode) {
  // Internal numbers run through the five thermal nodes first and then the fluid ones.
  GLOI.NCSGMN = 5 + 3;  // fluid node 3: user node 7 of PANEL
  run("TRTH", "SLFRWD", 80);
  EXPECT_EQ(printed()[2], " CSGMIN =    2.5000  AT NODE 7 IN SUB-MODEL  ");
  EXPECT_EQ(printed()[3], "+" + blanks(44) + "MAIN:PANEL" + blanks(26));
}

TEST_F(StatusHeader, UndefinedValuesPrintWithoutDecimalsOrAsAsterisks) {
  GLOR.TIMEN = undefined_real();
  GLOI.LOOPCT = kUndefined;
  GLOR.ENBALR = 12345.0;  // too wide for F7.4: exponent form
  run("SSTH", "SOLVFM", 132);
  // The undefined time is printed without decimals as 0., and the undefined count is too wide for
  // its six columns.
  EXPECT_EQ(printed()[1], "  TIMEN =        0.      MODULE SOLVFM      LOOPCT =******      ENBALA =    1.5000      "
                          "ENBALR = 1.E+04");
}

TEST_F(StatusHeader, NodeIndexOutsideTheNodesPrintsNoNode) {
  GLOI.NCSGMN = 0;
  // Fluid nodes have the internal numbers 6 to 8, so 2 names none and the value is printed alone.
  GLOI.FNCSGM = 2;  // a thermal index where a fluid one belongs
  run("TRFL1P", "FLTMTS", 132);
  EXPECT_EQ(printed()[2], " CSGMIN =    2.5000");
  EXPECT_EQ(printed()[3], " FCSGMN =    0.2500");
}

TEST_F(StatusHeader, NewPageWhenNineLinesOrFewerAreLeft) {
  // With 60 lines to a page, 51 used leaves 9 and forces a new page, while 50 leaves 10 and the
  // block stays.
  PRTINF.LineCount = 51;
  run("", "", 80);
  EXPECT_EQ(printed().at(0), "1");
  EXPECT_EQ(PRTINF.LineCount, 7 + 4);

  SetUp();
  PRTINF.LineCount = 50;
  run("", "", 80);
  EXPECT_EQ(printed().at(0), " ");
  EXPECT_EQ(PRTINF.LineCount, 54);
}

}  // namespace
}  // namespace tna
