// Parameter-case outputs: the value cells of the CSV file, the case file base
// names, and whole runs of the heat-pipe model writing the CSV file (one for
// all cases or one per case) and the printed-output files of the cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "params/case_outputs.h"
#include "params/param_driver.h"
#include "platform/clock.h"
#include "platform/edit.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/acd_writer.h"
#include "support/mdb_models.h"
#include "support/message_boxes.h"
#include "support/model_builder.h"
#include "support/run_state.h"
#include "case_runs.h"
#include "thermal/steady_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;

constexpr int kCsv = 11;

class CsvCells : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_capture(kStdoutUnit);
    unit_capture(kCsv);
  }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(CsvCells, CellsFollowTheirEditDescriptorsAndShowTheUndefinedMarker) {
  struct Case {
    const char* name;
    std::function<void(std::int32_t&)> write;
    std::string cell;
  };
  const std::vector<Case> cases = {
      {"1e100", [](std::int32_t& s) { PRCCCR(1.0e100, kCsv, s); }, ", 1.000000+100"},
      {"-2.5e-120", [](std::int32_t& s) { PRCCCR(-2.5e-120, kCsv, s); }, ",-2.500000-120"},
      {"293.15", [](std::int32_t& s) { PRCCCR(293.15, kCsv, s); }, ", 2.931500E+02"},
      {"undefined real", [](std::int32_t& s) { PRCCCR(undefined_real(), kCsv, s); }, ",U"},
      {"integer 0", [](std::int32_t& s) { PRCCCI(0, kCsv, s); }, ",         0"},
      {"integer -42", [](std::int32_t& s) { PRCCCI(-42, kCsv, s); }, ",       -42"},
      {"undefined integer", [](std::int32_t& s) { PRCCCI(kUndefined, kCsv, s); }, ",U"},
      {"trailing blanks", [](std::int32_t& s) { PRCCCZ("AB CD   ", kCsv, s); }, ",\"AB CD\""},
      {"empty text", [](std::int32_t& s) { PRCCCZ("", kCsv, s); }, ",\"\""},
      {"long text", [](std::int32_t& s) { PRCCCZ(std::string(300, 'x'), kCsv, s); },
       ",\"" + std::string(253, 'x') + "\""},
  };
  for (const Case& c : cases) {
    unit_capture(kCsv);
    std::int32_t status = 7;  // written only on failure
    c.write(status);
    EXPECT_EQ(unit_captured(kCsv), c.cell) << c.name;
    EXPECT_EQ(status, 7) << c.name;
  }
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty());
}

TEST_F(CsvCells, AFailedWriteIsReportedUnderTheWritersName) {
  unit_release_capture(kCsv);
  std::int32_t status = 0;
  PRCCCZ("text", kCsv, status);
  EXPECT_EQ(status, 1);
  testing::expect_one_box(unit_captured(kStdoutUnit),
                          "Error writing to csv file@I/O error code" + edit_I(kIoNotOpen, 10) +
                              " returned. Possible causes are network error, disc full, or record being written is "
                              "too long.",
                          "FAILURE", "(PRCCCZ,   1)");
}

