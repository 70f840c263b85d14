// Test support: the model descriptions of the fluid-loop runs with a time lag
// or humid air. The fluid-loop model lookup finds them by name.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "lagchan": an AIR channel R 1 -> F 2 -> J 3 (TABS = PABS = 0) without
// walls, F's residence time about 50 s, for FLTNTF with TIMELA "YES".
// "humidchan", "humidchan_ntf": an AIRW channel R 11 (PHI 1, 293.15 K) -> F 12
// -> J 13 whose F node has GL 1 W/K to boundary wall 1 at 283.15 K; the real
// user constant SOLN selects FLTNTS (2) or FLTNTF (3).
std::optional<MdbModel> lag_humid_model(std::string_view name);
std::vector<std::string_view> lag_humid_model_names();

}  // namespace tna::testing
