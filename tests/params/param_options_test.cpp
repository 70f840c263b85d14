// The $PARAMETERS line: which flags and lists each option sets, every faulty
// option reported with the last error's code kept, and quoted texts taken
// apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/param_options.h"
#include "platform/units.h"
#include "store/text_services.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

// The flags check and parmonly start at -1, a value PAROPT is not expected to leave, so a 0 after
// the call shows that PAROPT itself cleared them. The other flags start at 0.
struct Options {
  std::int32_t check = -1, parmonly = -1, printed_multiple = 0, csv_output = 0, csv_multiple = 0, gff_output = 0,
               tmd_output = 0, output_from = 0;
  // The lists are texts of a fixed 256 characters padded with blanks, so the tests compare them
  // through trim_right.
  std::string csv = std::string(256, ' '), gff = std::string(256, ' '), tmd = std::string(256, ' ');
  std::int32_t status = 0;
};

// The line as the driver hands it over: compacted, 256 characters.
Options read_options(std::string_view raw) {
  // SDBLKH starts outside quotes on each call, as inquote is 0, so an unclosed quote in one case
  // cannot affect the next. It drops blanks outside quotes and keeps those inside, which the list
  // checks below depend on.
  std::string line(256, ' ');
  std::int32_t inquote = 0, len = 0;
  SDBLKH(raw, inquote, line, len);
  Options o;
  PAROPT(line, o.check, o.parmonly, o.printed_multiple, o.csv_output, o.csv_multiple, o.gff_output, o.tmd_output,
         o.output_from, o.csv, o.gff, o.tmd, o.status);
  return o;
}

// The references come back in printing order with repeats kept, so comparing the whole vector
// checks the number and the order of the messages as well as their codes.
std::vector<std::string> references(const std::string& printed) {
  std::vector<std::string> r;
  for (const auto& b : testing::boxes_in(printed)) r.push_back(b.reference);
  return r;
}

// Messages go to a unit shared by the whole program, so it is captured before each test and the
// run state reset after it; otherwise output or state would leak into the next test.
class ParameterOptions : public ::testing::Test {
 protected:
  void SetUp() override { unit_capture(kStdoutUnit); }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(ParameterOptions, EachOptionSetsItsFlagAndBlanksAroundSignsDoNotCount) {
  Options o = read_options("$PARAMETERS");
  EXPECT_EQ(o.check, 0);
  EXPECT_EQ(o.parmonly, 0);
  EXPECT_EQ(o.status, 0);

  o = read_options(" $PARAMETERS , OUTPUT_FROM = VARIABLES2 , OUTPUT = MULTIPLE , PARMONLY, CHECK");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.output_from, 1);
  EXPECT_EQ(o.printed_multiple, 1);
  EXPECT_EQ(o.parmonly, 1);
  EXPECT_EQ(o.check, 1);

  // Commas inside brackets and quotes stay in their option.
  o = read_options("$PARAMETERS,CSV_ENTITIES=(T1, GL(1,2), 'A,B'),GFF_ENTITIES='NODES(T,C), CONDUCTORS',"
                   "CSV_OUTPUT=MULTIPLE,TMD_ENTITIES='NODES'");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.csv_output, 1);
  // The bracketed list keeps its outer brackets and inner quotes and loses the blanks after its
  // commas. The quoted GFF list below loses its quotes but keeps the blank before CONDUCTORS.
  EXPECT_EQ(trim_right(o.csv), "(T1,GL(1,2),'A,B')");
  EXPECT_EQ(o.gff_output, 1);
  EXPECT_EQ(trim_right(o.gff), "NODES(T,C), CONDUCTORS");
  // Two options work together here: CSV_ENTITIES turns the output on and supplies the list, while
  // CSV_OUTPUT=MULTIPLE sets this separate flag.
  EXPECT_EQ(o.csv_multiple, 1);
  EXPECT_EQ(o.tmd_output, 1);
  EXPECT_EQ(trim_right(o.tmd), "NODES");

  // The last of a repeated option wins; empty quotes give a blank list.
  o = read_options("$PARAMETERS,OUTPUT=MULTIPLE,OUTPUT=SINGLE,GFF_ENTITIES=''");
  EXPECT_EQ(o.printed_multiple, 0);
  // An empty list still counts as a request: the flag is 1 although the text is blank.
  EXPECT_EQ(o.gff_output, 1);
  EXPECT_EQ(trim_right(o.gff), "");
  EXPECT_EQ(unit_captured(kStdoutUnit), "");
}

