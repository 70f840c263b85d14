// Fluid network lists: the loaders of a model block's fluid lists (201-244)
// into the global fluid-node and mass-flow-link arrays, the fluid connection
// list gar_pcsfluid with one head per fluid node (sections: mass-flow links,
// GL, GR, GF) built per model (SFPCSA) and renumbered into place (SFLPCS,
// through SIMPCS), and the submodel of every fluid node (SETFNM).
#pragma once

#include <cstdint>

#include "platform/array1.h"

namespace tna {

// Loaders of one model block m (directory: its MDB list directory, 2 by 290;
// moddir: gar_modeldirectory). Status 0, 1 (missing or inconsistent list) or
// the list reader's status.
// Lists 201-218; sets model-directory word 16 of column m + 1. The user node
// numbers must rise strictly within the block.
void LOADEF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status);
// Lists 219-223; sets model-directory word 17 of column m + 1.
void LOADFF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status);
// Lists 224-228: list 224 into the core at the free end of the mass-flow link
// area (core words 9 and 10); words := its integer count (0 when absent).
// Lists 225, 227 and 228, where present, hold one value for each of its links.
void LOADGF(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            Slice1<std::int32_t> core, std::int64_t& words, std::int32_t& status);
// Lists 231-239, then passes over 240-244.
void LOADFN(const Array2<std::int32_t>& directory, Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t unit,
            std::int32_t& status);

// Builds model m's fluid segment at the used end of gar_pcsfluid in
// model-local numbers from the node-pair arrays (gl_words, gr_words, gf_words
// integers) and the model's own mass-flow links; heads of the model's fluid
// nodes become relative positions. used grows by the segment length;
// built_fluid and built_heads := 1 when a segment was built. A non-zero
// status has been reported ("Failed to create FPCS for model", fatal).
void SFPCSA(std::int64_t gl_words, std::int64_t gr_words, std::int64_t gf_words, const Array2<std::int32_t>& moddir,
            std::int32_t m, std::int64_t& used, std::int32_t z_gl, std::int32_t z_gr, std::int32_t z_gf,
            std::int64_t& segment_length, std::int32_t& built_fluid, std::int32_t& built_heads,
            std::int32_t& status);

// Renumbers model m's moved fluid segment (seg) into gar_pcsfluid from
// used + 1, appending inter-model mass-flow entries from the link area in
// core (SADFLN); used advances. Status 1: the list is too short.
void SFLPCS(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t built, Slice1<std::int32_t> seg,
            std::int64_t& used, Slice1<std::int32_t> core, std::int32_t& status);

// gar_fluidnodemodelnums(f) := the model whose fluid range holds f.
void SETFNM(const Array2<std::int32_t>& moddir, std::int32_t NumSubmodels, std::int32_t NumFluidNodes);

}  // namespace tna
