// The pass limits of the fluid-loop solutions' iterations: NLOOPH for the
// hydraulic passes, NLOOPT for the thermal and fluid node passes, NLOOP for
// the humid-air balance. Where one
// is undefined its limit is NLOOP, as the entry makes it for 0; the constant
// itself stays undefined (an undefined limit read as it stands would allow
// 2,147,483,647 passes of a loop that never settles).
#pragma once

#include <cmath>
#include <cstdint>

#include "store/control_constants.h"
#include "store/real_tests.h"

namespace tna {

inline std::int32_t hydraulic_pass_limit() { return SUNDCK(GLOI.NLOOPH) ? GLOI.NLOOP : GLOI.NLOOPH; }
inline std::int32_t thermal_pass_limit() { return SUNDCK(GLOI.NLOOPT) ? GLOI.NLOOP : GLOI.NLOOPT; }
// The passes of the iterated humid-air balance of one step: NLOOP, but never
// fewer than balances that settle need, whatever NLOOP is. Its first pass
// compares the sum of the fractions with 0, so one pass never settles; with
// DAMPM 1 they settle within a few dozen passes (at most 39 in a condensing
// channel at 0.2 bar and 1 bar, steps of 0.25 s to 20 s): at least
// kHumidAirPasses. A DAMPM below 1 moves the condensation rates by DAMPM^2 of
// the way per pass, so that they need some 1 / DAMPM^2 passes to move by
// two thirds: at least thirty times that (a distance from the fixed point
// shrunk by e^-30), within kMostHumidAirPasses.
inline constexpr std::int32_t kHumidAirPasses = 100;
inline constexpr std::int32_t kMostHumidAirPasses = 1000000;
inline std::int32_t humid_air_pass_floor() {
  const double r = GLOR.DAMPM;
  if (SDUNDF(r) || !(r > 0.0 && r < 1.0)) return kHumidAirPasses;
  const double passes = std::ceil(30.0 / (r * r));
  if (!(passes < kMostHumidAirPasses)) return kMostHumidAirPasses;
  return passes > kHumidAirPasses ? static_cast<std::int32_t>(passes) : kHumidAirPasses;
}
inline std::int32_t humid_air_pass_limit() {
  const std::int32_t floor = humid_air_pass_floor();
  return GLOI.NLOOP > floor ? GLOI.NLOOP : floor;
}

}  // namespace tna
