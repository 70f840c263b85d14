// The walks of the conductor selection: over the thermal and the fluid
// connection lists with the sequence rule, and over the GV node pairs. The
// statements collect what they select, the CSV headings name it as they
// go; both meet the same conductors in the same order. Nothing is kept.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"
#include "store/messages.h"
#include "store/search_sort.h"
#include "store/submodel_paths.h"
#include "thermal/connection_walkers.h"

namespace tna::conductor_walk {

// n is in list(1 .. count); a list of every node holds all without search.
inline bool holds(Slice1<std::int32_t> list, std::int32_t count, std::int32_t n, std::int32_t every) {
  if (count >= every) return true;
  std::int32_t st = 0, found = 0, pos = 0;
  SOFNDI(list, count, n, st, found, pos);
  return found == 1;
}

// The sequence rule: a conductor's running number among the conductors of
// the kind that the scanned node's list holds for the same partner and the
// same owner (by model directory entry word), wherever they stand in the
// list, so parallel conductors with others listed between them are told
// apart. Only the partners met are cleared for the next node: a node costs
// the length of its list, not the size of the model.
class SequenceCounter {
 public:
  SequenceCounter(std::int32_t nodes, std::int32_t word) : latest_(nodes), word_(word) {}

  void start_node() {
    for (const Count& c : counts_) latest_(c.partner) = 0;
    counts_.clear();
  }
  // The number of conductor g with partner m (an internal node index).
  std::int32_t next(std::int32_t m, std::int32_t g) {
    std::int32_t owner = 0;
    SUBMDE(g, word_, owner);
    for (std::size_t i = latest_(m); i != 0; i = counts_[i - 1].earlier) {
      if (counts_[i - 1].owner == owner) return ++counts_[i - 1].count;
    }
    counts_.push_back({m, owner, 1, latest_(m)});
    latest_(m) = counts_.size();
    return 1;
  }

 private:
  // One partner and owner met; earlier chains the partner's other owners
  // (position in counts_ + 1, 0 at the end).
  struct Count {
    std::int32_t partner, owner, count;
    std::size_t earlier;
  };
  Array1<std::size_t> latest_;  // by partner: its latest Count's position + 1, 0 when none
  std::vector<Count> counts_;
  std::int32_t word_;
};

// The conductors whose two ends are one node: a conductor between a tied
// node and its master, or between two nodes tied to one master, stands twice
// in the master's list with the master as partner (once from each end). The
// second meeting is known by the first; cleared for each node.
class SelfJoins {
 public:
  void start_node() { met_.clear(); }
  // True the first time conductor g is met at the scanned node.
  bool first_meeting(std::int32_t g) {
    if (std::find(met_.begin(), met_.end(), g) != met_.end()) return false;
    met_.push_back(g);
    return true;
  }

 private:
  std::vector<std::int32_t> met_;
};

// visit(g, n, m, counter) for each conductor numbered first .. last in
// section `row` (1 GL, 3 GR, 5 GF) of the compact lists of the thermal nodes
// n of scan (up to its first fluid node) whose partner m is in partner; GL
// and GR once for a pair of two scanned nodes, and once for a conductor whose
// ends the ties made one node; for seq > 0 only those whose counter equals
// seq. A false return from visit ends the walk.
template <class Visit>
void thermal_lists(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
                   std::int32_t seq, Slice1<std::int32_t> pcs, const Array2<std::int32_t>& heads, std::int32_t first,
                   std::int32_t last, std::int32_t nf, std::int32_t nt, std::int32_t row, std::int32_t word,
                   Visit&& visit) {
  const std::int32_t every = nt + nf;
  const bool pairwise = row == 1 || row == 3;
  SequenceCounter sequence(every, word);
  SelfJoins self_joins;
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t n = scan(i);
    if (n > nt) break;
    const bool in_partner = holds(partner, np, n, every);
    const std::int32_t start = heads(row, n), entries = heads(row + 1, n);
    sequence.start_node();
    self_joins.start_node();
    for (std::int32_t e = 0; e < entries; ++e) {
      const std::int64_t at = std::int64_t{start} + 2 * std::int64_t{e};
      const std::int32_t m = pcs(at), g = pcs(at + 1);
      if (g < first || g > last || !holds(partner, np, m, every)) continue;
      if (pairwise && m < n && in_partner && holds(scan, ns, m, every)) continue;
      if (m == n && !self_joins.first_meeting(g)) continue;
      const std::int32_t counter = sequence.next(m, g);
      if ((seq == 0 || seq == counter) && !visit(g, n, m, counter)) return;
    }
  }
}

