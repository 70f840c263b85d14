// What the cyclic solution needs of the fluid areas: the fluid-loop solutions
// it can cycle and the property functions of its fluid rate measure. The
// fluid areas install their routines here at start-up; an entry left empty is
// a routine this run-time does not offer, and SOLCYC says so instead of
// cycling without it.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

struct CyclicFluidServices {
  // A fluid-loop solution, called without arguments like the thermal ones.
  using Solution = void (*)();
  // A fluid property at (pressure, temperature, quality) of fluid type
  // `fluid_type`, for internal node `node` (model units).
  using Property = double (*)(double P, double T, double X, std::int32_t fluid_type, std::int32_t node);

  Solution FGENFI = nullptr, FLTMTS = nullptr, FLTNTF = nullptr, FLTNTS = nullptr;
  // The fluid type number of a fluid name, 0 for none of the built-in fluids.
  std::int32_t (*FTYPEI)(std::string_view name) = nullptr;
  Property XCP = nullptr;   // specific heat
  Property XRHO = nullptr;  // density
  // Sets every mass-flow link's conductance from its flow rate and the
  // specific heats at its two ends.
  void (*SGMCAL)() = nullptr;

  bool has_properties() const { return FTYPEI != nullptr && XCP != nullptr && XRHO != nullptr; }
};

// The one table of the process.
CyclicFluidServices& cyclic_fluid_services();

}  // namespace tna
