// Sort keys and the stable insertion sorts of node-table lists.
#include "output/node_table_sort.h"

#include <cmath>
#include <type_traits>

#include "output/node_entity_values.h"
#include "platform/text.h"
#include "store/messages.h"

namespace tna {
namespace {

template <class T>
bool is_nan(T x) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::isnan(x);
  } else {
    return false;
  }
}

// Whether key a must stand before key b: strictly smaller (INC) or greater
// (DEC); a NaN stands before nothing and every number stands before a NaN,
// so NaN keys gather at the end in their list order.
template <class T>
bool goes_before(T a, T b, bool increasing) {
  if (is_nan(a)) return false;
  if (is_nan(b)) return true;
  return increasing ? a < b : a > b;
}

template <class T>
void insertion_sort(std::string_view order, std::int32_t n, Slice1<std::int32_t> list, Slice1<T> keys,
                    std::int32_t& IERR, std::string_view routine) {
  IERR = 0;
  const bool increasing = text_equal(order, "INC");
  if (!increasing && !text_equal(order, "DEC")) {
    IERR = 1;
    return;
  }
  LoopGuard outer(routine), inner(routine);
  for (std::int32_t j = 2; j <= n; ++j) {
    outer.tick();
    const T x = keys(j);
    const std::int32_t y = list(j);
    std::int32_t i = j - 1;
    // An element moves only past keys it must stand before: equal keys keep
    // their order, in both directions.
    while (i >= 1 && goes_before(x, keys(i), increasing)) {
      inner.tick();
      keys(i + 1) = keys(i);
      list(i + 1) = list(i);
      --i;
    }
    keys(i + 1) = x;
    list(i + 1) = y;
  }
}

template <class T, class Fetch>
void sequence(Fetch fetch, std::int32_t K, Slice1<std::int32_t> list, std::int32_t NFLUID, std::int32_t NTHERMAL,
              std::int32_t n, Slice1<T> values, std::int32_t& IERR, std::string_view CALLER,
              std::string_view routine) {
  IERR = 0;
  LoopGuard guard(routine);
  for (std::int32_t i = 1; i <= n; ++i) {
    guard.tick();
    std::int32_t status = 0;
    fetch(K, list(i), NFLUID, NTHERMAL, CALLER, values(i), status);
    if (status != 0) IERR = status;
  }
}

}  // namespace

void LSSEQN(std::int32_t K, Slice1<std::int32_t> list, std::int32_t NFLUID, std::int32_t NTHERMAL, std::int32_t n,
            Slice1<double> values, std::int32_t& IERR, std::string_view CALLER) {
  sequence(LSNTVR, K, list, NFLUID, NTHERMAL, n, values, IERR, CALLER, "LSSEQN");
}

void LSSEQI(std::int32_t K, Slice1<std::int32_t> list, std::int32_t NFLUID, std::int32_t NTHERMAL, std::int32_t n,
            Slice1<std::int32_t> values, std::int32_t& IERR, std::string_view CALLER) {
  sequence(LSNTVI, K, list, NFLUID, NTHERMAL, n, values, IERR, CALLER, "LSSEQI");
}

void SORTRI(std::string_view ORDER, std::int32_t n, Slice1<std::int32_t> list, Slice1<double> keys,
            std::int32_t& IERR) {
  insertion_sort(ORDER, n, list, keys, IERR, "SORTRI");
}

void SORTII(std::string_view ORDER, std::int32_t n, Slice1<std::int32_t> list, Slice1<std::int32_t> keys,
            std::int32_t& IERR) {
  insertion_sort(ORDER, n, list, keys, IERR, "SORTII");
}

}  // namespace tna
