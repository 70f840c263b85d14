// The supernodal factor of a block's balances against an analytic tied chain
// and against a dense elimination in long double of the same conductances
// (each pivot its column's remaining words and held conductance), on
// patterns that make narrow, wide (split) and empty columns, symmetric
// words and not.
#include "thermal/balance_factor.h"
#include "thermal/dense_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace tna {
namespace {

// A block of n unknowns: its pairs, a word each way ((a, b): the rise of a's
// balance with b's temperature), each unknown's held conductance.
struct Block {
  int n = 0;
  std::vector<std::pair<int, int>> pairs;
  std::vector<double> ab, ba, held;
};

struct Factored {
  BalanceFactor factor;
  std::vector<std::int64_t> start, neighbour, entry_pair;
  std::vector<char> entry_is_b;  // the entry lists b's neighbour a
  std::vector<double> words;
};

void analyse(const Block& k, Factored& f) {
  std::vector<std::vector<std::pair<int, int>>> rows(static_cast<std::size_t>(k.n));  // (neighbour, pair)
  for (std::size_t p = 0; p < k.pairs.size(); ++p) {
    rows[k.pairs[p].first].push_back({k.pairs[p].second, static_cast<int>(p)});
    rows[k.pairs[p].second].push_back({k.pairs[p].first, static_cast<int>(p)});
  }
  f.start.assign(1, 0);
  for (int r = 0; r < k.n; ++r) {
    for (const auto& [nb, p] : rows[r]) {
      f.neighbour.push_back(nb);
      f.entry_pair.push_back(p);
      f.entry_is_b.push_back(k.pairs[p].second == r ? 1 : 0);
    }
    f.start.push_back(static_cast<std::int64_t>(f.neighbour.size()));
  }
  ASSERT_TRUE(f.factor.analyse(k.n, f.start, f.neighbour));
}

// The words in the factor's places: entry e of r stands for (neighbour, r).
void place_words(const Block& k, Factored& f) {
  f.words.assign(static_cast<std::size_t>(f.factor.words()), 0.0);
  for (std::size_t e = 0; e < f.neighbour.size(); ++e) {
    const int p = static_cast<int>(f.entry_pair[e]);
    f.words[f.factor.word(static_cast<std::int64_t>(e))] = f.entry_is_b[e] ? k.ab[p] : k.ba[p];
  }
}

// The dense system's solution in long double: column r's diagonal is r's
// held conductance plus the words (i, r), the word (i, r) stands negated at
// (i, r); each pivot is formed from positive terms only. A column without
// words or held conductance leaves its unknown at zero.
std::vector<long double> dense_reference(const Block& k, const std::vector<double>& b) {
  const int n = k.n;
  // No pivoting: the elimination keeps within the band of the pairs, where
  // the words are held, w(i, j) at [i][j - i + band].
  int band = 0;
  for (const auto& [a, c] : k.pairs) band = std::max(band, std::abs(a - c));
  std::vector<std::vector<long double>> band_words(n, std::vector<long double>(2 * band + 1, 0.0L));
  const auto w = [&](int i, int j) -> long double& { return band_words[i][j - i + band]; };
  std::vector<long double> held(k.held.begin(), k.held.end()), y(b.begin(), b.end());
  for (std::size_t p = 0; p < k.pairs.size(); ++p) {
    w(k.pairs[p].first, k.pairs[p].second) += k.ab[p];
    w(k.pairs[p].second, k.pairs[p].first) += k.ba[p];
  }
  std::vector<long double> pivot(n, 0.0L);
  for (int c = 0; c < n; ++c) {
    const int last = std::min(n - 1, c + band);
    long double d = held[c];
    for (int i = c + 1; i <= last; ++i) d += w(i, c);
    pivot[c] = d;
    if (d == 0.0L) continue;
    // Row c passes to each later row i its share w(i, c) / d; the
    // diagonal of each later column j stays its held conductance plus its
    // remaining words, the held part gaining w(c, j) over the pivot of what
    // c holds.
    for (int i = c + 1; i <= last; ++i) {
      if (w(i, c) == 0.0L) continue;
      const long double to_i = w(i, c) / d;
      y[i] += to_i * y[c];
      for (int j = c + 1; j <= last; ++j) {
        if (j != i) w(i, j) += to_i * w(c, j);
      }
    }
    for (int j = c + 1; j <= last; ++j) held[j] += w(c, j) * held[c] / d;
  }
  std::vector<long double> x(n, 0.0L);
  for (int c = n; c-- > 0;) {
    if (pivot[c] == 0.0L) continue;
    long double s = y[c];
    for (int j = c + 1; j <= std::min(n - 1, c + band); ++j) s += w(c, j) * x[j];
    x[c] = s / pivot[c];
  }
  return x;
}

TEST(BalanceFactor, TiedChainHeldByAMilliwattPerKelvinKeepsItsDigits) {
  // Five nodes tied by 1e9 W/K in a chain, only the first held (1e-3 W/K),
  // 2 W into the last: every node moves by 2 / 1e-3 K, each further one by
  // 2e-9 K more. Pivots formed by subtraction keep none of these digits.
  Block k;
  k.n = 5;
  for (int r = 0; r + 1 < k.n; ++r) {
    k.pairs.push_back({r, r + 1});
    k.ab.push_back(1.0e9);
    k.ba.push_back(1.0e9);
  }
  k.held = {1.0e-3, 0.0, 0.0, 0.0, 0.0};
  Factored f;
  analyse(k, f);
  place_words(k, f);
  ASSERT_TRUE(f.factor.factorise(f.words, k.held));
  std::vector<double> b = {0.0, 0.0, 0.0, 0.0, 2.0}, x(5);
  ASSERT_TRUE(f.factor.solve(b, x));
  for (int r = 0; r < k.n; ++r) EXPECT_NEAR(x[r], 2000.0 + 2.0e-9 * r, 1.0e-12 * 2000.0) << "node " << r;
}

// Random blocks of each shape against the dense reference, two right-hand
// sides at once and a second factorisation with other held conductances.
TEST(BalanceFactor, SolvesAsTheDenseEliminationOnEveryShape) {
  struct Shape {
    const char* name;
    int n;
    int kind;  // 0 grid, 1 clique (wider than a supernode is taken), 2 random sparse, 3 a clique on a chain
    bool symmetric;
    double tie;  // the largest word's scale
  };
  const Shape shapes[] = {{"lone node", 1, 2, true, 1.0},         {"grid 9x9", 81, 0, true, 10.0},
                          {"grid 9x9, radiating", 81, 0, false, 10.0}, {"clique of 45", 45, 1, true, 1.0e3},
                          {"clique of 45, radiating", 45, 1, false, 1.0}, {"sparse 120, ties 1e9", 120, 2, true, 1.0e9},
                          {"sparse 120, radiating, ties 1e7", 120, 2, false, 1.0e7},
                          // From BalanceFactor::kSupernodalFrom nodes on, in supernodes.
                          {"grid 32x32", 1024, 0, true, 10.0},
                          {"grid 32x32, radiating, ties 1e7", 1024, 0, false, 1.0e7},
                          {"clique of 45 on a chain of 1,000, radiating", 1045, 3, false, 1.0e3}};
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    Block k;
    k.n = s.n;
    std::set<std::pair<int, int>> seen;
    const auto add = [&](int a, int b) {
      if (a == b || !seen.insert({std::min(a, b), std::max(a, b)}).second) return;
      k.pairs.push_back({a, b});
      const double g = s.tie * std::pow(10.0, -4.0 * u(rng));
      k.ab.push_back(g);
      k.ba.push_back(s.symmetric ? g : g * (0.5 + u(rng)));
    };
    if (s.kind == 0) {
      const int side = static_cast<int>(std::lround(std::sqrt(s.n)));
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
          if (x + 1 < side) add(y * side + x, y * side + x + 1);
          if (y + 1 < side) add(y * side + x, (y + 1) * side + x);
        }
      }
    } else if (s.kind == 1) {
      for (int a = 0; a < s.n; ++a) {
        for (int b = a + 1; b < s.n; ++b) add(a, b);
      }
    } else if (s.kind == 3) {
      for (int a = 0; a < 45; ++a) {
        for (int b = a + 1; b < 45; ++b) add(a, b);
      }
      for (int a = 45; a < s.n; ++a) add(a - 1, a);
    } else {
      for (int a = 1; a < s.n; ++a) add(a, static_cast<int>(u(rng) * a));  // a tree: every node joined
      for (int e = 0; e < s.n / 2; ++e) add(static_cast<int>(u(rng) * s.n), static_cast<int>(u(rng) * s.n));
    }
    k.held.assign(s.n, 0.0);
    for (int r = 0; r < s.n; r += 3) k.held[r] = std::pow(10.0, -3.0 + 4.0 * u(rng));
    Factored f;
    analyse(k, f);
    place_words(k, f);
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round == 0 ? "first factorisation" : "held conductances changed");
      if (round == 1) {
        for (double& h : k.held) h = h > 0.0 ? h * (1.0 + u(rng)) : 0.0;
      }
      ASSERT_TRUE(f.factor.factorise(f.words, k.held));
      std::vector<double> b(s.n), b2(s.n), x(s.n), x2(s.n);
      for (int r = 0; r < s.n; ++r) {
        b[r] = 100.0 * (u(rng) - 0.5);
        b2[r] = u(rng);
      }
      bool finite2 = false;
      ASSERT_TRUE(f.factor.solve(b, x, &b2, &x2, &finite2));
      EXPECT_TRUE(finite2);
      const auto close = [&](const std::vector<double>& got, const std::vector<double>& rhs) {
        const std::vector<long double> want = dense_reference(k, rhs);
        long double scale = 0.0L, worst = 0.0L;
        for (int r = 0; r < s.n; ++r) {
          scale = std::max(scale, std::fabs(want[r]));
          worst = std::max(worst, std::fabs(static_cast<long double>(got[r]) - want[r]));
        }
        EXPECT_LE(static_cast<double>(worst), 1.0e-11 * static_cast<double>(scale));
      };
      close(x, b);
      close(x2, b2);
    }
  }
}

