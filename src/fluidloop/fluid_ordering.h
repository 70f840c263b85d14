// Fluid node ordering and link thermal conductance for the fluid-loop
// transients: FPNTRS numbers the fluid nodes breadth-first along the
// mass-flow links and lays out the envelope store of the pressure matrix;
// SGMCAL sets every link's conductance from its flow; FTAIRW finds humid air.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The order of the fluid nodes and the envelope of the pressure matrix, NF
// words each. Position k holds fluid node order(k); row k stores the columns
// start(k) to end(k), its entry of column q at word diagonal(k) + (q - k).
// The envelope is symmetric: column k's upper part begins at row start(k).
struct FluidOrdering {
  Slice1<std::int32_t> order, position, start, end, diagonal;
};

// Fills the ordering of the NF fluid nodes from the mass-flow links of the
// fluid connection list; E := the number of store words (0 when NF is 0),
// whole even past the pointers' largest word, where they are held.
void FPNTRS(std::int32_t NF, Slice1<std::int32_t> fpcs, Slice1<std::int32_t> fheads,
            Slice1<Text<1>> thermal_statuses, const FluidOrdering& ordering, std::int64_t& E);

// gar_massflowlinkconds(j) := |M(j)| (cp1 + cp2) / 2 for every link, the
// specific heats at its two ends' pressure, temperature and quality.
void SGMCAL();

// 1 when one of the first `count` fluid names is "AIRW", else 0.
std::int32_t FTAIRW(Slice1<Text<24>> names, std::int32_t count);

// Puts SGMCAL into the cyclic solution's table of fluid services, which
// sets the link conductances after each cycle; including this header does it
// before the run starts.
void install_link_conductance();
inline const bool link_conductance_installed = (install_link_conductance(), true);

}  // namespace tna
