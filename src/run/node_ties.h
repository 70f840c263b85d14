// Tied nodes as the node-copy list at the tail of the chained thermal
// connection list records them: the master whose temperature a tied node
// takes, and how a message names the tie. Reads the list, the node statuses
// and the model directory; changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/array1.h"

namespace tna {

// The master whose temperature internal node i takes, up a chain of ties to
// its first master; 0 when i is not tied (or the node-copy list is not
// whole). len_pcs and len_copy are LenPcsThermalOld and LenNodeCopyList. A
// circle of ties stops after as many steps as the list has groups.
std::int32_t tied_master(std::int32_t len_pcs, std::int32_t len_copy, const Array1<std::int32_t>& pcs,
                         std::int32_t i);

// The same for the loaded model: the first master of thermal node i when i is
// a tied node (status C) with a master among the thermal nodes, else 0.
std::int32_t master_of(std::int32_t i);

// What a message says of tied node i: "Node 6 in main model is tied to Node 5
// in main model, its master" (the first master of a chain of ties); empty
// when i is not a tied thermal node.
std::string tie_text(std::int32_t i);

}  // namespace tna
