// The entity string of result-file requests: GffParseEntityList turns a text
// such as "NODES(T, QI), CONDUCTORS(GL)" into the flags of what is wanted
// (nodes, conductors, constants), of the nodal entities that become columns
// and of the six conductor kinds. Reads only its arguments; faults are
// reported as FAILURE messages and parsing goes on.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// Lengths on which block names and entity names are compared, and the part of
// a bracketed list that counts.
inline constexpr std::int32_t kEntityBlockNameLength = 20;
inline constexpr std::int32_t kEntityItemNameLength = 10;
inline constexpr std::int32_t kEntityListLength = 100;

// The number of node flags of a parse: the 41 nodal entity codes, then the
// real, integer and character user-defined entities.
inline std::int64_t entity_node_flag_count(std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL) {
  return 41 + static_cast<std::int64_t>(NREAL) + NINT + NCHAR;
}

// Parses the whole of TEXT (trailing blanks included). NAMES holds the D1 x
// D2 user entity names column by column (column 1 real, 2 integer, 3
// character), as SPRNOD; only names within it are searched. The WANT flags
// start at 0; NODEFLAGS (entity_node_flag_count elements: codes 1 to 41, then
// the NREAL real, NINT integer and NCHAR character user entities) and
// CONDFLAGS (GL GR GF GV M GP) are written only when their block occurs or
// TEXT is blank. CALLER is quoted in the messages ("DMPTMD called"). FAULTS,
// when given, receives the number of messages the parse reported.
void GffParseEntityList(std::string_view TEXT, std::string_view CALLER, TextSlice NAMES, std::int32_t D1,
                        std::int32_t D2, std::int32_t NCHAR, std::int32_t NINT, std::int32_t NREAL,
                        std::int32_t& WANTNODES, std::int32_t& WANTCONDUCTORS, std::int32_t& WANTCONSTANTS,
                        Slice1<std::int32_t> NODEFLAGS, Slice1<std::int32_t> CONDFLAGS,
                        std::int32_t* FAULTS = nullptr);

}  // namespace tna
