// PRNDTB, the node-table request that model code calls (usually from
// OUTPUTS): one new page with the status block and the request's title
// lines, then per submodel of the range a table of the selected nodes with
// one column per listed entity, optionally sorted by one entity.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

// The longest entity list, without its blanks, that a request takes.
inline constexpr std::int32_t kZentsLength = 132;

// ZLABEL selects the nodes (blank: all; "#" list; else a label substring);
// ZENTS lists the entities ("L, T, QS", a sort item such as "T-DEC"); NSMD > 0
// prints submodel NSMD and every submodel below it, NSMD < 0 submodel -NSMD
// alone. A request that cannot be printed (no node entity, an entity list
// longer than 132 characters without its blanks, NSMD 0 or beyond the model)
// is refused with a FAILURE before anything is printed.
void PRNDTB(std::string_view ZLABEL, std::string_view ZENTS, std::int32_t NSMD);

}  // namespace tna
