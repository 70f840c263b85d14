// Test support: the model descriptions of the model programs under models/,
// by name, so that the fixture tool writes their data bases and the tests
// check that each program's sizes match its description.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "support/acd_writer.h"
#include "support/mdb_writer.h"

namespace tna::testing {

// "minimal", "example", "threenode", "frame", "twonode", "chain", "decay",
// "radiator", "cyclic", "acdramp", "heatpipe", "hotplate", "parallel", "panels", "gear", "interp", "modal",
// "modaltie", "tiedpair", "tiedheat", "modalneg", "finits",
// the fluid-loop models "fgpipe", "fgtank", "fgdnode", "fgbnode" and
// "fgcolumn", the thermal models "noload", "pivot" and "pivot_cold", or the
// fluid-transient models of mdb_fluid_models.h or the networks at absolute
// zero of mdb_cold_models.h;
// nothing for another name. "example" is the bundled example model that
// `./dev run` runs: an avionics box on a spacecraft panel.
std::optional<MdbModel> bundled_model(std::string_view name);
std::vector<std::string_view> bundled_model_names();

// Prepares a whole run of a bundled model in the working directory: its model
// sizes applied, its data base (<stem>.MDB) and an empty analysis-case file
// (<name>.acd) written. False when the name is unknown or a write fails.
bool prepare_bundled_run(std::string_view name);

// Loads a model in this process as start-up does: its data base and an empty
// analysis-case file written in the working directory, its sizes applied, the
// global arrays allocated, the lists read (SCOMLD). False when a file cannot
// be written or the load failed or ended the run.
bool load_model(const MdbModel& model);

// The load of load_model from the files already in the working directory:
// the model's sizes applied, the global arrays allocated, the lists read.
// Returns SCOMLD's status; an end of the run passes through to the caller.
std::int32_t load_written_model(const MdbModel& model);

}  // namespace tna::testing
