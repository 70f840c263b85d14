/*
 * Turns comma-separated entity lists into codes, node and conductor flags, a sort key and an error
 * number, and checks each result together with the messages it leaves. The parse helper runs
 * LSDNTT on a captured unit 6 and gathers the outputs in one Parsed, which the tests compare.
 * Tests that need user entities build a model before they parse, and the fixture resets the run
 * state around each test so that those names do not carry over.
 */
#include "output/node_table_entities.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/units.h"
#include "store/entity_codes.h"
#include "support/captured_messages.h"
#include "support/model_builder.h"
#include "support/run_state.h"

namespace tna {
namespace {

using testing::message_shown;
using Codes = std::vector<std::int32_t>;

// The -1 starts make an output that was never set differ from the 0 that many cases expect.
struct Parsed {
  Codes codes;
  std::int32_t condf = -1, nodef = -1, sortkey = -1, ierr = -1;
  std::string messages;
};

// Restarts the capture first, so the messages belong to this call alone. If count were left at -1,
// the copy loop would take no codes.
Parsed parse(std::string_view zents) {
  unit_capture(6);
  Array1<std::int32_t> codes(kTableMaxCodes), seen(kTableMaxSeen);
  Parsed p;
  std::int32_t count = -1;
  LSDNTT(kTableMaxCodes, kTableMaxSeen, kConductorsCode, "PRNDTB", zents, static_cast<std::int32_t>(zents.size()),
         codes.all(), p.condf, seen.all(), p.nodef, count, p.sortkey, p.ierr);
  for (std::int32_t i = 1; i <= count; ++i) p.codes.push_back(codes(i));
  p.messages = unit_captured(6);
  return p;
}

class EntityList : public ::testing::Test {
 protected:
  void SetUp() override { testing::reset_run_state(); }
  void TearDown() override { testing::reset_run_state(); }
};

TEST_F(EntityList, ListsGiveCodesInOrderAndOneSortKey) {
  struct Case {
    std::string zents;
    Codes codes;
    std::int32_t nodef, condf, sortkey, ierr;
  };
  // In these rows nodef stands before condf, the reverse of the order in Parsed. The sort key is
  // the entity code with the direction as its sign: T has code 2, so T-INC gives 2 and T-DEC gives
  // -2. A sort item adds no code and raises neither flag.
  const std::vector<Case> cases = {
      {"L,T,QS,QE,QA,QI,C", {1, 2, 8, 5, 4, 6, 3}, 1, 0, 0, 0},
      {"T,C,T-DEC", {2, 3}, 1, 0, -2, 0},
      {"T-INC", {}, 0, 0, 2, 0},
      {"GL,G", {42, 43, 44, 45, 46, 47}, 0, 1, 0, 3},  // G skips the GL already listed
      {"T,", {2}, 1, 0, 0, 0},                          // a trailing comma ends the list
      {"FRG,P-DEC,T-INC", {29}, 1, 0, 2, 0},            // a later sort item replaces the key
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.zents);
    EXPECT_EQ(p.codes, c.codes) << c.zents;
    EXPECT_EQ(p.nodef, c.nodef) << c.zents;
    EXPECT_EQ(p.condf, c.condf) << c.zents;
    EXPECT_EQ(p.sortkey, c.sortkey) << c.zents;
    EXPECT_EQ(p.ierr, c.ierr) << c.zents;
    EXPECT_EQ(p.messages, "") << c.zents;
  }
}

TEST_F(EntityList, FaultyItemsAreReportedAndSkipped) {
  struct Case {
    std::string zents;
    Codes codes;
    std::int32_t ierr;
    std::string message;
  };
  // The error number follows the last item, not the worst: ",T" shows a message for its empty
  // first item but ends with 0 because T is good.
  const std::vector<Case> cases = {
      {"T,T", {2}, 1, "PRNDTB: Mistake in ZENTS, repeated entity reference"},
      {"T,GL", {2}, 1, "PRNDTB: Mistake in ZENTS, mixed node & conductor entities"},
      {"GL,T", {42}, 1, "PRNDTB: Mistake in ZENTS, mixed node & conductor entities"},
      {"T,XYZ", {2}, 4, "PRNDTB: Mistake in ZENTS, invalid entity reference@Entity=XYZ"},
      {"T,L-INC", {2}, 3, "PRNDTB: Mistake in ZENTS, invalid sequence identifier@Entity=L-INC"},
      {",T", {2}, 0, "PRNDTB: Mistake in ZENTS, invalid entity reference@Entity="},
      {"", {}, 5, "PRNDTB: Mistake in ZENTS, invalid entity reference@Entity="},
      {"t", {}, 4, "PRNDTB: Mistake in ZENTS, invalid entity reference@Entity=t"},
  };
  for (const Case& c : cases) {
    const Parsed p = parse(c.zents);
    EXPECT_EQ(p.codes, c.codes) << c.zents;
    EXPECT_EQ(p.ierr, c.ierr) << c.zents;
    EXPECT_TRUE(message_shown(p.messages, c.message)) << c.zents << "\n" << p.messages;
  }
  // A sort item conflicting with the stored key: GL-INC, then node entities.
  const Parsed p = parse("GL-INC,T,T-DEC");
  // The conflicting item clears the key stored by GL-INC instead of replacing it.
  EXPECT_EQ(p.sortkey, 0);
  EXPECT_EQ(p.ierr, 2);
}

// A user code is the position within its kind plus 100 for reals, 200 for integers and 300 for
// characters, so COUNT, the first integer, gets 201.
TEST_F(EntityList, UserEntitiesAreFoundByNameAfterTheMnemonics) {
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 1);
  b.user_entities({"POWER", "T"}, {"COUNT"}, {"OWNER"});
  b.build();
  const Parsed p = parse("POWER,COUNT,OWNER,T,COUNT-DEC");
  // The mnemonic T wins over the user entity named T.
  EXPECT_EQ(p.codes, (Codes{101, 201, 301, 2}));
  EXPECT_EQ(p.sortkey, -201);
  // Text entities cannot be sorted by, as with L-INC among the mnemonics.
  EXPECT_TRUE(message_shown(parse("OWNER-INC").messages, "invalid sequence identifier@Entity=OWNER-INC"));
  std::int32_t code = -1;
  SPRENT("NOPE", code);
  EXPECT_EQ(code, 0);
}

