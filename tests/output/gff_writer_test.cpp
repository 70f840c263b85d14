/*
 * Runs whole output points through PARGFF and compares the files it leaves, then tests the parts
 * behind them: block selection by GZBLKS, the header from GHEADB and the submodel paths from
 * MODNAM. The fixture starts from the HEATPIPE model with no GFF file begun, and a test moves on
 * by changing the time, case number, base name, format or entity list before it calls output
 * again. PARGFF remembers its current file between calls, so the order of the outputs decides
 * whether a record is appended or a new file begins.
 */
#include "output/gff_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output/gff_fixture.h"
#include "output/gff_header.h"
#include "params/param_driver.h"
#include "platform/units.h"
#include "run/startup.h"
#include "store/model_sizes.h"
#include "support/message_boxes.h"
#include "support/run_state.h"

namespace tna {
namespace {

namespace fs = std::filesystem;
using testing::kGffUnit;

// The expected file has 78 header lines, then 6 data lines: two nodes, one conductor and three
// constants. The tests below index into it on that basis.
std::vector<std::string> golden() {
  return testing::lines_of(testing::read_file(std::string(TNA_TEST_DATA) + "/gff_heatpipe_original.gff"));
}

class GffWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_run_state();
    // Must follow the reset, as it fills the global arrays and also sets the GFF file state back
    // to its start.
    testing::build_heatpipe();
    // The base case as the parameter-case driver leaves it.
    PARNUM.GffOutput = 1;
    PARNUM.CaseNumber = 0;
    PARCHR.CaseBaseName = "HEATPIPE_PAR0000_ORIGINAL";
    PARCHR.GffEntities = "";
  }
  void TearDown() override { testing::reset_run_state(); }

  // One output point of the running case.
  void output() { PARGFF(PARCHR.GffEntities, PARCHR.CaseBaseName, PARNUM.CaseNumber, kGffUnit); }
  std::vector<std::string> file(const std::string& name) { return testing::lines_of(testing::read_file(name)); }

  // As a member it outlives TearDown, so the run state is reset before the directory object is
  // destroyed.
  testing::ScratchDir dir_{"gff_writer"};
};

TEST_F(GffWriter, BaseCaseFileEqualsTheHandWrittenFileAsSoonAsItsRecordIsWritten) {
  output();
  // Read while the file is still open: every time record is flushed.
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF"), golden());
  // The integer work space borrowed for the output has been given back.
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
}

TEST_F(GffWriter, AKillFileEndingTheRunLeavesTheFileWhole) {
  output();
  { std::ofstream("HEATPIPE.kill") << ""; }
  // The inner braces above close the kill file before CHKTRM looks for it. Its name comes from the
  // model name set in build_heatpipe. The GFF file needs no closing step to be complete, since its
  // record has already been flushed.
  EXPECT_EQ(testing::exit_code_of(CHKTRM), 1);
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF"), golden());
}

TEST_F(GffWriter, FilesAreNumberedWhenTimeDoesNotIncreaseAndRestartWithEachCase) {
  output();
  GLOR.TIMEN = 10.0;
  output();  // appended, no header
  std::vector<std::string> first = file("HEATPIPE_PAR0000_ORIGINAL.GFF");
  ASSERT_EQ(first.size(), 90u);
  // The second record starts right after the 84 lines of the first output. It differs from the
  // first in the time alone: characters 2 to 8 change from 0.00000 to 10.0000, which are equally
  // long.
  EXPECT_EQ(first[84], std::string(golden()[78]).replace(2, 7, "10.0000"));
  EXPECT_EQ(first[89], "5 10.0000 1 \"CC\" \"AB CD\"");

  GLOR.TIMEN = 10.0;
  output();  // the same time: a second file with its own header
  GLOR.TIMEN = 0.0;
  output();  // an earlier time: a third file
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF2").size(), 84u);
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF3"), golden());
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF").size(), 90u);  // closed when the next began

  PARNUM.CaseNumber = 1;
  PARCHR.CaseBaseName = "HEATPIPE_PAR0001_Cold-case";
  GLOC.PARNAM = "Cold case";
  // Time 0 does not exceed that of the last output, which within one case would begin another
  // numbered file. The changed case number takes precedence and numbering starts afresh.
  GLOR.TIMEN = 0.0;
  output();  // a new case starts at .GFF again, whatever its time
  const std::vector<std::string> cold = file("HEATPIPE_PAR0001_Cold-case.GFF");
  ASSERT_EQ(cold.size(), 84u);
  EXPECT_EQ(cold[4], "Description: Parameter case    1 Cold case");
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0001_Cold-case.GFF2"));
}

