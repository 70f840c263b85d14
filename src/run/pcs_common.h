// Small shared pieces of the connection-list builders: node lookups in one
// model's slice of sorted user numbers, the model directory's per-model
// counts, signed conductor numbers and the bounded list writer.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/array1.h"
#include "store/search_sort.h"

namespace tna::pcs {

// The position (1..n) of |key| among numbers(1..n) by bisection; 0 when absent.
inline std::int32_t position_of(Slice1<std::int32_t> numbers, std::int32_t n, std::int32_t key) {
  if (n <= 0) return 0;
  std::int32_t status = 0, found = 0, pos = 0;
  SOFNDI(numbers, n, std::abs(key), status, found, pos);
  return status == 0 && found == 1 ? pos : 0;
}

inline std::int32_t sign_of(std::int32_t v) { return v < 0 ? -1 : 1; }

// A number moved away from zero by offset (the count of its kind before the model).
inline std::int32_t shifted(std::int32_t v, std::int32_t offset) { return v > 0 ? v + offset : v - offset; }

// Model directory word `word` of model m (items before it) and the model's own count.
struct ModelRange {
  std::int32_t before = 0;
  std::int32_t count = 0;
};
inline ModelRange range_of(const Array2<std::int32_t>& moddir, std::int32_t word, std::int32_t m) {
  return {moddir(word, m), moddir(word, m + 1) - moddir(word, m)};
}

// Appends words to a list at positions used + 1, ... up to a limit; a word
// that would pass the limit is not written and marks the writer failed.
class ListWriter {
 public:
  ListWriter(Slice1<std::int32_t> list, std::int64_t used, std::int64_t limit)
      : list_(list), used_(used), limit_(limit < list.size() ? limit : list.size()) {}
  bool put(std::int32_t word) {
    if (used_ + 1 > limit_) {
      failed_ = true;
      return false;
    }
    list_(++used_) = word;
    return true;
  }
  bool entry(std::int32_t partner, std::int32_t number) { return put(partner) && put(number); }
  // A link word pointing at the 0 written directly after it.
  bool section_end() { return put(-static_cast<std::int32_t>(used_ + 2)) && put(0); }
  std::int64_t used() const { return used_; }
  void set_used(std::int64_t used) { used_ = used; }
  std::int64_t limit() const { return limit_; }
  void set_limit(std::int64_t limit) { limit_ = limit < list_.size() ? limit : list_.size(); }
  bool failed() const { return failed_; }

 private:
  Slice1<std::int32_t> list_;
  std::int64_t used_;
  std::int64_t limit_;
  bool failed_ = false;
};

}  // namespace tna::pcs