TEST_F(EntityList, UserNamesBeyondNinetyNineHaveNoCode) {
  std::vector<std::string> names;
  for (int i = 1; i <= 100; ++i) names.push_back("E" + std::to_string(i));
  testing::ModelBuilder b;
  b.submodel("MAIN", 0).thermal_nodes(1, 1);
  b.user_entities(names, {}, {});
  b.build();
  std::int32_t code = -1;
  SPRENT("E99", code);
  // 100 + 99 is the last code of the real kind.
  EXPECT_EQ(code, 199);
  // Code 200 would be read as the integer kind.
  SPRENT("E100", code);
  EXPECT_EQ(code, 0);
}

TEST_F(EntityList, ListBeyondTwentyNineCodesRefusesTheSurplus) {
  // Codes 1..29 fill the list; FLA (30) and VOL (31) find no room.
  std::string zents;
  Codes all;
  // Codes start at 1 but the mnemonic table at 0, hence c - 1. The comma after each name lets
  // further items be appended.
  for (std::int32_t c = 1; c <= 29; ++c) {
    zents += std::string(kEntityMnemonics[static_cast<std::size_t>(c - 1)]) + ",";
    all.push_back(c);
  }
  const Parsed full = parse(zents + "FLA,VOL,T-DEC");
  EXPECT_EQ(full.codes, all);
  // The sort item still counts after the list is full, since it takes no place in it.
  EXPECT_EQ(full.sortkey, -2);
  EXPECT_TRUE(message_shown(full.messages, "PRNDTB: Mistake in ZENTS, too many entities@Entity=FLA"));
  EXPECT_TRUE(message_shown(full.messages, "PRNDTB: Mistake in ZENTS, too many entities@Entity=VOL"));
  // A repeat adds no code and is only warned about.
  const Parsed repeat = parse(zents + "T");
  EXPECT_EQ(repeat.codes, all);
  // The repeat is recognised before the lack of room, so the number is 1 as for "T,T".
  EXPECT_EQ(repeat.ierr, 1);
}

}  // namespace
}  // namespace tna
