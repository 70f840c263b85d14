// The benchmark plate, built through the tests' in-memory network builder.
#include "support/plate_network.h"

#include <algorithm>
#include <cmath>

#include "platform/units.h"
#include "run/startup.h"
#include "store/control_constants.h"
#include "store/global_arrays.h"
#include "store/model_sizes.h"
#include "support/network_builder.h"
#include "support/run_state.h"

namespace tna::testing {
namespace {

constexpr double kArea = 1.0;                 // m^2 of plate
constexpr double kConductance = 170.0 * 2e-3;  // W/K between square neighbours: k t
constexpr double kCapacitancePerArea = 900.0 * 2700.0 * 2e-3;  // J/K m^2
constexpr double kTotalLoad = 10.0;           // W
constexpr double kRadiatingArea = 0.05;       // m^2 seen by the sink, emissivity included
constexpr double kStefan = 5.670374419e-8;

bool on_edge(std::int32_t i) { return i == 0; }
bool radiating(std::int64_t k) { return k % 20 == 10; }
bool loaded(std::int64_t k) { return k % 10 == 3; }

}  // namespace

PlateSpec plate_of(std::int64_t nodes, bool radiation) {
  PlateSpec s;
  s.radiation = radiation;
  // The short side nearest to that of the aspect which divides the count, if
  // one lies within a tenth of it.
  const std::int64_t ideal = std::max<std::int64_t>(1, std::lround(std::sqrt(static_cast<double>(nodes) / 1.6)));
  std::int64_t ny = ideal;
  for (std::int64_t d = 0; d <= ideal / 10; ++d) {
    if (nodes % (ideal + d) == 0) {
      ny = ideal + d;
      break;
    }
    if (ideal - d >= 1 && nodes % (ideal - d) == 0) {
      ny = ideal - d;
      break;
    }
  }
  s.ny = static_cast<std::int32_t>(ny);
  s.nx = static_cast<std::int32_t>(std::max<std::int64_t>(1, std::lround(static_cast<double>(nodes) / ny)));
  return s;
}

PlateInfo build_plate(const PlateSpec& spec) {
  reset_run_state();
  unit_capture(kStdoutUnit);
  PlateInfo info;
  info.nodes = spec.nx * spec.ny;
  const auto number = [&](std::int32_t i, std::int32_t j) { return 1 + i * spec.ny + j; };
  // Counts first: the loads and radiative conductors share their totals.
  for (std::int32_t i = 0; i < spec.nx; ++i) {
    for (std::int32_t j = 0; j < spec.ny; ++j) {
      const std::int64_t k = number(i, j);
      if (on_edge(i)) {
        ++info.edge;
        continue;
      }
      if (loaded(k)) ++info.loaded;
      if (spec.radiation && radiating(k)) ++info.radiating;
    }
  }
  const double node_area = kArea / info.nodes;
  const double load = info.loaded > 0 ? kTotalLoad / info.loaded : 0.0;
  const double gr = info.radiating > 0 ? kRadiatingArea / info.radiating : 0.0;

  NetworkBuilder b;
  for (std::int32_t i = 0; i < spec.nx; ++i) {
    for (std::int32_t j = 0; j < spec.ny; ++j) {
      const std::int32_t k = number(i, j);
      const bool diffusion = !on_edge(i);
      NetworkNode& n = b.node(k, diffusion ? 'D' : 'B', kStartTemperature, kCapacitancePerArea * node_area);
      if (diffusion && loaded(k)) n.QI = load;
    }
  }
  const std::int32_t sink = info.nodes + 1;
  if (spec.radiation) b.node(sink, 'B', kSinkTemperature);
  for (std::int32_t i = 0; i < spec.nx; ++i) {
    for (std::int32_t j = 0; j < spec.ny; ++j) {
      const std::int32_t k = number(i, j);
      if (i + 1 < spec.nx) b.gl(k, number(i + 1, j), kConductance);
      if (j + 1 < spec.ny) b.gl(k, number(i, j + 1), kConductance);
      if (spec.radiation && !on_edge(i) && radiating(k)) b.gr(k, sink, gr);
    }
  }
  // The Crank-Nicolson work space: nine reals a node, and a flag a node and
  // a conductor.
  b.dynamic_core(9 * (info.nodes + 1) + 1 + info.nodes + 1 + 3 * info.nodes + 1000 + spec.extra_core);
  b.build();
  if (spec.radiation) info.sink = b.index(sink);
  info.node_time_constant = kCapacitancePerArea * node_area / (4.0 * kConductance);

  GLOI.NLOOP = 500;
  GLOR.RELXCA = 1.0e-4;
  GLOR.DAMPT = 1.0;
  GLOR.INBALA = 1.0e38;
  GLOR.INBALR = 1.0e38;
  GLOR.STEFAN = kStefan;
  GLOR.TABS = 273.15;
  GLOR.TIMEO = 0.0;
  GLOR.DTIMEI = 2.0 * info.node_time_constant;
  GLOR.TIMEND = kTransientSteps * GLOR.DTIMEI;
  GLOR.OUTINT = GLOR.TIMEND;
  GLOR.DTMIN = 0.0;
  GLOR.DTMAX = GLOR.DTIMEI;
  GLOR.DTPMAX = 1.0e10;  // neither the temperature change nor the change of
  GLOR.DTROCA = 1.0e10;  // rate shortens a step
  GLOR.ARITH = 0.0;
  PRTINF.PageLength = 60;
  PRTINF.LineCount = 1;
  PRTINF.PrintUnit = kStdoutUnit;
  GLOI.WIDTH = 80;
  return info;
}

void restart_plate(const PlateInfo& info) {
  for (std::int32_t i = 1; i <= FLAGS.NumThermalNodes; ++i) {
    gar_thermalnodetemps(i) = i == info.sink ? kSinkTemperature : kStartTemperature;
  }
  GLOR.TIMEO = 0.0;
}

}  // namespace tna::testing
