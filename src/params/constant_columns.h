// Constant columns of the parameter-case CSV file: PRHCST writes the heading
// of a [path:]NAME item, PRCCST its value cell in every row; the name is
// looked for among the submodel's user constants first, then in the table of
// control constants (PRHCCT, PRCCCT). Reads the constants; changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

namespace tna {

// The heading: "," and the item as written. status 0, or 1 "Unrecognised
// submodel name@", 2 a failed write, 4 "Unrecognised entity reference@"
// (FAILUREs from "PRHCST").
void PRHCST(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status);
// found := 1 when the 18-character name is in the control-constant table.
void PRHCCT(std::string_view name, std::int32_t submodel, std::int32_t& found);
// The value cell. status 0, or 1 "Unrecognised submodel name@", 2 a
// character constant that cannot be read (FAILUREs from "PRCCST"), or the
// status of PRCCCT.
void PRCCST(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status);
// The cell of the control constant of that name (NODES and NODESM of the
// submodel); status 1 "Unrecognised constant name - " and the name (FAILURE
// from "PRCCCT"), or that of the cell writer.
void PRCCCT(std::string_view name, std::int32_t submodel, std::int32_t unit, std::int32_t& status);

}  // namespace tna
