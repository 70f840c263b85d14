#include "store/text_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tna {
namespace {

std::string blanks(std::size_t n) { return std::string(n, ' '); }

TEST(IntegerTexts, LeftJustifiedAndFittedToTheResult) {
  struct Case {
    std::int32_t n;
    std::string itoc;       // 10 characters, trailing blanks trimmed
    std::string ilchar;     // 11 characters, trimmed
    std::int32_t digits;    // LENDGT
  };
  const std::vector<Case> cases = {
      {0, "0", "0", 1},
      {-5, "-5", "-5", 1},
      {-9, "-9", "-9", 1},
      {-10, "-10", "-10", 2},
      {99, "99", "99", 2},
      {100, "100", "100", 3},
      {999999999, "999999999", "999999999", 9},
      {1000000000, "1000000000", "1000000000", 10},
      {2147483647, "2147483647", "2147483647", 10},
      // Ten characters cannot hold the most negative integer: its first ten are kept.
      {-2147483647 - 1, "-214748364", "-2147483648", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    const std::string itoc = IToC(c.n);
    ASSERT_EQ(itoc.size(), 10u);
    EXPECT_EQ(trim_right(itoc), c.itoc);
    std::int32_t len = -1;
    const std::string il = ILCHAR(c.n, len);
    ASSERT_EQ(il.size(), 11u);
    EXPECT_EQ(trim_right(il), c.ilchar);
    EXPECT_EQ(len, static_cast<std::int32_t>(c.ilchar.size()));
    EXPECT_EQ(LENDGT(c.n), c.digits);
  }
  EXPECT_EQ(IToC(-2147483647 - 1, 11), "-2147483648");
  EXPECT_EQ(IToC(42, 4), "42  ");
}

TEST(IntegerTexts, UnsignedDigitsFlagANegativeValue) {
  struct Case {
    std::int32_t n;
    std::string text;
    std::int32_t len, err;
  };
  const std::vector<Case> cases = {
      {0, "0", 1, 0},
      {-3, "0", 1, 1},
      {120, "120", 3, 0},
      {12345678, "12345678", 8, 0},
      // Cut to the 8-character result: the length never counts past it.
      {123456789, "12345678", 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::int32_t len = -1, err = -1;
    const std::string t = SCHNUM(c.n, len, err);
    EXPECT_EQ(t, padded(c.text, 8));
    EXPECT_EQ(len, c.len);
    EXPECT_EQ(err, c.err);
  }
}

TEST(SignificantLength, NarrowingFindsTheLastNonBlankWhateverItsPlace) {
  // Every position of a last non-blank, with an inner run of blanks before it
  // that the narrowing by halves must not mistake for the tail.
  for (std::size_t size = 1; size <= 70; ++size) {
    for (std::size_t p = 1; p <= size; ++p) {
      std::string t = blanks(size);
      t[0] = 'x';
      t[p - 1] = 'y';
      std::int32_t len = -1;
      SLNLEN(t, len);
      ASSERT_EQ(len, static_cast<std::int32_t>(p)) << "size " << size;
    }
  }
  std::int32_t len = -1;
  SLNLEN("", len);
  EXPECT_EQ(len, 0);
  SLNLEN(blanks(512), len);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(STRLNA("A" + blanks(255)), 1);
  EXPECT_EQ(STRLNA("AB\t\t" + blanks(40)), 4);  // tabs are significant
  EXPECT_EQ(STRLNA(std::string(300, 'z')), 300);
}

TEST(Fitting, FieldsArePaddedOrCutAndLeadingSpaceDropped) {
  Text<5> field;
  SFLDEP("ABC", field);
  EXPECT_EQ(field.view(), "ABC  ");
  SFLDEP("ABCDEFG", field);
  EXPECT_EQ(field.view(), "ABCDE");

  EXPECT_EQ(LTrim(" \t AB C "), "AB C    ");
  EXPECT_EQ(LTrim(" \t AB", 2), "AB");
  EXPECT_EQ(LTrim(" \t\t "), blanks(4));

  const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789wxyz";
  const std::string upper = SLTOU(forty, 40);
  EXPECT_EQ(upper, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123" + blanks(10));
  EXPECT_EQ(SLTOU("mixed_Case-9 z", 24), padded("MIXED_CASE-9 Z", 24));
  EXPECT_EQ(SLTOU(forty, 24), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

enum class Remover { kBlnk, kBlkx, kBlkh };

struct RemovalCase {
  const char* what;
  Remover routine;
  std::string source;
  std::int32_t quote_in;
  std::string target;  // trimmed
  std::int32_t quote_out;
  std::int32_t len;  // SDBLKX and SDBLKH only
};

// An empty text (a view that holds no characters, and perhaps no pointer)
// fills a field with blanks.
TEST(Fitting, AnEmptyTextFillsWithBlanks) {
  const std::string_view empty;
  Text<4> t("ABCD");
  t = empty;
  EXPECT_EQ(t.str(), "    ");
  EXPECT_EQ(padded(empty, 3), "   ");
  std::string field = "XYZ";
  TextRef(field).assign(empty);
  EXPECT_EQ(field, "   ");
}

TEST(BlankRemoval, BlanksOutsideQuotesGoAndQuotesRunOnAcrossLines) {
  const std::vector<RemovalCase> cases = {
      {"blanks kept inside quotes", Remover::kBlnk, "A = 'x y'", 0, "A='x y'", 0, 0},
      {"tabs go like blanks", Remover::kBlnk, "A\t=\t1  ", 0, "A=1", 0, 0},
      {"an open quote stays open", Remover::kBlnk, "A = 'x y", 0, "A='x y", 1, 0},
      {"the next line keeps blanks to the closing quote", Remover::kBlnk, "z w' B", 1, "z w'B", 0, 0},
      {"blank line", Remover::kBlnk, "    ", 0, "", 0, 0},
      {"plain", Remover::kBlkx, "A B  C", 0, "ABC", 0, 3},
      {"open quote gives the declared length", Remover::kBlkx, "A = 'open" + blanks(31), 0, "A='open", 1, 40},
      {"comment after blanks", Remover::kBlkh, "A=1 # note" + blanks(246), 0, "A=1", 0, 3},
      {"hash inside quotes is text", Remover::kBlkh, "N = '#x' # c", 0, "N='#x'", 0, 6},
      {"whole line comment", Remover::kBlkh, "  # all", 0, "", 0, 0},
      {"hash in a quote run on from the last line", Remover::kBlkh, "a #b' # c", 1, "a #b'", 0, 5},
  };
  for (const RemovalCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target(c.source.size() + 4, '?');
    std::int32_t quote = c.quote_in;
    std::int32_t len = -1;
    switch (c.routine) {
      case Remover::kBlnk: SDBLNK(c.source, quote, target); break;
      case Remover::kBlkx: SDBLKX(c.source, quote, target, len); break;
      case Remover::kBlkh: SDBLKH(c.source, quote, target, len); break;
    }
    EXPECT_EQ(target, padded(c.target, target.size()));
    EXPECT_EQ(quote, c.quote_out);
    if (c.routine != Remover::kBlnk) {
      EXPECT_EQ(len, c.len);
    }
  }
}

TEST(BlankRemoval, ShortTargetDropsTheSurplusAndWorksInPlace) {
  Text<3> small;
  std::int32_t quote = 0;
  std::int32_t len = -1;
  SDBLKX("A B C D E", quote, small, len);
  EXPECT_EQ(small.view(), "ABC");
  EXPECT_EQ(len, 3);
  // A quote past the end of the target still opens a quoted part.
  SDBLNK("A B C D 'E", quote, small);
  EXPECT_EQ(small.view(), "ABC");
  EXPECT_EQ(quote, 1);

  Text<14> line("X = 'a b' + 1");
  quote = 0;
  SDBLNK(line, quote, line);
  EXPECT_EQ(line.view(), "X='a b'+1     ");
}

TEST(BlankRemoval, FirstSignificantCharactersStopAtAComment) {
  EXPECT_EQ(CCHAR("1 2 # 3", 11, 11), padded("12", 11));
  EXPECT_EQ(CCHAR(" # 1 2", 11, 11), padded("#12", 11));  // a leading "#" stays
  EXPECT_EQ(CCHAR("  \tX Y", 1), "X");
  EXPECT_EQ(CCHAR("A B C D", 11, 3), "ABC");  // never past the result
  EXPECT_EQ(CCHAR("A B", 0, 4), blanks(4));
}

TEST(Search, QuotedPartsAndBracketedGroupsAreSkipped) {
  struct Case {
    std::string text, sub;
    std::int32_t outside_quotes, outside_quotes_and_brackets;
  };
  const std::vector<Case> cases = {
      {"A:'X:Y'", ":", 2, 2},
      {"'A:B'", ":", 0, 0},
      {"T(1,2),QI", ",", 4, 7},
      {"(A,B),", ",", 3, 6},  // last significant character right after a group
      {"F(G(1,2),3),X", ",", 6, 12},
      {"'A,B',C", ",", 6, 6},
      {"A'B'C:D", ":", 6, 6},
      {"X'Y'", "Y", 0, 0},  // closing quote is the last character
      {"X'Y':", ":", 5, 5},
      {"AB'CD", "CD", 0, 0},  // quote never closed
      {"A'", "'", 2, 2},      // the quote itself can be found
      {"ABC", "BC", 2, 2},
      {"(A:B", ":", 3, 0},  // group never closed runs to the end
      {"A,B      ", " ", 4, 0},  // only the significant part is searched for groups
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " / " + c.sub);
    std::int32_t pos = -1;
    SQNDEX(c.text, c.sub, pos);
    EXPECT_EQ(pos, c.outside_quotes);
    SBQNDX(c.text, c.sub, pos);
    EXPECT_EQ(pos, c.outside_quotes_and_brackets);
  }
}

TEST(Search, TokensRunToTheNearestDelimiter) {
  const std::string text = "NODES[A],CONSTANTS";
  struct Step {
    std::string token;
    std::int32_t tlen, pos;
  };
  const std::vector<Step> steps = {{"NODES", 5, 6}, {"A", 1, 8}, {"", 0, 9}, {"CONSTANTS", 9, 19}};
  Text<12> token;
  std::int32_t pos = 0;
  std::int32_t tlen = -1;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.token);
    GetToken(text, "[],", pos, token, tlen);
    EXPECT_EQ(token.view(), padded(s.token, 12));
    EXPECT_EQ(tlen, s.tlen);
    EXPECT_EQ(pos, s.pos);
  }
  // The token is cut to its field, its length is the full one.
  Text<3> short_token;
  pos = 0;
  GetToken(text, "[", pos, short_token, tlen);
  EXPECT_EQ(short_token.view(), "NOD");
  EXPECT_EQ(tlen, 5);
  // A position past the text reads nothing.
  for (const std::int32_t outside : {-1, 19, 40}) {
    pos = outside;
    GetToken(text, ",", pos, token, tlen);
    EXPECT_TRUE(token.blank());
    EXPECT_EQ(tlen, 0);
    EXPECT_EQ(pos, 19);
  }
}

TEST(Digits, AllDigitsAndTheirValue) {
  struct Case {
    std::string text;
    std::int32_t n;
    std::int32_t all_digits, integer, value;
  };
  const std::vector<Case> cases = {
      {"12A", 3, 0, 0, 0},
      {"123X", 3, 1, 1, 123},
      {"0042", 4, 1, 1, 42},
      {"-1", 2, 0, 0, 0},
      {" 1", 2, 0, 0, 0},
      {"2147483647", 10, 1, 1, 2147483647},
      {"00000000000000000007", 20, 1, 1, 7},
      // Digits beyond a 32-bit integer are not an integer, never a wrapped value.
      {"2147483648", 10, 1, 0, 0},
      {"99999999999", 11, 1, 0, 0},
      {"12", 0, 0, 0, 0},
      {"12", 3, 0, 0, 0},  // fewer characters than asked for
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t flag = -1;
    IINTCH(c.text, c.n, flag);
    EXPECT_EQ(flag, c.all_digits);
    std::int32_t value = -1;
    IINTC2(c.text, c.n, flag, value);
    EXPECT_EQ(flag, c.integer);
    if (c.integer == 1) {
      EXPECT_EQ(value, c.value);
    }
  }
}

}  // namespace
}  // namespace tna
