// Node references of parameter cases: PARNDS turns a reference (number,
// alias, "*", quoted label text or "#" list, or a character constant holding
// one) into internal node indices, ascending, thermal first; NDSOZL and
// LNDSZL resolve selections. Reads the model arrays, changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// The most characters of a "#" list after blank removal, and of one item.
inline constexpr std::int32_t kHashListLength = 512;
inline constexpr std::int32_t kHashItemLength = 40;

// Resolves text (its trimmed length) relative to the current submodel into
// list(1 .. count); list holds at least capacity entries. status 0 (count
// may be 0), or the failure reported: 1 capacity below NT + NF, 2 bad
// current submodel, 3 no such node, 4 digits followed by other characters
// (or a number beyond 32 bits), 5 another "*" form, 6 a quote not closed,
// 7 an alias whose node is not in the submodel, 8 and 9 a name that is
// neither alias nor character constant; the status of a failing prefix
// (LSMINT), of NDSOZL, or -1 when a constant's text cannot be read.
void PARNDS(std::string_view text, std::int32_t current, std::int32_t capacity, Slice1<std::int32_t> list,
            std::int32_t& count, std::int32_t& status);
// The nodes of submodel rows (sub > 0 its subtree, sub < 0 row -sub alone)
// whose label contains the first length characters of text, thermal nodes
// first; a text beginning with "#" goes to LNDSZL. status 1 capacity below
// NT + NF, 2 bad submodel, messages only when report is non-zero.
void NDSOZL(std::string_view text, std::int32_t sub, Slice1<std::int32_t> list, std::int32_t capacity,
            std::int32_t report, std::int32_t& count, std::int32_t& status, std::int32_t length);
// A "#" list: groups separated by ";", each with an optional submodel
// prefix, of node numbers and aliases of that submodel itself, two joined
// by "-" a range. Groups without a prefix belong to submodel |sub|. status
// 1 an unknown item (or one over 40 characters, or a list over 512), 2 a
// range ending below its start, 3 two "-" in a row, 4 a range without end,
// or that of a failing prefix; messages (beginning with caller) only when
// report is non-zero. After a failure count is 0.
void LNDSZL(std::int32_t sub, std::int32_t report, std::string_view caller, std::string_view text,
            Slice1<std::int32_t> list, std::int32_t capacity, std::int32_t& count, std::int32_t& status);

}  // namespace tna
