// The solution status block of the printed output (PRHEAD): the new time
// TIMEN and, while a solution runs, its name and the values that matter for
// its solver class, with the CSGMIN (and FCSGMN) node and its submodel path.
// Reads the control constants and PRTINF; adds its lines to LineCount.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/text.h"

namespace tna {

// Writes the status block to the print unit, after a new page when 9 lines
// or fewer are left on the page.
void PRHEAD();

// The user number of internal node index i: a thermal node's number for
// i <= NumThermalNodes, a fluid node's after them; 0 outside both ranges.
std::int32_t user_node_number(std::int32_t i);

// Stand-ins for the node-reference services NDSSMD and SCCNAM, which are
// built elsewhere and not merged yet; the printers call them through these
// two functions only, so switching means replacing the two bodies.
// The submodel that owns internal node index i (thermal nodes by the third,
// fluid nodes by the sixteenth directory word).
std::int32_t owner_submodel_stand_in(std::int32_t i);
// The names of the submodels from the main model down to m; empty when m is
// not a submodel or the directory walk does not end at the main model.
std::vector<Text<24>> submodel_path_stand_in(std::int32_t m);

}  // namespace tna
