// Conductance sums of one thermal node for the fluid-loop solutions.
#include "fluidloop/thermal_node_sums.h"

#include <algorithm>

#include "thermal/connection_walkers.h"

namespace tna {
namespace {

// One entry's share of SRGSUM: every entry adds, an inactive one 0.
void add_linearised(const ThermalNetwork& net, std::int32_t section, std::int32_t q, std::int32_t j, double Ti,
                    double STEFAN, Slice1<double> T, double TABS, Slice1<double> TF, double& sumG, double& sumGT) {
  // Partner numbers above net.N mean fluid nodes: with N = 100, partner 103 reads TF(3).
  const double Tj = j > net.N ? TF(j - net.N) : T(j);
  double g = 0.0;
  if (section == kGL) {
    if (net.GL_act(q) == "A") g = net.GL(q);
  } else if (section == kGR) {
    if (net.GR_act(q) == "A") {
      const double Ta = Tj + TABS;
      // Since Ti^4 - Ta^4 = (Ti - Ta)(Ti + Ta)(Ti^2 + Ta^2), g times the temperature difference is
      // the exact radiative flow at these temperatures. For 400 and 300 the factors give 100 x 700
      // x 250000 = 1.75e10, as does 2.56e10 - 0.81e10.
      g = (Ti + Ta) * (net.GR(q) * STEFAN * (Ti * Ti + Ta * Ta));
    }
  } else if (q > 0 && net.GF_act(q) == "A") {
    g = net.GF(q);
  }
  sumG += g;
  sumGT += g * Tj;
}

}  // namespace

ConnectionEntries thermal_connection_entries(const ThermalNetwork& net) {
  // The layout calls this twice per node, to count and to fill; section and cursor are local, so
  // both walks start at the head of the list.
  const auto walk = [&](std::int32_t i, auto&& f) {
    std::int32_t section = 0, q = 0, j = 0;
    std::int64_t cursor = 0;
    for (;;) {
      next_chained_entry("STUNPK", true, i, net.status, net.pcs_old, net.heads_old, section, cursor, q, j);
      if (section > 3) return;
      f(section, q, j);
    }
  };
  return lay_out_connection_entries(net.N, walk);
}

void SRGSUM(const ThermalNetwork& net, std::int32_t i, double STEFAN, Slice1<double> T, double TABS,
            Slice1<double> TF, double& sumG, double& sumGT) {
  sumG = 0.0;
  sumGT = 0.0;
  const double Ti = T(i) + TABS;
  std::int32_t section = 0, q = 0, j = 0;
  std::int64_t cursor = 0;
  for (;;) {
    STUNPK(0, net.N, i, net.status, net.pcs_old, net.heads_old, section, cursor, q, j);
    if (section > 3) return;
    add_linearised(net, section, q, j, Ti, STEFAN, T, TABS, TF, sumG, sumGT);
  }
}

void SRGSUM(const ThermalNetwork& net, const ConnectionEntries& entries, std::int32_t i, double STEFAN,
            Slice1<double> T, double TABS, Slice1<double> TF, double& sumG, double& sumGT) {
  sumG = 0.0;
  sumGT = 0.0;
  const double Ti = T(i) + TABS;
  // Statuses are read at each use, so the flat entries stay usable when a status changes, but not
  // when the connections themselves do.
  for_each_thermal_entry(entries, net.status, net.N, i, [&](std::int32_t section, std::int32_t q, std::int32_t j) {
    add_linearised(net, section, q, j, Ti, STEFAN, T, TABS, TF, sumG, sumGT);
  });
}

void SNGSUM(const ThermalNetwork& net, const StatusMasks& masks, std::int32_t i, double STEFAN, double TABS,
            Slice1<double> T, Slice1<double> T4, Slice1<double> TF, double& GFL, double& GFLT, double& GTH,
            double& GTHT, double& GRS, double& GRST) {
  GFL = GFLT = GTH = GTHT = GRS = GRST = 0.0;
  const std::int32_t NT = net.N;
  // GL and GF: fluid partners into GFL/GFLT, active thermal partners into
  // GTH/GTHT, any other pair nothing.
  auto linear = [&](double g, std::int32_t j) {
    if (j > NT) {
      GFL += g;
      // Weighted with absolute temperatures, unlike the sums of SRGSUM, so that GFLT - GFL x Ta is
      // the fluid side's flow into a node at Ta.
      GFLT += g * (TF(j - NT) + TABS);
    } else if (masks.node(j) != 0) {
      GTH += g;
      GTHT += g * (T(j) + TABS);
    }
  };
  net.for_each_pair(i, kGL, [&](std::int32_t j, std::int32_t q) {
    if (masks.gl(q) != 0) linear(net.GL(q), j);
  });
  net.for_each_pair(i, kGR, [&](std::int32_t j, std::int32_t q) {
    if (masks.gr(q) == 0) return;
    if (j > NT) {
      // T4 covers thermal partners only, so a fluid partner's fourth power is formed here. Both
      // kinds share GRS and GRST, with no split as in the linear sums.
      const double Ta = TF(j - NT) + TABS;
      GRS += net.GR(q);
      GRST += net.GR(q) * ((Ta * Ta) * (Ta * Ta));
    } else if (masks.node(j) != 0) {
      GRS += net.GR(q);
      GRST += net.GR(q) * T4(j);
    }
  });
  GRS *= STEFAN;
  GRST *= STEFAN;
  net.for_each_pair(i, kGF, [&](std::int32_t j, std::int32_t q) {
    // The sign of q is tested first, so a number of 0 or below never indexes the mask or GF.
    if (q > 0 && masks.gf(q) != 0) linear(net.GF(q), j);
  });
}

}  // namespace tna
