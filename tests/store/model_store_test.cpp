/*
 * Tests the global store a run works from: the size records, the arrays allocated from them, the
 * control constant records and the small number checks used beside them. Tests that need the
 * model's arrays fill FLAGS and SPRSIZ first and then allocate, because the extents come from
 * those records. Records and arrays are globals, so the fixture resets them after each of its
 * tests. The last tests lend out parts of the two dynamic core arrays through next-free marks and
 * check what happens when space runs short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/units.h"
#include "store/control_constants.h"
#include "store/dynamic_core.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "store/real_tests.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Tests leave values in global records and arrays, and a second allocation ends the run, so
// without this reset the next test that allocates would fail.
class ModelStore : public ::testing::Test {
 protected:
  void TearDown() override { testing::reset_run_state(); }
};

// The example model of the model program: 430 thermal nodes, 914 GL, 17795 GR.
void set_example_flags() {
  const std::int32_t flags[41] = {430, 914, 0, 17795, 0, 1, 0, 0, 0, 0, 2, 0, 49, 25, 16, 1, 92, 66, 6, 0, 0,
                                  0,   0,   77438, 2, 1, 133, 1024729, 1, 0, 0, 0, 0, 0, 22, 1, 0, 0, 35590, 0, 0};
  // Words are numbered from 1 and the table from 0, so word 28, the dynamic core length, is
  // flags[27] = 1024729.
  for (int i = 1; i <= 41; ++i) FLAGS.word(i) = flags[i - 1];
  const std::int32_t sprsiz[5] = {1, 3, 0, 0, 0};
  for (int i = 1; i <= 5; ++i) SPRSIZ.word(i) = sprsiz[i - 1];
}

void allocate_from_flags() { gar_allocate(gar_sizes_from_model_sizes()); }

TEST_F(ModelStore, ExampleSizesGiveTheStatedExtents) {
  set_example_flags();
  EXPECT_EQ(gfl_getlenpcsthermal(), 74836);
  allocate_from_flags();
  EXPECT_EQ(gar_pcsthermal.size(), 74836);
  EXPECT_EQ(gar_pcsptrsthermal.extent1(), 6);
  EXPECT_EQ(gar_pcsptrsthermal.extent2(), 430);
  EXPECT_EQ(gar_modeldirectory.extent1(), 18);
  EXPECT_EQ(gar_modeldirectory.extent2(), 2);
  EXPECT_EQ(gar_dynamiccorereal.size(), 1024729);
  EXPECT_EQ(gar_dynamiccoreint.size(), 1024729);
  EXPECT_EQ(gar_radiativecondnodepairs.size(), 2 * 17795);
  EXPECT_EQ(gar_pcsthermalold.size(), 77438);
  EXPECT_EQ(gar_thermalnodetemps.size(), 430);
  // Kinds the model does not have are allocated empty.
  EXPECT_TRUE(gar_fluidnodetemps.allocated());
  EXPECT_EQ(gar_fluidnodetemps.size(), 0);
  EXPECT_EQ(gar_massflowlinkphasesepflags.size(), 0);
  EXPECT_EQ(gfl_getnumfluidnodes(), 0);
  EXPECT_EQ(gfl_getnumnodalentities(), 41);
  // Elements start at zero and blanks.
  EXPECT_EQ(gar_thermalnodetemps(430), 0.0);
  EXPECT_EQ(gar_thermalnodelabels(1).view(), std::string(24, ' '));
}

TEST_F(ModelStore, UserEntityValuesAreStoredEntityByEntity) {
  set_example_flags();
  // Set before the allocation, which takes its extents from the records: 2 entities * 430 thermal
  // nodes give 860 elements. The values of entity 2 follow the 430 of entity 1, hence index 431
  // below.
  SPRSIZ.NumUserRealEntities = 2;
  allocate_from_flags();
  EXPECT_EQ(gar_thermalnodeuserentityvalsreal.size(), 860);
  gar_thermalnodeuserentityvalsreal(431) = 5.0;  // entity 2 of thermal node 1
  SPRZER();
  EXPECT_EQ(gar_thermalnodeuserentityvalsreal(431), 0.0);
}

TEST_F(ModelStore, SecondAllocationEndsTheRunNamingTheFirstArray) {
  set_example_flags();
  allocate_from_flags();
  unit_capture(kStdoutUnit);
  // The repeated allocation exits with code 1, which exit_code_of turns into a value to check; the
  // capture must already be on to catch the message.
  EXPECT_EQ(testing::exit_code_of(allocate_from_flags), 1);
  EXPECT_NE(unit_captured(kStdoutUnit).find("gar_arrayinfolist"), std::string::npos);
}

TEST_F(ModelStore, ModelNameIsCutOrPaddedTo24) {
  SVMNAM("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
  EXPECT_EQ(gfl_getmodelname(), "ABCDEFGHIJKLMNOPQRSTUVWX");
  SVMNAM("SHORT");
  EXPECT_EQ(gfl_getmodelname(), "SHORT" + std::string(19, ' '));
  EXPECT_EQ(gfl_gettruncatedmodelname(), "SHORT   ");
}

TEST_F(ModelStore, ArrayCountSettersTouchOnlyTheirWord) {
  set_example_flags();
  gfl_setnumrealarrayelements(123);
  gfl_setnumintegerarrayelements(45);
  EXPECT_EQ(gfl_getnumrealarrayelements(), 123);
  EXPECT_EQ(gfl_getnumintegerarrayelements(), 45);
  EXPECT_EQ(FLAGS.word(19), 6);
  EXPECT_EQ(FLAGS.word(22), 0);
}

TEST_F(ModelStore, ControlConstantNameTableFollowsTheRecords) {
  Array1<Text<18>> names(92);
  std::int32_t status = 0;
  // The counts add up to the table size, 16 + 25 + 49 + 2 = 92. TABS, field 20 of GLOR, stands at
  // 47, so the real names begin at 28; the 49 of them end with INBNDM at 76, and 16 text names
  // fill 77 to 92.
  SCNTRL(16, 25, 49, 0, 2, 0, names, status, 18);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(names(1).view(), padded("NODES", 18));
  EXPECT_EQ(names(20).view(), "PYRO" + std::string(14, ' '));
  EXPECT_EQ(names(21).view(), "MSHORT" + std::string(12, ' '));
  EXPECT_EQ(names(27).trimmed(), "STEPCT");
  EXPECT_EQ(names(28).trimmed(), "CSGMIN");
  EXPECT_EQ(names(47).trimmed(), "TABS");
  EXPECT_EQ(names(76).trimmed(), "INBNDM");
  EXPECT_EQ(names(77).trimmed(), "OPBLOK");
  EXPECT_EQ(names(89).trimmed(), "TIMELA");
  EXPECT_EQ(names(92).trimmed(), "QTRSOL");
}

TEST_F(ModelStore, ControlConstantCountsOtherThanTheRunTimesAreRefused) {
  Array1<Text<18>> names(92);
  // A marker: if the refused call below filled the table, entry 5 would no longer read KEEP.
  names(5) = "KEEP";
  std::int32_t status = 0;
  SCNTRL(16, 25, 50, 0, 2, 0, names, status, 18);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(names(5).trimmed(), "KEEP");
  status = 0;
  SCNTRL(16, 25, 49, 0, 2, 1, names, status, 18);
  EXPECT_EQ(status, 1);
  status = 1;  // a status the caller set stays
  SCNTRL(16, 25, 49, 0, 2, 0, names, status, 18);
  EXPECT_EQ(status, 1);
}

TEST_F(ModelStore, TextDefaultsAndTheTextRecordLayout) {
  SLDINC();
  EXPECT_EQ(gcc_getopblok(), std::string(10, ' '));
  EXPECT_EQ(gcc_getsolver(), std::string(6, ' '));
  EXPECT_EQ(GLOC.PARNAM.view(), "ORIGINAL" + std::string(16, ' '));
  EXPECT_EQ(GLOC.OUTIME.view(), "ALL" + std::string(15, ' '));
  // Positions in the 702-character block.
  EXPECT_EQ(std::string(GLOC.block() + 294, 8), "ORIGINAL");
  EXPECT_EQ(std::string(GLOC.block() + 699, 3), "YES");
  EXPECT_EQ(GLOC.field(7).view(), GLOC.PARNAM.view());
  STSOLT("HUMID");
  EXPECT_EQ(GLOC.SOLTYP.view(), "HUMID  ");
  STSOLT(" ");
  EXPECT_EQ(GLOC.SOLTYP.view(), "       ");
  STSOLT("THERMALXX");
  EXPECT_EQ(GLOC.SOLTYP.view(), "THERMAL");
}

TEST_F(ModelStore, RecordsAreReachableByNumber) {
  GLOR.field(20) = 273.15;
  EXPECT_EQ(GLOR.TABS, 273.15);
  GLOI.field(21) = 2;
  EXPECT_EQ(GLOI.MLEVEL, 2);
  FLAGS.word(28) = 99;
  EXPECT_EQ(FLAGS.LenDynamicCore, 99);
}

// Builds a double from two 32-bit halves. memcpy keeps the bit pattern, where a conversion from
// the integer would keep its numeric value instead.
double with_words(std::uint32_t high, std::uint32_t low) {
  const std::uint64_t bits = (static_cast<std::uint64_t>(high) << 32) | low;
  double x;
  std::memcpy(&x, &bits, 8);
  return x;
}

TEST(UndefinedMarker, OnlyTheLowWordDecides) {
  EXPECT_TRUE(SDUNDF(with_words(0x12345678u, 0x7fffffffu)));
  EXPECT_TRUE(SLUNDF(with_words(0xffffffffu, 0x7fffffffu)));
  EXPECT_FALSE(SDUNDF(with_words(0x7fffffffu, 0x1u)));
  EXPECT_TRUE(SUNDCK(2147483647));
  EXPECT_TRUE(SLUNDF(std::int32_t{2147483647}));
  EXPECT_FALSE(SUNDCK(-2147483647 - 1));
  double x = 1.5;
  make_undefined(x);
  EXPECT_TRUE(SDUNDF(x));
  EXPECT_EQ(defined_or(undefined_real(), 1e38), 1e38);
  EXPECT_EQ(defined_or(0.25, 1e38), 0.25);
}

TEST(RealTests, ZeroThresholdsAndTolerance) {
  // The two limits differ slightly: 9.99999995e-38 is below 1.0e-37 but above the single-precision
  // 1.0e-37f, about 9.99999991e-38, so SMINRL takes it for zero and SMINDL does not.
  EXPECT_FALSE(SMINRL(1.0e-37));
  EXPECT_TRUE(SMINRL(9.99999995e-38));
  EXPECT_FALSE(SMINDL(9.99999995e-38));
  EXPECT_TRUE(SMINRL(9.9999999e-38));
  EXPECT_TRUE(SMINDL(9.9999999e-38));
  EXPECT_EQ(static_cast<double>(1.0e-37f), 9.99999991097579e-38);
  EXPECT_TRUE(SEQTOL(1.0, 1.0000001, 1.0e-7));
  EXPECT_FALSE(SEQTOL(1.0, 1.0000002, 1.0e-7));
  EXPECT_TRUE(SEQTOL(0.0, 0.0, 1.0e-7));
  // The tolerance is not an absolute one: a difference of 1.0e-30 is far under 1.0e-7 and still
  // fails against zero.
  EXPECT_FALSE(SEQTOL(0.0, 1.0e-30, 1.0e-7));
  EXPECT_FALSE(SEQTOL(std::nan(""), 1.0, 1.0e-7));
  EXPECT_GT(SRLMAX(), 1.0e37);
}

TEST(RealTests, NonFiniteValuesFailEveryLimit) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Ordinary comparisons with NaN are false, so a plain v > limit would let it through. Minus
  // infinity must count as exceeding too, although the finite -1.0e12 below does not.
  for (double v : {nan, inf, -inf}) {
    EXPECT_TRUE(exceeds(v, 1.0e10));
    EXPECT_TRUE(magnitude_exceeds(v, 1.0e10));
    EXPECT_FALSE(converged(v, 0.01));
  }
  EXPECT_FALSE(exceeds(-1.0e12, 1.0e10));
  EXPECT_TRUE(magnitude_exceeds(-1.0e12, 1.0e10));
  EXPECT_TRUE(converged(0.01, 0.01));
}

class CoreBorrowing : public ModelStore {};

TEST_F(CoreBorrowing, MarksComeBackOnEveryReturnPath) {
  // The marks hold the 1-based index of the next free element, so 1 means nothing is lent out.
  FLAGS.LenDynamicCore = 100;
  FLAGS.NextFreeRealCore = 1;
  FLAGS.NextFreeIntegerCore = 1;
  gar_dynamiccorereal.allocate(100);
  gar_dynamiccoreint.allocate(100);
  // Taking 10 reals from mark 1 returns 1 and moves the mark to 11; the inner loan gets 11 to 15
  // and leaves 16, and its end puts the mark back to 11. Both ways out of the lambda destroy the
  // outer loan, which returns both marks to 1.
  auto borrower = [](bool early) {
    CoreLoan loan;
    const auto first = loan.take_real(10);
    loan.take_int(4);
    EXPECT_EQ(first, 1);
    {
      CoreLoan inner;  // a nested borrower takes from where the outer left off
      EXPECT_EQ(inner.take_real(5), 11);
      EXPECT_EQ(FLAGS.NextFreeRealCore, 16);
    }
    EXPECT_EQ(FLAGS.NextFreeRealCore, 11);
    EXPECT_EQ(FLAGS.NextFreeIntegerCore, 5);
    if (early) return;
    loan.take_real(3);
  };
  borrower(true);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
  borrower(false);
  EXPECT_EQ(FLAGS.NextFreeRealCore, 1);
  EXPECT_EQ(FLAGS.NextFreeIntegerCore, 1);
}

TEST_F(CoreBorrowing, ShortageIsWrittenRightJustifiedInColumns42To50) {
  const std::string t = insufficient_work_space_text("SOLCYC", 1);
  EXPECT_EQ(t.substr(0, 41), "SOLCYC: Insufficient work space@An extra ");
  EXPECT_EQ(t.substr(41, 9), "        1");
  EXPECT_EQ(t.substr(50, 15), " words needed, ");
  const std::string s = slcrnc_insufficient_work_space_text(123456);
  EXPECT_EQ(s.substr(41, 9), "   123456");
  EXPECT_NE(s.find("words needed; increase DYSTOR on $EXECUTION line. See User Manual"), std::string::npos);
}

TEST_F(CoreBorrowing, AShortageEndsTheRun) {
  unit_capture(kStdoutUnit);
  EXPECT_EQ(testing::exit_code_of([] { core_shortage_stops(1, insufficient_work_space_text("SLFRWD", 1), 1, "SLFRWD"); }),
            1);
  // With a first argument of 0 the call returns, and exit_code_of gives -1 for a function that did
  // not exit.
  EXPECT_EQ(testing::exit_code_of([] { core_shortage_stops(0, "x", 1, "SLFRWD"); }), -1);
}

}  // namespace
}  // namespace tna
