// Inter-model conductors: MDB link entries become five-word link records in
// the integer dynamic core (SLKMOD), are resolved to internal node indices
// once every model block is loaded (SLKALL), chained per node (SLKPTS) and
// spliced as entries into the chained thermal list (SLKCTR) and the fluid
// list (SFLCTR). LINCSP joins tied nodes' lists to their masters'.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// The status of a splice that runs out of room ("PCS STORAGE ERROR").
inline constexpr std::int32_t kPcsStorageStatus = 11;

// The n MDB entries (a, u1, b, u2) at array(s0 .. s0 + 4n - 1) become n link
// records from array(1): models a + m and b + m, ends ordered by (model,
// user number), word 5 := c1 + j - 1, negated on a swap when negate is set.
// Status 1 when the entries do not lie within capacity and behind the records,
// or when a model index or conductor number would not fit 32 bits.
void SLKMOD(std::int32_t negate, std::int64_t s0, std::int32_t c1, std::int64_t capacity, std::int32_t n,
            std::int32_t m, Slice1<std::int32_t> array, std::int32_t& status);

// Resolves the ends of every record of link areas 1 to 3 to internal node
// indices. A failure (an end not among its model's nodes, or a model index
// that names no model) is reported ("UPDATE INTER-MODEL LINKS", fatal).
void SLKALL(std::int64_t DYSTOR, Slice1<std::int32_t> fluid_numbers, const Array2<std::int32_t>& moddir,
            std::int32_t NumSubmodels, std::int32_t NumFluidNodes, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<Text<24>> model_names, Slice1<std::int32_t> core,
            std::int32_t& status);
// Resolves the ends of model m in the three link areas (SLKUPD), one area's
// count records at a time (SLKNDT). Status 1: an end of model m not among its
// nodes.
void SLKUPD(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<std::int32_t> fluid_numbers, Slice1<std::int32_t> core,
            std::int32_t& status);
void SLKNDT(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t NumThermalNodes,
            Slice1<std::int32_t> thermal_numbers, Slice1<std::int32_t> fluid_numbers, Slice1<std::int32_t> records,
            std::int32_t count, std::int32_t& status);

// Chains the records of each link area per node and end (heads at the top
// 6 N words of the core).
void SLKPTS(std::int64_t DYSTOR, std::int32_t NumFluidNodes, std::int32_t NumThermalNodes, Slice1<std::int32_t> core,
            std::int32_t& status);
// heads: N by 2 (first record whose end e is node i), records: count records.
void SLKNDS(std::int32_t N, std::int32_t count, Slice1<std::int32_t> records, Slice1<std::int32_t> heads);

// Splices the inter-model entries into the chained thermal list; used grows
// by the words inserted. Status 11: the list is too short.
void SLKCTR(std::int64_t DYSTOR, std::int64_t LenPcsThermalOld, std::int64_t& used, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> core, Slice1<std::int32_t> pcs,
            Slice1<std::int32_t> heads, std::int32_t& status);
// The same for the fluid list.
void SFLCTR(std::int64_t DYSTOR, std::int64_t LenPcsFluid, std::int64_t& used, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> core, Slice1<std::int32_t> pcs,
            Slice1<std::int32_t> heads, std::int32_t& status);

// Joins the lists of tied nodes to their masters' (groups: the node-copy list
// from its word 3, n_words = L - 2 words). Status always 0.
void LINCSP(std::int64_t LenPcsFluid, std::int64_t LenPcsThermalOld, std::int32_t NumFluidNodes,
            std::int32_t NumThermalNodes, Slice1<std::int32_t> heads_thermal, Slice1<std::int32_t> groups,
            std::int32_t n_words, Slice1<std::int32_t> pcs_thermal, Slice1<std::int32_t> pcs_fluid,
            Slice1<std::int32_t> heads_fluid, std::int32_t& status);
// In P's list, the first entry of section k naming X gets partner M (thermal
// chained list; fluid list with section 0 the mass-flow section).
void SCNPCS(std::int32_t P, std::int32_t X, std::int32_t M, std::int32_t k, Slice1<std::int32_t> heads,
            Slice1<std::int32_t> pcs);
void SCFPCS(std::int32_t P, std::int32_t X, std::int32_t M, std::int32_t k, Slice1<std::int32_t> heads,
            Slice1<std::int32_t> pcs);

}  // namespace tna
