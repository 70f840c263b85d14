// The undefined marker and the real-number tests: whether a value is set,
// whether a real counts as zero, the unlimited value, and the limit tests
// that every solution applies to its results.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tna {

inline constexpr std::int32_t kUndefined = 2147483647;

inline std::int32_t SKUNDF() { return kUndefined; }
inline bool SUNDCK(std::int32_t i) { return i == SKUNDF(); }
// The first (low-order) 32-bit word of x in storage order; the high word is
// never looked at.
inline std::int32_t low_word(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, 8);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits & 0xffffffffu));
}
inline bool SDUNDF(double x) { return low_word(x) == SKUNDF(); }
inline bool SLUNDF(double x) { return low_word(x) == kUndefined; }
inline bool SLUNDF(std::int32_t i) { return i == kUndefined; }
// Stores the marker into the first word of x, leaving the high word.
inline void make_undefined(double& x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, 8);
  bits = (bits & 0xffffffff00000000ull) | static_cast<std::uint32_t>(kUndefined);
  std::memcpy(&x, &bits, 8);
}
// A real holding only the marker in its low word (high word 0), as the
// model data base carries it.
inline double undefined_real() {
  double x = 0.0;
  make_undefined(x);
  return x;
}

inline double SRLMAX() { return 1.0e38; }
inline constexpr double kSmindl = 9.99999991097579e-38;  // float(1.0e-37) widened
inline bool SMINRL(double x) { return std::fabs(x) < 1.0e-37; }
inline bool SMINDL(double x) { return std::fabs(x) < static_cast<double>(1.0e-37f); }
bool SEQTOL(double a, double b, double tol);

// Limit tests of the solutions: a value that is not finite fails every limit,
// so "> 1.0E10" is true for NaN and for either infinity.
inline bool exceeds(double x, double limit) { return !std::isfinite(x) || x > limit; }
inline bool magnitude_exceeds(double x, double limit) { return !std::isfinite(x) || std::fabs(x) > limit; }
// A change that counts as converged: finite and at most the criterion.
inline bool converged(double change, double criterion) { return std::isfinite(change) && change <= criterion; }

// An optional real read without a definedness test: the undefined marker
// reads as the given default.
inline double defined_or(double x, double otherwise) { return SDUNDF(x) ? otherwise : x; }

}  // namespace tna
