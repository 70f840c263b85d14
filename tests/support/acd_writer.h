// Test support: writing analysis-case (.acd) files. A model group is
// described in C++ (its analysis-case type, static heat loads, heat loads and
// radiative conductors over time, user arrays and the groups of its
// submodels) and written as the HDF5 group tree the ACD readers expect. The
// default group is the type-0 file every model needs: `Mission` with
// `analysisCaseType` 0 and an empty `Submodels` group.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tna::testing {

// One heat-load quantity over time: its user node numbers and nT rows of one
// value per node.
struct AcdHeatLoad {
  std::vector<std::int32_t> nodes;
  std::vector<double> values;  // row-major (nT, nodes)
};

// A radiative conductor of the group's model, named by its two nodes; a path
// is the ":"-joined submodel path relative to the group's model (blank: itself).
struct AcdNodePair {
  std::string path_i;
  std::int32_t node_i = 0;
  std::string path_j;
  std::int32_t node_j = 0;
};

struct AcdArray {
  std::string name;  // at most 19 characters
  std::int32_t type = 2;  // 2 real array, 4 table
  std::vector<double> values;
  std::int32_t dimensions = 0, dimension1 = 0, dimension2 = 0, dimension3 = 0;
};

struct AcdSubmodel;

struct AcdModelGroup {
  std::int32_t case_type = 0;
  // Types 1 to 4: static heat loads, one value per node of static_nodes.
  std::vector<std::int32_t> static_nodes;
  std::vector<double> static_albedo, static_planet, static_remainder, static_solar;
  // Types 2 to 4: the data times and the time-dependent data.
  std::vector<double> times;
  double period = 0;                            // type 2
  std::vector<std::array<double, 4>> arcs;      // type 3: start, startFirst, endFirst, endAll
  std::vector<double> wavebands;                // type 4: nW + 1 band edges in metres
  AcdHeatLoad albedo, planet, remainder, solar;
  std::vector<AcdNodePair> conductors;
  std::vector<double> conductor_values;  // row-major (nT, nG), type 4 (nT, nG, nW)
  // ModelData/Arrays, written when arrays is not empty.
  std::vector<AcdArray> arrays;
  std::int32_t array_index_values = 0;
  std::vector<AcdSubmodel> submodels;
};

// A submodel's group under Submodels, by its name.
struct AcdSubmodel {
  std::string name;
  AcdModelGroup group;
};

// Writes the file; false when HDF5 refused any step.
bool write_acd(const std::string& path, const AcdModelGroup& root = AcdModelGroup{});

// The analysis-case data of a bundled model program ("acdramp": QS of node 1
// ramping at 1 W/s over a periodic orbit of 1000 s; "badtype": a root group
// of analysis-case type 5; "interp": the Table LOAD2 over time and level);
// nothing for another name.
std::optional<AcdModelGroup> bundled_acd(std::string_view name);

}  // namespace tna::testing
