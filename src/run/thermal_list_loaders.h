// Loaders of a model block's thermal network lists: thermal nodes and their
// properties (lists 1-13), conductors of the four kinds with their activity
// letters (14-21), inter-model conductors with their values, letters and node
// pairs (22-32), view-factor node pairs (34), the block's own node pairs
// (69-71), incident fluxes (72-74), coordinates (96-98) and node aliases
// (107-108). Each reads into the global arrays at the offset the model
// directory gives for block b and writes there how many items the block
// added. STATUS: 0, 1 a missing or inconsistent list, 2 an overflow, or a
// list reader's status.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "run/list_loading.h"

namespace tna {

// Lists 1-13; n := the block's thermal nodes (0 when list 1 is absent). The
// user node numbers must rise strictly within the block.
void LOADE(const MdbDirectory& directory, std::int64_t& n, std::int32_t b, std::int32_t unit,
           Array2<std::int32_t>& moddir, std::int32_t& status);
// Lists 14-21.
void LOADF(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& status);
// Lists 22-24, after the block's own conductors; the counts out.
void LOADG(const MdbDirectory& directory, std::int32_t b, std::int32_t unit, Array2<std::int32_t>& moddir,
           std::int32_t& nGF, std::int32_t& nGL, std::int32_t& nGR, std::int32_t& status);
// Lists 26-28 over exactly the inter-model conductors of LOADG.
void LOADH(const MdbDirectory& directory, std::int32_t nGF, std::int32_t nGL, std::int32_t nGR,
           Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t unit, std::int32_t& status);
// Lists 30-32 as link records into the three link areas of the integer
// dynamic core (load-time layout). A core too small for them is the fatal
// "Insufficient dynamic storage" message (status 7).
void LOADI(const MdbDirectory& directory, std::int32_t nGF, std::int32_t nGL, std::int32_t nGR,
           Array2<std::int32_t>& moddir, std::int32_t b, Slice1<std::int32_t> core, std::int32_t unit,
           std::int32_t& status);
// Reads list `list` of n inter-model conductors (4 integers each) at area(n+1)
// onward and turns them into n link records of 5 integers from area(1);
// capacity: the words of area the list may fill. fluidic: 1 for GF (ends
// swapped negate the conductor number); first: the global number of the
// first conductor.
void SGTLNK(std::int64_t capacity, std::int32_t n, Slice1<std::int32_t> area, std::int32_t& status,
            std::int32_t fluidic, std::int32_t first, std::int32_t b, std::int32_t list, std::int32_t unit);
// List 34: GV node pairs as internal node indices; where it stands, the block
// holds one GV conductor for every pair of its thermal nodes, the pairs in
// ascending order (status 3 otherwise).
void LOADJ(const MdbDirectory& directory, Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t unit,
           std::int32_t& status);
// Lists 69-71 from element 1 of the node-pair arrays; their integer counts
// out. Each must hold two integers for every GL, GR (and GV) or GF conductor
// of the block's own, that is the model directory's count less the block's
// inter-model conductors of LOADG; an absent list counts 0.
void LOADEM(const MdbDirectory& directory, const Array2<std::int32_t>& moddir, std::int32_t b, std::int32_t nGF,
            std::int32_t nGL, std::int32_t nGR, std::int32_t unit, std::int64_t& count69, std::int64_t& count70,
            std::int64_t& count71, std::int32_t& status);
// Lists 72-74 and 96-98, n values each (not read when list 1 is absent).
void LOADEN(const MdbDirectory& directory, std::int64_t n, std::int32_t b, std::int32_t unit,
            const Array2<std::int32_t>& moddir, std::int32_t& status);
void LoadThermalNodeCoordinates(const MdbDirectory& directory, std::int64_t n, std::int32_t b, std::int32_t unit,
                                const Array2<std::int32_t>& moddir, std::int32_t& status);
// Lists 107-108; count := the block's aliases, whose names must rise
// strictly (status 2 otherwise).
void LOADNA(const MdbDirectory& directory, std::int64_t& count, std::int32_t b, std::int32_t unit,
            Array2<std::int32_t>& moddir, std::int32_t& status);

}  // namespace tna