TEST_F(GffWriter, EntityListSelectsBlocksAndRecordTypesAreNumberedFromOne) {
  PARCHR.GffEntities = "CONSTANTS";
  output();
  const std::vector<std::string> constants = file("HEATPIPE_PAR0000_ORIGINAL.GFF");
  // Six fixed lines, three record descriptions of seven lines, End_Header and three data lines.
  // The constants are types 3 to 5 in the full file but 1 to 3 here, because numbers go to the
  // selected records only.
  ASSERT_EQ(constants.size(), 6u + 21u + 1u + 3u);
  EXPECT_EQ(constants[6], "Record: Integer_User_Constant");
  EXPECT_EQ(constants[7], "  Comment: This is record type    1 in this file");
  EXPECT_EQ(constants[21], "  Comment: This is record type    3 in this file");
  EXPECT_EQ(constants[28], "1 0.00000 1 \"NI\" 7");
  EXPECT_EQ(constants[30], "3 0.00000 1 \"CC\" \"AB CD\"");

  // Block words are case-sensitive: nothing but the fixed header lines.
  PARNUM.CaseNumber = 1;
  PARCHR.CaseBaseName = "LOWER";
  PARCHR.GffEntities = "nodes";
  output();
  GLOR.TIMEN = 5.0;
  // The rejected word does not end the run. With no block selected, this later time appends
  // nothing, and the file stays at its seven header lines.
  output();
  const std::vector<std::string> g = golden();
  EXPECT_EQ(file("LOWER.GFF"), (std::vector<std::string>{g[0], g[1], g[2], g[3],
                                                         "Description: Parameter case    1 ORIGINAL", g[5],
                                                         "End_Header"}));
}

