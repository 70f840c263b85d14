// The model directory and submodel paths: which submodel owns a node, a
// conductor or any list entry; the parent and ancestors of a submodel; the
// path text of names joined by ":"; and the resolution of a submodel prefix
// ("A:B:" in front of a reference) below the current submodel. Reads
// gar_modeldirectory and gar_modelnames, filled at load and never changed.
//
// The directory holds one column of 18 words per submodel in depth-first
// order (main model 1) and a totals column: word 1 the nesting level, word 2
// the subtree size, words 3 to 18 the counts of items of each kind in the
// submodels before it, so submodel m owns entries (word k of column m) + 1 to
// (word k of column m + 1) of the list of kind k.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// Directory words.
inline constexpr std::int32_t kDirLevel = 1;
inline constexpr std::int32_t kDirSubtree = 2;
inline constexpr std::int32_t kDirThermalNodes = 3;
inline constexpr std::int32_t kDirLinearConds = 4;
inline constexpr std::int32_t kDirFluidicConds = 5;
inline constexpr std::int32_t kDirRadiativeConds = 6;
inline constexpr std::int32_t kDirVfacConds = 7;
inline constexpr std::int32_t kDirRealConstants = 8;
inline constexpr std::int32_t kDirIntegerConstants = 9;
inline constexpr std::int32_t kDirCharPointers = 10;
inline constexpr std::int32_t kDirConstantNames = 11;
inline constexpr std::int32_t kDirCharNames = 13;  // constant names before the character ones
inline constexpr std::int32_t kDirUserArrays = 14;
inline constexpr std::int32_t kDirCharElements = 15;
inline constexpr std::int32_t kDirFluidNodes = 16;
inline constexpr std::int32_t kDirMassFlowLinks = 17;
inline constexpr std::int32_t kDirNodeAliases = 18;
inline constexpr std::int32_t kDirWords = 18;

// The most names a submodel path holds (nesting levels 0 to 99), the most
// level names in one prefix, and the most submodels one prefix may match.
inline constexpr std::int32_t kPathNames = 100;
inline constexpr std::int32_t kPrefixLevels = 99;
inline constexpr std::int32_t kPrefixCandidates = 100;

// The submodel owning an internal node index (thermal nodes by word 3, fluid
// nodes, after NumThermalNodes, by word 16). No range check: an index <= 0
// gives 1, one beyond the last node NumSubmodels.
std::int32_t NDSSMD(std::int32_t node);
// The submodel owning a conductor of type 1 GL, 2 GR, 3 GF, 4 GV or 5
// mass-flow link; any other type is a FATAL ERROR.
std::int32_t CDSSMD(std::int32_t conductor, std::int32_t type);
// m := the first submodel whose entries of the given directory word hold
// index, 0 when none does.
void SUBMDE(std::int32_t index, std::int32_t word, std::int32_t& m);
// parent := the parent of submodel m: 0 for the main model (and for a number
// that is not a submodel), 1 for level 1, else the nearest submodel before m
// one level up (0 when there is none).
void GetParentModelNumber(std::int32_t m, std::int32_t& parent);

// out(1 .. count) := the names of the ancestors of m from the main model down
// to m itself, count = level(m) + 1. status 2 for an invalid model number, 3
// for a directory whose levels do not lead back to the main model, 4 for a
// path longer than out holds; each reported as a FAILURE.
void SCCNAM(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t ncols, TextSlice names,
            std::int32_t m, TextSlice out, std::int32_t& count, std::int32_t& status);
// path := the submodel path of m for the option: blank or "ALL" the whole
// path, "SUBMODEL" m's name, "ROOT" the path without m (the main model's name
// for the main model). length := its significant length. status 0; 1 option
// not recognised and 2 SCCNAM failed (path blank, length 1); 3 path cut to
// the length of the path text.
void LSUBMD(std::string_view option, std::int32_t m, std::int32_t& length, TextRef path, std::int32_t& status);
// The path (option as LSUBMD) of the submodel owning an internal node index,
// in `length` characters; failures come back as the texts
// "SUBMDN: Invalid node number", "SUBMDN: Invalid argument",
// "SUBMDN: Unexpected error".
std::string SUBMDN(std::int32_t node, std::string_view option, std::size_t length = 256);
// The same for the current submodel, MODEL.
std::string SUBMOD(std::string_view option, std::size_t length = 256);

// Resolves the submodel prefix that starts at position of text (declared
// length text.size(), read up to text_length) below the current submodel.
// On success with a prefix: result := the submodel, position := the first
// character after the prefix, status 0. Without a prefix nothing changes.
// status 1 a syntax error (an empty level name or one longer than 24), 2 a
// submodel not found, not unique, or named by more than 99 level names;
// reported as FAILURE messages when report is non-zero.
void LSMINT(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t report,
            std::int32_t current, TextSlice names, std::string_view text, std::int32_t text_length,
            std::int32_t& position, std::int32_t& result, std::int32_t& status);
// The candidates below current for the level names 1 .. nlevels: a single
// "CURRENT" gives current; otherwise every submodel of the subtree named by
// level 1 (upper-cased) from which the further names walk down child by child,
// a direct child of current winning at once. status -1 directory dimensions
// not positive, 1 current out of range, 2 no level names, 3 a failed walk, 4
// more candidates than the list holds (count := its size).
void SNMINC(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t current,
            TextSlice levels, std::int32_t nlevels, TextSlice names, Slice1<std::int32_t> candidates,
            std::int32_t& count, std::int32_t& status);
// reached := the submodel found by walking the level names down from start,
// each a direct child of the one before; 0 when a name has no such child.
// status -1, 1 start out of range, 2 no level names.
void SNMLVX(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t start,
            TextSlice levels, std::int32_t nlevels, TextSlice names, std::int32_t& reached, std::int32_t& status);
// found := the first submodel of the given level within start's subtree
// whose name equals name upper-cased, 0 when none. status -1, 1 start out of
// range, 2 a negative level.
void SNMLVL(const Array2<std::int32_t>& directory, std::int32_t nwords, std::int32_t nsub, std::int32_t start,
            std::int32_t level, std::string_view name, TextSlice names, std::int32_t& found, std::int32_t& status);

}  // namespace tna
