// FTYPEI, FTYPEC and SYMREF over the table of fluid names, in fluid type
// number order.
#include "fluids/fluid_types.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "fluids/property_functions.h"
#include "platform/process.h"
#include "platform/text.h"

namespace tna {
namespace {

constexpr std::array<std::string_view, 10> kNames = {"AMMONIA", "WATER", "AIR", "AIRW", "R11",
                                                     "R114",    "R12",   "R21", "R22",  "R502"};

}  // namespace

std::int32_t FTYPEI(std::string_view NAME) {
  // Every property call of a fluid node converts its name of 24 characters
  // here, so the trailing blanks go eight at a time where they can, and only
  // names of the table's lengths are compared.
  const char* s = NAME.data();
  std::size_t n = NAME.size();
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020ull;
  while (n >= 8) {
    std::uint64_t last;
    std::memcpy(&last, s + n - 8, 8);
    if (last != kEightBlanks) break;
    n -= 8;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i].size() == n && std::memcmp(kNames[i].data(), s, n) == 0) return static_cast<std::int32_t>(i + 1);
  }
  return 0;
}

std::string FTYPEC(std::int32_t FT) {
  return padded(FT >= 1 && FT <= 10 ? kNames[static_cast<std::size_t>(FT - 1)] : std::string_view(""), 24);
}

void SYMREF() {
  const double p = 0.0, t = 0.0, x = 0.0;
  const std::int32_t ft = 0, node = 0;
  (void)XCOND(p, t, x, ft, node);
  (void)XCONDS(p, t, x, ft, node);
  (void)XCP(p, t, x, ft, node);
  (void)XCPS(p, t, x, ft, node);
  (void)XENTH(p, t, x, ft, node);
  (void)XENTHS(p, t, x, ft, node);
  (void)XJT(p, t, x, ft, node);
  (void)XJTS(p, t, x, ft, node);
  (void)XKT(p, t, x, ft, node);
  (void)XKTS(p, t, x, ft, node);
  (void)XPRES(p, t, x, ft, node);
  (void)XPRESS(t, ft, node);
  (void)XRHO(p, t, x, ft, node);
  (void)XRHOS(p, t, x, ft, node);
  (void)XSIG(p, t, ft, node);
  (void)XSIGS(p, t, ft, node);
  (void)XTEMP(p, t, x, ft, node);
  (void)XTEMPS(p, ft, node);
  (void)XVISC(p, t, x, ft, node);
  (void)XVISCS(p, t, x, ft, node);
  (void)FTYPEC(ft);
  (void)FTYPEI("");
  end_process(0);
}

}  // namespace tna
