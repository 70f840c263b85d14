// The fluid property functions that some correlations call back: saturation
// values, specific heats and densities of a fluid chosen by its type number.
// The property-function area installs them at start-up, so that this area
// never reaches up to it; the table holds only those function pointers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tna {

struct FluidPropertyCallbacks {
  // (P, T, X, FT, NODE), model units.
  using Property = double (*)(double P, double T, double X, std::int32_t FT, std::int32_t NODE);

  std::int32_t (*FTYPEI)(std::string_view name) = nullptr;
  std::string (*FTYPEC)(std::int32_t FT) = nullptr;
  double (*XTEMPS)(double P, std::int32_t FT, std::int32_t NODE) = nullptr;
  Property XENTHS = nullptr, XCP = nullptr, XCPS = nullptr, XRHO = nullptr, XRHOS = nullptr, XJT = nullptr,
           XKT = nullptr;
  // The property call the model made, while one runs (the outermost property
  // function, its arguments as given and the fluid's name, such as
  // "XTEMP(P = 0.100000E+07, H = -500000., X = 1.00000, R114)"); empty
  // outside one.
  std::string (*asked_call)() = nullptr;
};

// The one table of the process. A correlation that finds an entry empty ends
// the run through ERROR under its own name.
FluidPropertyCallbacks& fluid_property_callbacks();

// The installed table, or the end of the run through ERROR naming `routine`
// when the property functions were never installed.
const FluidPropertyCallbacks& installed_property_callbacks(std::string_view routine);

// A value on the detail line of a property iteration's stop (the state it
// was asked for, after the unrecoverable-error banner): (G13.6) without its
// blanks.
std::string asked_value(double x);

// The detail line of a property iteration's stop. `what` names what the
// iteration sought ("vapour density of R114") and `state` the state it was
// given ("P = 0.100000E+07, T = -730.258"). Inside a property call of the
// model the line starts with that call, followed by what was sought, and by
// the state when the call does not show it already (an inner state of the
// enthalpy integral or of its inversion); outside one it is what was sought
// and the state.
std::string property_stop_detail(std::string_view what, std::string_view state);

// A state the property routines do not have: a phase of a fluid with no
// routine for it, or an enthalpy that no temperature of the fluid gives.
// Thrown instead of the run's end while a StateProbe is held.
struct NoFluidState {
  std::int32_t NODE = 0;  // the node the property call named
};

// Held around the property calls of a trial state whose caller can take
// the attempt that reached it again (a shorter step): while one is held,
// a property call for a state the routines do not have throws NoFluidState
// rather than ending the run with its FATAL ERROR; every other stop ends
// the run as before.
class StateProbe {
 public:
  StateProbe();
  ~StateProbe();
  StateProbe(const StateProbe&) = delete;
  StateProbe& operator=(const StateProbe&) = delete;
};

// Whether a StateProbe is held.
bool state_probe_held();

}  // namespace tna
