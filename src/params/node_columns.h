// Node-entity columns of the parameter-case CSV file: PRHNOD writes a heading
// per selected node the entity applies to, PRCNOD the value cells of the same
// nodes in every row (writers PRCWNR ... PRCWFZ, PRCUDE). Both borrow the node
// list from the integer dynamic core for one item; nothing else changes. The
// nodes headed can be kept and given to PRCNOD, so that a row's cells are
// those of the header's columns even after a case has changed what the
// reference selects (a label, a character constant).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// The headings of a node item: ",", the mnemonic, for a node of a nested
// submodel ":" and its path below the main model and ":", then its user
// number. status 0, or 1 no dynamic core, 2 a failed write or an entity that
// PRCNOD has no value cells for (FAILUREs from "PRHNOD"), or the status of
// the reference or of ENTNTP. With columns, the nodes headed are also put
// there in heading order: the nodes of the item's columns.
void PRHNOD(std::string_view mnemonic, std::string_view reference, std::int32_t current, std::int32_t unit,
            std::int32_t& status, std::vector<std::int32_t>* columns = nullptr);
// The value cells of a node item for the current row: code 1 to 36 or minus
// the running position of a user-defined entity; item is the whole item, for
// the message. With columns (the nodes PRHNOD headed) the cells are those of
// these nodes, whatever the reference selects now; without, of the nodes the
// reference selects now. status 0, or 1 no dynamic core, 2 an entity without
// values, 3 a writer failed (FAILUREs from "PRCNOD"), the status of PRCUDE,
// or that of the reference.
void PRCNOD(std::int32_t code, std::string_view reference, std::string_view item, std::int32_t current,
            std::int32_t unit, std::int32_t& status, const std::vector<std::int32_t>* columns = nullptr);

// The writers: list(1 .. count) ascending, thermal entries first. Thermal
// writers walk from the front and stop at the first fluid entry, writing
// values(i); fluid writers skip the thermal entries and write values(i - nt).
// Each stops at its first failed write (status 1, reported under its name).
void PRCWNR(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, Slice1<double> values,
            std::int32_t unit, std::int32_t& status);
void PRCWFR(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nf, std::int32_t nt, Slice1<double> values,
            std::int32_t unit, std::int32_t& status);
void PRCWNI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, Slice1<std::int32_t> values,
            std::int32_t unit, std::int32_t& status);
void PRCWFI(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nf, std::int32_t nt,
            Slice1<std::int32_t> values, std::int32_t unit, std::int32_t& status);
// Text cells: the element (of `width` characters) without trailing blanks.
void PRCWNZ(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nt, TextSlice values, std::int32_t unit,
            std::int32_t& status, std::int32_t width);
void PRCWFZ(Slice1<std::int32_t> list, std::int32_t count, std::int32_t nf, std::int32_t nt, TextSlice values,
            std::int32_t unit, std::int32_t& status, std::int32_t width);
// The cells of user-defined entity -code (real, integer, then character
// entities): thermal writer, then fluid writer. status 1 when either failed
// or the entity is not declared ("Failed to retrieve user defined node
// entity@Contact Central Support", FAILURE from "PRCUDE").
void PRCUDE(std::int32_t code, Slice1<std::int32_t> list, std::int32_t count, std::int32_t unit,
            std::int32_t& status);

}  // namespace tna
