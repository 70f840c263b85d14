// Node references and node selections: the conversions between a user's
// node (its submodel and its own number, or an alias) and the internal node
// index, the node reference text that messages end with, and the selection
// of nodes by submodel and ZLABEL (blank, a label substring, or a "#" list
// of numbers, ranges and aliases with submodel prefixes). Reads the model
// directory, node numbers, labels, statuses and aliases; changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// The most characters of a "#" list without its trailing blanks, and of one
// value in it.
inline constexpr std::int32_t kZlabelLength = 512;
inline constexpr std::int32_t kZlabelValueLength = 40;

// The internal index of user node n of submodel m (its thermal nodes first,
// then its fluid nodes); 0 with a WARNING when m or n is unknown.
std::int32_t INTNOD(std::int32_t m, std::int32_t n);
// The user number of internal node i; 0 with a WARNING when i is out of range.
std::int32_t NODNUM(std::int32_t i);
// n := the user number of internal node i, path := the full path of its
// submodel (LSUBMD "ALL") with its length and status. An index out of range
// is a FATAL ERROR.
void LNDREF(std::int32_t i, std::int32_t& length, std::int32_t& n, TextRef path, std::int32_t& status);
// The node reference of internal node i (1 or more): "Node n in main model"
// or "Node n in model NAME (PATH)", a path of 256 characters or more shown as
// its first 253 and "...".
std::string node_reference(std::int32_t i);
// Appends the node reference of internal node i one blank after the last
// non-blank character of text, cut at its end: "Node n in main model" or
// "Node n in model NAME (PATH)", a path of 256 characters or more shown as
// its first 253 and "...". i = 0 leaves text unchanged.
void MESBLD(std::int32_t i, TextRef text);
// n := the user node number of an alias of submodel m (case-sensitive,
// blank padded); n 0 and status 0 when absent, status 2 when m is not a
// submodel.
void LGTALI(std::int32_t m, std::string_view alias, std::int32_t& n, std::int32_t& status);

// Whether internal node i lies in the selected submodels (p > 0 the subtree
// of p, p < 0 submodel -p alone) and matches zlabel: blank, a "#" list, or a
// text the node's label contains. status 1 for a bad selector, 2 for a "#"
// list over 512 characters, else that of LKFNUM; failures are reported as
// FAILURE messages beginning with context when report is non-zero.
bool NDOFZL(std::int32_t p, std::int32_t nsub, std::int32_t nt, std::int32_t i, std::int32_t report,
            std::string_view context, std::string_view zlabel, std::int32_t& status);
// Evaluates a "#" list for node i; groups without a prefix refer to
// submodel p. result is true at the first matching item. status 1 an unknown
// value (or one over 40 characters), 2 a range ending below its start, 3 two
// "-" in one item, 4 a range without end; or the failing status of a prefix.
void LKFNUM(std::int32_t p, const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub,
            std::int32_t i, std::int32_t report, std::string_view context, TextSlice names, std::string_view zlabel,
            bool& result, std::int32_t& status);
// list(1 .. count) := the internal indices of the nodes of the scanned
// submodels (r > 0 the subtree of r, r < 0 submodel -r) that NDOFZL accepts
// with selector p: for type "THERMAL", "FLUID" or "BOTH", thermal nodes first
// (status X skipped unless with_x is non-zero), each kind in index order, at
// most capacity (and the list's size) of them. status 0, or 1 with a FAILURE
// message.
void LSCHND(std::int32_t p, std::int32_t capacity, std::string_view type, std::int32_t with_x,
            std::string_view context, std::int32_t r, std::string_view zlabel, std::int32_t& status,
            Slice1<std::int32_t> list, std::int32_t& count);

}  // namespace tna
