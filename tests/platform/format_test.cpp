#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/edit.h"
#include "platform/units.h"
#include "support/run_state.h"

namespace tna {
namespace {

// Unlike written(), this expects no particular status, so a test can look at the records left by a
// write that failed part-way.
std::vector<std::string> records_of(const Format& f, std::span<const FormatItem> items, int& status) {
  std::vector<std::string> records;
  status = f.write(items, records);
  return records;
}

// For writes that must succeed: a non-zero status fails the test, yet the records are still
// returned for comparison.
template <class... T>
std::vector<std::string> written(const Format& f, const T&... items) {
  int status = 0;
  std::vector<std::string> r = format_records(status, f, items...);
  EXPECT_EQ(status, 0);
  return r;
}

using Records = std::vector<std::string>;

double value_of(const std::string& s) {
  if (s == "inf") return std::numeric_limits<double>::infinity();
  if (s == "-inf") return -std::numeric_limits<double>::infinity();
  if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
  return std::strtod(s.c_str(), nullptr);
}

// Every line of the table: the field written by gfortran for one value.
TEST(EditDescriptors, FieldsMatchTheFortranTable) {
  std::ifstream in(std::string(TNA_TEST_DATA) + "/edit_descriptors.tsv");
  ASSERT_TRUE(in.good());
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A line is format, tab, value, tab and the field in brackets, which protect its leading and
    // trailing blanks. For (I5), 42 and [   42] the tabs are at 4 and 7, the line has 15
    // characters, and the field is the 5 characters from position 9.
    const auto t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
    const std::string fmt = line.substr(0, t1), value = line.substr(t1 + 1, t2 - t1 - 1);
    const std::string expected = line.substr(t2 + 2, line.size() - t2 - 3);  // inside [ ]
    // A value of digits and minus signs alone is passed as an integer, so a whole number meant as
    // a real needs a point or an exponent in the table.
    const bool integer = value.find_first_not_of("-0123456789") == std::string::npos;
    int status = -1;
    const Records r = integer ? format_records(status, Format(fmt), std::stoll(value))
                              : format_records(status, Format(fmt), value_of(value));
    ASSERT_EQ(status, 0) << fmt << " " << value;
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], expected) << fmt << " of " << value;
    ++cases;
  }
  // Guards against a table that opens but holds few or no cases, which would otherwise pass
  // unnoticed.
  EXPECT_GT(cases, 100);
}

TEST(EditDescriptors, TextFieldsCutOrRightJustify) {
  // A3 keeps the first three characters, A8 pads on the left, and A without a width takes the item
  // whole, trailing blanks included.
  EXPECT_EQ(written(Format("(A3, '|', A8, '|', A, '|')"), "abcdef", "abc", "whole text  "),
            Records{"abc|     abc|whole text  |"});
  EXPECT_EQ(edit_A("xy", 0), "");
  EXPECT_EQ(edit_X(3), "   ");
}

TEST(FormatRecords, EverySlashEndsARecordAndEmptyRecordsAreEmptyLines) {
  // The record in progress counts too, so n slashes give n + 1 records: four after HEAD leave four
  // empty ones, and 3/ alone gives four.
  EXPECT_EQ(written(Format("(1X, A, /, /, /, /)"), "HEAD"), (Records{" HEAD", "", "", "", ""}));
  EXPECT_EQ(written(Format("(3/)")), (Records{"", "", "", ""}));
  EXPECT_EQ(written(Format("(/ 1X, 'SOLCYC cycle number: ', A)"), "12"), (Records{"", " SOLCYC cycle number: 12"}));
  EXPECT_EQ(written(Format("(1X, A, // )"), "MAIN"), (Records{" MAIN", "", ""}));
}

TEST(FormatRecords, OutputStopsAtTheFirstDataDescriptorWithoutAnItem) {
  // The literal after the last item is still written; output ends on reaching the second I2, so
  // 'y' never appears. In the next check the colon stops it sooner, before 'x'.
  EXPECT_EQ(written(Format("(I2, 'x', I2, 'y')"), 1), Records{" 1x"});
  EXPECT_EQ(written(Format("(I2, :, 'x')"), 1), Records{" 1"});
  EXPECT_EQ(written(Format("(1X,A,1X,I10,4X,F10.2, A1)"), " ", 7, 1.5), Records{"            7          1.50"});
  EXPECT_EQ(written(Format("('1')")), Records{"1"});
  EXPECT_EQ(written(Format("(I5)")), Records{""});
}

