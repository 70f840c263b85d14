// Borrowing work space from the dynamic core. Space is taken and given back in
// stack order: a CoreLoan saves both next-free marks when it is made and puts
// them back when it goes out of scope, on every return path.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna {

class CoreLoan {
 public:
  CoreLoan() : real_mark_(FLAGS.NextFreeRealCore), int_mark_(FLAGS.NextFreeIntegerCore) {}
  ~CoreLoan() {
    FLAGS.NextFreeRealCore = real_mark_;
    FLAGS.NextFreeIntegerCore = int_mark_;
  }
  CoreLoan(const CoreLoan&) = delete;
  CoreLoan& operator=(const CoreLoan&) = delete;

  // Gives the next `words` real (integer) words: returns their first index
  // and advances the next-free mark past them. The caller has checked the
  // shortage first (core_shortage_stops).
  std::int64_t take_real(std::int64_t words);
  std::int64_t take_int(std::int64_t words);
  Slice1<double> real_slice(std::int64_t first, std::int64_t words) {
    return gar_dynamiccorereal.slice(first, words);
  }
  Slice1<std::int32_t> int_slice(std::int64_t first, std::int64_t words) {
    return gar_dynamiccoreint.slice(first, words);
  }

 private:
  std::int32_t real_mark_;
  std::int32_t int_mark_;
};

// The standard shortage text of the solution routines, with the shortage
// written as I9 into characters 42 to 50.
std::string insufficient_work_space_text(std::string_view routine, std::int64_t shortage);
// SLCRNC's own wording of the same message.
std::string slcrnc_insufficient_work_space_text(std::int64_t shortage);
// Writes shortage with I9 into characters 42 to 50 of text (1-based).
std::string with_shortage(std::string text, std::int64_t shortage);

// When shortage >= 1: reports text through SETERX at severity 4 (the run ends).
void core_shortage_stops(std::int64_t shortage, std::string_view text, std::int32_t number, std::string_view routine);

}  // namespace tna
