// Conductor columns of the parameter-case CSV file: PRHCND writes the
// heading cells of a conductor item (one per conductor or mass-flow link it
// selects, named by its node pair through PRHGNP, PRHGFP and PRHGGV), PRCCND
// its value cells in every row through PRCWTR. Both borrow the integer
// dynamic core for one item and give it back. The conductors headed can be
// kept and given to PRCCND, so that a row's cells are those of the header's
// columns even after a case has changed what the reference selects.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The heading cells of one item: code 42 to 47, the reference (from the "("
// on, or from the path on), the item head (the item before its "("). status
// 0, or non-zero after a reported failure. With columns, the conductors (or
// links) headed are also put there in heading order.
void PRHCND(std::int32_t code, std::string_view reference, std::string_view item_head, std::int32_t current,
            std::int32_t unit, std::int32_t& status, std::vector<std::int32_t>* columns = nullptr);
// The value cells of one item for the current row; item is the whole item.
// With columns (the conductors PRHCND headed) the cells are those of these
// conductors, whatever the reference selects now; without, of those it
// selects now.
void PRCCND(std::int32_t code, std::string_view reference, std::string_view item, std::int32_t current,
            std::int32_t unit, std::int32_t& status, const std::vector<std::int32_t>* columns = nullptr);

// The thermal search of PARGNP, writing a heading cell for every conductor
// it selects; found := 1 when it selects any.
void PRHGNP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> pcs, const Array2<std::int32_t>& heads, std::int32_t first,
            std::int32_t last, std::int32_t word, std::string_view kind, std::int32_t nf, std::int32_t nt,
            std::int32_t row, std::int32_t unit, std::int32_t& status, std::int32_t& found,
            std::vector<std::int32_t>* columns = nullptr);
// The fluid search of PARGFP, writing a heading cell for every conductor or
// link it selects.
void PRHGFP(Slice1<std::int32_t> scan, std::int32_t ns, Slice1<std::int32_t> partner, std::int32_t np,
            std::int32_t seq, Slice1<std::int32_t> link_ends, Slice1<std::int32_t> fpcs,
            Slice1<std::int32_t> fheads, std::int32_t first, std::int32_t last, std::int32_t section,
            std::int32_t fpcs_length, std::int32_t word, std::string_view kind, std::int32_t links,
            std::int32_t nf, std::int32_t nt, Slice1<Text<1>> thermal_statuses, std::int32_t unit,
            std::int32_t& status, std::int32_t& found, std::vector<std::int32_t>* columns = nullptr);
// The GV search of PARGGV, writing a heading cell for every GV it selects;
// node texts relative to the reference submodel ref_sub.
void PRHGGV(Slice1<std::int32_t> list1, std::int32_t n1, Slice1<std::int32_t> list2, std::int32_t n2,
            std::int32_t seq, Slice1<std::int32_t> pairs, std::int32_t first, std::int32_t last,
            std::int32_t ref_sub, std::string_view item_head, std::int32_t unit, std::int32_t& status,
            std::int32_t& found, std::vector<std::int32_t>* columns = nullptr);
// One value cell per selected number: values(selection(i)), or ",U".
void PRCWTR(Slice1<std::int32_t> selection, std::int32_t count, Slice1<double> values, std::int32_t unit,
            std::int32_t& status);

}  // namespace tna
