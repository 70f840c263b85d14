// One-based arrays: the storage of every global model array and of the
// dynamic-core slices handed to kernels. Indices start at 1 as in the model's
// own numbering; in a bounds-checked build every access is checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tna {

[[noreturn]] inline void array_bounds_failure(long long index, long long extent) {
  std::fprintf(stderr, "array index %lld outside 1..%lld\n", index, extent);
  std::abort();
}

// A non-owning one-based view of contiguous elements: a slice of the dynamic
// core or of a global array.
template <class T>
class Slice1 {
 public:
  Slice1() = default;
  Slice1(T* first, std::int64_t extent) : p_(first), n_(extent) {}
  T& operator()(std::int64_t i) const {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > n_) array_bounds_failure(i, n_);
#endif
    return p_[i - 1];
  }
  std::int64_t size() const { return n_; }
  T* data() const { return p_; }
  Slice1 slice(std::int64_t first, std::int64_t extent) const {
#ifdef TNA_BOUNDS_CHECK
    if (extent < 0 || first < 1 || first - 1 + extent > n_) array_bounds_failure(first - 1 + extent, n_);
#endif
    return Slice1(p_ + (first - 1), extent);
  }

 private:
  T* p_ = nullptr;
  std::int64_t n_ = 0;
};

// Storage of `bytes` (kLargeArrayBytes or more) on 2 MiB boundaries, offered
// huge pages; freed by large_array_free.
inline constexpr std::size_t kLargeArrayBytes = std::size_t{8} << 20;
void* large_array_allocate(std::size_t bytes);
void large_array_free(void* p);

// The storage of the owning arrays. Arrays of 8 MiB or more (the profile
// store of a large steady-state system, the big global arrays) are offered
// huge pages: first touching a fresh array of 4 KiB pages costs one page
// fault per page, which on a virtual machine can take longer than the
// solution that fills the array.
template <class T>
struct ArrayStorage {
  using value_type = T;

  ArrayStorage() = default;
  template <class U>
  ArrayStorage(const ArrayStorage<U>&) {}  // NOLINT: rebinding, as allocators do

  T* allocate(std::size_t n) {
    if (n * sizeof(T) < kLargeArrayBytes) return std::allocator<T>().allocate(n);
    return static_cast<T*>(large_array_allocate(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < kLargeArrayBytes) {
      std::allocator<T>().deallocate(p, n);
    } else {
      large_array_free(p);
    }
  }
  template <class U>
  bool operator==(const ArrayStorage<U>&) const {
    return true;
  }
};

// An owning one-based array; elements are value-initialised on allocation.
template <class T>
class Array1 {
 public:
  Array1() = default;
  explicit Array1(std::int64_t extent) { allocate(extent); }

  void allocate(std::int64_t extent) {
    v_.assign(static_cast<std::size_t>(extent < 0 ? 0 : extent), T{});
    allocated_ = true;
  }
  void deallocate() {
    std::vector<T, ArrayStorage<T>>().swap(v_);
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }

  T& operator()(std::int64_t i) {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > size()) array_bounds_failure(i, size());
#endif
    return v_[static_cast<std::size_t>(i - 1)];
  }
  const T& operator()(std::int64_t i) const {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > size()) array_bounds_failure(i, size());
#endif
    return v_[static_cast<std::size_t>(i - 1)];
  }
  std::int64_t size() const { return static_cast<std::int64_t>(v_.size()); }
  T* data() { return v_.data(); }
  const T* data() const { return v_.data(); }
  Slice1<T> all() { return Slice1<T>(v_.data(), size()); }
  Slice1<T> slice(std::int64_t first, std::int64_t extent) { return all().slice(first, extent); }
  void fill(const T& value) { std::fill(v_.begin(), v_.end(), value); }

 private:
  std::vector<T, ArrayStorage<T>> v_;
  bool allocated_ = false;
};

// An owning two-index array, first index running fastest.
template <class T>
class Array2 {
 public:
  void allocate(std::int64_t n1, std::int64_t n2) {
    n1_ = n1 < 0 ? 0 : n1;
    n2_ = n2 < 0 ? 0 : n2;
    v_.assign(static_cast<std::size_t>(n1_ * n2_), T{});
    allocated_ = true;
  }
  void deallocate() {
    std::vector<T, ArrayStorage<T>>().swap(v_);
    n1_ = n2_ = 0;
    allocated_ = false;
  }
  bool allocated() const { return allocated_; }
  T& operator()(std::int64_t i, std::int64_t j) {
#ifdef TNA_BOUNDS_CHECK
    if (i < 1 || i > n1_) array_bounds_failure(i, n1_);
    if (j < 1 || j > n2_) array_bounds_failure(j, n2_);
#endif
    return v_[static_cast<std::size_t>((j - 1) * n1_ + (i - 1))];
  }
  const T& operator()(std::int64_t i, std::int64_t j) const {
    return const_cast<Array2*>(this)->operator()(i, j);
  }
  std::int64_t extent1() const { return n1_; }
  std::int64_t extent2() const { return n2_; }
  std::int64_t size() const { return static_cast<std::int64_t>(v_.size()); }
  T* data() { return v_.data(); }
  // The elements in storage order, as one one-based run.
  Slice1<T> all() { return Slice1<T>(v_.data(), size()); }

 private:
  std::vector<T, ArrayStorage<T>> v_;
  std::int64_t n1_ = 0, n2_ = 0;
  bool allocated_ = false;
};

}  // namespace tna
