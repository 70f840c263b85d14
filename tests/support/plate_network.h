// The benchmark plate: a rectangular plate of nx by ny diffusion nodes with a
// linear conductor between grid neighbours, one edge held at a fixed
// temperature by boundary nodes, heat loads on every tenth node and, in the
// radiative form, one node in twenty radiating to a deep-space sink. Built
// into the global model arrays through the network builder; the benchmarks
// time their solutions on it and the tests pin its results.
#pragma once

#include <cstdint>

namespace tna::testing {

struct PlateSpec {
  std::int32_t nx = 40, ny = 25;  // nodes along the long and the short side
  bool radiation = true;          // false: GL only, no sink node
  std::int32_t extra_core = 0;    // dynamic-core words beyond the Crank-Nicolson work space
};

// The plate whose node count is closest to `nodes` at an aspect of 1.6 (exact
// for 1,000, 10,000 and 100,000).
PlateSpec plate_of(std::int64_t nodes, bool radiation);

// What build_plate made: plate nodes, those on the fixed edge, radiating and
// loaded ones, and the internal index of the sink (0 without radiation).
struct PlateInfo {
  std::int32_t nodes = 0, edge = 0, radiating = 0, loaded = 0;
  std::int32_t sink = 0;
  double node_time_constant = 0.0;  // C / sum G of an inner node, s
};

// Clears the run state, builds the plate into the global model arrays with
// every node at its start temperature, and sets the control constants of the
// steady-state solution (NLOOP 500, RELXCA 1e-4, DAMPT 1) and of a transient
// of kTransientSteps steps of twice an inner node's time constant from time 0,
// outputs only at its start and end.
PlateInfo build_plate(const PlateSpec& spec);

// Puts every node back to its start temperature (the sink keeps its own) and
// the time back to 0.
void restart_plate(const PlateInfo& info);

// Constants of the plate: 1 m^2 of 2 mm aluminium with a 10 W load, the
// fixed edge at 20 C, radiating 0.05 m^2 in all to a sink at -270 C.
inline constexpr double kStartTemperature = 20.0;
inline constexpr double kSinkTemperature = -270.0;
inline constexpr int kTransientSteps = 20;

}  // namespace tna::testing
