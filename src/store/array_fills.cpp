// Array fills, copies and block moves. The arrays are the caller's; a count
// that runs past an array's end is refused before anything is written.
#include "store/array_fills.h"

#include <cstdint>
#include <initializer_list>

#include "store/messages.h"

namespace tna {
namespace {

// The status of a fill or copy of n elements over arrays of these extents.
std::int32_t count_status(std::int32_t n, std::initializer_list<std::int64_t> extents) {
  if (n <= 0) return 1;
  for (const std::int64_t extent : extents) {
    if (n > extent) return -1;
  }
  return 0;
}

void move_element(Slice1<std::int32_t> a, std::int64_t from, std::int64_t to) {
  a(to) = a(from);
  a(from) = 0;
}
void move_element(TextSlice a, std::int64_t from, std::int64_t to) {
  a(to).assign(a(from).view());
  a(from).blank();
}

// The block move of DBCOPI and DBCOPZ. Walking away from the target (upwards
// when the block moves down, downwards when it moves up), each element is
// copied and its old place cleared at once; a cleared place inside the
// target block is overwritten later by its proper value.
template <class Array>
void move_block(std::int32_t size, std::int32_t n, std::int32_t from, std::int32_t to, Array a, std::int32_t& status,
                std::string_view routine) {
  if (size <= 0 || n <= 0 || from <= 0 || to <= 0 || size > a.size()) {
    status = -1;
    return;
  }
  if (static_cast<std::int64_t>(from) + n - 1 > size || static_cast<std::int64_t>(to) + n - 1 > size) {
    status = 1;
    return;
  }
  status = 0;
  if (from == to) return;
  LoopGuard guard(routine);
  if (to < from) {
    for (std::int64_t i = 0; i < n; ++i) {
      guard.tick();
      move_element(a, from + i, to + i);
    }
  } else {
    for (std::int64_t i = n - 1; i >= 0; --i) {
      guard.tick();
      move_element(a, from + i, to + i);
    }
  }
}

}  // namespace

void SZEROD(std::int32_t n, Slice1<double> a, std::int32_t& status) {
  status = count_status(n, {a.size()});
  if (status != 0) return;
  for (std::int64_t i = 1; i <= n; ++i) a(i) = 0.0;
}

void SZEROI(std::int32_t n, Slice1<std::int32_t> a, std::int32_t& status) {
  status = count_status(n, {a.size()});
  if (status != 0) return;
  for (std::int64_t i = 1; i <= n; ++i) a(i) = 0;
}

void SZEROZ(std::int32_t n, TextSlice a, std::int32_t& status) {
  status = count_status(n, {a.size()});
  if (status != 0) return;
  for (std::int64_t i = 1; i <= n; ++i) a(i).blank();
}

void SETZZZ(std::string_view text, std::int32_t n, TextSlice a, std::int32_t& status) {
  status = count_status(n, {a.size()});
  if (status != 0) return;
  for (std::int64_t i = 1; i <= n; ++i) a(i).assign(text);
}

void SZCOPY(TextSlice source, std::int32_t n, std::int32_t& status, TextSlice target) {
  status = count_status(n, {source.size(), target.size()});
  if (status != 0) return;
  LoopGuard guard("SZCOPY");
  for (std::int64_t i = 1; i <= n; ++i) {
    guard.tick();
    target(i).assign(source(i).view());
  }
}

void SICOPY(Slice1<std::int32_t> source, std::int32_t n, std::int32_t& status, Slice1<std::int32_t> target) {
  status = count_status(n, {source.size(), target.size()});
  if (status != 0) return;
  for (std::int64_t i = 1; i <= n; ++i) target(i) = source(i);
}

void SCOPYD(Slice1<double> source, std::int32_t n, std::int32_t& status, Slice1<double> target) {
  status = count_status(n, {source.size(), target.size()});
  if (status != 0) return;
  LoopGuard guard("SCOPYD");
  for (std::int64_t i = 1; i <= n; ++i) {
    guard.tick();
    target(i) = source(i);
  }
}

void ACONI(std::int32_t k, std::int32_t n, std::int32_t value, Slice1<std::int32_t> a, std::int32_t& status) {
  status = 0;
  if (k < 1) {
    status = -1;  // a stride below 1 would never reach n
    return;
  }
  if (n <= 0) return;
  const std::int64_t last = 1 + (static_cast<std::int64_t>(n) - 1) / k * k;
  if (last > a.size()) {
    status = -1;
    return;
  }
  LoopGuard guard("ACONI");
  for (std::int64_t i = 1; i <= n; i += k) {
    guard.tick();
    a(i) = value;
  }
}

void DBCOPI(std::int32_t size, std::int32_t n, std::int32_t from, std::int32_t to, Slice1<std::int32_t> a,
            std::int32_t& status) {
  move_block(size, n, from, to, a, status, "DBCOPI");
}

void DBCOPZ(std::int32_t size, std::int32_t n, std::int32_t from, std::int32_t to, TextSlice a,
            std::int32_t& status) {
  move_block(size, n, from, to, a, status, "DBCOPZ");
}

}  // namespace tna
