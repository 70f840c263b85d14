// Test support: the model descriptions of the model programs under models/,
// by name, so that the fixture tool writes their data bases and the tests
// check that each program's sizes match its description.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/mdb_writer.h"

namespace tna::testing {

// "minimal", "example", "threenode", "frame", "twonode", "chain", "decay",
// "radiator", "cyclic", "acdramp" or "modal";
// nothing for another name. "example" is the bundled example model that
// `./dev run` runs: an avionics box on a spacecraft panel.
std::optional<MdbModel> bundled_model(std::string_view name);
std::vector<std::string_view> bundled_model_names();

}  // namespace tna::testing
