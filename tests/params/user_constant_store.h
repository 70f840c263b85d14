// Test fixture: user constants of each submodel written into the constant
// names, values, character pointers and packed character store, with the
// model directory words that locate them, as loading leaves them. Build the
// model first (ModelBuilder), then the constants.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

// Callers fill the constants per submodel through submodel(), then call build() once the model's
// submodel count is in FLAGS. build() joins them into global arrays and records in the model
// directory where each submodel's share begins.
class UserConstantStore {
 public:
  struct Submodel {
    std::vector<std::pair<std::string, double>> real;
    std::vector<std::pair<std::string, std::int32_t>> integer;
    std::vector<std::pair<std::string, std::string>> text;
  };
  // The constants of submodel m (1 = main model).
  Submodel& submodel(std::int32_t m) {
    // The index m counts from 1. Asking for a higher submodel can grow the vector and move its
    // elements, so a reference obtained earlier must not be used after that.
    if (subs_.size() < static_cast<std::size_t>(m)) subs_.resize(static_cast<std::size_t>(m));
    return subs_[static_cast<std::size_t>(m - 1)];
  }

  void build() {
    const std::int32_t nsub = FLAGS.NumSubmodels;
    // Submodels that were never filled become empty entries here, and entries beyond the model's
    // count are dropped.
    subs_.resize(static_cast<std::size_t>(nsub));
    std::vector<std::string> names;
    std::vector<double> reals;
    std::vector<std::int32_t> ints, pointers;
    std::string store;  // whole 133-character elements
    for (std::int32_t m = 1; m <= nsub; ++m) {
      Submodel& s = subs_[static_cast<std::size_t>(m - 1)];
      // Sorting is by name within one kind, so a submodel has three separately ordered runs of
      // names. Constants of equal name and kind end up in no particular order.
      auto by_name = [](const auto& a, const auto& b) { return a.first < b.first; };
      std::sort(s.real.begin(), s.real.end(), by_name);
      std::sort(s.integer.begin(), s.integer.end(), by_name);
      std::sort(s.text.begin(), s.text.end(), by_name);
      // These words hold the number of items stored before submodel m, so its first item is at
      // word + 1 in the one-based arrays. With two reals in submodel 1 and one in submodel 2, word
      // 8 reads 0, 2 and, in the closing column, 3.
      gar_modeldirectory(8, m) = static_cast<std::int32_t>(reals.size());
      gar_modeldirectory(9, m) = static_cast<std::int32_t>(ints.size());
      gar_modeldirectory(10, m) = static_cast<std::int32_t>(pointers.size());
      gar_modeldirectory(11, m) = static_cast<std::int32_t>(names.size());
      gar_modeldirectory(15, m) = static_cast<std::int32_t>(store.size() / 133);
      // Names and values are appended in step, so the i-th real name of a submodel belongs to its
      // i-th real value. The order real, integer, text must stay, because the names share one
      // array and their kind follows from their position.
      for (const auto& [name, value] : s.real) {
        names.push_back(name);
        reals.push_back(value);
      }
      for (const auto& [name, value] : s.integer) {
        names.push_back(name);
        ints.push_back(value);
      }
      // Taken after the real and integer names are in, this marks where the submodel's text names
      // start; they run up to word 11 of the next column.
      gar_modeldirectory(13, m) = static_cast<std::int32_t>(names.size());
      std::string own;
      for (const auto& [name, value] : s.text) {
        names.push_back(name);
        // Pointers are one-based and relative to the submodel's own text, not to the whole store.
        // For "ab" and "c" they are 1 and 4, as the null after "ab" takes the third place.
        pointers.push_back(static_cast<std::int32_t>(own.size()) + 1);
        own += value + '\0';
      }
      // The length is rounded up to whole elements, so the next submodel starts on an element
      // boundary: 5 characters become 133, 134 become 266, and none stay none.
      own.resize((own.size() + 132) / 133 * 133, ' ');
      store += own;
    }
    // The extra column after the last submodel closes the ranges, so the count for any submodel is
    // the next column's word minus its own. The directory must have room for it.
    gar_modeldirectory(8, nsub + 1) = static_cast<std::int32_t>(reals.size());
    gar_modeldirectory(9, nsub + 1) = static_cast<std::int32_t>(ints.size());
    gar_modeldirectory(10, nsub + 1) = static_cast<std::int32_t>(pointers.size());
    gar_modeldirectory(11, nsub + 1) = static_cast<std::int32_t>(names.size());
    gar_modeldirectory(13, nsub + 1) = static_cast<std::int32_t>(names.size());
    gar_modeldirectory(15, nsub + 1) = static_cast<std::int32_t>(store.size() / 133);
    FLAGS.NumRealUserConstants = static_cast<std::int32_t>(reals.size());
    FLAGS.NumIntegerUserConstants = static_cast<std::int32_t>(ints.size());
    FLAGS.NumCharUserConstants = static_cast<std::int32_t>(pointers.size());
    FLAGS.NumCharUserElements = static_cast<std::int32_t>(store.size() / 133);
    FLAGS.NumAllUserConstants = static_cast<std::int32_t>(names.size());
    gar_userconstnames.allocate(static_cast<std::int64_t>(names.size()));
    gar_userconstvaluesreal.allocate(static_cast<std::int64_t>(reals.size()));
    gar_userconstvaluesint.allocate(static_cast<std::int64_t>(ints.size()));
    gar_userconstpointerschar.allocate(static_cast<std::int64_t>(pointers.size()));
    gar_userconstvalueschar.allocate(static_cast<std::int64_t>(store.size() / 133));
    for (std::size_t i = 0; i < names.size(); ++i) gar_userconstnames(static_cast<std::int64_t>(i + 1)) = names[i];
    for (std::size_t i = 0; i < reals.size(); ++i) gar_userconstvaluesreal(static_cast<std::int64_t>(i + 1)) = reals[i];
    for (std::size_t i = 0; i < ints.size(); ++i) gar_userconstvaluesint(static_cast<std::int64_t>(i + 1)) = ints[i];
    for (std::size_t i = 0; i < pointers.size(); ++i) {
      gar_userconstpointerschar(static_cast<std::int64_t>(i + 1)) = pointers[i];
    }
    for (std::size_t e = 0; e < store.size() / 133; ++e) {
      gar_userconstvalueschar(static_cast<std::int64_t>(e + 1)) = std::string_view(store).substr(e * 133, 133);
    }
  }

  // The packed character store as one text.
  static std::string packed() {
    std::string s;
    for (std::int64_t e = 1; e <= gar_userconstvalueschar.size(); ++e) s += gar_userconstvalueschar(e).str();
    return s;
  }

 private:
  std::vector<Submodel> subs_;
};

}  // namespace tna::testing
