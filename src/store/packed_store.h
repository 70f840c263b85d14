// The packed character store: an array of nstore fixed-length elements (133
// characters for the character values of user constants and user arrays)
// used as one text of nstore * L characters, holding values that each end
// with one NUL and may run across element boundaries. These routines read,
// write and search it; none writes a NUL, none reports a message.
//
// Absolute position P (1 .. nstore * L) lies in element (P - 1) / L + 1 at
// column (P - 1) mod L + 1. A cursor is the pair (element, column) of the
// next character to write or read; past column L it moves to column 1 of the
// next element. The store passed must hold at least nstore elements.
#pragma once

#include <cstdint>
#include <string_view>

#include "store/text_services.h"

namespace tna {

// Writes n characters at the cursor (elem, col): the characters of text, then
// blanks when n exceeds its length; the cursor advances past them. Returns 0;
// -1 with nothing written and the cursor kept when the cursor lies outside
// the store or the n characters would run past its end.
std::int32_t SMOVVA(std::string_view text, std::int32_t n, std::int32_t& col, std::int32_t& elem, TextSlice store,
                    std::int32_t nstore);
// text := blanks; then copies characters from the cursor into text until n
// are copied or text is full; the cursor advances and n decreases by the
// number copied. Returns 0; -1 when the copy stopped at the end of the store
// or the cursor lay outside it (nothing copied then).
std::int32_t SMOVAV(TextSlice store, std::int32_t nstore, std::int32_t& col, std::int32_t& elem, std::int32_t& n,
                    TextRef text);
// pos := absolute position of the first sub lying wholly within first..last,
// across element boundaries too, 0 when none. status := 1 (pos 0) when
// last < first, first < 1, last > nstore * L or sub is empty, else 0.
void SCANDX(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::string_view sub,
            std::int32_t& pos, std::int32_t& status);
// The boundary part of SCANDX: an occurrence of sub (nsub characters) that
// begins in element elem at column col or later, runs into the next
// element(s) and ends at last or before. found := 1 and col := its absolute
// position when there is one; else found := 0, col := 1.
void SCVNDX(std::int32_t nstore, TextSlice store, std::int32_t last, std::int32_t nsub, std::int32_t elem,
            std::int32_t l, std::string_view sub, std::int32_t& col, std::int32_t& found);
// text := the characters at positions first..to, blank padded, cut to the
// length of text. status 0; 1 when cut; -1 when to > last or last >
// nstore * L; -2 when nstore, L, the length of text, last or first is 0 or
// less or to < first. Nothing is copied for -1 and -2.
void SCVUCA(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::int32_t to,
            TextRef text, std::int32_t& status);
// Reads the value that starts at position first: text := its characters up
// to the next NUL at or before last, blank padded; len := their number.
// status 0; 1 when text was too short (it holds the beginning, len the full
// count); -1 for bad positions, no NUL in first..last, or an empty value
// (text is then blank and len of no use).
void DBFZPK(TextSlice store, std::int32_t nstore, std::int32_t last, std::int32_t first, std::int32_t& len,
            TextRef text, std::int32_t& status);

}  // namespace tna
