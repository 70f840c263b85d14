// Test fixture: named user arrays of submodels in order (integer, real,
// character and time-event values) written into the names, descriptors,
// value stores and packed character store, with the model directory words
// that locate them, as loading leaves them. Build the model first.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

// Specs gathered by add() are turned by build() into one descriptor list and three value pools
// (integer, real, character), all filled locally first so that the global stores can be allocated
// at their final sizes and then copied into. Each descriptor holds the 1-based offset of its
// values in the pool its type selects. Arrays keep the order they were added in, while the
// directory counts them by submodel, so add them in ascending submodel order.
class NamedUserArrays {
 public:
  struct Spec {
    std::int32_t submodel;
    std::string name;
    std::int32_t type;
    std::vector<std::int32_t> extents;
    std::vector<double> values;     // types 1, 2, 5
    std::vector<std::string> texts; // type 3
  };
  void add(Spec s) { specs_.push_back(std::move(s)); }
  void build() {
    std::vector<std::int32_t> info, pointers, ints;
    std::vector<double> reals;
    std::string chars;
    const std::int32_t nsub = FLAGS.NumSubmodels;
    // Word 14 holds the number of arrays in earlier submodels. With arrays in submodels 1, 1 and 2
    // it becomes 0, 2, 3; the extra pass at nsub + 1 gives the last submodel an end.
    for (std::int32_t m = 1, a = 0; m <= nsub + 1; ++m) {
      gar_modeldirectory(14, m) = a;
      for (const Spec& s : specs_) a += s.submodel == m ? 1 : 0;
    }
    for (const Spec& s : specs_) {
      // Records vary in length: four words, then the extents. After a first array with two
      // extents, the next pointer is 7.
      pointers.push_back(static_cast<std::int32_t>(info.size()) + 1);
      std::int32_t count = 1, offset = 0;
      for (std::int32_t e : s.extents) count *= e;
      if (s.type == 1) {
        offset = static_cast<std::int32_t>(ints.size()) + 1;
        for (double v : s.values) ints.push_back(static_cast<std::int32_t>(v));
      } else if (s.type == 3) {
        offset = static_cast<std::int32_t>(chars.size()) + 1;
        // Offsets count characters, not elements: "AB" and "C" take five with their terminators,
        // so the next text array starts at 6.
        for (const std::string& t : s.texts) chars += t + '\0';
      } else {
        offset = static_cast<std::int32_t>(reals.size()) + 1;
        reals.insert(reals.end(), s.values.begin(), s.values.end());
      }
      info.insert(info.end(), {s.type, count, offset, static_cast<std::int32_t>(s.extents.size())});
      info.insert(info.end(), s.extents.begin(), s.extents.end());
    }
    // Rounds up to whole 133-character elements: 5 becomes 133, 134 becomes 266, and 0 stays 0.
    chars.resize((chars.size() + 132) / 133 * 133, ' ');
    FLAGS.NumAllArrays = static_cast<std::int32_t>(specs_.size());
    FLAGS.LenCharValue = 133;
    FLAGS.NumCharArrayElements = static_cast<std::int32_t>(chars.size() / 133);
    gar_arraynames.allocate(static_cast<std::int64_t>(specs_.size()));
    gar_arrayinfopointers.allocate(static_cast<std::int64_t>(specs_.size()));
    gar_arrayinfolist.allocate(static_cast<std::int64_t>(info.size()));
    gar_arrayvaluesint.allocate(static_cast<std::int64_t>(ints.size()));
    gar_arrayvaluesreal.allocate(static_cast<std::int64_t>(reals.size()));
    gar_arrayvalueschar.allocate(static_cast<std::int64_t>(chars.size() / 133));
    for (std::size_t i = 0; i < specs_.size(); ++i) {
      gar_arraynames(static_cast<std::int64_t>(i + 1)) = specs_[i].name;
      gar_arrayinfopointers(static_cast<std::int64_t>(i + 1)) = pointers[i];
    }
    for (std::size_t i = 0; i < info.size(); ++i) gar_arrayinfolist(static_cast<std::int64_t>(i + 1)) = info[i];
    for (std::size_t i = 0; i < ints.size(); ++i) gar_arrayvaluesint(static_cast<std::int64_t>(i + 1)) = ints[i];
    for (std::size_t i = 0; i < reals.size(); ++i) gar_arrayvaluesreal(static_cast<std::int64_t>(i + 1)) = reals[i];
    // Cuts at fixed widths, so a text may run across two elements.
    for (std::size_t e = 0; e < chars.size() / 133; ++e) {
      gar_arrayvalueschar(static_cast<std::int64_t>(e + 1)) = std::string_view(chars).substr(e * 133, 133);
    }
  }
  static std::string packed() {
    std::string s;
    for (std::int64_t e = 1; e <= gar_arrayvalueschar.size(); ++e) s += gar_arrayvalueschar(e).str();
    return s;
  }

 private:
  std::vector<Spec> specs_;
};

}  // namespace tna::testing
