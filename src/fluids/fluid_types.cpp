// FTYPEI, FTYPEC and SYMREF over the table of fluid names, in fluid type
// number order.
#include "fluids/fluid_types.h"

#include <array>

#include "fluids/property_functions.h"
#include "platform/process.h"
#include "platform/text.h"

namespace tna {
namespace {

constexpr std::array<std::string_view, 10> kNames = {"AMMONIA", "WATER", "AIR", "AIRW", "R11",
                                                     "R114",    "R12",   "R21", "R22",  "R502"};

}  // namespace

std::int32_t FTYPEI(std::string_view NAME) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text_equal(NAME, kNames[i])) return static_cast<std::int32_t>(i + 1);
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
