// CHOLMOD's supernodal Cholesky factorisation behind SparseCholesky, kept to
// one thread.
#include "thermal/sparse_cholesky.h"

#include <dlfcn.h>

#include <cholmod.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace tna {
namespace {

// CHOLMOD's large blocks (the factor, its work space) on huge pages where
// the system grants them, as the owning arrays have theirs: touching a fresh
// factor page by page costs more than factorising it on a virtual machine.
void* allocate(std::size_t bytes) {
  if (bytes < kLargeArrayBytes) return std::malloc(bytes);
  try {
    return large_array_allocate(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* allocate_zeroed(std::size_t count, std::size_t size) {
  if (size != 0 && count > std::numeric_limits<std::size_t>::max() / size) return nullptr;
  if (count * size < kLargeArrayBytes) return std::calloc(count, size);
  void* p = allocate(count * size);
  if (p != nullptr) std::memset(p, 0, count * size);
  return p;
}

// The system runs on one thread, and a factor must not depend on how many
// there are. A threaded BLAS that CHOLMOD may find is held to one; its own
// OpenMP regions run on the calling thread (GOMP_parallel below).
void set_up_once() {
  static const bool done = [] {
    if (auto* set_threads = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) {
      set_threads(1);
    }
    SuiteSparse_config.malloc_func = allocate;
    SuiteSparse_config.calloc_func = allocate_zeroed;
    // realloc and free take either kind of block, as large_array_free does.
    SuiteSparse_config.realloc_func = [](void* p, std::size_t bytes) { return std::realloc(p, bytes); };
    SuiteSparse_config.free_func = [](void* p) { std::free(p); };
    return true;
  }();
  (void)done;
}

// The least block for which supernodal_pattern also tries nested dissection.
constexpr std::int64_t kNestedDissectionFrom = 1000;

}  // namespace

// The entry of the OpenMP run time that starts a parallel region, the one
// through which CHOLMOD's regions run, taken over by the program: the
// region's body runs once on the calling thread, where the run time's
// omp_get_num_threads and omp_get_thread_num give it 1 and 0, so it does all
// the region's work. The run time's own team of one still ends each region
// with a system call, and a factorisation has tens of thousands of regions,
// most of a few iterations: their cost outweighed the arithmetic.
extern "C" void GOMP_parallel(void (*body)(void*), void* data, unsigned, unsigned) { body(data); }

struct SparseCholesky::State {
  cholmod_common common{};
  cholmod_sparse* A = nullptr;
  cholmod_factor* L = nullptr;
  cholmod_dense* B = nullptr;  // right-hand side
  cholmod_dense* X = nullptr;  // solution and the solver's work space, kept from call to call
  cholmod_dense* Y = nullptr;
  cholmod_dense* E = nullptr;
  bool started = false;
  std::int64_t n = 0;
};

SparseCholesky::SparseCholesky(std::int64_t n, const Array1<std::int64_t>& column_start,
                               const Array1<std::int64_t>& row)
    : s_(std::make_unique<State>()) {
  set_up_once();
  s_->n = n;
  cholmod_common& c = s_->common;
  cholmod_l_start(&c);
  s_->started = true;
  c.print = 0;  // standard output is the printed output of the run
  c.error_handler = nullptr;
  c.supernodal = CHOLMOD_SUPERNODAL;
  c.final_ll = 1;
  // AMD: on the meshes of thermal models it orders in a fraction of the time
  // of nested dissection, whose smaller factor does not win that back over
  // the few factorisations of one solution call.
  c.nmethods = 1;
  c.method[0].ordering = CHOLMOD_AMD;
  c.postorder = 1;

  const std::int64_t nnz = n > 0 ? column_start(n + 1) - 1 : 0;
  s_->A = cholmod_l_allocate_sparse(static_cast<std::size_t>(n), static_cast<std::size_t>(n),
                                    static_cast<std::size_t>(nnz), 1, 1, 1, CHOLMOD_REAL, &c);
  if (s_->A == nullptr) return;
  auto* p = static_cast<SuiteSparse_long*>(s_->A->p);
  auto* i = static_cast<SuiteSparse_long*>(s_->A->i);
  for (std::int64_t j = 0; j <= n; ++j) p[j] = column_start(j + 1) - 1;
  for (std::int64_t k = 0; k < nnz; ++k) i[k] = row(k + 1) - 1;
  s_->L = cholmod_l_analyze(s_->A, &c);
  if (s_->L == nullptr) return;
  s_->B = cholmod_l_zeros(static_cast<std::size_t>(n), 1, CHOLMOD_REAL, &c);
}

SparseCholesky::~SparseCholesky() {
  cholmod_common& c = s_->common;
  if (!s_->started) return;
  cholmod_l_free_dense(&s_->E, &c);
  cholmod_l_free_dense(&s_->Y, &c);
  cholmod_l_free_dense(&s_->X, &c);
  cholmod_l_free_dense(&s_->B, &c);
  cholmod_l_free_factor(&s_->L, &c);
  cholmod_l_free_sparse(&s_->A, &c);
  cholmod_l_finish(&c);
}

bool SparseCholesky::analysed() const { return s_->L != nullptr && s_->B != nullptr; }

Slice1<double> SparseCholesky::values() {
  if (s_->A == nullptr) return {};
  const auto* p = static_cast<const SuiteSparse_long*>(s_->A->p);
  return Slice1<double>(static_cast<double*>(s_->A->x), p[s_->n]);
}

bool SparseCholesky::factorise(double limit) {
  cholmod_common& c = s_->common;
  if (!analysed()) return false;
  if (!cholmod_l_factorize(s_->A, s_->L, &c) || c.status != CHOLMOD_OK) return false;
  const cholmod_factor& L = *s_->L;
  if (L.minor < L.n || !L.is_super) return false;
  // Each pivot against the diagonal of its column of A: the diagonal is the
  // last entry of a column of the upper triangle.
  const auto* super = static_cast<const SuiteSparse_long*>(L.super);
  const auto* pi = static_cast<const SuiteSparse_long*>(L.pi);
  const auto* px = static_cast<const SuiteSparse_long*>(L.px);
  const auto* perm = static_cast<const SuiteSparse_long*>(L.Perm);
  const auto* Lx = static_cast<const double*>(L.x);
  const auto* Ap = static_cast<const SuiteSparse_long*>(s_->A->p);
  const auto* Ax = static_cast<const double*>(s_->A->x);
  for (std::size_t s = 0; s < L.nsuper; ++s) {
    const SuiteSparse_long rows = pi[s + 1] - pi[s];
    for (SuiteSparse_long j = super[s]; j < super[s + 1]; ++j) {
      const SuiteSparse_long local = j - super[s];
      const double l = Lx[px[s] + local * rows + local];
      const double pivot = l * l;
      const double diagonal = Ax[Ap[perm[j] + 1] - 1];
      if (!(pivot > 0.0) || !(pivot / diagonal >= limit)) return false;
    }
  }
  return true;
}

bool SparseCholesky::solve(Slice1<double> rhs) {
  cholmod_common& c = s_->common;
  auto* b = static_cast<double*>(s_->B->x);
  for (std::int64_t k = 0; k < s_->n; ++k) b[k] = rhs(k + 1);
  if (!cholmod_l_solve2(CHOLMOD_A, s_->L, s_->B, nullptr, &s_->X, nullptr, &s_->Y, &s_->E, &c)) return false;
  const auto* x = static_cast<const double*>(s_->X->x);
  for (std::int64_t k = 0; k < s_->n; ++k) rhs(k + 1) = x[k];
  return true;
}

std::size_t SparseCholesky::peak_bytes() const { return s_->common.memory_usage; }

bool supernodal_pattern(std::int64_t n, const std::vector<std::int64_t>& start,
                        const std::vector<std::int64_t>& neighbour, SupernodalPattern& pattern, bool supernodes) {
  set_up_once();
  if (n <= 0) {
    pattern = SupernodalPattern{};
    pattern.first.assign(1, 0);
    pattern.row_start.assign(1, 0);
    return true;
  }
  cholmod_common c{};
  cholmod_l_start(&c);
  c.print = 0;
  c.error_handler = nullptr;
  c.supernodal = CHOLMOD_SUPERNODAL;
  c.postorder = 1;
  // AMD, and nested dissection where the block is large enough for its
  // smaller factor to matter: the ordering is made once a solution call,
  // and the factor may serve hundreds of factorisations (on a square grid
  // of 22,500 nodes nested dissection's factor costs 0.72 of AMD's).
  // CHOLMOD keeps the one of fewer words.
  c.nmethods = n >= kNestedDissectionFrom ? 2 : 1;
  c.method[0].ordering = CHOLMOD_AMD;
  c.method[1].ordering = CHOLMOD_NESDIS;
  // Each pair once, in the column of its higher unknown: the upper triangle
  // that a symmetric matrix of CHOLMOD's is read from.
  std::int64_t nnz = 0;
  for (std::int64_t j = 0; j < n; ++j) {
    for (std::int64_t e = start[j]; e < start[j + 1]; ++e) nnz += neighbour[e] < j ? 1 : 0;
  }
  bool done = false;
  cholmod_sparse* A = cholmod_l_allocate_sparse(static_cast<std::size_t>(n), static_cast<std::size_t>(n),
                                                static_cast<std::size_t>(nnz), 0, 1, 1, CHOLMOD_PATTERN, &c);
  if (A != nullptr) {
    auto* p = static_cast<SuiteSparse_long*>(A->p);
    auto* i = static_cast<SuiteSparse_long*>(A->i);
    SuiteSparse_long k = 0;
    for (std::int64_t j = 0; j < n; ++j) {
      p[j] = k;
      for (std::int64_t e = start[j]; e < start[j + 1]; ++e) {
        if (neighbour[e] < j) i[k++] = neighbour[e];
      }
    }
    p[n] = k;
    if (!supernodes) {
      std::vector<SuiteSparse_long> perm(static_cast<std::size_t>(n));
      done = cholmod_l_amd(A, nullptr, 0, perm.data(), &c) != 0 && c.status == CHOLMOD_OK;
      if (done) {
        pattern = SupernodalPattern{};
        pattern.order.assign(perm.begin(), perm.end());
      }
      cholmod_l_free_sparse(&A, &c);
      cholmod_l_finish(&c);
      return done;
    }
    cholmod_factor* L = cholmod_l_analyze(A, &c);
    if (L != nullptr && c.status == CHOLMOD_OK && L->is_super) {
      const auto* perm = static_cast<const SuiteSparse_long*>(L->Perm);
      const auto* super = static_cast<const SuiteSparse_long*>(L->super);
      const auto* pi = static_cast<const SuiteSparse_long*>(L->pi);
      const auto* rows = static_cast<const SuiteSparse_long*>(L->s);
      const std::size_t supernodes = L->nsuper;
      pattern.order.assign(perm, perm + n);
      pattern.first.assign(super, super + supernodes + 1);
      pattern.row_start.assign(pi, pi + supernodes + 1);
      pattern.row.assign(rows, rows + pi[supernodes]);
      for (std::size_t s = 0; s < supernodes; ++s) {
        std::sort(pattern.row.begin() + pi[s], pattern.row.begin() + pi[s + 1]);
      }
      done = true;
    }
    cholmod_l_free_factor(&L, &c);
    cholmod_l_free_sparse(&A, &c);
  }
  cholmod_l_finish(&c);
  return done;
}

}  // namespace tna
