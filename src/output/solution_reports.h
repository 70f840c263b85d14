// Reports the solutions print while they run: PRTWAR, the warning block of a
// node whose temperature passed 1.0E10, and LPRCYC, the convergence report
// of one cycle of the cyclic solution (to the trace file when TRACE = 1).
// Both write through the print state PRTINF and add to its line count.
#pragma once

#include <cstdint>

namespace tna {

// The warning block for internal thermal node `node`: the warning, its user
// number and its submodel path, after a new page and status block when too
// few lines are left.
void PRTWAR(std::int32_t node);

// The report of one SOLCYC cycle: the cycle number, then the largest
// temperature change and the largest change of dT/dt, each with its node and
// submodel path, or "Not calculated" for a node argument below 1. Node
// arguments are internal node indices, thermal or fluid.
void LPRCYC(double largest_rate_change, std::int32_t cycle, std::int32_t rate_node, std::int32_t temperature_node,
            double largest_temperature_change);

}  // namespace tna
