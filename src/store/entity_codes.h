// Entity codes: the table of the 58 built-in entity mnemonics (T, QI, GL ...)
// by which node tables, result files and parameter cases name a quantity of
// a node or conductor, the kind of value each holds, the kinds of node it
// applies to, and the codes 101 to 399 of the user-defined nodal entities
// named in SPRNOD.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/text.h"
#include "store/text_services.h"

namespace tna {

inline constexpr std::int32_t kNumEntityCodes = 58;

// The mnemonic of code c is element c - 1 (without trailing blanks); every
// reader of entity names uses this one table.
inline constexpr std::array<std::string_view, kNumEntityCodes> kEntityMnemonics = {
    "L",  "T",   "C",   "QA",  "QE",  "QI", "QR",  "QS",  "A",   "ALP", "EPS", "QAI", "QEI", "QSI", "FD",
    "FL", "P",   "FE",  "FF",  "FQ",  "FM", "FH",  "FR",  "FT",  "FX",  "FY",  "FZ",  "VQ",  "FRG", "FLA",
    "VOL", "PHI", "FW", "CMP", "VDT", "FST", "ZZB", "ZZC", "ZW", "ZX",  "ZY",  "GL",  "GR",  "GF",  "GV",
    "M",  "GP",  "G",   "D",   "B",   "X",  "F",   "H",   "J",   "K",   "Q",   "R",   "S"};

// Value kinds given by ENTRIC.
inline constexpr std::int32_t kEntityReal = 1;
inline constexpr std::int32_t kEntityInteger = 2;
inline constexpr std::int32_t kEntityCharacter = 3;

// The 3-character mnemonic of codes 1 to 58; three blanks for any other code.
Text<3> ENTNAM(std::int32_t code);
// The value kind: character for 1, 24, 29, 36 and every code above 300,
// integer for 201 to 299, real for all others (200 and 300 included).
std::int32_t ENTRIC(std::int32_t code);
// Applicability: 0 both kinds of node, 1 thermal nodes only, -1 fluid nodes
// only (all of 15 to 100, conductor codes included); 0 for user-defined and
// any other codes.
std::int32_t ENTYP(std::int32_t code);
// Decodes a user-defined code: kind = (code - 100) / 100 + 1, index = code -
// 100 kind, and the SPRNOD name blank-padded to the caller's field; kind and
// index 0 and a blank name when the code is not declared.
void SPRNAM(std::int32_t code, std::int32_t& kind, std::int32_t& index, TextRef name);

}  // namespace tna
