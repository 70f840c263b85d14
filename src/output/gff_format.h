// The layout of GFF neutral files: the record types in their order, the
// block each belongs to and the count that must hold for it, the attribute
// lists with their value types and maps, the block words of the entity list
// and the real format of the data lines. Reads the model sizes (FLAGS) and
// the control constant FORMAT; leaves nothing behind.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/messages.h"

namespace tna {

// The record types, numbered in the order of the file.
enum class GffRecordType : std::int32_t {
  ThermalNode = 1,
  ThermalConductor,
  FluidNode,
  FluidConductor,
  IntegerUserConstant,
  RealUserConstant,
  CharacterUserConstant,
};

// The block words of the entity list; flag i of a file's block flags belongs
// to word i. Word 1 (blank) is set only for a blank list and selects every
// block.
inline constexpr std::int32_t kGffBlocks = 4;
inline constexpr std::int32_t kGffNodesBlock = 2;
inline constexpr std::int32_t kGffConductorsBlock = 3;
inline constexpr std::int32_t kGffConstantsBlock = 4;
inline const std::array<Text<10>, kGffBlocks> kGffBlockWords{Text<10>(""), Text<10>("NODES"),
                                                             Text<10>("CONDUCTORS"), Text<10>("CONSTANTS")};
using GffBlockFlags = std::array<std::int32_t, kGffBlocks>;  // flag of block word i at [i - 1]

// The maps of coded attributes.
enum class GffMap { None, Model, ThermalNodeType, ThermalConductorType, FluidNodeType, FluidConductorType, Status };

struct GffAttribute {
  std::string_view name;
  std::string_view type;  // "FLOAT", "INTEGER" or "STRING"
  GffMap map = GffMap::None;
};

struct GffRecordLayout {
  std::string_view name;
  std::int32_t block;             // kGffNodesBlock, kGffConductorsBlock or kGffConstantsBlock
  std::string_view comment;       // the comment line before its Record line, or empty
  std::span<const GffAttribute> attributes;
  bool spare_entities;            // followed by the user-defined nodal entities
};

const GffRecordLayout& gff_record_layout(GffRecordType type);

// The texts of a map, code 1 first (the model map has none: its texts are the
// submodel paths).
std::span<const std::string_view> gff_map_texts(GffMap map);

// Whether the block of a record type is selected by the flags, and the record
// types present in a file with those flags for the current model sizes, in
// file order: position k holds record type number k.
bool gff_block_selected(const GffBlockFlags& flags, std::int32_t block);
std::vector<GffRecordType> gff_present_record_types(const GffBlockFlags& flags);

// The real format of the data lines: "(G12.6)" when FORMAT is "*" (blank
// padded), else FORMAT's 8 characters in parentheses.
std::string gff_real_format_text(std::string_view format);


// The number of models the record writers walk (entry 2 of the main model's
// directory column), and the items of one kind held by model m: the indices
// from entry `entry` of m plus 1 to that of model m + 1 (the totals column
// for the last model). A directory that does not fit the model sizes (a
// count outside 0 .. NumSubmodels, a bound outside 0 .. total) is an
// unrecoverable error of the routine.
std::int32_t gff_model_count(std::string_view routine);
struct GffRange {
  std::int64_t first, last;  // empty when last < first
};
GffRange gff_model_items(std::int32_t entry, std::int32_t m, std::int64_t total, std::string_view routine);

// Element i of a model array, checked: an index outside the array is an
// unrecoverable error of the routine.
template <class T>
const T& gff_element(const Array1<T>& a, std::int64_t i, std::string_view routine) {
  if (i < 1 || i > a.size()) ERROR(routine);
  return a(i);
}

}  // namespace tna