// Items are split at commas outside quotes and brackets and written by the
// writer of their form: an entity name with ":" and a reference, or with
// digits, is a node item; other names are constants.
TEST(CsvItems, AreSplitAndWrittenByTheWriterOfTheirForm) {
  unit_capture(kStdoutUnit);
  unit_capture(kCsv);
  testing::ModelBuilder model;
  model.submodel("MAIN", 0).thermal_nodes(1, 2);
  model.submodel("SUB1", 1).thermal_nodes(5, 5);
  model.dynamic_core(100).build();
  FLAGS.NumCCLocalInt = 2;
  LOCI.allocate(4);
  LOCI(3) = 1;
  for (std::int32_t i = 1; i <= 3; ++i) gar_thermalnodetemps(i) = i;
  JOBINF.JobName = "PIPE";
  JOBINF.JobDate = "03 May 2026";
  JOBINF.JobTime = "09:05:07";
  GLOC.PARNAM = "X";
  GLOR.TIMEN = -0.5;
  const std::string list = "(T1,,T:SUB1:5,SUB1:NODES,TIMEN,T:'#1,2')";
  std::int32_t status = -1;
  PARHDC(list, 1, kCsv, status);
  EXPECT_EQ(status, 0);
  PARCSV(list, 3, 1, kCsv, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(unit_captured(kCsv),
            "VARNOK 2018 sp1;  MODEL PIPE;  TIME 03 May 2026  09:05:07\n\n"
            "Parameter case number,Parameter case name,Time,T1,T:SUB1:5,SUB1:NODES,TIMEN,T1,T2\n"
            "3,X,-5.0000E-01, 1.000000E+00, 3.000000E+00,         1,-5.000000E-01, 1.000000E+00, 2.000000E+00\n");
  EXPECT_TRUE(testing::boxes_in(unit_captured(kStdoutUnit)).empty()) << unit_captured(kStdoutUnit);

  // A title with a comma or a double quote stays one field of its row.
  for (const auto& [title, field] : {std::pair<std::string, std::string>{"Cold, dry", "\"Cold, dry\""},
                                     {"5\" pipe", "\"5\"\" pipe\""}}) {
    unit_capture(kCsv);
    GLOC.PARNAM = title;
    PARCSV("(T1)", 4, 1, kCsv, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(unit_captured(kCsv), "4," + field + ",-5.0000E-01, 1.000000E+00\n");
  }

  // An undefined TIMEN shows as every undefined cell does.
  unit_capture(kCsv);
  GLOC.PARNAM = "X";
  GLOR.TIMEN = undefined_real();
  PARCSV("(T1)", 5, 1, kCsv, status);
  EXPECT_EQ(unit_captured(kCsv), "5,X,U, 1.000000E+00\n");

  // A list not in brackets: the title lines only, or no row at all.
  unit_capture(kCsv);
  PARHDC("T1,T2", 1, kCsv, status);
  EXPECT_EQ(status, 1);
  PARCSV("(T1", 1, 1, kCsv, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(unit_captured(kCsv), "VARNOK 2018 sp1;  MODEL PIPE;  TIME 03 May 2026  09:05:07\n\n");
  std::vector<std::string> refs;
  for (const auto& b : testing::boxes_in(unit_captured(kStdoutUnit))) refs.push_back(b.reference);
  EXPECT_EQ(refs, (std::vector<std::string>{"(PARHDC,   1)", "(PARCSV,   1)"}));
  testing::reset_run_state();
}

TEST(CaseFileBaseName, IsTheModelNameCaseNumberAndTitleWithUnsafeCharactersReplaced) {
  struct Case {
    const char* model;
    std::int32_t number;
    std::string title;
    const char* base;
  };
  const std::vector<Case> cases = {
      {"HEATPIPE", 0, "ORIGINAL", "HEATPIPE_PAR0000_ORIGINAL"},
      {"HEATPIPE", 3, "", "HEATPIPE_PAR0003"},
      {"HEATPIPE", 12, "Cold case", "HEATPIPE_PAR0012_Cold-case"},
      {"PIPE", 1, "x", "PIPE_PAR0001_x"},
      {"LONGMODELNAME", 9999, "a/b\\c", "LONGMODE_PAR9999_a-b-c"},
      {"HEATPIPE", 5, std::string("t\tab\0c\x7f/..", 10), "HEATPIPE_PAR0005_t-ab-c--.."},
      {"HEATPIPE", 7, "twenty four characters!!", "HEATPIPE_PAR0007_twenty-four-characters!!"},
  };
  for (const Case& c : cases) {
    Text<50> base("junk");
    std::int32_t status = -1;
    PARFIL(0, c.model, 0, c.number, 0, "", base, padded(c.title, 24), 0, kStdoutUnit, kCsv, status);
    EXPECT_EQ(status, 0) << c.base;
    EXPECT_EQ(base.str(), padded(c.base, 50));
  }
}

// Whole runs of the heat-pipe model (node 1 with QI 60 joined by GL 2 to a
// boundary at 20) with a real user constant UNDEF held undefined, NLOOP 100
// and TIMEN 0: EXECUTION solves the steady state, OUTPUTS writes the case
// outputs.
class CaseOutputRuns : public testing::CaseRuns {
 protected:
  void SetUp() override {
    auto model = testing::bundled_model("heatpipe");
    ASSERT_TRUE(model);
    model->main.real_constants.push_back({"UNDEF", undefined_real()});
    model->main.control_constants["NLOOP"] = 100;
    model->main.control_constants["TIMEN"] = 0;
    prepare(*model);
  }
};

const std::string kTitle = "VARNOK 2018 sp1;  MODEL HEATPIPE;  TIME 01 September 2026  14:05:33\n\n";

TEST_F(CaseOutputRuns, OneCsvFileHoldsARowOfEveryCase) {
  par_file("$PARAMETERS, CSV_ENTITIES=(T1,QI1,NLOOP,SOLVER,UNDEF)\n!FINAL = 'Cold case'\nCHANGE QI1 = 30\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"),
            kTitle +
                "Parameter case number,Parameter case name,Time,T1,QI1,NLOOP,SOLVER,UNDEF\n"
                "0,ORIGINAL, 0.0000E+00, 5.000000E+01, 6.000000E+01,       100,\"SSTH\",U\n"
                "1,Cold case, 0.0000E+00, 3.500000E+01, 3.000000E+01,       100,\"SSTH\",U\n")
      << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0000_ORIGINAL.out"));
}

TEST_F(CaseOutputRuns, RowsFollowTheBlockTheOptionNamesAndCarryTheirTime) {
  par_file("$PARAMETERS, OUTPUT_FROM=VARIABLES2, CSV_ENTITIES=(TIMEN)\n!FINAL = 'T'\n");
  testing::test_blocks().execution = [] {
    GLOR.TIMEN = 7200.0;
    SOLVFM();
  };
  ASSERT_EQ(run(), 0) << printed;
  const auto lines = testing::lines_of(testing::read_file("HEATPIPE_PAR.csv"));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[2], "Parameter case number,Parameter case name,Time,TIMEN");
  for (std::size_t i = 3; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], (i == 3 ? "0,ORIGINAL" : lines[i].substr(0, lines[i].find(", "))) + ", 7.2000E+03, 7.200000E+03");
  }
  EXPECT_EQ(lines.back(), "1,T, 7.2000E+03, 7.200000E+03");
}

