// The model data-base file: its existence test and open (SMODCH, SOPEXT), the
// record readers every loader goes through (DBQRII, DBQRDD, DBQRZZ, DBQRSK,
// DBQRMK) and the list readers (SCOMII, SCOMDD, SCOMZZ, SCOMSK), which read
// one numbered list, plain or split, into a slice of a global array.
//
// An input failure inside a record reader (end of file, a record shorter than
// the values asked for) prints the reader's "File input error" box and ends the
// run; the readers never hand a failed read back. The list readers return
// STATUS 1 (wrong list number, kind or length in a header) or 2 (the values
// would pass the capacity) and leave the message to the loader.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The one-word name of the I/O run time in the input-failure messages.
inline constexpr std::string_view kIoRunTimeLabel = "POSIX";

// The header of every list: list number, kind (7 a split numeric list; 0 or
// less a character list), length (integers; 4-byte words of reals; characters).
inline constexpr std::int32_t kSplitListKind = 7;
// Format number of the model data base this run-time reads.
inline constexpr std::int32_t kMdbFormatNumber = 20;

// Record readers. Each reads (or passes over) whole records of the file on
// unit; STATUS is 0 whenever they return.
void DBQRII(std::int32_t n, std::int32_t unit, Slice1<std::int32_t> values, std::int32_t& status);
void DBQRDD(std::int32_t n, std::int32_t unit, Slice1<double> values, std::int32_t& status);
// Reads n texts of width w from the next record into the characters of texts
// (n * w of them from its first character).
void DBQRZZ(std::int32_t n, std::int32_t unit, std::int32_t w, Slice1<char> texts, std::int32_t& status);
template <std::size_t W>
void DBQRZZ(std::int32_t n, std::int32_t unit, Slice1<Text<W>> texts, std::int32_t& status) {
  DBQRZZ(n, unit, static_cast<std::int32_t>(W), Slice1<char>(texts.size() ? texts(1).c : nullptr, texts.size() * std::int64_t{W}),
         status);
}
void DBQRSK(std::int32_t n, std::int32_t unit, std::int32_t& status);
// found := 1 when the next record starts with -1, 0, 0, 0; otherwise found := 0
// and status := the record's first integer.
void DBQRMK(std::int32_t unit, std::int32_t& found, std::int32_t& status);

// List readers: list `list` into values(offset+1), values(offset+2), ...;
// count := the number of values read. The capacity is that of the target
// array (never more than the slice holds).
void SCOMII(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit,
            Slice1<std::int32_t> values, std::int64_t& count, std::int32_t& status);
void SCOMDD(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit, Slice1<double> values,
            std::int64_t& count, std::int32_t& status);
void SCOMZZ(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit, std::int32_t w,
            Slice1<char> texts, std::int64_t& count, std::int32_t& status);
template <std::size_t W>
void SCOMZZ(std::int64_t offset, std::int64_t capacity, std::int32_t list, std::int32_t unit, Slice1<Text<W>> texts,
            std::int64_t& count, std::int32_t& status) {
  SCOMZZ(offset, capacity, list, unit, static_cast<std::int32_t>(W),
         Slice1<char>(texts.size() ? texts(1).c : nullptr, texts.size() * std::int64_t{W}), count, status);
}
// Passes over every list first..last that the block's MDB list directory
// (2 integers by 290 list numbers) marks present, two records each.
void SCOMSK(const Array2<std::int32_t>& directory, std::int32_t first, std::int32_t last, std::int32_t unit,
            std::int32_t& status);

// exists := 1 when the model data base of the model name is there. status 1
// when no file name can be built from the name.
void SMODCH(std::string_view name, std::int32_t& exists, std::int32_t& status);
// Opens the model data base on unit at its first record; status 0 when open,
// -1 when no file name can be built, else the open's status (already reported).
void SOPEXT(std::string_view name, std::int32_t unit, std::int32_t& status);

}  // namespace tna
