#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/array1.h"
#include "thermal/steady_state_matrix.h"

namespace tna {
namespace {

// A lower-triangular L with unit diagonal and small integer entries on a given
// skyline: A = L L^T has the same skyline, and its Cholesky factor is L again
// with every operation exact, so the factor and a solution of A x = b with an
// integer x come out exactly.
struct ExactSystem {
  ProfileLayout layout;
  Array1<double> L, A;
  std::vector<double> x;

  explicit ExactSystem(const std::vector<std::int32_t>& first_column)
      : layout(static_cast<std::int64_t>(first_column.size())) {
    const auto n = static_cast<std::int32_t>(first_column.size());
    std::int64_t position = 0;
    for (std::int32_t r = 1; r <= n; ++r) {
      layout.skyln(r) = first_column[static_cast<std::size_t>(r - 1)];
      position += r - layout.skyln(r) + 1;
      layout.diagnl(r) = position;
    }
    layout.P = position;
    L.allocate(position);
    A.allocate(position);
    for (std::int32_t r = 1; r <= n; ++r) {
      for (std::int32_t c = layout.skyln(r); c < r; ++c) at(L, r, c) = (7 * r + 3 * c) % 5 - 2;
      at(L, r, r) = 1.0;
    }
    for (std::int32_t r = 1; r <= n; ++r) {
      for (std::int32_t c = layout.skyln(r); c <= r; ++c) {
        double sum = 0.0;
        for (std::int32_t k = std::max(layout.skyln(r), layout.skyln(c)); k <= c; ++k) sum += at(L, r, k) * at(L, c, k);
        at(A, r, c) = sum;
      }
      x.push_back(r % 7 - 3);
    }
  }
  double& at(Array1<double>& profile, std::int32_t r, std::int32_t c) { return profile(layout.diagnl(r) - r + c); }
  double lower(std::int32_t r, std::int32_t c) { return c < layout.skyln(r) ? 0.0 : at(L, r, c); }
};

// Skylines with rows reaching far back past short ones, rows with nothing
// below the diagonal, and full rows: every row length around the factor's
// blocks of four columns.
TEST(ProfileSolver, FactorAndSolutionAreExactOnIrregularSkylines) {
  const std::vector<std::pair<std::string, std::vector<std::int32_t>>> cases = {
      {"irregular", {1, 1, 2, 1, 5, 6, 3, 8, 9, 1, 11, 4, 12, 14, 2, 13, 17, 17, 10, 20}},
      {"full", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"diagonal", {1, 2, 3, 4, 5}},
      {"band of three", {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"one row", {1}},
  };
  for (const auto& [name, first_column] : cases) {
    SCOPED_TRACE(name);
    ExactSystem s(first_column);
    const auto n = static_cast<std::int32_t>(first_column.size());
    Array1<double> profile(s.layout.P);
    for (std::int64_t k = 1; k <= s.layout.P; ++k) profile(k) = s.A(k);
    EXPECT_EQ(S3SFCT(s.layout, n, profile.all()), 0);
    for (std::int64_t k = 1; k <= s.layout.P; ++k) EXPECT_EQ(profile(k), s.L(k)) << "profile word " << k;

    Array1<double> rhs(n);
    for (std::int32_t r = 1; r <= n; ++r) {
      double b = 0.0;  // (L L^T x)(r)
      for (std::int32_t k = 1; k <= r; ++k) {
        double lt_x = 0.0;
        for (std::int32_t c = k; c <= n; ++c) lt_x += s.lower(c, k) * s.x[static_cast<std::size_t>(c - 1)];
        b += s.lower(r, k) * lt_x;
      }
      rhs(r) = b;
    }
    S3SSUB(s.layout, n, profile.all(), rhs.all());
    for (std::int32_t r = 1; r <= n; ++r) EXPECT_EQ(rhs(r), s.x[static_cast<std::size_t>(r - 1)]) << "row " << r;
  }
}

}  // namespace
}  // namespace tna
