// The start-up test every solution that sums radiative conductors makes: a
// model with an active GR conductor needs STEFAN and TABS. Reads the GR
// activity letters and the two control constants; changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

// Message numbers of the two refusals, the same in every solution.
inline constexpr std::int32_t kStefanNotSpecified = 91;
inline constexpr std::int32_t kTabsNotSpecified = 92;

// True when at least one GR conductor has the activity letter "A".
bool has_active_radiative_conductor();

// When the model has an active GR conductor and STEFAN, then TABS, is
// undefined: FATAL (number kStefanNotSpecified or kTabsNotSpecified, reported
// under the solution's name) "<solution>: Control constant STEFAN not
// specified@...", which ends the run before the solution starts. Without an
// undefined value to use, a radiative term would be either switched off or
// turned into nonsense, with no message to say so.
void require_radiation_constants(std::string_view solution);

}  // namespace tna
