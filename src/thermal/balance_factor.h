// The factor of a block of nodes' balances: the matrix of their conductances
// (column b's diagonal its node's conductance to held nodes plus the column's
// other words, each word the conductance by which one node's net inflow rises
// with another's temperature, so no word is negative), factorised without
// pivoting in a fill-reducing order, each pivot the sum of its column's
// remaining words and held conductance: the elimination adds positive terms
// only, so that a pivot of 1e-3 W/K beside ties of 1e9 W/K keeps its digits.
// A block of kSupernodalFrom nodes or more is factorised in supernodes:
// columns of the same pattern are eliminated together, their updates dense
// products; where the words are symmetric (no radiation between nodes of the
// block) one half is formed. A smaller block is factorised a column at a
// time, left-looking, where the supernodes' set-up would cost more than
// their products save (an insulation blanket of 180 nodes: 1.4 times the
// instructions). The pattern is
// analysed once; nothing is allocated from one factorisation or solve to the
// next.
#pragma once

#include <cstdint>
#include <vector>

namespace tna {

class BalanceFactor {
 public:
  static constexpr std::int64_t kSupernodalFrom = 1000;

  // Orders and analyses the symmetric pattern of n unknowns whose neighbours
  // of unknown r (0-based) are neighbour[start[r] .. start[r + 1] - 1], both
  // directions listed. False where the ordering or analysis could not be
  // made.
  bool analyse(std::int64_t n, const std::vector<std::int64_t>& start, const std::vector<std::int64_t>& neighbour);

  // The number of words (each pair of neighbours twice, a word each way).
  std::int64_t words() const { return 2 * pairs_; }
  // Where the word (neighbour[e], r) sits among them, for neighbour entry e of
  // unknown r: the conductance by which the balance of neighbour[e] rises
  // with the temperature of r.
  std::int64_t word(std::int64_t e) const { return word_of_[static_cast<std::size_t>(e)]; }
  // The place of the word the other way, (r, neighbour[e]), from that of
  // (neighbour[e], r).
  static std::int64_t other_way(std::int64_t word) { return word ^ 1; }

  // Factorises the words and each unknown's held conductance (all of them
  // not negative); the factor in hand serves where they are the same as it
  // was made from. False on a pivot that is not positive and finite; a
  // column without words or held conductance (a node whose flows do not
  // change with it) has none, and its unknown is left uncorrected.
  bool factorise(const std::vector<double>& words, const std::vector<double>& held);

  // Solves with the factor: x by unknown from b by unknown (x may be b), and
  // where given, x2 from b2 in the same pass over the factor. False where a
  // value of x is not finite; finite2 says whether those of x2 are.
  bool solve(const std::vector<double>& b, std::vector<double>& x, const std::vector<double>* b2 = nullptr,
             std::vector<double>* x2 = nullptr, bool* finite2 = nullptr);

 private:
  bool analyse_columns(std::int64_t n, const std::vector<std::int64_t>& start,
                       const std::vector<std::int64_t>& neighbour);
  bool factorise_columns(const std::vector<double>& words);
  bool solve_columns(const std::vector<double>& b, std::vector<double>& x, const std::vector<double>* b2,
                     std::vector<double>* x2, bool* finite2);
  bool factorise_supernode(std::int64_t s);
  void update_from(std::int64_t d, std::int64_t s, std::int64_t from, std::int64_t to);

  std::int64_t n_ = 0, pairs_ = 0;  // unknowns, and places of pairs in the factor
  std::vector<std::int64_t> order_;  // order_[k]: the unknown eliminated k-th
  // Supernode s eliminates the positions first_[s] .. first_[s + 1] - 1; its
  // rows (positions, ascending, its own columns first) are
  // row_[row_start_[s] .. row_start_[s + 1] - 1]; its words sit column by
  // column (rows running fastest) from value_start_[s] in lower_ (the word
  // (row, column)) and upper_ (the word (column, row), divided by its
  // column's pivot once factorised).
  std::vector<std::int64_t> first_, row_start_, row_, value_start_, super_of_;
  std::vector<std::int64_t> word_of_;  // by neighbour entry: 2 p (lower) or 2 p + 1 (upper)
  std::vector<std::int64_t> word_at_;  // by pair p: its place in the supernodal arrays
  std::vector<std::int64_t> pair_start_;  // supernode s's pairs: pair_start_[s] ..
  std::vector<double> lower_, upper_, pivot_, inverse_, held_;  // inverse_: 1 / pivot_ (0 for none)
  std::vector<double> factored_words_, factored_held_;  // what the factor in hand was made from
  bool factored_ = false, symmetric_ = false;
  // Work: each supernode's list of those that update it next (head_, next_)
  // and where in their rows they stand (next_row_); a supernode's rows by
  // position (local_), and an update's rows in the supernode it updates
  // (relative_); the products of an update; the solve's values by
  // position.
  std::vector<std::int64_t> head_, next_, next_row_, local_, relative_;
  std::vector<double> product_lower_, product_upper_, scaled_, work_;
  std::int64_t widest_ = 1;  // columns of the widest supernode
  // A column at a time (columns_): column k holds the positions
  // column_row_[column_start_[k] ..], ascending, all after k, a word at
  // place f standing for (column_row_[f], k) in lower_ and for (k,
  // column_row_[f]) in upper_ (the words 2 f and 2 f + 1); row k of the
  // lower factor is met in the columns row_column_[row_start_[k] ..] at the
  // places row_at_[..]. The factor's words, the held conductance each column
  // passes on, and work by position.
  bool columns_ = false;
  std::vector<std::int64_t> column_start_, column_row_, row_column_, row_at_;
  std::vector<double> held_on_, work_lower_, work_upper_;
};

}  // namespace tna