TEST_F(ParameterOptions, EveryFaultyOptionIsReportedAndTheLastCodeKept) {
  struct Case {
    const char* line;
    std::vector<std::string> refs;
    std::int32_t status;
  };
  // The status equals the code of the last reference in each row. In the first row OUTPUTX is
  // taken as a faulty OUTPUT (2), then the trailing comma leaves an empty option (7), so 7 is
  // kept. OUTPUT_FROM=X gives 1 rather than 2, so the longer name is told apart from OUTPUT.
  // Lower-case check is unknown, and a keyword run together with an option is not accepted as the
  // keyword.
  const Case cases[] = {
      {"$PARAMETERS,OUTPUTX=SINGLE,", {"(PAROPT,   2)", "(PAROPT,   7)"}, 7},
      {"$PARAMETERS,OUTPUT_FROM=X,CHECK,CSV_OUTPUT=BOTH", {"(PAROPT,   1)", "(PAROPT,   4)"}, 4},
      {"$PARAMETERS,GFF_ENTITIES=NODES", {"(PAROPT,   3)"}, 3},
      {"$PARAMETERS,CSV_ENTITIES=T1", {"(PAROPT,   5)"}, 5},
      {"$PARAMETERS,TMD_ENTITIES=(NODES)", {"(PAROPT,   6)"}, 6},
      {"$PARAMETERS,check", {"(PAROPT,   7)"}, 7},
      {"$PARAMETERS,,PARMONLY", {"(PAROPT,   7)"}, 7},
      {"!FINAL", {"(PAROPT,   8)"}, 8},
      {"$PARAMETERSCHECK", {"(PAROPT,   8)"}, 8},
  };
  for (const Case& c : cases) {
    // The capture is started again for each case, because refs lists just that case's messages.
    unit_capture(kStdoutUnit);
    const Options o = read_options(c.line);
    EXPECT_EQ(o.status, c.status) << c.line;
    EXPECT_EQ(references(unit_captured(kStdoutUnit)), c.refs) << c.line;
  }
  // The options around a faulty one keep their effect.
  unit_capture(kStdoutUnit);
  // The faulty option stands between two good ones, so this shows that reading goes on after an
  // error and that a later good option does not clear the status.
  const Options o = read_options("$PARAMETERS,PARMONLY,OUTPUT=BOTH,CHECK");
  EXPECT_EQ(o.parmonly, 1);
  EXPECT_EQ(o.check, 1);
  EXPECT_EQ(o.status, 2);
}

TEST_F(ParameterOptions, MessagesNameTheFaultyOption) {
  read_options("$PARAMETERS,OUTPUT=BOTH");
  read_options("$PARAMETERS,WRONG=1");
  read_options("$PARAMETERS,TMD_ENTITIES=NODES");
  // The three calls above write into the one capture begun in SetUp, so this text holds all their
  // messages and each check searches the whole of it.
  const std::string out = unit_captured(kStdoutUnit);
  EXPECT_TRUE(testing::message_shown(out, "$PARAMETERS record: Unrecognised OUTPUT option value@"
                                          "Should be either SINGLE or MULTIPLE (without quotes)"));
  EXPECT_TRUE(testing::message_shown(out, "$PARAMETERS record: Unrecognised option@WRONG=1"));
  EXPECT_TRUE(testing::message_shown(out, "Invalid TMD_ENTITIES format@Parsing parameter-case options@Input is:"));
  EXPECT_TRUE(testing::message_shown(out, "TMD_ENTITIES=NODES"));
  EXPECT_TRUE(testing::message_shown(out, "Correct format is:"));
  EXPECT_TRUE(testing::message_shown(out, "TMD_ENTITIES = '...'@$PARAMETERS line in parameter-case file"));
}

TEST_F(ParameterOptions, QuotedTextsLoseTheirQuotesOthersAreRefused) {
  struct Case {
    const char* text;
    const char* result;
    std::int32_t status;
  };
  // A lone quote is refused because opening and closing quotes must be two characters, whereas two
  // quotes give an empty text. Doubled quotes inside the text stay doubled.
  const Case cases[] = {
      {"'Cold case'", "Cold case", 0},
      {"''", "", 0},
      {"'it''s'", "it''s", 0},
      {"'A title longer than twenty-four'", "A title longer than twent", 0},
      {"'", "UNCHANGED", 1},
      {"", "UNCHANGED", 1},
      {"Hot", "UNCHANGED", 1},
  };
  for (const Case& c : cases) {
    unit_capture(kStdoutUnit);
    // The starting text and the status of -1 make it visible that a refused input sets the status
    // but leaves the result as it was.
    Text<24> result = "UNCHANGED";
    std::int32_t status = -1;
    PARZVL(c.text, result, status);
    EXPECT_EQ(status, c.status) << c.text;
    // Expected texts are cut to the 24 characters the result can hold: the long title is listed
    // with 25 and compared as "A title longer than twen".
    EXPECT_EQ(result.trimmed(), std::string(c.result).substr(0, 24)) << c.text;
    const auto boxes = testing::boxes_in(unit_captured(kStdoutUnit));
    if (c.status == 0) {
      EXPECT_TRUE(boxes.empty()) << c.text;
    } else {
      // This has to stop the test on failure, since the next lines read boxes[0].
      ASSERT_EQ(boxes.size(), 1u) << c.text;
      EXPECT_EQ(boxes[0].reference, "(PARZVL,   1)");
      EXPECT_TRUE(boxes[0].shows("String is not delimited with single quotes>>" + std::string(c.text) + "<<"))
          << boxes[0].text();
    }
  }
}

}  // namespace
}  // namespace tna
