// Bisection and linear searches, row comparisons and the quicksort of rows in
// magnitude order, each step as the run-time has always taken it: the sort
// places rows equal in magnitude the way its partition and exchange passes
// leave them, which callers that report duplicates rely on.
#include "store/search_sort.h"

#include <array>
#include <cstdlib>

#include "store/messages.h"

namespace tna {
namespace {

Slice1<std::int32_t> row(Slice1<std::int32_t> A, std::int32_t NW, std::int64_t i) {
  return A.slice((i - 1) * NW + 1, NW);
}

void copy_row(Slice1<std::int32_t> from, Slice1<std::int32_t> to, std::int32_t NW) {
  for (std::int32_t w = 1; w <= NW; ++w) to(w) = from(w);
}

// The bisection shared by the three ordered searches. order(i) compares
// element i with the key (-1, 0, 1); same_as_key(i) is the test of the walk
// back to the first of equal elements.
// Every search: STATUS 1 and nothing searched without elements.
bool search_start(bool searchable, std::int32_t& STATUS, std::int32_t& FOUND, std::int32_t& POS) {
  FOUND = 0;
  POS = 0;
  STATUS = searchable ? 0 : 1;
  return searchable;
}

template <class Order, class SameAsKey>
void bisect(std::int32_t N, Order order, SameAsKey same_as_key, std::string_view routine, std::int32_t& FOUND,
            std::int32_t& POS) {
  const std::int32_t first = order(1);
  if (first == 0) {
    FOUND = 1;
    POS = 1;
  } else if (first > 0) {
    POS = 1;
  } else {
    const std::int32_t last = order(N);
    if (last == 0) {
      FOUND = 1;
      POS = N;
    } else if (last < 0) {
      POS = N + 1;
    } else {
      std::int32_t lo = 1, hi = N;
      POS = N;
      LoopGuard guard(routine);
      while (hi - lo >= 2 && FOUND == 0) {
        guard.tick();
        const std::int32_t mid = (lo + hi) / 2;
        const std::int32_t c = order(mid);
        if (c == 0) {
          FOUND = 1;
          POS = mid;
        } else if (c < 0) {
          lo = mid;
        } else {
          hi = mid;
          POS = mid;
        }
      }
    }
  }
  if (FOUND == 1) {
    LoopGuard guard(routine);
    while (POS > 1 && same_as_key(POS - 1)) {
      guard.tick();
      --POS;
    }
  }
}

// The first i in 1 to N with equal(i).
template <class Equal>
void linear(std::int32_t N, Equal equal, std::string_view routine, std::int32_t& FOUND, std::int32_t& POS) {
  LoopGuard guard(routine);
  for (std::int32_t i = 1; i <= N; ++i) {
    guard.tick();
    if (equal(i)) {
      FOUND = 1;
      POS = i;
      return;
    }
  }
}

std::int32_t sign_of(std::int64_t d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

}  // namespace

std::int32_t compare_padded(std::string_view a, std::string_view b) {
  const std::size_t n = a.size() > b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
    const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

void SOFNDI(Slice1<std::int32_t> A, std::int32_t N, std::int32_t KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS) {
  if (!search_start(N > 0, STATUS, FOUND, POS)) return;
  bisect(
      N, [&](std::int32_t i) { return sign_of(static_cast<std::int64_t>(A(i)) - KEY); },
      [&](std::int32_t i) { return A(i) == KEY; }, "SOFNDI", FOUND, POS);
}

void SOFNDZ(TextSlice A, std::int32_t N, std::string_view KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS) {
  if (!search_start(N > 0, STATUS, FOUND, POS)) return;
  // The walk back compares the preceding element fitted to 255 characters.
  bisect(
      N, [&](std::int32_t i) { return compare_padded(A(i).view(), KEY); },
      [&](std::int32_t i) { return compare_padded(A(i).view().substr(0, 255), KEY) == 0; }, "SOFNDZ", FOUND, POS);
}

void SOFNDM(Slice1<std::int32_t> A, std::int32_t NW, std::int32_t N, Slice1<std::int32_t> KEY, std::int32_t& STATUS,
            std::int32_t& FOUND, std::int32_t& POS) {
  if (!search_start(N > 0 && NW > 0, STATUS, FOUND, POS)) return;
  auto order = [&](std::int32_t i) {
    std::int32_t result = 0, status = 0;
    SCOMPI(row(A, NW, i), KEY, NW, result, status);
    return result;
  };
  bisect(N, order, [&](std::int32_t i) { return order(i) == 0; }, "SOFNDM", FOUND, POS);
}

void SRFNDI(Slice1<std::int32_t> A, std::int32_t N, std::int32_t KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS) {
  if (!search_start(N > 0, STATUS, FOUND, POS)) return;
  linear(N, [&](std::int32_t i) { return A(i) == KEY; }, "SRFNDI", FOUND, POS);
}

void SRFNDZ(TextSlice A, std::int32_t N, std::string_view KEY, std::int32_t& STATUS, std::int32_t& FOUND,
            std::int32_t& POS) {
  if (!search_start(N > 0, STATUS, FOUND, POS)) return;
  linear(N, [&](std::int32_t i) { return compare_padded(A(i).view(), KEY) == 0; }, "SRFNDZ", FOUND, POS);
}

void SCOMPI(Slice1<std::int32_t> V1, Slice1<std::int32_t> V2, std::int32_t N, std::int32_t& RESULT,
            std::int32_t& STATUS) {
  RESULT = 0;
  STATUS = N <= 0 ? 1 : 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    if (V1(i) != V2(i)) {
      RESULT = V1(i) > V2(i) ? 1 : -1;
      return;
    }
  }
}

void SCOMPX(Slice1<std::int32_t> V1, Slice1<std::int32_t> V2, std::int32_t N, std::int32_t& RESULT,
            std::int32_t& STATUS) {
  RESULT = 0;
  STATUS = N <= 0 ? -1 : 0;
  for (std::int32_t i = 1; i <= N; ++i) {
    // Magnitudes in 64 bits: the magnitude of -2147483648 has no 32-bit form.
    const std::int64_t a = std::llabs(V1(i)), b = std::llabs(V2(i));
    if (a != b) {
      RESULT = a > b ? 1 : -1;
      return;
    }
  }
}

namespace {

// The row buffer of the sort routines, cleared to zeros.
struct RowBuffer {
  std::array<std::int32_t, kSortRowWords> words{};
  Slice1<std::int32_t> view() { return Slice1<std::int32_t>(words.data(), kSortRowWords); }
};

bool too_wide(std::int32_t NW) { return NW > kSortRowWords; }

}  // namespace

void SERCHD(std::int32_t NW, std::int32_t /*N*/, std::int32_t K, Slice1<std::int32_t> PIVOT, Slice1<std::int32_t> A,
            std::int32_t& HI, std::int32_t& STATUS) {
  LoopGuard guard("SERCHD");
  std::int32_t result = 0;
  STATUS = 0;
  while (HI > K) {
    guard.tick();
    SCOMPX(row(A, NW, HI), PIVOT, NW, result, STATUS);
    if (STATUS != 0 || result <= 0) return;
    --HI;
  }
}

void SERCHU(std::int32_t NW, std::int32_t /*N*/, std::int32_t K, Slice1<std::int32_t> PIVOT, std::int32_t& LO,
            Slice1<std::int32_t> A, std::int32_t& STATUS) {
  LoopGuard guard("SERCHU");
  std::int32_t result = 0;
  STATUS = 0;
  while (LO < K) {
    guard.tick();
    SCOMPX(row(A, NW, LO), PIVOT, NW, result, STATUS);
    if (STATUS != 0 || result >= 0) return;
    ++LO;
  }
}

void SPIVOT(std::int32_t& LO, std::int32_t NW, std::int32_t N, std::int32_t& HI, Slice1<std::int32_t> A,
            std::int32_t& DONE, std::int32_t& K, std::int32_t& STATUS) {
  DONE = 1;
  STATUS = 0;
  if (too_wide(NW)) {
    STATUS = -1;
    return;
  }
  if (LO >= HI) return;
  RowBuffer buffer;
  Slice1<std::int32_t> pivot = buffer.view();
  std::int32_t result = 0;

  // The ordered run at the start of the range.
  std::int32_t k = LO;
  {
    LoopGuard guard("SPIVOT");
    for (;;) {
      guard.tick();
      SCOMPX(row(A, NW, k), row(A, NW, k + 1), NW, result, STATUS);
      if (STATUS != 0) return;
      if (result > 0 || k == HI - 1) break;
      ++k;
    }
  }
  if (k == HI - 1) {
    // In order but for perhaps the last row: insert it among the others.
    if (result > 0) {
      copy_row(row(A, NW, HI), pivot, NW);
      std::int32_t j = HI - 1;
      LoopGuard guard("SPIVOT");
      while (j >= LO) {
        guard.tick();
        SCOMPX(row(A, NW, j), pivot, NW, result, STATUS);
        if (STATUS != 0) break;
        if (result <= 0) break;
        copy_row(row(A, NW, j), row(A, NW, j + 1), NW);
        --j;
      }
      copy_row(pivot, row(A, NW, j + 1), NW);
    }
    return;
  }

  // Partition about the last row of the ordered run; its place is the hole.
  DONE = 0;
  copy_row(row(A, NW, k), pivot, NW);
  std::int32_t hole = k;
  LO = k + 1;
  LoopGuard guard("SPIVOT");
  do {
    guard.tick();
    SERCHD(NW, N, hole, pivot, A, HI, STATUS);
    if (STATUS != 0) break;
    if (HI > hole) {
      copy_row(row(A, NW, HI), row(A, NW, hole), NW);
      hole = HI;
      --HI;
    }
    SERCHU(NW, N, hole, pivot, LO, A, STATUS);
    if (STATUS != 0) break;
    if (LO < hole) {
      copy_row(row(A, NW, LO), row(A, NW, hole), NW);
      hole = LO;
      ++LO;
    }
  } while (LO < HI);
  if (STATUS == 0 && LO == HI) {
    SCOMPX(pivot, row(A, NW, LO), NW, result, STATUS);
    if (STATUS == 0 && ((result > 0 && LO > hole) || (result < 0 && LO < hole))) {
      copy_row(row(A, NW, LO), row(A, NW, hole), NW);
      hole = LO;
    }
  }
  copy_row(pivot, row(A, NW, hole), NW);
  K = hole;
}

void SSBSRT(std::int32_t NW, std::int32_t M, Slice1<std::int32_t> A, std::int32_t& STATUS) {
  STATUS = 0;
  if (too_wide(NW)) {
    STATUS = -1;
    return;
  }
  RowBuffer buffer;
  Slice1<std::int32_t> carry = buffer.view();
  std::int32_t result = 0;
  std::int32_t lo = 1, hi = M;
  LoopGuard guard("SSBSRT");
  while (lo < hi) {
    guard.tick();
    // Upward pass: a row greater than its upper neighbour is carried up.
    bool carried = false, moved = false;
    std::int32_t last_drop = lo;
    for (std::int32_t i = lo; i <= hi - 1; ++i) {
      if (!carried) {
        SCOMPX(row(A, NW, i), row(A, NW, i + 1), NW, result, STATUS);
        if (STATUS != 0) return;
        if (result > 0) {
          copy_row(row(A, NW, i), carry, NW);
          copy_row(row(A, NW, i + 1), row(A, NW, i), NW);
          carried = moved = true;
        }
      } else {
        SCOMPX(carry, row(A, NW, i + 1), NW, result, STATUS);
        if (STATUS != 0) return;
        if (result > 0) {
          copy_row(row(A, NW, i + 1), row(A, NW, i), NW);
        } else {
          copy_row(carry, row(A, NW, i), NW);
          carried = false;
          last_drop = i - 1;
        }
      }
    }
    if (carried) {
      copy_row(carry, row(A, NW, hi), NW);
      --hi;
    } else if (moved) {
      hi = last_drop;
    } else {
      return;
    }
    if (lo >= hi) return;

    // Downward pass, the mirror image: a row smaller than its lower
    // neighbour is carried down.
    carried = moved = false;
    last_drop = hi;
    for (std::int32_t i = hi; i >= lo + 1; --i) {
      if (!carried) {
        SCOMPX(row(A, NW, i), row(A, NW, i - 1), NW, result, STATUS);
        if (STATUS != 0) return;
        if (result < 0) {
          copy_row(row(A, NW, i), carry, NW);
          copy_row(row(A, NW, i - 1), row(A, NW, i), NW);
          carried = moved = true;
        }
      } else {
        SCOMPX(carry, row(A, NW, i - 1), NW, result, STATUS);
        if (STATUS != 0) return;
        if (result < 0) {
          copy_row(row(A, NW, i - 1), row(A, NW, i), NW);
        } else {
          copy_row(carry, row(A, NW, i), NW);
          carried = false;
          last_drop = i + 1;
        }
      }
    }
    if (carried) {
      copy_row(carry, row(A, NW, lo), NW);
      ++lo;
    } else if (moved) {
      lo = last_drop;
    } else {
      return;
    }
  }
}

void SSMSRT(std::int32_t NW, std::int32_t N, Slice1<std::int32_t> A, std::int32_t& STATUS, std::int32_t& DUP) {
  if (N < 2) return;
  STATUS = 0;
  if (NW < 1 || too_wide(NW)) {
    // No row to compare, or none the row buffer holds: the rows stay as
    // they are and no duplicate is reported.
    STATUS = -1;
    if (DUP != 0) DUP = 0;
    return;
  }
  {
    // Range stack: the range at depth d is the rows strictly between the
    // bounds stack(d + 1) and stack(d).
    std::array<std::int32_t, 100> bounds{};
    Slice1<std::int32_t> stack(bounds.data(), 100);
    stack(1) = N + 1;
    stack(2) = 0;
    std::int32_t depth = 1;
    LoopGuard outer("SSMSRT");
    LoopGuard inner("SSMSRT");
    bool partition = true;
    while (partition) {
      outer.tick();
      const std::int32_t lo = stack(depth + 1) + 1;
      std::int32_t pivot_lo = lo, pivot_hi = stack(depth) - 1;
      std::int32_t done = 0, k = 0;
      SPIVOT(pivot_lo, NW, N, pivot_hi, A, done, k, STATUS);
      if (STATUS != 0) break;
      if (done == 1) {
        --depth;
      } else if (k - lo >= 2) {
        // The lower part goes on top, the upper part stays below it.
        stack(depth + 2) = stack(depth + 1);
        stack(depth + 1) = k;
        ++depth;
      } else {
        stack(depth + 1) = k;
      }
      partition = false;
      while (depth > 0 && !partition) {
        inner.tick();
        const std::int32_t first = stack(depth + 1) + 1;
        const std::int32_t rows = stack(depth) - first;
        if (rows >= 7 && depth <= 98) {
          partition = true;
        } else {
          if (rows >= 2) {
            SSBSRT(NW, rows, A.slice(static_cast<std::int64_t>(first - 1) * NW + 1,
                                     static_cast<std::int64_t>(rows) * NW),
                   STATUS);
            if (STATUS != 0) break;
          }
          --depth;
        }
      }
      if (STATUS != 0) break;
    }
  }
  if (DUP != 0) {
    DUP = 0;
    std::int32_t result = 0, status = 0;
    for (std::int32_t i = 1; i <= N - 1; ++i) {
      SCOMPX(row(A, NW, i), row(A, NW, i + 1), NW, result, status);
      if (status != 0) break;
      if (result == 0) {
        DUP = 1;
        break;
      }
    }
  }
}

}  // namespace tna
