// The ACD dataset readers: one selection of one dataset of the open ACD file
// into a caller's buffer. Rows are 0-based offsets into the first dimension;
// only the leading part of a dataset is read, so a dataset may be longer than
// asked. Every library call is tested: a failure is a FATAL ERROR naming the
// dataset and the ACD file. The readers hold no state but a count of row
// reads.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/array1.h"

namespace tna {

// Row r of a dataset of shape [rows, n1, n2]: the n1 x n2 block, last index
// fastest. Nothing when n1 or n2 is not positive.
void Load3DDatasetRowDble(hid_t dataset, std::int64_t r, std::int32_t n1, std::int32_t n2, Slice1<double> buffer);
// Row r of a dataset of shape [rows, n]: n values. Nothing when n <= 0.
void Load2DDatasetRowDble(hid_t dataset, std::int64_t r, std::int32_t n, Slice1<double> buffer);
// The first n values of a one-dimensional dataset. Nothing when n <= 0.
void Load1DDatasetDble(hid_t dataset, std::int32_t n, Slice1<double> buffer);
// The same for the dataset `name` below location, opened and closed here.
void Load1DDatasetByNameDble(hid_t location, std::string_view name, std::int32_t n, Slice1<double> buffer);
void Load1DDatasetByNameInt(hid_t location, std::string_view name, std::int32_t n, Slice1<std::int32_t> buffer);
// The member `member` of records 0..n-1 of the compound dataset `name`,
// converted alone through a one-member memory type.
void Load2DCompoundDatasetColInt(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                 Slice1<std::int32_t> buffer);
void Load2DCompoundDatasetColDble(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                  Slice1<double> buffer);
// Strings of `length` characters, blank padded, element k at
// buffer[(k - 1) * length].
void Load2DCompoundDatasetColChar(hid_t location, std::string_view name, std::string_view member, std::int32_t n,
                                  std::size_t length, std::string& buffer);

// Ends the run with the reader's failure unless the dataset `name` below
// location holds at least `rows` elements in its first dimension; callers
// check this before they allocate for a count the file gives.
void acd_require_rows(hid_t location, std::string_view name, std::int64_t rows, std::string_view routine);

// The number of row reads (of either row reader) that touched the file since
// start; tests look at how many rows an update read.
std::int64_t acd_row_reads();

}  // namespace tna