TEST_F(CaseOutputRuns, EveryCaseHasItsOwnFilesWithItsOwnTitleAndBanner) {
  par_file("$PARAMETERS, OUTPUT=MULTIPLE, CSV_OUTPUT=MULTIPLE, CSV_ENTITIES=(T1)\n"
           "!FINAL = 'Cold case'\n!FINAL\n!FINAL = 'a/b\\c'\n");
  ASSERT_EQ(run(), 0) << printed;
  const std::vector<std::string> bases = {"HEATPIPE_PAR0000_ORIGINAL", "HEATPIPE_PAR0001_Cold-case",
                                          "HEATPIPE_PAR0002", "HEATPIPE_PAR0003_a-b-c"};
  const std::vector<std::string> titles = {"ORIGINAL", "Cold case", "", "a/b\\c"};
  for (std::size_t k = 0; k < bases.size(); ++k) {
    const std::string csv = testing::read_file(bases[k] + ".csv");
    EXPECT_EQ(csv, kTitle + "Parameter case number,Parameter case name,Time,T1\n" + std::to_string(k) + "," +
                       titles[k] + ", 0.0000E+00, 5.000000E+01\n")
        << bases[k];
    const std::string out = testing::read_file(bases[k] + ".out");
    if (k > 0) {
      EXPECT_NE(out.find(" # Parameter Case No.: " + edit_I(static_cast<std::int64_t>(k), 5)), std::string::npos)
          << bases[k];
      EXPECT_NE(out.find(" # Title: " + padded(titles[k], 24) + "      #\n"), std::string::npos) << bases[k];
    }
  }
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR.csv"));
  EXPECT_EQ(printed.find("Parameter Case No."), std::string::npos);
}

TEST_F(CaseOutputRuns, WithoutTheBaseCaseTheSingleCsvFileIsOpenedAtTheFirstCase) {
  par_file("$PARAMETERS, PARMONLY, CSV_ENTITIES=(QI1)\n!FINAL = 'A'\n!FINAL = 'B'\nCHANGE QI1 = 30\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"),
            kTitle + "Parameter case number,Parameter case name,Time,QI1\n1,A, 0.0000E+00, 6.000000E+01\n"
                     "2,B, 0.0000E+00, 3.000000E+01\n");
}

