/*
 * Checks how entity codes translate into a name, a data kind and the kinds of node they apply to.
 * Codes 1 to 58 are compared with a table written out here, and the codes around them with the
 * rules for numbers outside it. User-defined codes are decoded from the global SPRSIZ and SPRNOD,
 * which the fixture fills before a test and resets after it.
 */
#include "store/entity_codes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "store/model_sizes.h"
#include "support/run_state.h"

namespace tna {
namespace {

struct EntityRow {
  const char* mnemonic;
  std::int32_t kind;  // 1 real, 2 integer, 3 character
  // 0 stands for both kinds of node, -1 for fluid nodes only and 1 for the other kind only.
  std::int32_t applies;
};

// The entity table row by row, codes 1 to 58.
constexpr EntityRow kTable[58] = {
    {"L", 3, 0},    {"T", 1, 0},    {"C", 1, 1},    {"QA", 1, 1},   {"QE", 1, 1},   {"QI", 1, 1},
    {"QR", 1, 1},   {"QS", 1, 1},   {"A", 1, 0},    {"ALP", 1, 1},  {"EPS", 1, 1},  {"QAI", 1, 1},
    {"QEI", 1, 1},  {"QSI", 1, 1},  {"FD", 1, -1},  {"FL", 1, -1},  {"P", 1, -1},   {"FE", 1, -1},
    {"FF", 1, -1},  {"FQ", 1, -1},  {"FM", 1, -1},  {"FH", 1, -1},  {"FR", 1, -1},  {"FT", 3, -1},
    {"FX", 1, 0},   {"FY", 1, 0},   {"FZ", 1, 0},   {"VQ", 1, -1},  {"FRG", 3, -1}, {"FLA", 1, -1},
    {"VOL", 1, -1}, {"PHI", 1, -1}, {"FW", 1, -1},  {"CMP", 1, -1}, {"VDT", 1, -1}, {"FST", 3, -1},
    {"ZZB", 1, -1}, {"ZZC", 1, -1}, {"ZW", 1, -1},  {"ZX", 1, -1},  {"ZY", 1, -1},  {"GL", 1, -1},
    {"GR", 1, -1},  {"GF", 1, -1},  {"GV", 1, -1},  {"M", 1, -1},   {"GP", 1, -1},  {"G", 1, -1},
    {"D", 1, -1},   {"B", 1, -1},   {"X", 1, -1},   {"F", 1, -1},   {"H", 1, -1},   {"J", 1, -1},
    {"K", 1, -1},   {"Q", 1, -1},   {"R", 1, -1},   {"S", 1, -1}};

TEST(EntityCodes, EveryCodeAgreesWithTheEntityTable) {
  for (std::int32_t code = 1; code <= 58; ++code) {
    const EntityRow& row = kTable[code - 1];
    EXPECT_EQ(ENTNAM(code).view(), padded(row.mnemonic, 3)) << code;
    EXPECT_EQ(ENTRIC(code), row.kind) << code;
    EXPECT_EQ(ENTYP(code), row.applies) << code;
  }
  // Beyond the table: user-defined codes by their hundreds, 59 to 100 still
  // fluid-only, everything else real and for both kinds of node.
  for (std::int32_t code = -5; code <= 450; ++code) {
    if (code >= 1 && code <= 58) continue;
    EXPECT_EQ(ENTNAM(code).view(), "   ") << code;
    // The exact hundreds 200 and 300 count as real: 300 gives 1, while 299 gives 2 and 301 gives
    // 3.
    const std::int32_t kind = code > 300 ? 3 : (code >= 201 && code <= 299 ? 2 : 1);
    EXPECT_EQ(ENTRIC(code), kind) << code;
    EXPECT_EQ(ENTYP(code), code >= 59 && code <= 100 ? -1 : 0) << code;
  }
  EXPECT_EQ(ENTRIC(INT32_MAX), 3);
  EXPECT_EQ(ENTRIC(INT32_MIN), 1);
}

class UserEntities : public ::testing::Test {
 protected:
  void SetUp() override {
    SPRSIZ.MaxUserEntities = 60;
    SPRSIZ.NumUserEntityKinds = 3;
    // Three kinds of 60 slots each make 180. A code's slot is (hundreds - 1) * 60 plus its last
    // two digits, so 250 is found at 60 + 50 = 110.
    SPRNOD.allocate(180);
    SPRNOD(50) = "HEATFLUX";           // code 150
    SPRNOD(60 + 50) = "COUNTER";       // code 250
    SPRNOD(120 + 1) = "OWNER_NAME_18CHAR";  // code 301
  }
  void TearDown() override { testing::reset_run_state(); }

  struct Decoded {
    std::int32_t kind, index;
    std::string name;
  };
  // These presets are values no decoding gives, so an output that SPRNAM left unwritten would show
  // up.
  static Decoded decode(std::int32_t code) {
    Decoded d{-9, -9, std::string(20, '?')};
    SPRNAM(code, d.kind, d.index, d.name);
    return d;
  }
};

TEST_F(UserEntities, DeclaredCodesDecodeToKindIndexAndName) {
  Decoded d = decode(150);
  EXPECT_EQ(d.kind, 1);
  EXPECT_EQ(d.index, 50);
  EXPECT_EQ(d.name, padded("HEATFLUX", 20));
  d = decode(250);
  EXPECT_EQ(d.kind, 2);
  EXPECT_EQ(d.index, 50);
  EXPECT_EQ(d.name, padded("COUNTER", 20));
  d = decode(301);
  EXPECT_EQ(d.kind, 3);
  EXPECT_EQ(d.name, padded("OWNER_NAME_18CHAR", 20));
  // A shorter field takes the name cut.
  std::int32_t kind = 0, index = 0;
  char short_field[4];
  SPRNAM(150, kind, index, TextRef(short_field, 4));
  EXPECT_EQ(std::string(short_field, 4), "HEAT");
}

TEST_F(UserEntities, UndeclaredOrInvalidCodesGiveNothing) {
  // 100 and 200 have index 0, and for 200 the slot formula would land on 60, the last slot of the
  // first kind. 151 is in range but its slot is blank, 161 exceeds the 60 slots of a kind, and 401
  // would be a fourth kind.
  for (const std::int32_t code : {200, 99, 151, 100, 0, -250, 161, 401, INT32_MIN, INT32_MAX}) {
    const Decoded d = decode(code);
    EXPECT_EQ(d.kind, 0) << code;
    EXPECT_EQ(d.index, 0) << code;
    EXPECT_EQ(d.name, std::string(20, ' ')) << code;
  }
}

}  // namespace
}  // namespace tna
