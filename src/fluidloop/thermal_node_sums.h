// The conductance sums of one thermal node that the fluid-loop solutions
// need: SRGSUM over the chained list with radiation linearised (the thermal
// stability limit), SNGSUM over the compact list split by partner kind (the
// thermal-node update inside a fluid solution). Fluid partners (above NT)
// take their temperatures from TF. Read model data only.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "thermal/conductance_sums.h"
#include "thermal/thermal_network.h"

namespace tna {

// Every node's connection list laid out flat once per solution call, so
// that a node's sums read its entries in sequence rather than walking the
// chained list: node i's entries are first(i) .. first(i + 1) - 1, in list
// order, each with its section, conductor and partner. Partners that the
// walkers pass over by status are kept (a status may change during a call);
// the sums pass over them at each use as the walk would.
struct ConnectionEntries {
  Array1<std::int64_t> first;
  Array1<std::int32_t> section, conductor, partner;
};

// Lays out the entries of nodes 1 to n: walk(i, f) calls f(section,
// conductor, partner) for node i's entries in list order. Two passes, one to
// count and one to fill, so the arrays are allocated once.
template <class Walk>
ConnectionEntries lay_out_connection_entries(std::int32_t n, Walk&& walk) {
  ConnectionEntries e;
  e.first.allocate(std::int64_t{n} + 1);
  std::int64_t count = 0;
  for (std::int32_t i = 1; i <= n; ++i) walk(i, [&](std::int32_t, std::int32_t, std::int32_t) { ++count; });
  const std::int64_t size = count > 1 ? count : 1;
  e.section.allocate(size);
  e.conductor.allocate(size);
  e.partner.allocate(size);
  count = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    e.first(i) = count + 1;
    walk(i, [&](std::int32_t section, std::int32_t q, std::int32_t j) {
      ++count;
      e.section(count) = section;
      e.conductor(count) = q;
      e.partner(count) = j;
    });
  }
  e.first(std::int64_t{n} + 1) = count + 1;
  return e;
}

// The thermal nodes' chained lists: sections 1 (GL), 2 (GR), 3 (GF).
ConnectionEntries thermal_connection_entries(const ThermalNetwork& net);

// Calls f(section, conductor, partner) for each entry of thermal node i that
// STUNPK returns (thermal partners of status X or C passed over), in order.
template <class F>
void for_each_thermal_entry(const ConnectionEntries& e, Slice1<Text<1>> statuses, std::int32_t NT, std::int32_t i,
                            F&& f) {
  for (std::int64_t k = e.first(i), end = e.first(i + 1); k < end; ++k) {
    const std::int32_t j = e.partner(k);
    if (j <= NT && (statuses(j)[0] == 'X' || statuses(j)[0] == 'C')) continue;
    f(e.section(k), e.conductor(k), j);
  }
}

// sumG := the active conductance of thermal node i towards its partners
// (thermal partners of status X or C passed over), radiation as
// STEFAN GR (Ti + Tj)(Ti^2 + Tj^2) on absolute temperatures; sumGT := the
// same weighted with the partners' temperatures in model units.
void SRGSUM(const ThermalNetwork& net, std::int32_t i, double STEFAN, Slice1<double> T, double TABS,
            Slice1<double> TF, double& sumG, double& sumGT);
// The same from the flat entries of the call.
void SRGSUM(const ThermalNetwork& net, const ConnectionEntries& entries, std::int32_t i, double STEFAN,
            Slice1<double> T, double TABS, Slice1<double> TF, double& sumG, double& sumGT);

// The six sums of thermal node i on absolute temperatures: GFL, GFLT the GL
// and GF conductance towards fluid partners and its partner-weighted sum; GTH,
// GTHT the same towards active thermal partners; GRS = STEFAN sum GR and
// GRST = STEFAN sum GR Tj^4 (T4 holds the thermal partners' fourth powers).
void SNGSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, double STEFAN, double TABS,
            Slice1<double> T, Slice1<double> T4, Slice1<double> TF, double& GFL, double& GFLT, double& GTH,
            double& GTHT, double& GRS, double& GRST);

}  // namespace tna