TEST_F(CaseOutputRuns, AnItemThatEveryRowWouldRefuseIsRefusedAtItsHeading) {
  // A status letter has no values: rather than a FAILURE at every row, the
  // header refuses it and the run of cases stops before anything is solved.
  par_file("$PARAMETERS, CSV_ENTITIES=(T1,D1,QI1)\n!FINAL\n");
  int solved = 0;
  testing::test_blocks().execution = [&] { ++solved; };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(solved, 0);
  EXPECT_EQ(references(), (std::vector<std::string>{"(PRHNOD,   2)", "(PARHDC,   3)"}));
  EXPECT_TRUE(testing::boxes_in(printed)[0].shows("Invalid or unrecognised entity type@D"));
  EXPECT_TRUE(testing::boxes_in(printed)[1].shows("Error processing CSV_ENTITIES at @D1"));
}

TEST_F(CaseOutputRuns, AnItemWithoutHeadingStopsTheRunBeforeTheCaseIsSolved) {
  par_file("$PARAMETERS, CSV_ENTITIES=(T1,ENBNDM)\n");
  int solved = 0;
  testing::test_blocks().execution = [&] { ++solved; };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(solved, 0);
  EXPECT_EQ(references(), (std::vector<std::string>{"(PRHCST,   4)", "(PARHDC,   3)"}));
  EXPECT_TRUE(testing::boxes_in(printed)[0].shows("Unrecognised entity reference@ENBNDM"));
  EXPECT_TRUE(testing::boxes_in(printed)[1].shows("Error processing CSV_ENTITIES at @ENBNDM"));
  EXPECT_NE(printed.find("\n\n *** PROGRAM FAILS IN READING PARAMETERS FILE ***\n\n"), std::string::npos);
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"), kTitle + "Parameter case number,Parameter case name,Time,T1\n");
}

TEST_F(CaseOutputRuns, ACaseFileThatCannotBeOpenedStopsTheRunBeforeTheCase) {
  par_file("$PARAMETERS, CSV_OUTPUT=MULTIPLE, CSV_ENTITIES=(T1)\n!FINAL = 'X'\n");
  fs::create_directory("HEATPIPE_PAR0001_X.csv");
  int solved = 0;
  testing::test_blocks().execution = [&] { ++solved; };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(solved, 1);  // the base case only
  EXPECT_EQ(references(), (std::vector<std::string>{"(SOPSQ,   1)"}));
  EXPECT_NE(printed.find("\n\n *** PROGRAM FAILS IN READING PARAMETERS FILE ***\n\n"), std::string::npos);
}

TEST_F(CaseOutputRuns, ARowThatCannotBeStartedEndsTheRun) {
  par_file("$PARAMETERS, CSV_ENTITIES=(T1)\n");
  testing::test_blocks().execution = [] {
    unit_close(kCsv);
    SOLVFM();
  };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(references(), (std::vector<std::string>{"(PARCSV,   2)"}));
}

// The panels model (panels 1 and 3 labelled "panel 1" and "panel 3", box 4,
// sink 2; SEL holds "#1,3") with TIMEN 0. A case renames the label of node 1
// and puts "#4" into SEL: the references then select other nodes. The one CSV
// file of all cases keeps the columns of its header, each value under its
// heading; a case's own file is headed from the case's own state, after its
// statements, and an !INITIAL case's from the state its restore gives back.
class CsvColumnsOfARun : public testing::CaseRuns {
 protected:
  void SetUp() override {
    model = *testing::bundled_model("panels");
    model.main.control_constants["TIMEN"] = 0;
  }
  testing::MdbModel model;
};

