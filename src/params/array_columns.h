// Array columns of the parameter-case CSV file: PRHARR writes one heading per
// user-array element an item covers, PRCARR its cells in every row, in storage
// order; PRCIAR, PRCRAR, PRCZA1 and PRCZA2 write the cells of whole dimensions
// and character elements. Reads the user arrays; changes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "params/array_statements.h"
#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// The headings of an item [path:]NAME(i[,j[,k]]); status 0 or the number of
// the message reported.
void PRHARR(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status);
// The value cells of the item for the current row.
void PRCARR(std::string_view item, std::int32_t current, std::int32_t unit, std::int32_t& status);

// One cell per element inside the ranges, in storage order; values(1) is the
// array's first element.
void PRCIAR(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges,
            Slice1<std::int32_t> values, std::int32_t unit, std::int32_t& status);
void PRCRAR(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, Slice1<double> values,
            std::int32_t unit, std::int32_t& status);
// The cell of character element number `element` of the array whose texts
// start at absolute position first of store (nstore 133-character elements).
void PRCZA1(std::int32_t element, std::int64_t first, std::int32_t nstore, TextSlice store, std::int32_t unit,
            std::int32_t& status);
// The cells of the character elements inside the ranges.
void PRCZA2(std::int32_t d1, std::int32_t d2, std::int32_t d3, const IndexRanges& ranges, std::int64_t first,
            std::int32_t nstore, TextSlice store, std::int32_t unit, std::int32_t& status);

}  // namespace tna
