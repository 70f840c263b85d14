// Conductor references of parameter cases: PARCNP parses [path:](list1,
// list2[,seq]), [path:](*) and [path:](*-ONLY), resolving the submodel path
// and laying the two node lists out in the integer dynamic core; PARGNP,
// PARGFP and PARGGV search the thermal and fluid connection lists and the GV
// pairs, and select_conductors makes the selection of one reference of them.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Parses reference (trailing blanks not regarded) relative to current. The
// lists: gar_dynamiccoreint(start1 .. start1 + n1 - 1) and (start2 ..),
// NextFreeIntegerCore advanced past each (the caller restores it). seq 0
// selects every matching conductor. ref_sub is the submodel the path names
// (else current), last_sub the end of its subtree for (*), else ref_sub.
// status 0, or the FAILURE reported from "PARCNP": 2 an unknown path or no
// enclosing "(" ... ")", 3 an ill-formed pair, 4 / 5 no dynamic core for
// list 1 / 2, 6 a sequence number not of digits, 7 one below 1; or the
// status of the node list parser.
void PARCNP(std::string_view reference, std::int32_t current, std::int32_t& n1, std::int32_t& n2,
            std::int32_t& start1, std::int32_t& start2, std::int32_t& seq, std::int32_t& ref_sub,
            std::int32_t& last_sub, std::int32_t& status);

// The GL (row 1), GR (row 3) or GF (row 5) conductors in the compact
// connection lists of the thermal nodes of scan (up to its first fluid node)
// whose partner is in partner and whose number lies in first .. last; GL and
// GR once for a pair of two scanned nodes; for seq > 0 only the seq-th for
// one partner and owner. Appended to out(count + 1 ..); status 0.
void PARGNP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> pcs, const Array2<std::int32_t>& heads, std::int32_t first,
            std::int32_t last, std::int32_t nf, std::int32_t nt, std::int32_t row, Slice1<std::int32_t> out,
            std::int32_t& count, std::int32_t& status);

// The same over the fluid connection lists (walked with SFUNPK, partners of
// status X included) of the fluid nodes of scan (internal indices above nt):
// the entries of section (1 links, 2 GL, 3 GR, 4 GF) numbered first .. last,
// for links only those whose first end (link_ends(2g - 1)) is the scanned
// node; word is the kind's directory entry for the sequence rule. status 0.
void PARGFP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> link_ends, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t first, std::int32_t last, std::int32_t section,
            std::int32_t word, std::int32_t nf, std::int32_t nt, Slice1<Text<1>> thermal_statuses,
            Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status);

// The GV conductors stored as a pair (x, y), x of list1 and y of list2, among
// rows first .. last of pairs (two words a row): every such row for seq 0,
// else the seq-th. Row numbers are appended to out(count + 1 ..). status 1
// after "Error searching node pair list@Contact Central Support" (FAILURE
// from "PARGGV", once for each pair tried) when the scope has no rows.
void PARGGV(Slice1<std::int32_t> list1, std::int32_t n1, Slice1<std::int32_t> list2, std::int32_t n2,
            std::int32_t seq, Slice1<std::int32_t> pairs, std::int32_t first, std::int32_t last,
            Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status);

// What one conductor kind (codes 42 GL, 43 GR, 44 GF, 45 GV, 46 M, 47 GP)
// searches: its model-directory entry, the thermal head-table row of its
// start (0: none), its fluid section (0: none) and the words a selection
// list of it may need.
struct ConductorKind {
  std::int32_t word;
  std::int32_t row;
  std::int32_t section;
  std::int64_t words;
};
ConductorKind conductor_kind(std::int32_t code);

// The selection of a reference that PARCNP has parsed (its lists at start1
// and start2 in the integer core, its sequence number and submodels): the
// conductor or link numbers of the kind in scope, GL and GR from the
// thermal then the fluid connection lists of list 1's nodes, GF the same
// from list 2's, GV by node pair, M and GP from the fluid lists alone.
// Appended to out(count + 1 ..); status that of PARGGV.
void select_conductors(std::int32_t code, std::int32_t n1, std::int32_t start1, std::int32_t n2,
                       std::int32_t start2, std::int32_t seq, std::int32_t ref_sub, std::int32_t last_sub,
                       Slice1<std::int32_t> out, std::int32_t& count, std::int32_t& status);

}  // namespace tna