TEST_F(CsvColumnsOfARun, FollowTheSelectionOfTheStateEachFileIsHeadedFrom) {
  const std::string head = "Parameter case number,Parameter case name,Time,";
  const std::string header = head + "C1,C3,T1,T3,T4,\"GL(1,2)\",\"GL(3,2)\"\n";
  const std::string row0 = "0,ORIGINAL, 0.0000E+00, 1.000000E+01, 3.000000E+01, 3.000000E+01, 2.000000E+01,"
                           " 2.400000E+01, 1.000000E+00, 3.000000E+00\n";
  const std::string row1 = "1,Moved, 0.0000E+00, 1.000000E+01, 3.300000E+01, 4.000000E+01, 2.000000E+01,"
                           " 2.400000E+01, 1.000000E+00, 3.000000E+00\n";
  const std::string row2 = "2,Back, 0.0000E+00, 1.000000E+01, 3.000000E+01, 3.000000E+01, 2.000000E+01,"
                           " 2.400000E+01, 1.000000E+00, 3.000000E+00\n";
  for (const char* mode : {"SINGLE", "MULTIPLE"}) {
    SCOPED_TRACE(mode);
    prepare(model);
    par_file(std::string("$PARAMETERS, CSV_OUTPUT=") + mode +
             ", CSV_ENTITIES=(C:'panel',T:SEL,T4,GL('panel',2))\n"
             "!FINAL = 'Moved'\nCHANGE L1 = 'moved'\nCHANGE SEL = '#4'\nCHANGE C3 = 33\nCHANGE QI1 = 20\n"
             "!INITIAL = 'Back'\n");
    ASSERT_EQ(run(), 0) << printed;
    EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
    if (std::string(mode) == "SINGLE") {
      EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"), kTitle + header + row0 + row1 + row2);
    } else {
      EXPECT_EQ(testing::read_file("HEATPIPE_PAR0000_ORIGINAL.csv"), kTitle + header + row0);
      EXPECT_EQ(testing::read_file("HEATPIPE_PAR0001_Moved.csv"),
                kTitle + head + "C3,T4,T4,\"GL(3,2)\"\n" +
                    "1,Moved, 0.0000E+00, 3.300000E+01, 2.400000E+01, 2.400000E+01, 3.000000E+00\n");
      EXPECT_EQ(testing::read_file("HEATPIPE_PAR0002_Back.csv"), kTitle + header + row2);
    }
    TearDown();
  }
}

// A selection that a case's statements make unreadable (a range running
// backwards) cannot head the case's own file: the run of cases stops before
// the case is solved.
TEST_F(CsvColumnsOfARun, ACaseFileThatCannotBeHeadedStopsTheRunBeforeTheCase) {
  prepare(model);
  par_file("$PARAMETERS, CSV_OUTPUT=MULTIPLE, CSV_ENTITIES=(T4,T:SEL)\n!FINAL = 'Bad'\nCHANGE SEL = '#3-1'\n");
  int solved = 0;
  testing::test_blocks().execution = [&] { ++solved; };
  EXPECT_EQ(run(), 1);
  EXPECT_EQ(solved, 1);  // the base case only
  EXPECT_EQ(references(), (std::vector<std::string>{"(LNDSZL,   2)", "(PARHDC,   3)"})) << printed;
  EXPECT_NE(printed.find("\n\n *** PROGRAM FAILS IN READING PARAMETERS FILE ***\n\n"), std::string::npos);
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR0001_Bad.csv"),
            kTitle + "Parameter case number,Parameter case name,Time,T4\n");
}

// A user's constants in the order of the model description, not of their
// names: statements and CSV items reach every one of them by name.
using UnsortedConstantRuns = testing::CaseRuns;

TEST_F(UnsortedConstantRuns, ConstantsDescribedInAnyOrderAreFoundByName) {
  auto model = testing::bundled_model("heatpipe");
  ASSERT_TRUE(model);
  model->main.real_constants = {{"QBASE", 1.0}, {"PSTEP", 2.0}};
  model->main.int_constants = {{"NB", 3}, {"NA", 4}};
  model->main.char_constants = {{"TAG", "X"}, {"LABEL", "Y"}};
  model->main.control_constants["NLOOP"] = 100;
  model->main.control_constants["TIMEN"] = 0;
  prepare(*model);
  par_file("$PARAMETERS, CSV_ENTITIES=(QBASE,PSTEP,NB,NA,TAG,LABEL)\n!FINAL = 'C'\n"
           "CHANGE PSTEP = 5\nCHANGE QBASE = 6\nCHANGE NA = 7\nCHANGE TAG = 'Z'\n");
  ASSERT_EQ(run(), 0) << printed;
  EXPECT_EQ(testing::read_file("HEATPIPE_PAR.csv"),
            kTitle +
                "Parameter case number,Parameter case name,Time,QBASE,PSTEP,NB,NA,TAG,LABEL\n"
                "0,ORIGINAL, 0.0000E+00, 1.000000E+00, 2.000000E+00,         3,         4,\"X\",\"Y\"\n"
                "1,C, 0.0000E+00, 6.000000E+00, 5.000000E+00,         3,         7,\"Z\",\"Y\"\n")
      << printed;
  EXPECT_TRUE(testing::boxes_in(printed).empty()) << printed;
}

}  // namespace
}  // namespace tna
