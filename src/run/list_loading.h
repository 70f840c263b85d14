// What the list loaders of one model block share: the block's MDB list
// directory (2 integers by 290 list numbers, a list present when its second
// integer is non-zero), reading one list into a global model array from an
// offset with the array's size as its capacity, the words of the load-time
// layout of the integer dynamic core, the order that the lists searched by
// bisection must keep, and the dynamic-storage shortage text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"
#include "run/mdb_reader.h"
#include "store/search_sort.h"

namespace tna {

using MdbDirectory = Array2<std::int32_t>;
inline constexpr std::int32_t kMdbLists = 290;

inline bool list_present(const MdbDirectory& directory, std::int32_t list) {
  return list >= 1 && list <= directory.extent2() && directory.extent1() >= 2 && directory(2, list) != 0;
}

// Reads list `list` into target(offset + 1), target(offset + 2), ...; the
// capacity is the array's size. count := the number of elements read.
inline void read_list(Array1<std::int32_t>& target, std::int64_t offset, std::int32_t list, std::int32_t unit,
                      std::int64_t& count, std::int32_t& status) {
  SCOMII(offset, target.size(), list, unit, target.all(), count, status);
}
inline void read_list(Array1<double>& target, std::int64_t offset, std::int32_t list, std::int32_t unit,
                      std::int64_t& count, std::int32_t& status) {
  SCOMDD(offset, target.size(), list, unit, target.all(), count, status);
}
template <std::size_t W>
void read_list(Array1<Text<W>>& target, std::int64_t offset, std::int32_t list, std::int32_t unit,
               std::int64_t& count, std::int32_t& status) {
  SCOMZZ(offset, target.size(), list, unit, target.all(), count, status);
}

// Whether the `count` elements after `offset` rise strictly in the order
// their bisection search compares them: user numbers as signed integers,
// names by character codes with blank padding. A list out of order, or with
// an element twice, would hide some of its elements from the search.
inline bool rises_strictly(const Array1<std::int32_t>& list, std::int64_t offset, std::int64_t count) {
  for (std::int64_t i = offset + 2; i <= offset + count; ++i) {
    if (list(i) <= list(i - 1)) return false;
  }
  return true;
}
template <std::size_t W>
bool rises_strictly(const Array1<Text<W>>& list, std::int64_t offset, std::int64_t count) {
  for (std::int64_t i = offset + 2; i <= offset + count; ++i) {
    if (compare_padded(list(i).view(), list(i - 1).view()) <= 0) return false;
  }
  return true;
}

// Words of the pointer table at the start of the integer dynamic core while
// the model data base is loaded; the GL link area starts at word 12.
enum LoadCoreWord : std::int32_t {
  kGlAreaStart = 1,
  kGlAreaWords = 2,
  kGrAreaStart = 3,
  kGrAreaWords = 4,
  kGfAreaStart = 5,
  kGfAreaWords = 6,
  kLinkAreaLimit = 7,  // also where the block's list 66 is kept (205 words)
  kCopySourceStart = 8,  // list 35 of block 1
  kFlowAreaStart = 9,
  kFlowAreaWords = 10,
  kPcsScratchStart = 11,
  kFirstLinkWord = 12,
};
inline constexpr std::int32_t kIdCardWords = 205;  // list 66: 2 x 38 + 3 x 43

// The fatal "Insufficient dynamic storage" text: the current action, then
// the DYSTOR that would just do (needed) and the next multiple of 10000 above
// it as the setting to use.
std::string insufficient_dynamic_storage_text(std::string_view action, std::int64_t needed);

}  // namespace tna
