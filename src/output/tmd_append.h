// Appending a time record to an open TMD file: the time, one plane of every
// node record dataset and of every conductor record dataset, taken from the
// global model arrays for the stored TMD request, then a flush of the file.
// Returns an HDF5 status; reports nothing.
#pragma once

#include <hdf5.h>

#include <cstdint>

namespace tna {

// The status of a record that does not fit the file of its slot: other rows,
// columns or conductor kinds than the file was created with. Nothing of the
// record is written.
inline constexpr std::int32_t kTmdRecordMisfit = 1;

// Appends one record to the file of the request's slot; status 0, the first
// failing HDF5 step's status, or kTmdRecordMisfit. The file is flushed after
// every record that was started.
void tmdwritedata(std::int32_t& status);

// Appends one plane [1][rows][columns] of elements of the memory type to a
// record dataset (a negative handle appends nothing); the dataset grows by
// one along its first dimension.
void realdatawrite(const void* buffer, hid_t dataset, hid_t memory_type, std::int32_t columns, std::int32_t rows,
                   std::int32_t& status);
// Appends TIMEN to `times`.
void timeswrite(std::int32_t& status);

// 1.0 for the status letter "A", -2.0 for any other.
double statusvalue(char letter);

}  // namespace tna