// Once the format is used up, a new record starts and the last group is repeated with its own
// count. Here I2 and the group take 1, 2 and 3, then 2(1X,I2) alone takes 4 and 5, then 6 and 7. A
// format without an inner group starts again from its beginning.
TEST(FormatRecords, ItemsLeftOverRevertToTheLastTopLevelGroup) {
  // Record layouts as gfortran writes them.
  EXPECT_EQ(written(Format("(I2,2(1X,I2))"), 1, 2, 3, 4, 5, 6, 7), (Records{" 1  2  3", "  4  5", "  6  7"}));
  EXPECT_EQ(written(Format("(I3)"), 1, 2), (Records{"  1", "  2"}));
  // nX puts its blanks into the record at once, also at its end.
  EXPECT_EQ(written(Format("(3(I2,1X))"), 1, 2, 3, 4, 5, 6, 7), (Records{" 1  2  3 ", " 4  5  6 ", " 7 "}));
}

TEST(FormatRecords, BlankSkipsArePartOfTheRecord) {
  EXPECT_EQ(written(Format("(1X)")), Records{" "});
  EXPECT_EQ(written(Format("(A, 3X)"), "ab"), Records{"ab   "});
  // T moves to a column counted from 1 and may go back: xyz fills columns 5 to 7, q goes into
  // column 2, and untouched columns are blank.
  EXPECT_EQ(written(Format("(T5,A,T2,A)"), "xyz", "q"), Records{" q  xyz"});
  // After abcd, TL2 steps back to column 3, so Z replaces c. TR2 then skips from column 4 to 6,
  // leaving a blank before the exclamation mark.
  EXPECT_EQ(written(Format("(A,TL2,A,TR2,A)"), "abcd", "Z", "!"), Records{"abZd !"});
  // 2X passes over b and c without erasing them; it adds blanks only beyond the end of the record.
  EXPECT_EQ(written(Format("(A,T2,2X,A)"), "abcd", "Z"), Records{"abcZ"});
}

