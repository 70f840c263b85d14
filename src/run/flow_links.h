// Mass-flow links of a model and between submodels: own link ends become
// fluid indices, inter-model link entries (MDB list 224) become records in
// the mass-flow link area of the integer dynamic core, resolved model by
// model; their entries in the fluid list's mass-flow sections are written
// while each model's fluid segment is renumbered (SADFLN).
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// The per-model step: own link ends to fluid indices, list 224's entries
// (words integers, read by LOADGF) to records, resolution of model m's ends,
// node pairs of links whose both ends are known. Status 1 on any failure
// ("Failed updating F nodes").
void LOADUP(const Array2<std::int32_t>& directory, std::int64_t words, std::int32_t m,
            std::int32_t NumMassFlowLinks, Array2<std::int32_t>& moddir, Slice1<std::int32_t> core,
            std::int32_t& status);
// The n entries at entries(n + 1 .. 5 n) (area: the free end of the
// mass-flow link area, capacity words): direction flags into pairs, then
// records from entries(1) numbered from first_link.
void SGTFLN(std::int64_t words, std::int64_t capacity, std::int32_t n, Slice1<std::int32_t> entries,
            Slice1<std::int32_t> pairs, std::int32_t first_link, std::int32_t m, std::int32_t& status);
// Resolves the ends of model m (fluid numbers nf, F0 before it) in count
// records of nw words, then sorts the records.
void SLKNOD(std::int32_t nw, std::int32_t count, std::int32_t m, Slice1<std::int32_t> fluid_numbers,
            std::int32_t nf, std::int32_t F0, Slice1<std::int32_t> records, std::int32_t& status);
// Fills the node pairs of links whose two ends are known.
void SFCUPD(Slice1<std::int32_t> core, std::int32_t start, std::int32_t length, std::int32_t& status);
// Appends the inter-model mass-flow entries of fluid index g to the fluid
// list at used + 1 while the area's first record is resolved at end 1 and
// names g. Status 1: the list is too short.
void SADFLN(std::int32_t g, Slice1<std::int32_t> core, Slice1<std::int32_t> pairs, Slice1<std::int32_t> pcs,
            std::int64_t& used, std::int32_t& status);
// Moves the record at records(first) to its sorted place among the count
// records from there.
void SOMSRT(std::int32_t first, std::int32_t count, Slice1<std::int32_t> records);

}  // namespace tna
