// Tied nodes: a tied node (status C) takes the temperature of its master. The
// node-copy list that says which node copies which lies at the tail of the
// chained thermal connection list; SSNCNT applies it to the temperatures.
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// Copies each master's temperature to its tied nodes, group by group in list
// order. len_pcs and len_copy are LenPcsThermalOld and LenNodeCopyList;
// num_nodes is passed on by every caller and not read. A list that would
// reach outside the connection list or name a node outside the temperatures
// ends the run through ERROR("SSNCNT").
void SSNCNT(std::int32_t len_pcs, std::int32_t len_copy, std::int32_t num_nodes, const Array1<std::int32_t>& pcs,
            Array1<double>& temps);

// The master whose temperature internal node i takes, up a chain of ties to
// its first master; 0 when i is not tied (or the node-copy list is not
// whole). A circle of ties stops after as many steps as the list has groups.
std::int32_t tied_master(std::int32_t len_pcs, std::int32_t len_copy, const Array1<std::int32_t>& pcs,
                         std::int32_t i);

}  // namespace tna
