// Thermal connection lists: per thermal node its GL, GR (with GV) and GF
// entries (partner node, signed conductor number). Loading builds one segment
// per model (SPCSA), renumbers it into the chained list gar_pcsthermalold with
// its heads (SIMPCS), writes the node-copy list at the list's tail (SREDSP,
// SUPINV) and finally the compact list gar_pcsthermal with its head table
// gar_pcsptrsthermal (LPCSCN). After loading the lists are only read.
#pragma once

#include <cstdint>

#include "platform/array1.h"
#include "platform/text.h"

namespace tna {

// Builds model m's segment of the chained list at the used end of
// gar_pcsthermalold, in model-local numbers, from the node-pair arrays
// (gar_linearcondnodepairs, gar_radiativecondnodepairs,
// gar_fluidiccondnodepairs: gl_words, gr_words, gf_words integers of this
// model) and the model's fluid-connected counts z_gl, z_gr, z_gf (list 66
// words 70 to 72). The model's heads in gar_pcsptrsthermalold become positions
// relative to the segment. directory: the block's MDB list directory (2 by
// 290); moddir: gar_modeldirectory; core: the integer dynamic core in its
// load-time layout (scratch from core word 11). used (the chained list's used
// length) grows by the segment length. built_thermal and built_heads := 1 when
// a segment was built. A non-zero status has been reported ("Failed to create
// PCS for model", fatal).
void SPCSA(const Array2<std::int32_t>& directory, const Array2<std::int32_t>& moddir, std::int32_t m,
           std::int64_t gl_words, std::int64_t gr_words, std::int64_t gf_words, std::int32_t z_gl,
           std::int32_t z_gr, std::int32_t z_gf, Slice1<std::int32_t> core, std::int64_t& used,
           std::int64_t& segment_length, std::int32_t& built_thermal, std::int32_t& built_heads,
           std::int32_t& status);

// Segment builders behind SPCSA. p: write position relative to seg (0 at the
// start), w: words written. SPCS serves models whose conductors join thermal
// nodes only, SPCSF models with fluid-connected conductors. heads: the model's
// n relative heads. Status 0, or the summed failures of the section builders.
struct PcsSegmentInput {
  std::int32_t n = 0;                        // the model's thermal nodes
  Slice1<std::int32_t> thermal_numbers;      // their sorted user numbers (n)
  std::int32_t nf = 0;                       // the model's fluid nodes
  Slice1<std::int32_t> fluid_numbers;        // their sorted user numbers (nf)
  std::int32_t n_gl = 0, n_gr = 0, n_gf = 0, n_gv = 0;  // pair counts
  Slice1<std::int32_t> gl_pairs, gr_pairs, gf_pairs;     // GV pairs at the tail of gr_pairs
};
void SPCS(const PcsSegmentInput& in, Slice1<std::int32_t> scratch, Slice1<std::int32_t> seg,
          Slice1<std::int32_t> heads, std::int64_t& w, std::int32_t& status);
void SPCSF(const PcsSegmentInput& in, Slice1<std::int32_t> seg, Slice1<std::int32_t> heads, std::int64_t& w,
           std::int32_t& status);

// Moves model m's thermal and fluid segments (built by SPCSA and SFPCSA) to
// the tails of their lists and renumbers them into place: global node
// indices, global conductor numbers, chained form with link words. The fluid
// part (SFLPCS) also appends the inter-model mass-flow entries of the
// mass-flow link area in core. used_thermal and used_fluid come in advanced
// by the segment lengths and leave as the lists' new used lengths.
// len_pcs_thermal_old, len_pcs_fluid: the lists' lengths. Status non-zero: a
// segment that does not fit ("UPDATE PCS").
void SIMPCS(std::int32_t built_thermal, std::int32_t built_thermal_heads, std::int64_t thermal_segment_length,
            std::int32_t built_fluid, std::int32_t built_fluid_heads, std::int64_t fluid_segment_length,
            const Array2<std::int32_t>& moddir, std::int32_t m, std::int64_t len_pcs_thermal_old,
            std::int64_t len_pcs_fluid, std::int64_t& used_thermal, std::int64_t& used_fluid,
            Slice1<std::int32_t> core, std::int32_t& status);

// Renumbers one moved thermal segment (seg, its model's n nodes with relative
// heads) into gar_pcsthermalold from used + 1; used advances.
void SLKPCS(const Array2<std::int32_t>& moddir, std::int32_t m, std::int32_t built, Slice1<std::int32_t> seg,
            std::int64_t& used, std::int32_t& status);

// values(1..count) := offset + the position of each in numbers(1..n) (sorted
// user numbers of one model). Status 1, and stop, at the first number not
// among them.
void SGVNOD(std::int64_t count, std::int32_t n, Slice1<std::int32_t> numbers, std::int32_t offset,
            Slice1<std::int32_t> values, std::int32_t& status);

// Writes the node-copy list (L words) into list from the node-copy source
// (2 L integers, pairs) and gives every tied node the status "C". Ties may
// form chains (a tied node is the master of another group) and a master may
// lead several groups: each group's master is written as the first master
// of its chain, whatever order the groups stand in. Status 1: a master or
// tied node not found (or its model index names no model with nodes); 2: L
// below 2 or the source does not hold the groups it announces;
// kNodeTiedTwice: a node tied twice (in one group or in two), tied to
// itself, or ties that close a circle; no status is changed then.
constexpr std::int32_t kNodeTiedTwice = 3;
void SREDSP(const Array2<std::int32_t>& moddir, std::int32_t NumThermalNodes, std::int32_t L,
            Slice1<std::int32_t> source, Slice1<std::int32_t> list, Slice1<std::int32_t> thermal_numbers,
            std::int32_t& status);
// pos := the position (first + 0 .. count - 1) of number in
// numbers(first .. first + count - 1), by a linear search; status 1 when absent
// or count < 1.
void PNDPOS(Slice1<std::int32_t> numbers, std::int32_t first, std::int32_t count, std::int32_t number,
            std::int32_t& pos, std::int32_t& status);
// Reverses the order of the groups of the node-copy list (L words) using
// L - 2 words of scratch.
void SUPINV(std::int32_t L, Slice1<std::int32_t> list, Slice1<std::int32_t> scratch);

// Builds the compact list pcs and the head table ptrs (6 by N) from the
// chained list and its heads; nodes of status "C" get six zeros. Status 1: the
// entries would pass the end of pcs, or a node's walk leaves the chained list
// or passes more words than it holds (nothing more is written).
void LPCSCN(std::int32_t N, Slice1<Text<1>> statuses, Slice1<std::int32_t> pcs_old, Slice1<std::int32_t> heads_old,
            Slice1<std::int32_t> pcs, Array2<std::int32_t>& ptrs, std::int32_t& status);

}  // namespace tna
