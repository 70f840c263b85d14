// Storage of the large owning arrays: 2 MiB aligned and advised to use huge
// pages.
#include "platform/array1.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace tna {
namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
}  // namespace

void* large_array_allocate(std::size_t bytes) {
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, rounded);
  if (p == nullptr) throw std::bad_alloc();
  ::madvise(p, rounded, MADV_HUGEPAGE);  // only advice: where refused, the array keeps small pages
  return p;
}

void large_array_free(void* p) { std::free(p); }

}  // namespace tna