TEST(BalanceFactor, NodeWithoutWordsOrHeldConductanceIsLeftUncorrected) {
  // Node 1 joined to nothing and held by nothing (a node whose flows do not
  // change with it); nodes 0 and 2 a tied pair held through node 0.
  Block k;
  k.n = 3;
  k.pairs = {{0, 2}};
  k.ab = {5.0};
  k.ba = {5.0};
  k.held = {1.0, 0.0, 0.0};
  Factored f;
  analyse(k, f);
  place_words(k, f);
  ASSERT_TRUE(f.factor.factorise(f.words, k.held));
  std::vector<double> b = {1.0, 7.0, 0.0}, x(3);
  ASSERT_TRUE(f.factor.solve(b, x));
  EXPECT_EQ(x[1], 0.0);
  EXPECT_DOUBLE_EQ(x[0], 1.0);
  EXPECT_DOUBLE_EQ(x[2], 1.0);
}

// The update products below the diagonal are each the plain sum in order of
// p to the last digit, whatever the shape's remainders by four (the rows
// after a block of columns' first, the last four rows taken again, fewer
// than four rows left), and nothing is written outside the product.
TEST(BalanceFactor, UpdateProductsBelowTheDiagonalAreThePlainSums) {
  struct Shape {
    std::int64_t m, n, k;
  };
  const Shape shapes[] = {{1, 1, 1}, {2, 2, 3}, {3, 2, 5}, {4, 4, 3}, {5, 4, 2}, {6, 5, 1},
                          {7, 3, 6}, {9, 9, 4}, {13, 6, 33}, {40, 32, 32}, {41, 7, 17}};
  std::mt19937_64 rng(36001);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (const Shape& s : shapes) {
    SCOPED_TRACE(::testing::Message() << "m " << s.m << ", n " << s.n << ", k " << s.k);
    const std::int64_t lda = s.m + 3, ldb = s.n + 2;
    std::vector<double> A(static_cast<std::size_t>(lda * s.k)), B(static_cast<std::size_t>(ldb * s.k));
    for (double& a : A) a = value(rng);
    for (double& b : B) b = value(rng);
    constexpr double kUntouched = 12345.0;
    std::vector<double> C(static_cast<std::size_t>(s.m * s.n + 8), kUntouched);
    multiply_transposed_below(s.m, s.n, s.k, A.data(), lda, B.data(), ldb, C.data());
    for (std::int64_t j = 0; j < s.n; ++j) {
      for (std::int64_t i = j + 1; i < s.m; ++i) {
        double sum = 0.0;
        for (std::int64_t p = 0; p < s.k; ++p) sum += A[i + p * lda] * B[j + p * ldb];
        EXPECT_EQ(C[i + j * s.m], sum) << "(" << i << ", " << j << ")";
      }
    }
    for (std::size_t e = static_cast<std::size_t>(s.m * s.n); e < C.size(); ++e) EXPECT_EQ(C[e], kUntouched);
  }
}

}  // namespace
}  // namespace tna
