// Appending a time record to an open TMD file: the time, one plane of every
// node record dataset and of every conductor record dataset, taken from the
// global model arrays for the stored TMD request, into disk room reserved
// for them first, then a flush of the file. Returns a status; reports
// nothing.
#pragma once

#include <hdf5.h>

#include <cstdint>

#include "platform/units.h"

namespace tna {

// The status of a record that does not fit the file of its slot: other rows,
// columns or conductor kinds than the file was created with. Nothing of the
// record is written. (Above the system's error numbers, which a record the
// disk has no room for returns.)
inline constexpr std::int32_t kTmdRecordMisfit = 5101;

// Appends one record to the file of the request's slot; status 0, the first
// failing HDF5 step's status, kTmdRecordMisfit, or the system's error (a
// positive errno: ENOSPC on a full disk, EFBIG past the file-size limit) when
// the disk has no room for the record. The room is reserved before anything
// is written, so a record refused for room leaves the file as the records
// before it left it: whole, flushed, and readable. The file is flushed after
// every record that was started.
void tmdwritedata(std::int32_t& status);

// Whether a status of tmdwritedata is a record refused for want of room.
inline bool tmd_no_room(std::int32_t status) { return status > 0 && status < kIoShortRecord; }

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
