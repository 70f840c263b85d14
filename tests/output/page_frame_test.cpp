/*
 * Checks the page frame, the submodel path printer and the choice of a descriptor for a real
 * number. The frame and path tests set a few print globals, call PRPAGE or LSPCNM, and compare the
 * records captured on unit 6 and the counters left behind. The first character of a record is
 * Fortran carriage control: 1 starts a page, + overprints the current line. The descriptor tests
 * compare the text LFMTR returns, then print numbers with it.
 */
#include "output/page_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output/print_fixture.h"
#include "platform/format.h"
#include "store/real_tests.h"

namespace tna {
namespace {

using testing::blanks;
using Lines = std::vector<std::string>;

class PageFrame : public testing::PrintedOutput {};

const std::string kDate = " 13 Dec       2026  09:05:07";

TEST_F(PageFrame, FrameAtWidth80WithoutHeaderIsSevenLines) {
  PRPAGE();
  const Lines expected = {"1",
                          " VARNOK-QPS  2018 sp1" + blanks(50) + "Page     1",
                          kDate + blanks(29) + blanks(16) + "RADIATOR",
                          "", "", "", ""};
  EXPECT_EQ(printed(), expected);
  // One carriage-control character plus the 80 columns of the page.
  EXPECT_EQ(expected[1].size(), 81u);
  EXPECT_EQ(expected[2].size(), 81u);
  EXPECT_EQ(PRTINF.LineCount, 7);
  // The frame prints the current number and then advances it, so it shows 1 and leaves 2.
  EXPECT_EQ(PRTINF.PageNumber, 2);
}

TEST_F(PageFrame, FrameAtWidth132WithHeaderIsNineLines) {
  GLOI.WIDTH = 132;
  GLOC.HEADER = "Orbit case 3";
  PRTINF.PageNumber = 12345;
  JOBINF.JobName = "PANEL";
  PRPAGE();
  // The 52 extra columns go into the gaps, 50 to 102 and 29 to 81, while the job name stays
  // right-justified in 24 columns (19 blanks and PANEL).
  const Lines expected = {"1",
                          " VARNOK-QPS  2018 sp1" + blanks(102) + "Page 12345",
                          kDate + blanks(81) + blanks(19) + "PANEL",
                          "",
                          " Orbit case 3" + blanks(120),
                          "", "", "", ""};
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(PRTINF.LineCount, 9);
  EXPECT_EQ(PRTINF.PageNumber, 12346);
}

TEST_F(PageFrame, PageNumberBeyondFiveDigitsAndBlankModelName) {
  PRTINF.PageNumber = 123456;
  JOBINF.JobName = "";
  PRPAGE();
  const Lines lines = printed();
  // A sixth digit overflows the five-column number field, which Fortran fills with asterisks.
  EXPECT_EQ(lines[1], " VARNOK-QPS  2018 sp1" + blanks(50) + "Page *****");
  EXPECT_EQ(lines[2], kDate + blanks(29 + 24));
}

TEST_F(PageFrame, WidthOutsideItsLimitsEndsTheRunBeforeThePage) {
  // The limits are inclusive: 80 and 132 print in the tests above.
  for (std::int32_t width : {79, 133, kUndefined}) {
    GLOI.WIDTH = width;
    EXPECT_EQ(testing::exit_code_of([] { PRPAGE(); }), 1) << width;
    const std::string out = unit_captured(6);
    EXPECT_NE(out.find("Page width outside allowable limits"), std::string::npos);
    EXPECT_EQ(out.find("VARNOK-QPS"), std::string::npos);
    EXPECT_EQ(PRTINF.PageNumber, 1);
    SetUp();
  }
}

TEST_F(PageFrame, PathFitsOnOneOverprintLine) {
  PRTINF.LineCount = 10;
  Array1<Text<24>> path = testing::path_of({"MAIN", "SUBA", "SUBB"});
  LSPCNM(path, 3, 1, 80);
  EXPECT_EQ(printed(), Lines{"+MAIN:SUBA:SUBB" + blanks(66)});
  EXPECT_EQ(PRTINF.LineCount, 11);
}

TEST_F(PageFrame, PathWrapsBeforeANameThatWouldReachTheWidth) {
  PRTINF.LineCount = 10;
  Array1<Text<24>> path = testing::path_of({"MAIN", "SUBMODEL_NUMBER_TWO"});
  LSPCNM(path, 2, 70, 80);
  // From column 70, MAIN: ends in column 74 and the next 19 characters would run to 93, so that
  // name moves to column 1. The empty record advances the paper and the + record prints on that
  // line.
  EXPECT_EQ(printed(), (Lines{"+" + blanks(69) + "MAIN:" + blanks(6), "", "+SUBMODEL_NUMBER_TWO" + blanks(61)}));
  EXPECT_EQ(PRTINF.LineCount, 12);  // the estimate: two lines
  // A name that cannot start where the path begins gives an empty first line.
  SetUp();
  LSPCNM(path, 1, 78, 80);
  EXPECT_EQ(printed(), (Lines{"+" + blanks(80), "", "+MAIN" + blanks(76)}));
}

TEST_F(PageFrame, PathStartsANewPageWhenTooFewLinesAreLeft) {
  PRTINF.LineCount = 60;
  Array1<Text<24>> path = testing::path_of({"MAIN", "SUBA", "SUBB"});
  LSPCNM(path, 3, 1, 80);
  const Lines lines = printed();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines[7], "+MAIN:SUBA:SUBB" + blanks(66));
  EXPECT_EQ(PRTINF.LineCount, 8);
}

TEST_F(PageFrame, PathWiderThanTheLineBufferIsCutToIt) {
  Array1<Text<24>> path = testing::path_of({"MAIN", "SUBA", "SUBB"});
  LSPCNM(path, 3, 1, 200);
  EXPECT_EQ(printed(), Lines{"+MAIN:SUBA:SUBB" + blanks(132 - 14)});
}

TEST(RealDescriptorChoice, FixedWhenTheValueFitsExponentOtherwise) {
  struct Case {
    int iw, id, ie;
    double x;
    const char* descriptor;
  };
  // F10.4 leaves five places before the point: 99999 fits, but 100000 does not, nor does -99999
  // with its sign. Small values also change form when fixed notation would show fewer than ie
  // significant digits: 0.0500 has three where ie is 4, while 0.0001 has the one that ie = 1 asks
  // for. Descriptors are padded to 14 characters.
  const Case cases[] = {
      {10, 4, 4, 12.5, "F10. 4        "},        {10, 4, 4, 0.0, "F10. 4        "},
      {10, 4, 4, 0.1, "F10. 4        "},         {10, 4, 4, 99999.0, "F10. 4        "},
      {10, 4, 4, -9999.0, "F10. 4        "},     {10, 4, 4, 123456.0, "1P, E10. 3, 0P"},
      {10, 4, 4, 0.05, "1P, E10. 3, 0P"},        {10, 4, 4, -99999.0, "1P, E10. 3, 0P"},
      {10, 4, 4, 100000.0, "1P, E10. 3, 0P"},    {7, 4, 1, 0.5, "F 7. 4        "},
      {7, 4, 1, 1.0e-4, "F 7. 4        "},       {7, 4, 1, 100.0, "1P, E 7. 0, 0P"},
      {7, 4, 1, -10.0, "1P, E 7. 0, 0P"},        {10, 2, 2, 293.15, "F10. 2        "},
      {10, 2, 2, 1.0e7, "1P, E10. 1, 0P"},       {10, 4, 4, undefined_real(), "F10.0         "},
  };
  for (const Case& c : cases) EXPECT_EQ(LFMTR(c.iw, c.id, c.ie, c.x), c.descriptor) << c.x;
}

TEST(RealDescriptorChoice, ChosenDescriptorsPrintInTheirField) {
  const auto field = [](int iw, int id, int ie, double x) {
    int status = 0;
    const auto r = format_records(status, "(" + LFMTR(iw, id, ie, x) + ")", x);
    EXPECT_EQ(status, 0);
    return r.at(0);
  };
  EXPECT_EQ(field(10, 4, 4, 12.5), "   12.5000");
  EXPECT_EQ(field(10, 4, 4, 123456.0), " 1.235E+05");
  EXPECT_EQ(field(7, 4, 1, 0.5), " 0.5000");
  // 1P puts one digit before the point and E7.0 leaves no decimals, so 2.6 rounds to 3.
  EXPECT_EQ(field(7, 4, 1, 260.0), " 3.E+02");
  EXPECT_EQ(field(10, 2, 2, undefined_real()), "        0.");
}

}  // namespace
}  // namespace tna