TEST(FormatRecords, LiteralsBlanksCaseAndTrailingText) {
  EXPECT_EQ(written(Format("(1X , 'TABLE OUTPUT WITH ZENTS = ''' , A , '''' )"), "T,QS"),
            Records{" TABLE OUTPUT WITH ZENTS = 'T,QS'"});
  // 5H takes the next five characters as they stand, blanks and comma included, so that comma does
  // not separate descriptors.
  EXPECT_EQ(written(Format(R"(("say ""hi""", 5H a,b ))")), Records{R"(say "hi" a,b )"});
  // Blanks inside a descriptor do not count: 1 0X is 10X, and F10. 4 is F10.4.
  EXPECT_EQ(written(Format("( 1 0X , F10. 4 )"), 12.5), Records{"             12.5000"});
  EXPECT_EQ(written(Format("(1x,i5,f8.2,a)"), 3, 2.5, "!"), Records{"     3    2.50!"});
  EXPECT_EQ(written(Format("(I3)   anything after the format"), 5), Records{"  5"});
  // Text that looks like a C format is only ever text.
  EXPECT_EQ(written(Format("('%d%n%s', A)"), "%s"), Records{"%d%n%s%s"});
}

TEST(FormatRecords, ScaleFactorHoldsUntilChangedAndAppliesToFixedForm) {
  EXPECT_EQ(written(Format("(1P, E10. 3, 0P, F10. 4)"), 123456.0, 12.5), Records{" 1.235E+05   12.5000"});
  // The 1P also governs the F field, where it multiplies the printed value by ten: 2.25 appears as
  // 22.500. In the E field it just moves the point and adjusts the exponent.
  EXPECT_EQ(written(Format("(1P,E12.4,F8.3)"), 1.5, 2.25), Records{"  1.5000E+00  22.500"});
  // The scale factor outlasts the return to the group, so 3.0 in the second record is still
  // printed as 30.000.
  EXPECT_EQ(written(Format("(1PE10.3,2(F8.3))"), 1.5, 2.25, 1.0, 3.0), (Records{" 1.500E+00  22.500  10.000", "  30.000"}));
}

TEST(FormatRecords, ItemOfTheWrongKindStopsTheWriteWithAStatus) {
  int status = 0;
  // The text "c" meets I3, so the write ends there; the fitting integer after it is not written,
  // but "ab" from before the error is kept.
  const std::vector<FormatItem> items{"ab", "c", 5};
  const Records r = records_of(Format("(A,I3,I3)"), items, status);
  EXPECT_EQ(status, kIoItemMismatch);
  EXPECT_EQ(r, Records{"ab"});
  const std::vector<FormatItem> real{2.5};
  records_of(Format("(I5)"), real, status);
  EXPECT_EQ(status, kIoItemMismatch);
  // G takes every kind: integers as Iw, texts as Aw.
  EXPECT_EQ(written(Format("(3G6.1)"), 7, "ab", 0.5), Records{"     7    ab.5    "});
}

TEST(FormatRecords, MalformedFormatsGiveAStatusAndWriteNothing) {
  // Besides broken syntax, the list has well-formed texts with values that are refused, such as
  // zero widths, a repeat count before a literal, and 2147483648, one more than a signed 32-bit
  // integer holds.
  const char* bad[] = {"",         "I5",      "(I5",       "(I5,,I3)",  "(,I5)",       "(I5,)",    "(Q5)",
                       "(F10)",    "(E0.3)",  "(0X)",      "(0I5)",     "(5H abc)",    "('abc)",   "(I99999)",
                       "(A0)",     "(EN10.3)", "(2'ab')",  "(T0)",      "(-P)",        "(B)",      "(I5.)",
                       "(32767(32767(X)))",  "(2147483648X)", "(F10.2E3)x"};
  testing::reset_run_state();
  unit_capture(6);
  for (const char* text : bad) {
    const Format f(text);
    EXPECT_EQ(f.status(), kIoBadFormat) << text;
    EXPECT_EQ(write_formatted(6, f, 1.0), kIoBadFormat) << text;
  }
  // The brackets balance, so it is the nesting depth of forty that gets this refused.
  std::string deep(40, '(');
  deep += "I5" + std::string(40, ')');
  EXPECT_EQ(Format(deep).status(), kIoBadFormat);
  EXPECT_EQ(unit_captured(6), "");
  testing::reset_run_state();
}

TEST(FormatRecords, RecordsAndWritesAreBounded) {
  int status = 0;
  format_records(status, Format("(30000X,30000X)"));
  EXPECT_EQ(status, kIoRecordOverflow);
  const std::string long_text(kMaxRecordLength + 1, 'x');
  format_records(status, Format("(A)"), long_text);
  EXPECT_EQ(status, kIoRecordOverflow);
  // The slashes start new records, but one write still asks for 100 times 32000 blanks, 3.2
  // million characters.
  format_records(status, Format("(100(32000X,/))"));
  EXPECT_EQ(status, kIoRecordOverflow);
  format_records(status, Format("(32767(32767X))"));
  EXPECT_EQ(status, kIoRecordOverflow);
  // The a would fall in column 32767 and the b in 32768, so moving by T does not get past the
  // record limit.
  format_records(status, Format("(T32767,A)"), "ab");
  EXPECT_EQ(status, kIoRecordOverflow);
}

TEST(FormatRecords, ItemsWithNoDataDescriptorToTakeThemAreAFailure) {
  int status = 0;
  // Repeating this format could never use up the item, so the write has to fail instead of going
  // round for ever. The same holds below, where the repeated group is just 1X.
  format_records(status, Format("('x')"), 1);
  EXPECT_EQ(status, kIoNoDataDescriptor);
  format_records(status, Format("(I2,(1X))"), 1, 2);
  EXPECT_EQ(status, kIoNoDataDescriptor);
  // An exponent form whose scale factor leaves no significant digit.
  format_records(status, Format("(E7.0)"), 5.0);
  EXPECT_EQ(status, kIoBadFormat);
}

TEST(InternalWrite, FillsTheTextAndReportsWhatDoesNotFit) {
  Text<10> t;
  EXPECT_EQ(write_internal(t, "(I5)", 42), 0);
  EXPECT_EQ(t.view(), "   42     ");
  Text<5> small;
  // What fits is kept when the text is too short, so the caller has to look at the status to
  // notice the cut.
  EXPECT_EQ(write_internal(small, "(A)", "hello world"), kIoRecordOverflow);
  EXPECT_EQ(small.view(), "hello");
  // A text holds a single record, so the second one made by the slash counts as overflow even
  // though both are short.
  EXPECT_EQ(write_internal(small, "(A,/,A)", "a", "b"), kIoRecordOverflow);
  // The question marks show that the rest of the text is overwritten with blanks after the field.
  std::string field(26, '?');
  EXPECT_EQ(write_internal(field, "(G12.6)", 293.15), 0);
  EXPECT_EQ(field, " 293.150                  ");
  EXPECT_EQ(write_internal(field, "(1PE13.6)", 293.15), 0);  // a model's own real format
  EXPECT_EQ(field, " 2.931500E+02             ");
  std::string narrow(8, '?');
  EXPECT_EQ(write_internal(narrow, "(1PE13.6)", 293.15), kIoRecordOverflow);
  EXPECT_EQ(write_internal(narrow, "(F10.", 1.0), kIoBadFormat);
  // After the refused format the text is blank; nothing of the earlier, cut number remains.
  EXPECT_EQ(narrow, "        ");
}

TEST(UnitWrite, RecordsGoToTheUnitAsLines) {
  testing::reset_run_state();
  unit_capture(6);
  EXPECT_EQ(write_formatted(6, "(1X, A, /)", "x"), 0);
  EXPECT_EQ(write_formatted(6, "(A,I3)", "ab", "c"), kIoItemMismatch);
  // The slash in the first write accounts for the empty line. The second write fails at "c", yet
  // its started record still goes out as a full line.
  EXPECT_EQ(unit_captured(6), " x\n\nab\n");
  testing::reset_run_state();
}

}  // namespace
}  // namespace tna