// The same over the fluid connection lists (walked with SFUNPK, partners of
// status X included) of the fluid nodes n of scan (internal indices above
// nt): the entries of section (1 links, 2 GL, 3 GR, 4 GF) numbered first ..
// last, for links only those whose first end (link_ends(2g - 1)) is the
// scanned node; m is the partner's internal index. routine names the walk's
// loop guard.
template <class Visit>
void fluid_lists(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
                 std::int32_t seq, Slice1<std::int32_t> link_ends, Slice1<std::int32_t> fpcs,
                 Slice1<std::int32_t> fheads, std::int32_t first, std::int32_t last, std::int32_t section,
                 std::int32_t word, std::int32_t nf, std::int32_t nt, Slice1<Text<1>> thermal_statuses,
                 std::string_view routine, Visit&& visit) {
  if (last < first) return;  // nothing in scope: no list to walk
  const std::int32_t every = nt + nf;
  const bool pairwise = section == 2 || section == 3;
  SequenceCounter sequence(every, word);
  for (std::int32_t i = 1; i <= ns; ++i) {
    const std::int32_t n = scan(i);
    if (n <= nt) continue;
    const std::int32_t f = n - nt;
    if (f > nf) continue;
    const bool in_partner = holds(partner, np, n, every);
    sequence.start_node();
    std::int32_t s = 0, g = 0, q = 0;
    std::int64_t cursor = 0;
    LoopGuard guard(routine);
    for (;;) {
      guard.tick();
      SFUNPK(1, f, thermal_statuses, fpcs, fheads, s, cursor, g, q);
      if (s > section) break;
      if (s != section || g < first || g > last) continue;
      if (section == 1 && link_ends(2 * std::int64_t{g} - 1) != f) continue;
      const std::int32_t m = section == 1 ? nt + q : q;
      if (!holds(partner, np, m, every)) continue;
      if (pairwise && m < n && in_partner && holds(scan, ns, m, every)) continue;
      const std::int32_t counter = sequence.next(m, g);
      if ((seq == 0 || seq == counter) && !visit(g, n, m, counter)) return;
    }
  }
}

// For each x of list1 and y of list2, in order, the rows first .. last of
// pairs (two words a row, ascending) stored as (x, y): visit(row, x, y, j)
// for every such row, the j-th of their run, for seq 0; else for the
// seq-th alone, j = seq. no_rows() for each pair tried when the scope has
// no rows.
template <class Visit, class NoRows>
void gv_pairs(Slice1<std::int32_t> list1, std::int32_t n1, Slice1<std::int32_t> list2, std::int32_t n2,
              std::int32_t seq, Slice1<std::int32_t> pairs, std::int32_t first, std::int32_t last, Visit&& visit,
              NoRows&& no_rows) {
  const std::int32_t rows = last - first + 1;
  const auto row_is = [&](std::int32_t r, std::int32_t x, std::int32_t y) {
    return pairs(2 * std::int64_t{r} - 1) == x && pairs(2 * std::int64_t{r}) == y;
  };
  std::int32_t key_words[2] = {0, 0};
  const Slice1<std::int32_t> key(key_words, 2);
  for (std::int32_t i = 1; i <= n1; ++i) {
    for (std::int32_t k = 1; k <= n2; ++k) {
      const std::int32_t x = list1(i), y = list2(k);
      if (rows <= 0) {
        no_rows();
        continue;
      }
      key(1) = x;
      key(2) = y;
      std::int32_t st = 0, found = 0, pos = 0;
      SOFNDM(pairs.slice(2 * (std::int64_t{first} - 1) + 1, 2 * std::int64_t{rows}), 2, rows, key, st, found, pos);
      if (found != 1) continue;
      const std::int32_t r = first + pos - 1;
      if (seq == 0) {
        for (std::int32_t row = r; row <= last && row_is(row, x, y); ++row) visit(row, x, y, row - r + 1);
      } else if (std::int64_t{r} + seq - 1 <= last && row_is(r + seq - 1, x, y)) {
        visit(r + seq - 1, x, y, seq);
      }
    }
  }
}

}  // namespace tna::conductor_walk
