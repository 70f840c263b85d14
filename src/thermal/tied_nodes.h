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

}  // namespace tna
