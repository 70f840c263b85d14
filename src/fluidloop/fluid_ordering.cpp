// Breadth-first ordering of the fluid nodes, link conductances, humid air.
#include "fluidloop/fluid_ordering.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fluidloop/fluid_network.h"
#include "fluids/fluid_types.h"
#include "fluids/property_functions.h"
#include "store/global_arrays.h"
#include "store/messages.h"
#include "thermal/connection_walkers.h"
#include "thermal/cyclic_fluid_services.h"

namespace tna {
namespace {

constexpr std::int64_t kLargestWord = std::numeric_limits<std::int32_t>::max();

}  // namespace

void FPNTRS(std::int32_t NF, Slice1<std::int32_t> fpcs, Slice1<std::int32_t> fheads,
            Slice1<Text<1>> thermal_statuses, const FluidOrdering& x, std::int64_t& E) {
  E = 0;
  if (NF < 1) return;
  LoopGuard guard("FPNTRS");
  for (std::int32_t k = 1; k <= NF; ++k) {
    guard.tick();
    x.order(k) = 0;
    x.position(k) = 0;
  }
  x.order(1) = 1;
  x.position(1) = 1;
  x.start(1) = 1;
  std::int32_t next_free = 2;
  std::int32_t scan = 2;  // the search for the first node of a further part goes on here
  std::int64_t last = 1;  // the diagonal pointer of the row last laid out
  for (std::int32_t k = 1; k <= NF; ++k) {
    guard.tick();
    if (k == 1) {
      x.end(1) = 1;
      x.diagonal(1) = 1;
    } else {
      x.end(k) = std::max(x.end(k - 1), k);
    }
    // Only the link section is read; the walk returns the first entry of a
    // conductor section whatever its partner, so no thermal status is read.
    std::int32_t section = 0, link = 0, p = 0;
    std::int64_t cursor = 0;
    for (;;) {
      guard.tick();
      SFUNPK(1, x.order(k), thermal_statuses, fpcs, fheads, section, cursor, link, p);
      if (section != 1) break;
      if (x.position(p) == 0) {
        x.position(p) = next_free;
        x.order(next_free) = p;
        x.start(next_free) = k;
        ++next_free;
      }
      x.end(k) = std::max(x.end(k), x.position(p));
    }
    if (k + 1 == next_free && k + 1 <= NF) {
      x.start(k + 1) = k + 1;
      ++next_free;
      while (x.position(scan) != 0) {
        guard.tick();
        ++scan;
      }
      x.position(scan) = k + 1;
      x.order(k + 1) = scan;
      ++scan;
    }
    if (k + 1 <= NF) {
      last += x.end(k) - x.start(k + 1) + 2;
      // A pointer past the largest integer word is held there: E keeps the
      // whole length, which no dynamic core holds, so the caller refuses it.
      x.diagonal(k + 1) = static_cast<std::int32_t>(std::min<std::int64_t>(last, kLargestWord));
    }
  }
  E = last;
}

void SGMCAL() {
  const FluidNetwork net = fluid_network();
  auto cp = [&](std::int32_t e) { return XCP(net.P(e), net.T(e), net.VQ(e), FTYPEI(net.fluid(e).view()), net.NT + e); };
  LoopGuard guard("SGMCAL");
  for (std::int32_t j = 1; j <= net.NM; ++j) {
    guard.tick();
    const double cp1 = cp(net.end1(j));
    const double cp2 = cp(net.end2(j));
    gar_massflowlinkconds(j) = std::fabs(net.M(j)) * (cp1 + cp2) / 2.0;
  }
}

std::int32_t FTAIRW(Slice1<Text<24>> names, std::int32_t count) {
  LoopGuard guard("FTAIRW");
  for (std::int32_t k = 1; k <= count; ++k) {
    guard.tick();
    if (names(k) == "AIRW") return 1;
  }
  return 0;
}

void install_link_conductance() { cyclic_fluid_services().SGMCAL = SGMCAL; }

}  // namespace tna
