// The entity list of a node-table request: LSDNTT parses a ZENTS text of
// entity mnemonics and user-defined entity names, separated by commas, with an
// optional sort item NAME-INC or NAME-DEC, into entity codes and a sort key;
// SPRENT finds a user-defined nodal entity by name; LSNTID records one code
// (G as its six conductor kinds). Messages begin with the caller's name.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// The sizes the node tables pass: codes in one list, one flag per code.
inline constexpr std::int32_t kTableMaxCodes = 29;
inline constexpr std::int32_t kTableMaxSeen = 400;
inline constexpr std::int32_t kConductorsCode = 48;  // G, all six conductor kinds

// Parses TEXT(1:LEN). CODES(1..COUNT) := the codes in list order; SEEN(c) := 1
// for each code listed; NODEF / CONDF := 1 once a node / conductor entity is
// recorded; SORTKEY := +code (-INC) or -code (-DEC) of the last valid sort
// item, 0 for none; IERR := the number of the last message, or the status of
// the last code recorded (0, 1 repeat, 3 G overlapping a listed conductor
// kind). A faulty item is reported and skipped; parsing goes on. An item that
// would take the list past MAXCOD codes is refused with message 6.
void LSDNTT(std::int32_t MAXCOD, std::int32_t MAXSEEN, std::int32_t GCODE, std::string_view CALLER,
            std::string_view TEXT, std::int32_t LEN, Slice1<std::int32_t> CODES, std::int32_t& CONDF,
            Slice1<std::int32_t> SEEN, std::int32_t& NODEF, std::int32_t& COUNT, std::int32_t& SORTKEY,
            std::int32_t& IERR);

// CODE := 100 x kind + i for the first user-defined nodal entity named NAME
// (kinds 1 real, 2 integer, 3 character, searched in this order); 0 when none.
// Only the first 99 names of a kind have codes.
void SPRENT(std::string_view NAME, std::int32_t& CODE);

// Records CODE: appends it to CODES and sets SEEN, or for G appends each of
// the six conductor codes not yet seen (IERR 3 when one was). A code already
// seen gives the WARNING "repeated entity reference" and IERR 1. Either way
// CONDF or NODEF is set by the kind of CODE.
void LSNTID(std::int32_t MAXCOD, std::int32_t MAXSEEN, std::int32_t GCODE, std::int32_t CODE, std::string_view CALLER,
            Slice1<std::int32_t> CODES, std::int32_t& CONDF, Slice1<std::int32_t> SEEN, std::int32_t& NODEF,
            std::int32_t& COUNT, std::int32_t& IERR);

}  // namespace tna