TEST_F(GffWriter, BlocksAreSelectedByTheirWholeNamesAndOthersAreErrors) {
  struct Case {
    std::string text;
    std::array<std::int32_t, 4> flags;
    std::int32_t ierr;
  };
  // The last three flags stand for NODES, CONDUCTORS and CONSTANTS. An empty text selects
  // everything. On an error, blocks recognised before the bad spot stay selected, so "NODES,"
  // gives error 1 with the node flag set. Names of single entities such as T or QI are no blocks.
  const Case cases[] = {
      {"", {1, 1, 1, 1}, 0},
      {"NODES(T),CONSTANTS", {0, 1, 0, 1}, 0},
      {" CONDUCTORS(GL) ,\tNODES ", {0, 1, 1, 0}, 0},
      {"CONSTANTS(NODES)", {0, 0, 0, 1}, 0},  // a list selects no block
      {"nodes", {0, 0, 0, 0}, 1},
      {"T, QI", {0, 0, 0, 0}, 1},
      {"NODESX", {0, 0, 0, 0}, 1},
      {"NODES,", {0, 1, 0, 0}, 1},
      {"NODES(T", {0, 1, 0, 0}, 1},
      {"NODES(T) CONSTANTS", {0, 1, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    // Starting values that GZBLKS does not return in these cases show that it sets all four flags
    // and ierr itself.
    std::array<std::int32_t, 4> flags{9, 9, 9, 9};
    std::int32_t ierr = 7;
    const Text<256> text(c.text);
    GZBLKS(text, 256, kGffBlockWords, flags, ierr);
    EXPECT_EQ(flags, c.flags) << c.text;
    EXPECT_EQ(ierr, c.ierr) << c.text;
  }
}

TEST_F(GffWriter, AChangedFormatTakesEffectAtTheNextOutputButZeroStaysShort) {
  output();
  GLOC.FORMAT = "1PE13.6";
  GLOR.TIMEN = 1.0;
  output();
  const std::vector<std::string> lines = file("HEATPIPE_PAR0000_ORIGINAL.GFF");
  ASSERT_EQ(lines.size(), 90u);
  EXPECT_EQ(lines[84],
            "1 1.000000E+00 1 1 1 \"HOT PLATE\" 5.000000E+01 1.000000E+03 0.0 0.0 5.500000E+01 5.000000E+00 0.0 0.0 "
            "0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0");
  GLOR.TIMEN = 0.0;
  output();
  // The short form of zero applies to values, not to the time, which follows the real format in
  // full even at 0.
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF2")[78].substr(0, 17), "1 0.000000E+00 1 ");
}

TEST_F(GffWriter, WorkSpaceIsCheckedAgainstTheFreeIntegerCore) {
  // Need: 2 thermal nodes + 1 for the missing fluid nodes.
  FLAGS.LenDynamicCore = 100;
  // The need is 3 words: 98 + 3 = 101 exceeds the core length of 100, while 97 + 3 = 100 below
  // just fits.
  FLAGS.NextFreeIntegerCore = 100 - 2;  // one word short
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([&] { output(); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  testing::expect_one_box(printed, "Insufficient space to generate parameter case GFF file", "FATAL ERROR",
                          "(PARGFF,   1)");
  // The space check comes before the file is opened. The failed attempt uses up no file number
  // either, as the next output still goes to .GFF.
  EXPECT_FALSE(fs::exists("HEATPIPE_PAR0000_ORIGINAL.GFF"));

  FLAGS.NextFreeIntegerCore = 100 - 3;  // just enough
  output();
  EXPECT_EQ(file("HEATPIPE_PAR0000_ORIGINAL.GFF"), golden());
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 97);
}

TEST_F(GffWriter, AFileThatCannotBeOpenedEndsTheRun) {
  PARCHR.CaseBaseName = "no_such_folder/HEATPIPE";
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([&] { output(); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  const auto boxes = testing::boxes_with(printed, "Cannot open GFF file no_such_folder/HEATPIPE.GFF");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].reference, "(PARGFF,   2)");
}

TEST_F(GffWriter, AModelWithFluidNodesNumbersItsRecordTypesInFileOrder) {
  testing::reset_run_state();
  testing::build_sample_model();
  // SetUp has built HEATPIPE, so the state is reset and the sample model takes its place. Its
  // conductor and link values are given their size here, before the output needs them.
  for (auto* a : {&gar_linearconds, &gar_radiativeconds, &gar_fluidicconds}) a->allocate(10);
  for (auto* a : {&gar_linearcondacts, &gar_radiativecondacts, &gar_fluidiccondacts}) a->allocate(10);
  gar_massflowlinkfittinglosses.allocate(2);
  gar_massflowlinkflowrates.allocate(2);
  gar_massflowlinkstatuses.allocate(2);
  FLAGS.LenDynamicCore = 100;
  FLAGS.NextFreeIntegerCore = 1;
  gar_dynamiccoreint.allocate(100);
  GLOC.FORMAT = "*";
  PARCHR.CaseBaseName = "SAMPLE";
  PARCHR.GffEntities = "NODES,CONDUCTORS";
  output();
  std::vector<std::string> records;
  std::string digits;
  for (const std::string& line : file("SAMPLE.GFF")) {
    if (line.rfind("Record: ", 0) == 0) records.push_back(line.substr(8));
    // Header lines start with a letter or a blank, so a leading digit marks a data line. A digit
    // is added when it differs from the previous one; types that were mixed would give something
    // like 12123 instead of 1234.
    if (!line.empty() && line[0] >= '1' && line[0] <= '9' && (digits.empty() || digits.back() != line[0])) {
      digits += line[0];
    }
  }
  EXPECT_EQ(records, (std::vector<std::string>{"Thermal_Node", "Thermal_Conductor", "Fluid_Node", "Fluid_Conductor"}));
  EXPECT_EQ(digits, "1234");  // every data line under its type's number, the types in order
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
}

// Models in depth-first order: name and nesting level.
void build_models(const std::vector<std::pair<std::string, std::int32_t>>& models) {
  // Clears the previous models first, so a test can call this more than once. The list must not be
  // empty, because its first entry also names the job.
  testing::reset_run_state();
  testing::ModelBuilder b;
  for (const auto& [name, level] : models) b.submodel(name, level);
  b.dynamic_core(10);
  b.build();
  JOBINF.JobName = models.front().first;
}

TEST_F(GffWriter, ModelMapsHoldTheSubmodelPaths) {
  // RADIATOR goes from level 3 back to level 1, so its path must drop PANEL, CARD and CHIP and
  // continue from SAT.
  build_models({{"SAT", 0}, {"PANEL", 1}, {"CARD", 2}, {"CHIP", 3}, {"RADIATOR", 1}, {"ABCDEFGHIJKLMNOPQRSTUVWX", 2}});
  const std::vector<std::string> paths = MODNAM(200, 100);
  ASSERT_EQ(paths.size(), 6u);
  const std::string expected[] = {"SAT", "SAT:PANEL", "SAT:PANEL:CARD", "SAT:PANEL:CARD:CHIP", "SAT:RADIATOR",
                                  "SAT:RADIATOR:ABCDEFGHIJKLMNOPQRSTUVWX"};
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(paths[i], padded(expected[i], 200));

  const std::vector<std::string> header =
      testing::gff_lines([] { GHEADB(kGffUnit, "", GffBlockFlags{0, 1, 0, 0}); });
  ASSERT_GT(header.size(), 16u);
  EXPECT_EQ(header[4], "Format: ASCII");  // no case description line for a blank text
  EXPECT_EQ(header[8], "  Attribute: Model_Name  INTEGER");
  EXPECT_EQ(header[9], "        Map:  1  \"SAT\"");
  EXPECT_EQ(header[14], "        Map:  6  \"SAT:RADIATOR:ABCDEFGHIJKLMNOPQRSTUVWX\"");  // a full name is taken whole
}

TEST_F(GffWriter, AHundredModelsAreMappedAndOneMoreEndsTheRun) {
  std::vector<std::pair<std::string, std::int32_t>> models{{"MAIN", 0}};
  for (int i = 2; i <= 100; ++i) models.emplace_back("S" + std::to_string(i), 1);
  build_models(models);
  const std::vector<std::string> header =
      testing::gff_lines([] { GHEADB(kGffUnit, "", GffBlockFlags{0, 1, 0, 0}); });
  // Map lines start at index 9, so model 100 is at 108. Its number does not fit the two-character
  // field and is printed as asterisks, as Fortran does, without ending the run.
  EXPECT_EQ(header[9 + 99], "        Map: **  \"MAIN:S100\"");

  models.emplace_back("S101", 1);
  build_models(models);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([] { GHEADB(kGffUnit, "", GffBlockFlags{1, 1, 1, 1}); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  testing::expect_one_box(printed, "Too many submodels for TUVIK output routine", "FATAL ERROR", "(MODNAM,   1)");
}

TEST_F(GffWriter, ANestingThatSkipsALevelEndsTheRun) {
  // DEEP stands at level 2 with no level 1 model before it, so its path has no parent to continue
  // from.
  build_models({{"MAIN", 0}, {"DEEP", 2}});
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([] { MODNAM(200, 100); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  testing::expect_one_box(printed, "Strange model nesting in submodel : DEEP", "FATAL ERROR", "(MODNAM,   3)");
}

TEST_F(GffWriter, APathLongerThanItsFieldEndsTheRun) {
  // Nine nested names of 24 characters need 9 * 24 + 8 = 224 characters.
  std::vector<std::pair<std::string, std::int32_t>> models;
  // Eight levels would need 8 * 24 + 7 = 199 characters and still fit into 200, so the ninth is
  // the first to overflow. The message starts like that for a skipped level; the reference number
  // 4 instead of 3 tells the two apart.
  for (int level = 0; level < 9; ++level) models.emplace_back(std::string(23, 'A' + level) + "Z", level);
  build_models(models);
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([] { MODNAM(200, 100); }), 1);
  const std::string printed = unit_captured(kStdoutUnit);
  unit_release_capture(kStdoutUnit);
  const auto boxes = testing::boxes_with(printed, "Strange model nesting in submodel : ");
  ASSERT_EQ(boxes.size(), 1u) << printed;
  EXPECT_EQ(boxes[0].reference, "(MODNAM,   4)");
}

}  // namespace
}  // namespace tna
