// Array fills, copies and block moves over the global model arrays and work
// arrays: zeroing work space, blanking or setting text arrays, copying a
// vector, and moving a block of a list inside its own array with the vacated
// place cleared. No messages; every problem comes back in STATUS.
//
// Counts and statuses are 32-bit. STATUS of the fills and copies: 0 done, 1
// nothing done because the count is 0 or less, -1 nothing done because the
// count runs past the end of an array given.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/array1.h"
#include "store/text_services.h"

namespace tna {

// a(1..n) := 0.0.
void SZEROD(std::int32_t n, Slice1<double> a, std::int32_t& status);
// a(1..n) := 0.
void SZEROI(std::int32_t n, Slice1<std::int32_t> a, std::int32_t& status);
// a(1..n) := blanks.
void SZEROZ(std::int32_t n, TextSlice a, std::int32_t& status);
// a(1..n) := text, blank padded or cut to the element length.
void SETZZZ(std::string_view text, std::int32_t n, TextSlice a, std::int32_t& status);
// target(i) := source(i), i = 1..n, blank padded or cut when the element
// lengths differ.
void SZCOPY(TextSlice source, std::int32_t n, std::int32_t& status, TextSlice target);
// target(1..n) := source(1..n).
void SICOPY(Slice1<std::int32_t> source, std::int32_t n, std::int32_t& status, Slice1<std::int32_t> target);
void SCOPYD(Slice1<double> source, std::int32_t n, std::int32_t& status, Slice1<double> target);
// a(1), a(1 + k), a(1 + 2k), ... up to position n := value. status := 0; -1
// and nothing set when the stride k is below 1 or n runs past the end of a.
void ACONI(std::int32_t k, std::int32_t n, std::int32_t value, Slice1<std::int32_t> a, std::int32_t& status);

// Block moves inside one array of `size` elements: a(to .. to+n-1) := the old
// a(from .. from+n-1); every element of the old block that is not overwritten
// becomes 0 (blanks for texts). status: -1 when size, n, from or to is 0 or
// less, or size runs past the end of a; 1 when either block would end beyond
// size; 0 otherwise. Nothing moves unless status is 0.
void DBCOPI(std::int32_t size, std::int32_t n, std::int32_t from, std::int32_t to, Slice1<std::int32_t> a,
            std::int32_t& status);
void DBCOPZ(std::int32_t size, std::int32_t n, std::int32_t from, std::int32_t to, TextSlice a,
            std::int32_t& status);

}  // namespace tna
