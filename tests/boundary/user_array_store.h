// Test fixture: user arrays written into the descriptor list and the value
// stores as loading leaves them, numbered 1, 2, ... in the order they are
// added; and the Table headers of the ACD layout.
#pragma once

#include <cstdint>
#include <vector>

#include "store/global_arrays.h"
#include "store/model_sizes.h"

namespace tna::testing {

class UserArrayStore {
 public:
  // A plain array of type 1, 2, 5 or 6: its descriptor words after the type
  // are the allocated size (the number of values unless given), the offset
  // and the extents (one extent of the value count when none are given).
  int plain(std::int32_t type, const std::vector<double>& values, std::vector<std::int32_t> extents = {},
            std::int32_t allocated = -1) {
    const auto n = static_cast<std::int32_t>(values.size());
    if (extents.empty()) extents = {n};
    info_.push_back(static_cast<std::int32_t>(words_.size()) + 1);
    words_.insert(words_.end(), {type, allocated < 0 ? n : allocated, static_cast<std::int32_t>(reals_.size()) + 1,
                                 static_cast<std::int32_t>(extents.size())});
    words_.insert(words_.end(), extents.begin(), extents.end());
    if (type == 1) {
      for (double v : values) ints_.push_back(static_cast<std::int32_t>(v));
      words_[static_cast<std::size_t>(info_.back() + 1)] = static_cast<std::int32_t>(ints_.size()) - n + 1;
    } else {
      reals_.insert(reals_.end(), values.begin(), values.end());
    }
    return static_cast<int>(info_.size());
  }
  // A pair table x1, y1, x2, y2, ... of extents (2, N).
  int pairs(const std::vector<double>& xy) {
    return plain(2, xy, {2, static_cast<std::int32_t>(xy.size() / 2)});
  }
  // A Table array of V variables with its header words and reals.
  int table(std::int32_t V, const std::vector<std::int32_t>& header, const std::vector<double>& reals) {
    info_.push_back(static_cast<std::int32_t>(words_.size()) + 1);
    words_.insert(words_.end(), {4, static_cast<std::int32_t>(header.size()), static_cast<std::int32_t>(ints_.size()) + 1,
                                 static_cast<std::int32_t>(reals.size()), static_cast<std::int32_t>(reals_.size()) + 1, V});
    ints_.insert(ints_.end(), header.begin(), header.end());
    reals_.insert(reals_.end(), reals.begin(), reals.end());
    return static_cast<int>(info_.size());
  }
  // A one-variable Table: x values, then y values.
  int table1(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<std::int32_t>(x.size());
    std::vector<double> reals = x;
    reals.insert(reals.end(), y.begin(), y.end());
    return table(1, {1, 1, 2, n, 1, n + 1}, reals);
  }
  // A two-variable Table of the ACD layout: f(i, j) at axis values x1(i), x2(j).
  template <class F>
  int table2(const std::vector<double>& x1, const std::vector<double>& x2, F f, std::vector<std::int32_t> order = {1, 2}) {
    const auto n1 = static_cast<std::int32_t>(x1.size()), n2 = static_cast<std::int32_t>(x2.size());
    std::vector<double> reals;
    for (std::int32_t i = 1; i <= n1; ++i) {
      for (std::int32_t j = 1; j <= n2; ++j) reals.push_back(f(x1[static_cast<std::size_t>(i - 1)], x2[static_cast<std::size_t>(j - 1)]));
    }
    reals.insert(reals.end(), x1.begin(), x1.end());
    reals.insert(reals.end(), x2.begin(), x2.end());
    return table(2, acd_header2(n1, n2, order), reals);
  }
  static std::vector<std::int32_t> acd_header2(std::int32_t n1, std::int32_t n2, std::vector<std::int32_t> order = {1, 2}) {
    std::vector<std::int32_t> h = {2, order[0], order[1], 2, n1, n1 * n2 + 1};
    for (std::int32_t i = 1; i <= n1; ++i) h.insert(h.end(), {n2, n1 * n2 + n1 + 1, (i - 1) * n2 + 1});
    return h;
  }
  // Writes the arrays into the global arrays (freed first by reset_run_state).
  void build() const {
    FLAGS.NumAllArrays = static_cast<std::int32_t>(info_.size());
    FLAGS.LenCharValue = 133;
    gar_arrayinfopointers.allocate(static_cast<std::int64_t>(info_.size()));
    gar_arrayinfolist.allocate(static_cast<std::int64_t>(words_.size()));
    gar_arrayvaluesint.allocate(static_cast<std::int64_t>(ints_.size()));
    gar_arrayvaluesreal.allocate(static_cast<std::int64_t>(reals_.size()));
    gar_arrayvalueschar.allocate(0);
    for (std::size_t i = 0; i < info_.size(); ++i) gar_arrayinfopointers(static_cast<std::int64_t>(i + 1)) = info_[i];
    for (std::size_t i = 0; i < words_.size(); ++i) gar_arrayinfolist(static_cast<std::int64_t>(i + 1)) = words_[i];
    for (std::size_t i = 0; i < ints_.size(); ++i) gar_arrayvaluesint(static_cast<std::int64_t>(i + 1)) = ints_[i];
    for (std::size_t i = 0; i < reals_.size(); ++i) gar_arrayvaluesreal(static_cast<std::int64_t>(i + 1)) = reals_[i];
  }
  // Position of word k (1 = the type) of array n's descriptor, for changing it.
  std::int32_t descriptor(int n, int k) const { return info_[static_cast<std::size_t>(n - 1)] + k - 1; }

 private:
  std::vector<std::int32_t> info_, words_, ints_;
  std::vector<double> reals_;
};

}  // namespace tna::testing
